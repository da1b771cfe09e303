/*
 * Counts down to a destination given in seconds: setDestinationTime() shows the time left at once,
 * and while counting an observer of the shared tick calls counterFire(), which rewrites the text
 * and, once the destination is reached, leaves the tick and tells the delegate. Each join of the
 * tick calls startTimer() on the global instance and each leave calls stopTimer().
 */
#include "ui/TimerLabel.h"

#include "core/CommonUtils.h"
#include "core/QOVAGlobalInstance.h"
#include "platform/base/run_loop.h"
#include "platform/views/delegate.h"

#include <cmath>
#include <limits>

// Rewritten every second: a cell keeping its drawing draws the count over
// its picture rather than making the picture anew each second.
TimerLabel::TimerLabel()
{
    setDrawnApart(true);
}

TimerLabel::TimerLabel(const ui::Rect& frame)
    : Label(frame)
{
    setDrawnApart(true);
}

TimerLabel::~TimerLabel()
{
    // A label destroyed while counting still leaves the tick, so its startTimer() is matched by a
    // stopTimer().
    setIsDisCounting(false);
}

void TimerLabel::setIsDisCounting(bool counting)
{
    // counterFire() asks to count on every tick; this guard keeps that from starting the timer
    // again each time.
    if (counting == isDisCounting_)
        return;
    isDisCounting_ = counting;
    if (counting) {
        // The observer leaves with the label (main thread), so `this` holds.
        tick_ = base::ScopedObserver(kCounterFireNotification, [this](const base::Notification&) { counterFire(); });
        QOVAGlobalInstance::sharedInstance()->startTimer();
    } else {
        tick_.reset();
        QOVAGlobalInstance::sharedInstance()->stopTimer();
    }
}

void TimerLabel::setDestinationTime(qint64 destination)
{
    destinationTime_ = destination;
    if (base::now() >= double(destination)) {
        setIsDisCounting(false);
        return;
    }
    counterFire();
}

int TimerLabel::countDownSeconds() const
{
    // E.g. destination 100 at time 97.6: 100 - 97 = 3 seconds left.
    const qint64 left = destinationTime_ - qint64(std::floor(base::now()));
    if (left <= 0)
        return 0;
    return int(std::min<qint64>(left, std::numeric_limits<int>::max()));
}

void TimerLabel::counterFire()
{
    timerFireWithCountDownSeconds(countDownSeconds());
    if (base::now() >= double(destinationTime_)) {
        setIsDisCounting(false);
        timeUp();
        return;
    }
    setIsDisCounting(true);
}

void TimerLabel::timerFireWithCountDownSeconds(int seconds)
{
    const QString left = CommonUtils::countDownDateStringWithCountDownSeconds(seconds);
    setText(preText.isEmpty() ? left : preText + left);
}

void TimerLabel::timeUp()
{
    if (auto d = ui::answering(delegate, TimerLabelDelegate::Op::TimeUp))
        d->timeUp(*this);
}
