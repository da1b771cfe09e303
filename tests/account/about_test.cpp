// The about screen: the update button by a version newer part by part, the
// store page with and without the platform's sheet, and the channel tip.

#include "tests/account/account_test_support.h"
#include "tests/support/layout_checks.h"

#include "account/AboutUsViewController.h"

#include "app/QOVALocalNoticeManager.h"
#include "platform/device/store_sheet.h"
#include "platform/device/url_opener.h"
#include "platform/host/renderer.h"
#include "platform/views/button.h"
#include "platform/views/label.h"
#include "ui/NaviBarView.h"

#include <QCoreApplication>

namespace {

class AboutTest : public accounttest::LoginTest {
protected:
    // The version is fixed at 6.9 so every case compares against one value. The two variables give
    // the store page the link and the product id that the update test expects.
    void SetUp() override
    {
        LoginTest::SetUp();
        keptVersion = QCoreApplication::applicationVersion();
        QCoreApplication::setApplicationVersion(QStringLiteral("6.9"));
        device::clearOpenedURLs();
        qputenv("QOVA_APP_STORE_LINK", "https://store.test/app/id42");
        qputenv("QOVA_APP_STORE_ID", "42");
    }
    void TearDown() override
    {
        // Restores the version and removes both the announced version and the sheet maker, so
        // later tests start with neither.
        QCoreApplication::setApplicationVersion(keptVersion);
        base::UserDefaults::standard().removeObjectForKey(QStringLiteral("newVersion"));
        device::setStoreProductSheetMaker({});
        qunsetenv("QOVA_APP_STORE_LINK");
        qunsetenv("QOVA_APP_STORE_ID");
        LoginTest::TearDown();
    }
    void open()
    {
        // A new screen is pushed each time, so it reads newVersion afresh; advance lets it load.
        screen = std::make_shared<AboutUsViewController>();
        screens::directory().appShell.pushViewController(screen);
        advance(1);
    }

    QString keptVersion;
    std::shared_ptr<AboutUsViewController> screen;
};

TEST_F(AboutTest, UpdateButtonOnlyForANewerVersion)
{
    // Versions compare part by part as numbers. 6.10 is newer than 6.9 because 10 > 9, and 6.9.0
    // counts as equal to 6.9. An empty announcement removes the key and leaves the button hidden.
    struct Case {
        QString announced;
        bool shown;
    } cases[] = {{"6.10", true}, {"6.9.1", true}, {"6.9.0", false}, {"6.9", false}, {"6.8.9", false}, {"", false}, {"7", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.announced.toStdString());
        if (c.announced.isEmpty())
            base::UserDefaults::standard().removeObjectForKey(QStringLiteral("newVersion"));
        else
            base::UserDefaults::standard().setString(QStringLiteral("newVersion"), c.announced);
        open();
        EXPECT_EQ(screen->labVersionNumber->text(), QStringLiteral("6.9"));
        EXPECT_EQ(!screen->btnUpdate->isHidden(), c.shown);
        if (c.shown)
            EXPECT_EQ(screen->btnUpdate->titleForState(ui::ControlStates::Normal), QStringLiteral("新版本：") + c.announced);
    }
}

TEST_F(AboutTest, StorePageOpensOutsideWithoutASheetAndAsASheetWithOne)
{
    base::UserDefaults::standard().setString(QStringLiteral("newVersion"), QStringLiteral("7.0"));
    open();
    // With no sheet maker installed, the update opens the store link from the environment outside
    // the app and presents nothing.
    screen->goUpdate();
    advance(1);
    EXPECT_EQ(device::openedURLs(), QList<QUrl>{QUrl(QStringLiteral("https://store.test/app/id42"))});
    EXPECT_FALSE(screen->presentedViewController());

    device::clearOpenedURLs();
    auto sheet = std::make_shared<ui::ViewController>();
    qint64 asked = -1;
    // Once a maker exists, the tap asks it for id 42, taken from QOVA_APP_STORE_ID. The screen
    // then presents the sheet and opens no link.
    device::setStoreProductSheetMaker([&](qint64 id) {
        asked = id;
        return sheet;
    });
    ui::TouchSimulator(app->window).tap(*screen->btnUpdate);
    advance(1);
    EXPECT_EQ(asked, 42);
    EXPECT_EQ(screen->presentedViewController(), sheet);
    EXPECT_TRUE(device::openedURLs().isEmpty());
}

TEST_F(AboutTest, ThreeTapsOnTheBarTellTheChannel)
{
    open();
    ui::TouchSimulator touches(app->window);
    // This is a point in the middle of the bar, 40 down, converted out of the bar's coordinates
    // for the touch simulator.
    const ui::Point middle = screen->naviBar->convertPointTo({screen->naviBar->width() / 2, 40}, nullptr);
    touches.tap(middle, 2);
    advance(1);
    // A tap with count 2 is not enough; the channel tip shows only after a count of 3.
    EXPECT_FALSE(presenter->tips.contains(AboutUsViewController::kChannel));
    touches.tap(middle, 3);
    advance(1);
    EXPECT_TRUE(presenter->tips.contains(AboutUsViewController::kChannel));
}

TEST_F(AboutTest, RendersForALook)
{
    // An announced version makes the update button part of the compared picture.
    base::UserDefaults::standard().setString(QStringLiteral("newVersion"), QStringLiteral("7.0"));
    open();
    testsupport::expectLooksRight(*app->window, "account_about.png");
}

} // namespace
