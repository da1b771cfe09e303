/*
 * Runs the app's four tabs behind a bar of its own. The platform bar is hidden, and each tab gets
 * a background, coloured line, label, icon and touch area on one image view at the bottom. Taps go
 * through tabBarItemPressed, which refreshes the top screen of the tab already shown or selects
 * another; setSelectedIndex redraws the bar and brings back a slid-away bar. The controller also
 * keeps two badges and runs photo publishing: source sheet, picker, crop, then the diary form on
 * the outer stack, with suitFrom and the activity fields carried across and then reset.
 */
#include "app/MainTabViewController.h"

#include "app/DiscoveryViewController.h"
#include "app/PlaceholderScreen.h"
#include "app/QOVAAppDelegate.h"

#include "api/QOVADotNetAPIManager.h"
#include "core/CommonUtils.h"
#include "core/QOVAGlobalInstance.h"
#include "platform/device/device_info.h"
#include "platform/views/gesture.h"
#include "platform/views/image_view.h"
#include "platform/views/label.h"
#include "platform/views/navigation_controller.h"
#include "platform/views/window.h"
#include "ui/QOVACollectionViewController.h"
#include "ui/QOVATableViewController.h"
#include "ui/QOVAViewController.h"
#include "platform/device/url_opener.h"

#include <utility>
#include "ui/ScreenDirectory.h"

namespace {

const ui::Color kTitleColor = ui::Color::rgb255(51, 51, 51);

// 1 to 9 as digits and 10 or more as N; callers hide the badge at zero or below.
QString countText(int n)
{
    return n < 10 ? QString::number(n) : QStringLiteral("N");
}

std::shared_ptr<ui::Label> badgeLabelIn(ui::View& badge)
{
    // The whole badge, so that the text is laid out uncut.
    auto label = std::make_shared<ui::Label>(badge.bounds());
    label->setTextAlignment(ui::TextAlignment::Center);
    label->setTextColor(ui::Color::white());
    label->setBackgroundColor(ui::Color::clear());
    label->setFont(ui::Font::boldSystemFont(8));
    badge.addSubview(label);
    return label;
}

} // namespace

const std::array<MainTabViewController::Tab, MainTabViewController::kTabCount>& MainTabViewController::tabs()
{
    // Per tab: title, selected colour as red, green and blue, normal icon and selected icon. Array
    // order is the tab order and indexes every per-tab array.
    static const std::array<Tab, kTabCount> all = {{
        {"搭配", 255, 121, 168, "tabItem0@2x.png", "tabItem_0@2x.png"},
        {"单品", 36, 210, 231, "tabItem1@2x.png", "tabItem_1@2x.png"},
        {"发现", 150, 216, 8, "tabItem2@2x.png", "tabItem_2@2x.png"},
        {"我的", 228, 100, 255, "tabItem3@2x.png", "tabItem_3@2x.png"},
    }};
    return all;
}

MainTabViewController::MainTabViewController()
{
    auto& directory = screens::directory();
    // Roots in the order of tabs(). The discovery root is always made here; the others come from
    // the screen directory.
    std::array<std::shared_ptr<ui::ViewController>, kTabCount> roots = {
        directory.outfitFeeds.impressHome(),
        directory.goods.shopping(),
        std::make_shared<DiscoveryViewController>(),
        directory.profile.homePage(),
    };
    std::vector<std::shared_ptr<ui::ViewController>> stacks;
    for (int i = 0; i < kTabCount; ++i) {
        // A root that came back null becomes a placeholder with the tab's title, so every tab has
        // a stack.
        if (!roots[i])
            roots[i] = std::make_shared<PlaceholderScreen>(QString::fromUtf8(tabs()[i].title));
        // Made first and then given its root, so the root knows its stack at once.
        auto stack = std::make_shared<ui::NavigationController>();
        stack->setViewControllers({roots[i]}, false);
        stack->setNavigationBarHidden(true);
        // Tags start at kFirstTabTag, so tabBarItemPressed gets the tab index as tag minus
        // kFirstTabTag.
        stack->tabBarItem.tag = kFirstTabTag + i;
        stack->tabBarItem.title = QString::fromUtf8(tabs()[i].title);
        stacks.push_back(stack);
    }
    impressViewController = roots[0];
    setViewControllers(std::move(stacks));
    // -1 marks that no publishing is under way; resetPublishing restores it.
    suitFrom = -1;
}

MainTabViewController::~MainTabViewController() = default;

void MainTabViewController::viewDidLoad()
{
    TabBarController::viewDidLoad();
    const double W = device::info().screenWidth;
    const double H = device::info().screenHeight;
    // The 80-point slot positions are multiplied by this ratio; at ratio 1 the four slots span 0
    // to 320 points.
    const double r = QOVAGlobalInstance::sharedInstance()->adaptiveRatio;
    // The content reaches the bottom edge, behind the drawn bar.
    contentView()->setFrame({{0, 0}, {W, H}});
    // The image view built below is the bar the user sees and taps.
    tabBar()->setHidden(true);

    tabBarBkg = std::make_shared<ui::ImageView>(ui::Rect{{0, H - kBarHeight}, {W, kBarHeight}});
    tabBarBkg->setImage(CommonUtils::imageFromFile(QStringLiteral("tabBarBackground@2x.png")));
    tabBarBkg->setBackgroundColor(ui::Color::white(0.98));
    tabBarBkg->setUserInteractionEnabled(true);
    view()->addSubview(tabBarBkg);

    for (int i = 0; i < kTabCount; ++i) {
        const Tab& tab = tabs()[i];
        // The selected-tab background at x = i·80·r, shown only for the selected tab by
        // showTabSelected, with the coloured 2-point line at y 48 along its bottom.
        auto bg = std::make_shared<ui::ImageView>(ui::Rect{{i * 80 * r, 2}, {W / 4, kBarHeight}});
        bg->setClipsToBounds(true);
        bg->setImage(ui::Image::named(QStringLiteral("ItemBg@2x.png")));
        bg->setUserInteractionEnabled(false);
        auto line = std::make_shared<ui::View>(ui::Rect{{0, 48}, {W / 4, 2}});
        line->setBackgroundColor(ui::Color::rgb255(tab.red, tab.green, tab.blue));
        bg->addSubview(line);
        tabBarBkg->addSubview(bg);
        tabItemBgs[i] = bg;

        auto label = std::make_shared<ui::Label>(ui::Rect{{i * 80 * r, 32}, {80 * r, 12}});
        label->setText(QString::fromUtf8(tab.title));
        label->setTextAlignment(ui::TextAlignment::Center);
        label->setFont(ui::Font::boldSystemFont(10));
        label->setTextColor(kTitleColor);
        label->setBackgroundColor(ui::Color::clear());
        tabBarBkg->addSubview(label);
        tabBarLabels[i] = label;

        // Centred on the slot: centre (40 + 80·i)·r minus half of the 40-point width, so tab 2 at
        // r = 1 starts at x 180.
        auto icon = std::make_shared<ui::ImageView>(ui::Rect{{(40 + 80 * i) * r - 20, 0}, {40, 40}});
        icon->setImage(ui::Image::named(QString::fromUtf8(tab.icon)));
        tabBarBkg->addSubview(icon);
        tabBarImgViews[i] = icon;
    }

    // On a 320-point screen at r = 1 this badge starts at 285, over the last tab, and the
    // discovery badge at 208, over the third tab.
    badgeView = std::make_shared<ui::ImageView>(ui::Rect{{W - 35 * r, 3}, {16, 16}});
    badgeView->setImage(CommonUtils::imageFromFile(QStringLiteral("newMessageTip.png")));
    badgeLabel = badgeLabelIn(*badgeView);
    badgeLabel->setTag(99);
    badgeView->setHidden(true);
    tabBarBkg->addSubview(badgeView);

    discoveryBadgeView = std::make_shared<ui::ImageView>(ui::Rect{{W - 112 * r, 3}, {16, 16}});
    discoveryBadgeView->setImage(CommonUtils::imageFromFile(QStringLiteral("newMessageTip.png")));
    discoveryBadgeLabel = badgeLabelIn(*discoveryBadgeView);
    discoveryBadgeView->setHidden(true);
    tabBarBkg->addSubview(discoveryBadgeView);

    // Without the badge picture the badges are red discs.
    for (const auto& badge : {badgeView, discoveryBadgeView}) {
        if (badge->image().isNull()) {
            badge->setBackgroundColor(ui::Color::rgb255(255, 102, 102));
            badge->layer().setCornerRadius(8);
        }
    }

    // The touch areas lie above everything else.
    std::weak_ptr<MainTabViewController> weak = std::static_pointer_cast<MainTabViewController>(shared_from_this());
    // Touch areas split the width into quarters. Each closure keeps a weak pointer, so the bar's
    // views don't keep the controller alive, and its fixed index i.
    for (int i = 0; i < kTabCount; ++i) {
        auto area = std::make_shared<ui::View>(ui::Rect{{i * W / 4, 0}, {W / 4, kBarHeight}});
        area->setTag(kFirstTabTag + i);
        area->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak, i](ui::GestureRecognizer&) {
            if (auto tabs = weak.lock())
                tabs->tabBarItemPressed(kFirstTabTag + i);
        }));
        tabBarBkg->addSubview(area);
        tabTouchAreas[i] = area;
    }

    // Both counts start at zero; setSelectTabBarUI then draws whichever tab was selected before
    // the view loaded.
    badgeNoticeCount = 0;
    badgeLikeCount = 0;
    setSelectTabBarUI();
}

void MainTabViewController::setSelectedIndex(int index)
{
    // Every selection, by tap or by code, redraws the bar and brings back a slid-away bar, running
    // its pending callback.
    TabBarController::setSelectedIndex(index);
    setSelectTabBarUI();
    bringTabBarBack();
}

void MainTabViewController::slideTabBarAway(bool away, std::function<void()> whenBack)
{
    tabBarAway_ = away;
    // The callback is kept only when sliding away. Sliding back drops a stored one, which is why
    // bringTabBarBack takes it first.
    whenTabBarBack_ = away ? std::move(whenBack) : nullptr;
    // Before the view loads, only the flag and the callback are recorded.
    if (!tabBarBkg)
        return;
    const double H = device::info().screenHeight;
    // The bar keeps taking touches: while it slides out it is still seen and
    // tapped (a touch finds it where it is shown), and once out it lies below
    // the screen, where no touch reaches.
    tabBarBkg->setTop(away ? H : H - tabBarBkg->height());
}

void MainTabViewController::bringTabBarBack()
{
    if (!tabBarAway_)
        return;
    // Taken before slideTabBarAway(false) clears it, then run once after the bar is back.
    auto whenBack = std::exchange(whenTabBarBack_, nullptr);
    slideTabBarAway(false);
    if (whenBack)
        whenBack();
}

void MainTabViewController::setSelectTabBarUI()
{
    const int index = selectedIndex();
    // An index outside 0 to 3 changes nothing.
    if (index >= 0 && index < kTabCount)
        showTabSelected(index);
}

void MainTabViewController::showTabSelected(int index)
{
    // Recorded even before the view loads, since tabBarItemPressed compares taps against it.
    currentTabIndex_ = index;
    if (!isViewLoaded() || !tabBarBkg)
        return;
    for (int i = 0; i < kTabCount; ++i) {
        const Tab& tab = tabs()[i];
        const bool selected = i == index;
        // The selected tab gets its selected icon, its background and its own colour on the label;
        // the others get the plain icon and the gray title colour.
        tabBarImgViews[i]->setImage(ui::Image::named(QString::fromUtf8(selected ? tab.selectedIcon : tab.icon)));
        tabItemBgs[i]->setHidden(!selected);
        tabBarLabels[i]->setTextColor(selected ? ui::Color::rgb255(tab.red, tab.green, tab.blue) : kTitleColor);
    }
}

void MainTabViewController::tabBarItemPressed(int tag)
{
    // A tap on the tab already shown does not reselect it. It refreshes the stack's top screen if
    // that screen is one of the three refreshable kinds, and otherwise does nothing.
    if (tag == currentTabIndex_ + kFirstTabTag) {
        auto stack = std::dynamic_pointer_cast<ui::NavigationController>(selectedViewController());
        auto top = stack ? stack->topViewController() : nullptr;
        if (auto table = std::dynamic_pointer_cast<QOVATableViewController>(top))
            table->refreshView();
        else if (auto collection = std::dynamic_pointer_cast<QOVACollectionViewController>(top))
            collection->refreshView();
        else if (auto refreshable = std::dynamic_pointer_cast<TabRefreshable>(top))
            refreshable->refreshView();
        return;
    }
    // Tags outside the four tabs are ignored.
    if (tag < kFirstTabTag || tag >= kFirstTabTag + kTabCount)
        return;
    // Drawn first, then selected through setSelectedIndex, which draws again and brings the bar
    // back.
    showTabSelected(tag - kFirstTabTag);
    setSelectedIndex(currentTabIndex_);
}

// Badges -----------------------------------------------------------------------

void MainTabViewController::updateBadgeValue(int count, bool isNotice)
{
    // The two counts are kept apart and shown as their sum.
    if (isNotice)
        badgeNoticeCount = count;
    else
        badgeLikeCount = count;
    showBadgeCount();
}

void MainTabViewController::showBadgeCount()
{
    // Called only for its effect: the badge views used below are made in viewDidLoad.
    view();
    // For example, 3 likes and 8 notices make 11, which shows as N.
    const int n = badgeLikeCount + badgeNoticeCount;
    if (n <= 0) {
        badgeView->setHidden(true);
        return;
    }
    badgeLabel->setText(countText(n));
    badgeView->setHidden(false);
}

void MainTabViewController::showUnreadSubjectCount()
{
    view();
    // The same global count the discovery screen shows on 主題, so the tab badge and the row mark
    // agree.
    const int n = QOVAGlobalInstance::sharedInstance()->unreadSubjectCount;
    if (n <= 0) {
        discoveryBadgeView->setHidden(true);
        return;
    }
    discoveryBadgeLabel->setText(countText(n));
    discoveryBadgeView->setHidden(false);
}

// Publishing a photo -------------------------------------------------------------

void MainTabViewController::takePhotoWithSuitFrom(int from)
{
    takePhotoWithOption();
    suitFrom = from;
}

void MainTabViewController::takePhotoWithSuitFrom(int from, qint64 activity, const QString& name)
{
    // Set before the sheet shows; passImageValue reads these when the crop ends.
    suitFrom = from;
    activityId = activity;
    activityName = name;
    takePhotoWithOption();
}

void MainTabViewController::takePhotoWithOption()
{
    const bool camera = screens::directory().uiKit.cameraAvailable();
    // Shares ownership of the whole controller while pointing at its ActionSheetDelegate base.
    auto self = std::shared_ptr<ui::ActionSheetDelegate>(shared_from_this(), static_cast<ui::ActionSheetDelegate*>(this));
    auto sheet = std::make_shared<ui::ActionSheet>(QStringLiteral("请选择照片来源"), self);
    if (camera)
        sheet->addButtonWithTitle(QStringLiteral("拍照"));
    sheet->addButtonWithTitle(QStringLiteral("从相册中选择"));
    sheet->addButtonWithTitle(QStringLiteral("取消"));
    // With the camera, the buttons are 0 拍照, 1 从相册中选择 and 2 取消, so 2 marks 取消; without the camera,
    // -1 is passed.
    sheet->setDestructiveButtonIndex(camera ? 2 : -1);
    auto app = QOVAAppDelegate::shared();
    // Shown in the app's window when there is one, else in this controller's view.
    if (app && app->window)
        sheet->showInView(*app->window);
    else
        sheet->showInView(*view());
}

bool MainTabViewController::implements(ui::ActionSheetDelegate::Op op) const
{
    return op == ui::ActionSheetDelegate::Op::ClickedButtonAtIndex;
}

void MainTabViewController::clickedButtonAtIndex(ui::ActionSheet& sheet, int index)
{
    // Negative indices are dropped.
    if (index < 0)
        return;
    // Reselects the current tab, which also brings back a slid-away bar, before the choice is
    // acted on.
    setSelectedIndex(currentTabIndex_);
    const QString title = sheet.buttonTitleAtIndex(index);
    // The choice is read by its title, because the indices shift when there is no camera.
    if (title == QStringLiteral("取消"))
        return;
    // Unregistered users get the login screen instead of the picker. 拍照 passes 1 and the album
    // passes 0.
    if (QOVADotNetAPIManager::isUserRegistered())
        takePhotoWithSourceType(title == QStringLiteral("拍照") ? 1 : 0);
    else
        QOVADotNetAPIManager::presentLogin();
}

void MainTabViewController::takePhotoWithSourceType(int sourceType)
{
    std::weak_ptr<MainTabViewController> weak = std::static_pointer_cast<MainTabViewController>(shared_from_this());
    // The picker's callbacks hold only weak pointers. A picked picture goes to pickedPhoto; a
    // cancel resets the publishing fields and dismisses the picker.
    auto picker = screens::directory().uiKit.imagePicker(
        sourceType,
        [weak](const ui::Image& picture) {
            if (auto tabs = weak.lock())
                tabs->pickedPhoto(picture);
        },
        [weak] {
            auto tabs = weak.lock();
            if (!tabs)
                return;
            tabs->resetPublishing();
            if (auto picker = tabs->picker_.lock())
                picker->dismissViewControllerAnimated(true);
        });
    if (!picker)
        return;
    // Kept weakly, for the cancel callback and the crop step.
    picker_ = picker;
    // A screen already presented is dismissed first, and the picker is presented when that
    // finishes.
    if (presentedViewController()) {
        dismissViewControllerAnimated(true, [weak, picker] {
            if (auto tabs = weak.lock())
                tabs->presentViewController(picker, true);
        });
    } else {
        presentViewController(picker, true);
    }
}

void MainTabViewController::pickedPhoto(const ui::Image& picture)
{
    std::weak_ptr<MainTabViewController> weak = std::static_pointer_cast<MainTabViewController>(shared_from_this());
    // The crop is shown from the picker, and its result goes on to passImageValue.
    showOutfitPhotoCrop(picker_, picture, [weak](const ui::Image& cropped) {
        if (auto tabs = weak.lock())
            tabs->passImageValue(cropped);
    });
}

void MainTabViewController::passImageValue(const ui::Image& cropped)
{
    // The activity's name goes to the form only when an activity id is set (non-zero). suitFrom
    // tells the form where publishing began.
    auto form = screens::directory().outfitDetail.diaryInfo(cropped, activityId, suitFrom, activityId != 0,
                                                             activityId != 0 ? activityName : QString());
    // Reset once the form is made, since the form already holds the values.
    resetPublishing();
    std::weak_ptr<MainTabViewController> weak = std::static_pointer_cast<MainTabViewController>(shared_from_this());
    auto pushForm = [weak, form] {
        auto tabs = weak.lock();
        if (!tabs || !form)
            return;
        // Pushed on the navigation controller that holds the tab controller, not on a tab's own
        // stack.
        if (auto outer = tabs->navigationController())
            outer->pushViewController(form, false);
    };
    // A presented picker or crop is dismissed without animation first, and the form is pushed
    // afterwards.
    if (presentedViewController())
        dismissViewControllerAnimated(false, pushForm);
    else
        pushForm();
}

void MainTabViewController::resetPublishing()
{
    suitFrom = -1;
    activityId = 0;
    activityName.clear();
}

// Store page --------------------------------------------------------------------

void MainTabViewController::presentAPPDownloadPageWithAppID(qint64 appId, const QString& appLink)
{
    // The store's sheet where one can show it, else the app's store page
    // opened outside the app.
    auto& storePage = screens::directory().appShell.appStorePage;
    // When the shell has filled the slot, the slot decides. A null page means the slot opened the
    // link outside or had nothing to show.
    if (storePage.isFilled()) {
        // The slot opens the page outside itself when it has no sheet.
        if (auto page = storePage(appId, appLink))
            presentViewController(page, true);
        return;
    }
    // With no slot filled, the link is opened outside the app if there is one; with neither,
    // nothing happens.
    if (!appLink.isEmpty())
        device::openURL(QUrl(appLink));
}
