#pragma once

#include "platform/views/color.h"
#include "platform/views/view.h"

#include <QPainterPath>

#include <memory>

namespace ui {
class ImageView;
class Label;
}
class QOVACouponsData;

// One coupon drawn as a ticket 70 points high with its four corners cut off:
// orange for a coupon with a spending threshold, pink otherwise (also with no
// coupon). The amount and its condition stand on the left; the shop ("全场通用"
// for a coupon valid everywhere) and the validity dates on the right; an
// expiry mark for a coupon about to expire and a corner picture telling a
// discount from a voucher. Every layoutWithCouponData rewrites every part.
class QOVACouponView : public ui::View {
public:
    // The list size: the text columns at x 10 and 105.
    explicit QOVACouponView(const ui::Rect& frame);
    ~QOVACouponView() override;

    // A new 250 × 70 ticket in the shake size.
    static std::shared_ptr<QOVACouponView> getShakeCouponView();
    // The shop and date column (and the expiry mark) at x 98.
    void resizeToShakeCouponView();
    // The claim-row size for a ticket `width` wide: columns at width·8/300
    // and width·85/300; the expiry mark stays where it is.
    void resizeForGetCouponViewWithWidth(double width);

    void layoutWithCouponData(const std::shared_ptr<QOVACouponsData>& coupon);

    // The ticket's outline within `rect`: corners cut 12 points along each edge.
    static QPainterPath cutCornerPath(const ui::Rect& rect);
    // The ticket's colour for a coupon (none: pink).
    static ui::Color ticketColor(const QOVACouponsData* coupon);

    void draw(QPainter& painter, const ui::Rect& rect) override;

    std::shared_ptr<QOVACouponsData> couponsData;
    std::shared_ptr<ui::Label> priceLabel;
    std::shared_ptr<ui::Label> conditionLabel;
    std::shared_ptr<ui::Label> usernameLabel;
    std::shared_ptr<ui::Label> timeLabel;
    std::shared_ptr<ui::ImageView> willExpiredView;
    std::shared_ptr<ui::ImageView> couponTipView;
    // The corner picture's side.
    static constexpr double kCornerSize = 76;
    // The corner picture's ribbon fills the top-right triangle of the
    // picture whose sides run this far along its top and right edges.
    static constexpr double kRibbonReach = kCornerSize * 0.7;
    // How far right a piece laid on the ticket, its top `top` points down,
    // may reach and leave the corner ribbon whole: the ribbon's edge runs
    // down and to the right, so a lower piece may reach further.
    double rightClearOfRibbon(double top) const;
};

// The dark cover of an expired ticket: the ticket's outline in black at 30 %
// with a framed "已过期" in its middle.
class ExpiredMaskView : public ui::View {
public:
    explicit ExpiredMaskView(const ui::Rect& frame);
    void draw(QPainter& painter, const ui::Rect& rect) override;

    std::shared_ptr<ui::Label> label;
};
