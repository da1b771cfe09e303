/*
 * Drives the loading line: startAnimation resets the elapsed time, shows the line and starts a
 * repeating tick that widens it along an easing curve; stopAnimation stops the tick, animates the
 * line to full width, then hides it and sets its width back to zero.
 */
#include "ui/KXWebProgressView.h"

#include "platform/base/timer.h"
#include "platform/views/animation.h"

#include <algorithm>

KXWebProgressView::KXWebProgressView(const ui::Rect& frame)
    : View(frame), totalWidth(frame.size.width)
{
    setBackgroundColor(ui::Color::rgb255(242, 106, 145));
}

KXWebProgressView::~KXWebProgressView()
{
    if (timer)
        timer->invalidate();
}

void KXWebProgressView::startAnimation()
{
    xTime = 0;
    setHidden(false);
    if (timer)
        timer->invalidate();
    std::weak_ptr<View> weak = weak_from_this();
    // The timer holds only a weak reference, so a tick after the view is gone does nothing.
    timer = base::Timer::scheduled(kTickInterval, true, [weak](base::Timer&) {
        if (auto self = std::static_pointer_cast<KXWebProgressView>(weak.lock()))
            self->timerCallback();
    });
}

void KXWebProgressView::timerCallback()
{
    // Each tick is the interval later; past 0.8 s the line stays at 90 %
    // (the curve would fall again beyond p = 1).
    xTime += kTickInterval;
    setProgress(std::min(xTime / 0.8, 1.0));
}

void KXWebProgressView::setProgress(double p)
{
    // At p = 0.5 with a 300-point full width: (1 - 0.25) x 270 = 202.5 points.
    setWidth((2 * p - p * p) * (totalWidth * 0.9));
}

void KXWebProgressView::stopAnimation()
{
    if (timer)
        timer->invalidate();
    std::weak_ptr<View> weak = weak_from_this();
    ui::animate(
        kSweepDuration, [this] { setWidth(totalWidth); },
        [weak](bool) {
            if (auto self = weak.lock()) {
                self->setHidden(true);
                self->setWidth(0);
            }
        });
}
