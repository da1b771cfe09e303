/*
 * TabBar turns a list of tab items into equal-width buttons, marks the selected one, and paints a
 * top hairline and red badges. TabBarController owns the child controllers and builds its root
 * view with a content area above the bar. It puts the selected child's view into the content area
 * and drives the children's appearance transitions when the selection or the list changes. Button
 * taps reach tabTapped through closures that capture the controller weakly, and tabTapped consults
 * the delegate before selecting. updateTabBarVisibility hides the bar while a navigation stack
 * asks for it, and remembers that it did the hiding.
 */
#include "platform/views/tab_bar_controller.h"

#include "platform/device/device_info.h"
#include "platform/views/button.h"
#include "platform/views/image_view.h"
#include "platform/views/label.h"
#include "platform/views/navigation_controller.h"
#include "platform/views/text_layout.h"

#include <QPainter>

#include <algorithm>

namespace ui {

// TabBar ---------------------------------------------------------------------------

TabBar::TabBar() : View(Rect{{0, 0}, {320, kHeight}})
{
    setBackgroundColor(Color::white(0.97));
}

void TabBar::setItems(const std::vector<TabBarItem>& items)
{
    // Old buttons must leave the view hierarchy before the list is cleared, or they would stay
    // drawn as subviews.
    for (const auto& b : buttons_)
        b->removeFromSuperview();
    buttons_.clear();
    items_ = items;
    for (const TabBarItem& item : items_) {
        auto button = std::make_shared<Button>();
        button->setTag(item.tag);
        button->setTitle(item.title, ControlStates::Normal);
        button->setTitleColor(Color::white(0.57), ControlStates::Normal);
        button->setTitleColor(tintColor, ControlStates::Selected);
        button->titleLabel()->setFont(Font::systemFont(10));
        if (!item.image.isNull())
            button->setImage(item.image, ControlStates::Normal);
        if (!item.selectedImage.isNull())
            button->setImage(item.selectedImage, ControlStates::Selected);
        button->setAdjustsImageWhenHighlighted(false);
        addSubview(button);
        buttons_.push_back(button);
    }
    // Reapplies the stored selection to the new buttons; an index past the new count leaves none
    // selected.
    setSelectedIndex(selected_);
    setNeedsLayout();
}

void TabBar::setSelectedIndex(int index)
{
    selected_ = index;
    for (size_t i = 0; i < buttons_.size(); ++i)
        buttons_[i]->setSelected(int(i) == index);
}

void TabBar::layoutSubviews()
{
    if (buttons_.empty())
        return;
    const Size s = bounds().size;
    // Tabs share the width equally: 320 points over 4 buttons gives 80 each, and button i starts
    // at 80·i.
    const double w = s.width / double(buttons_.size());
    for (size_t i = 0; i < buttons_.size(); ++i)
        buttons_[i]->setFrame({{w * double(i), 0}, {w, s.height}});
}

void TabBar::draw(QPainter& painter, const Rect& rect)
{
    painter.fillRect(QRectF(0, 0, rect.size.width, 0.5), Color::white(0.7).toQColor());
    // Badges: a red rounded mark with the text, top right of the tab.
    const double w = buttons_.empty() ? 0 : rect.size.width / double(buttons_.size());
    for (size_t i = 0; i < items_.size(); ++i) {
        const QString& badge = items_[i].badgeValue;
        if (badge.isEmpty())
            continue;
        const TextBlock text(badge, Font::systemFont(12));
        const double bw = std::max(18.0, text.size().width + 10), bh = 18;
        // A badge starts 6 points right of its tab's centre, so tab 1 of 80-wide tabs puts it at x
        // 126. It is at least 18 wide, or the text width plus 10.
        const QRectF r(w * double(i) + w / 2 + 6, 2, bw, bh);
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(QColor(255, 59, 48));
        painter.setPen(Qt::NoPen);
        painter.drawRoundedRect(r, bh / 2, bh / 2);
        painter.restore();
        // The text is centred in the mark and drawn after restore, so the brush and pen set for
        // the mark do not apply to it.
        text.draw(painter, {r.x() + (bw - text.size().width) / 2, r.y() + (bh - text.size().height) / 2}, Color::white());
    }
}

// TabBarController ---------------------------------------------------------------------

TabBarController::TabBarController() = default;
TabBarController::~TabBarController() = default;

std::shared_ptr<TabBar> TabBarController::tabBar()
{
    // The bar is created on first request, so callers can style it before the view loads; the mask
    // keeps it full width and pinned to the bottom.
    if (!tabBar_) {
        tabBar_ = std::make_shared<TabBar>();
        tabBar_->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleTopMargin);
    }
    return tabBar_;
}

std::shared_ptr<View> TabBarController::contentView()
{
    // Calling view() loads the view if needed, so content_ exists when it is returned.
    view();
    return content_;
}

void TabBarController::loadView()
{
    const Rect full{{0, 0}, {device::info().screenWidth, device::info().screenHeight}};
    auto root = std::make_shared<View>(full);
    setView(root);
    // The content area takes the screen height less the bar's 49 points.
    content_ = std::make_shared<View>(Rect{{0, 0}, {full.size.width, full.size.height - TabBar::kHeight}});
    content_->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
    root->addSubview(content_);
    auto bar = tabBar();
    bar->setFrame({{0, full.size.height - TabBar::kHeight}, {full.size.width, TabBar::kHeight}});
    root->addSubview(bar);
    // Controllers set before the view loaded get their buttons and their view installed here.
    rebuildBar();
    if (auto selected = selectedViewController())
        install(selected);
    updateTabBarVisibility();
}

void TabBarController::updateTabBarItems()
{
    rebuildBar();
}

void TabBarController::rebuildBar()
{
    auto bar = tabBar();
    std::vector<TabBarItem> items;
    for (const auto& c : controllers_)
        items.push_back(c->tabBarItem);
    bar->setItems(items);
    bar->setSelectedIndex(selected_);
    // Each closure captures the controller weakly, avoiding a cycle through bar, button and
    // closure, and captures its index at build time. Every list change rebuilds the bar, so those
    // indexes stay in step.
    std::weak_ptr<ViewController> weak = weak_from_this();
    for (size_t i = 0; i < bar->buttons().size(); ++i) {
        bar->buttons()[i]->addAction(ControlEvent::TouchUpInside, [weak, i](Control&) {
            if (auto self = std::static_pointer_cast<TabBarController>(weak.lock()))
                self->tabTapped(int(i));
        });
    }
}

void TabBarController::setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers, bool)
{
    auto keep = weak_from_this().lock();
    auto old = selectedViewController();
    // Whether the parent is on screen is read before anything changes and decides which
    // transitions the children get.
    const bool onScreen = appearance() == Appearance::Appeared || appearance() == Appearance::Appearing;
    // Only children missing from the new list are detached; children that stay keep their parent.
    for (const auto& c : controllers_) {
        if (std::find(controllers.begin(), controllers.end(), c) == controllers.end())
            c->removeFromParentViewController();
    }
    controllers_.clear();
    // Null and repeated entries are dropped in order, so {A, null, A, B} becomes {A, B}.
    for (auto& c : controllers) {
        if (c && std::find(controllers_.begin(), controllers_.end(), c) == controllers_.end())
            controllers_.push_back(c);
    }
    for (const auto& c : controllers_)
        addChildViewController(c);
    // The old index is clamped to the new list: 3 with two controllers becomes 1, -1 with some
    // becomes 0, and an empty list gives -1.
    selected_ = controllers_.empty() ? -1 : std::clamp(selected_, 0, int(controllers_.size()) - 1);
    auto now = selectedViewController();
    rebuildBar();
    if (isViewLoaded()) {
        if (now)
            install(now);
        if (old && old != now && onScreen) {
            old->beginAppearanceTransition(false, false);
            old->endAppearanceTransition();
        }
        // The old view is removed only while it still sits in the content area.
        if (old && old != now && old->isViewLoaded() && old->viewIfLoaded()->superview() == content_)
            old->viewIfLoaded()->removeFromSuperview();
        if (now && old != now && onScreen) {
            now->beginAppearanceTransition(true, false);
            // While the parent is still appearing, the new child's transition is begun and left
            // open.
            if (appearance() == Appearance::Appeared)
                now->endAppearanceTransition();
        }
    }
}

std::shared_ptr<ViewController> TabBarController::selectedViewController() const
{
    return selected_ >= 0 && selected_ < int(controllers_.size()) ? controllers_[size_t(selected_)] : nullptr;
}

void TabBarController::setSelectedViewController(const std::shared_ptr<ViewController>& controller)
{
    // A controller not in the list is ignored.
    auto it = std::find(controllers_.begin(), controllers_.end(), controller);
    if (it != controllers_.end())
        setSelectedIndex(int(it - controllers_.begin()));
}

void TabBarController::install(const std::shared_ptr<ViewController>& controller)
{
    auto v = controller->view();
    v->setFrame(content_->bounds());
    v->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
    if (v->superview() != content_)
        content_->addSubview(v);
}

void TabBarController::setSelectedIndex(int index)
{
    // Reselecting the current tab does nothing, so no transition runs.
    if (index < 0 || index >= int(controllers_.size()) || index == selected_)
        return;
    auto keep = weak_from_this().lock();
    auto old = selectedViewController();
    selected_ = index;
    auto now = selectedViewController();
    // Uses tabBar_ directly so that selecting does not create the bar.
    if (tabBar_)
        tabBar_->setSelectedIndex(index);
    if (!isViewLoaded())
        return;
    const bool onScreen = appearance() == Appearance::Appeared || appearance() == Appearance::Appearing;
    // Order matters: the new view is added, both transitions begin, the old view leaves, and then
    // both end. Each child thus sees its will-step before the swap and its did-step after it.
    install(now);
    if (onScreen) {
        if (old)
            old->beginAppearanceTransition(false, false);
        now->beginAppearanceTransition(true, false);
    }
    if (old && old->isViewLoaded())
        old->viewIfLoaded()->removeFromSuperview();
    if (onScreen) {
        if (old)
            old->endAppearanceTransition();
        if (appearance() == Appearance::Appeared)
            now->endAppearanceTransition();
    }
    updateTabBarVisibility();
}

void TabBarController::tabTapped(int index)
{
    if (index < 0 || index >= int(controllers_.size()))
        return;
    auto keep = weak_from_this().lock();
    auto target = controllers_[size_t(index)];
    // A false answer stops the tap here, so the delegate is not told of a selection either.
    if (auto d = answering(delegate_, TabBarControllerDelegate::Op::ShouldSelectViewController);
        d && !d->shouldSelectViewController(*this, *target))
        return;
    setSelectedIndex(index);
    // This runs even when the tab was already selected, since setSelectedIndex then returns early
    // without stopping it.
    if (auto d = answering(delegate_, TabBarControllerDelegate::Op::DidSelectViewController))
        d->didSelectViewController(*this, *target);
}

std::vector<std::shared_ptr<ViewController>> TabBarController::appearanceChildren() const
{
    auto selected = selectedViewController();
    // Appearance is forwarded only to the selected child whose view is actually in the content
    // area.
    if (selected && selected->isViewLoaded() && content_ && selected->viewIfLoaded()->superview() == content_)
        return {selected};
    return {};
}

void TabBarController::updateTabBarVisibility()
{
    if (!tabBar_)
        return;
    bool hide = false;
    if (auto nav = std::dynamic_pointer_cast<NavigationController>(selectedViewController())) {
        const auto& stack = nav->viewControllers();
        // The root of the stack is skipped, and an empty stack is safe: [root, detail] hides the
        // bar when detail sets hidesBottomBarWhenPushed.
        hide = std::any_of(stack.begin() + std::min<size_t>(1, stack.size()), stack.end(),
                           [](const auto& c) { return c->hidesBottomBarWhenPushed; });
    }
    // The bar comes back after the pushed screens only if it was hidden for
    // them: a bar the app hid itself (to draw its own) stays hidden.
    if (hide && !tabBar_->isHidden()) {
        tabBar_->setHidden(true);
        hiddenForPushedScreens_ = true;
    } else if (!hide && hiddenForPushedScreens_) {
        tabBar_->setHidden(false);
        hiddenForPushedScreens_ = false;
    }
}

} // namespace ui
