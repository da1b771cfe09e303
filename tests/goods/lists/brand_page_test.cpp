/*
 * Tests the brand groupon detail screen against scripted replies to "brandgroupon.get". `groupon`
 * builds a reply with a chosen number of goods, an optional forecast and override keys. The
 * fixture queues that reply, opens the screen for groupon 501, shows and settles it, and then
 * reads row counts and header heights through the table's own data-source methods. The tests cover
 * the first load and a pull that replaces it, the remaining-time text, failed first and later
 * loads whose tip appears after two seconds, where a tile leads, the follow button, and
 * description links that size the header.
 */
#include "goods/lists/BrandDetailViewController.h"
#include "tests/goods/detail/goods_detail_support.h"

#include "core/QOVAGoodsCommentData.h"
#include "core/QOVAStyleDataSource.h"
#include "platform/base/clock.h"
#include "ui/TouchAbleTableView.h"
#include "ui/NaviBarView.h"
#include "ui/QOVAFollowButton.h"
#include "ui/QOVARichTextLabel.h"

#include <gtest/gtest.h>

namespace {

using namespace goodstest;

// Builds the reply data with goods keyed "0" to "n-1" and ids from 8810. `endTime` is now plus
// 5h30m, so the header's countdown has both hours and minutes.
QVariantMap groupon(int goodsCount, bool forecast, const QVariantMap& extra = {})
{
    QVariantMap goods;
    for (int i = 0; i < goodsCount; ++i)
        goods.insert(QString::number(i), goodsDict(8810 + i));
    QVariantMap d{{"brandGrouponId", 501}, {"title", "森女部落品牌团"}, {"brandName", "森女部落"},
                  {"description", "本期精选春夏新品，全场低至3折。"}, {"discountText", "3折起"}, {"isShippingFree", true},
                  {"endTime", qint64(base::now()) + 5 * 3600 + 30 * 60}, {"soldCount", 1286}, {"isShowGoodsDetail", true},
                  {"shareLink", "http://127.0.0.1:8080/share/brandgroupon/501"},
                  {"userInfo", QVariantMap{{"userId", 88}, {"userType", 8}}}, {"goodsList", goods}};
    // With a forecast, section 2 gets a header of 180; without one, its height is 0, as the pull
    // in the first test shows.
    if (forecast)
        d.insert("forecast", QVariantMap{{"brandGrouponId", 502}, {"title", "明日预告"}, {"brandName", "韩都衣舍"},
                                         {"discountText", "4折起"}, {"endTime", qint64(base::now()) + 86400}});
    // `QVariantMap::insert` replaces an existing key, so `extra` overrides defaults such as
    // `isShowGoodsDetail`, `userInfo` or `description`.
    for (auto it = extra.begin(); it != extra.end(); ++it)
        d.insert(it.key(), it.value());
    return d;
}

class BrandPageTest : public GoodsDetailTest {
protected:
    // The reply must be queued before `show`, because showing the screen sends the request;
    // `navTitle` is set before showing for the same reason.
    std::shared_ptr<BrandDetailViewController> open(const QVariantMap& reply, const QString& navTitle = {})
    {
        answer("brandgroupon.get", ok(reply));
        // The id 501 matches the reply's `brandGrouponId` and the request parameter checked by the
        // first test.
        auto screen = std::dynamic_pointer_cast<BrandDetailViewController>(screens::directory().goods.brandDetail(501));
        screen->navTitle = navTitle;
        show(screen);
        settle();
        return screen;
    }
    // Calls the data source directly on the locked table; the table is held weakly and must still
    // be alive here.
    int rows(BrandDetailViewController& s, int section)
    {
        return s.numberOfRowsInSection(*s.tableView.lock(), section);
    }
    double headerHeight(BrandDetailViewController& s, int section)
    {
        return s.heightForHeaderInSection(*s.tableView.lock(), section);
    }
};

TEST_F(BrandPageTest, LoadsOnOpenWithPageIdFiveAndLaysOutTheSections)
{
    auto screen = open(groupon(7, true));
    EXPECT_EQ(sent("brandgroupon.get"), 1);
    EXPECT_EQ(lastParam("brandGrouponId"), "501");
    EXPECT_EQ(screen->pageId, 5);
    EXPECT_FALSE(screen->tableView.lock()->isHidden());
    EXPECT_EQ(screen->naviBarView.lock()->title(), QStringLiteral("森女部落品牌团"));
    EXPECT_EQ(rows(*screen, 1), 4); // seven goods: the last row holds one tile
    // Section 0's header is 170 plus the description label's height (see the last test), so any
    // non-empty description makes it exceed 170.
    EXPECT_GT(headerHeight(*screen, 0), 170);
    EXPECT_EQ(headerHeight(*screen, 2), 180);
    savePicture("brand-groupon.png");

    // A pull loads again and replaces the goods.
    answer("brandgroupon.get", ok(groupon(2, false)));
    screen->refreshData();
    settle();
    EXPECT_EQ(sent("brandgroupon.get"), 2);
    // Two goods fill one row, so the seven from the first load were replaced, not appended.
    EXPECT_EQ(rows(*screen, 1), 1);
    EXPECT_EQ(headerHeight(*screen, 2), 0); // no forecast, no space
}

TEST_F(BrandPageTest, RemainingTimeAndItsEnd)
{
    const qint64 now = qint64(base::now());
    // The extra 20 seconds keep the minute count at 30 even if a second passes between the test's
    // clock read and the screen's.
    EXPECT_EQ(BrandDetailViewController::remainText(int(now + 5 * 3600 + 30 * 60 + 20), 12, " "), "距离结束5小时30分 12人已购买");
    // An end time already in the past gives the ended text with the buyer count still appended
    // after the separator.
    EXPECT_EQ(BrandDetailViewController::remainText(int(now - 10), 12, " "), "已结束 12人已购买");
}

TEST_F(BrandPageTest, FailedFirstLoadKeepsTheListHidden)
{
    // The first load fails, so the test opens the screen without `open`, which would queue a
    // successful reply.
    answer("brandgroupon.get", feedstest::serviceError(QStringLiteral("活动不存在")));
    auto screen = std::dynamic_pointer_cast<BrandDetailViewController>(screens::directory().goods.brandDetail(501));
    show(screen);
    settle();
    EXPECT_TRUE(presenter->tips.isEmpty()); // the tip waits two seconds
    advance(2.1);
    EXPECT_EQ(presenter->tips.value(0), QStringLiteral("活动不存在"));
    // After a failed first load, the table stays hidden and the title stays empty, because the
    // title comes from the reply.
    EXPECT_TRUE(screen->tableView.lock()->isHidden());
    EXPECT_EQ(screen->naviBarView.lock()->title(), QString());
}

TEST_F(BrandPageTest, AFailedPullKeepsTheGoodsAndMayBePulledAgain)
{
    // Three goods make two rows, and these must survive the failed pull below.
    auto screen = open(groupon(3, false));
    answer("brandgroupon.get", feedstest::serviceError(QStringLiteral("网络不给力")));
    screen->refreshData();
    settle();
    // The loading flag stays set until the delayed tip is shown, so a second pull cannot start in
    // between.
    EXPECT_TRUE(screen->dataSource()->isLoading) << "the tip waits two seconds";
    advance(2.1);
    settle();
    EXPECT_EQ(presenter->tips.value(0), QStringLiteral("网络不给力"));
    EXPECT_FALSE(screen->dataSource()->isLoading);
    EXPECT_EQ(rows(*screen, 1), 2);

    answer("brandgroupon.get", ok(groupon(1, false)));
    screen->refreshData();
    settle();
    // Three requests: the opening load, the failed pull and this one.
    EXPECT_EQ(sent("brandgroupon.get"), 3);
    EXPECT_EQ(rows(*screen, 1), 1);
}

TEST_F(BrandPageTest, TilesOpenTheDetailOrTheShopPage)
{
    QStringList opened;
    // The web-page seam records each URL it is asked to open and returns a bare controller; the
    // modal presenter is stubbed so that presenting has no effect.
    screens::directory().uiKit.webPage.fill([&](const QString& url, bool, bool) -> screens::Screen {
        opened << url;
        return std::make_shared<ui::ViewController>();
    });
    screens::directory().appShell.presentModalNavi.fill([](const screens::Screen&) {});
    auto screen = open(groupon(2, false));
    auto goods = std::dynamic_pointer_cast<QOVAGoodsData>(screen->dataSource()->listArray().at(1));
    // With `isShowGoodsDetail` true, selecting a tile pushes a goods detail screen for that goods,
    // which inherits the brand page's page id 5.
    screen->didSelectCheapGoods(goods);
    settle();
    auto detail = std::dynamic_pointer_cast<GoodsDetailViewController>(nav->topViewController());
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->goodsId(), goods->goodsId);
    EXPECT_EQ(detail->pageId, 5);

    // A second screen is opened with `isShowGoodsDetail` false, so the same goods goes to the web
    // page seam with its `buyLink` instead.
    auto webOnly = open(groupon(2, false, {{"isShowGoodsDetail", false}}));
    webOnly->didSelectCheapGoods(goods);
    EXPECT_EQ(opened, QStringList{goods->buyLink});
}

TEST_F(BrandPageTest, ReservedBrandUsersGetNoFollowButton)
{
    // Only user 88 gets a follow button; ids 0 and 1000000000 get none, while `userType` stays 8
    // in all three cases.
    for (qint64 uid : {qint64(0), qint64(1000000000), qint64(88)}) {
        auto screen = open(groupon(1, false, {{"userInfo", QVariantMap{{"userId", uid}, {"userType", 8}}}}));
        auto header = screen->grouponHeaderView();
        bool follow = false;
        // Searches the whole subtree, depth first, for any `QOVAFollowButton`. It is a
        // `std::function` so the lambda can call itself.
        std::function<void(const ui::View&)> walk = [&](const ui::View& v) {
            for (const auto& child : v.subviews()) {
                follow = follow || bool(std::dynamic_pointer_cast<QOVAFollowButton>(child));
                walk(*child);
            }
        };
        walk(*header);
        EXPECT_EQ(follow, uid == 88) << uid;
    }
}

} // namespace

namespace {

// The labels of a kind under a view, depth first.
template <class Kind>
void collect(const std::shared_ptr<ui::View>& view, std::vector<std::shared_ptr<Kind>>& found)
{
    // The view itself is checked before its children, so a view of the wanted kind at the root is
    // included.
    if (auto kind = std::dynamic_pointer_cast<Kind>(view))
        found.push_back(kind);
    for (const auto& child : view->subviews())
        collect(child, found);
}

} // namespace

// The brand's description shows its web addresses as links that open in the
// app; the header is as high as the description needs.
TEST_F(BrandPageTest, TheDescriptionsAddressesAreLinks)
{
    auto screen = open(groupon(2, false, {{"description", "品牌故事见 http://m.example.test/brand/501 ，欢迎选购。"}}));
    auto header = screen->grouponHeaderView();
    // The header is laid out before the labels are collected, and the label is laid out again so
    // that its link buttons and height are computed before they are read.
    header->layoutIfNeeded();
    std::vector<std::shared_ptr<QOVARichTextLabel>> labels;
    collect(header, labels);
    ASSERT_EQ(labels.size(), 1u);
    labels[0]->layoutIfNeeded();
    const auto links = labels[0]->linkButtons();
    ASSERT_FALSE(links.empty());
    EXPECT_EQ(links.front()->URL, QStringLiteral("http://m.example.test/brand/501"));
    EXPECT_GT(labels[0]->height(), 0);
    // The header height is the fixed 170 plus the description label's laid-out height.
    EXPECT_DOUBLE_EQ(headerHeight(*screen, 0), 170 + labels[0]->height());
}
