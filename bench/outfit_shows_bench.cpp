// The outfit show list at work: the newest real-photo list scrolled through
// 200 outfits in the show cell (owner strip, a caption of one or two lines,
// counts strip, pictures of different heights) after the action cell, one
// frame at a time (offset moved, layout pass, painted off-screen at scale 2).
// Reports median and worst; the goal is under 4 ms a frame.
//
//   build/app/bench/qova_bench_outfit_shows

#include "outfits/feeds/BeautySuitShowListViewController.h"
#include "outfits/feeds/TileSuitCell.h"

#include "core/QOVAStyleDataSource.h"
#include "platform/base/run_loop.h"
#include "platform/views/image.h"
#include "platform/views/window.h"
#include "storage/QOVALocalDataManager.h"
#include "ui/TouchAbleCollectionView.h"

#include "bench/bench_support.h"
#include "bench/scroll_frames.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kOutfits = 200;
constexpr double kStep = 24; // points per frame

void BM_ScrollShowList200Outfits(benchmark::State& state)
{
    static const QString captions[] = {QStringLiteral("今天的通勤穿搭"), QString(),
                                       QStringLiteral("牛仔外套怎么搭都不会错，今天搭了一条黑色半身裙，再配一双小白鞋"),
                                       QStringLiteral("周末看展，白衬衫配阔腿裤")};
    // A fresh cache: the list shows it and asks nothing.
    QOVAStyleDataSource cached;
    for (int i = 0; i < kOutfits; ++i)
        cached.mutableListArray().append(std::make_shared<QOVASuitData>(QVariantMap{
            {"suitId", 1000 + i}, {"userId", i % 9 == 0 ? 1000000001 : 9 + i % 5},
            {"image", QStringLiteral("http://127.0.0.1:8080/img/show/%1.jpg").arg(i)}, {"width", 600},
            {"height", 720 + 40 * (i % 6)}, {"collectCount", 10 + i}, {"commentCount", i % 13},
            {"content", captions[i % 4]}, {"username", QStringLiteral("晒搭配%1").arg(i % 7)},
            {"avatar", "http://127.0.0.1:8080/img/avatar/9.jpg"}}));
    cached.lastRefreshTime = base::now();
    QOVALocalDataManager::saveNewlyRealSuitDataToLocal(cached);

    auto window = std::make_shared<ui::Window>(ui::Rect{{0, 0}, {375, 667}});
    auto screen = std::make_shared<BeautySuitShowListViewController>();
    screen->setSuitFrom(0);
    window->setRootViewController(screen);
    window->makeKeyAndVisible();
    auto list = screen->collectionView.lock();
    list->setShowBackToTopButton(false);
    list->reloadData();
    benchframes::measureScroll<TileSuitCell>(state, *window, *list, benchframes::tintedPictures(12, {150, 200}), kStep);
    state.SetLabel("action cell + 200 show outfits, 375 x 667 at scale 2, 24 points a frame");
}
BENCHMARK(BM_ScrollShowList200Outfits)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return benchframes::runBenchmarks(argc, argv);
}
