#pragma once

#include "platform/views/alert_view.h"
#include "platform/views/tab_bar_controller.h"

#include <QString>

#include <array>
#include <functional>
#include <memory>

namespace ui {
class ImageView;
class Label;
class NavigationController;
class TapGestureRecognizer;
class View;
}

// A screen that refreshes when the tab it is the top of is tapped again
// (the base list screens do so without it).
class TabRefreshable {
public:
    virtual ~TabRefreshable() = default;
    virtual void refreshView() = 0;
};

// The root of the signed-in app: four tabs, each in a stack of its own, under
// a bar the app draws itself (the platform's bar is hidden). It shows the
// "my" badge (notices and likes) and the discovery badge (unread themes),
// refreshes the top screen of the selected tab when that tab is tapped again,
// starts publishing an outfit photo and shows another app's store page.
// A tab whose screens are not there yet shows an empty base screen with the
// tab's title.
class MainTabViewController : public ui::TabBarController, public ui::ActionSheetDelegate {
public:
    static constexpr int kTabCount = 4;
    static constexpr int kFirstTabTag = 1000;
    static constexpr double kBarHeight = 52;
    struct Tab {
        const char* title;
        int red, green, blue;
        const char* icon;
        const char* selectedIcon;
    };
    static const std::array<Tab, kTabCount>& tabs();

    MainTabViewController();
    ~MainTabViewController() override;

    void viewDidLoad() override;

    // Selection and its look.
    void setSelectedIndex(int index) override;
    void setSelectTabBarUI();
    void setBottomAsImpress() { showTabSelected(0); }
    void setBottomAsShopping() { showTabSelected(1); }
    void setBottomAsDiscovery() { showTabSelected(2); }
    void setBottomAsMyProfile() { showTabSelected(3); }
    int currentTabIndex() const { return currentTabIndex_; }
    // A tap on the drawn bar's area of the tab with this tag.
    void tabBarItemPressed(int tag);

    // The drawn bar slid off the bottom edge by a tab's screen (its list
    // scrolled up to show more of itself) or back; animated when called in
    // an animation. Whatever slid it away, a tab change by any road (a tap,
    // a link, a screen popped to its tab's root) brings it back, and runs
    // `whenBack` of the screen that slid it away, so that the screen puts
    // back what it hid along with it.
    void slideTabBarAway(bool away, std::function<void()> whenBack = {});
    bool isTabBarSlidAway() const { return tabBarAway_; }

    // Badges.
    void updateBadgeValue(int count, bool isNotice);
    void showBadgeCount();
    void showUnreadSubjectCount();
    int badgeNoticeCount = 0;
    int badgeLikeCount = 0;

    // Publishing an outfit photo: the source sheet, a registered account, the
    // picker, the crop step and the publish form.
    void takePhotoWithSuitFrom(int suitFrom);
    void takePhotoWithSuitFrom(int suitFrom, qint64 activityId, const QString& activityName);
    void takePhotoWithOption();
    void takePhotoWithSourceType(int sourceType);
    void passImageValue(const ui::Image& cropped);
    int suitFrom = -1;
    qint64 activityId = 0;
    QString activityName;

    // Another app's page in the store.
    void presentAPPDownloadPageWithAppID(qint64 appId, const QString& appLink);

    // The action sheet of the photo source.
    bool implements(ui::ActionSheetDelegate::Op op) const override;
    void clickedButtonAtIndex(ui::ActionSheet& sheet, int index) override;

    std::shared_ptr<ui::ViewController> impressViewController;
    std::shared_ptr<ui::ImageView> tabBarBkg;
    std::shared_ptr<ui::ImageView> badgeView;
    std::shared_ptr<ui::Label> badgeLabel;
    std::shared_ptr<ui::ImageView> discoveryBadgeView;
    std::shared_ptr<ui::Label> discoveryBadgeLabel;
    std::array<std::shared_ptr<ui::Label>, kTabCount> tabBarLabels;
    std::array<std::shared_ptr<ui::ImageView>, kTabCount> tabBarImgViews;
    std::array<std::shared_ptr<ui::ImageView>, kTabCount> tabItemBgs;
    std::array<std::shared_ptr<ui::View>, kTabCount> tabTouchAreas;

private:
    void showTabSelected(int index);
    void bringTabBarBack();
    void pickedPhoto(const ui::Image& picture);
    void resetPublishing();

    int currentTabIndex_ = 0;
    bool tabBarAway_ = false;
    std::function<void()> whenTabBarBack_;
    std::weak_ptr<ui::ViewController> picker_;
};
