// The three rows of my coupons.

#include "promotions/coupons/CouponListCells.h"

#include "promotions/coupons/CouponStyle.h"
#include "promotions/coupons/QOVACouponView.h"

#include "platform/device/device_info.h"
#include "platform/views/font.h"
#include "platform/views/image.h"
#include "platform/views/image_view.h"
#include "platform/views/label.h"

CouponListUnusedCell::CouponListUnusedCell(const QString& reuseIdentifier)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, reuseIdentifier)
{
    const double W = device::info().screenWidth;
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    couponView = std::make_shared<QOVACouponView>(ui::Rect{{10, 4}, {W - 20, 70}});
    contentView()->addSubview(couponView);
    dotLine = std::make_shared<ui::ImageView>(ui::Rect{{0, 79}, {W, 1}});
    dotLine->setImage(ui::Image::named(QStringLiteral("dotted line@2x.png")));
    contentView()->addSubview(dotLine);
}

CouponListUnusedCell::~CouponListUnusedCell() = default;

void CouponListUnusedCell::layoutWithCouponData(const std::shared_ptr<QOVACouponsData>& coupon)
{
    couponView->layoutWithCouponData(coupon);
}

CouponListUsedCell::CouponListUsedCell()
    : CouponListUnusedCell(QStringLiteral("CouponListUsedCell"))
{
    const double W = device::info().screenWidth;
    couponView->setTop(10);
    dotLine->setTop(109);
    orderLinkLabel = std::make_shared<ui::Label>(ui::Rect{{W - 110, 88}, {96, 12}});
    orderLinkLabel->setFont(ui::Font::systemFont(12));
    orderLinkLabel->setTextColor(couponstyle::kPink);
    orderLinkLabel->setBackgroundColor(ui::Color::clear());
    orderLinkLabel->setText(QStringLiteral("查看使用的订单＞"));
    contentView()->addSubview(orderLinkLabel);
}

CouponListExpiredCell::CouponListExpiredCell()
    : CouponListUnusedCell(QStringLiteral("CouponListExpiredCell"))
{
    maskView = std::make_shared<ExpiredMaskView>(couponView->frame());
    contentView()->addSubview(maskView);
}
