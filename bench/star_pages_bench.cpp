// The star pages at work, one frame at a time (offset moved, layout pass,
// painted off-screen at scale 2): a star's waterfall of 200 outfits under its
// header, the runway brand index of 500 brands, and a talent list of 100
// cards. Reports median and worst; the goal is under 4 ms a frame.
//
//   build/test/bench/qova_bench_star_pages

#include "content/runway/TStageBrandListViewController.h"
#include "content/stars/StarViewController.h"
#include "content/talents/StyleTalentListViewController.h"
#include "content/talents/TalentCells.h"

#include "core/QOVAStyleDataSource.h"
#include "core/QOVASuitData.h"
#include "core/QOVATalentData.h"
#include "core/QOVAUserData.h"
#include "platform/views/window.h"
#include "ui/QOVAImageView.h"
#include "ui/TouchAbleCollectionView.h"
#include "ui/TouchAbleTableView.h"

#include "bench/bench_support.h"
#include "bench/scroll_frames.h"

#include <benchmark/benchmark.h>

namespace {

// Every scroll call in this file moves the offset by kStep points per frame. Two of the three
// labels below state "24 points a frame" in plain text, so they go stale if this value changes.
constexpr double kStep = 24; // points a frame while scrolling

// Walks the whole view tree under root, depth first. Each visible QOVAImageView whose image is
// still null gets the next picture, cycling through the list by index modulo its size. Views that
// already hold an image are left alone, so calling this every frame fills only views that are
// still empty. The list must not be empty, since the index is taken modulo its size.
void fillPictures(ui::View& root, const std::vector<ui::Image>& pictures)
{
    // The count is shared by the whole walk. With 8 pictures, the ninth empty view found gets
    // pictures[0] again.
    int n = 0;
    // The walk is held in a std::function so the lambda can call itself. It captures n and
    // pictures by reference.
    std::function<void(ui::View&)> walk = [&](ui::View& v) {
        // A hidden view is never filled, even when empty. Its subviews are still walked, because
        // the loop below runs for every view.
        if (auto* picture = dynamic_cast<QOVAImageView*>(&v); picture && !v.isHidden() && picture->image().isNull())
            picture->setImage(pictures[size_t(n++) % pictures.size()]);
        for (const auto& sub : v.subviews())
            walk(*sub);
    };
    // n starts at 0 on each call, so every frame's cycle begins again at pictures[0].
    walk(root);
}

void BM_ScrollStarWaterfallOf200Outfits(benchmark::State& state)
{
    auto window = std::make_shared<ui::Window>(ui::Rect{{0, 0}, {375, 667}});
    // The constructor's 202 and 2 are the same values as userId and userType in the user map below
    // and as each outfit's userId.
    auto page = std::make_shared<StarViewController>(202, 2);
    page->userData = std::make_shared<QOVAUserData>(QVariantMap{{"userId", 202}, {"userType", 2}, {"username", "林知夏"},
                                                                 {"fansCount", 128400}, {"discussCount", 36}});
    QList<std::shared_ptr<QOVASuitData>> suits;
    // Picture heights cycle through five values over a width of 600: i % 5 gives 760, 820, 880,
    // 940 or 1000. For example, outfit 7 is 880 high.
    for (int i = 0; i < 200; ++i)
        suits << std::make_shared<QOVASuitData>(QVariantMap{{"suitId", 1 + i}, {"userId", 202}, {"width", 600},
                                                            {"height", 760 + 60 * (i % 5)}, {"collectCount", 100 + i},
                                                            {"image", QStringLiteral("http://127.0.0.1:8080/img/o/dress-B23A48/%1.jpg").arg(i)}});
    // Both this and addArrayData come before setRootViewController, so the page already holds all
    // 200 outfits when it is first shown.
    page->dataSource->isRequested = true; // answered before the view: no request
    page->dataSource->addArrayData(suits);
    window->setRootViewController(page);
    window->makeKeyAndVisible();
    // The weak pointer is locked into a shared_ptr that is dereferenced below without a check. The
    // page must therefore have built its collection view by the time it is visible.
    auto list = page->collectionView.lock();
    // Called only after makeKeyAndVisible, with the header-changed flag set to true.
    page->reloadCollectionViewWithHeaderChanged(true);

    // Built once, outside the measured frames, and shared by every fillPictures call.
    const auto pictures = benchframes::tintedPictures(8, {200, 280}, 43);
    benchframes::FramePainter painter(*window);
    // Layout is settled before scrolling starts, so the first measured frame begins from a
    // laid-out window.
    window->layoutIfNeeded();
    // Pictures are filled inside painter.draw, so a cell that scrolls in during a frame gets its
    // picture in the same frame it is painted.
    benchframes::scrollFrames(state, *list, kStep, [&] { painter.draw([&] { fillPictures(*list, pictures); }); });
    state.SetLabel("a star's header and 200 outfits in two columns, 375 x 667 at scale 2, 24 points a frame");
}
BENCHMARK(BM_ScrollStarWaterfallOf200Outfits)->Unit(benchmark::kMillisecond);

void BM_ScrollBrandIndexOf500Brands(benchmark::State& state)
{
    auto window = std::make_shared<ui::Window>(ui::Rect{{0, 0}, {375, 667}});
    auto index = std::make_shared<TStageBrandListViewController>();
    QList<std::shared_ptr<QOVAUserData>> brands;
    // Names start with the letter 'A' + i % 26, so brand 27 is "B Atelier 27". Since 500 = 26 × 19
    // + 6, the letters A to F get 20 brands each and the rest get 19.
    for (int i = 0; i < 500; ++i)
        brands << std::make_shared<QOVAUserData>(QVariantMap{
            {"userId", 10000 + i}, {"userType", 8},
            {"username", QStringLiteral("%1 Atelier %2").arg(QChar(u'A' + i % 26)).arg(i)},
            {"avatar", QStringLiteral("http://127.0.0.1:8080/img/c/brand/B/%1.png").arg(i)}});
    // The list is handed over as a successful reply would be, before the controller is put in the
    // window.
    index->getBrandListSuccess(brands);
    window->setRootViewController(index);
    window->makeKeyAndVisible();
    auto list = index->tableView.lock();
    // Reloaded after the window is visible, using the brands given above.
    list->reloadData();

    const auto pictures = benchframes::tintedPictures(8, {160, 160}, 47);
    benchframes::FramePainter painter(*window);
    window->layoutIfNeeded();
    benchframes::scrollFrames(state, *list, kStep, [&] { painter.draw([&] { fillPictures(*list, pictures); }); });
    state.SetLabel("500 runway brands in 26 sections, three a row, with the index bar, 375 x 667 at scale 2");
}
BENCHMARK(BM_ScrollBrandIndexOf500Brands)->Unit(benchmark::kMillisecond);

void BM_ScrollTalentListOf100Cards(benchmark::State& state)
{
    auto window = std::make_shared<ui::Window>(ui::Rect{{0, 0}, {375, 667}});
    auto screen = std::make_shared<StyleTalentListViewController>(QStringLiteral("时尚红人"), 6);
    for (int i = 0; i < 100; ++i) {
        QVariantMap newest;
        // The three newest outfits are keyed "0", "1" and "2", with image numbers i * 3 + k. Card
        // 5, for example, shows images 15, 16 and 17.
        for (int k = 0; k < 3; ++k)
            newest.insert(QString::number(k), QVariantMap{{"image", QStringLiteral("http://127.0.0.1:8080/img/o/dress-B23A48/%1.jpg").arg(i * 3 + k)}});
        // Counts grow with the card index: card 10 has 10 suits, 100 fans and 30 goods.
        screen->dataSource->mutableListArray() << std::make_shared<QOVATalentData>(QVariantMap{
            {"userId", 500 + i}, {"username", QStringLiteral("达人%1").arg(i)}, {"suitCount", i}, {"fansCount", 10 * i},
            {"goodCount", 3 * i}, {"talentDescription", "穿搭博主，日系通勤"}, {"newSuitList", newest}});
    }
    window->setRootViewController(screen);
    window->makeKeyAndVisible();
    // Unlike the other two pages, tableView is taken without lock().
    auto list = screen->tableView;
    list->reloadData();

    const auto pictures = benchframes::tintedPictures(8, {192, 224}, 53);
    benchframes::FramePainter painter(*window);
    window->layoutIfNeeded();
    benchframes::scrollFrames(state, *list, kStep, [&] { painter.draw([&] { fillPictures(*list, pictures); }); });
    state.SetLabel("100 ranking cards with three pictures each, 375 x 667 at scale 2, 24 points a frame");
}
BENCHMARK(BM_ScrollTalentListOf100Cards)->Unit(benchmark::kMillisecond);

} // namespace

// Exits with whatever benchframes::runBenchmarks returns.
int main(int argc, char** argv)
{
    return benchframes::runBenchmarks(argc, argv);
}
