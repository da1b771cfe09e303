/*
 * Implements the general settings table. Sections 1, 3 and 5 hold the rows named by rowsInSection.
 * Sections 0, 2, 4 and 6 are spacers drawn only through header height and header view, and the
 * last one carries a logout button for registered users. Registration is checked anew in each of
 * these calls, so the personal rows and their spacer appear or vanish together on every reload.
 * Row taps push screens, open the store review page or clear caches. Logout goes through a
 * confirmation alert whose delegate is this controller.
 */
#include "account/CommonSettingViewController.h"

#include "account/AboutUsViewController.h"
#include "account/AuthorizeViewController.h"
#include "account/NewChangePasswordViewController.h"
#include "account/NewModifyUserInfoViewController.h"
#include "account/QOVAHelpViewController.h"
#include "account/SettingsPageViewController.h"

#include "app/QOVAAppDelegate.h"
#include "app/QOVANoticePopView.h"

#include "api/QOVADotNetAPIManager.h"
#include "api/QOVADotNetClient.h"
#include "core/CommonUtils.h"
#include "platform/base/dispatch.h"
#include "platform/base/user_defaults.h"
#include "platform/device/device_info.h"
#include "platform/device/url_opener.h"
#include "platform/net/image_downloader.h"
#include "platform/net/network_transport.h"
#include "platform/views/button.h"
#include "platform/views/font.h"
#include "platform/views/image_view.h"
#include "platform/views/label.h"
#include "platform/views/table_view_cell.h"
#include "platform/views/web_view.h"
#include "storage/QOVALocalDataManager.h"
#include "ui/NaviBarView.h"
#include "ui/ScreenDirectory.h"
#include "ui/TouchAbleTableView.h"

namespace {

// The background colour of the page, the table and the spacer headers.
const ui::Color kSpacer = ui::Color::rgb255(250, 250, 250);

} // namespace

CommonSettingViewController::CommonSettingViewController() = default;
CommonSettingViewController::~CommonSettingViewController() = default;

QStringList CommonSettingViewController::rowsInSection(int section)
{
    switch (section) {
    case 1:
        // Unregistered users get no rows here, and the spacer after them (section 2) collapses to
        // zero height as well.
        return QOVADotNetAPIManager::isUserRegistered() ? QStringList{QStringLiteral("修改个人资料"), QStringLiteral("修改密码")}
                                                        : QStringList{};
    case 3:
        return {QStringLiteral("系统设置"), QStringLiteral("清理缓存"), QStringLiteral("授权第三方账号")};
    case 5:
        return {QStringLiteral("商家合作"), QStringLiteral("帮助"), QStringLiteral("关于朵拉百搭"),
                QStringLiteral("给我们个评价吧")};
    default:
        return {};
    }
}

void CommonSettingViewController::viewDidLoad()
{
    QOVAViewController::viewDidLoad();
    const auto& info = device::info();
    auto self = std::static_pointer_cast<CommonSettingViewController>(shared_from_this());
    view()->setBackgroundColor(kSpacer);

    commonSettingTableView =
        std::make_shared<TouchAbleTableView>(ui::Rect{0, 64, info.screenWidth, info.screenHeight - 64});
    commonSettingTableView->setBackgroundColor(kSpacer);
    commonSettingTableView->setSeparatorStyle(ui::TableViewCellSeparatorStyle::SingleLine);
    commonSettingTableView->setTableFooterView(std::make_shared<ui::View>(ui::Rect{}));
    commonSettingTableView->setDataSource(std::weak_ptr<ui::TableViewDataSource>(self));
    commonSettingTableView->setDelegate(std::weak_ptr<ui::TableViewDelegate>(self));
    commonSettingTableView->touchDelegate = std::weak_ptr<TouchScrollViewDelegate>(self);
    view()->addSubview(commonSettingTableView);

    naviBar = NaviBarView::create(1, 0);
    naviBar->setTitle(QStringLiteral("通用设置"));
    naviBar->delegate = std::weak_ptr<QOVANaviBarDelegate>(self);
    view()->addSubview(naviBar);
}

std::shared_ptr<ui::TableViewCell> CommonSettingViewController::cellForRowAtIndexPath(ui::TableView&, ui::IndexPath indexPath)
{
    auto cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default);
    cell->setAccessoryView(std::make_shared<ui::ImageView>(CommonUtils::imageFromFile(QStringLiteral("arrow_notify.png"))));
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::Gray);
    // value() gives an empty string for a row past the list instead of failing.
    cell->textLabel()->setText(rowsInSection(indexPath.section).value(indexPath.row));
    cell->textLabel()->setFont(ui::Font::boldSystemFont(15));
    cell->textLabel()->setTextColor(ui::Color::rgb255(51, 51, 51));
    cell->textLabel()->setBackgroundColor(ui::Color::clear());
    return cell;
}

bool CommonSettingViewController::implements(ui::TableViewDelegate::Op op) const
{
    using Op = ui::TableViewDelegate::Op;
    return op == Op::HeightForRow || op == Op::HeightForHeader || op == Op::ViewForHeader || op == Op::DidSelectRow;
}

double CommonSettingViewController::heightForHeaderInSection(ui::TableView&, int section)
{
    switch (section) {
    case 0:
    case 4:
        return 40;
    case 2:
        // Follows the personal rows in section 1: it is shown only while those rows are.
        return QOVADotNetAPIManager::isUserRegistered() ? 40 : 0;
    case 6:
        return 100;
    default:
        return 0;
    }
}

std::shared_ptr<ui::View> CommonSettingViewController::viewForHeaderInSection(ui::TableView&, int section)
{
    const double W = device::info().screenWidth;
    const bool registered = QOVADotNetAPIManager::isUserRegistered();
    if (section == 1 || section == 3 || section == 5 || (section == 2 && !registered))
        return nullptr;
    // Top hairlines are drawn only above system version 6.9; the bottom line at 39.5 is drawn on
    // every 40-point header.
    const bool topLines = device::info().systemVersionNumber() > 6.9;
    auto line = [&](const std::shared_ptr<ui::View>& header, double y) {
        auto l = std::make_shared<ui::View>(ui::Rect{0, y, W, 0.5});
        l->setBackgroundColor(ui::Color::rgb255(224, 224, 224));
        header->addSubview(l);
    };
    if (section == 6) {
        auto block = std::make_shared<ui::View>(ui::Rect{0, 0, W, 100});
        block->setBackgroundColor(ui::Color::white());
        if (topLines)
            line(block, 0);
        // Registered users see the spacer colour with a logout button inset 12 points on each
        // side; others get a plain white 100-point block.
        if (registered) {
            block->setBackgroundColor(kSpacer);
            auto button = std::make_shared<ui::Button>(ui::Rect{12, 30, W - 24, 43});
            button->setTitle(QStringLiteral("退出登录"), ui::ControlStates::Normal);
            button->setTitleColor(ui::Color::white(), ui::ControlStates::Normal);
            button->setBackgroundImage(CommonUtils::imageFromColor(ui::Color::rgb255(94, 213, 212), {W - 24, 43}),
                                       ui::ControlStates::Normal);
            std::weak_ptr<CommonSettingViewController> weak =
                std::static_pointer_cast<CommonSettingViewController>(shared_from_this());
            button->addAction(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
                if (auto screen = weak.lock())
                    screen->loginOutButton();
            });
            block->addSubview(button);
        }
        return block;
    }
    auto header = std::make_shared<ui::View>(ui::Rect{0, 0, W, 40});
    header->setBackgroundColor(kSpacer);
    // The first header has no top line.
    if (section != 0 && topLines)
        line(header, 0);
    line(header, 39.5);
    return header;
}

void CommonSettingViewController::didSelectRowAtIndexPath(ui::TableView& table, ui::IndexPath indexPath)
{
    table.deselectRowAtIndexPath(indexPath, true);
    // A null screen is skipped rather than pushed.
    auto push = [this](const std::shared_ptr<ui::ViewController>& screen, bool hideBottomBar) {
        if (!screen)
            return;
        if (hideBottomBar)
            screen->hidesBottomBarWhenPushed = true;
        pushViewController(screen, true);
    };
    if (indexPath.section == 1) {
        // Checked again because these rows exist only for registered users; a tap after signing
        // out does nothing.
        if (!QOVADotNetAPIManager::isUserRegistered())
            return;
        if (indexPath.row == 0)
            push(std::make_shared<NewModifyUserInfoViewController>(), true);
        else if (indexPath.row == 1)
            push(std::make_shared<NewChangePasswordViewController>(), true);
        return;
    }
    if (indexPath.section == 3) {
        if (indexPath.row == 0)
            push(std::make_shared<SettingsPageViewController>(), true);
        else if (indexPath.row == 1)
            clearCache();
        else if (indexPath.row == 2)
            push(std::make_shared<AuthorizeViewController>(), false);
        return;
    }
    if (indexPath.section != 5)
        return;
    switch (indexPath.row) {
    case 0: {
        QString root = QOVADotNetClient::sharedClient()->baseUrl().toString();
        // Ensures exactly one slash between the base URL and the page path: a root ending in "api"
        // becomes "api/" before "index.php" is appended.
        if (!root.endsWith(u'/'))
            root += u'/';
        push(screens::directory().uiKit.webPage(root + QStringLiteral("index.php?method=helperPage.businessHelp"), false,
                                                false),
             false);
        break;
    }
    case 1: {
        auto help = std::make_shared<QOVAHelpViewController>();
        help->setHelpType(0);
        push(help, true);
        break;
    }
    case 2:
        push(std::make_shared<AboutUsViewController>(), true);
        break;
    case 3:
        // Opens the store review address built for the running system version.
        device::openURL(QOVANoticePopView::storeReviewUrl(device::info().systemVersionNumber()));
        break;
    default:
        break;
    }
}

void CommonSettingViewController::clearCache()
{
    // A second tap while clearing is under way is ignored until the completion resets the flag.
    if (isClearing)
        return;
    isClearing = true;
    auto downloader = net::ImageDownloader::shared();
    if (downloader)
        downloader->clearMemory();
    // Cookies of the web pages and of the service client go at once; the
    // files go off the main thread, and the tip waits for them.
    ui::WebView::deleteAllCookies();
    net::deleteNetworkCookies();
    base::UserDefaults::standard().synchronize();
    std::weak_ptr<CommonSettingViewController> weak =
        std::static_pointer_cast<CommonSettingViewController>(shared_from_this());
    // The downloader is captured by value, so it stays alive until the disk clearing ends.
    base::onBackground(
        [downloader] {
            if (downloader)
                downloader->clearDisk();
            QOVALocalDataManager::cleanOfflineListData();
        },
        [weak] {
            if (auto screen = weak.lock())
                screen->isClearing = false;
            // The tip is shown even if the page has closed in the meantime.
            CommonUtils::popTipWithMessage(kCleared);
        });
}

void CommonSettingViewController::loginOutButton()
{
    auto self = std::static_pointer_cast<CommonSettingViewController>(shared_from_this());
    // Kept in a member so the alert lives while shown. 确定 is passed as the first button title and
    // 取消 among the others.
    logoutAlert = std::make_shared<ui::AlertView>(QString(), kLogoutQuestion, std::weak_ptr<ui::AlertViewDelegate>(self),
                                                  QStringLiteral("确定"), QStringList{QStringLiteral("取消")});
    logoutAlert->show();
}

void CommonSettingViewController::clickedButtonAtIndex(ui::AlertView&, int index)
{
    // Only index 0, the 确定 button, logs out.
    if (index != 0)
        return;
    // The local account goes at once, whatever the service answers.
    QOVADotNetAPIManager::logoutWithBlock({});
    // The app then shows the login flow; with no application delegate, only the logout runs.
    if (auto app = QOVAAppDelegate::shared())
        app->runLoginNaviController();
}

void CommonSettingViewController::setAntiDisturbStatus()
{
    // The defaults are written back only when the network is unavailable.
    if (!CommonUtils::isNetworkAvailable())
        base::UserDefaults::standard().synchronize();
}

void CommonSettingViewController::naviBarLeftPressed(ui::Button&)
{
    // Runs before the pop, while the page is still on the stack.
    setAntiDisturbStatus();
    popViewControllerAnimated(true);
}
