#pragma once

#include <deque>
#include <functional>
#include <memory>

class QOVAViewController;

// A screen's comments on their way from the shared comment bar
// (ui/QOVATextInputView.h) to the service, one request at a time in the
// order they were written. Every screen that opens the bar sends through
// one of these, so that no comment is dropped because another is on its way:
//
//   Idle      nothing on its way: a comment taken goes out at once
//   Sending   one comment's request is out; comments taken meanwhile wait
//             their turn, each with what its request needs (its text, its
//             reply target) fixed when it was taken
//
// Its reply, failed or not, lets the next comment go; the queue is Idle
// again after the last one. What a reply does with the text is the
// screen's: on success it shows the comment, on failure it gives the text
// back to the bar (QOVATextInputView::giveBack), so nothing written is lost.
// The request on its way holds the queue, so comments taken still go out
// when their screen has been closed meanwhile.
class CommentSending : public std::enable_shared_from_this<CommentSending> {
public:
    // Sends one comment; calls `replied` once, when its reply has come.
    using Send = std::function<void(std::function<void()> replied)>;

    static std::shared_ptr<CommentSending> create();
    // A queue whose sending shows on the screen's waiting view.
    static std::shared_ptr<CommentSending> showingOn(const std::shared_ptr<QOVAViewController>& screen);
    // The queue a screen keeps in `held`, made there on first need, showing
    // on the screen's waiting view.
    static std::shared_ptr<CommentSending> heldFor(std::shared_ptr<CommentSending>& held,
                                                   const std::shared_ptr<QOVAViewController>& screen);

    // Sends now when Idle, else after the comments taken before.
    void take(Send send);
    bool isSending() const { return sending_; }
    // Comments taken but not yet sent.
    int waiting() const { return int(waiting_.size()); }
    // Told when the queue starts sending (true) and when it is Idle again
    // (false): the screen's waiting view.
    std::function<void(bool sending)> sendingChanged;

private:
    CommentSending() = default;
    void next();

    bool sending_ = false;
    std::deque<Send> waiting_;
};
