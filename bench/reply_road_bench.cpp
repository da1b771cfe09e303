// The reply road from bytes to records: a keyed list of 500 outfit-shaped
// elements (about 1 MB) read as the service client reads it (content type,
// JSON straight to the QVariant tree, envelope check, "data", keyed list into
// records through the null-safe readers), next to the bare parse of the same
// bytes by QJsonDocument. Goal: the road within 1.5 times the bare parse.
//
//   build/<dir>/bench/qova_bench_reply_road

#include "api/QOVADotNetClient.h"
#include "core/KeyedList.h"
#include "platform/base/json.h"
#include "platform/base/object.h"
#include "platform/net/http_client.h"

#include <QJsonDocument>

#include <benchmark/benchmark.h>

namespace {

// An outfit as the lists carry it: ids as numbers and as text, nulls, long
// Chinese text, links.
class OutfitRecord : public base::Object {
public:
    explicit OutfitRecord(const QVariantMap& d)
        : suitId(safeLongLongForKey(d, QStringLiteral("suitId")))
        , userId(safeLongLongForKey(d, QStringLiteral("userId")))
        , created(safeLongLongForKey(d, QStringLiteral("created")))
        , collectCount(safeIntForKey(d, QStringLiteral("collectCount")))
        , commentCount(safeIntForKey(d, QStringLiteral("commentCount")))
        , userType(safeIntForKey(d, QStringLiteral("userType")))
        , picWidth(safeFloatForKey(d, QStringLiteral("picWidth")))
        , picHeight(safeFloatForKey(d, QStringLiteral("picHeight")))
        , discount(safeFloatForKey(d, QStringLiteral("discount")))
        , isCollected(safeBoolForKey(d, QStringLiteral("isCollected")))
        , isTalent(safeBoolForKey(d, QStringLiteral("isTalent")))
        , picUrl(safeStringForKey(d, QStringLiteral("picUrl")))
        , content(safeStringForKey(d, QStringLiteral("content")))
        , nickname(safeStringForKey(d, QStringLiteral("nickname")))
        , avatar(safeStringForKey(d, QStringLiteral("avatar")))
        , style(safeStringForKey(d, QStringLiteral("style")))
        , scene(safeStringForKey(d, QStringLiteral("scene")))
        , price(safeStringForKey(d, QStringLiteral("price")))
        , shareLink(safeStringForKey(d, QStringLiteral("shareLink")))
        , tag(safeStringForKey(d, QStringLiteral("tag")))
    {
    }
    qint64 suitId, userId, created;
    int collectCount, commentCount, userType;
    double picWidth, picHeight, discount;
    bool isCollected, isTalent;
    QString picUrl, content, nickname, avatar, style, scene, price, shareLink, tag;
};

QByteArray makeReply()
{
    QByteArray out = R"({"result":0,"msg":{"message":""},"data":{"list":{)";
    for (int i = 0; i < 500; ++i) {
        if (i)
            out += ',';
        out += QString(R"("%1":{"suitId":%2,"userId":"%3","created":%4,"collectCount":%5,"commentCount":null,)"
                       R"("userType":1,"picWidth":640,"picHeight":"853.5","discount":0.75,"isCollected":%6,)"
                       R"("isTalent":"1","picUrl":"%7","content":"%8","nickname":"%9","avatar":"%10",)"
                       R"("style":"甜美","scene":"约会","price":"199.00","shareLink":"%11","tag":"null"})")
                   .arg(i)
                   .arg(9007199254740000LL + i)
                   .arg(100000 + i)
                   .arg(1773568800LL - i * 60)
                   .arg(i * 3)
                   .arg(i % 2 ? "true" : "false")
                   .arg(QString("http://img.example.test/suit/%1/abcdefabcdefabcdefabcdef.jpg").arg(i))
                   .arg(QString("春季新款碎花连衣裙，面料柔软舒适，版型修身显瘦，适合日常通勤与约会穿着。").repeated(15))
                   .arg(QString("爱穿搭的小花%1号").arg(i % 40))
                   .arg(QString("http://img.example.test/avatar/%1.jpg").arg(i % 40))
                   .arg(QString("http://m.example.test/suit?id=%1&from=app&channel=outfits").arg(i))
                   .toUtf8();
    }
    out += "}},\"total\":500}";
    return out;
}

const QByteArray& reply()
{
    static const QByteArray bytes = makeReply();
    return bytes;
}

void BM_BareJsonParse(benchmark::State& state)
{
    const QByteArray& bytes = reply();
    for (auto _ : state) {
        QJsonDocument doc = QJsonDocument::fromJson(bytes);
        benchmark::DoNotOptimize(doc);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes.size());
}
BENCHMARK(BM_BareJsonParse)->Unit(benchmark::kMillisecond);

// Our reader alone: bytes to the QVariant tree.
void BM_ParseJsonToVariants(benchmark::State& state)
{
    const QByteArray& bytes = reply();
    for (auto _ : state) {
        QVariant tree = base::parseJson(bytes);
        benchmark::DoNotOptimize(tree);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes.size());
}
BENCHMARK(BM_ParseJsonToVariants)->Unit(benchmark::kMillisecond);

// The whole road, bytes to records.
void BM_ReplyRoad(benchmark::State& state)
{
    net::HttpResponse response;
    response.status = 200;
    response.headers = {{"Content-Type", "text/html; charset=utf-8"}};
    response.body = reply();
    const QSet<QByteArray> acceptable{"application/json", "text/json", "text/javascript", "text/html"};
    for (auto _ : state) {
        const net::JsonReply json = net::readJsonReply(response, acceptable, 32 * 1024 * 1024);
        std::optional<net::Error> error;
        QOVADotNetClient::checkReply(json.json, &error);
        const QVariantMap data = QOVADotNetClient::replyData(json.json);
        const QList<std::shared_ptr<OutfitRecord>> records = readKeyedList<OutfitRecord>(data, QStringLiteral("list"));
        if (records.size() != 500 || error || json.error)
            state.SkipWithError("wrong reply");
        benchmark::DoNotOptimize(records);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * response.body.size());
}
BENCHMARK(BM_ReplyRoad)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
