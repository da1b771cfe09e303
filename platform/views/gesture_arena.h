#pragma once

// Internal to the view layer: the recognizers taking part in one interaction
// (from the first finger down until every one of them has settled), and the
// rules by which they win, wait and fail.

#include "platform/views/gesture.h"

#include <functional>
#include <memory>
#include <vector>

namespace ui {

class GestureArena : public std::enable_shared_from_this<GestureArena> {
public:
    void join(const std::shared_ptr<GestureRecognizer>& recognizer);
    bool isMember(const GestureRecognizer* recognizer) const;

    // A recognizer asks to leave Possible for `state`.
    void request(GestureRecognizer& recognizer, GestureState state);
    // A recognizer failed (by itself or by the rules).
    void fail(GestureRecognizer& recognizer);
    // With no finger down, ends the interaction once every member settled.
    void settle();

    bool touchesDown = false;
    bool finished = false;
    // Sends touchesCancelled to the views of these touches (set by the
    // dispatcher).
    std::function<void(const TouchSet&)> cancelViewTouches;

private:
    bool simultaneous(GestureRecognizer& a, GestureRecognizer& b) const;
    bool shouldBegin(GestureRecognizer& recognizer) const;
    void retryWaiting(const GestureRecognizer& failed);

    std::vector<std::shared_ptr<GestureRecognizer>> members_;
    int depth_ = 0;
};

} // namespace ui
