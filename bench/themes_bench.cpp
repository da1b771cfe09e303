// The themes at work, one frame at a time (offset moved, layout pass, painted
// off-screen at scale 2): the theme list scrolled through 200 cards, and a
// theme of 30 outfit rows and 40 comments scrolled from its picture to its
// last comment. Reports median and worst; the goal is under 4 ms a frame.
//
//   build/app/bench/qova_bench_themes

#include "content/themes/FashionContentViewController.h"
#include "content/themes/FashionExpressCell.h"
#include "content/themes/SubjectViewController.h"
#include "content/themes/SuitCell.h"

#include "core/QOVACommentData.h"
#include "core/QOVAExpressData.h"
#include "core/QOVAStyleDataSource.h"
#include "platform/base/run_loop.h"
#include "platform/views/window.h"
#include "ui/QOVAImageView.h"
#include "ui/TouchAbleTableView.h"

#include "bench/bench_support.h"
#include "bench/scroll_frames.h"

#include <benchmark/benchmark.h>

namespace {

// Each scroll helper in this file moves the offset by kStep points per frame.
constexpr double kStep = 24; // points per frame

// Turns a list into a map keyed "0", "1" and so on by index. This file keeps its own copy inside
// its anonymous namespace.
QVariantMap keyed(const QVariantList& items)
{
    QVariantMap map;
    for (int i = 0; i < items.size(); ++i)
        map.insert(QString::number(i), items.at(i));
    return map;
}

// Card types cycle 1 to 4 through 1 + i % 4. The brief is empty when i % 3 is 0, and only odd
// cards have a category name. Publish times step back 86400 seconds per card, so card 2 is two
// days older than card 0.
void BM_ScrollThemeList200Cards(benchmark::State& state)
{
    auto window = std::make_shared<ui::Window>(ui::Rect{{0, 0}, {375, 667}});
    auto screen = std::make_shared<SubjectViewController>(QStringLiteral("bench"));
    auto holder = screen->dataSource();
    for (int i = 0; i < 200; ++i)
        holder->mutableListArray().append(std::make_shared<QOVAExpressData>(QVariantMap{
            {"mediaId", 1000 + i}, {"type", 1 + i % 4}, {"subject", QStringLiteral("早春通勤穿搭 %1").arg(i)},
            {"brief", i % 3 ? QStringLiteral("一件风衣三种穿法，通勤约会都好看，这些搭配公式一定要收藏起来慢慢看") : QString()},
            {"categoryName", i % 2 ? QStringLiteral("穿搭") : QString()}, {"publishTime", 1773500000 - i * 86400}}));
    holder->noMoreData = true;
    // Stamped with the current time, after noMoreData, and both before the screen is put in the
    // window.
    holder->lastRefreshTime = base::now();
    window->setRootViewController(screen);
    window->makeKeyAndVisible();
    auto list = screen->tableView.lock();
    list->setShowBackToTopButton(false);
    // Reloaded once the screen is visible, with the 200 cards already in the data source.
    list->reloadData();

    const auto pictures = benchframes::tintedPictures(8, {290, 146}, 37);
    // Each FashionExpressCell offers one image view, fashionImage, to receive pictures.
    benchframes::scrollGivingPictures(state, *window, *list, kStep, pictures,
                                      benchframes::picturesOfCell<FashionExpressCell>([](FashionExpressCell& cell) {
                                          return std::vector<std::shared_ptr<ui::ImageView>>{cell.fashionImage};
                                      }));
    state.SetLabel("200 theme cards, 375 x 667 at scale 2, 24 points a frame");
}
BENCHMARK(BM_ScrollThemeList200Cards)->Unit(benchmark::kMillisecond);

// Suit i carries 1 + i % 6 goods, so suit 7 has 2, and the 30 suits hold 105 goods in all. Goods
// ids are 5000 + 10 * i + g. A package discount is added to the 8 suits where i % 4 is 0. The
// recommending user cycles through three ids.
void BM_ScrollThemeOf30OutfitsAnd40Comments(benchmark::State& state)
{
    QVariantList suits;
    for (int i = 0; i < 30; ++i) {
        QVariantList goods;
        for (int g = 0; g < 1 + i % 6; ++g)
            goods << QVariantMap{{"goodsId", 5000 + i * 10 + g}, {"name", QStringLiteral("法式复古碎花连衣裙")}, {"price", 159},
                                 {"originalPrice", 299}, {"categoryId", 1 + g % 4}};
        QVariantMap suit{{"suitId", 100 + i}, {"userId", 9}, {"width", 600}, {"height", 700 + 40 * (i % 5)}, {"collectCount", i},
                         {"content", QStringLiteral("卡其风衣配浅蓝牛仔裤，随性又利落。第%1套").arg(i + 1)}, {"goods", keyed(goods)}};
        if (i % 4 == 0)
            suit.insert("packageDiscount", QVariantMap{{"title", "整套立减50"}, {"price", 399}, {"originalPrice", 449}});
        suit.insert("coupons", QVariantMap{{"recommendUser", QVariantMap{{"userId", 9101 + i % 3}, {"username", "搭配师安娜"}}}});
        suits << suit;
    }
    // The media is built with canComment false and a comment count of 40.
    auto media = std::make_shared<QOVAMediaData>(QVariantMap{
        {"mediaId", 301}, {"type", 1}, {"subject", "早春通勤穿搭"}, {"content", "春天来了，一件风衣就能撑起整个通勤季。"},
        {"briefImageWidth", 640}, {"briefImageHeight", 300}, {"tagName", "风衣"}, {"relatedSuitTag", "通勤"},
        {"canComment", false}, {"commentCount", 40}, {"collectCount", 128}, {"suit", keyed(suits)},
        {"recommendUser", QVariantMap{{"userId", 9101}, {"username", "搭配师安娜"}}}});

    auto window = std::make_shared<ui::Window>(ui::Rect{{0, 0}, {375, 667}});
    auto screen = std::make_shared<FashionContentViewController>();
    window->setRootViewController(screen);
    window->makeKeyAndVisible();
    // The media is passed in as a successful reply, after the window is visible.
    screen->getMediaSucced(media);
    // The comments as the first two pages bring them (no request).
    media->canComment = true;
    // canComment becomes true only after getMediaSucced has taken the media built with false. The
    // comment data source is then replaced outright.
    screen->commentDataSource = std::make_shared<QOVAStyleDataSource>(QStringLiteral("评论"));
    for (int i = 0; i < 40; ++i)
        screen->commentDataSource->mutableListArray().append(std::make_shared<QOVACommentData>(QVariantMap{
            {"commentId", 9000 + i}, {"userId", 9200 + i}, {"username", QStringLiteral("用户%1").arg(i)},
            {"content", i % 5 ? QStringLiteral("好喜欢第一套！风衣在哪里买的呀？") : QStringLiteral("求同款")},
            {"created", 1773500000 - i * 600}}));
    // Both are set after the 40 comments are in and before the detail table is reloaded.
    screen->commentDataSource->noMoreData = true;
    screen->commentDataSource->page = 2;
    auto list = screen->detailTableView.lock();
    // The reload uses the media and the comment source installed above.
    list->reloadData();

    const auto pictures = benchframes::tintedPictures(8, {355, 470}, 41);
    // Only a SuitCell's contentImageView receives pictures; comment rows are given none.
    benchframes::scrollGivingPictures(state, *window, *list, kStep, pictures,
                                      benchframes::picturesOfCell<SuitCell>([](SuitCell& cell) {
                                          return std::vector<std::shared_ptr<ui::ImageView>>{cell.contentImageView};
                                      }));
    state.SetLabel("a theme of 30 outfit rows and 40 comments, 375 x 667 at scale 2, 24 points a frame");
}
BENCHMARK(BM_ScrollThemeOf30OutfitsAnd40Comments)->Unit(benchmark::kMillisecond);

} // namespace

// Exits with whatever benchframes::runBenchmarks returns.
int main(int argc, char** argv)
{
    return benchframes::runBenchmarks(argc, argv);
}
