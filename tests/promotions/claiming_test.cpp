/*
 * Checks coupon claiming in two places: the CouponGetListView strip, a stack of coupon tickets
 * with one claim button each, and the GetShopCouponView pop-up for one shop's coupons. Strips come
 * from the promotions directory and are added to the test window, and a tap sends a
 * coupon.getCoupon request. hold() keeps requests back so the look before any answer can be
 * checked; reply or failNetwork queues the answer, and releaseHeld delivers it. Countdown buttons
 * are followed through tickUsers and simulated time. ShopPopupTest reuses these helpers and also
 * watches the shared shop coupon cache and the listener given to shopCouponPopup.
 */
#include "promotions/coupons/CouponGetListView.h"
#include "promotions/coupons/GetShopCouponView.h"
#include "promotions/coupons/QOVACouponView.h"
#include "tests/promotions/promotions_support.h"

#include "core/QOVAGoodsListData.h"
#include "platform/views/button.h"
#include "platform/views/label.h"
#include "ui/TouchAbleTableView.h"

#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace promotionstest;

class ClaimingTest : public PromotionsTest {
protected:
    std::shared_ptr<CouponGetListView> row(const QList<std::shared_ptr<QOVACouponsData>>& coupons, double width = 375)
    {
        // No row is handed in for reuse, so the directory builds a fresh one; it is added to the
        // window so its buttons can be tapped.
        auto made = screens::directory().promotions.couponGetListView(nullptr, width, coupons);
        auto strip = std::dynamic_pointer_cast<CouponGetListView>(made);
        window->addSubview(strip);
        return strip;
    }
    // A coupon whose claiming opens `away` seconds from now.
    std::shared_ptr<QOVACouponsData> opensIn(qint64 definitionId, int away)
    {
        QVariantMap dict = couponDict(definitionId, 10);
        dict["captureTimeLeft"] = away;
        // Sets both the seconds left and an absolute opening time, from the floored current time
        // plus away, so the two fields agree.
        dict["captureTime"] = int(std::floor(base::now())) + away;
        return std::make_shared<QOVACouponsData>(dict);
    }
public:
    using PromotionsTest::failNetwork;
    using PromotionsTest::reply;

protected:
    static QString title(const ui::Button& b) { return b.titleForState(ui::ControlStates::Normal); }
    // Number of claim requests the transport has seen so far.
    int sentClaims() const { return sent("coupon.getCoupon"); }
};

TEST_F(ClaimingTest, ButtonShowsTheClaimStateAndCountsDownOnlyWithinADay)
{
    auto started = coupon(1, 10);
    auto claimed = coupon(2, 10);
    // Status 2 gives the grey claimed look with white text and status 4 the sold-out look; neither
    // can be tapped.
    claimed->status = 2;
    auto gone = coupon(3, 10);
    gone->status = 4;
    // 86400 seconds away is within a day, so it counts down with a timer; 86401 is past that, so
    // it shows a fixed not-started title and has no timer.
    auto strip = row({started, claimed, gone, opensIn(4, 86400), opensIn(5, 86401)});
    const auto& b = strip->buttonsArray;
    ASSERT_EQ(b.size(), 5);
    EXPECT_EQ(title(*b[0]), QStringLiteral("立即领取"));
    EXPECT_TRUE(b[0]->isUserInteractionEnabled());
    EXPECT_EQ(title(*b[1]), QStringLiteral("已领取"));
    EXPECT_FALSE(b[1]->isUserInteractionEnabled());
    EXPECT_EQ(b[1]->titleColorForState(ui::ControlStates::Normal), ui::Color::white());
    EXPECT_EQ(title(*b[2]), QStringLiteral("已抢光"));
    EXPECT_FALSE(b[2]->isUserInteractionEnabled());
    EXPECT_TRUE(title(*b[3]).endsWith(QStringLiteral("开抢"))) << title(*b[3]).toStdString();
    EXPECT_TRUE(b[3]->timer);
    EXPECT_EQ(title(*b[4]), QStringLiteral("未开始"));
    EXPECT_FALSE(b[4]->timer);
    // Only the one counting button holds the shared tick.
    EXPECT_EQ(tickUsers(), 1);

    // A status of its own look changes nothing on the button.
    auto odd = coupon(9, 10);
    odd->status = 3;
    b[1]->layoutWithCouponsData(odd);
    EXPECT_EQ(title(*b[1]), QStringLiteral("已领取"));

    // The day passes: the counting button opens, the other stays as it was.
    advance(86400.5);
    runUntilIdle();
    // When the count reaches zero, the button opens for claiming and releases its timer and the
    // tick; the button more than a day away does not start counting by itself.
    EXPECT_EQ(title(*b[3]), QStringLiteral("立即领取"));
    EXPECT_FALSE(b[3]->timer);
    EXPECT_EQ(title(*b[4]), QStringLiteral("未开始"));
    EXPECT_EQ(tickUsers(), 0);
}

TEST_F(ClaimingTest, CountdownLeavesTheTickOnRelayoutAndRelease)
{
    // Two countdown buttons mean two tick users.
    auto strip = row({opensIn(1, 600), opensIn(2, 700)});
    EXPECT_EQ(tickUsers(), 2);
    // Laying the same strip out again with an ordinary coupon first and one countdown second drops
    // the first button's timer, leaving one user.
    strip->layOutWithCouponList({coupon(3, 10), opensIn(4, 800)});
    EXPECT_EQ(tickUsers(), 1);
    strip->removeFromSuperview();
    strip.reset();
    // The last timer lets go of the tick only once the strip is gone and posted work has run.
    runUntilIdle();
    EXPECT_EQ(tickUsers(), 0);
}

TEST_F(ClaimingTest, NotStartedTapOnlyTips)
{
    auto strip = row({opensIn(1, 600)});
    // Tapping a coupon that has not opened yet only shows a tip; no claim is sent.
    tap(*strip->buttonsArray[0]);
    EXPECT_EQ(presenter->tips, QStringList{QStringLiteral("亲,还没到开始领取时间哟!")});
    EXPECT_EQ(sentClaims(), 0);
}

TEST_F(ClaimingTest, AClaimShowsAtOnceAndTheServiceDecides)
{
    // Each case gives the answer to queue, the one tip expected (empty means any non-empty text),
    // and the coupon status, title and touchability after the reply.
    const struct {
        const char* name;
        std::function<void(ClaimingTest&)> answer;
        QString tip;
        int status;
        QString title;
        bool touchable;
    } cases[] = {
        {"claimed", [](ClaimingTest& t) { t.reply(claimReply(2)); }, "领取成功", 2, "已领取", false},
        {"none left", [](ClaimingTest& t) { t.reply(claimReply(4)); }, "领取失败", 4, "已抢光", false},
        // Status 3 has no look of its own: the grey claimed button stays.
        {"status 3", [](ClaimingTest& t) { t.reply(claimReply(3)); }, "领取失败", 3, "已领取", false},
        {"service error", [](ClaimingTest& t) { t.reply(feedstest::serviceError("活动已结束")); }, "活动已结束", 1, "立即领取", true},
        {"network failure", [](ClaimingTest& t) { t.failNetwork(); }, "", 1, "立即领取", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        presenter->tips.clear();
        // Holding the request lets the test see the button turn claimed before any answer arrives.
        hold();
        auto strip = row({coupon(11, 10)});
        auto button = strip->buttonsArray[0];
        tap(*button);
        // Grey "已领取" before any reply.
        EXPECT_EQ(title(*button), QStringLiteral("已领取"));
        EXPECT_FALSE(button->isUserInteractionEnabled());
        // The claim request carries the coupon's definition id.
        EXPECT_EQ(feedstest::param(transport->requests().last(), "definitionId"), "11");
        c.answer(*this);
        // On a service error or network failure the status stays 1 and the button becomes tappable
        // again; every case shows exactly one tip.
        releaseHeld();
        EXPECT_EQ(strip->couponsArray[0]->status, c.status);
        EXPECT_EQ(title(*button), c.title);
        EXPECT_EQ(button->isUserInteractionEnabled(), c.touchable);
        ASSERT_EQ(presenter->tips.size(), 1);
        if (!c.tip.isEmpty())
            EXPECT_EQ(presenter->tips.at(0), c.tip);
        else
            EXPECT_FALSE(presenter->tips.at(0).isEmpty());
        // Each case takes its strip out of the window before the next case builds a fresh one.
        strip->removeFromSuperview();
    }
}

TEST_F(ClaimingTest, ALateReplyRedrawsOnlyTheButtonStillShowingItsCoupon)
{
    hold();
    auto strip = row({coupon(1, 10), coupon(2, 10)});
    tap(*strip->buttonsArray[0]);
    tap(*strip->buttonsArray[1]);
    // Both claims are held, so both answers arrive only after the relayout below.
    ASSERT_EQ(transport->heldCount(), 2);
    // The row now shows other coupons at the first place, the same at the second.
    auto same = strip->couponsArray[1];
    auto other = coupon(7, 10);
    other->status = 2;
    // Place 0 now shows coupon 7, already claimed, while place 1 keeps the very same record
    // object.
    strip->layOutWithCouponList({other, same});
    EXPECT_EQ(title(*strip->buttonsArray[0]), QStringLiteral("已领取"));
    // Both answers say status 4.
    reply(claimReply(4));
    reply(claimReply(4));
    releaseHeld();
    // The first record took the service's status; its old place is not redrawn.
    EXPECT_EQ(title(*strip->buttonsArray[0]), QStringLiteral("已领取"));
    EXPECT_EQ(same->status, 4);
    // The second button still shows the record that was answered, so it is redrawn as sold out.
    EXPECT_EQ(title(*strip->buttonsArray[1]), QStringLiteral("已抢光"));
}

TEST_F(ClaimingTest, RowReusesItsTicketsAndDropsTheSurplus)
{
    // Sets a 320 by 568 screen for the rest of this test.
    ScreenSize size(320, 568);
    auto strip = row({coupon(1, 1), coupon(2, 2), coupon(3, 3), coupon(4, 4)}, 320);
    // Four tickets 70 high stack to 280; each is 300 wide at x 10 in the 320 strip, so the fourth
    // sits at y 3 × 70 = 210.
    EXPECT_EQ(strip->frame().size, (ui::Size{320, 280}));
    const auto firstTickets = strip->couponViewsArray;
    // Only the tickets after the first carry the dotted line (a third subview).
    auto hasLine = [](const std::shared_ptr<QOVACouponView>& t) {
        for (const auto& sub : t->subviews())
            if (sub->frame() == ui::Rect{{14, 0}, {t->width() - 28, 0.5}})
                return true;
        return false;
    };
    EXPECT_FALSE(hasLine(firstTickets[0]));
    EXPECT_TRUE(hasLine(firstTickets[1]));
    EXPECT_EQ(firstTickets[3]->frame(), (ui::Rect{{10, 210}, {300, 70}}));
    EXPECT_DOUBLE_EQ(strip->couponViewsArray[0]->usernameLabel->left(), 85);

    strip->layOutWithCouponList({coupon(5, 5), coupon(6, 6)});
    // Shrinking to two coupons keeps the first two ticket views, takes the rest out of the strip,
    // and halves the height to 140; the kept views show the new data.
    EXPECT_EQ(strip->couponViewsArray, firstTickets.mid(0, 2));
    EXPECT_EQ(strip->subviews().size(), 2u);
    EXPECT_FALSE(firstTickets[2]->superview());
    EXPECT_DOUBLE_EQ(strip->height(), 140);
    EXPECT_EQ(strip->couponViewsArray[1]->couponsData->definitionId, 6);

    // Growing back builds new views for places 3 and 4 rather than reviving the dropped ones, and
    // the new third ticket still gets the dotted line.
    strip->layOutWithCouponList({coupon(1, 1), coupon(2, 2), coupon(3, 3), coupon(4, 4)});
    EXPECT_EQ(strip->couponViewsArray.size(), 4);
    EXPECT_NE(strip->couponViewsArray[2], firstTickets[2]);
    EXPECT_TRUE(hasLine(strip->couponViewsArray[2]));

    strip->setWidth(123);
    // An empty list gives height 0 but keeps the width set just before.
    strip->layOutWithCouponList({});
    EXPECT_DOUBLE_EQ(strip->height(), 0);
    EXPECT_DOUBLE_EQ(strip->width(), 123);
    // The slot hands the same row back when given it.
    EXPECT_EQ(screens::directory().promotions.couponGetListView(strip, 320, {coupon(1, 1)}), strip);
}

// Shop pop-up -------------------------------------------------------------------

class ShopPopupTest : public ClaimingTest {
protected:
    // Builds coupons for shop user 70: odd indexes get 100 as the third couponDict argument, even
    // ones 0, and validCount starts at 1.
    std::shared_ptr<ShopCouponData> shop(int coupons)
    {
        QVariantList list;
        for (int i = 0; i < coupons; ++i)
            list << couponDict(100 + i, 5 + i, i % 2 ? 100 : 0, 70);
        auto data = std::make_shared<ShopCouponData>(QVariantMap{{"couponList", keyed(list)}, {"validCount", 1}});
        data->userId = 70;
        return data;
    }
    std::shared_ptr<GetShopCouponView> shownPopup()
    {
        // Returns the first pop-up among the window's direct subviews, or null once it has closed.
        for (const auto& sub : window->subviews())
            if (auto pop = std::dynamic_pointer_cast<GetShopCouponView>(sub))
                return pop;
        return nullptr;
    }
    std::shared_ptr<GetShopCouponCell> cell(GetShopCouponView& pop, int row)
    {
        // Pop-up rows live in section 0.
        return std::dynamic_pointer_cast<GetShopCouponCell>(pop.tableView->cellForRowAtIndexPath(ui::IndexPath::forRow(row, 0)));
    }
};

TEST_F(ShopPopupTest, SheetIsCentredWhenItFitsElseScrollsWithin)
{
    ScreenSize size(320, 568);
    window->setFrame({{0, 0}, {320, 568}});
    const struct {
        int coupons;
        double margin, table;
    } cases[] = {{2, 201.5, 120}, {8, 100, 323}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.coupons);
        int claimed = 0;
        screens::directory().promotions.shopCouponPopup(shop(c.coupons), [&claimed] { ++claimed; });
        auto pop = shownPopup();
        ASSERT_TRUE(pop);
        // marginFor computes the top margin from the screen height and the number of coupons.
        EXPECT_DOUBLE_EQ(GetShopCouponView::marginFor(568, c.coupons), c.margin);
        advance(0.35);
        // After the 0.35-second appearance, the title sits at the margin and the table 45 below
        // it.
        EXPECT_DOUBLE_EQ(pop->titleView->top(), c.margin);
        EXPECT_DOUBLE_EQ(pop->tableView->top(), c.margin + 45);
        EXPECT_DOUBLE_EQ(pop->tableView->height(), c.table);
        EXPECT_EQ(pop->titleView->width(), 300);
        EXPECT_EQ(pop->tableView->numberOfRowsInSection(0), c.coupons);
        // The dimmed area does not close it; the close button does.
        tap(ui::Point{160, 20});
        EXPECT_TRUE(shownPopup());
        tap(*pop->closeButton);
        advance(0.35);
        runUntilIdle();
        EXPECT_FALSE(shownPopup());
        // Closing without a claim never calls the listener.
        EXPECT_EQ(claimed, 0);
    }
}

TEST_F(ShopPopupTest, AClaimDropsTheShopsCacheUnlessItFailed)
{
    const struct {
        const char* name;
        std::function<void(ClaimingTest&)> answer;
        bool cacheKept;
        int validCount;
        int told;
        QString disabledTitle;
        bool enabled;
    } cases[] = {
        {"claimed", [](ClaimingTest& t) { t.reply(claimReply(2)); }, false, 2, 1, "已领取", false},
        {"none left", [](ClaimingTest& t) { t.reply(claimReply(4)); }, false, 1, 0, "已抢光", false},
        {"error", [](ClaimingTest& t) { t.reply(feedstest::serviceError("稍后再试")); }, true, 1, 0, "已领取", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The shared cache is keyed by shop user id; shop(2) belongs to user 70, and entry 71
        // belongs to another shop and must survive.
        auto& cache = QOVAGlobalInstance::sharedInstance()->shopCouponDataCache;
        cache.insert("70", QVariantMap{{"refreshTime", base::now()}});
        cache.insert("71", QVariantMap{{"refreshTime", base::now()}});
        int told = 0;
        auto data = shop(2);
        screens::directory().promotions.shopCouponPopup(data, [&told] { ++told; });
        auto pop = shownPopup();
        advance(0.35);
        auto first = cell(*pop, 0);
        ASSERT_TRUE(first);
        EXPECT_EQ(first->couponInfoLabel->text(), data->couponListArray.at(0)->couponDescription());
        hold();
        tap(*first->couponGetButton);
        // The button disables at once and shows the claimed title for its disabled state before
        // any answer.
        EXPECT_FALSE(first->couponGetButton->isEnabled());
        EXPECT_EQ(first->couponGetButton->titleForState(ui::ControlStates::Disabled), QStringLiteral("已领取"));
        c.answer(*this);
        releaseHeld();
        // A claimed or sold-out answer drops user 70's cache entry, but an error keeps it and
        // enables the button again; only a successful claim raises validCount from 1 to 2 and
        // calls the listener.
        EXPECT_EQ(cache.contains("70"), c.cacheKept);
        EXPECT_TRUE(cache.contains("71"));
        EXPECT_EQ(data->validCount, c.validCount);
        EXPECT_EQ(told, c.told);
        EXPECT_EQ(first->couponGetButton->isEnabled(), c.enabled);
        if (!c.enabled)
            EXPECT_EQ(first->couponGetButton->titleForState(ui::ControlStates::Disabled), c.disabledTitle);
        // Closes the pop-up and lets it leave before the next case opens another.
        pop->closeGetShopCouponView();
        advance(0.35);
        runUntilIdle();
    }
}

TEST_F(ShopPopupTest, APopupWithoutListenerClaimsAndTellsNobody)
{
    auto data = shop(1);
    // An empty listener is accepted; the claim still runs.
    screens::directory().promotions.shopCouponPopup(data, {});
    auto pop = shownPopup();
    advance(0.35);
    // Queued before the tap and with nothing held, the answer arrives as soon as the claim is
    // sent.
    reply(claimReply(2));
    tap(*cell(*pop, 0)->couponGetButton);
    runUntilIdle();
    // The success still raises validCount and shows exactly one success tip.
    EXPECT_EQ(data->validCount, 2);
    EXPECT_EQ(presenter->tips, QStringList{QStringLiteral("领取成功")});
}

} // namespace
