// The outfit lists at work: the tag list scrolled through 200 outfits in the
// shared outfit cell (owner row, goods and like bar, pictures of different
// heights), one frame at a time (offset moved, layout pass, painted
// off-screen at scale 2); and 200 tagged custom rows laid out and measured,
// each measuring its tag text. Reports median and worst; the goal is under
// 4 ms a frame.
//
//   build/app/bench/qova_bench_outfit_feeds

#include "outfits/feeds/CustomSuitListCell.h"
#include "outfits/feeds/TagImpressViewController.h"

#include "core/QOVAGlobalInstance.h"
#include "core/QOVAStyleDataSource.h"
#include "core/QOVATagData.h"
#include "platform/base/user_defaults.h"
#include "platform/views/image.h"
#include "platform/views/window.h"

#include "bench/bench_support.h"
#include "bench/scroll_frames.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kOutfits = 200;
constexpr double kStep = 24; // points per frame

using benchframes::threadCpuMs;

QList<std::shared_ptr<QOVASuitData>> outfits()
{
    static const QStringList tagSets[] = {{"日系", "约会", "显高"}, {"清新", "逛街"}, {"轻熟", "职场", "显瘦", "遮肚腩"},
                                          {"休闲", "出行", "遮粗腿", "遮PP", "显白"}};
    QList<std::shared_ptr<QOVASuitData>> suits;
    for (int i = 0; i < kOutfits; ++i) {
        auto suit = std::make_shared<QOVASuitData>(QVariantMap{
            {"suitId", 1000 + i}, {"userId", 9 + i % 5}, {"image", QStringLiteral("http://127.0.0.1:8080/img/suit/%1.jpg").arg(i)},
            {"width", 600}, {"height", 720 + 40 * (i % 6)}, {"goodsCount", i % 4}, {"collectCount", 10 + i},
            {"username", QStringLiteral("穿搭达人%1").arg(i % 7)}, {"avatar", "http://127.0.0.1:8080/img/avatar/9.jpg"}});
        suit->tagsArray = tagSets[i % 4];
        suits << suit;
    }
    return suits;
}

void BM_ScrollTagList200Outfits(benchmark::State& state)
{
    // The tag list current: no tag download.
    QOVAGlobalInstance::sharedInstance()->allSuitTagArray() = {std::make_shared<QOVASuitTag>(QVariantMap{{"tag", "通勤"}})};
    auto& defaults = base::UserDefaults::standard();
    defaults.setInteger(QStringLiteral("suitUpdated"), 1);
    defaults.setInteger(QStringLiteral("suitLocalUpdated"), 1);

    auto window = std::make_shared<ui::Window>(ui::Rect{{0, 0}, {375, 667}});
    auto screen = std::make_shared<TagImpressViewController>();
    screen->setSuitTag(QOVAGlobalInstance::sharedInstance()->getSuitTagDataByTag(QStringLiteral("通勤")));
    window->setRootViewController(screen);
    window->makeKeyAndVisible();
    auto ds = screen->dataSource();
    ds->isRefreshing = true;
    ds->addArrayData(outfits());
    ds->isRefreshing = false;
    auto list = screen->collectionView.lock();
    list->setShowBackToTopButton(false);
    list->reloadData();
    const auto shown = benchframes::tintedPictures(12, {150, 200});
    benchframes::measureScroll<ImpressCollectionCell>(state, *window, *list, shown, kStep);
    state.SetLabel("200 outfits with owner rows, 375 x 667 at scale 2, 24 points a frame");
}
BENCHMARK(BM_ScrollTagList200Outfits)->Unit(benchmark::kMillisecond);

// 200 custom rows: each measured (its tag text included) and laid out in a
// reused cell, as the waterfall does when it places them.
void BM_Layout200CustomRows(benchmark::State& state)
{
    const auto suits = outfits();
    auto cell = CustomSuitListCell::initWithColumnWidth(167);
    std::vector<double> rows;
    for (auto _ : state) {
        for (const auto& suit : suits) {
            const double start = threadCpuMs();
            const double h = CustomSuitListCell::heightForCellWithSuitData(suit, suit->tagsArray, true, 167);
            cell->layoutCellWithSuitData(suit, suit->tagsArray, true);
            cell->setHeight(h);
            rows.push_back(threadCpuMs() - start);
            benchmark::DoNotOptimize(h);
        }
    }
    benchframes::reportSpread(state, "row_ms", rows);
    state.SetLabel("200 rows, column 167, tag text measured per row");
}
BENCHMARK(BM_Layout200CustomRows)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return benchframes::runBenchmarks(argc, argv);
}
