#pragma once

#include "ui/TimerLabel.h"

#include "platform/views/button.h"
#include "platform/views/view.h"

#include <QList>

#include <memory>

class QOVACouponView;
class QOVACouponsData;

// The claim button of one coupon: "立即领取" once claiming has started; before
// that "H:mm开抢" with an unseen countdown (claim start under 86401 s away) or
// "未开始"; grey and untouchable "已领取" (2) or "已抢光" (4). Any other status
// keeps the look. The countdown holds the shared tick only while it runs and
// leaves it on the next layout or when the button goes.
class CouponGetButton : public ui::Button, public TimerLabelDelegate {
public:
    // Claim starts at least this far away show "未开始" without a countdown.
    static constexpr qint64 kCountdownLimit = 86401;

    explicit CouponGetButton(const ui::Rect& frame);
    ~CouponGetButton() override;

    void layoutWithCouponsData(const std::shared_ptr<QOVACouponsData>& coupon);

    bool implements(TimerLabelDelegate::Op) const override { return true; }
    void timeUp(TimerLabel& label) override;

    std::shared_ptr<QOVACouponsData> couponsData;
    std::shared_ptr<TimerLabel> timer; // never shown

private:
    void dropCountdown();
};

// The claimable-coupon row: one claim-size ticket per coupon, 70 points
// apart, each with its claim button at the right, clear of the ticket's
// corner ribbon. Laid out again with a new
// list it reuses its tickets and buttons and drops the surplus. A tap claims
// at once ("已领取") and sends "coupon.getCoupon"; the reply confirms, adopts
// the service's status or, on an error, makes the coupon claimable again.
class CouponGetListView : public ui::View {
public:
    // The room a claim button keeps from the ticket's corner ribbon and
    // from the shop and date columns.
    static constexpr double kButtonGap = 4;

    explicit CouponGetListView(const ui::Rect& frame = {});
    ~CouponGetListView() override;

    // Size: (screen width, 70 per coupon); without coupons only the height
    // becomes 0.
    void layOutWithCouponList(const QList<std::shared_ptr<QOVACouponsData>>& coupons);
    void getCoupon(CouponGetButton& button);

    QList<std::shared_ptr<QOVACouponsData>> couponsArray;
    QList<std::shared_ptr<QOVACouponView>> couponViewsArray;
    QList<std::shared_ptr<CouponGetButton>> buttonsArray;

    // Claims one coupon with the road of the row: the button shows the claim
    // at once; `stillShown` says whether the reply may redraw it.
    static void claim(const std::shared_ptr<QOVACouponsData>& coupon, const std::shared_ptr<CouponGetButton>& button,
                      std::function<bool()> stillShown);
};
