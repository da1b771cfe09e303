// Password change: the form by whether the account has a password, the
// checks in their order, what is sent, and the screen taking no touches
// while the change is on its way.

#include "tests/account/account_test_support.h"
#include "tests/support/layout_checks.h"

#include "account/NewChangePasswordViewController.h"

#include "platform/host/renderer.h"
#include "platform/views/button.h"
#include "platform/views/label.h"
#include "ui/NaviBarView.h"
#include "ui/QOVAWaitingView.h"
#include "ui/TouchAbleTableView.h"

namespace {

using Screen = NewChangePasswordViewController;

class ChangePasswordTest : public accounttest::LoginTest {
protected:
    // The password check is answered before the screen is pushed, because the screen asks on load;
    // isNonPassword 1 means the account has no password yet. Each call pushes a new screen on top.
    void open(bool nonPassword)
    {
        reply(QStringLiteral("user.checkNonPassword"),
              QStringLiteral(R"({"result":0,"msg":"","data":{"isNonPassword":%1}})").arg(nonPassword ? 1 : 0).toUtf8());
        screen = std::make_shared<Screen>();
        screens::directory().appShell.pushViewController(screen);
        advance(1);
        transport->clearRequests();
        presenter->tips.clear();
    }
    void fill(const QString& old, const QString& fresh, const QString& again)
    {
        screen->oldPassWord->setText(old);
        screen->freshPassWord->setText(fresh);
        screen->againPassWord->setText(again);
    }
    std::shared_ptr<ui::ViewController> topScreen() const
    {
        // This is the top of the root navigation stack. It is the screen itself until a successful
        // change moves the screen off the top.
        auto stack = std::dynamic_pointer_cast<ui::NavigationController>(app->window->rootViewController());
        return stack ? stack->topViewController() : nullptr;
    }

    std::shared_ptr<Screen> screen;
};

TEST_F(ChangePasswordTest, ChecksComeInOrderAndStopAtTheFirst)
{
    // The cases run the checks in order. With a password, an empty old one fails first, then a
    // five-letter new one, then a new one equal to the old, then a repeat that does not match.
    // Without a password the old field is neither checked nor sent.
    struct Case {
        bool nonPassword;
        QString old, fresh, again;
        QString tip; // empty: sent
    } cases[] = {
        {false, "", "abcdef", "abcdef", Screen::kNeedOld},
        {false, "abcde", "abcde", "abcde", Screen::kTooShort}, // length before sameness
        {false, "abcdef", "abcdef", "abcdef", Screen::kSame},
        {false, "old123", "abcdef", "abcdeg", Screen::kMismatch},
        {false, "old123", "abcdef", "abcdef", {}},
        {true, "", "abcde", "abcde", Screen::kTooShort},
        {true, "", "abcdef", "abcdeg", Screen::kMismatch},
        {true, "", "abcdef", "abcdef", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.fresh + c.tip).toStdString());
        open(c.nonPassword);
        fill(c.old, c.fresh, c.again);
        screen->sureChangePassword();
        advance(1);
        // A case that sends makes exactly one change request carrying the new password, shows the
        // done tip and leaves the screen off the top. A case that stops sends nothing and shows
        // only its own tip.
        const auto changes = sent(QStringLiteral("user.changeUserPassword"));
        if (c.tip.isEmpty()) {
            ASSERT_EQ(changes.size(), 1);
            EXPECT_EQ(changes[0].value(QStringLiteral("newUserPassword")), c.fresh);
            EXPECT_EQ(changes[0].contains(QStringLiteral("oldUserPassword")), !c.nonPassword);
            EXPECT_TRUE(presenter->tips.contains(Screen::kDone));
            EXPECT_NE(topScreen(), screen);
        } else {
            EXPECT_TRUE(changes.isEmpty());
            EXPECT_EQ(presenter->tips, QStringList{c.tip});
        }
    }
}

TEST_F(ChangePasswordTest, FormFollowsWhetherTheAccountHasAPassword)
{
    // Without a password, the old field's label hides and a hint appears. With a password, the
    // hint is never made.
    open(true);
    EXPECT_TRUE(screen->oldPassWordLabel->isHidden());
    ASSERT_TRUE(screen->hintLabel);
    EXPECT_FALSE(screen->changePassWordScrollView->isHidden());
    open(false);
    EXPECT_FALSE(screen->oldPassWordLabel->isHidden());
    EXPECT_FALSE(screen->hintLabel);
}

TEST_F(ChangePasswordTest, AFailedCheckShowsNoForm)
{
    // A refused check shows the service's text, keeps the form's scroll view hidden and never
    // makes the form view.
    refuse(QStringLiteral("user.checkNonPassword"), QStringLiteral("查询失败"));
    screen = std::make_shared<Screen>();
    screens::directory().appShell.pushViewController(screen);
    advance(1);
    EXPECT_TRUE(presenter->tips.contains(QStringLiteral("查询失败")));
    EXPECT_TRUE(screen->changePassWordScrollView->isHidden());
    EXPECT_FALSE(screen->changePassWordView);
    EXPECT_FALSE(screen->waitingView()->isLoading());
}

TEST_F(ChangePasswordTest, NoTouchesWhileSendingAndARefusalKeepsTheForm)
{
    open(false);
    refuse(QStringLiteral("user.changeUserPassword"), QStringLiteral("旧密码不正确"));
    fill(QStringLiteral("old123"), QStringLiteral("abcdef"), QStringLiteral("abcdef"));
    // Holding keeps the change unanswered. That lets the test check the disabled screen and show
    // that a second submit sends no second request.
    transport->setHolding(true);
    screen->textFieldShouldReturn(*screen->againPassWord); // return in the last field submits
    EXPECT_FALSE(screen->view()->isUserInteractionEnabled()) << "back included";
    screen->sureChangePassword();
    EXPECT_EQ(sent(QStringLiteral("user.changeUserPassword")).size(), 1);
    // Once released, the refusal's text shows and touches come back. The typed fields keep their
    // text and the screen stays on top.
    transport->setHolding(false);
    transport->releaseAll();
    advance(1);
    EXPECT_TRUE(screen->view()->isUserInteractionEnabled());
    EXPECT_TRUE(presenter->tips.contains(QStringLiteral("旧密码不正确")));
    EXPECT_EQ(screen->freshPassWord->text(), QStringLiteral("abcdef"));
    EXPECT_EQ(topScreen(), screen);
}

TEST_F(ChangePasswordTest, RendersForALook)
{
    // The nickname is set before the screen loads, so both reference pictures include it. One
    // picture is of an account with a password, the other of one without.
    QOVAAccountStore::defaultStore()->userInfo()->userNickname = QStringLiteral("小鹿");
    open(false);
    testsupport::expectLooksRight(*app->window, "account_password.png");
    open(true);
    testsupport::expectLooksRight(*app->window, "account_password_first.png");
}

} // namespace
