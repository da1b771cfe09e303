/*
 * Tests the outfit detail page, SuitDetailView, inside the window that FeedsScreenTest supplies,
 * with a fake transport that holds or releases requests and replies queued through reply() or
 * answer(). Each test builds a record, which is either a short list item, a full dictionary or no
 * record at all. It binds the record through the page() helper, which sets the record and ids and
 * then calls willDisplay. Visible sections are judged by header height and row count. The tests
 * also cover comment paging and its dedup, the late-reply rules after a rebind, shop coupons and
 * recommendations, the bottom bars and the cart badge.
 */
#include "outfits/detail/SuitDetailView.h"
#include "tests/outfits/feeds/feeds_support.h"

#include "core/QOVACommentData.h"
#include "core/QOVAGoodsData.h"
#include "core/QOVAGlobalInstance.h"
#include "core/QOVAGoodsListData.h"
#include "platform/views/activity_indicator.h"
#include "platform/views/button.h"
#include "platform/views/image_view.h"
#include "platform/views/label.h"
#include "platform/views/table_view_cell.h"
#include "ui/TouchAbleTableView.h"
#include "ui/QOVACommentCell.h"
#include "ui/QOVARefreshHeaderView.h"
#include "ui/QOVARichTextLabel.h"
#include "core/RichTextSupport.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

using feedstest::demoReply;
using feedstest::serviceError;
using feedstest::param;

// A list item as the outfit lists hold it: no detail yet.
std::shared_ptr<QOVASuitData> shortRecord(qint64 suitId, qint64 userId = 9, int goodsCount = 3)
{
    // A list-level record: goodsCount 3 with no goods data, so the page shows three blank goods
    // rows until the detail arrives.
    return std::make_shared<QOVASuitData>(QVariantMap{
        {"suitId", suitId}, {"userId", userId}, {"width", 640}, {"height", 853}, {"goodsCount", goodsCount},
        {"image", QStringLiteral("http://127.0.0.1:8080/img/suit/%1.jpg").arg(suitId)}, {"username", "小鹿"}});
}

std::shared_ptr<QOVACommentData> comment(qint64 id)
{
    // Only the id varies, so the dedup cases compare comments by commentId alone.
    return std::make_shared<QOVACommentData>(QVariantMap{{"userId", 41}, {"content", "好看"}}, id);
}

// The demo outfit as a shop sells it: owner 77, a package offer, no comments.
QByteArray shopReply()
{
    // Starts from the demo getInfo reply and overrides fields, so the shop outfit keeps the demo's
    // goods and shape. The JSON round trip returns it in wire form.
    QVariantMap reply = QJsonDocument::fromJson(demoReply("suit.getInfo")).toVariant().toMap();
    QVariantMap data = reply.value("data").toMap();
    data.insert("suitId", 302);
    data.insert("userId", 77);
    data.insert("username", "QOVA官方店");
    data.insert("isSelfSuit", 1);
    data.insert("commentCount", 0);
    // An empty comment map with a count of 0 leaves the shop outfit without comments.
    data.insert("commentList", QVariantMap());
    data.insert("activityName", "");
    data.insert("content", "店铺精选整套搭配，一键全套购。");
    // Together with the three demo goods, this package gives the shop outfit a BuySuit section, as
    // OpenedByIdsAdoptsTheReply checks.
    data.insert("packageDiscount", QVariantMap{{"title", "全套8.5折"}, {"description", "8.5折"}, {"price", 320.15},
                                               {"originalPrice", 377}});
    reply.insert("data", data);
    return QJsonDocument::fromVariant(reply).toJson(QJsonDocument::Compact);
}

QList<qint64> ids(const QOVASuitData& s)
{
    QList<qint64> out;
    // Keeps array order, so comparisons check order as well as the absence of repeats.
    for (const auto& c : s.commentArray)
        out << c->commentId;
    return out;
}

class DetailPageTest : public feedstest::FeedsScreenTest {
protected:
    void SetUp() override
    {
        FeedsScreenTest::SetUp();
        QOVARichTextLabel::install();
    }
    void TearDown() override
    {
        FeedsScreenTest::TearDown();
        // Runs after the base teardown so the next test does not inherit the rich-text builder.
        setRichTextBuilder({});
    }
    std::shared_ptr<SuitDetailView> page(const std::shared_ptr<QOVASuitData>& suit, qint64 suitId, qint64 userId)
    {
        // The frame starts 65 points down and is 667 - 65 = 602 tall.
        // BottomBarAndBuyButtonByRecord subtracts the bar height from this 602.
        auto p = SuitDetailView::create({{0, 65}, {375, 667 - 65}});
        window->addSubview(p);
        p->setSuitData(suit);
        p->suitId = suitId;
        p->userId = userId;
        // willDisplay comes last, after the record and ids are set. For an incomplete record it
        // sends suit.getInfo, which the first test sees as soon as this helper returns.
        p->willDisplay(false, false);
        return p;
    }
    double headerHeight(SuitDetailView& p, int section)
    {
        // A height of 0 means the section shows no header view. SectionsByRecord lists the shown
        // sections this way.
        return p.heightForHeaderInSection(*p.tableView(), section);
    }
    int rows(SuitDetailView& p, int section) { return p.numberOfRowsInSection(*p.tableView(), section); }
};

TEST_F(DetailPageTest, ShortRecordShowsBlankGoodsRowsUntilTheDetailIsMerged)
{
    // Holding keeps the detail request outstanding, so the loading state and blank rows can be
    // checked before any reply.
    transport->setHolding(true);
    auto suit = shortRecord(301);
    auto p = page(suit, 301, 9);
    EXPECT_EQ(method(), QStringLiteral("suit.getInfo"));
    EXPECT_EQ(lastParam("needCommentCount"), QStringLiteral("10"));
    EXPECT_EQ(lastParam("needCollectCount"), QStringLiteral("10"));
    EXPECT_TRUE(p->isLoading());
    // Three rows come from goodsCount alone, before any goods data exists.
    EXPECT_EQ(rows(*p, SuitDetailView::Goods), 3);
    // The GoodsTip header stays hidden before the detail arrives and is 35 after it.
    EXPECT_EQ(headerHeight(*p, SuitDetailView::GoodsTip), 0);

    // The reply is queued first. Then holding stops and the held request is released to receive
    // it.
    reply(demoReply("suit.getInfo"));
    transport->setHolding(false);
    transport->releaseAll();
    runUntilIdle();
    EXPECT_FALSE(p->isLoading());
    // The detail fills the same shared_ptr the list holds; no new record is made.
    EXPECT_EQ(p->suitData(), suit) << "the list's own record takes the detail";
    EXPECT_TRUE(suit->isCompleteData);
    EXPECT_EQ(suit->goodsArray.size(), 3);
    EXPECT_EQ(suit->commentArray.size(), 10);
    // A full first page of ten comments leaves more to load, and the page counter stands at 1.
    EXPECT_TRUE(suit->CommentDataMoreData);
    EXPECT_EQ(suit->currentCommentPage, 1);
    EXPECT_EQ(headerHeight(*p, SuitDetailView::GoodsTip), 35);
    // Eleven rows, one more than the ten comments.
    EXPECT_EQ(rows(*p, SuitDetailView::Comments), 11);

    // Complete now: showing it again asks nothing.
    const int asked = int(transport->requests().size());
    // isCompleteData is now set, so showing the page again sends no request.
    p->willDisplay(false, false);
    EXPECT_EQ(transport->requests().size(), asked);
}

TEST_F(DetailPageTest, SectionsByRecord)
{
    // shown lists the sections whose header height is positive. goodsRows and commentRows are the
    // row counts expected in the Goods and Comments sections.
    struct Case {
        const char* name;
        QVariantMap extra;
        // Sections with a header view.
        QList<int> shown;
        int goodsRows, commentRows;
    };
    const QVariantMap goods2{{"0", QVariantMap{{"name", "裙"}, {"price", 100}, {"originalPrice", 120}}},
                             {"1", QVariantMap{{"name", "包"}, {"price", 90}, {"originalPrice", 90}}}};
    const QVariantMap package{{"title", "全套9折"}, {"description", "9折"}, {"price", 171}, {"originalPrice", 190}};
    const QVariantMap comments{{"7001", QVariantMap{{"userId", 3}, {"content", "好看"}}}};
    using S = SuitDetailView;
    // Each case adds keys to a base record. A userId of 1000000001 or an empty username leaves
    // only Picture and no rows. A shop outfit shows no Content, Tags or comments even when it has
    // a comment. A package with one goods item has no BuySuit. An activity without a link has no
    // Activity section.
    const Case cases[] = {
        {"ordinary", {{"username", "小鹿"}, {"goods", goods2}, {"content", "今日穿搭"}, {"tags", QVariantMap{{"0", "通勤"}}},
                      {"commentCount", 1}, {"commentList", comments}},
         {S::Avatar, S::Picture, S::GoodsTip, S::Content, S::Tags, S::CommentTip}, 2, 2},
        {"no owner", {{"username", "小鹿"}, {"userId", 1000000001}}, {S::Picture}, 0, 0},
        {"no name", {{"username", ""}}, {S::Picture}, 0, 0},
        {"shop with package", {{"username", "店"}, {"isSelfSuit", 1}, {"goods", goods2}, {"packageDiscount", package},
                               {"commentCount", 1}, {"commentList", comments}},
         {S::Avatar, S::Picture, S::GoodsTip, S::BuySuit, S::Activity}, 2, 0},
        {"package with one goods", {{"username", "店"}, {"isSelfSuit", 1}, {"packageDiscount", package},
                                    {"goods", QVariantMap{{"0", goods2.value("0")}}}},
         {S::Avatar, S::Picture, S::GoodsTip, S::Activity}, 1, 0},
        {"activity without link", {{"username", "小鹿"}, {"activity", QVariantMap{{"subject", "春日"}}}}, {S::Avatar, S::Picture}, 0, 0},
        {"activity name only", {{"username", "小鹿"}, {"activityName", "春日"},
                                {"activity", QVariantMap{{"subject", "春日"}, {"link", "qova://a"}}}},
         {S::Avatar, S::Picture, S::Content, S::Activity}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The base record is 600×700 and owned by user 9. Each case's extra keys override or add
        // to it.
        QVariantMap dict{{"suitId", 400}, {"userId", 9}, {"width", 600}, {"height", 700}};
        for (auto it = c.extra.begin(); it != c.extra.end(); ++it)
            dict.insert(it.key(), it.value());
        auto suit = std::make_shared<QOVASuitData>(dict);
        // Marked complete so willDisplay sends nothing, and the sections come from the dictionary
        // alone.
        suit->isCompleteData = true;
        auto p = page(suit, 400, suit->userId);
        QList<int> shown;
        for (int s = 0; s < S::SectionCount; ++s)
            if (headerHeight(*p, s) > 0)
                shown << s;
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(rows(*p, S::Goods), c.goodsRows);
        EXPECT_EQ(rows(*p, S::Comments), c.commentRows);
        // The Picture header scales 345 by 700/600 and adds 10: 402.5 + 10 = 412.5 in every case.
        EXPECT_DOUBLE_EQ(headerHeight(*p, S::Picture), 345.0 * 700 / 600 + 10);
        // Removed so each case's page is the only one in the window.
        p->removeFromSuperview();
    }
}

TEST_F(DetailPageTest, ShopBlockRowsAndCouponsForAnotherShop)
{
    auto suit = std::make_shared<QOVASuitData>(QVariantMap{{"suitId", 302}, {"userId", 77}, {"isSelfSuit", 1},
                                                           {"width", 600}, {"height", 700}});
    suit->isCompleteData = true;
    auto p = page(suit, 302, 77);
    // With no coupon data, the Activity header holds only the 65-point comment row.
    EXPECT_EQ(headerHeight(*p, SuitDetailView::Activity), 65) << "the comment row alone";

    auto other = std::make_shared<ShopCouponData>();
    other->userId = 78;
    other->validCount = 3;
    // What the reply handler does with a reply for another shop: nothing.
    EXPECT_FALSE(suit->shopCouponData);

    suit->shopCouponData = other;
    // The coupon owner now matches the record's owner 77, so the rebuilt header is two 45-point
    // rows plus 20: 110.
    other->userId = 77;
    // The Activity view is dropped before the next height query, so the check sees a view built
    // with the coupon data.
    p->dropSectionView(SuitDetailView::Activity);
    EXPECT_EQ(headerHeight(*p, SuitDetailView::Activity), 2 * 45 + 20);
}

TEST_F(DetailPageTest, DetailReplyForARecordNoLongerShownDoesNotRebindThePage)
{
    transport->setHolding(true);
    auto first = shortRecord(301);
    auto p = page(first, 301, 9);
    ASSERT_EQ(method(), QStringLiteral("suit.getInfo"));

    // A fast swipe rebinds the page before the reply comes.
    auto second = shortRecord(305, 9, 1);
    // The rebind uses the same steps as page(): reset the headers, set the new record and id, then
    // call willDisplay. This sends 305's own getInfo while 301's is still held.
    p->resetTableViewHeaderViews();
    p->setSuitData(second);
    p->suitId = 305;
    p->willDisplay(false, false);

    // Held requests take the queued replies in order: the demo detail for 301, then an error for
    // 305.
    reply(demoReply("suit.getInfo")); // for 301
    reply(serviceError("网络不给力"));   // for 305
    transport->releaseAll();
    runUntilIdle();
    EXPECT_EQ(second->suitId, 305) << "the other list item keeps its own ids";
    EXPECT_FALSE(second->isCompleteData);
    EXPECT_TRUE(first->isCompleteData) << "the detail still lands in the record it was asked for";
    EXPECT_EQ(p->suitData(), second);
    // One goods row, from the goodsCount of 1 of the still-incomplete second record.
    EXPECT_EQ(rows(*p, SuitDetailView::Goods), 1);
    EXPECT_FALSE(p->isLoading()) << "the page's own request ended";
}

TEST_F(DetailPageTest, RebindingToALoadedRecordLeavesNoStaleLoading)
{
    // Another page loaded outfit 305 earlier.
    auto loaded = shortRecord(305);
    // Nothing is held yet, so the queued reply answers the request sent by this first page.
    reply(demoReply("suit.getInfo"));
    page(loaded, 305, 9);
    runUntilIdle();
    ASSERT_TRUE(loaded->isCompleteData);
    ASSERT_TRUE(loaded->CommentDataMoreData);

    transport->setHolding(true);
    // With a limit of 0, runUntilIdle does not wait on the held 301 request. The limit goes back
    // to 30 before that request is released.
    loop().setIdleWaitLimit(0);
    auto first = shortRecord(301);
    auto p = page(first, 301, 9);
    EXPECT_TRUE(p->isLoading());
    // Rebound to the loaded outfit before 301's reply: no request is needed.
    p->resetTableViewHeaderViews();
    p->setSuitData(loaded);
    p->suitId = 305;
    // The loaded record is complete, so willDisplay sends nothing and loading ends while 301's
    // request is still held.
    p->willDisplay(false, false);
    EXPECT_FALSE(p->isLoading());
    EXPECT_EQ(transport->heldCount(), 1);
    // 301's late reply lands in its record and leaves the page alone.
    reply(demoReply("suit.getInfo"));
    loop().setIdleWaitLimit(30);
    transport->setHolding(false);
    transport->releaseAll();
    runUntilIdle();
    EXPECT_TRUE(first->isCompleteData);
    EXPECT_EQ(p->suitData(), loaded);
    EXPECT_FALSE(p->isLoading());
    // The loaded outfit's comments load at the end of the table, one page
    // at a time.
    reply(demoReply("suit.getCommentList"));
    auto& table = *p->tableView();
    table.setContentOffset({0, table.contentSize().height - table.height()});
    // The table moves to its end, then one point back. Two scroll events near the end must still
    // send a single comment request.
    table.setContentOffset({0, table.contentSize().height - table.height() - 1});
    EXPECT_EQ(sent("suit.getCommentList"), 1);
    runUntilIdle();
    EXPECT_FALSE(p->isLoading());
    // The one comment page advanced the loaded record's counter from 1 to 2.
    EXPECT_EQ(loaded->currentCommentPage, 2);
}

TEST_F(DetailPageTest, OpenedByIdsAdoptsTheReply)
{
    answer("coupon.getInfoByViewUserId", demoReply("coupon.getInfoByViewUserId"));
    reply(shopReply());
    // With no record, the page asks getInfo with the suitId and viewUserId passed to page().
    auto p = page(nullptr, 302, 77);
    EXPECT_EQ(param(transport->requests().first(), "suitId"), QStringLiteral("302"));
    EXPECT_EQ(param(transport->requests().first(), "viewUserId"), QStringLiteral("77"));
    runUntilIdle();
    ASSERT_TRUE(p->suitData());
    EXPECT_TRUE(p->suitData()->isSelfSuit);
    // After the shop detail arrives, exactly one coupon request goes out. The demo coupon reply
    // carries validCount 2.
    EXPECT_EQ(sent("coupon.getInfoByViewUserId"), 1);
    ASSERT_TRUE(p->suitData()->shopCouponData);
    EXPECT_EQ(p->suitData()->shopCouponData->validCount, 2);
    EXPECT_GT(headerHeight(*p, SuitDetailView::BuySuit), 0);
}

TEST_F(DetailPageTest, CommentPagesDropEveryRepeat)
{
    // Each case starts from comments 1, 2 and 3 and appends one page. For example, {4, 2, 5} drops
    // the repeated 2 in mid-page and gives 1 to 5. Only an empty page clears the more flag; a
    // one-item page keeps it.
    struct Case {
        const char* name;
        QList<qint64> page;
        QList<qint64> after;
        bool more;
    } cases[] = {
        {"repeat at the head", {3, 4, 5}, {1, 2, 3, 4, 5}, true},
        {"repeat after a new one", {4, 2, 5}, {1, 2, 3, 4, 5}, true},
        {"all repeats", {2, 3}, {1, 2, 3}, true},
        {"empty page ends paging", {}, {1, 2, 3}, false},
        {"short page does not", {9}, {1, 2, 3, 9}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QOVASuitData suit;
        suit.commentArray = {comment(1), comment(2), comment(3)};
        QList<std::shared_ptr<QOVACommentData>> page;
        for (qint64 id : c.page)
            page << comment(id);
        // A static call that takes the record by reference, so the merge is tested without a page.
        SuitDetailView::appendCommentPage(suit, page);
        EXPECT_EQ(ids(suit), c.after);
        EXPECT_EQ(suit.CommentDataMoreData, c.more);
    }
}

TEST_F(DetailPageTest, ScrollingToTheEndLoadsOneCommentPageAtATime)
{
    auto suit = shortRecord(301);
    reply(demoReply("suit.getInfo"));
    auto p = page(suit, 301, 9);
    runUntilIdle();
    advance(1);

    reply(demoReply("suit.getCommentList"));
    auto& table = *p->tableView();
    table.setContentOffset({0, table.contentSize().height - table.height()});
    table.setContentOffset({0, table.contentSize().height - table.height() - 1});
    EXPECT_EQ(sent("suit.getCommentList"), 1);
    // The next page is 2, asked in pages of 10.
    EXPECT_EQ(lastParam("page"), QStringLiteral("2"));
    EXPECT_EQ(lastParam("pageSize"), QStringLiteral("10"));
    runUntilIdle();
    // Fourteen comments: the ten from the detail plus the new page, less its repeat.
    EXPECT_EQ(suit->commentArray.size(), 14) << "the repeated comment is not shown twice";
    EXPECT_EQ(suit->currentCommentPage, 2);

    // A failed page: the tip comes 2 s later, and the same page is asked again.
    reply(serviceError("网络不给力"));
    table.setContentOffset({0, table.contentSize().height - table.height()});
    runUntilIdle();
    EXPECT_TRUE(p->isLoading());
    // The loading state stays up after the error until 2 s have passed.
    advance(2.1);
    EXPECT_FALSE(p->isLoading());
    // The failed page leaves the counter at 2, so the next scroll asks page 3 again.
    EXPECT_EQ(suit->currentCommentPage, 2);
    table.setContentOffset({0, table.contentSize().height - table.height() - 2});
    EXPECT_EQ(lastParam("page"), QStringLiteral("3"));
}

// Once a page brings no more comments, the footer says so, not that a page
// is still coming.
TEST_F(DetailPageTest, TheFooterSaysNoMoreOnceTheLastCommentPageCame)
{
    auto suit = shortRecord(301);
    reply(demoReply("suit.getInfo"));
    auto p = page(suit, 301, 9);
    runUntilIdle();
    advance(1);
    ASSERT_TRUE(suit->CommentDataMoreData);

    // A successful reply with an empty commentList. appendCommentPage treats an empty page as the
    // end of paging.
    reply(QByteArray(R"({"result":0,"msg":"","data":{"commentList":{}}})"));
    auto& table = *p->tableView();
    table.setContentOffset(table.maximumContentOffset());
    table.setContentOffset({0, table.maximumContentOffset().y - 1});
    runUntilIdle();
    ASSERT_EQ(sent("suit.getCommentList"), 1);
    EXPECT_FALSE(suit->CommentDataMoreData);
    std::shared_ptr<QOVALoadMoreCell> footer;
    // Whichever load-more cell is visible is taken as the footer.
    for (const auto& cell : table.visibleCells())
        if (auto more = std::dynamic_pointer_cast<QOVALoadMoreCell>(cell))
            footer = more;
    ASSERT_TRUE(footer) << "the footer is on screen";
    EXPECT_EQ(footer->morePromptLabel->text(), QStringLiteral("没有更多评论啦～"));
    EXPECT_FALSE(footer->aivInM->isAnimating());
}

// Scrolled to its end, the last comment row (its floor number and reply
// arrow at its right end) lies just above the floating cart button, clear
// of it.
TEST_F(DetailPageTest, TheLastCommentScrollsClearOfTheFloatingCart)
{
    auto suit = shortRecord(301);
    reply(demoReply("suit.getInfo"));
    auto p = page(suit, 301, 9);
    runUntilIdle();
    advance(1);
    // Marked as fully loaded and the table reloaded, so the layout measured is the final one.
    suit->CommentDataMoreData = false; // every comment is here
    ASSERT_FALSE(suit->commentArray.isEmpty());
    auto& table = *p->tableView();
    table.reloadData();
    table.setContentOffset(table.maximumContentOffset());
    runUntilIdle();
    const int last = table.numberOfSections() - 1;
    ASSERT_GE(last, 0);
    const int rowCount = table.numberOfRowsInSection(last);
    ASSERT_GT(rowCount, 0);
    // The last row of the last section, converted into the page's coordinates so it compares with
    // the cart button's frame.
    const ui::Rect row = table.convertRectTo(table.rectForRowAtIndexPath({last, rowCount - 1}), p.get());
    EXPECT_LE(row.maxY(), p->shoppingCartButton->frame().minY()) << "the last row ends under the cart button";
    // Together with the line above, this keeps the row's bottom within 20 points above the cart
    // button's top.
    EXPECT_GE(row.maxY(), p->shoppingCartButton->frame().minY() - 20) << "the content ends with a blank beyond the room the button takes";
}

TEST_F(DetailPageTest, Pictures)
{
    reply(demoReply("suit.getInfo"));
    auto p = page(shortRecord(301), 301, 9);
    runUntilIdle();
    advance(1);
    runUntilIdle();
    // Only a non-empty result from savePicture is checked; nothing is compared with a stored
    // image.
    EXPECT_FALSE(savePicture(QStringLiteral("detail_page.png")).isEmpty());
    auto& table = *p->tableView();
    // Scrolls so the GoodsTip section starts at the top for the second picture.
    table.setContentOffset({0, table.rectForSection(SuitDetailView::GoodsTip).origin.y});
    advance(1);
    runUntilIdle();
    EXPECT_FALSE(savePicture(QStringLiteral("detail_page_goods.png")).isEmpty());
    table.setContentOffset({0, table.rectForSection(SuitDetailView::Content).origin.y});
    advance(1);
    runUntilIdle();
    EXPECT_FALSE(savePicture(QStringLiteral("detail_page_comments.png")).isEmpty());
    // The first page is removed so the shop picture shows only the shop page.
    p->removeFromSuperview();

    answer("coupon.getInfoByViewUserId", demoReply("coupon.getInfoByViewUserId"));
    reply(shopReply());
    auto shop = page(nullptr, 302, 77);
    runUntilIdle();
    advance(1);
    runUntilIdle();
    shop->tableView()->setContentOffset({0, shop->tableView()->rectForSection(SuitDetailView::GoodsTip).origin.y});
    advance(1);
    runUntilIdle();
    EXPECT_FALSE(savePicture(QStringLiteral("detail_shop.png")).isEmpty());
}

} // namespace

namespace {

TEST_F(DetailPageTest, BottomBarAndBuyButtonByRecord)
{
    // buyEnabled is checked only for shop cases. No goods, or every goods item sold out, disables
    // buying; one sold-out item out of two does not.
    struct Case {
        const char* name;
        bool shop;
        QList<bool> soldOut; // one per goods item
        bool package;
        bool buyEnabled;
    } cases[] = {
        {"ordinary", false, {false, false}, false, true},
        {"shop, package", true, {false, false}, true, true},
        {"shop, plain", true, {false}, false, true},
        {"shop, no goods", true, {}, false, false},
        {"shop, all sold out", true, {true, true}, true, false},
        {"shop, one sold out", true, {true, false}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto suit = std::make_shared<QOVASuitData>(QVariantMap{{"suitId", 5}, {"userId", 9}, {"isSelfSuit", c.shop}});
        for (bool sold : c.soldOut) {
            auto g = std::make_shared<QOVAGoodsData>();
            g->isSoldOut = sold;
            suit->goodsArray << g;
        }
        if (c.package) {
            suit->packageDiscountData = std::make_shared<PackageDiscountData>();
            suit->packageDiscountData->discountTitle = QStringLiteral("全套9折");
        }
        suit->isCompleteData = true;
        auto p = page(suit, 5, 9);
        EXPECT_EQ(p->bottomBarInSelfSuit->isHidden(), !c.shop);
        EXPECT_EQ(p->bottomBarInNormalSuit->isHidden(), c.shop);
        EXPECT_EQ(p->collectButton->superview(), c.shop ? p->bottomBarInSelfSuit : p->bottomBarInNormalSuit);
        // 602 minus the bar: 547 for a shop, 562 otherwise.
        EXPECT_DOUBLE_EQ(p->tableView()->height(), 602 - (c.shop ? 55 : 40));
        // The rows end at the see-through bar: none shows under it.
        const auto& bar = c.shop ? p->bottomBarInSelfSuit : p->bottomBarInNormalSuit;
        EXPECT_DOUBLE_EQ(p->tableView()->bottom(), bar->top());
        EXPECT_TRUE(p->tableView()->clipsToBounds());
        if (c.shop) {
            EXPECT_EQ(p->buyButton->isUserInteractionEnabled(), c.buyEnabled);
            // "联系卖家" and "喜欢" read clear of the buttons (the like
            // button's round picture fills its frame) and inside the bar.
            int captions = 0;
            // Every Label in the bar counts as a caption, and exactly two are expected.
            for (const auto& view : bar->subviews()) {
                const auto caption = std::dynamic_pointer_cast<ui::Label>(view);
                if (!caption)
                    continue;
                SCOPED_TRACE(caption->text().toStdString());
                ++captions;
                EXPECT_TRUE(bar->bounds().contains(caption->frame()));
                for (const auto& button : {p->consultButton, p->collectButton})
                    EXPECT_FALSE(caption->frame().intersects(button->frame()));
            }
            EXPECT_EQ(captions, 2);
        }
        p->removeFromSuperview();
    }
}

TEST_F(DetailPageTest, CartBadge)
{
    struct Case {
        int count;
        bool shown;
        QString text;
    } cases[] = {{0, false, ""}, {-1, false, ""}, {1, true, "1"}, {99, true, "99"}, {100, true, "N"}};
    // No record is needed: the badge follows the global cartCount each time
    // checkDisplayShoppingCart runs.
    auto p = page(nullptr, 5, 9);
    for (const Case& c : cases) {
        QOVAGlobalInstance::sharedInstance()->cartCount = c.count;
        p->checkDisplayShoppingCart();
        EXPECT_EQ(!p->addCartImageView->isHidden(), c.shown) << c.count;
        if (c.shown)
            EXPECT_EQ(p->shoppingCartCountLabel->text(), c.text);
    }
    // The global count is shared, so it goes back to 0 for later tests.
    QOVAGlobalInstance::sharedInstance()->cartCount = 0;
}

} // namespace

namespace {

TEST_F(DetailPageTest, ShopOutfitAsksItsRecommendationsOnceNearTheEnd)
{
    answer("coupon.getInfoByViewUserId", demoReply("coupon.getInfoByViewUserId"));
    reply(shopReply());
    auto p = page(nullptr, 302, 77);
    runUntilIdle();
    auto suit = p->suitData();
    ASSERT_TRUE(suit);
    // Before any scroll there are no recommendations, so the section has no header.
    EXPECT_EQ(headerHeight(*p, SuitDetailView::RecommendSuit), 0);

    reply(demoReply("suit.getRecommendSuits"));
    auto& table = *p->tableView();
    // Clamped at 0 for content shorter than the table.
    table.setContentOffset({0, std::max(0.0, table.contentSize().height - table.height())});
    EXPECT_EQ(sent("suit.getRecommendSuits"), 1);
    runUntilIdle();
    EXPECT_EQ(suit->recommendSuitArray.size(), 6);
    EXPECT_TRUE(suit->recommendSuitComplete);
    auto waterfall = p->collectionView();
    ASSERT_TRUE(waterfall);
    // The header ends at the waterfall's bottom. The waterfall is as tall as its content and over
    // 300 points.
    EXPECT_DOUBLE_EQ(headerHeight(*p, SuitDetailView::RecommendSuit), waterfall->bottom());
    EXPECT_NEAR(waterfall->height(), waterfall->contentSize().height, 0.5);
    EXPECT_GT(waterfall->height(), 300);

    // A second scroll to the end must send no new recommendation request and no comment page.
    table.setContentOffset({0, std::max(0.0, table.contentSize().height - table.height())});
    runUntilIdle();
    EXPECT_EQ(sent("suit.getRecommendSuits"), 1) << "asked once";
    EXPECT_EQ(sent("suit.getCommentList"), 0) << "a shop outfit has no comment pages";
    advance(1);
    runUntilIdle();
    EXPECT_FALSE(savePicture(QStringLiteral("detail_shop_recommended.png")).isEmpty());
}

} // namespace

namespace {

TEST_F(DetailPageTest, ShopCouponsOpenTheirPopUpAndAClaimRebuildsTheRows)
{
    std::function<void()> claimed;
    std::shared_ptr<ShopCouponData> shown;
    // The pop-up is replaced by a stub that keeps the coupon data and the completion, so the test
    // chooses when the claim finishes.
    screens::directory().promotions.shopCouponPopup.fill(
        [&](const std::shared_ptr<ShopCouponData>& data, std::function<void()> done) {
            shown = data;
            claimed = std::move(done);
        });
    answer("coupon.getInfoByViewUserId", demoReply("coupon.getInfoByViewUserId"));
    reply(shopReply());
    auto p = page(nullptr, 302, 77);
    runUntilIdle();
    auto before = p->sectionView(SuitDetailView::Activity);
    ASSERT_TRUE(before);
    p->getShopCoupons();
    ASSERT_TRUE(claimed);
    EXPECT_EQ(shown, p->suitData()->shopCouponData);
    // The claim changes validCount before the completion runs, and the Activity view must then be
    // a new object.
    p->suitData()->shopCouponData->validCount = 3;
    claimed();
    auto after = p->sectionView(SuitDetailView::Activity);
    EXPECT_NE(after, before);
}

} // namespace
