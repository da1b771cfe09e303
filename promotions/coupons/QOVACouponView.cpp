// The coupon ticket and the expired cover laid over it.

#include "promotions/coupons/QOVACouponView.h"

#include "promotions/coupons/CouponStyle.h"

#include "core/CommonUtils.h"
#include "core/QOVACouponsData.h"
#include "platform/views/font.h"
#include "platform/views/image.h"
#include "platform/views/image_view.h"
#include "platform/views/label.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

std::shared_ptr<ui::Label> whiteLabel(const ui::Rect& frame, double fontSize, const QString& text)
{
    auto label = std::make_shared<ui::Label>(frame);
    label->setFont(ui::Font::systemFont(fontSize));
    label->setTextColor(ui::Color::white());
    label->setBackgroundColor(ui::Color::clear());
    label->setTextAlignment(ui::TextAlignment::Left);
    label->setText(text);
    return label;
}

} // namespace

QOVACouponView::QOVACouponView(const ui::Rect& frame)
    : ui::View(frame)
{
    // Clipping cuts the corner picture off at the ticket's bottom edge, because the picture is 76
    // points high and the ticket is 70.
    setClipsToBounds(true);
    // The view itself stays clear, so only the outline that draw fills takes colour and the cut
    // corners show what lies beneath.
    setBackgroundColor(ui::Color::clear());

    priceLabel = whiteLabel({{10, 18}, {90, 21}}, 21, QStringLiteral("￥50"));
    addSubview(priceLabel);
    // The condition line sits 2 points right of the amount and 4 points below it; the amount's
    // bottom is 18 + 21 = 39, so this line starts at y 43.
    conditionLabel = whiteLabel({{priceLabel->left() + 2, priceLabel->bottom() + 4}, {90, 11}}, 11,
                                QStringLiteral("无限制使用"));
    addSubview(conditionLabel);
    usernameLabel = whiteLabel({{105, 22}, {130, 14}}, 14, QStringLiteral("全场通用"));
    addSubview(usernameLabel);
    // The dates sit 6 points under the shop name: 22 + 14 + 6 puts them at y 42.
    timeLabel = whiteLabel({{usernameLabel->left(), usernameLabel->bottom() + 6}, {135, 11}}, 11,
                           QStringLiteral("2014.06.28 - 2014.07.28"));
    addSubview(timeLabel);
    // The expiry mark is 42 × 20 at y 0, at the head of the right-hand column and above the shop
    // name at y 22.
    willExpiredView = std::make_shared<ui::ImageView>(ui::Rect{{usernameLabel->left(), 0}, {42, 20}});
    willExpiredView->setImage(ui::Image::named(QStringLiteral("couponExpiredTip.png")));
    addSubview(willExpiredView);
    // The corner picture's ribbon runs across its own top-right corner, so
    // the picture sits flush in the ticket's top-right corner: the ribbon
    // and its word show whole (only the picture's empty bottom rows pass the
    // ticket's 70 points). Placed from the width at construction; a later
    // resize leaves it.
    couponTipView = std::make_shared<ui::ImageView>(ui::Rect{{width() - kCornerSize, 0}, {kCornerSize, kCornerSize}});
    couponTipView->setImage(ui::Image::named(QStringLiteral("couponDaijinTip.png")));
    addSubview(couponTipView);
}

QOVACouponView::~QOVACouponView() = default;

std::shared_ptr<QOVACouponView> QOVACouponView::getShakeCouponView()
{
    // On this 250-point ticket the constructor puts the corner picture at x 250 − 76 = 174.
    auto ticket = std::make_shared<QOVACouponView>(ui::Rect{{0, 0}, {250, 70}});
    ticket->resizeToShakeCouponView();
    return ticket;
}

void QOVACouponView::resizeToShakeCouponView()
{
    // Only the right-hand column moves; the amount and its condition keep x 10 and 12.
    usernameLabel->setLeft(98);
    timeLabel->setLeft(usernameLabel->left());
    willExpiredView->setLeft(usernameLabel->left());
}

void QOVACouponView::resizeForGetCouponViewWithWidth(double w)
{
    // For a width of 300 the amount moves to x 8, its condition to x 10, and the shop and date
    // column to x 85.
    priceLabel->setLeft(w * 8 / 300);
    conditionLabel->setLeft(priceLabel->left() + 2);
    usernameLabel->setLeft(w * 85 / 300);
    timeLabel->setLeft(usernameLabel->left());
}

void QOVACouponView::layoutWithCouponData(const std::shared_ptr<QOVACouponsData>& coupon)
{
    // The coupon is kept for draw, which takes the colour from it, so a redraw is requested here.
    couponsData = coupon;
    setNeedsDisplay();
    // With no coupon, a default-built one goes through the same steps, so every label and picture
    // is still rewritten.
    const QOVACouponsData none;
    const QOVACouponsData& c = coupon ? *coupon : none;
    priceLabel->setText(QStringLiteral("￥%1").arg(c.price));
    // A reachPrice of 0 means no threshold; a reachPrice of 100 reads "满100元使用".
    conditionLabel->setText(c.reachPrice != 0 ? QStringLiteral("满%1元使用").arg(c.reachPrice)
                                              : QStringLiteral("无限制使用"));
    // Only the shop's id decides: a shop coupon without a name shows none.
    usernameLabel->setText(c.userId != 0 ? c.username : QStringLiteral("全场通用"));
    timeLabel->setText(QStringLiteral("%1 - %2").arg(CommonUtils::calenderStringFromDateInterval(c.startTime),
                                                    CommonUtils::calenderStringFromDateInterval(c.endTime)));
    willExpiredView->setHidden(!c.willExpired);
    // The picture follows the same test as ticketColor: a threshold coupon gets the orange ticket
    // and one picture, any other coupon gets the pink ticket and the other.
    couponTipView->setImage(ui::Image::named(c.reachPrice != 0 ? QStringLiteral("couponYouhuiTip.png")
                                                               : QStringLiteral("couponDaijinTip.png")));
}

double QOVACouponView::rightClearOfRibbon(double top) const
{
    // Example on a 250-point ticket: the picture ends at 250 and kRibbonReach is 53.2, so a piece
    // at top 0 may reach 196.8 and one at top 20 may reach 216.8; from top 53.2 down the limit is
    // clamped to the full width.
    const double corner = couponTipView->frame().maxX();
    return std::min(width(), corner - kRibbonReach + std::max(0.0, top - couponTipView->top()));
}

QPainterPath QOVACouponView::cutCornerPath(const ui::Rect& r)
{
    // The outline starts 12 points below the top-left corner and runs down, along the bottom, up
    // and back along the top, cutting each corner at 45° across 12 points.
    const double x = r.minX(), y = r.minY(), w = r.width(), h = r.height();
    QPainterPath path;
    path.moveTo(x, y + 12);
    path.lineTo(x, y + h - 12);
    path.lineTo(x + 12, y + h);
    path.lineTo(x + w - 12, y + h);
    path.lineTo(x + w, y + h - 12);
    path.lineTo(x + w, y + 12);
    path.lineTo(x + w - 12, y);
    path.lineTo(x + 12, y);
    path.closeSubpath();
    return path;
}

ui::Color QOVACouponView::ticketColor(const QOVACouponsData* coupon)
{
    return coupon && coupon->reachPrice != 0 ? couponstyle::kOrange : couponstyle::kPink;
}

void QOVACouponView::draw(QPainter& painter, const ui::Rect&)
{
    // save and restore keep the antialiasing hint from staying on the shared painter for later
    // views.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.fillPath(cutCornerPath(bounds()), ticketColor(couponsData.get()).toQColor());
    painter.restore();
}

ExpiredMaskView::ExpiredMaskView(const ui::Rect& frame)
    : ui::View(frame)
{
    setBackgroundColor(ui::Color::clear());
    // A small stamp at the ticket's right end, clear of the shop name and
    // the dates (their labels end 240 points in), over the corner picture.
    label = std::make_shared<ui::Label>(ui::Rect{{width() - 57, 21}, {54, 28}});
    label->setFont(ui::Font::systemFont(15));
    label->setTextColor(ui::Color::white());
    label->setTextAlignment(ui::TextAlignment::Center);
    label->setBackgroundColor(ui::Color::clear());
    label->setText(QStringLiteral("已过期"));
    // The white 1-point layer border draws the stamp's frame.
    label->layer().setBorderWidth(1);
    label->layer().setBorderColor(ui::Color::white());
    addSubview(label);
}

void ExpiredMaskView::draw(QPainter& painter, const ui::Rect&)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    // The cover uses the ticket's own outline, so it darkens the ticket exactly and leaves the cut
    // corners clear.
    painter.fillPath(QOVACouponView::cutCornerPath(bounds()), ui::Color::black().withAlpha(0.3).toQColor());
    painter.restore();
}
