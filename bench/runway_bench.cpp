// The runway screens at work, one frame at a time (offset moved, layout pass,
// painted off-screen at scale 2): a show of 60 outfits and 20 of the brand's
// other shows scrolled from its brand block to its last row, and the outfit
// viewer swiped across 50 pages. Reports median and worst; the goal is under
// 4 ms a frame.
//
//   build/test/bench/qova_bench_runway

#include "content/runway/TStageCell.h"
#include "content/runway/TStageDetailViewController.h"
#include "content/runway/TStageFullSlideViewController.h"

#include "core/QOVASuitData.h"
#include "core/QOVATStageData.h"
#include "platform/views/window.h"
#include "ui/QOVAImageView.h"
#include "ui/TouchAbleTableView.h"

#include "bench/bench_support.h"
#include "bench/scroll_frames.h"

#include <benchmark/benchmark.h>

namespace {

constexpr double kStep = 24; // points a frame while scrolling

// Builds the service's keyed-list shape, the keys being the indexes as text; QVariantMap orders
// keys as text, so with 60 items "10" sorts before "2".
QVariantMap keyed(const QVariantList& items)
{
    QVariantMap map;
    for (int i = 0; i < items.size(); ++i)
        map.insert(QString::number(i), items.at(i));
    return map;
}

// Outfit heights cycle over 760, 820, 880 and 940 (760 + 60 * (i % 4)), so outfit 5 is 820 high.
// Each outfit gets its own picture address, and the list goes in under "suit" as a keyed map.
std::shared_ptr<TStageMediaData> showOf(int outfits)
{
    QVariantList suits;
    for (int i = 0; i < outfits; ++i)
        suits << QVariantMap{{"suitId", 100 + i}, {"userId", 9000 + i}, {"width", 600}, {"height", 760 + 60 * (i % 4)},
                             {"collectCount", 1000 + i}, {"image", QStringLiteral("http://127.0.0.1:8080/img/o/dress-B23A48/%1.jpg").arg(i)}};
    return std::make_shared<TStageMediaData>(QVariantMap{
        {"mediaId", 801}, {"type", 8}, {"location", "巴黎时装周"}, {"publishTime", 1773500000}, {"userId", 8801},
        {"subject", "Maison Qiu 2026春夏成衣系列"}, {"content", QString(QStringLiteral("本季系列以城市清晨的光线为灵感。")).repeated(12)},
        {"commentCount", 12}, {"alias", "秋之屋"},
        {"recommendUser", QVariantMap{{"userId", 8801}, {"username", "Maison Qiu"}}}, {"suit", keyed(suits)}});
}

void BM_ScrollShowOf60OutfitsAnd20Related(benchmark::State& state)
{
    auto window = std::make_shared<ui::Window>(ui::Rect{{0, 0}, {375, 667}});
    auto screen = std::make_shared<TStageDetailViewController>();
    screen->tStageData = showOf(60); // given before the view loads: no request
    for (int i = 0; i < 20; ++i)
        screen->relatedTStageListArray << std::make_shared<QOVATStageData>(QVariantMap{
            {"mediaId", 900 + i}, {"subject", QStringLiteral("Maison Qiu 20%1 成衣系列").arg(10 + i)}});
    // The data is already set, so setting the root and showing the window loads the screen with
    // it. Only then is the table reloaded, so that its rows exist before the first frame.
    window->setRootViewController(screen);
    window->makeKeyAndVisible();
    // tableView is held weakly, so lock() gives a shared pointer for as long as the benchmark uses
    // the list.
    auto list = screen->tableView.lock();
    list->setHidden(false);
    list->reloadData();

    const auto pictures = benchframes::tintedPictures(8, {180, 240}, 37);
    // In each frame, the left and right picture views of every visible TStageCell that lack a
    // picture take the next of the 8 pictures. The count starts again at 0 each frame, and other
    // cells give no views.
    benchframes::scrollGivingPictures(state, *window, *list, kStep, pictures,
                                      benchframes::picturesOfCell<TStageCell>([](TStageCell& cell) {
                                          return std::vector<std::shared_ptr<ui::ImageView>>{cell.leftImageView,
                                                                                             cell.rightImageView};
                                      }));
    state.SetLabel("a show of 60 outfits (30 rows) and 20 other shows, 375 x 667 at scale 2, 24 points a frame");
}
BENCHMARK(BM_ScrollShowOf60OutfitsAnd20Related)->Unit(benchmark::kMillisecond);

void BM_SwipeViewerAcross50Pages(benchmark::State& state)
{
    constexpr int kPages = 50;
    constexpr int kFramesPerPage = 10;
    auto window = std::make_shared<ui::Window>(ui::Rect{{0, 0}, {375, 667}});
    auto viewer = std::make_shared<TStageFullSlideViewController>();
    viewer->setSuitArray(showOf(kPages)->suitListArray);
    window->setRootViewController(viewer);
    window->makeKeyAndVisible();
    auto pager = viewer->scrollView;
    // Read once after the window is shown. Offsets below are fractions of this width.
    const double pageWidth = pager->frame().size.width;

    const auto pictures = benchframes::tintedPictures(8, {600, 800}, 41);
    benchframes::FramePainter painter(*window);
    // Only live pages with no picture yet get one, chosen by page index (page 9 gets pictures[1]),
    // so a page keeps the same picture whenever it comes back.
    auto givePictures = [&] {
        for (int i : viewer->livePages())
            if (auto page = viewer->photoViewsArray.at(i); page->imageView->image().isNull())
                page->imageView->setImage(pictures[size_t(i) % pictures.size()]);
    };
    // 49 pages of 10 frames gives 490 timed frames; frame 490 sits at offset 49 page widths, the
    // last page.
    benchframes::measureFrames(
        state, [] { return (kPages - 1) * kFramesPerPage; },
        [&](int i) {
            // This untimed step brings the viewer back to page 0, so each iteration swipes the
            // same 50 pages.
            if (i == 0) {
                viewer->setCurrentIndex(0);
                viewer->scrollToIndex(0);
                return;
            }
            // Frame 15 sits halfway between pages 1 and 2 (offset 1.5 page widths).
            pager->setContentOffset({pageWidth * i / kFramesPerPage, 0});
            // A page settled: the window of live pages moves, as when the pager stops.
            if (i % kFramesPerPage == 0)
                viewer->scrollViewDidEndDecelerating(*pager);
        },
        [&] { painter.draw(givePictures); });
    state.SetLabel("the viewer swiped across 50 pages, 10 frames a page, 375 x 667 at scale 2");
}
BENCHMARK(BM_SwipeViewerAcross50Pages)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return benchframes::runBenchmarks(argc, argv);
}
