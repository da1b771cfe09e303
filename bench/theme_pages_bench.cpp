// The benefit and activity themes and an outfit activity's page at work, one
// frame at a time (offset moved, layout pass, painted off-screen at scale
// 2): a benefit theme of 200 goods rows, an activity theme of 6 groups of
// 20 tiles, and an activity page of 200 outfits. Reports median and worst;
// the goal is under 4 ms a frame.
//
//   build/app/bench/qova_bench_theme_pages

#include "content/activities/ActivityDetailViewController.h"
#include "content/activity_theme/ActivityTiles.h"
#include "content/activity_theme/MediaActivityViewController.h"
#include "content/benefit/BenefitGoodsCell.h"
#include "content/benefit/FashionBenefitViewController.h"

#include "core/QOVAExpressData.h"
#include "core/QOVAGoodsListData.h"
#include "core/QOVAStyleDataSource.h"
#include "core/QOVASuitData.h"
#include "core/QOVATStageData.h"
#include "outfits/feeds/TileSuitCell.h"
#include "platform/views/window.h"
#include "ui/QOVAImageView.h"
#include "ui/TouchAbleCollectionView.h"
#include "ui/TouchAbleTableView.h"

#include "bench/bench_support.h"
#include "bench/scroll_frames.h"

#include <benchmark/benchmark.h>

namespace {

// Each scroll helper in this file moves the offset by kStep points per frame.
constexpr double kStep = 24; // points per frame

// Turns a list into a map keyed by the decimal index strings "0", "1" and so on. That is the shape
// passed here under "list", "suits", "goodsList" and "relatedMediaData". QVariantMap orders its
// keys as strings, so with more than ten items "10" comes before "2".
QVariantMap keyed(const QVariantList& items)
{
    QVariantMap map;
    for (int i = 0; i < items.size(); ++i)
        map.insert(QString::number(i), items.at(i));
    return map;
}

// The 200 goods fall into groups of 40 through 1 + i / 40, giving ids 1 to 5; goods 119 is in
// group 3. Every third row, where i % 3 is 0, carries the long name. Price is 59 + i % 50, plus
// 0.5 for odd i, so goods 51 costs 60.5. The 29 goods with i divisible by 7 (0 to 196) are sold
// out. Suit picture heights cycle through 700, 740, 780 and 820.
void BM_ScrollBenefitThemeOf200Goods(benchmark::State& state)
{
    QVariantList goods;
    for (int i = 0; i < 200; ++i)
        goods << QVariantMap{{"goodsId", 7000 + i}, {"name", i % 3 ? QStringLiteral("樱花粉收腰连衣裙") : QStringLiteral("春季新款韩版宽松百搭显瘦长款针织开衫")},
                             {"price", 59 + i % 50 + 0.5 * (i % 2)}, {"originalPrice", 199}, {"isSoldOut", i % 7 == 0},
                             {"groupId", 1 + i / 40}, {"groupName", QStringLiteral("第%1组").arg(1 + i / 40)},
                             {"suitImageWidth", 600}, {"suitImageHeight", 700 + 40 * (i % 4)}};
    auto media = std::make_shared<QOVAMediaBenefitData>(QVariantMap{
        {"mediaId", 332}, {"type", 32}, {"subject", "会员福利专场"}, {"brief", "简介"},
        {"content", "会员专享价，领券再减。每组精选单品都配好了整套穿搭。"}, {"briefImageWidth", 640}, {"briefImageHeight", 300},
        {"recommendUser", QVariantMap{{"userId", 9101}, {"userNickname", "搭配师安娜"}}}, {"list", keyed(goods)}});
    // Marks the 200 goods as the whole list.
    media->noMoreData = true;

    auto window = std::make_shared<ui::Window>(ui::Rect{{0, 0}, {375, 667}});
    auto screen = std::make_shared<FashionBenefitViewController>();
    // mediaData is set before setRootViewController, so the screen holds it when first shown.
    screen->mediaData = media;
    window->setRootViewController(screen);
    window->makeKeyAndVisible();
    auto list = screen->tableView.lock();
    list->setShowBackToTopButton(false);
    list->reloadData();

    const auto pictures = benchframes::tintedPictures(8, {300, 350}, 37);
    // Pictures go only to the image views the callback names for each cell type. Here each
    // BenefitGoodsCell offers two of them, suitImage and goodsImage.
    benchframes::scrollGivingPictures(state, *window, *list, kStep, pictures,
                                      benchframes::picturesOfCell<BenefitGoodsCell>([](BenefitGoodsCell& cell) {
                                          return std::vector<std::shared_ptr<ui::ImageView>>{cell.suitImage,
                                                                                             cell.goodsImage};
                                      }));
    state.SetLabel("a benefit theme of 200 goods in 5 groups, 375 x 667 at scale 2, 24 points a frame");
}
BENCHMARK(BM_ScrollBenefitThemeOf200Goods)->Unit(benchmark::kMillisecond);

// Groups alternate by g % 2. Even groups have type 1 and keep their 20 items under "suits"; odd
// groups have type 2 and keep them under "goodsList". Item ids are 100 * g + i, so item 5 of group
// 3 is 305.
void BM_ScrollActivityThemeOf6GroupsOf20Tiles(benchmark::State& state)
{
    QVariantList groups;
    for (int g = 0; g < 6; ++g) {
        QVariantList items;
        for (int i = 0; i < 20; ++i)
            items << QVariantMap{{"suitId", 100 * g + i}, {"goodsId", 100 * g + i}, {"userId", 9}, {"price", 99.9},
                                 {"collectCount", i}, {"goodsCount", i % 4}, {"image", "x.jpg"}};
        groups << QVariantMap{{"type", 1 + g % 2}, {"title", QStringLiteral("第%1组").arg(g + 1)},
                              {"content", QStringLiteral("晒出你的春日出游造型，点赞最多的五套穿搭将获得礼包。")},
                              {"relatedSuitTag", "春游"}, {"tagName", "连衣裙"},
                              {"recommendUser", QVariantMap{{"userId", 9101}, {"userNickname", "搭配师安娜"}}},
                              {"banner", QVariantMap{{"image", "b.jpg"}, {"width", 640}, {"height", 320}}},
                              {g % 2 ? "goodsList" : "suits", keyed(items)}};
    }
    // Three related media are attached to the theme under "relatedMediaData".
    QVariantList related;
    for (int i = 0; i < 3; ++i)
        related << QVariantMap{{"mediaId", 300 + i}, {"image", "r.jpg"}, {"width", 600}, {"height", 200}};
    auto media = std::make_shared<MediaActivityData>(QVariantMap{
        {"mediaId", 364}, {"type", 64}, {"subject", "晒出你的春日穿搭"}, {"content", "春天来了！上传你的春日穿搭照片。"},
        {"briefImage", "t.jpg"}, {"briefImageWidth", 640}, {"briefImageHeight", 300}, {"canComment", true},
        {"commentCount", 23}, {"collectCount", 88}, {"list", keyed(groups)}, {"relatedMediaData", keyed(related)}});

    auto window = std::make_shared<ui::Window>(ui::Rect{{0, 0}, {375, 667}});
    auto screen = std::make_shared<MediaActivityViewController>();
    screen->mediaData = media;
    window->setRootViewController(screen);
    window->makeKeyAndVisible();
    auto list = screen->tableView.lock();
    list->reloadData();

    const auto pictures = benchframes::tintedPictures(8, {300, 400}, 41);
    // Rows are matched by dynamic type in this order, and the first match wins. Suit rows give
    // their left and right suit pictures, goods rows their left and right goods pictures, and
    // related rows their single picture. Any other view gets an empty list, so it receives
    // nothing.
    benchframes::scrollGivingPictures(state, *window, *list, kStep, pictures, [](const std::shared_ptr<ui::View>& view) {
        std::vector<std::shared_ptr<ui::ImageView>> shown;
        if (auto row = std::dynamic_pointer_cast<MediaActivitySuitCell>(view))
            shown = {row->leftSuitView->suitImageView, row->rightSuitView->suitImageView};
        else if (auto goodsRow = std::dynamic_pointer_cast<MediaActivityGoodsCell>(view))
            shown = {goodsRow->leftGoodsView->goodsImageView, goodsRow->rightGoodsView->goodsImageView};
        else if (auto relatedRow = std::dynamic_pointer_cast<RelatedMediaCell>(view))
            shown = {relatedRow->mediaImage};
        return shown;
    });
    state.SetLabel("an activity theme of 6 groups of 20 tiles, 375 x 667 at scale 2, 24 points a frame");
}
BENCHMARK(BM_ScrollActivityThemeOf6GroupsOf20Tiles)->Unit(benchmark::kMillisecond);

// Outfits cycle through 40 users via 300 + i % 40, so each user owns 5 of the 200. Picture heights
// cycle through five values from 700 to 860. Content is empty whenever i % 3 is 0.
void BM_ScrollActivityPageOf200Outfits(benchmark::State& state)
{
    auto screen = std::make_shared<ActivityDetailViewController>();
    // The same activity id, 31, is passed here and in the activity data below.
    screen->setActivityId(31);
    screen->activityData = std::make_shared<QOVAActivityData>(QVariantMap{
        {"activityId", 31}, {"name", "夏日穿搭大赛"}, {"isOpen", 1}, {"joinUserCount", 1286}, {"suitCount", 3412},
        {"description", "晒出你的夏日搭配，清爽、明亮、好看就行！活动规则见 https://www.example.com/rules 。"},
        {"startTime", 1780000000}, {"endTime", 1782600000}});
    auto holder = screen->dataSource();
    for (int i = 0; i < 200; ++i)
        holder->mutableListArray().append(std::make_shared<QOVASuitData>(QVariantMap{
            {"suitId", 5000 + i}, {"userId", 300 + i % 40}, {"width", 600}, {"height", 700 + 40 * (i % 5)},
            {"collectCount", i}, {"commentCount", i % 9}, {"username", QStringLiteral("用户%1").arg(i % 40)},
            {"content", i % 3 ? QStringLiteral("周末去看展，白衬衫配阔腿裤") : QString()}, {"image", "s.jpg"}}));
    // Both flags are set before the screen is put in the window, next to the 200 outfits appended
    // above.
    holder->noMoreData = true;
    holder->isRequested = true;

    auto window = std::make_shared<ui::Window>(ui::Rect{{0, 0}, {375, 667}});
    window->setRootViewController(screen);
    window->makeKeyAndVisible();
    auto list = screen->collectionView.lock();
    // Turned off before the reload, as on the benefit page.
    list->setShowBackToTopButton(false);
    list->reloadData();
    // Layout is settled before measureScroll, so its frames begin from a laid-out window.
    window->layoutIfNeeded();
    // The cell type is a template argument, here TileSuitCell. The helper also gets its own set of
    // 8 pictures, built inline.
    benchframes::measureScroll<TileSuitCell>(state, *window, *list, benchframes::tintedPictures(8, {300, 400}, 43), kStep);
    state.SetLabel("an activity page of 200 outfits, 375 x 667 at scale 2, 24 points a frame");
}
BENCHMARK(BM_ScrollActivityPageOf200Outfits)->Unit(benchmark::kMillisecond);

} // namespace

// Exits with whatever benchframes::runBenchmarks returns.
int main(int argc, char** argv)
{
    return benchframes::runBenchmarks(argc, argv);
}
