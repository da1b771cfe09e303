// Reading a large keyed-list reply: the bare JSON parse next to the full road
// (parse, QVariant tree, null-safe accessors into plain structs).
//
//   build/app/bench/qova_bench_keyed_list

#include "core/KeyedList.h"

#include <QJsonDocument>

#include <benchmark/benchmark.h>

namespace {

// Twenty fields matching the twenty keys of each reply element: 3 ids, 6 ints, 3 doubles, 2 bools
// and 6 strings.
struct Item {
    qint64 id = 0, userId = 0, shopId = 0;
    int price = 0, originalPrice = 0, stock = 0, likeCount = 0, commentCount = 0, goodsType = 0;
    double width = 0, height = 0, discount = 0;
    bool isCollected = false, isOnSale = false;
    QString title, picUrl, buyLink, description, shopName, tag;
};

// One accessor call per field. The reply gives them mixed input: userId and originalPrice as text,
// height as "853.5", commentCount null, isOnSale "1" and tag the string "null".
Item readItem(const QVariantMap& d)
{
    Item it;
    it.id = safeLongLongForKey(d, "id");
    it.userId = safeLongLongForKey(d, "userId");
    it.shopId = safeLongLongForKey(d, "shopId");
    it.price = safeIntForKey(d, "price");
    it.originalPrice = safeIntForKey(d, "originalPrice");
    it.stock = safeIntForKey(d, "stock");
    it.likeCount = safeIntForKey(d, "likeCount");
    it.commentCount = safeIntForKey(d, "commentCount");
    it.goodsType = safeIntForKey(d, "goodsType");
    it.width = safeFloatForKey(d, "width");
    it.height = safeFloatForKey(d, "height");
    it.discount = safeFloatForKey(d, "discount");
    it.isCollected = safeBoolForKey(d, "isCollected");
    it.isOnSale = safeBoolForKey(d, "isOnSale");
    it.title = safeStringForKey(d, "title");
    it.picUrl = safeStringForKey(d, "picUrl");
    it.buyLink = safeStringForKey(d, "buyLink");
    it.description = safeStringForKey(d, "description");
    it.shopName = safeStringForKey(d, "shopName");
    it.tag = safeStringForKey(d, "tag");
    return it;
}

// About 1 MB: 500 elements of 20 fields, as the service sends them (ids as
// numbers and as text, some nulls, Chinese text).
QByteArray makeReply()
{
    // The list is an object keyed by element index, like the other keyed lists.
    QByteArray out = R"({"result":0,"msg":"","data":{"list":{)";
    for (int i = 0; i < 500; ++i) {
        // A comma before every element but the first keeps the object valid JSON.
        if (i)
            out += ',';
        // Placeholders %1 to %14 are filled in order by the chained arg calls. The description
        // text is repeated 16 times, so it carries most of each element's bytes. Odd elements get
        // isCollected true.
        out += QString(R"("%1":{"id":%2,"userId":"%3","shopId":%4,"price":%5,"originalPrice":"%6","stock":%7,)"
                       R"("likeCount":%8,"commentCount":null,"goodsType":1,"width":640,"height":"853.5",)"
                       R"("discount":0.75,"isCollected":%9,"isOnSale":"1","title":"%10","picUrl":"%11",)"
                       R"("buyLink":"%12","description":"%13","shopName":"%14","tag":"null"})")
                   .arg(i)
                   .arg(9007199254740000LL + i)
                   .arg(100000 + i)
                   .arg(5000 + i)
                   .arg(199 + i)
                   .arg(399 + i)
                   .arg(i % 17)
                   .arg(i * 3)
                   .arg(i % 2 ? "true" : "false")
                   .arg(QString("春季新款碎花连衣裙 第%1款 显瘦气质长裙").arg(i))
                   .arg(QString("http://img.example.test/pic/%1/abcdefabcdefabcdefabcdef.jpg").arg(i))
                   .arg(QString("http://shop.example.test/item?id=%1&from=app&channel=outfits&ref=feed").arg(i))
                   .arg(QString("面料柔软舒适，版型修身显瘦，适合春夏季节日常通勤与约会穿着。").repeated(16))
                   .arg(QString("小店铺%1号").arg(i % 40))
                   .toUtf8();
    }
    // Closes the list, data and root objects.
    out += "}}}";
    return out;
}

const QByteArray& reply()
{
    // Built on first use and shared by all three benchmarks, so building it stays outside every
    // timing loop.
    static const QByteArray bytes = makeReply();
    return bytes;
}

void BM_JsonParseOnly(benchmark::State& state)
{
    const QByteArray& bytes = reply();
    for (auto _ : state) {
        QJsonDocument doc = QJsonDocument::fromJson(bytes);
        benchmark::DoNotOptimize(doc);
    }
    // Reports throughput over the reply's bytes for comparison with the other two.
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes.size());
}
BENCHMARK(BM_JsonParseOnly)->Unit(benchmark::kMillisecond);

// The parse plus the conversion to a QVariant tree, without the accessors.
void BM_JsonToVariantTree(benchmark::State& state)
{
    const QByteArray& bytes = reply();
    for (auto _ : state) {
        QVariant tree = QJsonDocument::fromJson(bytes).toVariant();
        benchmark::DoNotOptimize(tree);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes.size());
}
BENCHMARK(BM_JsonToVariantTree)->Unit(benchmark::kMillisecond);

void BM_ReplyThroughAccessors(benchmark::State& state)
{
    const QByteArray& bytes = reply();
    for (auto _ : state) {
        const QVariantMap root = QJsonDocument::fromJson(bytes).toVariant().toMap();
        // A missing data yields an empty map, then no list, then zero items. That case trips the
        // count check below.
        const auto data = safeDictionaryForKey(root, "data").value_or(QVariantMap());
        const auto list = safeDictionaryForKey(data, "list");
        std::vector<Item> items;
        if (list) {
            // Keys are taken in the order this function returns, and space for all of them is
            // reserved first.
            const QStringList keys = sortedKeysAscendingArray(*list);
            items.reserve(size_t(keys.size()));
            for (const QString& key : keys)
                items.push_back(readItem(safeDictionaryForKey(*list, key).value_or(QVariantMap())));
        }
        // Any read that does not produce exactly 500 items stops the benchmark with an error
        // instead of reporting a time.
        if (items.size() != 500)
            state.SkipWithError("wrong element count");
        benchmark::DoNotOptimize(items);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes.size());
}
BENCHMARK(BM_ReplyThroughAccessors)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
