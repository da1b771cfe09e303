// The benefit theme's coupon strip and its cards.

#include "promotions/coupons/CouponListView.h"

#include "core/CommonUtils.h"
#include "core/QOVACouponsData.h"
#include "platform/device/device_info.h"
#include "platform/views/font.h"
#include "platform/views/image.h"
#include "platform/views/label.h"

#include <cmath>

namespace {

std::shared_ptr<ui::Label> cardLabel(const ui::Rect& frame, double size)
{
    auto label = std::make_shared<ui::Label>(frame);
    label->setBackgroundColor(ui::Color::clear());
    label->setFont(ui::Font::boldSystemFont(size));
    label->setTextColor(ui::Color::white());
    return label;
}

} // namespace

CouponButton::CouponButton()
    : ui::Button(ui::Rect{{0, 0}, {299, 80}})
{
}

std::shared_ptr<CouponButton> CouponButton::couponButtonWithType(int)
{
    auto card = std::make_shared<CouponButton>();
    auto requirement = cardLabel({{10, 5}, {100, 15}}, 9);
    card->addSubview(requirement);
    auto currency = cardLabel({{50, requirement->bottom() + 11}, {20, 25}}, 25);
    currency->setText(QStringLiteral("￥"));
    card->addSubview(currency);
    // 35 points high at 38 points the digits would be cut: the label is as
    // tall as the line, centred where the 35-point one would be.
    const double lineHeight = std::ceil(ui::Font::boldSystemFont(38).lineHeight());
    auto price = cardLabel({{currency->right(), requirement->bottom() + 1 + (35 - lineHeight) / 2}, {100, lineHeight}}, 38);
    card->addSubview(price);
    // The period below the amount's line, clear of the card's bottom edge
    // and rounded corners, as wide as the card's inside (a whole date span
    // at 9 points takes some 150 of it).
    auto period = cardLabel({{10, card->height() - 17}, {card->width() - 20, 12}}, 9);
    card->addSubview(period);
    card->requirementLabel = requirement;
    card->priceLabel = price;
    card->periodLabel = period;
    return card;
}

ui::Color CouponButton::periodColour(unsigned index)
{
    // A dark shade of each card's own colour (pink, amber, turquoise): small
    // text on it keeps a contrast of 4.5 or more.
    switch (index % 3) {
    case 0: return ui::Color::rgb255(100, 16, 52);
    case 1: return ui::Color::rgb255(110, 60, 0);
    default: return ui::Color::rgb255(0, 85, 88);
    }
}

void CouponButton::layoutButtonWithCouponsData(const std::shared_ptr<QOVACouponsData>& coupon, unsigned index)
{
    couponsData = coupon;
    const unsigned k = index % 3;
    setBackgroundImage(ui::Image::named(QStringLiteral("coupon_%1.png").arg(k + 1)), ui::ControlStates::Normal);
    const QOVACouponsData none;
    const QOVACouponsData& c = coupon ? *coupon : none;
    if (auto label = requirementLabel.lock())
        label->setText(QStringLiteral("满%1元使用").arg(c.reachPrice));
    if (auto label = priceLabel.lock())
        label->setText(QString::number(c.favorablePrice));
    if (auto label = periodLabel.lock()) {
        label->setTextColor(periodColour(index));
        label->setText(QStringLiteral("有效日期:%1-%2").arg(CommonUtils::dateYYYYHHMMStringFromDateInterval(c.startTime),
                                                         CommonUtils::dateYYYYHHMMStringFromDateInterval(c.endTime)));
    }
}

CouponListView::CouponListView()
    : ui::View(ui::Rect{})
{
}

void CouponListView::layOutWithCouponList(const QList<std::shared_ptr<QOVACouponsData>>& coupons)
{
    const qsizetype n = coupons.size();
    while (couponButtonArray.size() > n) {
        couponButtonArray.last()->removeFromSuperview();
        couponButtonArray.removeLast();
    }
    for (qsizetype i = 0; i < n; ++i) {
        std::shared_ptr<CouponButton> card;
        if (i < couponButtonArray.size()) {
            card = couponButtonArray.at(i);
        } else {
            card = CouponButton::couponButtonWithType(0);
            couponButtonArray << card;
            addSubview(card);
            std::weak_ptr<CouponListView> weak = std::static_pointer_cast<CouponListView>(shared_from_this());
            card->addAction(ui::ControlEvent::TouchUpInside, [weak](ui::Control& sender) {
                if (auto self = weak.lock())
                    self->tapTheCouponImageButton(sender);
            });
        }
        card->setOrigin({10, 85.0 * double(i) + 10});
        card->layoutButtonWithCouponsData(coupons.at(i), unsigned(i));
    }
    if (n > 0)
        setSize({device::info().screenWidth, 85.0 * double(n) + 15});
    else
        setHeight(0);
}

void CouponListView::tapTheCouponImageButton(ui::Control& sender)
{
    auto* card = dynamic_cast<CouponButton*>(&sender);
    if (!card || !card->couponsData || !didSelectCouponWithCouponData)
        return;
    didSelectCouponWithCouponData(card->couponsData);
}
