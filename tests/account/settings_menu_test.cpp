// The settings menu: rows by the account's kind at every ask, what each row
// opens, cache clearing told only once it has finished, and log-out.

#include "tests/account/account_test_support.h"
#include "tests/support/layout_checks.h"

#include "account/AboutUsViewController.h"
#include "account/CommonSettingViewController.h"
#include "account/NewModifyUserInfoViewController.h"
#include "account/QOVAHelpViewController.h"
#include "account/SettingsPageViewController.h"

#include "app/QOVANoticePopView.h"
#include "platform/device/url_opener.h"
#include "platform/host/renderer.h"
#include "platform/views/alert_view.h"
#include "platform/views/button.h"
#include "platform/views/label.h"
#include "platform/views/table_view_cell.h"
#include "ui/TouchAbleTableView.h"

#include <QFile>

namespace {

using Screen = CommonSettingViewController;

// Each test starts with a registered account and the settings screen pushed on the app shell, with
// the requests made during setup cleared.
class SettingsMenuTest : public accounttest::LoginTest {
protected:
    void SetUp() override
    {
        LoginTest::SetUp();
        setRegistered(true);
        screen = std::make_shared<Screen>();
        screens::directory().appShell.pushViewController(screen);
        advance(1);
        ASSERT_TRUE(screen->isViewLoaded());
        transport->clearRequests();
    }
    // Flips only the Registered flag and saves the store; the screen is not reloaded, so its
    // answers must come from the account each time they are asked.
    static void setRegistered(bool registered)
    {
        auto store = QOVAAccountStore::defaultStore();
        store->userInfo()->userFlags = registered ? UserInfo::Registered : 0;
        store->saveChanges();
    }
    // Builds the row titles by asking the data source for every section and row in turn, as the
    // table itself would.
    QStringList rows() const
    {
        QStringList out;
        auto& table = *screen->commonSettingTableView;
        for (int section = 0; section < screen->numberOfSectionsInTableView(table); ++section)
            for (int row = 0; row < screen->numberOfRowsInSection(table, section); ++row)
                out << screen->cellForRowAtIndexPath(table, {section, row})->textLabel()->text();
        return out;
    }
    std::shared_ptr<ui::ViewController> topScreen() const
    {
        // Null when the window's root is not a navigation controller.
        auto stack = std::dynamic_pointer_cast<ui::NavigationController>(app->window->rootViewController());
        return stack ? stack->topViewController() : nullptr;
    }
    void select(int section, int row)
    {
        // Calls the delegate directly, then advances so that any push has taken effect before
        // topScreen is read.
        screen->didSelectRowAtIndexPath(*screen->commonSettingTableView, {section, row});
        advance(1);
    }
    std::shared_ptr<ui::Button> logoutButton() const
    {
        // The log-out button sits in the header view of section 6; the first button among its
        // subviews is returned, or null if there is none.
        auto block = screen->viewForHeaderInSection(*screen->commonSettingTableView, 6);
        for (const auto& view : block->subviews())
            if (auto button = std::dynamic_pointer_cast<ui::Button>(view))
                return button;
        return nullptr;
    }

    std::shared_ptr<Screen> screen;
};

TEST_F(SettingsMenuTest, RowsFollowTheAccountAtEveryAsk)
{
    EXPECT_EQ(rows(), (QStringList{"修改个人资料", "修改密码", "系统设置", "清理缓存", "授权第三方账号", "商家合作", "帮助",
                                   "关于朵拉百搭", "给我们个评价吧"}));
    auto& table = *screen->commonSettingTableView;
    // A registered account gets a 40-point header above section 2; an anonymous one gets height 0
    // and no view.
    EXPECT_EQ(screen->heightForHeaderInSection(table, 2), 40);
    EXPECT_TRUE(logoutButton());

    setRegistered(false); // no reload: the next ask answers for the anonymous account
    // The anonymous account sees two rows fewer than the nine above, one of them the password row.
    EXPECT_EQ(rows().size(), 7);
    EXPECT_FALSE(rows().contains(QStringLiteral("修改密码")));
    EXPECT_EQ(screen->heightForHeaderInSection(table, 2), 0);
    EXPECT_FALSE(screen->viewForHeaderInSection(table, 2));
    EXPECT_FALSE(logoutButton());
    // Section 6 still has a white header for an anonymous account, only without the button.
    EXPECT_EQ(screen->viewForHeaderInSection(table, 6)->backgroundColor(), ui::Color::white());
    select(1, 0);
    EXPECT_EQ(topScreen(), screen) << "an anonymous account opens no profile";
}

TEST_F(SettingsMenuTest, RowsOpenTheirScreens)
{
    QString webAddress;
    // The web page factory is replaced so that the address can be recorded; it returns a plain
    // screen so that the push still works.
    screens::directory().uiKit.webPage.fill([&](const QString& url, bool, bool) -> screens::Screen {
        webAddress = url;
        return std::make_shared<QOVAViewController>();
    });
    struct Case {
        int section, row;
        std::function<bool(const std::shared_ptr<ui::ViewController>&)> isExpected;
    } cases[] = {
        {1, 0, [](auto s) { return bool(std::dynamic_pointer_cast<NewModifyUserInfoViewController>(s)); }},
        {3, 0, [](auto s) { return bool(std::dynamic_pointer_cast<SettingsPageViewController>(s)); }},
        {5, 1,
         [](auto s) {
             auto help = std::dynamic_pointer_cast<QOVAHelpViewController>(s);
             return help && help->helpType == 0;
         }},
        {5, 2, [](auto s) { return bool(std::dynamic_pointer_cast<AboutUsViewController>(s)); }},
    };
    auto stack = std::dynamic_pointer_cast<ui::NavigationController>(app->window->rootViewController());
    for (const Case& c : cases) {
        // Each row is labelled as section times ten plus row, so (5, 1) shows as 51.
        SCOPED_TRACE(c.section * 10 + c.row);
        select(c.section, c.row);
        advance(1);
        EXPECT_TRUE(c.isExpected(topScreen()));
        // Every pushed screen hides the bottom bar.
        EXPECT_TRUE(topScreen()->hidesBottomBarWhenPushed);
        stack->popViewControllerAnimated(false);
        advance(1);
    }
    // The business cooperation row opens the web page at the client's base URL with the business
    // help path appended.
    select(5, 0);
    EXPECT_EQ(webAddress, QOVADotNetClient::sharedClient()->baseUrl().toString() +
                              QStringLiteral("index.php?method=helperPage.businessHelp"));
    device::clearOpenedURLs();
    stack->popViewControllerAnimated(false);
    advance(1);
    // The last row opens the store review URL built from the system version, and nothing else.
    select(5, 3);
    EXPECT_EQ(device::openedURLs(), QList<QUrl>{QOVANoticePopView::storeReviewUrl(device::info().systemVersionNumber())});
}

TEST_F(SettingsMenuTest, CacheClearingTellsOnceItHasFinished)
{
    // A file where the offline list is kept, which clearing the cache must remove.
    const QString offline = base::documentsPath() + QStringLiteral("/QOVAOfflineListDataSource");
    {
        QFile file(offline);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<plist/>");
    }
    ASSERT_TRUE(QFile::exists(offline));
    // Row (3, 1) clears the cache; no tip appears yet because the work only finishes once the loop
    // advances.
    screen->didSelectRowAtIndexPath(*screen->commonSettingTableView, {3, 1});
    EXPECT_TRUE(presenter->tips.isEmpty()) << "told only once the files are gone";
    // A second select while clearing is still running adds no second tip: exactly one is expected
    // below.
    screen->didSelectRowAtIndexPath(*screen->commonSettingTableView, {3, 1}); // while it runs: nothing more
    advance(1);
    EXPECT_FALSE(QFile::exists(offline));
    EXPECT_EQ(presenter->tips, QStringList{Screen::kCleared});
    EXPECT_FALSE(screen->isClearing);
}

TEST_F(SettingsMenuTest, LogOutAsksThenDropsTheAccountWithoutWaiting)
{
    auto button = logoutButton();
    ASSERT_TRUE(button);
    // Index 0 is the confirming button, as its title check shows; index 1 closes the alert.
    screen->loginOutButton();
    ASSERT_TRUE(screen->logoutAlert);
    EXPECT_EQ(screen->logoutAlert->message(), Screen::kLogoutQuestion);
    EXPECT_EQ(screen->logoutAlert->buttonTitleAtIndex(0), QStringLiteral("确定"));
    // The closing button sends no log-out and keeps the user id.
    screen->clickedButtonAtIndex(*screen->logoutAlert, 1);
    advance(1);
    EXPECT_EQ(countSent(QStringLiteral("user.logout")), 0);
    EXPECT_TRUE(base::UserDefaults::standard().objectForKey(QOVAAppDelegate::kUserIdKey).isValid());

    // Holding keeps the log-out request unanswered, showing that the account is dropped without
    // waiting for any reply.
    transport->setHolding(true);
    screen->clickedButtonAtIndex(*screen->logoutAlert, 0);
    EXPECT_FALSE(base::UserDefaults::standard().objectForKey(QOVAAppDelegate::kUserIdKey).isValid());
    EXPECT_TRUE(std::dynamic_pointer_cast<QOVALoginViewController>(rootScreen())) << "before any answer";
    EXPECT_EQ(countSent(QStringLiteral("user.logout")), 1);
    transport->setHolding(false);
    // Releasing the held request leaves nothing pending when the test ends.
    transport->releaseAll();
}

TEST_F(SettingsMenuTest, RendersForALook)
{
    testsupport::expectLooksRight(*app->window, "account_settings_registered.png");
    setRegistered(false);
    // Unlike rows(), drawing uses cells the table already made, so the table is reloaded before
    // the second image.
    screen->commonSettingTableView->reloadData();
    advance(1);
    testsupport::expectLooksRight(*app->window, "account_settings_anonymous.png");
}

} // namespace
