/*
 * Keeps the queue as a deque of Send calls. take() appends and starts sending only from Idle.
 * next() pops the front call and hands it a replied callback that calls next() again. An empty
 * deque ends Sending and reports sendingChanged(false).
 */
#include "ui/CommentSending.h"

#include "ui/QOVAViewController.h"
#include "ui/QOVAWaitingView.h"

std::shared_ptr<CommentSending> CommentSending::create()
{
    // Uses plain new because the constructor is private; this keeps every queue inside a
    // shared_ptr, as shared_from_this() in next() needs.
    return std::shared_ptr<CommentSending>(new CommentSending());
}

std::shared_ptr<CommentSending> CommentSending::showingOn(const std::shared_ptr<QOVAViewController>& screen)
{
    auto queue = create();
    std::weak_ptr<QOVAViewController> weak = screen;
    // The screen is held weakly, so the queue does not keep it alive. Once the screen or its
    // waiting view is gone, a change is ignored.
    queue->sendingChanged = [weak](bool sending) {
        auto owner = weak.lock();
        auto waiting = owner ? owner->waitingView() : nullptr;
        if (waiting && sending)
            waiting->startAnimating();
        else if (waiting)
            waiting->stopAnimating();
    };
    return queue;
}

std::shared_ptr<CommentSending> CommentSending::heldFor(std::shared_ptr<CommentSending>& held,
                                                       const std::shared_ptr<QOVAViewController>& screen)
{
    // Only the first call makes the queue; later calls return the held one and ignore `screen`.
    if (!held)
        held = showingOn(screen);
    return held;
}

void CommentSending::take(Send send)
{
    waiting_.push_back(std::move(send));
    if (sending_)
        return;
    // Set before next(), so a take() made while the first request goes out only queues.
    sending_ = true;
    if (sendingChanged)
        sendingChanged(true);
    next();
}

void CommentSending::next()
{
    if (waiting_.empty()) {
        sending_ = false;
        if (sendingChanged)
            sendingChanged(false);
        return;
    }
    Send send = std::move(waiting_.front());
    waiting_.pop_front();
    // The reply holds the queue: the comments behind it go out even when
    // the screen has gone.
    auto self = shared_from_this();
    // A shared flag makes replied work once: a second call returns at once instead of starting
    // another comment.
    auto done = std::make_shared<bool>(false);
    send([self, done] {
        if (*done)
            return;
        *done = true;
        self->next();
    });
}
