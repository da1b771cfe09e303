#pragma once
// The touch-forwarding lists differ only in their base class: the shared
// bodies of their overrides.
#include "ui/TouchAbleTableView.h"

#define QOVA_TOUCHABLE_BODY(Class, Base)                                                        \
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
        Base::touchesBegan(touches, event);                                                     \
        forwardTouches(touchDelegate, TouchScrollViewDelegate::Op::TouchesBegan, *this, touches, event); \
    }                                                                                           \
    void Class::touchesMoved(const ui::TouchSet& touches, const ui::Event& event)               \
    {                                                                                           \
        Base::touchesMoved(touches, event);                                                     \
        forwardTouches(touchDelegate, TouchScrollViewDelegate::Op::TouchesMoved, *this, touches, event); \
    }                                                                                           \
    void Class::touchesEnded(const ui::TouchSet& touches, const ui::Event& event)               \
    {                                                                                           \
        Base::touchesEnded(touches, event);                                                     \
        forwardTouches(touchDelegate, TouchScrollViewDelegate::Op::TouchesEnded, *this, touches, event); \
    }                                                                                           \
    void Class::touchesCancelled(const ui::TouchSet& touches, const ui::Event& event)           \
    {                                                                                           \
        Base::touchesCancelled(touches, event);                                                 \
        forwardTouches(touchDelegate, TouchScrollViewDelegate::Op::TouchesCancelled, *this, touches, event); \
    }

