/*
 * Keeps the back-to-top button of a list: the holder makes it on first need, puts it in the list's
 * parent at an offset change, fades it by the offset, and copies the list's alpha and hidden state
 * onto it. forwardTouches() relays one touch phase to the delegate, and the table and plain scroll
 * lists are instantiated here from the shared template body.
 */
#include "ui/TouchAbleTableView.h"

#include "platform/views/animation.h"
#include "platform/views/button.h"
#include "platform/views/delegate.h"
#include "platform/views/image.h"

BackToTopButtonHolder::~BackToTopButtonHolder()
{
    if (button_)
        button_->removeFromSuperview();
}

void BackToTopButtonHolder::setShowBackToTopButton(bool show)
{
    show_ = show;
    if (!show && button_) {
        button_->removeFromSuperview();
        button_.reset();
    }
}

std::shared_ptr<ui::Button> BackToTopButtonHolder::backToTopButton()
{
    if (show_ && !button_) {
        // Placed once, where the list is now.
        button_ = std::make_shared<ui::Button>(ui::Rect{{list_.right() - 47, list_.bottom() - 99}, {47, 47}});
        button_->setImage(ui::Image::named(QStringLiteral("backToTopButtonIcon@2x.png")), ui::ControlStates::Normal);
        button_->setAlpha(0);
        // The button may outlive the list (whoever else holds it): it reaches
        // the list only while the list lives.
        std::weak_ptr<ui::View> list = list_.weak_from_this();
        button_->addAction(ui::ControlEvent::TouchUpInside, [list](ui::Control&) {
            // The action does nothing once the list is gone.
            if (auto alive = std::static_pointer_cast<ui::ScrollView>(list.lock()))
                alive->setContentOffset({alive->contentOffset().x, 0}, true);
        }, this);
    }
    return button_;
}

void BackToTopButtonHolder::offsetChanged(ui::Point offset)
{
    if (!show_)
        return;
    auto button = backToTopButton();
    // Placed in the parent rather than the list, so it does not scroll with the content; a list
    // without a parent yet gets it on a later change.
    if (!button->superview()) {
        if (auto parent = list_.superview())
            parent->addSubview(button);
    }
    if (follows_)
        button->setOrigin({list_.right() - 47, list_.bottom() - 99});
    // E.g. a 500-point list: the button fades in past offset 1000 and out below it; exactly 1000,
    // or an alpha other than 0 or 1, starts nothing.
    const double limit = 2 * list_.height();
    std::weak_ptr<ui::Button> weak = button;
    if (offset.y > limit && button->alpha() == 0) {
        ui::animate(0.3, [weak] { if (auto b = weak.lock()) b->setAlpha(1); });
    } else if (offset.y < limit && button->alpha() == 1) {
        ui::animate(0.3, [weak] { if (auto b = weak.lock()) b->setAlpha(0); });
    }
}

void BackToTopButtonHolder::alphaChanged(double alpha)
{
    if (button_)
        button_->setAlpha(alpha);
}

void BackToTopButtonHolder::hiddenChanged(bool hidden)
{
    if (button_)
        button_->setHidden(hidden);
}

void BackToTopButtonHolder::backToTop()
{
    list_.setContentOffset({list_.contentOffset().x, 0}, true);
}

void forwardTouches(const std::weak_ptr<TouchScrollViewDelegate>& delegate, TouchScrollViewDelegate::Op op,
                    ui::ScrollView& view, const ui::TouchSet& touches, const ui::Event& event)
{
    auto d = ui::answering(delegate, op);
    // No delegate from answering() means no call at all.
    if (!d)
        return;
    using Op = TouchScrollViewDelegate::Op;
    switch (op) {
    case Op::TouchesBegan: d->touchesBegan(view, touches, event); break;
    case Op::TouchesMoved: d->touchesMoved(view, touches, event); break;
    case Op::TouchesEnded: d->touchesEnded(view, touches, event); break;
    case Op::TouchesCancelled: d->touchesCancelled(view, touches, event); break;
    }
}

#include "ui/TouchAbleBody.h"

TouchAbleTableView::TouchAbleTableView(const ui::Rect& frame, ui::TableViewStyle style)
    : TouchAbleList(frame, style)
{
    setDecelerationRate(kDecelerationRateFast);
}

TouchAbleScrollView::TouchAbleScrollView(const ui::Rect& frame)
    : TouchAbleList(frame)
{
    setDecelerationRate(kDecelerationRateFast);
}

// These instantiations match the extern declarations in the header.
template class TouchAbleList<ui::TableView, true>;
template class TouchAbleList<ui::ScrollView, false>;
