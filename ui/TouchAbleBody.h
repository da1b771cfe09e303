#pragma once
// The members of TouchAbleList, included by the source files that make it for
// their lists.
//
// A plain scroll view, and the waterfall built on one, would only hand the
// touches on up the responder chain, to the very screen that is the touch
// delegate, which would then hear every touch twice; a phone's scroll view
// keeps the touches it takes, so those lists (BaseTakesTouches false) give
// them to the touch delegate alone.
#include "ui/TouchAbleTableView.h"

template <class Base, bool BaseTakesTouches, bool ButtonFollows>
TouchAbleList<Base, BaseTakesTouches, ButtonFollows>::~TouchAbleList() = default;

template <class Base, bool BaseTakesTouches, bool ButtonFollows>
void TouchAbleList<Base, BaseTakesTouches, ButtonFollows>::setContentOffset(ui::Point offset)
{
    Base::setContentOffset(offset);
    backToTop_.offsetChanged(offset);
}

template <class Base, bool BaseTakesTouches, bool ButtonFollows>
void TouchAbleList<Base, BaseTakesTouches, ButtonFollows>::setAlpha(double alpha)
{
    Base::setAlpha(alpha);
    backToTop_.alphaChanged(alpha);
}

template <class Base, bool BaseTakesTouches, bool ButtonFollows>
void TouchAbleList<Base, BaseTakesTouches, ButtonFollows>::setHidden(bool hidden)
{
    Base::setHidden(hidden);
    backToTop_.hiddenChanged(hidden);
}

template <class Base, bool BaseTakesTouches, bool ButtonFollows>
void TouchAbleList<Base, BaseTakesTouches, ButtonFollows>::touchesBegan(const ui::TouchSet& touches,
                                                                        const ui::Event& event)
{
    if constexpr (BaseTakesTouches)
        Base::touchesBegan(touches, event);
    forwardTouches(touchDelegate, TouchScrollViewDelegate::Op::TouchesBegan, *this, touches, event);
}

template <class Base, bool BaseTakesTouches, bool ButtonFollows>
void TouchAbleList<Base, BaseTakesTouches, ButtonFollows>::touchesMoved(const ui::TouchSet& touches,
                                                                        const ui::Event& event)
{
    if constexpr (BaseTakesTouches)
        Base::touchesMoved(touches, event);
    forwardTouches(touchDelegate, TouchScrollViewDelegate::Op::TouchesMoved, *this, touches, event);
}

template <class Base, bool BaseTakesTouches, bool ButtonFollows>
void TouchAbleList<Base, BaseTakesTouches, ButtonFollows>::touchesEnded(const ui::TouchSet& touches,
                                                                        const ui::Event& event)
{
    if constexpr (BaseTakesTouches)
        Base::touchesEnded(touches, event);
    forwardTouches(touchDelegate, TouchScrollViewDelegate::Op::TouchesEnded, *this, touches, event);
}

template <class Base, bool BaseTakesTouches, bool ButtonFollows>
void TouchAbleList<Base, BaseTakesTouches, ButtonFollows>::touchesCancelled(const ui::TouchSet& touches,
                                                                            const ui::Event& event)
{
    if constexpr (BaseTakesTouches)
        Base::touchesCancelled(touches, event);
    forwardTouches(touchDelegate, TouchScrollViewDelegate::Op::TouchesCancelled, *this, touches, event);
}
