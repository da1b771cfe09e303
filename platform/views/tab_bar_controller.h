#pragma once

#include "platform/views/delegate.h"
#include "platform/views/view.h"
#include "platform/views/view_controller.h"

#include <memory>
#include <vector>

namespace ui {

class Button;
class TabBarController;

// What a tab bar controller asks and tells; both optional.
class TabBarControllerDelegate {
public:
    enum class Op { ShouldSelectViewController, DidSelectViewController };
    virtual ~TabBarControllerDelegate() = default;
    virtual bool implements(Op op) const = 0;

    // A tap on a tab; false keeps the current one. Default true.
    virtual bool shouldSelectViewController(TabBarController&, ViewController&) { return true; }
    // After a tap on a tab, also on the tab already selected.
    virtual void didSelectViewController(TabBarController&, ViewController&) {}
};

// The row of tabs along the bottom: one button per controller, showing its
// tab bar item (title, picture, badge); the button's tag is the item's tag.
class TabBar : public View {
public:
    TabBar();
    static constexpr double kHeight = 49;

    const std::vector<std::shared_ptr<Button>>& buttons() const { return buttons_; }
    int selectedIndex() const { return selected_; }
    Color tintColor = Color::rgb255(0, 122, 255);

    void layoutSubviews() override;
    void draw(QPainter& painter, const Rect& rect) override;

private:
    friend class TabBarController;
    void setItems(const std::vector<TabBarItem>& items);
    void setSelectedIndex(int index);

    std::vector<std::shared_ptr<Button>> buttons_;
    std::vector<TabBarItem> items_;
    int selected_ = -1;
};

// Shows one of its controllers at a time above a tab bar. Its view holds
// two subviews: first the content area (where the selected controller's view
// goes; the screen less the bar unless someone resizes it), then the bar.
// A tap on a tab asks the delegate, selects, and tells the delegate.
// Selecting from code does not involve the delegate.
class TabBarController : public ViewController {
public:
    TabBarController();
    ~TabBarController() override;

    const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return controllers_; }
    void setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers, bool animated = false);

    int selectedIndex() const { return selected_; }
    // Hook: overrides call the base. An index out of range is ignored.
    virtual void setSelectedIndex(int index);
    std::shared_ptr<ViewController> selectedViewController() const;
    void setSelectedViewController(const std::shared_ptr<ViewController>& controller);

    std::shared_ptr<TabBar> tabBar();
    // The area the selected controller's view fills (the view's first subview).
    std::shared_ptr<View> contentView();

    std::shared_ptr<TabBarControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<TabBarControllerDelegate> delegate) { delegate_ = std::move(delegate); }

    // Shows the controllers' tab bar items again (titles, pictures, badges).
    void updateTabBarItems();

    // A navigation controller in a tab calls this when its stack changes: the
    // bar hides while a controller above the root wants the bottom bar hidden.
    void updateTabBarVisibility();

    void loadView() override;

protected:
    std::vector<std::shared_ptr<ViewController>> appearanceChildren() const override;

private:
    void tabTapped(int index);
    void rebuildBar();
    void install(const std::shared_ptr<ViewController>& controller);

    std::vector<std::shared_ptr<ViewController>> controllers_;
    int selected_ = -1;
    std::weak_ptr<TabBarControllerDelegate> delegate_;
    std::shared_ptr<TabBar> tabBar_;
    bool hiddenForPushedScreens_ = false; // the bar hid for a pushed screen, not by the app
    std::shared_ptr<View> content_;
};

} // namespace ui
