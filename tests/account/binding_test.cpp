// Social account binding: the rows by bound platform, binding through the
// application delegate, and unbinding with its confirmation and its refusal
// for an account without a password.

#include "tests/account/account_test_support.h"
#include "tests/support/layout_checks.h"

#include "account/AuthorizeViewController.h"

#include "platform/host/renderer.h"
#include "platform/views/alert_view.h"
#include "platform/views/button.h"
#include "platform/views/label.h"
#include "platform/views/navigation_controller.h"
#include "platform/views/table_view_cell.h"
#include "ui/QOVAWaitingView.h"
#include "ui/TouchAbleTableView.h"

namespace {

using Answer = device::OutsideApp::Answer;

// Each test starts with no platform bound and with empty records of requests and tips, so it
// checks only what its own steps caused.
class BindingTest : public accounttest::LoginTest {
protected:
    void SetUp() override
    {
        LoginTest::SetUp();
        setBits(0);
        screen = std::make_shared<AuthorizeViewController>();
        screens::directory().appShell.pushViewController(screen);
        advance(1);
        ASSERT_TRUE(screen->isViewLoaded());
        transport->clearRequests();
        presenter->tips.clear();
    }

    // Writes the bound-platform bits through the account store and saves them, so the screen reads
    // them on its next refresh.
    static void setBits(qint64 bits)
    {
        auto store = QOVAAccountStore::defaultStore();
        store->userInfo()->oAuthInfo = bits;
        store->saveChanges();
    }
    static qint64 bits() { return QOVAAccountStore::defaultStore()->userInfo()->oAuthInfo; }

    // The rows that show "已授权", by row text.
    QStringList boundRows() const
    {
        // Only the three rows are read. A row whose cell is not made is skipped rather than
        // counted.
        QStringList out;
        for (int row = 0; row < 3; ++row) {
            auto cell = screen->tableView->cellForRowAtIndexPath({0, row});
            if (!cell)
                continue;
            auto label = std::dynamic_pointer_cast<ui::Label>(cell->accessoryView());
            if (label && label->text() == AuthorizeViewController::kBoundText)
                out << cell->textLabel()->text();
        }
        return out;
    }

    void tapRow(int row)
    {
        // Calls the selection handler directly, not through a touch, then lets the screen react.
        screen->didSelectRowAtIndexPath(*screen->tableView, {0, row});
        advance(1);
    }

    std::shared_ptr<AuthorizeViewController> screen;
};

TEST_F(BindingTest, RowsShowTheBoundPlatformsOfTheAccount)
{
    // 33 sets bits 32 and 1, which the expected texts tie to rows 1 and 2. Row 0 stays unbound,
    // with an image accessory and gray selection, while a bound row has no selection style.
    setBits(33);
    screen->refreshBindInfo();
    EXPECT_EQ(boundRows(), (QStringList{QStringLiteral("微信授权"), QStringLiteral("新浪微博授权")}));
    auto qq = screen->tableView->cellForRowAtIndexPath({0, 0});
    ASSERT_TRUE(qq);
    EXPECT_TRUE(std::dynamic_pointer_cast<ui::ImageView>(qq->accessoryView()));
    EXPECT_EQ(qq->selectionStyle(), ui::TableViewCellSelectionStyle::Gray);
    EXPECT_EQ(screen->tableView->cellForRowAtIndexPath({0, 1})->selectionStyle(), ui::TableViewCellSelectionStyle::None);
}

TEST_F(BindingTest, AnUnboundRowStartsABindingAndTheRowRedrawsAfterTheDelegateSetItsBit)
{
    // While isMoving is set, the tap starts nothing. The outside app never answers, so after the
    // second tap the app stays waiting until the notification below.
    screen->isMoving = true;
    device::SocialNetworkKit::shared().setApp(device::OutsideApp::installed(Answer::NoReturn));
    tapRow(0);
    EXPECT_FALSE(app->isWaitingForBinding()) << "nothing while the screen moves";

    screen->isMoving = false;
    tapRow(0);
    EXPECT_TRUE(app->isWaitingForBinding());
    // The web binding ends: the delegate sets the bit in its own handler.
    CommonUtils::postNotifyCenterName(socialnotify::kBindAppSuccess);
    runUntilIdle();
    // The delegate sets bit 2, which belongs to row 0, and the redrawn rows show that row alone.
    EXPECT_EQ(bits() & 2, 2);
    EXPECT_EQ(boundRows(), QStringList{QStringLiteral("QQ授权")});
}

TEST_F(BindingTest, UnbindingAsksChecksThePasswordAndRebuildsTheBits)
{
    // Each case sets the replies for the password check and the unbind, confirms or cancels, then
    // compares four things: the methods sent, the bits left, the tips and whether the no-password
    // alert shows. The bits start at 33 every time.
    struct Case {
        const char* name;
        QByteArray checkReply;   // "user.checkNonPassword"
        QByteArray unbindReply;  // "user.unbindThirdParty"; empty: the recorded one
        bool confirm;
        QStringList sent;
        qint64 bitsAfter;
        QStringList tips;
        bool alert;
    } cases[] = {
        {"cancelled", "", "", false, {}, 33, {}, false},
        {"no password of its own", R"({"result":0,"data":{"isNonPassword":1}})", "", true,
         {"user.checkNonPassword"}, 33, {}, true},
        {"check refused", R"({"result":3,"msg":{"message":"会话过期"},"data":{}})", "", true,
         {"user.checkNonPassword"}, 33, {"会话过期"}, false},
        {"only QQ left", R"({"result":0,"data":{"isNonPassword":0}})",
         R"({"result":0,"data":{"oauthInfo":{"0":{"platform":2},"1":{"platform":5},"2":"broken"}}})", true,
         {"user.checkNonPassword", "user.unbindThirdParty"}, 2, {AuthorizeViewController::kUnbound}, false},
        {"no oauthInfo", R"({"result":0,"data":{"isNonPassword":0}})", R"({"result":0,"data":{}})", true,
         {"user.checkNonPassword", "user.unbindThirdParty"}, 0, {AuthorizeViewController::kUnbound}, false},
        {"unbind refused", R"({"result":0,"data":{"isNonPassword":0}})",
         R"({"result":3,"msg":{"message":"解绑失败"},"data":{}})", true,
         {"user.checkNonPassword", "user.unbindThirdParty"}, 33, {"解绑失败"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setBits(33);
        screen->refreshBindInfo();
        // Clearing the overrides drops the previous case's replies before this case sets its own.
        overrides.clear();
        transport->clearRequests();
        presenter->tips.clear();
        if (!c.checkReply.isEmpty())
            reply(QStringLiteral("user.checkNonPassword"), c.checkReply);
        if (!c.unbindReply.isEmpty())
            reply(QStringLiteral("user.unbindThirdParty"), c.unbindReply);

        tapRow(1); // WeChat, bound
        // Row 1 is bound at 33, so the tap opens the unbind sheet for platform 6. Nothing is sent
        // until a button is chosen.
        EXPECT_EQ(screen->currentPlatform, 6);
        auto sheet = screen->unbindSheet;
        ASSERT_TRUE(sheet && sheet->isVisible());
        EXPECT_EQ(sheet->title(), QStringLiteral("是否解除绑定"));
        EXPECT_EQ(sheet->buttonTitleAtIndex(0), QStringLiteral("确定解除"));
        EXPECT_TRUE(transport->requests().empty()) << "nothing before the confirmation";
        tap(sheet->buttonAtIndex(c.confirm ? 0 : sheet->cancelButtonIndex()));
        runUntilIdle();
        advance(1);

        EXPECT_EQ(sentMethods(), c.sent);
        // When both requests go out, the unbind names the same platform 6 that the tap chose.
        if (c.sent.size() == 2) {
            const auto unbind = sent(QStringLiteral("user.unbindThirdParty"));
            ASSERT_EQ(unbind.size(), 1);
            EXPECT_EQ(unbind.front().value(QStringLiteral("platformIds[]")), QStringLiteral("6"));
        }
        // The bits are rebuilt from the reply's platforms. Entries for platforms 2 and 5 next to a
        // non-object entry give 2, and a reply without oauthInfo gives 0. A refused check or
        // refused unbind leaves 33.
        EXPECT_EQ(bits(), c.bitsAfter);
        EXPECT_EQ(presenter->tips, c.tips);
        EXPECT_EQ(bool(screen->noPasswordAlert && screen->noPasswordAlert->isVisible()), c.alert);
        if (c.alert) {
            EXPECT_EQ(screen->noPasswordAlert->message(), AuthorizeViewController::kNoPasswordMessage);
            // The alert is closed here so the next case starts without it.
            screen->noPasswordAlert->dismissWithClickedButtonIndex(0, false);
            advance(1);
        }
        // Every path ends with the waiting view stopped, the cancelled one included.
        EXPECT_FALSE(screen->waitingView()->isLoading());
    }
}

TEST_F(BindingTest, RendersForALook)
{
    // Bit 1 alone binds row 2, which is checked after the picture.
    setBits(1);
    screen->refreshBindInfo();
    advance(1);
    testsupport::expectLooksRight(*app->window, "account_binding.png");
    EXPECT_EQ(boundRows(), QStringList{QStringLiteral("新浪微博授权")});
}

} // namespace
