#pragma once

#include "platform/views/table_view.h"
#include "platform/views/table_view_cell.h"
#include "platform/views/view.h"
#include "platform/views/window.h"

#include <functional>
#include <memory>

namespace ui {
class Button;
class Label;
}
class DaShesLine;
class QOVACouponsData;
class ShopCouponData;
class TouchAbleTableView;

// One claimable coupon of a shop in the pop-up: its title and a pink
// "立即领取" that turns grey "已领取" (or "已抢光") once claimed.
class GetShopCouponCell : public ui::TableViewCell {
public:
    static constexpr double kHeight = 60;
    GetShopCouponCell();

    void layoutCellWithCouponsData(const std::shared_ptr<QOVACouponsData>& coupon);
    // Claims the coupon shown (claimable ones only).
    void getCoupon();

    std::shared_ptr<DaShesLine> separator;
    std::shared_ptr<ui::Label> couponInfoLabel;
    std::shared_ptr<ui::Button> couponGetButton;
    std::shared_ptr<QOVACouponsData> couponsData;
    std::shared_ptr<ShopCouponData> shopCouponData;
    // Runs after a claim the service confirmed.
    std::function<void()> claimed;
};

// "店铺优惠": a sheet of one shop's claimable coupons that slides up over a
// dimmed screen, centred when its rows fit, else 100 points from the top
// and the bottom with its list scrolling. Only its close button closes it
// (or another screen opened from elsewhere).
// A claim the service answered drops the shop's cached coupons; a confirmed
// one counts one more valid coupon and tells `claimed`.
class GetShopCouponView : public ui::View,
                          public ui::TableViewDataSource,
                          public ui::TableViewDelegate,
                          public ui::ScreenOverlay {
public:
    static constexpr double kTitleHeight = 45;
    static constexpr double kMinimumMargin = 100;

    GetShopCouponView(std::shared_ptr<ShopCouponData> shopCouponData, std::function<void()> claimed);
    ~GetShopCouponView() override;

    // The margin above and below the sheet for `coupons` rows in a pop-up
    // `height` high.
    static double marginFor(double height, qsizetype coupons);

    // Into `view`, or the key window when null.
    void popCouponViewInView(const std::shared_ptr<ui::View>& view);
    void closeGetShopCouponView();
    // Another screen opened from elsewhere: gone at once.
    void closeForNewScreen() override { removeFromSuperview(); }

    std::shared_ptr<ShopCouponData> shopCouponData;
    std::function<void()> claimed;
    std::shared_ptr<ui::View> titleView;
    std::shared_ptr<ui::Button> closeButton;
    std::shared_ptr<TouchAbleTableView> tableView;

    bool implements(ui::TableViewDataSource::Op) const override { return false; }
    bool implements(ui::ScrollViewDelegate::Op) const override { return false; }
    bool implements(ui::TableViewDelegate::Op op) const override;
    int numberOfRowsInSection(ui::TableView& table, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, ui::IndexPath path) override;
    double heightForHeaderInSection(ui::TableView& table, int section) override;
    std::shared_ptr<ui::View> viewForHeaderInSection(ui::TableView& table, int section) override;

private:
    void build();
    bool built_ = false;
};
