/*
 * Builds and drives a two-tab switch. The constructor lays two 60-wide buttons side by side over a
 * coloured slider view. getOne stores the type, then applies that type's slider shape and title
 * colours. Every change of side goes through choose, which records nowLeft, recolours the titles
 * and moves the slider; only the tap path animates and then tells the delegate. The tab dots are
 * made on first use inside their buttons.
 */
#include "ui/QOVASlideView.h"

#include "platform/views/animation.h"
#include "platform/views/button.h"
#include "platform/views/label.h"

namespace {

// Each tab's title is 14-point and centred in the 60-wide tab at y 8, so it sits in the middle of
// the 30-high button.
std::shared_ptr<ui::Label> titleLabel()
{
    auto label = std::make_shared<ui::Label>(ui::Rect{{0, 8}, {60, 14}});
    label->setFont(ui::Font::systemFont(14));
    label->setTextAlignment(ui::TextAlignment::Center);
    label->setTextColor(ui::Color::black());
    label->setBackgroundColor(ui::Color::clear());
    return label;
}

} // namespace

QOVASlideView::QOVASlideView(const ui::Rect& frame)
    : View(frame)
{
    setBackgroundColor(ui::Color::clear());
    // Added before the buttons, so it lies behind them and the titles draw over it.
    slider = std::make_shared<ui::View>(ui::Rect{{0, 0}, {60, 30}});
    slider->setBackgroundColor(ui::Color::rgb255(kSliderRed, kSliderGreen, kSliderBlue));
    addSubview(slider);

    leftButton = std::make_shared<ui::Button>(ui::Rect{{0, 0}, {60, 30}});
    // Starts where the left button ends, at x 60, so the two tabs cover 0 to 120.
    rightButton = std::make_shared<ui::Button>(ui::Rect{{leftButton->right(), 0}, {60, 30}});
    leftTitleLabel = titleLabel();
    rightTitleLabel = titleLabel();
    leftButton->addSubview(leftTitleLabel);
    rightButton->addSubview(rightTitleLabel);
    // The actions find the switch through the button's superview: the switch
    // itself may not be held by a shared pointer yet.
    leftButton->addAction(ui::ControlEvent::TouchUpInside, [](ui::Control& button) {
        if (auto slide = std::dynamic_pointer_cast<QOVASlideView>(button.superview()))
            slide->leftTagTaped();
    });
    rightButton->addAction(ui::ControlEvent::TouchUpInside, [](ui::Control& button) {
        if (auto slide = std::dynamic_pointer_cast<QOVASlideView>(button.superview()))
            slide->rightTagTaped();
    });
    addSubview(leftButton);
    addSubview(rightButton);
}

std::shared_ptr<QOVASlideView> QOVASlideView::getOne(int type)
{
    auto slide = std::make_shared<QOVASlideView>(ui::Rect{{0, 0}, {120, 30}});
    slide->type = type;
    // applyType must run after type is set and before colourTitles; nowLeft is still true, so the
    // slider ends centred on the left tab.
    slide->applyType();
    slide->colourTitles();
    return slide;
}

void QOVASlideView::applyType()
{
    if (type == 0) {
        slider->setSize({60, 30});
        slider->layer().setCornerRadius(0);
    } else if (type == 1) {
        slider->setSize({50, 28});
        // A radius of 14 is half the 28-point height, which rounds the short ends into a pill.
        slider->layer().setCornerRadius(14);
    } else {
        // Other types return before recentring, leaving the slider at its constructor size and
        // place.
        return;
    }
    slider->setCenter((nowLeft ? leftButton : rightButton)->center());
}

void QOVASlideView::colourTitles()
{
    if (type != 0 && type != 1)
        return;
    leftTitleLabel->setTextColor(nowLeft ? ui::Color::white() : ui::Color::black());
    rightTitleLabel->setTextColor(nowLeft ? ui::Color::black() : ui::Color::white());
}

void QOVASlideView::setLeftSideTitle(const QString& title)
{
    leftSideTitle_ = title;
    leftTitleLabel->setText(title);
}

void QOVASlideView::setRightSideTitle(const QString& title)
{
    rightSideTitle_ = title;
    rightTitleLabel->setText(title);
}

void QOVASlideView::choose(bool left, bool animated)
{
    nowLeft = left;
    colourTitles();
    const ui::Point target = (left ? leftButton : rightButton)->center();
    if (!animated) {
        slider->setCenter(target);
        return;
    }
    // The completion holds the switch only weakly, so a switch released during the 0.3 s slide is
    // not kept alive and the delegate is then not told.
    std::weak_ptr<ui::View> weakSelf = weak_from_this();
    ui::animate(0.3, [this, target] { slider->setCenter(target); }, [weakSelf, left](bool) {
        auto self = std::static_pointer_cast<QOVASlideView>(weakSelf.lock());
        if (!self)
            return;
        // This is the only place the delegate is called; the reset methods take the non-animated
        // branch and never reach it.
        if (auto d = self->delegate.lock())
            left ? d->runLeft() : d->runRight();
    });
}

void QOVASlideView::leftTagTaped()
{
    choose(true, true);
}

void QOVASlideView::rightTagTaped()
{
    choose(false, true);
}

void QOVASlideView::resetSlideToLeft()
{
    choose(true, false);
}

void QOVASlideView::resetSlideToRight()
{
    choose(false, false);
}

std::shared_ptr<ui::View> QOVASlideView::tagView(bool left)
{
    auto& dot = left ? leftTagView : rightTagView;
    if (!dot) {
        // A 4-point dot with radius 2 is a circle; at x 46, y 6 it sits near the top right of the
        // 60 by 30 tab.
        dot = std::make_shared<ui::View>(ui::Rect{{46, 6}, {4, 4}});
        dot->setBackgroundColor(ui::Color::rgb255(255, 85, 167));
        dot->layer().setCornerRadius(2);
        // It is created hidden, so a first hide call only builds it, and show then just unhides
        // the same view.
        dot->setHidden(true);
        (left ? leftButton : rightButton)->addSubview(dot);
    }
    return dot;
}

void QOVASlideView::showLeftTagView()
{
    tagView(true)->setHidden(false);
}

void QOVASlideView::hideLeftTagView()
{
    tagView(true)->setHidden(true);
}

void QOVASlideView::showRightTagView()
{
    tagView(false)->setHidden(false);
}

void QOVASlideView::hideRightTagView()
{
    tagView(false)->setHidden(true);
}
