// The claimable-coupon row and its claim buttons.

#include "promotions/coupons/CouponGetListView.h"

#include "promotions/coupons/CouponStyle.h"
#include "promotions/coupons/QOVACouponView.h"

#include "api/QOVADotNetAPIManager.h"
#include "core/CommonUtils.h"
#include "core/QOVACouponsData.h"
#include "platform/base/dispatch.h"
#include "platform/base/run_loop.h"
#include "platform/device/device_info.h"
#include "platform/views/font.h"
#include "platform/views/image.h"
#include "platform/views/image_view.h"
#include "platform/views/label.h"

#include <algorithm>
#include <cmath>

// Claim button --------------------------------------------------------------------

CouponGetButton::CouponGetButton(const ui::Rect& frame)
    : ui::Button(frame)
{
}

// Clears the countdown's delegate before the button goes away, so a later tick of that countdown
// does not reach this button.
CouponGetButton::~CouponGetButton()
{
    dropCountdown();
}

// Does nothing when no countdown runs. The delegate is cleared before the timer is released, so a
// tick after this point no longer calls timeUp on this button.
void CouponGetButton::dropCountdown()
{
    if (!timer)
        return;
    timer->delegate.reset();
    timer.reset(); // leaves the shared tick
}

// A reused button drops the previous coupon's countdown first. A null coupon then leaves the
// earlier look in place.
void CouponGetButton::layoutWithCouponsData(const std::shared_ptr<QOVACouponsData>& coupon)
{
    couponsData = coupon;
    dropCountdown();
    if (!coupon)
        return;
    // The bounds are read once, so each state's background image is drawn at the button's current
    // size.
    const ui::Size size = bounds().size;
    auto look = [this, size](bool touchable, const ui::Color& background, const ui::Color& titleColor,
                             const QString& title) {
        setUserInteractionEnabled(touchable);
        setBackgroundImage(CommonUtils::imageFromColor(background, size), ui::ControlStates::Normal);
        setTitleColor(titleColor, ui::ControlStates::Normal);
        setTitle(title, ui::ControlStates::Normal);
    };
    switch (coupon->status) {
    case QOVACouponsData::Claimable: {
        if (coupon->isStarted()) {
            look(true, ui::Color::white(), couponstyle::kPink, QStringLiteral("立即领取"));
            break;
        }
        // Whole seconds until claiming opens. For example, a destination of 1000 at a current time
        // of 940.7 floors to 940 and gives 60. If that is below kCountdownLimit, the button shows
        // the start time and a countdown runs; otherwise it reads "未开始".
        const qint64 away = qint64(coupon->captureDestinationTime) - qint64(std::floor(base::now()));
        if (away < kCountdownLimit) {
            look(true, ui::Color::white(1, 0.8), couponstyle::kPink,
                 QStringLiteral("%1开抢").arg(CommonUtils::dateHHMMStringFromDateInterval(coupon->captureTime)));
            // This button becomes the countdown's delegate, so timeUp runs at
            // captureDestinationTime and the button is laid out again from the same coupon.
            timer = std::make_shared<TimerLabel>();
            timer->delegate = std::static_pointer_cast<CouponGetButton>(shared_from_this());
            timer->setDestinationTime(coupon->captureDestinationTime);
        } else {
            look(true, ui::Color::white(1, 0.8), couponstyle::kPink, QStringLiteral("未开始"));
        }
        break;
    }
    case QOVACouponsData::Claimed:
        look(false, couponstyle::kGreyButton, ui::Color::white(), QStringLiteral("已领取"));
        break;
    case QOVACouponsData::NoneLeft:
        look(false, couponstyle::kGreyButton, ui::Color::white(), QStringLiteral("已抢光"));
        break;
    // Any other status changes nothing here, so touchability, colours and title stay as they were.
    default:
        break; // no look of its own
    }
}

// The timer is moved out so the re-layout's dropCountdown finds nothing to drop. The empty
// main-thread closure holds the last reference, so the label is freed on a later run-loop turn and
// not while its own tick is still calling into here.
void CouponGetButton::timeUp(TimerLabel&)
{
    // The countdown is still running its own tick: let it go on a later turn.
    if (timer) {
        std::shared_ptr<TimerLabel> spent = std::move(timer);
        spent->delegate.reset();
        base::onMain([spent] {});
    }
    layoutWithCouponsData(couponsData);
}

// Row -----------------------------------------------------------------------------

CouponGetListView::CouponGetListView(const ui::Rect& frame)
    : ui::View(frame)
{
}

CouponGetListView::~CouponGetListView() = default;

// Surplus tickets and buttons are removed from the end, rows that already exist are reused in
// place, and missing ones are created. Slot i always pairs ticket i with button i.
void CouponGetListView::layOutWithCouponList(const QList<std::shared_ptr<QOVACouponsData>>& coupons)
{
    couponsArray = coupons;
    const qsizetype n = coupons.size();
    while (buttonsArray.size() > n) {
        buttonsArray.last()->removeFromSuperview();
        buttonsArray.removeLast();
    }
    while (couponViewsArray.size() > n) {
        couponViewsArray.last()->removeFromSuperview();
        couponViewsArray.removeLast();
    }
    const double rowWidth = width();
    // Button actions hold the row weakly, so a button never keeps its row alive.
    std::weak_ptr<CouponGetListView> weak = std::static_pointer_cast<CouponGetListView>(shared_from_this());
    for (qsizetype i = 0; i < n; ++i) {
        std::shared_ptr<QOVACouponView> ticket;
        if (i < couponViewsArray.size()) {
            ticket = couponViewsArray.at(i);
        } else {
            ticket = std::make_shared<QOVACouponView>(ui::Rect{{10, 0}, {rowWidth - 20, 70}});
            ticket->resizeForGetCouponViewWithWidth(ticket->width());
            couponViewsArray << ticket;
            addSubview(ticket);
            // Only tickets after the first get the dotted separator along their top edge.
            if (i > 0) {
                auto dots = std::make_shared<ui::ImageView>(
                    ui::Rect{{14, 0}, {ticket->width() - 28, couponstyle::hairline()}});
                dots->setImage(ui::Image::named(QStringLiteral("whiteDottedLine@2x.png")).resizable({}, ui::ResizingMode::Stretch));
                ticket->addSubview(dots);
            }
        }
        std::shared_ptr<CouponGetButton> button;
        if (i < buttonsArray.size()) {
            button = buttonsArray.at(i);
        } else {
            // A button's tag is set once, to its slot index, and never changes because slots are
            // only trimmed from the end. getCoupon reads that tag back.
            button = std::make_shared<CouponGetButton>(ui::Rect{{0, 21}, {70, 28}});
            button->setTag(int(i));
            button->layer().setCornerRadius(9);
            button->setClipsToBounds(true);
            button->titleLabel()->setFont(ui::Font::systemFont(12));
            button->addAction(ui::ControlEvent::TouchUpInside, [weak](ui::Control& control) {
                if (auto self = weak.lock())
                    self->getCoupon(static_cast<CouponGetButton&>(control));
            });
            // At the ticket's right end, short of its corner ribbon; the shop
            // and date columns end before the button.
            button->setLeft(std::min(ticket->width() * 29 / 30, ticket->rightClearOfRibbon(button->top()) - kButtonGap)
                            - button->width());
            // The shop and date columns can only shrink, never widen, so that they stop kButtonGap
            // short of the button's left edge.
            for (const auto& column : {ticket->usernameLabel, ticket->timeLabel})
                column->setWidth(std::min(column->width(), button->left() - kButtonGap - column->left()));
            buttonsArray << button;
            ticket->addSubview(button);
        }
        button->layoutWithCouponsData(coupons.at(i));
        // Tickets stack 70 high, so slot 2 sits at y 140.
        ticket->setOrigin({10, 70.0 * double(i)});
        ticket->layoutWithCouponData(coupons.at(i));
    }
    // Three coupons give a height of 210. An empty list collapses to height 0 and keeps the width.
    if (n > 0)
        setSize({device::info().screenWidth, 70.0 * double(n)});
    else
        setHeight(0);
}

// The tag is checked against both current arrays, because the list may have been laid out again
// since the tap.
void CouponGetListView::getCoupon(CouponGetButton& sender)
{
    const int index = sender.tag();
    if (index < 0 || index >= couponsArray.size() || index >= buttonsArray.size())
        return;
    const auto coupon = couponsArray.at(index);
    const auto button = buttonsArray.at(index);
    if (!coupon || coupon->status != QOVACouponsData::Claimable)
        return;
    // A claimable coupon whose start time has not come only shows a tip.
    if (!coupon->isStarted()) {
        CommonUtils::popTipWithMessage(QStringLiteral("亲,还没到开始领取时间哟!"));
        return;
    }
    std::weak_ptr<CouponGetListView> weak = std::static_pointer_cast<CouponGetListView>(shared_from_this());
    const qint64 definitionId = coupon->definitionId;
    // The reply may arrive after the row has been reused for another list. The check compares the
    // definitionId at the same slot. When the row itself is gone it answers true, and the button,
    // held by the closure, is still updated.
    claim(coupon, button, [weak, index, definitionId] {
        auto row = weak.lock();
        if (!row)
            return true;
        return index < row->couponsArray.size() && row->couponsArray.at(index)
            && row->couponsArray.at(index)->definitionId == definitionId;
    });
}

// The claim is optimistic: the coupon is marked Claimed and the button greys out and disables
// before the request is sent.
void CouponGetListView::claim(const std::shared_ptr<QOVACouponsData>& coupon,
                              const std::shared_ptr<CouponGetButton>& button, std::function<bool()> stillShown)
{
    coupon->status = QOVACouponsData::Claimed;
    button->layoutWithCouponsData(coupon);
    QOVADotNetAPIManager::getCouponWithDefinitionId(
        coupon->definitionId, [coupon, button, stillShown](int status, const std::optional<net::Error>& error) {
            if (!error && status == QOVACouponsData::Claimed) {
                CommonUtils::popTipWithMessage(QStringLiteral("领取成功"));
                return;
            }
            // A network error puts the coupon back to Claimable. Any other reply adopts the status
            // the server returned.
            if (error) {
                CommonUtils::popTipWithMessage(error->message);
                coupon->status = QOVACouponsData::Claimable;
            } else {
                CommonUtils::popTipWithMessage(QStringLiteral("领取失败"));
                coupon->status = status;
            }
            // The button is redrawn only if its slot still shows this coupon, so a reused slot is
            // not overwritten with a stale coupon.
            if (stillShown())
                button->layoutWithCouponsData(coupon);
        });
}
