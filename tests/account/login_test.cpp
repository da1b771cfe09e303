// The log-in screen and the mail log-in: how the screen follows each
// sign-in notification, root versus modal, the mail log-in's checks and the
// password reset, and that no password the user types is kept.

#include "tests/account/account_test_support.h"
#include "tests/support/layout_checks.h"
#include "tests/support/screen_size.h"

#include "account/AccountInstall.h"
#include "account/ExistedMailLoginViewController.h"
#include "account/QOVALoginViewController.h"

#include "core/CommonUtils.h"
#include "platform/base/paths.h"
#include "platform/host/renderer.h"
#include "platform/views/alert_view.h"
#include "platform/views/button.h"
#include "platform/views/label.h"
#include "platform/views/text_field.h"
#include "platform/views/touch_simulator.h"
#include "storage/QOVADressDesignStore.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

namespace {

using accounttest::LoginTest;
using accounttest::kMarker;
using accounttest::markerInDataRoot;
using accounttest::MessageCatcher;
using Answer = device::OutsideApp::Answer;
// Name of the notification that the app delegate reacts to once an anonymous log-in is done. The
// modal test posts it after Back and checks that mainTabViewController stays the same object.
const QString kDone = QOVAAppDelegate::kAnonymousLoginDone;

// As root, the screen hides the back button (it stays in place with alpha 0) and shows no
// first-log-in tip. Each viewWillAppear also swaps in a new default account store.
TEST_F(LoginTest, RootHasNoBackButtonNoTipAndDropsTheStoreOnEveryAppearance)
{
    auto login = showAsRoot();
    ASSERT_TRUE(login);
    EXPECT_FALSE(login->isShowbackButton());
    EXPECT_EQ(login->naviBar->leftButton->alpha(), 0);
    EXPECT_FALSE(presenter->tips.contains(QOVALoginViewController::kLoginFirstTip));

    // The back button is there but does nothing.
    tap(login->naviBar->leftButton);
    // Tapping the invisible back button must not pop or dismiss anything, so the log-in screen is
    // still the root.
    EXPECT_EQ(rootScreen(), login);

    // The store pointer is taken before the second viewWillAppear. A pointer that differs
    // afterwards shows the appearance replaced the store instead of reusing it.
    auto store = QOVAAccountStore::defaultStore();
    login->viewWillAppear(false);
    EXPECT_NE(QOVAAccountStore::defaultStore(), store);
}

// The modal case is the opposite of the root case on each point. The tip is counted, not just
// looked for, so a second showing would fail. The back button is visible, and viewWillAppear keeps
// the same default store.
TEST_F(LoginTest, ModalShowsItsTipOnceAndBackStopsTheDelegateListening)
{
    auto login = presentModal();
    ASSERT_TRUE(login);
    EXPECT_EQ(presenter->tips.count(QOVALoginViewController::kLoginFirstTip), 1);
    EXPECT_EQ(login->naviBar->leftButton->alpha(), 1);
    auto store = QOVAAccountStore::defaultStore();
    login->viewWillAppear(false);
    EXPECT_EQ(QOVAAccountStore::defaultStore(), store);

    // One tick after Back, the root has nothing presented, so Back dismisses the modal itself.
    tap(login->naviBar->leftButton);
    advance(1);
    EXPECT_FALSE(app->window->rootViewController()->presentedViewController());
    // The delegate no longer reacts: the main tabs stay as they were.
    auto tabs = app->mainTabViewController;
    // kDone is posted after the dismissal, and two ticks are given for any delegate reaction. An
    // unchanged tabs pointer shows that Back stopped the delegate from listening.
    CommonUtils::postNotifyCenterName(kDone);
    advance(2);
    EXPECT_EQ(app->mainTabViewController, tabs);
}

// Runs once on a tall and once on a short 375-point-wide screen, each within the scope of its own
// ScreenSize.
TEST_F(LoginTest, TheModalTipLeavesThePanelsHeadingAndButtonsReadable)
{
    for (const double height : {667.0, 480.0}) {
        SCOPED_TRACE(height);
        testsupport::ScreenSize size(375, height);
        // The recorder is set up before presentModal so that it catches the tip shown as the
        // screen appears, together with the top it was placed at.
        auto tips = recordTipPlaces();
        auto login = presentModal();
        ASSERT_TRUE(login);
        ASSERT_EQ(tips->tips, QStringList{QOVALoginViewController::kLoginFirstTip});
        // The banner: 8.5 in from each side, a line of text and 27 more.
        const ui::Rect banner{{8.5, tips->tops.first()}, {375 - 17, 16 + 27}};
        // Only topPanel and its direct subviews are checked. Deeper descendants are not.
        std::vector<std::shared_ptr<ui::View>> shown{login->topPanel};
        for (const auto& v : login->topPanel->subviews())
            shown.push_back(v);
        for (const auto& v : shown) {
            // Hidden views are skipped, and so is any view that is neither a Label nor a Button.
            // Only readable text and tappable controls must stay clear of the banner.
            if (v->isHidden() || !(std::dynamic_pointer_cast<ui::Label>(v) || std::dynamic_pointer_cast<ui::Button>(v)))
                continue;
            // Each frame is converted from its superview into the log-in view's coordinates, the
            // same space the banner rect is compared in.
            const ui::Rect at = v->superview()->convertRectTo(v->frame(), login->view().get());
            EXPECT_FALSE(banner.intersects(at)) << "covers a text or button at y " << at.minY();
        }
        // The banner must also start below the navigation bar's bottom edge.
        EXPECT_GT(banner.minY(), login->naviBar->frame().maxY());
        // Dismissing at the end of each pass lets the next height present a fresh modal.
        tap(login->naviBar->leftButton);
        advance(1);
    }
}

// Each case starts a sign-in through the third platform button. It checks that all seven names are
// observed and touches are off, then posts one notification. Finally it checks which observations
// remain, whether touches came back, the tip shown and the log-in-done count.
TEST_F(LoginTest, EachSignInNotificationLeavesItsObservationsAndTouches)
{
    // The seven notification names the screen observes during an attempt. all.mid(0, 4) +
    // all.mid(5) is every name except index 4, kSSOAuthFailed. So an SSO failure drops only its
    // own observation.
    const QStringList all = {socialnotify::kBindAppSuccess, socialnotify::kBindAppExisted, socialnotify::kBindAppFailed,
                             socialnotify::kSSOAuthSuccess, socialnotify::kSSOAuthFailed, socialnotify::kCancelAppAuth,
                             QOVAAppDelegate::kInterruptAppAuth};
    // One row per notification. An empty tip means no tip is expected, and done is the expected
    // loginDoneCount.
    struct Case {
        QString posted;
        QVariant object;
        QStringList stillObserved;
        bool touches;
        QString tip;
        int done;
    } cases[] = {
        {socialnotify::kSSOAuthFailed, QStringLiteral("服务说不行"), all.mid(0, 4) + all.mid(5), true, "服务说不行", 0},
        {socialnotify::kSSOAuthFailed, QVariant(), all.mid(0, 4) + all.mid(5), true, "", 0},
        {socialnotify::kCancelAppAuth, QVariant(), all, true, "", 0},
        {QOVAAppDelegate::kInterruptAppAuth, QVariant(), all, true, "", 0},
        {socialnotify::kBindAppExisted, QVariant(), {}, true, QOVALoginViewController::kBindExistedTip, 0},
        {socialnotify::kBindAppFailed, QVariant(), {}, true, QOVALoginViewController::kAuthFailedTip, 0},
        {socialnotify::kSSOAuthSuccess, QVariant(), {}, false, "", 1},
    };
    // The cases cover several outcomes. An SSO failure shows the text it carries, or no tip when
    // it carries none. Cancel and interrupt keep every observation and give touches back.
    // Bind-existed and bind-failed drop all observations and show their own tips. Only SSO success
    // leaves touches off and counts one finished log-in.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.posted.toStdString() + " " + c.object.toString().toStdString());
        auto login = presentModal();
        ASSERT_TRUE(login);
        // An outside app that is installed but never answers. The attempt stays open until the
        // case's own notification arrives.
        device::SocialNetworkKit::shared().setApp(device::OutsideApp::installed(Answer::NoReturn));
        // The third platform button sets authType to 2 and locks the view right away.
        tap(login->platformButtons.at(2));
        EXPECT_EQ(login->authType, 2);
        EXPECT_FALSE(login->view()->isUserInteractionEnabled());
        for (const QString& name : all)
            EXPECT_TRUE(login->isObserving(name)) << name.toStdString();

        // Tips and the counter are reset after the tap, so only the posted notification's effects
        // are measured.
        presenter->tips.clear();
        loginDoneCount = 0;
        CommonUtils::postNotifyCenterName(c.posted, c.object);
        runUntilIdle();
        for (const QString& name : all)
            EXPECT_EQ(login->isObserving(name), c.stillObserved.contains(name)) << name.toStdString();
        EXPECT_EQ(login->view()->isUserInteractionEnabled(), c.touches);
        EXPECT_EQ(presenter->tips, c.tip.isEmpty() ? QStringList() : QStringList{c.tip});
        EXPECT_EQ(loginDoneCount, c.done);
        advance(2);
        // Whatever is still presented is dismissed, so the next case presents a fresh modal.
        if (auto presented = app->window->rootViewController()->presentedViewController())
            presented->dismissViewControllerAnimated(false);
        advance(1);
    }
}

// No outside app is set on the messaging kit here. The tap alone ends the attempt: it shows the
// not-installed tip, keeps touches on and leaves none of the sign-in notifications observed.
TEST_F(LoginTest, MessagingAppMissingEndsTheAttemptAtOnce)
{
    auto login = presentModal();
    ASSERT_TRUE(login);
    presenter->tips.clear();
    tap(login->platformButtons.at(6));
    EXPECT_EQ(presenter->tips, QStringList{QStringLiteral("您没有安装微信")});
    EXPECT_TRUE(login->view()->isUserInteractionEnabled());
    EXPECT_FALSE(login->isObserving(socialnotify::kSSOAuthFailed));
    EXPECT_FALSE(login->isObserving(socialnotify::kBindAppSuccess));
}

// A web sign-in ends the log-in whether the user fetch that follows succeeds or fails. Each pass
// checks one request, one log-in done and the modal gone.
TEST_F(LoginTest, WebSignInEndsTheLogInWhateverTheUserFetchAnswers)
{
    for (bool fetchFails : {false, true}) {
        SCOPED_TRACE(fetchFails ? "fetch fails" : "fetch succeeds");
        // failMethod makes user.getUserInfo fail on the second pass only.
        if (fetchFails)
            failMethod(QStringLiteral("user.getUserInfo"));
        auto login = presentModal();
        ASSERT_TRUE(login);
        device::MicroblogKit::shared().setApp(device::OutsideApp::installed(Answer::NoReturn));
        tap(login->platformButtons.at(1));
        // Counters and requests are cleared after the tap, so the single fetch counted is the one
        // the success notification triggers.
        loginDoneCount = 0;
        transport->clearRequests();
        CommonUtils::postNotifyCenterName(socialnotify::kBindAppSuccess);
        // These are checked before runUntilIdle. Dropping the SSO-failure observation and locking
        // touches happen during the post, before any reply.
        EXPECT_FALSE(login->isObserving(socialnotify::kSSOAuthFailed));
        EXPECT_FALSE(login->view()->isUserInteractionEnabled());
        runUntilIdle();
        // Exactly one user-info fetch must have gone out.
        EXPECT_EQ(countSent(QStringLiteral("user.getUserInfo")), 1);
        EXPECT_EQ(loginDoneCount, 1);
        advance(2);
        EXPECT_FALSE(app->window->rootViewController()->presentedViewController());
    }
}

// The mail log-in ---------------------------------------------------------

class MailLoginTest : public LoginTest {
protected:
    // The mail screen is reached as a user would reach it. The test presents the modal log-in,
    // taps mailLoginButton and takes the top of its navigation stack after a tick. Tips and
    // requests are cleared so each test sees only its own.
    void SetUp() override
    {
        LoginTest::SetUp();
        auto login = presentModal();
        ASSERT_TRUE(login);
        tap(login->mailLoginButton);
        advance(1);
        mail = std::dynamic_pointer_cast<ExistedMailLoginViewController>(login->navigationController()->topViewController());
        ASSERT_TRUE(mail);
        presenter->tips.clear();
        transport->clearRequests();
    }

    // Both fields are held weakly. lock() assumes the mail screen still keeps them alive.
    void type(const QString& name, const QString& password)
    {
        mail->userEmailTextField.lock()->setText(name);
        mail->userPasswordTextField.lock()->setText(password);
    }

    // Opens the reset alert, types the address into its only text field and presses button 1, the
    // sending button. It then checks the alert closed. An ASSERT failure here returns from this
    // helper only.
    void askReset(const QString& address)
    {
        tap(mail->resetButton);
        advance(1);
        auto alert = mail->resetAlert;
        ASSERT_TRUE(alert && alert->isVisible());
        EXPECT_EQ(alert->title(), QStringLiteral("忘记密码？"));
        alert->textFieldAtIndex(0)->setText(address);
        tap(alert->buttonAtIndex(1));
        advance(1);
        EXPECT_FALSE(alert->isVisible());
    }

    // The mail log-in screen under test, set in SetUp.
    std::shared_ptr<ExistedMailLoginViewController> mail;
};

// A missing name, a missing password or no network each show one tip and send no request. A
// complete, online form sends the name exactly as typed.
TEST_F(MailLoginTest, ChecksBeforeSendingAndSendsTheNameAsTyped)
{
    struct Case {
        const char* name;
        QString user;
        QString password;
        bool online;
        QString tip;
    } cases[] = {
        {"empty name", "", "secret1", true, ExistedMailLoginViewController::kIncompleteTip},
        {"empty password", "lu", "", true, ExistedMailLoginViewController::kIncompleteTip},
        {"offline", "lu", "secret1", false, ExistedMailLoginViewController::kOfflineTip},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // ViaWWAN stands for online and NotReachable for offline.
        net::setSystemReachability(c.online ? net::ReachabilityStatus::ViaWWAN : net::ReachabilityStatus::NotReachable);
        presenter->tips.clear();
        type(c.user, c.password);
        tap(mail->loginButton);
        EXPECT_EQ(presenter->tips, QStringList{c.tip});
        EXPECT_TRUE(transport->requests().empty());
    }

    net::setSystemReachability(net::ReachabilityStatus::ViaWWAN);
    // Leading and trailing spaces plus mixed scripts show that the name is neither trimmed nor
    // changed before sending or storing.
    type(QStringLiteral(" 小鹿 Lu "), QStringLiteral("secret1"));
    tap(mail->loginButton);
    runUntilIdle();
    const auto login = sent(QStringLiteral("user.login"));
    ASSERT_EQ(login.size(), 1);
    EXPECT_EQ(login.front().value(QStringLiteral("userEmailOrNickname")), QStringLiteral(" 小鹿 Lu "));
    EXPECT_EQ(loginDoneCount, 1);
    // On success the name is kept under "email". No "password" key is ever written.
    EXPECT_EQ(base::UserDefaults::standard().stringForKey(QStringLiteral("email")), QStringLiteral(" 小鹿 Lu "));
    EXPECT_FALSE(base::UserDefaults::standard().objectForKey(QStringLiteral("password")).isValid());
    EXPECT_TRUE(mail->view()->isUserInteractionEnabled());
}

// A refused log-in shows the service's message, counts no log-in, gives touches back and leaves
// the typed password in its field. "email" is stored only on success.
TEST_F(MailLoginTest, AFailedLogInShowsTheServiceTextAndKeepsTheForm)
{
    // refuse makes user.login answer with this text as its error.
    refuse(QStringLiteral("user.login"), QStringLiteral("密码错误"));
    type(QStringLiteral("lu@example.test"), QStringLiteral("secret1"));
    tap(mail->loginButton);
    runUntilIdle();
    EXPECT_EQ(presenter->tips, QStringList{QStringLiteral("密码错误")});
    EXPECT_EQ(loginDoneCount, 0);
    EXPECT_TRUE(mail->view()->isUserInteractionEnabled());
    EXPECT_EQ(mail->userPasswordTextField.lock()->text(), QStringLiteral("secret1"));
    EXPECT_FALSE(base::UserDefaults::standard().objectForKey(QStringLiteral("email")).isValid());
}

// Only addresses judged to be mail addresses are sent. Each case shows either the sent tip or the
// bad-address tip.
TEST_F(MailLoginTest, ResetTakesOnlyAMailAddressAndReportsTheAnswer)
{
    struct Case {
        QString address;
        bool sent;
    } cases[] = {
        {"lu@example.c", false}, {"lu@example.cn", true}, {"lu@example.info", true},
        {"lu@example.travel", false}, {"lu.example.com", false}, {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address.toStdString());
        presenter->tips.clear();
        transport->clearRequests();
        askReset(c.address);
        EXPECT_EQ(countSent(QStringLiteral("user.sendPasswordToEmail")), c.sent ? 1 : 0);
        EXPECT_EQ(presenter->tips, QStringList{c.sent ? ExistedMailLoginViewController::kResetSentTip
                                                      : ExistedMailLoginViewController::kBadMailTip});
    }
    // Presses while a reset is on its way send nothing more.
    transport->clearRequests();
    // This responder presses the send button again from inside the reply to the first request,
    // while that reset is still in flight. Otherwise it answers the way the default path does: an
    // override if one exists, else the fixture named after the method.
    transport->setResponder([this](const net::HttpRequest& request) -> std::optional<net::ScriptedTransport::Reply> {
        mail->clickedButtonAtIndex(*mail->resetAlert, 1); // the same address again
        const QString method = apptest::methodOf(request);
        if (overrides.contains(method))
            return overrides.value(method);
        return net::ScriptedTransport::Reply::withBody(testsupport::readFixture(QStringLiteral("service/%1.json").arg(method)));
    });
    askReset(QStringLiteral("lu@example.com"));
    // The re-entrant press must add no second request.
    EXPECT_EQ(countSent(QStringLiteral("user.sendPasswordToEmail")), 1);

    // A refusal shows the service's text, not the confirmation.
    refuse(QStringLiteral("user.sendPasswordToEmail"), QStringLiteral("该邮箱未注册"));
    presenter->tips.clear();
    askReset(QStringLiteral("lu@example.com"));
    EXPECT_EQ(presenter->tips, QStringList{QStringLiteral("该邮箱未注册")});
}

// Passwords ------------------------------------------------------------------

TEST_F(MailLoginTest, NoPasswordReachesADiskALogOrATip)
{
    // The catcher collects log messages from here until it is reset. Its messages are copied
    // first.
    auto catcher = std::make_unique<MessageCatcher>();
    QOVADressDesignStore::install(); // the real per-user stores, on disk

    // The service echoes the password back: it is not kept either.
    QByteArray body = testsupport::readFixture(QStringLiteral("service/user.login.json"));
    // The fixture is edited so the service's reply echoes kMarker as userPassword. The replace
    // only works where the fixture holds exactly this session text.
    body.replace("\"session\":\"s-login-77\"", QStringLiteral("\"session\":\"s-login-77\",\"userPassword\":\"%1\"").arg(kMarker).toUtf8());
    // The first pass is refused and the second signs in. Both type kMarker as the password.
    for (bool fails : {true, false}) {
        SCOPED_TRACE(fails ? "refused" : "signed in");
        if (fails)
            failMethod(QStringLiteral("user.login"));
        else
            reply(QStringLiteral("user.login"), body);
        type(QStringLiteral("lu@example.test"), kMarker);
        tap(mail->loginButton);
        runUntilIdle();
        // Defaults are flushed, pending file saves awaited and the account store saved. Anything
        // the two attempts would persist is on disk before the data root is scanned.
        advance(2);
        base::UserDefaults::standard().synchronize();
        base::waitForFileSaves();
        QOVAAccountStore::defaultStore()->userInfo();
        QOVAAccountStore::defaultStore()->saveChanges();
    }
    // Only the signed-in pass counts a finished log-in.
    EXPECT_EQ(loginDoneCount, 1);
    EXPECT_TRUE(QOVAAccountStore::defaultStore()->userInfo()->userPassword.isEmpty());

    const QStringList messages = catcher->messages;
    catcher.reset();
    // kMarker must not appear in any file under the data root, in any logged message or in any
    // tip.
    EXPECT_FALSE(markerInDataRoot());
    EXPECT_FALSE(messages.join('\n').contains(kMarker)) << messages.join('\n').toStdString();
    EXPECT_FALSE(presenter->tips.join('\n').contains(kMarker));
    // Puts back the default store opener and empties the default store. Later tests then don't use
    // the on-disk stores installed above.
    QOVAAccountStore::setStoreOpener({});
    QOVAAccountStore::emptyDefaultStore();
}

// installAccount removes a "password" left in defaults by an earlier run but keeps "email".
// Afterwards the test removes "email" and resets the screen directory.
TEST(AccountInstallTest, ForgetsAPasswordLeftByAnEarlierRun)
{
    auto& defaults = base::UserDefaults::standard();
    defaults.setString(QStringLiteral("password"), kMarker);
    defaults.setString(QStringLiteral("email"), QStringLiteral("lu@example.test"));
    installAccount();
    EXPECT_FALSE(defaults.objectForKey(QStringLiteral("password")).isValid());
    EXPECT_EQ(defaults.stringForKey(QStringLiteral("email")), QStringLiteral("lu@example.test"));
    defaults.removeObjectForKey(QStringLiteral("email"));
    screens::resetDirectory();
}

// Renders ----------------------------------------------------------------------

TEST_F(MailLoginTest, RendersForALook)
{
    // The reset alert over the mail log-in.
    tap(mail->resetButton);
    // The reset alert is photographed over the mail screen. It is then dismissed with button 0,
    // which does not send a reset.
    advance(1);
    testsupport::expectLooksRight(*app->window, "account_mail_login.png");
    ui::AlertView::visibleAlert()->dismissWithClickedButtonIndex(0, false);
    advance(1);

    // The log-in screen is built outside the window at width 320. Its frame is set by hand and
    // viewWillAppear is called directly, since nothing else would lay it out.
    for (double height : {667.0, 480.0}) {
        device::Info info;
        info.screenWidth = 320;
        info.screenHeight = height;
        device::setInfo(info);
        auto login = std::make_shared<QOVALoginViewController>();
        // With the back button off, this is the same layout as the root case.
        login->setIsShowbackButton(false);
        login->view()->setFrame({0, 0, 320, height});
        login->viewWillAppear(false);
        testsupport::expectLooksRight(*login->view(), QStringLiteral("account_login_%1.png").arg(height));
        // The privacy button must end within the screen's height on both the tall and the short
        // screen.
        EXPECT_LE(login->privacyButton->frame().maxY(), height);
    }
}

} // namespace
