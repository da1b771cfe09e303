// Pictures of the coupon screens beside checks of what they show (written to
// QOVA_SHOTS_DIR, else the data root's tmp folder).

#include "orders/checkout/PaymentViewController.h"
#include "promotions/coupons/CouponGetListView.h"
#include "promotions/coupons/CouponListView.h"
#include "promotions/coupons/CouponListViewController.h"
#include "promotions/coupons/GetShopCouponView.h"
#include "promotions/coupons/SelectCouponTableView.h"
#include "tests/promotions/promotions_support.h"
#include "tests/support/layout_checks.h"

#include "core/QOVAGoodsListData.h"
#include "core/QOVAOrderData.h"
#include "platform/base/json.h"
#include "ui/TouchAbleTableView.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace promotionstest;

// Fixture over the promotions bench that adds one helper, which saves the window's picture and
// runs the three layout checks on it.
class CouponPicturesTest : public PromotionsTest {
protected:
    // Saves the window's picture and checks what a shopper would see wrong
    // in it: nothing drawn, a text cut short or two texts over each other.
    void expectSaved(const QString& name)
    {
        const QString path = savePicture(name);
        // Tags each failed check below with the picture's path, so a failure points at the image
        // to open.
        SCOPED_TRACE(path.toStdString());
        EXPECT_FALSE(testsupport::isBlank(QImage(path)));
        EXPECT_EQ(testsupport::cutTexts(*window), QStringList());
        EXPECT_EQ(testsupport::textsOverTexts(*window), QStringList());
    }
};

// Each tab's reply is queued under the same method just before the switch. The request that tab
// sends therefore gets its own list, expected to hold 6, 3 and 2 coupons.
TEST_F(CouponPicturesTest, MyCouponsTabs)
{
    answer("coupon.getList", feedstest::demoReply("coupon.getList"));
    auto screen = std::dynamic_pointer_cast<CouponListViewController>(screens::directory().promotions.couponList());
    show(screen);
    settle();
    ASSERT_EQ(screen->coupons().size(), 6);
    expectSaved("coupons-unused.png");

    answer("coupon.getList", feedstest::demoReply("coupon.getList@type=1"));
    screen->switchPressed(1);
    settle();
    ASSERT_EQ(screen->coupons().size(), 3);
    expectSaved("coupons-used.png");

    answer("coupon.getList", feedstest::demoReply("coupon.getList@type=2"));
    screen->switchPressed(2);
    settle();
    ASSERT_EQ(screen->coupons().size(), 2);
    expectSaved("coupons-expired.png");

    // The empty screen is a second, fresh controller. Its empty `list` map is queued before it is
    // shown, so its first load finds no coupons.
    auto empty = std::dynamic_pointer_cast<CouponListViewController>(screens::directory().promotions.couponList());
    answer("coupon.getList", okReply(QVariantMap{{"list", QVariantMap()}}));
    show(empty);
    settle();
    // With no coupons the table still has a single row in its first section.
    EXPECT_EQ(empty->tableView.lock()->numberOfRowsInSection(0), 1);
    expectSaved("coupons-empty.png");
}

TEST_F(CouponPicturesTest, ClaimRowInEveryState)
{
    QList<std::shared_ptr<QOVACouponsData>> coupons;
    const int statuses[] = {1, 1, 1, 2, 4};
    for (int i = 0; i < 5; ++i) {
        // Prices run 10, 15, 20, 25, 30 and odd rows need 199. Only rows 3 and 4 get user 101, so
        // only they carry the shop name, which is dropped when userId is 0.
        QVariantMap c = couponDict(i + 1, 10 + 5 * i, i % 2 ? 199 : 0, i > 2 ? 101 : 0, QStringLiteral("小鹿的衣橱"));
        c["status"] = statuses[i];
        if (i == 1) {
            c["captureTimeLeft"] = 3600;
            // Row 1 gets a one-hour claim countdown. Its end time is floored to whole seconds like
            // the left time, so the two agree. Row 2 gets three days left and no end time.
            c["captureTime"] = int(std::floor(base::now())) + 3600;
        }
        if (i == 2)
            c["captureTimeLeft"] = 3 * 86400;
        coupons << std::make_shared<QOVACouponsData>(c);
    }
    auto row = screens::directory().promotions.couponGetListView(nullptr, 375, coupons);
    row->setTop(80);
    window->setBackgroundColor(ui::Color::white());
    window->addSubview(row);
    runUntilIdle();
    // With these five coupons at width 375 the row is expected to be 350 points tall.
    EXPECT_DOUBLE_EQ(row->height(), 350);
    expectSaved("claim-row.png");
}

// Runs once with two coupons and once with eight. The title's top is compared with `marginFor` for
// that count.
TEST_F(CouponPicturesTest, ShopPopupsOfTwoAndEight)
{
    for (int n : {2, 8}) {
        QVariantList list;
        for (int i = 0; i < n; ++i)
            list << couponDict(100 + i, 5 + 5 * i, i % 2 ? 99 + 100 * i : 0, 101);
        auto shop = std::make_shared<ShopCouponData>(QVariantMap{{"couponList", keyed(list)}, {"validCount", 1}});
        shop->userId = 101;
        screens::directory().promotions.shopCouponPopup(shop, {});
        advance(0.35);
        runUntilIdle();
        std::shared_ptr<GetShopCouponView> pop;
        // Keeps the last GetShopCouponView among the window's subviews.
        for (const auto& sub : window->subviews())
            if (auto p = std::dynamic_pointer_cast<GetShopCouponView>(sub))
                pop = p;
        ASSERT_TRUE(pop);
        EXPECT_DOUBLE_EQ(pop->titleView->top(), GetShopCouponView::marginFor(667, n));
        expectSaved(QStringLiteral("shop-popup-%1.png").arg(n));
        // The popup is closed and the same 0.35 s run again, so the round with eight starts
        // without the first popup.
        pop->closeGetShopCouponView();
        advance(0.35);
        runUntilIdle();
    }
}

TEST_F(CouponPicturesTest, ThemeStrip)
{
    window->setBackgroundColor(ui::Color::white());
    // Four coupons with reach prices 0, 199, 399 and 999, expected to lay out 355 points tall.
    auto strip = screens::directory().promotions.couponListView(
        nullptr, {coupon(1, 10, 0), coupon(2, 20, 199), coupon(3, 50, 399), coupon(4, 100, 999)}, {});
    strip->setTop(40);
    window->addSubview(strip);
    runUntilIdle();
    EXPECT_DOUBLE_EQ(strip->height(), 355);
    expectSaved("theme-strip.png");
}

TEST_F(CouponPicturesTest, ChooserOverCheckout)
{
    QVariantMap data = base::parseJson(feedstest::demoReply("order.preview")).toMap().value("data").toMap();
    QVariantMap coupons = data.value("platformDiscountList").toMap();
    // The entry under key "2" is set to an unavailable coupon, replacing any entry already there.
    // The chooser is then expected to list 4 coupons.
    coupons.insert("2", QVariantMap{{"couponId", 503}, {"isAvailable", false}, {"type", 1}, {"reachPrice", 999}, {"favorablePrice", 100}});
    data["platformDiscountList"] = coupons;
    auto payment = openCheckout(okReply(data));
    payment->selectOrderCoupon();
    advance(0.35);
    runUntilIdle();
    // Both pointers are asserted before the coupon array is read through them.
    ASSERT_TRUE(payment->orderData && payment->orderData->orderCoupon);
    EXPECT_EQ(payment->orderData->orderCoupon->couponArray.size(), 4);
    expectSaved("chooser-over-checkout.png");
}

} // namespace
