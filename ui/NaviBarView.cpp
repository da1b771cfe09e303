/*
 * Builds the top bar: the constructor lays out the background picture and the centred title, and
 * create adds the buttons chosen by the left and right types. Each button routes its tap, through
 * a weak reference to the bar, to the matching delegate method via ui::answering.
 * setHomeButtonShown shows or hides the home button and places the title again.
 */
#include "ui/NaviBarView.h"

#include "core/CommonUtils.h"
#include "platform/device/device_info.h"
#include "platform/views/button.h"
#include "platform/views/delegate.h"
#include "platform/views/image.h"
#include "platform/views/image_view.h"
#include "platform/views/label.h"

#include <algorithm>

namespace {

std::shared_ptr<ui::Button> barButton(const ui::Rect& frame, const QString& picture)
{
    auto button = std::make_shared<ui::Button>(frame);
    // An empty picture name leaves a bare button with no image.
    if (!picture.isEmpty())
        button->setImage(ui::Image::named(picture), ui::ControlStates::Normal);
    return button;
}

} // namespace

NaviBarView::NaviBarView(const ui::Rect& frame)
    : View(frame)
{
    setTag(kTag);
    backgroundBar = std::make_shared<ui::ImageView>(frame);
    backgroundBar->setImage(ui::Image::named(QStringLiteral("messageTabbar.png")));
    addSubview(backgroundBar);

    const double width = device::info().screenWidth;
    // The title spans the screen less 60 points on each side, starting 23 points down: 255 wide on
    // a 375-point screen.
    titleLabel = std::make_shared<ui::Label>(ui::Rect{{kTitleInset, 23}, {width - 2 * kTitleInset, 40}});
    titleLabel->setFont(ui::Font::boldSystemFont(19));
    titleLabel->setTextColor(ui::Color(0.2, 0.2, 0.2, 1));
    titleLabel->setTextAlignment(ui::TextAlignment::Center);
    titleLabel->setBackgroundColor(ui::Color::clear());
    titleLabel->setAdjustsFontSizeToFitWidth(true);
    // The title is a child of the background picture, so it is drawn over it.
    backgroundBar->addSubview(titleLabel);
}

NaviBarView::~NaviBarView() = default;

std::shared_ptr<NaviBarView> NaviBarView::create(int leftType, int rightType)
{
    const double width = device::info().screenWidth;
    auto bar = std::make_shared<NaviBarView>(ui::Rect{{0, 0}, {width, kHeight}});
    // The button actions hold only this weak reference, so the buttons the bar owns do not keep
    // the bar alive.
    std::weak_ptr<NaviBarView> weak = bar;
    if (leftType != 0) {
        bar->leftButton = barButton({{0, 20}, {54, 46}}, leftType == 1 ? QStringLiteral("newBack.png") : QString());
        bar->leftButton->addAction(ui::ControlEvent::TouchUpInside, [weak](ui::Control& c) {
            if (auto b = weak.lock())
                b->leftPressed(static_cast<ui::Button&>(c));
        }, bar.get());
        bar->addSubview(bar->leftButton);

        // The home button overlaps the left one (x 45 to 97 against 0 to 54) and starts hidden; a
        // bar gets one only when it has a left button.
        bar->homeButton = barButton({{45, 20}, {52, 52}}, QStringLiteral("homeButton.png"));
        bar->homeButton->setHidden(true);
        bar->homeButton->addAction(ui::ControlEvent::TouchUpInside, [weak](ui::Control& c) {
            if (auto b = weak.lock())
                b->homePressed(static_cast<ui::Button&>(c));
        }, bar.get());
        bar->addSubview(bar->homeButton);
    }
    if (rightType != 0) {
        QString picture;
        switch (rightType) {
        case 2: picture = QStringLiteral("newShare.png"); break;
        case 3: picture = QStringLiteral("newCamer.png"); break;
        case 4: picture = QStringLiteral("confirm.png"); break;
        default: break;
        }
        bar->rightButton = barButton({{width - 55, 20}, {54, 46}}, picture);
        bar->rightButton->addAction(ui::ControlEvent::TouchUpInside, [weak](ui::Control& c) {
            if (auto b = weak.lock())
                b->rightPressed(static_cast<ui::Button&>(c));
        }, bar.get());
        bar->addSubview(bar->rightButton);
    }
    if (bar->homeButton) {
        // Kept in front of the other buttons.
        bar->bringSubviewToFront(bar->homeButton.get());
    }
    return bar;
}

void NaviBarView::setTitle(const QString& title)
{
    title_ = title;
    titleLabel->setAdjustsFontSizeToFitWidth(CommonUtils::unicodeLengthOfString(title) < 17);
    titleLabel->setText(title);
}

void NaviBarView::setHomeButtonShown(bool shown)
{
    if (!homeButton)
        return;
    homeButton->setHidden(!shown);
    placeTitle();
}

void NaviBarView::placeTitle()
{
    // With the home button shown, its right edge at 97 beats 60, so the title runs from 97 to
    // width - 97, which is 181 points wide on a 375-point screen.
    double inset = kTitleInset;
    if (homeButton && !homeButton->isHidden())
        inset = std::max(inset, homeButton->frame().maxX());
    const double width = device::info().screenWidth;
    // max(0, ...) keeps the width from going negative when the insets outgrow the screen.
    titleLabel->setFrame({{inset, titleLabel->top()}, {std::max(0.0, width - 2 * inset), titleLabel->height()}});
}

void NaviBarView::leftPressed(ui::Button& sender)
{
    if (auto d = ui::answering(delegate, QOVANaviBarDelegate::Op::LeftPressed))
        d->naviBarLeftPressed(sender);
}

void NaviBarView::rightPressed(ui::Button& sender)
{
    if (auto d = ui::answering(delegate, QOVANaviBarDelegate::Op::RightPressed))
        d->naviBarRightPressed(sender);
}

void NaviBarView::homePressed(ui::Button& sender)
{
    if (auto d = ui::answering(delegate, QOVANaviBarDelegate::Op::HomePressed))
        d->naviBarHomePressed(sender);
}
