#include "promotions/PromotionsInstall.h"

#include "promotions/coupons/CouponGetListView.h"
#include "promotions/coupons/CouponListView.h"
#include "promotions/coupons/CouponListViewController.h"
#include "promotions/coupons/GetShopCouponView.h"
#include "promotions/coupons/SelectCouponTableView.h"
#include "promotions/nightmarket/NightmarketViewController.h"
#include "promotions/shake/ShakeShakeViewController.h"

#include "ui/ScreenDirectory.h"

void installPromotions()
{
    auto& promotions = screens::directory().promotions;

    // My coupons (the cart, goods and outfit detail, the "coupon" link).
    promotions.couponList.fill([]() -> screens::Screen { return std::make_shared<CouponListViewController>(); });

    // A shop's claimable coupons over the key window.
    promotions.shopCouponPopup.fill([](const std::shared_ptr<ShopCouponData>& shop, std::function<void()> claimed) {
        if (!shop)
            return;
        auto popup = std::make_shared<GetShopCouponView>(shop, std::move(claimed));
        popup->popCouponViewInView(nullptr);
    });

    // The checkout's coupon chooser.
    promotions.couponChooser.fill(&couponchooser::present);

    // The claim row under a theme, an outfit row or a broadcast.
    promotions.couponGetListView.fill([](const std::shared_ptr<ui::View>& reuse, double width,
                                         const QList<std::shared_ptr<QOVACouponsData>>& coupons) {
        auto row = std::dynamic_pointer_cast<CouponGetListView>(reuse);
        if (!row)
            row = std::make_shared<CouponGetListView>(ui::Rect{{0, 0}, {width, 0}});
        row->layOutWithCouponList(coupons);
        return std::static_pointer_cast<ui::View>(row);
    });

    // A benefit theme's coupon cards.
    promotions.couponListView.fill(
        [](const std::shared_ptr<ui::View>& reuse, const QList<std::shared_ptr<QOVACouponsData>>& coupons,
           std::function<void(const std::shared_ptr<QOVACouponsData>&)> selected) {
            auto strip = std::dynamic_pointer_cast<CouponListView>(reuse);
            if (!strip)
                strip = std::make_shared<CouponListView>();
            strip->didSelectCouponWithCouponData = std::move(selected);
            strip->layOutWithCouponList(coupons);
            return std::static_pointer_cast<ui::View>(strip);
        });

    // A night market (the "nightmarket" link).
    promotions.nightmarket.fill([](qint64 nightMarketId) -> screens::Screen {
        auto screen = std::make_shared<NightmarketViewController>();
        screen->setNightMarketId(nightMarketId);
        return screen;
    });

    // The shake lottery (the "shake" link, the discovery menu's "优惠摇一摇"),
    // and its animations when the app leaves and comes back.
    promotions.shakeShake.fill([]() -> screens::Screen { return std::make_shared<ShakeShakeViewController>(); });
    promotions.shakeStopAllAnimations.fill(&shakescreen::stopAllAnimations);
    promotions.shakeStartAllAnimations.fill(&shakescreen::startAllAnimations);
}
