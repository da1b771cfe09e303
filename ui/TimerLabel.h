#pragma once

#include "platform/base/notification_center.h"
#include "platform/views/label.h"

#include <QString>

#include <memory>

class TimerLabel;

// Told when a counting label reaches its destination.
class TimerLabelDelegate {
public:
    enum class Op { TimeUp };
    virtual ~TimerLabelDelegate() = default;
    virtual bool implements(Op op) const = 0;
    virtual void timeUp(TimerLabel&) {}
};

// A label that shows an optional prefix and the time left until its
// destination, rewritten on the shared one-second tick of the global state.
// It joins the tick while it counts (one share per label) and leaves it when
// the time is up or the label goes away.
class TimerLabel : public ui::Label {
public:
    TimerLabel();
    explicit TimerLabel(const ui::Rect& frame);
    ~TimerLabel() override;

    // Seconds since 1970. A destination already reached stops counting and
    // leaves the text as it is; a later one shows the time left at once.
    qint64 destinationTime() const { return destinationTime_; }
    void setDestinationTime(qint64 destination);
    // Takes effect at the next tick.
    QString preText;
    std::weak_ptr<TimerLabelDelegate> delegate;

    bool isDisCounting() const { return isDisCounting_; }
    // Joins or leaves the shared tick; only a change does anything.
    void setIsDisCounting(bool counting);

    // Whole seconds left (the current time truncated), 0 once reached.
    int countDownSeconds() const;

    // One tick.
    void counterFire();
    void timerFireWithCountDownSeconds(int seconds);
    void timeUp();

private:
    qint64 destinationTime_ = 0;
    bool isDisCounting_ = false;
    base::ScopedObserver tick_;
};
