// A list cache file of 500 outfits (with their goods, tags and colours):
// saved from records and read back into records by QOVALocalDataManager, next
// to the bare libplist round trip of the same property-list tree through the
// same kind of file (XML out, whole file replaced, read, XML in). Goal: the
// cache round trip within 2 times the bare one.
//
//   build/<dir>/bench/qova_bench_list_cache

#include "core/QOVASuitData.h"
#include "platform/base/paths.h"
#include "platform/base/plist.h"
#include "storage/CacheFile.h"
#include "storage/QOVALocalDataManager.h"

#include <QFile>
#include <QGuiApplication>
#include <QSaveFile>
#include <QTemporaryDir>

#include <plist/plist.h>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

constexpr int kOutfits = 500;

// Goods ids are 3000000 + outfit * 4 + k with k from 0 to 2, so no two outfits share one: outfit
// 2, k 1 gives 3000009. Prices are 89.9, 129.9 and 169.9, and categories cycle 1 to 6.
QVariantMap goodsForm(int outfit, int k)
{
    const qint64 goodsId = 3000000 + outfit * 4 + k;
    return {{"goodsId", goodsId}, {"categoryId", 1 + (outfit + k) % 6}, {"price", 89.9 + k * 40},
        {"originalPrice", 129 + k * 50}, {"name", QString("春季新款碎花雪纺连衣裙%1号").arg(k)},
        {"image", QString("http://img.example.test/goods/%1/abcdefabcdef.jpg").arg(goodsId)}, {"width", 640},
        {"height", 853}, {"collectCount", outfit * 7 + k}, {"isCollected", k % 2 == 1},
        {"buyLink", QString("http://shop.example.test/item?id=%1&from=app").arg(goodsId)}};
}

// Outfits as a list screen holds them.
QList<std::shared_ptr<QOVASuitData>> makeOutfits()
{
    // Each outfit holds three goods plus colours and tags, all as index-keyed maps, so the cache
    // writes nested records as well as flat fields.
    QList<std::shared_ptr<QOVASuitData>> outfits;
    for (int i = 0; i < kOutfits; ++i) {
        QVariantMap goods;
        for (int k = 0; k < 3; ++k)
            goods.insert(QString::number(k), goodsForm(i, k));
        outfits << std::make_shared<QOVASuitData>(QVariantMap{
            {"suitId", 9007199254740000LL + i},
            {"userId", 5000000 + i % 97},
            {"width", 640},
            {"height", 853},
            {"image", QString("http://img.example.test/suit/%1/0123456789abcdef.jpg").arg(i)},
            {"mediaId", i % 13},
            {"readCount", i * 31},
            {"collectCount", i * 3},
            {"commentCount", i % 17},
            {"created", 1773000000 - i * 600},
            {"updated", 1773000000 - i * 300},
            {"publishTime", 1773000000 - i * 600},
            {"goodsCount", 3},
            {"isHot", i % 5 == 0},
            {"content", QString("今天的通勤搭配，第%1套，碎花裙配小白鞋，简单又好看").arg(i)},
            {"username", QString("搭配达人%1").arg(i % 97)},
            {"avatar", QString("http://img.example.test/a/%1.jpg").arg(i % 97)},
            {"style", "甜美"},
            {"mediaSubject", "春日主题"},
            {"keypoint", "上松下紧"},
            {"colors", QVariantMap{{"0", 16711680}, {"1", 255}, {"2", 16777215}}},
            {"tags", QVariantMap{{"0", "碎花"}, {"1", "通勤"}, {"2", "小白鞋"}}},
            {"goods", goods},
        });
    }
    return outfits;
}

const QList<std::shared_ptr<QOVASuitData>>& outfits()
{
    // Built once and shared, so record construction is never timed.
    static const auto list = makeOutfits();
    return list;
}

// Read after a save to measure and parse the bytes that save wrote.
QString cacheFile()
{
    return base::documentsPath() + "/QOVADressImpressHot";
}

// Saving and loading through the cache.
void BM_CacheRoundTrip(benchmark::State& state)
{
    // Each iteration saves and then loads, and losing any of the 500 outfits stops the run with an
    // error.
    for (auto _ : state) {
        QOVALocalDataManager::saveDressImpressDataToLocal(outfits());
        const auto loaded = QOVALocalDataManager::loadDressImpressFromLocal();
        if (loaded.size() != kOutfits)
            state.SkipWithError("lost outfits");
        benchmark::DoNotOptimize(loaded);
    }
    // The size of the file left by the last save.
    state.counters["bytes"] = double(QFile(cacheFile()).size());
}
BENCHMARK(BM_CacheRoundTrip)->Unit(benchmark::kMillisecond);

void BM_CacheSave(benchmark::State& state)
{
    for (auto _ : state)
        QOVALocalDataManager::saveDressImpressDataToLocal(outfits());
}
BENCHMARK(BM_CacheSave)->Unit(benchmark::kMillisecond);

void BM_CacheLoad(benchmark::State& state)
{
    // One save before the loop, so every timed load reads a complete file.
    QOVALocalDataManager::saveDressImpressDataToLocal(outfits());
    for (auto _ : state) {
        const auto loaded = QOVALocalDataManager::loadDressImpressFromLocal();
        benchmark::DoNotOptimize(loaded);
    }
}
BENCHMARK(BM_CacheLoad)->Unit(benchmark::kMillisecond);

// The same tree as a libplist node, written and read back with nothing else.
void BM_BareLibplistRoundTrip(benchmark::State& state)
{
    // The tree is taken from the cache's own file, so the bare round trip handles the same tree
    // the cache writes. Its top level is expected to be a dictionary with one entry per outfit.
    QOVALocalDataManager::saveDressImpressDataToLocal(outfits());
    QFile source(cacheFile());
    source.open(QIODevice::ReadOnly);
    const QByteArray written = source.readAll();
    plist_t tree = nullptr;
    plist_from_xml(written.constData(), uint32_t(written.size()), &tree);
    if (!tree || plist_dict_get_size(tree) != kOutfits)
        state.SkipWithError("no tree");
    const QString path = base::documentsPath() + "/bare";
    for (auto _ : state) {
        char* xml = nullptr;
        uint32_t length = 0;
        plist_to_xml(tree, &xml, &length);
        // QSaveFile writes beside the target and replaces it on commit, the same whole-file
        // replacement the cache is compared against.
        QSaveFile out(path);
        out.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
        out.write(xml, length);
        out.commit();
        // The XML buffer is freed each iteration, after it has been written.
        plist_to_xml_free(xml);

        QFile in(path);
        in.open(QIODevice::ReadOnly);
        const QByteArray bytes = in.readAll();
        plist_t back = nullptr;
        plist_from_xml(bytes.constData(), uint32_t(bytes.size()), &back);
        benchmark::DoNotOptimize(back);
        // Each parsed tree is freed inside the loop, and the source tree once after it.
        plist_free(back);
    }
    plist_free(tree);
}
BENCHMARK(BM_BareLibplistRoundTrip)->Unit(benchmark::kMillisecond);

// Where the rest goes: records to the value tree and back (no XML, no file) ...
void BM_RecordsThroughValueTree(benchmark::State& state)
{
    for (auto _ : state) {
        // Records to the value tree and back with no XML or file. This isolates the record half of
        // the cache cost.
        const QVariantMap tree = localcache::indexMap(outfits());
        const auto back = localcache::readIndexMap<QOVASuitData>(tree);
        benchmark::DoNotOptimize(back);
    }
}
BENCHMARK(BM_RecordsThroughValueTree)->Unit(benchmark::kMillisecond);

// ... and the value tree to XML and back (no records, no file).
void BM_ValueTreeThroughXml(benchmark::State& state)
{
    QOVALocalDataManager::saveDressImpressDataToLocal(outfits());
    // A failed read leaves an empty QVariant rather than stopping the benchmark.
    const QVariant tree = base::plist::readFile(cacheFile()).value_or(QVariant());
    for (auto _ : state) {
        // Serialize and parse in memory, with no records and no file.
        const auto back = base::plist::parse(base::plist::toXml(tree));
        benchmark::DoNotOptimize(back);
    }
}
BENCHMARK(BM_ValueTreeThroughXml)->Unit(benchmark::kMillisecond);

// Its two halves: the value tree written as XML ...
void BM_ValueTreeToXml(benchmark::State& state)
{
    QOVALocalDataManager::saveDressImpressDataToLocal(outfits());
    const QVariant tree = base::plist::readFile(cacheFile()).value_or(QVariant());
    for (auto _ : state) {
        const QByteArray xml = base::plist::toXml(tree);
        benchmark::DoNotOptimize(xml);
    }
}
BENCHMARK(BM_ValueTreeToXml)->Unit(benchmark::kMillisecond);

// ... and the XML read back.
void BM_XmlToValueTree(benchmark::State& state)
{
    QOVALocalDataManager::saveDressImpressDataToLocal(outfits());
    QFile file(cacheFile());
    file.open(QIODevice::ReadOnly);
    const QByteArray xml = file.readAll();
    for (auto _ : state) {
        const auto back = base::plist::parse(xml);
        benchmark::DoNotOptimize(back);
    }
}
BENCHMARK(BM_XmlToValueTree)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Set before QGuiApplication is built so the offscreen platform is used.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // All cache files go to a temporary directory that is removed when root is destroyed at the
    // end of main.
    QTemporaryDir root;
    base::setDataRoot(root.path());
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Unknown arguments end the run with status 1 before any benchmark starts.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
