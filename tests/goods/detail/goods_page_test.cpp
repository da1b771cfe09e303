/*
 * Tests the goods detail page: its text formatters, the floating cart button, the sale countdown,
 * when extras load, which tab is chosen, review paging, buying, liking and the shop owner's
 * counts. Most tests fill the fixture's extras, extraReply and goodsTypes tables before opening a
 * screen, so the page loads with those values. answer pairs a service name with its reply, and
 * sent counts the requests made so far. The page is driven by setting the table's content offset
 * and running the loop, and advance moves the clock so timers and fades finish. Holding the
 * transport with a zero idle wait keeps a request pending while the test changes the page.
 */
#include "tests/goods/detail/goods_detail_support.h"

#include "api/QOVADotNetAPIManager.h"
#include "core/QOVAStyleDataSource.h"
#include "goods/QOVACollectGoodsDelegate.h"
#include "platform/base/notification_center.h"
#include "platform/views/button.h"
#include "platform/views/label.h"
#include "platform/views/scroll_view.h"
#include "platform/views/touch_simulator.h"
#include "tests/support/screen_size.h"
#include "ui/TouchAbleTableView.h"

#include <gtest/gtest.h>

namespace {

using namespace goodstest;

// Builds a review list keyed "0".."count-1", the shape the page reads for commentList. commentId
// runs from first and createTime falls by one per review, so reviewsOf(3) gives ids 9000, 9001 and
// 9002, newest first. outside sets isFromTaobao on every review.
QVariantMap reviewsOf(int count, int first = 9000, bool outside = false)
{
    QVariantMap list;
    // The keys are strings, so a QVariantMap orders them as text: with 20 reviews "10" sorts
    // before "2". The tests only count rows, so this order does not matter to them.
    for (int i = 0; i < count; ++i)
        list.insert(QString::number(i), QVariantMap{{"commentId", first + i}, {"userId", 300 + i}, {"username", "小雨"},
                                                    {"comment", "料子很舒服"}, {"createTime", 1773400000 - i},
                                                    {"isFromTaobao", outside}, {"content", "料子很舒服"}});
    return list;
}

// Adds page helpers on top of GoodsDetailTest's screen opening, transport and clock control.
class GoodsPageTest : public GoodsDetailTest {
protected:
    // Returns the page view the pager shows now. After a swipe this can be a recycled view, so
    // tests fetch it again rather than keep an old pointer.
    std::shared_ptr<GoodsDetailView> pageOf(const std::shared_ptr<GoodsDetailViewController>& screen)
    {
        return screen->currentGoodsView();
    }
    // Counts only the rows of the Tabs section, which holds the chosen tab's content (reviews,
    // pictures or properties).
    int rows(GoodsDetailView& page) { return page.numberOfRowsInSection(*page.tableView(), GoodsDetailView::Tabs); }
    void scrollTo(GoodsDetailView& page, double y)
    {
        page.tableView()->setContentOffset({0, y});
        // Scroll handlers (extras loading, review paging, the cart fade) run from the loop, so
        // each offset change is followed by a run until idle.
        runUntilIdle();
    }
    void scrollToEnd(GoodsDetailView& page)
    {
        auto& t = *page.tableView();
        // Content shorter than the table gives a negative difference; clamping at 0 keeps the
        // offset inside the table.
        scrollTo(page, std::max(0.0, t.contentSize().height - t.height()));
    }
};

// Table-driven checks of the static formatters. Each row pairs an input with the exact text
// expected, and the input is streamed into the failure message.
TEST(GoodsPageTexts, CountdownDiscountDeltaAndStatistics)
{
    // The countdown steps down by stage: days and hours, then hours and minutes, then minutes and
    // seconds, then seconds alone, each part padded to two digits. For example, 3*3600+120 seconds
    // reads as 03 hours and 02 minutes.
    const struct {
        int seconds;
        QString text;
    } countdowns[] = {
        {2 * 86400 + 5 * 3600, "距离开抢：2天05时"}, {3600 * 3 + 120, "距离开抢：03时02分"},
        {3599, "距离开抢：59分59秒"}, {59, "距离开抢：59秒"}, {1, "距离开抢：01秒"},
    };
    for (const auto& c : countdowns)
        EXPECT_EQ(GoodsDetailView::countdownText(c.seconds), c.text) << c.seconds;

    // The badge is price/original on a ten-point scale with one decimal: 159/299 = 0.532 reads
    // "5.3折", and a whole value such as 80/100 drops the ".0". 99.6/100 rounds up to 10, so no
    // badge shows, and neither does a price above the original.
    const struct {
        float price, original;
        QString badge;
    } discounts[] = {
        {85, 100, "8.5折"}, {80, 100, "8折"}, {99.6f, 100, ""}, {120, 100, ""}, {159, 299, "5.3折"},
        {50, 0, ""}, {50, -10, ""}, // no original price: no badge
    };
    for (const auto& d : discounts)
        EXPECT_EQ(GoodsDetailView::discountText(d.price, d.original), d.badge) << d.price << " " << d.original;

    // Changes of magnitude 1 or less give no badge. Beyond that the sign picks the arrow and the
    // magnitude is shown with one decimal.
    const struct {
        float delta;
        QString badge;
    } deltas[] = {{0.8f, ""}, {1, ""}, {-1, ""}, {-3.5f, "↓3.5%"}, {2.5f, "↑2.5%"}};
    for (const auto& d : deltas)
        EXPECT_EQ(GoodsDetailView::serviceDeltaText(d.delta), d.badge) << d.delta;

    // Given a positive rate, the total and the rate are shown. A zero rate leaves only the total.
    // The three-review case expects the full breakdown even though its rate is 90. All zeros gives
    // the empty placeholder.
    EXPECT_EQ(GoodsDetailView::commentCountText(25, 23, 1, 1, 96.5f), "25人评价 好评率：96.5%");
    EXPECT_EQ(GoodsDetailView::commentCountText(25, 23, 1, 1, 0), "25人评价");
    EXPECT_EQ(GoodsDetailView::commentCountText(3, 2, 1, 0, 90), "3人已评价，2个好评，1个中评，0个差评");
    EXPECT_EQ(GoodsDetailView::commentCountText(0, 0, 0, 0, 0), "暂时没有评价");
}

// The badge shows counts from 1 to 99 and "N" for 100. A count of 0 hides the whole cart image, so
// its label is not checked.
TEST_F(GoodsPageTest, CartBadge)
{
    auto page = pageOf(openById(1));
    const struct {
        int count;
        QString shown; // empty: hidden
    } cases[] = {{0, ""}, {1, "1"}, {99, "99"}, {100, "N"}};
    for (const auto& c : cases) {
        // checkDisplayShoppingCart reads the shared global count, so each case sets it first.
        QOVAGlobalInstance::sharedInstance()->cartCount = c.count;
        page->checkDisplayShoppingCart();
        EXPECT_EQ(page->addCarImageView->isHidden(), c.shown.isEmpty()) << c.count;
        if (!c.shown.isEmpty())
            EXPECT_EQ(page->shoppingCartCountLabel->text(), c.shown);
    }
    // The cart screen's own totals are plain numbers.
    page->needRefreshCartTipWithTotalCount(100);
    // A total handed in directly is shown as a plain number, even 100, unlike the global count.
    EXPECT_EQ(page->shoppingCartCountLabel->text(), "100");
    page->didDeleteCartGoods(2);
    // A deletion subtracts from the shown total: 100 - 2 = 98, and removing the last 98 reaches 0,
    // which hides the badge.
    EXPECT_EQ(page->shoppingCartCountLabel->text(), "98");
    page->didDeleteCartGoods(98);
    EXPECT_TRUE(page->addCarImageView->isHidden());
    page->needRefreshCartTipWithTotalCount(0);
    EXPECT_TRUE(page->addCarImageView->isHidden());
    // A count changed behind the page (an order took goods out of the cart).
    QOVAGlobalInstance::sharedInstance()->cartCount = 4;
    // The page listens for this notification and then reads the global count again.
    base::NotificationCenter::defaultCenter().post(kCartCountChangedNotification);
    EXPECT_FALSE(page->addCarImageView->isHidden());
    EXPECT_EQ(page->shoppingCartCountLabel->text(), "4");
}

// Extras arrive at once because the short picture leaves the info header short. Ten reviews give
// enough height to scroll the tab row past the cart button.
TEST_F(GoodsPageTest, TheFloatingCartStepsAsideWhileTheTabRowPassesUnderIt)
{
    // Extras at once, with enough reviews to scroll the tab row past the button.
    extras.insert(1, {{"width", 600}, {"height", 10}});
    extraReply.insert("commentList", reviewsOf(10));
    extraReply.insert("properties", QVariantMap{{"0", QVariantMap{{"propertyName", "面料"}, {"value", "雪纺"}}}});
    auto page = pageOf(openById(1));
    scrollToEnd(*page);
    // Scrolling to the end may be what loads the extras, so the test settles before reading the
    // tab row.
    settle();
    auto cart = page->shoppingCartButton.lock();
    auto tabs = page->switchHeaderView();
    ASSERT_TRUE(cart);
    ASSERT_TRUE(tabs);
    auto& table = *page->tableView();
    // rowTop is in the table's content coordinates. A row at content y sits at table.top() + y -
    // offset on the page, and rowAt solves that for the offset.
    const double rowTop = table.rectForHeaderInSection(GoodsDetailView::Tabs).origin.y;
    // The content offset that puts the tab row's top at `y` of the page.
    const auto rowAt = [&](double y) { return rowTop + table.top() - y; };
    const struct {
        const char* name;
        double offset;
        double alpha;
    } cases[] = {
        {"the row below the button", std::max(0.0, rowAt(cart->bottom() + 5)), 1},
        {"the row under the button", rowAt(cart->top() + 10), 0},
        {"the row at the button's top edge", rowAt(cart->top() - tabs->height() + 2), 0},
        {"the row above it", rowAt(cart->top() - tabs->height() - 20), 1},
        {"the row pinned at the top", rowTop + 200, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        scrollTo(*page, c.offset);
        // One second lets the fade animation reach its end value, so alpha is exactly 0 or 1.
        advance(1);
        EXPECT_EQ(cart->alpha(), c.alpha);
        const ui::Rect row = tabs->convertRectTo(tabs->bounds(), page.get());
        // The row's frame is turned into page coordinates to compare it with the cart's frame,
        // which the test treats as a page frame.
        EXPECT_EQ(row.intersects(cart->frame()), c.alpha == 0) << "hidden exactly while it would cover a tab";
    }
}

// The picture's like button (♡) stays in sight and takes its taps at every
// width: where the floating cart would lie over it, the cart steps aside.
TEST_F(GoodsPageTest, TheFloatingCartNeverCoversThePicturesLikeButton)
{
    const struct {
        double width, height;
    } screens[] = {{320, 568}, {375, 667}, {414, 736}};
    // Three screen sizes are tested. The ScreenSize object and the window frame set the width and
    // height the page lays out at, for this iteration only.
    for (const auto& c : screens) {
        SCOPED_TRACE(c.width);
        testsupport::ScreenSize size(c.width, c.height);
        window->setFrame({{0, 0}, {c.width, c.height}});
        auto screen = openById(1);
        auto page = pageOf(screen);
        ASSERT_TRUE(page);
        auto cart = page->shoppingCartButton.lock();
        ASSERT_TRUE(cart);
        ASSERT_TRUE(page->likeGoodsImageView);
        // The like image sits inside a button, and that button is what takes taps, so the test
        // follows the button.
        auto heart = std::dynamic_pointer_cast<ui::Button>(page->likeGoodsImageView->superview());
        ASSERT_TRUE(heart) << "own-shop goods carry the like button on the picture";
        auto& table = *page->tableView();
        // As the page opens, and at each offset that moves the ♡ up past the
        // cart (at 320 points it opens under the cart's place; wider, above it).
        const ui::Rect opened = heart->convertRectTo(heart->bounds(), page.get());
        // past is the offset at which the heart's bottom has moved 4 points above the cart's top.
        // If the heart opens above the cart, past is 0 or less and the scroll loop does not run.
        const double past = opened.maxY() - cart->frame().minY() + 4;
        int stepsAside = 0;
        // Scrolls in 4-point steps up to past, and no further than the table can scroll. The loop
        // stops once the heart has moved above the table's top edge.
        for (double y = 0; y <= std::min(past, table.maximumContentOffset().y); y += 4) {
            table.setContentOffset({0, y});
            runUntilIdle();
            advance(1);
            const ui::Rect like = heart->convertRectTo(heart->bounds(), page.get());
            if (like.maxY() <= table.frame().minY())
                break;
            // A visible cart must not overlap the heart. A faded cart may overlap it but must pass
            // taps through.
            if (cart->alpha() > 0)
                EXPECT_FALSE(cart->frame().intersects(like)) << "the cart shows over the ♡ at offset " << y;
            else
                EXPECT_FALSE(cart->isUserInteractionEnabled()) << "a faded cart takes no taps";
            stepsAside += cart->alpha() == 0 ? 1 : 0;
        }
        // stepsAside counts the offsets at which the cart was fully faded. It must be positive
        // exactly when past is positive, so the cart steps aside only where the heart actually
        // passes its place.
        EXPECT_EQ(stepsAside > 0, past > 0) << "the cart steps aside exactly when the ♡ passes its place";
        if (c.width == 320)
            EXPECT_GT(stepsAside, 0) << "the ♡ opens under the cart's place";
        // A tap at the ♡'s middle reaches the ♡, wherever the page stands.
        for (double y : {0.0, std::max(0.0, std::min(past / 2, table.maximumContentOffset().y))}) {
            table.setContentOffset({0, y});
            runUntilIdle();
            advance(1);
            // A null target gives window coordinates, which the touch simulator works in.
            const ui::Rect like = heart->convertRectTo(heart->bounds(), nullptr);
            EXPECT_EQ(ui::TouchSimulator(window).tap(like.center()), heart) << "at offset " << y;
        }
        // Off the ♡ the cart is back.
        table.setContentOffset({0, 0});
        runUntilIdle();
        // At widths where the heart still overlaps the cart at offset 0, the cart stays faded, so
        // the return check runs only when they are apart.
        if (!cart->frame().intersects(heart->convertRectTo(heart->bounds(), page.get()))) {
            advance(1);
            EXPECT_EQ(cart->alpha(), 1);
            EXPECT_TRUE(cart->isUserInteractionEnabled());
        }
    }
}

// Scrolled to its end, the page's last row (the size table's last line, the
// last review) lies just above the floating cart button, clear of it.
TEST_F(GoodsPageTest, TheLastRowScrollsClearOfTheFloatingCart)
{
    // The size tab shows first, with more rows than the page holds.
    extras.insert(1, {{"width", 600}, {"height", 10}});
    // Twenty properties make the size tab, which is chosen first, taller than the page.
    QVariantMap properties;
    for (int i = 0; i < 20; ++i)
        properties.insert(QString::number(i), QVariantMap{{"propertyName", QStringLiteral("尺码%1").arg(i)}, {"value", "衣长 70"}});
    extraReply.insert("properties", properties);
    auto page = pageOf(openById(1));
    auto cart = page->shoppingCartButton.lock();
    ASSERT_TRUE(cart);
    auto& table = *page->tableView();
    scrollToEnd(*page); // the extras come
    settle();
    // The extras lengthen the content, so the maximum offset is read again after they settle and
    // the page is scrolled to it.
    scrollTo(*page, table.maximumContentOffset().y);
    settle();
    ASSERT_GT(table.maximumContentOffset().y, 0) << "more rows than the page shows";
    const int last = table.numberOfSections() - 1;
    ASSERT_GE(last, 0);
    const int rowCount = table.numberOfRowsInSection(last);
    ASSERT_GT(rowCount, 0);
    // The last row of the last section stands for the page's last row. Its rect is turned from
    // table to page coordinates to compare it with the cart's frame.
    const ui::Rect row = table.convertRectTo(table.rectForRowAtIndexPath({last, rowCount - 1}), page.get());
    EXPECT_LE(row.maxY(), cart->frame().minY()) << "the last row ends under the cart button";
    EXPECT_GE(row.maxY(), cart->frame().minY() - 20) << "the content ends with a blank beyond the room the button takes";
}

TEST_F(GoodsPageTest, SaleCountdownTicksByStageAndFadesTheBuyButtonIn)
{
    // Goods 1 opens more than a day before its sale, and goods 2 one second short of an hour
    // before.
    extras.insert(1, {{"remainSeconds", 2 * 86400 + 5 * 3600}});
    extras.insert(2, {{"remainSeconds", 3599}});
    auto screen = openInList(cards({1, 2, 3, 4}), 0);
    auto page = pageOf(screen);
    auto label = page->countdownLabel.lock();
    ASSERT_TRUE(label);
    EXPECT_FALSE(label->isHidden());
    EXPECT_TRUE(page->buyButton->isHidden());
    EXPECT_EQ(label->text(), "距离开抢：2天05时");
    // At the day-and-hour stage the label does not change within two minutes.
    advance(120); // a day or more: silent
    EXPECT_EQ(label->text(), "距离开抢：2天05时");

    swipeLeft();
    page = pageOf(screen);
    label = page->countdownLabel.lock();
    // Within the last hour (the neighbour was prepared two minutes ago): the
    // minute form, a new text every second.
    EXPECT_TRUE(label->text().contains("分")) << label->text().toStdString();
    for (int i = 0; i < 3; ++i) {
        const QString before = label->text();
        advance(1);
        EXPECT_NE(label->text(), before);
    }
    // Passing the sale time should show the buy button. Settling lets its fade-in reach alpha 1,
    // and the countdown label hides.
    advance(3600);
    runUntilIdle();
    EXPECT_FALSE(page->buyButton->isHidden());
    settle();
    EXPECT_EQ(page->buyButton->alpha(), 1);
    EXPECT_TRUE(label->isHidden());

    // The view of the pre-sale goods, reused for goods on sale: the buy
    // button and no countdown.
    swipeLeft();
    swipeLeft();
    // After two more swipes goods 4 shows in the same view object that showed goods 1, which was
    // pre-sale. The recycled view must drop the countdown and show the buy button.
    EXPECT_EQ(pageOf(screen), screen->pageView(0));
    EXPECT_FALSE(pageOf(screen)->buyButton->isHidden());
    EXPECT_TRUE(pageOf(screen)->countdownLabel.lock()->isHidden());
}

// Extras are not requested when the page opens; they are requested once the info header has been
// scrolled through.
TEST_F(GoodsPageTest, ExtrasOnceTheTopHeadersAreScrolledThrough)
{
    // A tall picture: the info header alone is taller than the table.
    extras.insert(1, {{"width", 600}, {"height", 900}});
    auto page = pageOf(openById(1));
    EXPECT_EQ(sent("goods.getExtra"), 0);
    EXPECT_TRUE(page->switchHeaderView()); // the spinner bar
    // Holding keeps the extras request pending. The zero idle wait lets runUntilIdle return
    // without waiting on it, so further scrolling can check that no second request is sent.
    transport->setHolding(true);
    loop().setIdleWaitLimit(0);
    // This is the offset at which the info header's bottom reaches the table's bottom. Five points
    // short sends nothing, and reaching or passing it sends one request.
    const double threshold = page->goodsInfoView()->height() - page->tableView()->height();
    scrollTo(*page, threshold - 5);
    EXPECT_EQ(sent("goods.getExtra"), 0);
    scrollTo(*page, threshold);
    scrollTo(*page, threshold + 20);
    EXPECT_EQ(sent("goods.getExtra"), 1); // one at a time
    EXPECT_EQ(goodsIdsAsked("goods.getExtra"), QStringList{"1"});
    // Restores the wait limit before releasing, so settle can deliver the held reply.
    loop().setIdleWaitLimit(30);
    transport->setHolding(false);
    transport->releaseAll();
    settle();
    EXPECT_TRUE(page->goodsInfoData()->isExtraDataComplete);
}

TEST_F(GoodsPageTest, ExtrasChooseTheFirstTabWithContentAndSplitReviews)
{
    // Each case opens a new goods id, so no goods data carries over between cases. The expected
    // tab, the Tabs row count and the number of tab buttons depend on the goods type and on which
    // lists the extras hold.
    auto one = [](const char* key, const QVariant& value) { return QVariantMap{{QString::fromUtf8(key), value}}; };
    const QVariantMap picture{{"image", "a.jpg"}, {"width", 10}, {"height", 10}};
    QVariantMap group = one("images", one("0", picture));
    group.insert("type", "商品展示");
    const QVariantMap pictures = one("teletext", one("0", group));
    const QVariantMap suit{{"suitId", 5}, {"userId", 9}, {"image", "s.jpg"}, {"width", 6}, {"height", 8}};
    QVariantMap ownAndSuits = one("commentList", reviewsOf(3));
    ownAndSuits.insert("suits", one("0", suit));
    QVariantMap mixed = reviewsOf(2);
    // Adds one outside review to two own ones. The key "7" sorts after "0" and "1", so it comes
    // last.
    mixed.insert("7", reviewsOf(1, 9100, true).value("0"));
    const QVariantMap properties = one("properties", one("0", QVariantMap{{"propertyName", "面料"}, {"value", "雪纺"}}));
    struct Case {
        const char* what;
        int goodsType;
        QVariantMap extra;
        int tab, rows;
        // 0 buttons means a single tab with content, shown as a title instead of buttons.
        int buttons; // 0: a title only
    } cases[] = {
        {"pictures only", 1, pictures, kGoodsTabTeletext, 1, 0},
        {"own reviews and outfits", 1, ownAndSuits, kGoodsTabComment, 4, 2},
        {"outside goods, two own reviews", 2, one("commentList", reviewsOf(2)), kGoodsTabComment, 3, 0},
        {"outside goods, four outside reviews", 2, one("commentList", reviewsOf(4, 9000, true)), kGoodsTabComment, 5, 0},
        {"outside goods, both kinds", 2, one("commentList", mixed), kGoodsTabComment, 5, 0},
        {"properties", 1, properties, kGoodsTabSize, 1, 0},
    };
    qint64 id = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        goodsTypes.insert(++id, c.goodsType);
        // A short picture keeps the info header short, so the extras load as the page opens.
        extras.insert(id, {{"width", 600}, {"height", 10}}); // short: extras at once
        // Each case replaces extraReply whole, so one case's lists do not reach the next.
        extraReply = c.extra;
        auto page = pageOf(openById(id));
        ASSERT_TRUE(page->goodsInfoData()->isExtraDataComplete);
        EXPECT_EQ(page->currentSwitchType, c.tab);
        EXPECT_EQ(rows(*page), c.rows);
        auto header = page->switchHeaderView();
        ASSERT_TRUE(header);
        int buttons = 0;
        for (const auto& v : header->subviews())
            buttons += bool(std::dynamic_pointer_cast<ui::Button>(v));
        EXPECT_EQ(buttons, c.buttons);
    }
}

TEST_F(GoodsPageTest, TabSwitchReloadsOnlyOnAChange)
{
    extras.insert(1, {{"width", 600}, {"height", 10}});
    extraReply.insert("commentList", reviewsOf(3));
    extraReply.insert("properties", QVariantMap{{"0", QVariantMap{{"propertyName", "面料"}, {"value", "雪纺"}}}});
    auto page = pageOf(openById(1));
    // With both properties and reviews, the size tab is chosen first.
    EXPECT_EQ(page->currentSwitchType, kGoodsTabSize);
    // The rows end at the bottom bar and nothing of them spills over it.
    EXPECT_DOUBLE_EQ(page->tableView()->bottom(), page->bottomBar->top());
    EXPECT_TRUE(page->tableView()->clipsToBounds());
    auto header = page->switchHeaderView();
    auto reviews = std::dynamic_pointer_cast<ui::Button>(header->viewWithTag(kGoodsTabComment));
    ASSERT_TRUE(reviews);
    // Two tabs share the 375-point width equally.
    EXPECT_DOUBLE_EQ(reviews->width(), 375.0 / 2);
    tap(*reviews);
    settle();
    EXPECT_EQ(page->currentSwitchType, kGoodsTabComment);
    // Three reviews give four rows in the Tabs section.
    EXPECT_EQ(rows(*page), 4);
    // Tapping the tab already shown leaves the tab unchanged.
    tap(*reviews);
    EXPECT_EQ(page->currentSwitchType, kGoodsTabComment);
}

TEST_F(GoodsPageTest, ASwitchToAShorterTabShowsItsRowsAtOnce)
{
    extras.insert(1, {{"width", 600}, {"height", 10}});
    extraReply.insert("commentList", reviewsOf(10));
    extraReply.insert("properties", QVariantMap{{"0", QVariantMap{{"propertyName", "面料"}, {"value", "雪纺"}}}});
    auto page = pageOf(openById(1));
    auto header = page->switchHeaderView();
    tap(*std::dynamic_pointer_cast<ui::Button>(header->viewWithTag(kGoodsTabComment)));
    settle();
    // Ten reviews give eleven rows, enough to scroll.
    ASSERT_EQ(rows(*page), 11);
    scrollToEnd(*page);
    auto& table = *page->tableView();
    ASSERT_GT(table.contentOffset().y, 0);
    tap(*std::dynamic_pointer_cast<ui::Button>(header->viewWithTag(kGoodsTabSize)));
    ASSERT_EQ(rows(*page), 1);
    // Without any drag: the table shows its end, not the blank below it.
    EXPECT_LE(table.contentOffset().y, std::max(0.0, table.contentSize().height - table.height()));
    bool propertyRowShown = false;
    // Checks that a cell of the Tabs section is on screen. The cell's index path is tested before
    // its section is read.
    for (const auto& cell : table.visibleCells())
        propertyRowShown = propertyRowShown || (table.indexPathForCell(*cell) && table.indexPathForCell(*cell)->section == GoodsDetailView::Tabs);
    EXPECT_TRUE(propertyRowShown);
}

TEST_F(GoodsPageTest, ReviewPagesUntilAnEmptyPage)
{
    extras.insert(1, {{"width", 600}, {"height", 10}});
    extraReply.insert("commentList", reviewsOf(20));
    auto page = pageOf(openById(1));
    ASSERT_EQ(page->currentSwitchType, kGoodsTabComment);
    // The first 20 reviews come with the extras, so scrolling to the end asks for page 2. 20 + 20
    // reviews plus one more row make 41.
    answer("goods.getCommentList", ok(reviewsOf(20, 9100)));
    scrollToEnd(*page);
    settle();
    EXPECT_EQ(sent("goods.getCommentList"), 1);
    EXPECT_EQ(lastParam("page"), "2");
    EXPECT_EQ(rows(*page), 41);
    // An empty page sets noMoreData. Scrolling to the end again afterwards sends nothing.
    answer("goods.getCommentList", ok({}));
    scrollToEnd(*page);
    settle();
    EXPECT_EQ(sent("goods.getCommentList"), 2);
    EXPECT_TRUE(page->goodsInfoData()->commentDataSource->noMoreData);
    scrollTo(*page, 0);
    scrollToEnd(*page);
    settle();
    EXPECT_EQ(sent("goods.getCommentList"), 2);
}

TEST_F(GoodsPageTest, AFailedReviewPageIsTippedAndAskedAgainOnTheNextScroll)
{
    extras.insert(1, {{"width", 600}, {"height", 10}});
    extraReply.insert("commentList", reviewsOf(20));
    auto page = pageOf(openById(1));
    answer("goods.getCommentList", feedstest::serviceError(QStringLiteral("网络不给力")));
    scrollToEnd(*page);
    settle();
    EXPECT_EQ(sent("goods.getCommentList"), 1);
    // The failed request must not leave the loader busy, or the next scroll could not ask again.
    EXPECT_FALSE(page->goodsInfoData()->commentDataSource->isLoading);
    // The tip appears after a short delay, so the clock moves past two seconds first.
    advance(2.1);
    EXPECT_EQ(presenter->tips.value(0), QStringLiteral("网络不给力"));

    answer("goods.getCommentList", ok(reviewsOf(20, 9100)));
    scrollTo(*page, 0);
    scrollToEnd(*page);
    settle();
    EXPECT_EQ(sent("goods.getCommentList"), 2);
    // The page number did not advance on failure, so the retry asks for page 2 again and the rows
    // then reach 41.
    EXPECT_EQ(lastParam("page"), "2") << "the same page again";
    EXPECT_EQ(rows(*page), 41);
}

// Goods of the default type open the size-and-colour sheet. Types 2 and 3 open a web page, with
// the second argument 1 for type 2 and 0 for type 3. Sold-out goods give only a tip.
TEST_F(GoodsPageTest, BuyingByGoodsKind)
{
    QStringList opened;
    // Records each web page opened, with its url and flag, and returns a plain controller.
    screens::directory().uiKit.webPage.fill([&](const QString& url, bool taobao, bool) -> screens::Screen {
        opened << QStringLiteral("%1 %2").arg(url).arg(taobao);
        return std::make_shared<ui::ViewController>();
    });
    goodsTypes.insert(2, 2);
    goodsTypes.insert(3, 3);
    extras.insert(4, {{"isSoldOut", true}});
    auto screen = openInList(cards({1, 2, 3, 4}), 0);
    pageOf(screen)->buyGoods();
    settle();
    EXPECT_TRUE(screen->skuSelectView());
    EXPECT_EQ(screen->selectSkuType, 1);
    screen->dismissSkuSelection();
    settle();
    // Visits goods 2, 3 and 4 in turn and taps buy on each.
    for (int i = 0; i < 3; ++i) {
        swipeLeft();
        pageOf(screen)->buyGoods();
    }
    EXPECT_EQ(opened, (QStringList{"http://127.0.0.1:8080/shop/goods/2 1", "http://127.0.0.1:8080/shop/goods/3 0"}));
    EXPECT_EQ(presenter->tips, QStringList{"该商品已下架哦~"});
}

// The unlike shows at once: isCollected turns false and the count drops from 3 to 2. After the
// refusal arrives, both go back.
TEST_F(GoodsPageTest, RefusedUnlikeRestoresStateAndCount)
{
    extras.insert(1, {{"goodsType", 2}, {"isCollected", true}, {"collectCount", 3}});
    goodsTypes.insert(1, 2);
    answer("goods.decollect", feedstest::serviceError("稍后再试"));
    auto page = pageOf(openById(1));
    tap(*page->collectButton);
    EXPECT_FALSE(page->goodsInfoData()->isCollected);
    EXPECT_EQ(page->goodsInfoData()->collectCount, 2);
    settle();
    EXPECT_TRUE(page->goodsInfoData()->isCollected);
    EXPECT_EQ(page->goodsInfoData()->collectCount, 3);
}

// A list delegate that claims every operation and records each like update as "id flag".
class RecordingList : public QOVACollectGoodsDelegate {
public:
    bool implements(Op) const override { return true; }
    void updateCollectGoodsWithGoodsId(qint64 goodsId, bool isCollected) override
    {
        told << QStringLiteral("%1 %2").arg(goodsId).arg(isCollected);
    }
    QStringList told;
};

// The like reply is held while the page changes. The list must hear about goods 1, even if the
// pager is gone or its view now shows goods 4, and must hear nothing when the service refuses.
TEST_F(GoodsPageTest, AnAcceptedLikeReachesTheListWhateverThePageShowsNow)
{
    goodsTypes.insert(1, 2);
    goodsTypes.insert(4, 2);
    const struct {
        const char* name;
        bool accepted;
        bool leavePager; // else the page view is reused for goods 4
        QStringList told;
    } cases[] = {
        {"reused view, accepted", true, false, {"1 1"}},
        {"pager left, accepted", true, true, {"1 1"}},
        {"reused view, refused", false, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case builds a new list, screen and card list, so nothing recorded carries over.
        auto list = std::make_shared<RecordingList>();
        auto screen = std::make_shared<GoodsDetailViewController>();
        auto cardList = cards({1, 2, 3, 4});
        screen->delegate = list;
        // The screen opens on goods 1's record from the card list, so the page and the list share
        // that record.
        auto record = std::dynamic_pointer_cast<QOVAGoodsData>(cardList->listArray().at(0));
        screen->setGoodsInfoData(record);
        screen->setGoodsId(1);
        screen->setGoodsInfoDataArray(cardList);
        show(screen);
        settle();
        auto page = pageOf(screen);
        ASSERT_FALSE(page->goodsInfoData()->isCollected);
        answer("goods.collect", c.accepted ? ok({}) : feedstest::serviceError("稍后再试"));
        transport->setHolding(true);
        loop().setIdleWaitLimit(0);
        tap(*page->collectButton);
        if (c.leavePager) {
            show(std::make_shared<ui::ViewController>());
            // Drops the test's own references too, so nothing here keeps the screen or page alive.
            screen.reset();
            page.reset();
        } else {
            // Three swipes reach goods 4, which is shown in goods 1's recycled view.
            for (int i = 0; i < 3; ++i)
                swipeLeft();
            EXPECT_EQ(pageOf(screen), page) << "goods 4 is shown in the view of goods 1";
            EXPECT_EQ(page->goodsId(), 4);
        }
        loop().setIdleWaitLimit(30);
        transport->setHolding(false);
        transport->releaseAll();
        settle();
        EXPECT_EQ(list->told, c.told);
    }
}

// Goods 1 keeps the default owner and opens shopkeeper 70. A userType 4 owner opens the star page
// with its id and type. Goods 3's owner, userType 16, opens neither.
TEST_F(GoodsPageTest, OwnerTapOpensThePageOfItsType)
{
    QStringList opened;
    screens::directory().profile.shopkeeperProfile.fill([&](qint64 id) -> screens::Screen {
        opened << QStringLiteral("shopkeeper %1").arg(id);
        return nullptr;
    });
    screens::directory().content.star.fill([&](qint64 id, int type) -> screens::Screen {
        opened << QStringLiteral("star %1 %2").arg(id).arg(type);
        return nullptr;
    });
    extras.insert(2, {{"ownerInfo", QVariantMap{{"userId", 71}, {"userType", 4}, {"username", "品牌"}}}});
    extras.insert(3, {{"ownerInfo", QVariantMap{{"userId", 1000000000}, {"userType", 16}, {"username", "官方"}}}});
    auto screen = openInList(cards({1, 2, 3}), 0);
    // Taps the owner on goods 1, 2 and 3, swiping between taps but not after the last one.
    for (int i = 0; i < 3; ++i) {
        pageOf(screen)->tapInShopOwner();
        if (i < 2)
            swipeLeft();
    }
    EXPECT_EQ(opened, (QStringList{"shopkeeper 70", "star 71 4"}));
}

// The shop owner's 粉丝 and 收到喜欢 are the service's after each follow and
// like it took that moved them, asked on the page's return when covered and
// at once while it shows; somebody else's change asks nothing.
TEST_F(GoodsPageTest, TheShopOwnersCountsFollowTheChangesTheServiceTook)
{
    answer("social.follow", ok({}));
    answer("social.unfollow", ok({}));
    answer("suit.collectSuit", ok({}));
    auto screen = openById(1);
    auto page = pageOf(screen);
    ASSERT_TRUE(page && page->goodsInfoData());
    // Scrolls the Shop header into view so its header view exists to be read.
    scrollTo(*page, page->tableView()->rectForHeaderInSection(GoodsDetailView::Shop).origin.y);
    settle();
    // Finds the label in the Shop header that starts with 粉丝. It returns a marker text when the
    // header is not on screen.
    const auto shown = [&]() -> QString {
        if (auto block = page->tableView()->headerViewForSection(GoodsDetailView::Shop))
            for (const auto& v : block->subviews())
                if (auto label = std::dynamic_pointer_cast<ui::Label>(v); label && label->text().startsWith("粉丝"))
                    return label->text();
        return QStringLiteral("(no block)");
    };
    ASSERT_EQ(shown().toStdString(), "粉丝 120  收到喜欢 30");
    // The reply the service gives for user 70 after a change.
    const auto counted = [](int fans, int likes) {
        return ok({{"userId", 70}, {"userType", 16}, {"username", "小店"}, {"fansCount", fans}, {"goodCount", likes}});
    };
    const struct {
        const char* name;
        std::function<void()> act;
        bool covered;
        QByteArray serviceNow;
        int asks;
        const char* shown;
    } steps[] = {
        {"follow, covered", [] { QOVADotNetAPIManager::followWithUserId(70, {}); }, true, counted(121, 30), 1,
         "粉丝 121  收到喜欢 30"},
        {"a like of the owner's outfit, covered", [] { QOVADotNetAPIManager::collectSuitWithSuitId(5, 70, {}); }, true,
         counted(121, 31), 1, "粉丝 121  收到喜欢 31"},
        {"somebody else's follow, covered", [] { QOVADotNetAPIManager::followWithUserId(77, {}); }, true, counted(0, 0), 0,
         "粉丝 121  收到喜欢 31"},
        {"unfollow, covered", [] { QOVADotNetAPIManager::unfollowWithUserId(70, {}); }, true, counted(120, 31), 1,
         "粉丝 120  收到喜欢 31"},
        {"follow while the page shows", [] { QOVADotNetAPIManager::followWithUserId(70, {}); }, false, counted(121, 31), 1,
         "粉丝 121  收到喜欢 31"},
    };
    // Each step pushes a cover if needed, makes the change, and checks that no request is sent
    // while covered. It then uncovers the page and expects exactly the number of requests the step
    // lists, each for fuserId 70.
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        // The reply is set before the change, so a request made on uncovering gets this step's
        // counts.
        answer("user.getUserInfo", step.serviceNow);
        const int before = sent("user.getUserInfo");
        if (step.covered) {
            nav->pushViewController(std::make_shared<ui::ViewController>(), false);
            settle();
        }
        step.act();
        settle();
        if (step.covered) {
            EXPECT_EQ(sent("user.getUserInfo"), before) << "nothing asked while covered";
            nav->popViewControllerAnimated(false);
            settle();
        }
        EXPECT_EQ(sent("user.getUserInfo") - before, step.asks);
        if (step.asks > 0)
            EXPECT_EQ(lastParam("fuserId").toStdString(), "70");
        EXPECT_EQ(shown().toStdString(), step.shown);
    }
}

class GoodsPagePictures : public GoodsPageTest {
protected:
    // The demo replies replace the fixture's built goods data, so savePicture captures the page as
    // the app would show it.
    void SetUp() override
    {
        GoodsPageTest::SetUp();
        // The demo service's goods and extras, as the app shows them.
        answer("goods.getInfo", feedstest::demoReply("goods.getInfo"));
        answer("goods.getExtra", feedstest::demoReply("goods.getExtra"));
    }
};

TEST_F(GoodsPagePictures, OwnShopGoodsTabsAndSheet)
{
    // A cart count of 3 makes the badge show in the pictures.
    QOVAGlobalInstance::sharedInstance()->cartCount = 3;
    auto screen = openById(8801);
    auto page = pageOf(screen);
    settle();
    savePicture("goods-detail-own.png");
    // Sixty points short of the info header's end, the extras still load, as the assert below
    // requires.
    scrollTo(*page, page->goodsInfoView()->height() - 60);
    settle();
    ASSERT_TRUE(page->goodsInfoData()->isExtraDataComplete);
    // Taps each tab that has content and saves a picture of it. The tab whose button is not found
    // is pictured as it stands.
    for (int tab : page->tabsWithContent()) {
        if (auto b = std::dynamic_pointer_cast<ui::Button>(page->switchHeaderView()->viewWithTag(tab)))
            tap(*b);
        settle();
        savePicture(QStringLiteral("goods-detail-tab-%1.png").arg(tab));
    }
    screen->showSkuSelection();
    settle();
    auto sheet = screen->skuSelectView();
    // Picks the second colour, so the sheet is pictured with a selection.
    tap(*sheet->colorButtonsArray[1]);
    settle();
    savePicture("goods-detail-sheet.png");
}

TEST_F(GoodsPagePictures, OutsideGoodsAndPreSale)
{
    QVariantMap outside = goodsDict(8803, 2, {{"width", 600}, {"height", 600}, {"advice", "店主推荐：搭配小白鞋更好看"}});
    answer("goods.getInfo", ok(outside));
    QVariantMap mixed = reviewsOf(2);
    // Adds one outside review under key "9", which sorts last after "0" and "1".
    mixed.insert("9", reviewsOf(1, 9100, true).value("0"));
    answer("goods.getExtra", ok(QVariantMap{{"commentList", mixed}}));
    auto screen = openById(8803);
    auto page = pageOf(screen);
    scrollTo(*page, 200);
    settle();
    // An outside shop's goods: liked, not put into the cart.
    EXPECT_FALSE(page->collectButton->isHidden());
    EXPECT_EQ(page->collectOrAddCartLabel->text(), QStringLiteral("喜欢"));
    EXPECT_FALSE(page->buyButton->isHidden());
    // The captions read clear of the buttons (the like button's round
    // picture fills its frame) and inside the bar.
    for (const auto& caption : {page->consultLabel, page->collectOrAddCartLabel}) {
        SCOPED_TRACE(caption->text().toStdString());
        // Both captions must lie inside the bottom bar and clear of both buttons, checked frame
        // against frame.
        EXPECT_TRUE(page->bottomBar->bounds().contains(caption->frame()));
        for (const auto& button : {page->consultButton, page->collectButton})
            EXPECT_FALSE(caption->frame().intersects(button->frame()));
    }
    savePicture("goods-detail-outside.png");

    answer("goods.getInfo", ok(goodsDict(8804, 1, {{"remainSeconds", 3 * 3600 + 25 * 60}, {"isFutureGoods", true}})));
    auto presale = pageOf(openById(8804));
    settle();
    // Not yet on sale: the countdown stands where the buy button was.
    auto countdown = presale->countdownLabel.lock();
    ASSERT_TRUE(countdown);
    EXPECT_FALSE(countdown->isHidden());
    // The goods open with 3 hours 25 minutes left, and time passes before the check, so only the
    // prefix up to the tens of minutes is compared.
    EXPECT_TRUE(countdown->text().startsWith(QStringLiteral("距离开抢：03时2"))) << countdown->text().toStdString();
    // The buy button counts as away whether it is hidden or fully faded.
    EXPECT_TRUE(presale->buyButton->isHidden() || presale->buyButton->alpha() == 0);
    savePicture("goods-detail-presale.png");
}

} // namespace
