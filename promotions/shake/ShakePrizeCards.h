#pragma once

// The prize cards of the shake pop-up: a won coupon as a ticket, with a close
// button, "去看看" (my coupons) and "告诉好友" (share the win). Pop types 1 to
// 3 show the same card; type 4, the day's free order, has its own texts, a
// picture behind the ticket and a share text without an amount.

#include "promotions/shake/ShakePopView.h"

class QOVACouponView;
namespace ui {
class ImageView;
}

class ShakePrizeCard : public ShakeCard {
public:
    void closeButtonAction();
    // Opens my coupons once the card has faded.
    void okButtonAction();
    // Shares the win (kind 13) once the card has faded.
    void shareButtonAction();
    // The share text for the coupon the ticket holds.
    virtual QString shareText() const;

    QString shareLink;
    std::shared_ptr<QOVACouponView> couponView;
    std::shared_ptr<ui::Button> closeButton;
    std::shared_ptr<ui::Label> titleLabel;
    std::shared_ptr<ui::Button> okButton;
    std::shared_ptr<ui::Button> shareButton;
    // The free-order card's picture behind the ticket and its second line.
    std::shared_ptr<ui::ImageView> freeAwardView;
    std::shared_ptr<ui::Label> secondLabel;

protected:
    // Builds the card; `freeOrder` for the free-order look.
    explicit ShakePrizeCard(bool freeOrder);
};

class ShakePriceNineFive : public ShakePrizeCard {
public:
    static std::shared_ptr<ShakePriceNineFive> getDefaultOne() { return std::make_shared<ShakePriceNineFive>(); }
    ShakePriceNineFive()
        : ShakePrizeCard(false)
    {
    }
};

class ShakePriceNine : public ShakePrizeCard {
public:
    static std::shared_ptr<ShakePriceNine> getDefaultOne() { return std::make_shared<ShakePriceNine>(); }
    ShakePriceNine()
        : ShakePrizeCard(false)
    {
    }
};

class ShakeCashCoupon : public ShakePrizeCard {
public:
    static std::shared_ptr<ShakeCashCoupon> getDefaultOne() { return std::make_shared<ShakeCashCoupon>(); }
    ShakeCashCoupon()
        : ShakePrizeCard(false)
    {
    }
};

class ShakeFreeCoupon : public ShakePrizeCard {
public:
    static std::shared_ptr<ShakeFreeCoupon> getDefaultOne() { return std::make_shared<ShakeFreeCoupon>(); }
    ShakeFreeCoupon()
        : ShakePrizeCard(true)
    {
    }
    QString shareText() const override;
};
