// The outfits tab at work: the picks page scrolled through 200 outfits under
// its banner, one frame at a time (offset moved, layout pass, painted
// off-screen at scale 2); and the tab home's pager dragged across its four
// pages the same way. Reports median and worst; the goal is under 4 ms a
// frame.
//
//   build/app/bench/qova_bench_impress_home

#include "outfits/feeds/ImpressHomeViewController.h"
#include "outfits/feeds/ImpressHotListView.h"
#include "outfits/feeds/ImpressHotListViewCell.h"

#include "core/QOVAExpressData.h"
#include "core/QOVAStyleDataSource.h"
#include "core/QOVASuitData.h"
#include "platform/base/clock.h"
#include "platform/views/image.h"
#include "platform/views/navigation_controller.h"
#include "platform/views/window.h"
#include "storage/QOVALocalDataManager.h"
#include "ui/QOVAImageView.h"

#include "bench/bench_support.h"
#include "bench/scroll_frames.h"

#include <benchmark/benchmark.h>

namespace {

// Count for outfits(). The pager benchmark caches only the first 20 of them.
constexpr int kOutfits = 200;

// Every ninth outfit (i = 0, 9, 18, …) gets userId 1000000000, and the rest get 9 to 13. Heights
// cycle 720 to 920, so i = 5 gives 920. goodsCount cycles 0 to 3.
QList<std::shared_ptr<QOVASuitData>> outfits()
{
    QList<std::shared_ptr<QOVASuitData>> suits;
    for (int i = 0; i < kOutfits; ++i)
        suits << std::make_shared<QOVASuitData>(QVariantMap{
            {"suitId", 1000 + i}, {"userId", i % 9 == 0 ? 1000000000 : 9 + i % 5},
            {"image", QStringLiteral("http://127.0.0.1:8080/img/suit/%1.jpg").arg(i)}, {"width", 600},
            {"height", 720 + 40 * (i % 6)}, {"goodsCount", i % 4}, {"collectCount", 10 + i},
            {"username", QStringLiteral("穿搭达人%1").arg(i % 7)}, {"avatar", "http://127.0.0.1:8080/img/avatar/9.jpg"}});
    return suits;
}

// Pictures for the picks cells in view, as if downloaded.
void fillPictures(ImpressHotListView& list, const std::vector<ui::Image>& shown)
{
    // Only cells still without a picture get one, so each frame fills just the cells that have
    // newly come into view. The picture is chosen by suitId modulo the count: suitId 1005 with 12
    // pictures takes picture 9. A cell without suitData takes picture 0.
    for (const auto& view : list.visibleCells())
        if (auto cell = std::dynamic_pointer_cast<ImpressHotListViewCell>(view); cell && cell->impressImageView->image().isNull())
            cell->impressImageView->setImage(shown[size_t(cell->suitData ? cell->suitData->suitId : 0) % shown.size()]);
}

// Runs `frames` frames of `move` (frame index from 1), each laid out and painted.
template <class Move, class Fill>
void measureFrames(benchmark::State& state, ui::Window& window, int frames, Move move, Fill fill)
{
    benchframes::FramePainter painter(window);
    // The fixed count is wrapped in a callable for benchframes::measureFrames, and fill is handed
    // to painter.draw on every frame.
    benchframes::measureFrames(state, [frames] { return frames; }, move, [&] { painter.draw(fill); });
}

// Three banner ads, mediaId 31 to 33, each with its own picture URL.
std::shared_ptr<QOVAExpressArray> banners()
{
    auto ads = std::make_shared<QOVAExpressArray>();
    for (int i = 0; i < 3; ++i) {
        auto ad = std::make_shared<QOVAExpressData>();
        ad->mediaId = 31 + i;
        ad->advImage = QStringLiteral("http://127.0.0.1:8080/img/ad/%1.jpg").arg(31 + i);
        ads->append(ad);
    }
    return ads;
}

void BM_ScrollPicks200OutfitsWithBanner(benchmark::State& state)
{
    auto window = std::make_shared<ui::Window>(ui::Rect{{0, 0}, {375, 667}});
    window->makeKeyAndVisible();
    auto holder = std::make_shared<QOVAStyleDataSource>();
    holder->addArrayData(outfits());
    auto page = ImpressHotListView::create(window->bounds());
    // The data source is attached before the view enters the window, and the banners are set after
    // it is added.
    page->setStyleDataSource(holder);
    page->setShowBackToTopButton(false);
    window->addSubview(page);
    page->setHotAdvDataArray(banners());
    const auto shown = benchframes::tintedPictures(12, {150, 200});
    const double step = 24;
    // Frames cover the scrollable distance: content 10,000 high in a 667 view gives (10000 - 667)
    // / 24 = 388 frames, truncated. Content no taller than the view gives zero or a negative
    // count.
    const int frames = int((page->contentSize().height - page->height()) / step);
    measureFrames(
        state, *window, frames, [&](int i) { page->setContentOffset({0, i * step}); },
        [&] { fillPictures(*page, shown); });
    state.SetLabel("banner + 200 picks with owner rows, 375 x 667 at scale 2, 24 points a frame");
}
BENCHMARK(BM_ScrollPicks200OutfitsWithBanner)->Unit(benchmark::kMillisecond);

void BM_DragPagerAcrossFourPages(benchmark::State& state)
{
    // Fresh first pages in the caches: every page shows content and asks nothing.
    QOVALocalDataManager::List<QOVASuitData> cached;
    // The first 20 outfits are saved into both the picks cache and the followed cache.
    for (const auto& suit : outfits().mid(0, 20))
        cached.append(suit);
    QOVALocalDataManager::saveDressImpressDataToLocal(cached);
    QOVALocalDataManager::saveFollowDressImpressDataToLocal(cached);
    auto window = std::make_shared<ui::Window>(ui::Rect{{0, 0}, {375, 667}});
    auto home = std::make_shared<ImpressHomeViewController>();
    // Each of the three data sources is marked as requested, with its refresh time set to now at
    // setup.
    for (const auto& holder : {home->impressHotDataSource, home->impressFollowDataSource, home->impressShopkeeperNewDataSource}) {
        holder->isRequested = true;
        holder->lastRefreshTime = base::now();
    }
    auto nav = std::make_shared<ui::NavigationController>(home);
    nav->setNavigationBarHidden(true);
    window->setRootViewController(nav);
    window->makeKeyAndVisible();
    window->layoutIfNeeded();
    auto pager = home->containView();
    const auto shown = benchframes::tintedPictures(12, {150, 200});
    const double step = 15;
    // 3 * 375 / 15 = 75 frames move the pager from 0 to 1125 points, three widths of the 375-point
    // window. That is from the first page to the fourth.
    const int frames = int(3 * 375 / step);
    measureFrames(
        state, *window, frames, [&](int i) { pager->setContentOffset({i * step, 0}); },
        [&] {
            // Only the picks page gets pictures, and nothing is filled while impressView returns
            // null.
            if (auto picks = home->impressView())
                fillPictures(*picks, shown);
        });
    state.SetLabel("picks, categories, followed feed and ranking, 375 x 667 at scale 2, 15 points a frame");
}
BENCHMARK(BM_DragPagerAcrossFourPages)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return benchframes::runBenchmarks(argc, argv);
}
