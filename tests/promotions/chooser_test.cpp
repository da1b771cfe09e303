/*
 * Drives checkout's order-coupon chooser through PaymentViewController and checks what
 * SelectCouponTableView shows and does. Each test opens checkout with a preview reply whose
 * platform coupons it builds with previewWith and offered, and notes how many order.preview
 * requests were already sent. It then opens the sheet, inspects rows read from section 1, and
 * taps. A closed sheet is judged by its top reaching 667, and a change of choice by whether the
 * preview count grew.
 */
#include "orders/checkout/PaymentViewController.h"
#include "promotions/coupons/SelectCouponTableView.h"
#include "tests/promotions/promotions_support.h"

#include "core/QOVAOrderData.h"
#include "platform/base/json.h"
#include "platform/views/image_view.h"
#include "platform/views/label.h"

#include <gtest/gtest.h>

namespace {

using namespace promotionstest;

// Takes the data map of the demo order.preview reply, replaces platformDiscountList with the given
// coupons, and wraps the map back up as a successful reply.
QByteArray previewWith(const QVariantList& platformCoupons)
{
    QVariantMap data = base::parseJson(feedstest::demoReply("order.preview")).toMap().value("data").toMap();
    data["platformDiscountList"] = keyed(platformCoupons);
    return okReply(data);
}

// A nonzero reach makes the coupon type 1, otherwise type 0, and favorablePrice and price both
// take off; e.g. offered(501, 300, 20, true) is a selected, available type-1 coupon with reach 300
// and off 20.
QVariantMap offered(qint64 id, int reach, int off, bool selected, bool available = true)
{
    return QVariantMap{{"couponId", id}, {"isSelected", selected}, {"isAvailable", available}, {"type", reach ? 1 : 0},
                       {"reachPrice", reach}, {"favorablePrice", off}, {"price", off}};
}

class ChooserTest : public PromotionsTest {
protected:
    std::shared_ptr<SelectCouponTableView> chooser(PaymentViewController& payment)
    {
        // Returns the first SelectCouponTableView among the payment view's direct subviews, or
        // null when none has been added yet.
        for (const auto& sub : payment.view()->subviews())
            if (auto c = std::dynamic_pointer_cast<SelectCouponTableView>(sub))
                return c;
        return nullptr;
    }
    std::shared_ptr<SelectCouponCell> row(SelectCouponTableView& table, int index)
    {
        // Coupon rows live in section 1, where row 0 is the no-coupon entry, so offered coupons
        // start at row 1.
        return std::dynamic_pointer_cast<SelectCouponCell>(static_cast<ui::TableView&>(table).cellForRowAtIndexPath(ui::IndexPath::forRow(index, 1)));
    }
    // Opens the order's coupon choice and lets the sheet arrive.
    std::shared_ptr<SelectCouponTableView> openOrderCoupons(PaymentViewController& payment)
    {
        payment.selectOrderCoupon();
        // Moves simulated time past the sheet's slide-in, then drains posted work so the lookup
        // finds the sheet in place.
        advance(0.35);
        runUntilIdle();
        return chooser(payment);
    }
};

TEST_F(ChooserTest, TheCouponInUseClosesWithoutANewPreview)
{
    auto payment = openCheckout(previewWith({offered(501, 300, 20, true), offered(502, 0, 5, false)}));
    // Baseline taken after checkout's own preview, so later checks measure only what the chooser
    // causes.
    const int previews = sent("order.preview");
    auto sheet = openOrderCoupons(*payment);
    ASSERT_TRUE(sheet);
    EXPECT_DOUBLE_EQ(sheet->top(), 0);
    // Two offered coupons plus the no-coupon row make three rows.
    ASSERT_EQ(static_cast<ui::TableView&>(*sheet).numberOfRowsInSection(1), 3);
    // Rows stand at the bottom; the coupon in use carries the mark.
    EXPECT_DOUBLE_EQ(sheet->headerHeight(), 667 - 120);
    auto inUse = row(*sheet, 1);
    ASSERT_TRUE(inUse);
    EXPECT_EQ(inUse->couponTitleLabel->text(), QStringLiteral("满300减20元"));
    EXPECT_DOUBLE_EQ(inUse->checkMarkView->alpha(), 1);
    EXPECT_DOUBLE_EQ(inUse->checkMarkView->left(), 290);
    EXPECT_DOUBLE_EQ(row(*sheet, 0)->checkMarkView->alpha(), 0);
    EXPECT_TRUE(row(*sheet, 0)->sepLine->isHidden());
    EXPECT_FALSE(row(*sheet, 2)->sepLine->isHidden());

    // Tapping the coupon already in use is no change: the sheet still slides away, but no preview
    // is asked.
    tap(*inUse);
    advance(0.35);
    runUntilIdle();
    EXPECT_DOUBLE_EQ(sheet->top(), 667);
    EXPECT_EQ(sent("order.preview"), previews);
}

TEST_F(ChooserTest, NoCouponIsAChangeAndAsksOnePreview)
{
    auto payment = openCheckout(previewWith({offered(501, 300, 20, true), offered(502, 0, 5, false)}));
    const int previews = sent("order.preview");
    // Keeps the list the chooser edits, so its selection can be read right after the tap.
    auto list = payment->orderData->orderCoupon;
    auto sheet = openOrderCoupons(*payment);
    auto none = row(*sheet, 0);
    EXPECT_EQ(none->couponTitleLabel->text(), QStringLiteral("不使用优惠券"));
    tap(*none);
    // The sheet slides away first, then checkout asks again.
    EXPECT_EQ(sent("order.preview"), previews);
    // Selection moves at once on tap; the no-coupon entry is couponArray index 0, so coupon 501 at
    // index 1 loses isSelected.
    EXPECT_EQ(list->selectedCouponData.lock(), list->couponArray.at(0));
    EXPECT_TRUE(list->couponArray.at(0)->isSelected);
    EXPECT_FALSE(list->couponArray.at(1)->isSelected);
    advance(0.35);
    runUntilIdle();
    // Only after the close animation does checkout send exactly one new preview.
    EXPECT_EQ(sent("order.preview"), previews + 1);
    EXPECT_DOUBLE_EQ(sheet->top(), 667);
}

TEST_F(ChooserTest, AnUnavailableCouponIsStruckThroughAndCannotBeChosen)
{
    // Coupon 503 is offered with available set to false, so it lists but cannot be picked.
    auto payment = openCheckout(previewWith({offered(501, 300, 20, true), offered(503, 999, 50, false, false)}));
    const int previews = sent("order.preview");
    auto sheet = openOrderCoupons(*payment);
    auto blocked = row(*sheet, 2);
    ASSERT_TRUE(blocked);
    // A blocked row is greyed and struck through by a visible lineView wider than 40, while the
    // available row keeps the darker title and hides its line.
    EXPECT_EQ(blocked->couponTitleLabel->textColor(), ui::Color::rgb255(153, 153, 153));
    EXPECT_FALSE(blocked->lineView->isHidden());
    EXPECT_GT(blocked->lineView->width(), 40);
    EXPECT_EQ(row(*sheet, 1)->couponTitleLabel->textColor(), ui::Color::rgb255(51, 51, 51));
    EXPECT_TRUE(row(*sheet, 1)->lineView->isHidden());
    // The blocked tap neither closes the sheet nor moves the selection away from 501, which keeps
    // its check mark.
    tap(*blocked);
    advance(0.35);
    runUntilIdle();
    EXPECT_DOUBLE_EQ(sheet->top(), 0);
    EXPECT_EQ(payment->orderData->orderCoupon->selectedCouponData.lock()->couponId, 501);
    EXPECT_DOUBLE_EQ(row(*sheet, 1)->checkMarkView->alpha(), 1);
    // The empty area above closes it with nothing changed.
    tap(ui::Point{180, 100});
    advance(0.35);
    runUntilIdle();
    EXPECT_DOUBLE_EQ(sheet->top(), 667);
    EXPECT_EQ(sent("order.preview"), previews);
}

TEST_F(ChooserTest, AnEmptyChoiceIsAllHeaderAndAnOverfullOneScrollsWithoutMoving)
{
    auto payment = openCheckout(previewWith({offered(501, 300, 20, true)}));
    const int previews = sent("order.preview");
    // An empty OrderCouponListData has no rows at all, not even the no-coupon row, so the header
    // takes the full 667 height.
    payment->chooseCouponWithCouponListData(std::make_shared<OrderCouponListData>());
    advance(0.35);
    auto sheet = chooser(*payment);
    ASSERT_TRUE(sheet);
    EXPECT_EQ(static_cast<ui::TableView&>(*sheet).numberOfRowsInSection(1), 0);
    EXPECT_DOUBLE_EQ(sheet->headerHeight(), 667);
    // With no rows, y 600 still falls in the header, and that closes the sheet.
    tap(ui::Point{180, 600});
    advance(0.35);
    runUntilIdle();
    EXPECT_DOUBLE_EQ(sheet->top(), 667);

    QVariantList many;
    // Twenty coupons with only the last selected; with the no-coupon row they make 21 rows, too
    // many to fit, so the header is 0 and the list opens at offset 0 rather than at the selected
    // row.
    for (int i = 0; i < 20; ++i)
        many << offered(600 + i, 100 + i, 10, i == 19);
    auto list = std::make_shared<OrderCouponListData>(keyed(many));
    payment->chooseCouponWithCouponListData(list);
    advance(0.35);
    runUntilIdle();
    // The chooser of the checkout is made once.
    EXPECT_EQ(chooser(*payment), sheet);
    EXPECT_DOUBLE_EQ(sheet->headerHeight(), 0);
    EXPECT_DOUBLE_EQ(sheet->contentOffset().y, 0);
    // Index 20 because the no-coupon entry sits at index 0 ahead of the twenty coupons.
    EXPECT_TRUE(list->couponArray.at(20)->isSelected);
    // Opening the chooser, even twice, asks for no preview by itself.
    EXPECT_EQ(sent("order.preview"), previews);
}

} // namespace
