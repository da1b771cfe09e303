#pragma once

#include "platform/views/table_view_cell.h"

#include <memory>

namespace ui {
class ImageView;
class Label;
}
class ExpiredMaskView;
class QOVACouponView;
class QOVACouponsData;

// The rows of my coupons: a ticket over a dotted separator (unused, 80 high),
// the same taller with the link text to the order that used it (used, 110)
// and the unused row under the expired cover (expired, 80).
class CouponListUnusedCell : public ui::TableViewCell {
public:
    static constexpr double kHeight = 80;
    explicit CouponListUnusedCell(const QString& reuseIdentifier = QStringLiteral("CouponListUnusedCell"));
    ~CouponListUnusedCell() override;

    void layoutWithCouponData(const std::shared_ptr<QOVACouponsData>& coupon);

    std::shared_ptr<QOVACouponView> couponView;
    std::shared_ptr<ui::ImageView> dotLine;
};

class CouponListUsedCell : public CouponListUnusedCell {
public:
    static constexpr double kHeight = 110;
    CouponListUsedCell();

    std::shared_ptr<ui::Label> orderLinkLabel;
};

class CouponListExpiredCell : public CouponListUnusedCell {
public:
    CouponListExpiredCell();

    std::shared_ptr<ExpiredMaskView> maskView;
};
