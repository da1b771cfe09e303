#pragma once
// The touch-forwarding lists differ only in their base class: the shared
// bodies of their overrides.
//
// `BaseTakesTouches`: whether the base class handles touches itself (a table
// or a grid selects the item under the finger). A plain scroll view, and the
// waterfall built on one, would only hand them on up the responder chain, to
// the very screen that is the touch delegate, which would then hear every
// touch twice; a phone's scroll view keeps the touches it takes, so these
// lists give them to the touch delegate alone.
#include "ui/TouchAbleTableView.h"

#define QOVA_TOUCHABLE_BODY(Class, Base, BaseTakesTouches)                                                        \
    Class::~Class() = default;                                                                  \
    void Class::setContentOffset(ui::Point offset)                                              \
    {                                                                                           \
        Base::setContentOffset(offset);                                                         \
        backToTop_.offsetChanged(offset);                                                       \
    }                                                                                           \
    void Class::setAlpha(double alpha)                                                          \
    {                                                                                           \
        Base::setAlpha(alpha);                                                                  \
        backToTop_.alphaChanged(alpha);                                                         \
    }                                                                                           \
    void Class::setHidden(bool hidden)                                                          \
    {                                                                                           \
        Base::setHidden(hidden);                                                                \
        backToTop_.hiddenChanged(hidden);                                                       \
    }                                                                                           \
    void Class::touchesBegan(const ui::TouchSet& touches, const ui::Event& event)               \
    {                                                                                           \
        if constexpr (BaseTakesTouches)                                                       \
            Base::touchesBegan(touches, event);                                               \
        forwardTouches(touchDelegate, TouchScrollViewDelegate::Op::TouchesBegan, *this, touches, event); \
    }                                                                                           \
    void Class::touchesMoved(const ui::TouchSet& touches, const ui::Event& event)               \
    {                                                                                           \
        if constexpr (BaseTakesTouches)                                                       \
            Base::touchesMoved(touches, event);                                               \
        forwardTouches(touchDelegate, TouchScrollViewDelegate::Op::TouchesMoved, *this, touches, event); \
    }                                                                                           \
    void Class::touchesEnded(const ui::TouchSet& touches, const ui::Event& event)               \
    {                                                                                           \
        if constexpr (BaseTakesTouches)                                                       \
            Base::touchesEnded(touches, event);                                               \
        forwardTouches(touchDelegate, TouchScrollViewDelegate::Op::TouchesEnded, *this, touches, event); \
    }                                                                                           \
    void Class::touchesCancelled(const ui::TouchSet& touches, const ui::Event& event)           \
    {                                                                                           \
        if constexpr (BaseTakesTouches)                                                       \
            Base::touchesCancelled(touches, event);                                               \
        forwardTouches(touchDelegate, TouchScrollViewDelegate::Op::TouchesCancelled, *this, touches, event); \
    }

