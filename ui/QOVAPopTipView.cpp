/*
 * Runs the shared green tip banner and the presenter that places it. popTip measures the text,
 * lets tipTop choose the top, then startAnimationWithNewTitle sizes and fades the banner in; 1.5
 * seconds after the fade-in completes, hiddenView fades it out and removes it. isAnimating is the
 * shared state: it is set when a tip starts and cleared only after the fade-out, so any tip asked
 * for in between is dropped. tipTop moves a tip only when it asks for the default top and readable
 * content or the keyboard lies under it.
 */
#include "ui/QOVAPopTipView.h"

#include "core/CommonUtils.h"
#include "platform/base/dispatch.h"
#include "platform/device/device_info.h"
#include "platform/views/alert_view.h"
#include "platform/views/animation.h"
#include "platform/views/keyboard.h"
#include "platform/views/label.h"
#include "platform/views/navigation_controller.h"
#include "platform/views/scroll_view.h"
#include "platform/views/status_bar.h"
#include "platform/views/text_measure.h"
#include "platform/views/window.h"

#include <algorithm>
#include <cmath>

namespace {

// Whether something the user reads or writes shows within `area` (root
// coordinates) in `view`'s tree: a label's text, a text field or text view,
// a web page, or a list or other scrolling content (whose rows may come in
// while a tip shows: a chat's messages arrive after its context tip).
// Hidden and faded views and what a clipping parent cuts away do not count,
// nor does `skip`'s tree.
bool showsTextWithin(const ui::View& view, ui::Rect area, const ui::View* skip)
{
    // The tip's own tree, and hidden or nearly transparent views together with all their subviews,
    // are never searched.
    if (&view == skip || view.isHidden() || view.alpha() < 0.01)
        return false;
    // The part of this view inside area, in root coordinates.
    const ui::Rect shown = view.convertRectTo(view.bounds(), nullptr).intersected(area);
    const auto* label = dynamic_cast<const ui::Label*>(&view);
    const bool text = (label && (!label->text().isEmpty() || !label->styledText().isEmpty()))
                      || dynamic_cast<const ui::TextInput*>(&view) || dynamic_cast<const ui::KeyInput*>(&view)
                      || dynamic_cast<const ui::ScrollView*>(&view);
    // A text-bearing view counts only if more than one point of it shows in each direction, so a
    // hairline overlap does not move the tip.
    if (text && shown.width() > 1 && shown.height() > 1)
        return true;
    // A clipping view narrows the area for its subviews to its own visible part; a non-clipping
    // view passes the area on unchanged, since its subviews may draw outside it.
    if (view.clipsToBounds())
        area = shown;
    if (area.isEmpty())
        return false;
    return std::any_of(view.subviews().begin(), view.subviews().end(),
                       [&](const std::shared_ptr<ui::View>& sub) { return showsTextWithin(*sub, area, skip); });
}

} // namespace

std::shared_ptr<QOVAPopTipView> QOVAPopTipView::sharedPopTipView()
{
    // Made once, at the first call, from the screen width at that time, leaving 8.5 points on each
    // side.
    static const auto shared = std::make_shared<QOVAPopTipView>(
        ui::Rect{{8.5, kDefaultTop}, {device::info().screenWidth - 17, 38}});
    return shared;
}

QOVAPopTipView::QOVAPopTipView(const ui::Rect& frame)
    : ImageView(frame)
{
    setImage(CommonUtils::imageFromFile(QStringLiteral("greenTipBkg@2x.png"))
                 .resizable({6, 9, 11, 9}, ui::ResizingMode::Stretch));
    // 11 points from the top; heightForTitle's 27 is those 11 plus 16 below the label.
    tipLabel = std::make_shared<ui::Label>(ui::Rect{{16, 11}, {frame.size.width - 32, 11}});
    tipLabel->setTextColor(ui::Color::white());
    tipLabel->setFont(ui::Font::systemFont(11));
    tipLabel->setTextAlignment(ui::TextAlignment::Center);
    tipLabel->setNumberOfLines(0);
    tipLabel->setBackgroundColor(ui::Color::clear());
    addSubview(tipLabel);
}

std::shared_ptr<QOVAPopTipView> QOVAPopTipView::startAnimationWithNewTitle(const QString& title, double top)
{
    // A running tip wins: the caller gets null and must add nothing.
    if (isAnimating)
        return nullptr;
    tipLabel->setText(title);
    setAlpha(0);
    setTop(top);
    const double height = heightForTitle(title);
    // For a text measuring 13 points high: a banner 40 high and a label 13 high at y 11.
    tipLabel->setHeight(height - 27);
    setHeight(height);
    isAnimating = true;
    // The animation closures hold this strong pointer, so the banner stays alive through fade-in,
    // wait and fade-out.
    auto self = std::static_pointer_cast<QOVAPopTipView>(shared_from_this());
    // Fades in over 0.3 s after a 0.1 s delay; the completion, finished or not, starts the 1.5 s
    // wait before fading out.
    ui::animate(0.3, 0.1, ui::AnimationOption::AllowUserInteraction, [self] { self->setAlpha(1); },
                [self](bool) { base::after(1.5, [self] { self->hiddenView(); }); });
    return self;
}

double QOVAPopTipView::heightForTitle(const QString& title) const
{
    // A null title measures as zero and gives the 27-point minimum; an empty non-null title is
    // still measured.
    const double textHeight = title.isNull()
        ? 0
        : ui::measureText(title, tipLabel->font(), ui::Size{tipLabel->width(), 1e9}, tipLabel->lineBreakMode()).height;
    return textHeight + 27;
}

void QOVAPopTipView::hiddenView()
{
    auto self = std::static_pointer_cast<QOVAPopTipView>(shared_from_this());
    ui::animate(0.3, 0.1, ui::AnimationOption::AllowUserInteraction, [self] { self->setAlpha(0); },
                [self](bool) {
                    // isAnimating clears only here, after the fade-out, so the next tip can start
                    // only once this banner is gone.
                    self->isAnimating = false;
                    self->removeFromSuperview();
                });
}

std::shared_ptr<ui::View> QOVANoticePresenter::window()
{
    return ui::Window::keyWindow();
}

double QOVANoticePresenter::tipTop(double top, double height, const ui::View& host, const ui::View* tip)
{
    // A top more than half a point away from 68.5 is the caller's own choice and is kept as asked.
    if (std::abs(top - QOVAPopTipView::kDefaultTop) > 0.5)
        return top;
    // Without a tip view, the shared banner's 8.5-point side margins are assumed.
    const double left = tip ? tip->left() : 8.5;
    const double width = tip ? tip->width() : host.width() - 2 * left;
    const ui::Rect there = host.convertRectTo(ui::Rect{{left, top}, {width, height}}, nullptr);
    // Climbs to the root of host's tree so content anywhere on screen under the tip counts, not
    // only content inside host.
    auto root = &host;
    while (root->superview())
        root = root->superview().get();
    if (!showsTextWithin(*root, there, tip) && !ui::Keyboard::frame().intersects(there))
        return top;
    // Over the navigation bar: centred between the status bar and the bar's
    // bottom edge, a tip taller than that starting under the status bar.
    const double band = ui::NavigationBar::kHeight - ui::StatusBar::kHeight;
    // If the band were 44 points and the tip 40 high, the tip would start 2 points below the
    // status bar; a tip taller than the band starts right under the status bar.
    const double onBar = ui::StatusBar::kHeight + std::max(0.0, (band - height) / 2);
    // Computed in root coordinates keeping the tip's x, then turned back into host's coordinates,
    // where popTip adds the tip.
    return host.convertRectFrom(ui::Rect{{there.minX(), onBar}, there.size}, nullptr).minY();
}

void QOVANoticePresenter::popTip(const QString& text, double top, const std::shared_ptr<ui::View>& view)
{
    if (!view)
        return;
    auto shared = QOVAPopTipView::sharedPopTipView();
    // Checked before tipTop so a dropped tip costs no walk through the tree;
    // startAnimationWithNewTitle checks again.
    if (shared->isAnimating)
        return;
    // Measured with the shared banner's label, so placement uses the banner's real height.
    const double placed = tipTop(top, shared->heightForTitle(text), *view, shared.get());
    if (auto tip = shared->startAnimationWithNewTitle(text, placed))
        view->addSubview(tip);
}

void QOVANoticePresenter::showAlert(const QString& title, const QString& message, const QString& buttonTitle)
{
    // An empty delegate: the alert only shows and reports no button taps.
    auto alert = std::make_shared<ui::AlertView>(title, message, std::weak_ptr<ui::AlertViewDelegate>{}, buttonTitle);
    alert->show();
}

void QOVANoticePresenter::install()
{
    NoticePresenter::install(std::make_shared<QOVANoticePresenter>());
}
