/*
 * Tests the night-market goods and outfit views against records built in the fixture. A goods
 * record may carry its own sale window (`timeLimitDiscount`); otherwise its state follows the
 * group window passed beside it. The tests cover the discount tag and price text helpers and the
 * sale states a goods view shows. They also check that its countdown moves from state to state as
 * the manual clock runs, without a new layout call. Finally they cover which likes and taps post
 * `statistics.click`, and the cell sizes on a 320-point screen.
 */
#include "promotions/nightmarket/NightMarketRows.h"
#include "tests/promotions/promotions_support.h"

#include "core/QOVAGoodsData.h"
#include "core/QOVASuitData.h"
#include "platform/views/button.h"
#include "platform/views/label.h"
#include "ui/QOVASmallWidgets.h"

#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace promotionstest;

class NightMarketRowsTest : public PromotionsTest {
protected:
    // A sale window starting and ending that many seconds from now.
    static QVariantMap saleWindow(int startIn, int endIn, double price = 60)
    {
        return {{"startTimeLeft", startIn}, {"endTimeLeft", endIn}, {"price", price}};
    }
    // An empty `own` map leaves out `timeLimitDiscount`, so the goods follows only the group
    // window. The defaults give a price of 85 against an original 100.
    static std::shared_ptr<QOVAGoodsData> goods(qint64 id, const QVariantMap& own = {}, bool soldOut = false,
                                                double price = 85, double originalPrice = 100)
    {
        QVariantMap d{{"goodsId", id}, {"name", "丝绒长裙"}, {"price", price}, {"originalPrice", originalPrice},
                      {"image", "http://127.0.0.1:8080/img/goods/1.jpg"}, {"isSoldOut", soldOut}};
        if (!own.isEmpty())
            d.insert("timeLimitDiscount", own);
        return std::make_shared<QOVAGoodsData>(d);
    }
    std::shared_ptr<NightMarketGoodsView> goodsView()
    {
        // 145 by 219 is the size the goods cell's own views have (checked at 320 points below).
        // The view is added to the window so it takes part in layout and timers.
        auto v = std::make_shared<NightMarketGoodsView>(ui::Rect{{10, 5}, {145, 219}});
        window->addSubview(v);
        return v;
    }
    static std::shared_ptr<TimeLimitDiscountData> groupWindow(int startIn, int endIn)
    {
        return std::make_shared<TimeLimitDiscountData>(saleWindow(startIn, endIn));
    }
    // Runs whatever the clock advance made due, such as countdown callbacks, before the test
    // looks.
    void tick(double seconds)
    {
        advance(seconds);
        runUntilIdle();
    }
    // Every `statistics.click` request sent so far in the test, in send order.
    QList<net::HttpRequest> clicks() const
    {
        QList<net::HttpRequest> found;
        for (const auto& r : transport->requests())
            if (feedstest::param(r, "method") == "statistics.click")
                found << r;
        return found;
    }
    static bool shown(const ui::View& v) { return !v.isHidden(); }
};

TEST_F(NightMarketRowsTest, PriceAndDiscountTag)
{
    const struct {
        double price, original;
        const char* tag;
    } cases[] = {
        {85, 100, "8.5折"}, {80, 100, "8折"}, {100, 100, ""}, {120, 100, ""},
        {99.6, 100, ""}, // rounds to 100: no discount
        {0, 0, ""},      // no ratio at all
        {5, 0, ""},      {5, -1, ""}, {0, 100, "0折"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QString::asprintf("%g of %g", c.price, c.original).toStdString());
        EXPECT_EQ(nightmarket::discountTag(c.price, c.original), QString::fromUtf8(c.tag));
    }
    // The yuan sign is prepended and no trailing zeros are kept.
    EXPECT_EQ(nightmarket::priceText(85), QStringLiteral("￥85"));
    EXPECT_EQ(nightmarket::priceText(8.5), QStringLiteral("￥8.5"));

    // The goods view shows the tag, the triangle and the original price only
    // with a discount; the price is the own window's.
    auto v = goodsView();
    // The own window's price of 60 replaces the goods' 85, so the tag is 60 of 100, "6折". The
    // original is shown as the bare number.
    v->layoutViewWithGoodsData(goods(1, saleWindow(-10, 100, 60)), groupWindow(-10, 100));
    EXPECT_EQ(v->priceLabel->text(), QStringLiteral("￥60"));
    EXPECT_EQ(v->discountLabel->text(), QStringLiteral("6折"));
    EXPECT_EQ(v->originPriceLabel->text(), QStringLiteral("100"));
    // The original price sits 3 points right of the price. The strike line is exactly as wide as
    // the original price's text.
    EXPECT_DOUBLE_EQ(v->originPriceLabel->left(), v->priceLabel->right() + 3);
    EXPECT_DOUBLE_EQ(v->lineView->width(), v->originPriceLabel->width());
    EXPECT_TRUE(shown(*v->triangleView));
    // Price 0 of original 0 gives no tag, so the tag, the triangle and the original price all
    // hide.
    v->layoutViewWithGoodsData(goods(2, {}, false, 0, 0), groupWindow(-10, 100));
    EXPECT_FALSE(shown(*v->discountLabel));
    EXPECT_FALSE(shown(*v->triangleView));
    EXPECT_FALSE(shown(*v->originPriceLabel));
}

TEST_F(NightMarketRowsTest, SaleStates)
{
    const auto pink = ui::Color::rgb255(255, 121, 168);
    const auto grey = ui::Color::white(0.6);
    const struct {
        const char* name;
        QVariantMap own;
        int groupStart, groupEnd;
        bool soldOut;
        QString status; // empty: hidden
        QString bottom; // empty: the countdown shows
        bool struck;
    } cases[] = {
        {"own, not started", saleWindow(100, 200), -10, 1000, false, "未开始", "", false},
        {"own, not started, sold out", saleWindow(100, 200), -10, 1000, true, "未开始", "", false},
        {"own, running", saleWindow(-10, 200), 100, 1000, false, "", "", false},
        {"group, not started", {}, 100, 1000, false, "未开始", "抢完为止", false},
        {"group, running", {}, -10, 1000, false, "", "抢完为止", false},
        {"running, sold out", saleWindow(-10, 200), -10, 1000, true, "已抢光", "已结束", true},
        {"group running, sold out", {}, -10, 1000, true, "已抢光", "已结束", true},
        {"own ended, group running", saleWindow(-100, -10), -10, 1000, false, "已抢光", "已结束", true},
        {"group ended", {}, -100, -10, false, "已抢光", "已结束", true},
    };
    // One view is laid out again for every case, so each layout must also undo what the previous
    // case showed.
    auto v = goodsView();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        v->layoutViewWithGoodsData(goods(1, c.own, c.soldOut), groupWindow(c.groupStart, c.groupEnd));
        EXPECT_EQ(shown(*v->statusLabel), !c.status.isEmpty());
        if (!c.status.isEmpty())
            EXPECT_EQ(v->statusLabel->text(), c.status);
        EXPECT_EQ(shown(*v->timerLabel), c.bottom.isEmpty());
        EXPECT_EQ(shown(*v->bottomStatusLabel), !c.bottom.isEmpty());
        if (!c.bottom.isEmpty())
            EXPECT_EQ(v->bottomStatusLabel->text(), c.bottom);
        EXPECT_EQ(shown(*v->statusLine), c.struck);
        EXPECT_EQ(v->priceLabel->textColor(), c.struck ? grey : pink);
        EXPECT_EQ(v->triangleView->triangleColor(), c.struck ? grey : ui::Color::rgb255(255, 102, 102));
        if (c.struck)
            EXPECT_FALSE(v->timerLabel->isDisCounting());
    }
}

TEST_F(NightMarketRowsTest, CountdownSwitchesAtStartAndEndWithoutALayout)
{
    // Seconds floored, the same whole-second base the countdown targets are checked against.
    const qint64 now = qint64(std::floor(base::now()));
    auto own = goodsView();
    // Own window from +100 to +300 s. The plain goods follows the group window from +50 to +200 s.
    own->layoutViewWithGoodsData(goods(1, saleWindow(100, 300)), groupWindow(-10, 1000));
    auto plain = goodsView();
    plain->layoutViewWithGoodsData(goods(2), groupWindow(50, 200));
    // While the own window has not opened, the countdown runs to its start, now + 100.
    EXPECT_EQ(own->timerLabel->destinationTime(), now + 100);
    EXPECT_TRUE(own->timerLabel->isDisCounting());
    EXPECT_EQ(plain->statusLabel->text(), QStringLiteral("未开始"));

    // At +60 s the group window is open but the own window is not. At +110 s the own countdown
    // retargets to its end, now + 300. At +210 s the group (ended at +200) strikes the plain
    // goods. At +310 s the own window ends.
    tick(60);
    EXPECT_FALSE(shown(*plain->statusLabel)); // the group's window opened
    EXPECT_EQ(plain->bottomStatusLabel->text(), QStringLiteral("抢完为止"));
    EXPECT_EQ(own->statusLabel->text(), QStringLiteral("未开始"));

    tick(50);
    EXPECT_FALSE(shown(*own->statusLabel));
    EXPECT_EQ(own->timerLabel->destinationTime(), now + 300);
    EXPECT_TRUE(own->timerLabel->isDisCounting());

    tick(100);
    EXPECT_EQ(plain->statusLabel->text(), QStringLiteral("已抢光"));
    EXPECT_TRUE(shown(*plain->statusLine));

    tick(100);
    EXPECT_EQ(own->statusLabel->text(), QStringLiteral("已抢光"));
    EXPECT_EQ(own->bottomStatusLabel->text(), QStringLiteral("已结束"));
    EXPECT_FALSE(shown(*own->timerLabel));
    EXPECT_FALSE(own->timerLabel->isDisCounting());
}

TEST_F(NightMarketRowsTest, LikesAndTapsAreCountedButNotUnlikes)
{
    // All four methods get a plain success reply, so no like or tap fails.
    for (const char* m : {"statistics.click", "goods.collect", "goods.decollect", "suit.collectSuit"})
        answer(m, okReply(QVariantMap{}));
    auto v = goodsView();
    v->nightmarketId = 12;
    auto g = goods(7);
    v->layoutViewWithGoodsData(g, groupWindow(-10, 1000));
    v->collectPressed();
    runUntilIdle();
    ASSERT_EQ(clicks().size(), 1);
    // A goods like posts type 113, subType 2 and the market id as subTypeId.
    EXPECT_EQ(feedstest::param(clicks()[0], "type"), "113");
    EXPECT_EQ(feedstest::param(clicks()[0], "subType"), "2");
    EXPECT_EQ(feedstest::param(clicks()[0], "subTypeId"), "12");
    // The like marks the same shared record the test holds.
    EXPECT_TRUE(g->isCollected);
    EXPECT_EQ(sent("goods.collect"), 1);

    // Un-liking is not counted, but un-likes.
    v->collectPressed();
    runUntilIdle();
    EXPECT_EQ(clicks().size(), 1);
    EXPECT_EQ(sent("goods.decollect"), 1);
    EXPECT_FALSE(g->isCollected);

    // An outfit: like 1, tap 3; a hidden view does nothing.
    auto s = std::make_shared<NightmarketSuitView>(ui::Rect{{0, 0}, {145, 248}});
    window->addSubview(s);
    s->nightmarketId = 12;
    auto suit = std::make_shared<QOVASuitData>(QVariantMap{{"suitId", 5}, {"userId", 9}, {"price", 80},
                                                           {"originalPrice", 100}, {"goodsCount", 0}});
    s->layoutViewWithSuitData(suit);
    EXPECT_EQ(s->discountLabel->text(), QStringLiteral("8折"));
    EXPECT_FALSE(shown(*s->goodsIcon));
    EXPECT_FALSE(shown(*s->goodsCountLabel));
    s->collectPressed();
    s->tapInSuit();
    v->tapInGoods();
    runUntilIdle();
    // Clicks 1 to 3 follow the call order: outfit like (subType 1), outfit tap (3), goods tap (4).
    ASSERT_EQ(clicks().size(), 4);
    EXPECT_EQ(feedstest::param(clicks()[1], "subType"), "1");
    EXPECT_EQ(feedstest::param(clicks()[2], "subType"), "3");
    EXPECT_EQ(feedstest::param(clicks()[3], "subType"), "4");

    // A null outfit hides the view. After that, its tap and like post nothing, so the count stays
    // at 4.
    s->layoutViewWithSuitData(nullptr);
    EXPECT_TRUE(s->isHidden());
    s->tapInSuit();
    s->collectPressed();
    runUntilIdle();
    EXPECT_EQ(clicks().size(), 4);
}

TEST_F(NightMarketRowsTest, RowsOnA320PointScreen)
{
    // Sets a 320 by 568 screen for the rest of the test.
    ScreenSize size(320, 568);
    // Each cell height is its view's height plus 10: 248 + 10 and 219 + 10.
    EXPECT_DOUBLE_EQ(NightMarketSuitCell::heightForCell(), 258);
    EXPECT_DOUBLE_EQ(NightMarketGoodsCell::heightForCell(), 229);
    NightMarketSuitCell suits;
    EXPECT_DOUBLE_EQ(suits.rightSuitView->width(), 145);
    EXPECT_DOUBLE_EQ(suits.rightSuitView->height(), 248);
    // At 165 with width 145 the right outfit ends at 310, leaving 10 points on a 320-point screen.
    EXPECT_DOUBLE_EQ(suits.rightSuitView->left(), 165);

    auto cell = std::make_shared<NightMarketGoodsCell>();
    window->addSubview(cell);
    EXPECT_DOUBLE_EQ(cell->leftGoodsView->height(), 219);
    cell->setNightmarketId(12);
    cell->layoutCellWithSubGoodsArray({goods(1), goods(2)}, groupWindow(-10, 100));
    EXPECT_FALSE(cell->rightGoodsView->isHidden());
    // Reused for the odd last item: the right view hides and stops counting.
    cell->layoutCellWithSubGoodsArray({goods(3, saleWindow(100, 200))}, groupWindow(-10, 100));
    EXPECT_EQ(cell->leftGoodsView->nightmarketId, 12);
    EXPECT_EQ(cell->leftGoodsView->goodsData->goodsId, 3);
    EXPECT_TRUE(cell->rightGoodsView->isHidden());
    EXPECT_FALSE(cell->rightGoodsView->timerLabel->isDisCounting());
}

} // namespace
