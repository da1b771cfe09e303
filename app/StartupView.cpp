/*
 * Builds the launch cover: an outer image view showing the launch picture and, over it, an inner
 * image view holding either the new-version tip or the advertisement's image.
 * animateWithStartAnimations must be called once the view is owned by a shared pointer; it
 * installs the tap (and, for the tip, swipe) recognizers, fades the inner view in and, for an
 * advertisement, schedules withdraw after its duration. withdraw zooms the inner view and fades
 * the whole view out, then calls the completion and removes the view. Every callback holds a weak
 * reference, so a released view ends the chain quietly.
 */
#include "app/StartupView.h"

#include "core/StartupContentData.h"
#include "platform/base/dispatch.h"
#include "platform/device/device_info.h"
#include "platform/views/animation.h"
#include "platform/views/gesture.h"
#include "ui/ScreenDirectory.h"

#include <algorithm>

StartupView::StartupView(const ui::Rect& frame, int type, const ui::Color& backgroundColor)
    : ui::ImageView(frame)
    , startUpType(type)
{
    // Screens taller than 500 points get the taller launch picture.
    setImage(ui::Image::named(device::info().screenHeight > 500 ? QStringLiteral("Default-568h") : QStringLiteral("Default")));
    startupImageView = std::make_shared<ui::ImageView>(bounds());
    startupImageView->setUserInteractionEnabled(false);
    if (type == NewVersionTip) {
        startupImageView->setBackgroundColor(backgroundColor);
        startupImageView->setBackgroundColor(ui::Color::rgb255(255, 230, 230));
        startupImageView->setContentMode(ui::ContentMode::ScaleAspectFit);
        startupImageView->setImage(ui::Image::named(QStringLiteral("newVerTip67.png")));
    } else {
        startupImageView->setContentMode(ui::ContentMode::ScaleAspectFill);
    }
    addSubview(startupImageView);
    // Shown at once, over everything: decoded while the start goes on.
    image().decodeAhead();
    startupImageView->image().decodeAhead();
}

void StartupView::setStartupImageInfo(std::shared_ptr<StartupImageInfo> info)
{
    startupImageInfo_ = std::move(info);
    // Only an advertisement takes the info's image; the tip keeps its own picture, and a null info
    // leaves the image as it was.
    if (startUpType == Advertisement && startupImageInfo_)
        startupImageView->setImage(startupImageInfo_->image);
}

void StartupView::animateWithStartAnimations(Block start, Block finish, Completion completion)
{
    finishAnimations_ = std::move(finish);
    completion_ = std::move(completion);
    // Weak, so the recognizers and the delayed block do not keep the view alive.
    std::weak_ptr<StartupView> weak = std::static_pointer_cast<StartupView>(shared_from_this());
    auto tapped = [weak](ui::GestureRecognizer&) {
        if (auto view = weak.lock())
            view->tapStartupView();
    };
    addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>(tapped));
    if (startUpType == NewVersionTip) {
        auto swipe = std::make_shared<ui::SwipeGestureRecognizer>(tapped);
        swipe->direction = ui::SwipeDirection::Right | ui::SwipeDirection::Left;
        addGestureRecognizer(swipe);
    }
    // Taps count only once the fade-in has ended.
    setUserInteractionEnabled(false);
    startupImageView->setAlpha(0);
    ui::animate(kFadeDuration, [&] {
        if (start)
            start();
        startupImageView->setAlpha(1);
    }, [weak](bool) {
        auto view = weak.lock();
        if (!view)
            return;
        view->setUserInteractionEnabled(true);
        if (view->startUpType == Advertisement && view->startupImageInfo_) {
            // The fade-in has already taken one kFadeDuration and the withdrawal takes another: a
            // 5-second advertisement waits 5 − 1.6 = 3.4 s; anything under 1.6 s clamps to 0 and
            // withdraws at once.
            const double delay = view->startupImageInfo_->duration - 2 * kFadeDuration;
            base::after(std::max(0.0, delay), [weak] {
                // A view already taken out of the window is not withdrawn again.
                if (auto v = weak.lock(); v && v->superview())
                    v->withdraw();
            });
        }
    });
}

void StartupView::withdraw()
{
    // Makes a second tap, swipe or the timer harmless once the withdrawal has begun.
    if (hasWithDraw)
        return;
    hasWithDraw = true;
    const double w = width();
    const double h = height();
    std::weak_ptr<StartupView> weak = std::static_pointer_cast<StartupView>(shared_from_this());
    ui::animate(kFadeDuration, [&] {
        // Grows the inner view by half about its centre: for 375×667 the frame becomes origin
        // (−93.75, −166.75), size 562.5×1000.5.
        startupImageView->setFrame({{-w / 4, -h / 4}, {1.5 * w, 1.5 * h}});
        if (finishAnimations_)
            finishAnimations_();
        setAlpha(0);
    }, [weak](bool) {
        auto view = weak.lock();
        if (!view)
            return;
        // The completion is always told true, whatever the animation reports.
        if (view->completion_)
            view->completion_(true);
        view->removeFromSuperview();
    });
}

void StartupView::tapStartupView()
{
    if (startUpType == NewVersionTip) {
        withdraw();
        return;
    }
    // An advertisement without a link ignores taps and leaves only when its timer fires.
    if (startupImageInfo_ && !startupImageInfo_->link.isNull()) {
        const QString link = startupImageInfo_->link;
        withdraw();
        screens::directory().appShell.openAppLink(link, true, false);
    }
}
