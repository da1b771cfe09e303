#pragma once

#include "platform/views/button.h"
#include "platform/views/view.h"

#include <QList>

#include <functional>
#include <memory>

namespace ui {
class Label;
}
class QOVACouponsData;

// One card of a benefit theme's coupon strip, 299 × 80: the threshold, the
// amount taken off in large type and the validity period, on one of three
// card pictures chosen by its position.
class CouponButton : public ui::Button {
public:
    static std::shared_ptr<CouponButton> couponButtonWithType(int type);
    CouponButton();

    void layoutButtonWithCouponsData(const std::shared_ptr<QOVACouponsData>& coupon, unsigned index);
    // The period's colour of a position: readable on that position's card.
    static ui::Color periodColour(unsigned index);

    std::shared_ptr<QOVACouponsData> couponsData;
    std::weak_ptr<ui::Label> requirementLabel;
    std::weak_ptr<ui::Label> priceLabel;
    std::weak_ptr<ui::Label> periodLabel;
};

// A benefit theme's column of coupon cards, 85 points apart from y 10. It
// reuses its cards when laid out again and hands a tapped card's coupon to
// its listener; it claims nothing itself.
class CouponListView : public ui::View {
public:
    CouponListView();

    // Size: (screen width, 85 per coupon + 15); without coupons the height
    // becomes 0.
    void layOutWithCouponList(const QList<std::shared_ptr<QOVACouponsData>>& coupons);
    void tapTheCouponImageButton(ui::Control& sender);

    QList<std::shared_ptr<CouponButton>> couponButtonArray;
    // Hears a tapped card's coupon; may be empty.
    std::function<void(const std::shared_ptr<QOVACouponsData>& coupon)> didSelectCouponWithCouponData;
};
