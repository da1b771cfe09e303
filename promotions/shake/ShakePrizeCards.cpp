// The shake pop-up's prize cards.

#include "promotions/shake/ShakePrizeCards.h"

#include "promotions/coupons/CouponListViewController.h"
#include "promotions/coupons/QOVACouponView.h"

#include "ui/ScreenDirectory.h"

#include "core/CommonUtils.h"
#include "core/QOVACouponsData.h"
#include "platform/views/button.h"
#include "platform/views/image_view.h"
#include "platform/views/label.h"


// Runs after ShakeCard's styling, so W is the card width. Every vertical place hangs off the
// title: the ticket's top sits 25 below it, and the buttons start 140 below it, 10 apart. For the
// usual card the title spans 40 to 54, so the buttons take 194 to 234 and 244 to 284 of the 300
// height.
ShakePrizeCard::ShakePrizeCard(bool freeOrder)
{
    const double W = width();
    if (freeOrder) {
        // Under the close button, the texts and the ticket.
        freeAwardView = std::make_shared<ui::ImageView>(ui::Rect{{10, 40}, {280, 91.5}});
        freeAwardView->setImage(ui::Image::named(QStringLiteral("shakeDialogFreeAwardbg@2x.png")));
        addSubview(freeAwardView);
    }

    // The 42 × 42 close button sits in the top-right corner, showing the same picture whether
    // pressed or not.
    closeButton = std::make_shared<ui::Button>(ui::Rect{{W - 42, 0}, {42, 42}});
    const ui::Image close = ui::Image::named(QStringLiteral("shakePopViewCloseButton@2x.png"));
    closeButton->setImage(close, ui::ControlStates::Normal);
    closeButton->setImage(close, ui::ControlStates::Highlighted);
    addSubview(closeButton);

    titleLabel = shakecard::addLine(*this, freeOrder ? 35 : 40,
                                    freeOrder ? QStringLiteral("恭喜亲人品大爆发, 获得今日唯一")
                                              : QStringLiteral("哎呦, 运气不错哦~恭喜获得"));
    if (freeOrder)
        secondLabel = shakecard::addLine(*this, titleLabel->bottom() + 3, QStringLiteral("一个免单名额"));

    couponView = QOVACouponView::getShakeCouponView();
    couponView->setCenter(ui::Point{W * 0.5, titleLabel->bottom() + 25 + couponView->height() * 0.5});
    addSubview(couponView);

    okButton = shakecard::addButton(*this, titleLabel->bottom() + 140, QStringLiteral("去看看"), false);
    shareButton = shakecard::addButton(*this, okButton->bottom() + 10, QStringLiteral("告诉好友"), true);

    closeButton->addAction(ui::ControlEvent::TouchUpInside, [this](ui::Control&) { closeButtonAction(); });
    okButton->addAction(ui::ControlEvent::TouchUpInside, [this](ui::Control&) { okButtonAction(); });
    shareButton->addAction(ui::ControlEvent::TouchUpInside, [this](ui::Control&) { shareButtonAction(); });
}

void ShakePrizeCard::closeButtonAction()
{
    // Closing fades the card and does nothing else.
    hideNoAnimation([] {});
}

void ShakePrizeCard::okButtonAction()
{
    hideNoAnimation([] {
        // The coupon list is pushed only after the card has faded.
        screens::directory().appShell.pushViewController(std::make_shared<CouponListViewController>());
    });
}

QString ShakePrizeCard::shareText() const
{
    // Without a ticket or its data, the amount reads 0; a ticket worth 5 gives "…5元…".
    const int price = couponView && couponView->couponsData ? couponView->couponsData->price : 0;
    return QStringLiteral("哈哈, 我摇到一个%1元优惠券, 你也来试试吧").arg(price);
}

void ShakePrizeCard::shareButtonAction()
{
    // The amount is the ticket's at the moment of the share.
    const QString text = shareText();
    const QString link = shareLink;
    hideNoAnimation([text, link] { shareShakeToMoments(13, text, link); });
}

QString ShakeFreeCoupon::shareText() const
{
    return QStringLiteral("哈哈, 今天人品大爆发, 获得一个免单大奖, 你也来试试吧");
}
