// The reply road from bytes to records: an outfit list reply ("suits", a
// keyed list of 500 outfits with their goods, colours, tags, package
// discounts and activities, about 1 MB) read as the service client reads it
// (content type, JSON straight to the QVariant tree, envelope check, "data",
// keyed list into QOVASuitData records through the null-safe readers), next
// to the bare parse of the same bytes by QJsonDocument. Goal: the road within
// 1.5 times the bare parse. The allocator is set up as the app sets it
// (base::configureAllocator): how the heap gives back a dropped tree decides
// how the next one lies in memory.
//
//   build/<dir>/bench/qova_bench_reply_road

#include "api/QOVADotNetClient.h"
#include "core/KeyedList.h"
#include "core/QOVASuitData.h"
#include "platform/base/allocator.h"
#include "platform/base/json.h"
#include "platform/net/http_client.h"

#include <QJsonDocument>

#include <algorithm>
#include <chrono>
#include <vector>

#include <benchmark/benchmark.h>

namespace {

constexpr int kOutfits = 500;

// One goods item inside an outfit, in the shapes the service mixes: ids and
// prices as numbers or as text, nulls, "null" texts, empty objects.
QString goodsItem(int outfit, int k)
{
    const qint64 goodsId = 3000000 + outfit * 4 + k;
    return QString(R"({"goodsId":%1,"outerGoodsId":%2,"categoryId":%3,"price":%4,"originalPrice":"%5",)"
                   R"("name":"%6","image":"http://img.example.test/goods/%1/abcdefabcdef.jpg","width":640,)"
                   R"("height":"853","collectCount":"%7","isCollected":%8,"buyLink":%9,"shareLink":"null",)"
                   R"("goodsType":%10,"soldCount":%11,"activity":{}})")
        .arg(goodsId)
        .arg(k == 2 ? QString("\"%1\"").arg(9007199254740000LL + goodsId) : QString("0"))
        .arg(1 + (outfit + k) % 6)
        .arg(k == 1 ? QString("\"59.90\"") : QString::number(89 + k * 40))
        .arg(129 + k * 50)
        .arg(QString("春季新款碎花雪纺连衣裙%1号").arg(k))
        .arg(outfit * 7 + k)
        .arg(k % 2 ? "\"1\"" : "false")
        .arg(k == 2 ? QString("\"http://shop.example.test/item?id=%1&from=app\"").arg(goodsId) : QString("null"))
        .arg(k == 2 ? 2 : 1)
        .arg(k == 0 ? QString("null") : QString::number(outfit + k));
}

QByteArray makeReply()
{
    QByteArray out = R"({"result":0,"msg":"","data":{"suits":{)";
    for (int i = 0; i < kOutfits; ++i) {
        if (i)
            out += ',';
        QString goods;
        for (int k = 0; k < 3; ++k)
            goods += QString(R"(%1"%2":%3)").arg(k ? "," : "").arg(k).arg(goodsItem(i, k));
        out += QString(R"("%1":{"suitId":"%2","userId":%3,"type":0,"width":640,"height":"853","image":"%4",)"
                       R"("mediaId":"%5","readCount":"%6","commentCount":null,"collectCount":%7,"created":%8,)"
                       R"("updated":"%9","publishTime":%10,"goodsCount":3,"suitFrom":"%11","isSelfSuit":false,)"
                       R"("isPrivate":0,"isHot":%12,"isCollected":"%13","isFollowed":"no","isFans":null,)"
                       R"("content":"%14","username":"%15","avatar":"%16","style":"甜美","mediaSubject":"春日主题",)"
                       R"("keypoint":"碎花+牛仔","colors":{"0":16711680,"1":"255","2":65280},)"
                       R"("tags":{"0":"碎花","1":"通勤","2":"约会"},"goods":{%17},"userType":%18,"brandAuth":"0",)"
                       R"("shareLink":"%19","shareDependency":"null",)"
                       R"("packageDiscount":{"title":"套餐立减","description":"买三件减30","price":218,"originalPrice":"257"},)"
                       R"("price":218,"originalPrice":257,"activityId":"33","activityName":"春日穿搭大赛","iconId":0,)"
                       R"("activity":{"subject":"春日穿搭大赛","link":"qova://activity?id=33"}})")
                   .arg(i)
                   .arg(9007199254740000LL + i)
                   .arg(100000 + i % 97)
                   .arg(QString("http://img.example.test/suit/%1/abcdefabcdefabcdefabcdef.jpg").arg(i))
                   .arg(i % 9)
                   .arg(i * 11)
                   .arg(i * 3)
                   .arg(1773568800LL - i * 60)
                   .arg(1773568900LL - i * 60)
                   .arg(1773569000LL - i * 60)
                   .arg(i % 2)
                   .arg(i % 5 == 0 ? 1 : 0)
                   .arg(i % 2)
                   .arg(QString("春季新款碎花连衣裙，面料柔软舒适，版型修身显瘦，适合日常通勤与约会穿着。").repeated(2))
                   .arg(QString("爱穿搭的小花%1号").arg(i % 40))
                   .arg(QString("http://img.example.test/avatar/%1.jpg").arg(i % 40))
                   .arg(goods)
                   .arg(i % 7 == 0 ? 16 : 1)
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
    state.counters["reply_KiB"] = double(bytes.size()) / 1024;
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

net::HttpResponse replyResponse()
{
    net::HttpResponse response;
    response.status = 200;
    response.headers = {{"Content-Type", "text/html; charset=utf-8"}};
    response.body = reply();
    return response;
}

// Bytes to records as the service client reads them; false when the records
// are not the reply's.
bool readRoad(const net::HttpResponse& response)
{
    static const QSet<QByteArray> acceptable{"application/json", "text/json", "text/javascript", "text/html"};
    const net::JsonReply json = net::readJsonReply(response, acceptable, 32 * 1024 * 1024);
    std::optional<net::Error> error;
    QOVADotNetClient::checkReply(json.json, &error);
    const QVariantMap data = QOVADotNetClient::replyData(json.json);
    const QList<std::shared_ptr<QOVASuitData>> records = readKeyedList<QOVASuitData>(data, QStringLiteral("suits"));
    benchmark::DoNotOptimize(records);
    return records.size() == kOutfits && records.last()->goodsArray.size() == 3 && !error && !json.error;
}

// The whole road, bytes to records.
void BM_ReplyRoad(benchmark::State& state)
{
    const net::HttpResponse response = replyResponse();
    for (auto _ : state) {
        if (!readRoad(response))
            state.SkipWithError("wrong reply");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * response.body.size());
}
BENCHMARK(BM_ReplyRoad)->Unit(benchmark::kMillisecond);

// The road and the bare parse in interleaved pairs, so that both see the same
// machine: "road_over_bare" is the median of the pairs' ratios (goal: 1.5 at
// most). The time shown is the pair's.
void BM_RoadOverBareInterleaved(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    const net::HttpResponse response = replyResponse();
    std::vector<double> ratios;
    for (auto _ : state) {
        const auto start = Clock::now();
        QJsonDocument doc = QJsonDocument::fromJson(response.body);
        benchmark::DoNotOptimize(doc);
        doc = QJsonDocument(); // freed inside the pair, as the road frees its tree
        const auto parsed = Clock::now();
        if (!readRoad(response))
            state.SkipWithError("wrong reply");
        const auto read = Clock::now();
        ratios.push_back(std::chrono::duration<double>(read - parsed).count()
                         / std::chrono::duration<double>(parsed - start).count());
    }
    if (!ratios.empty()) {
        std::nth_element(ratios.begin(), ratios.begin() + ratios.size() / 2, ratios.end());
        state.counters["road_over_bare"] = ratios[ratios.size() / 2];
    }
}
BENCHMARK(BM_RoadOverBareInterleaved)->Unit(benchmark::kMillisecond);

// The records alone, from a tree parsed once: what the readers cost.
void BM_ReadOutfitRecords(benchmark::State& state)
{
    const QVariantMap data = QOVADotNetClient::replyData(base::parseJson(reply()));
    for (auto _ : state) {
        const QList<std::shared_ptr<QOVASuitData>> records = readKeyedList<QOVASuitData>(data, QStringLiteral("suits"));
        if (records.size() != kOutfits)
            state.SkipWithError("wrong reply");
        benchmark::DoNotOptimize(records);
    }
}
BENCHMARK(BM_ReadOutfitRecords)->Unit(benchmark::kMillisecond);

// The allocator as the app sets it up, before the benchmarks run.
[[maybe_unused]] const bool allocatorConfigured = (base::configureAllocator(), true);

} // namespace

BENCHMARK_MAIN();
