// The account screens as a new user meets them, against the local demo
// service over real HTTP: the first launch makes the anonymous account,
// mail log-in, registration that converts the anonymous account, a profile
// field saved, a feedback message sent, then binding and unbinding. Skipped
// unless ctest names the demo service.

#include "tests/account/account_test_support.h"
#include "tests/support/demo_service.h"

#include "account/AuthorizeViewController.h"
#include "account/ExistedMailLoginViewController.h"
#include "account/FeedbackListViewController.h"
#include "account/NewModifyUserInfoViewController.h"
#include "account/RegisterAddInfoViewController.h"
#include "account/RegisterTakePicViewController.h"

#include "platform/net/network_transport.h"
#include "platform/views/alert_view.h"
#include "platform/views/button.h"
#include "platform/views/label.h"
#include "platform/views/table_view_cell.h"
#include "core/QOVAChatData.h"
#include "ui/TouchAbleTableView.h"

#include <QCoreApplication>

namespace {

using Answer = device::OutsideApp::Answer;

// Sends every request to the demo service, over the app's own transport.
class DemoServiceTransport : public net::Transport {
public:
    // Keeps the request's path, query and body and replaces only the scheme, host and port with
    // the demo service's. It then hands the request to the app's network transport; sent counts
    // every request.
    explicit DemoServiceTransport(const QUrl& base) : base_(base) {}
    void send(const net::HttpRequest& request, Done done) override
    {
        net::HttpRequest moved = request;
        moved.url.setScheme(base_.scheme());
        moved.url.setHost(base_.host());
        moved.url.setPort(base_.port());
        ++sent;
        net::networkTransport()->send(moved, std::move(done));
    }
    int sent = 0;

private:
    QUrl base_;
};

class DemoRoadTest : public accounttest::LoginTest {
protected:
    void SetUp() override
    {
        // SocialTest::SetUp is called instead of LoginTest::SetUp so the app is not launched
        // signed in; the test's first launch has to make the anonymous account itself. The rest of
        // LoginTest's set-up is repeated after the service check.
        apptest::SocialTest::SetUp();
        if (!service.start()) {
            skipped = true;
            // Without a demo service, the test is skipped with the service's error as the reason.
            GTEST_SKIP() << service.error().toStdString();
        }
        installAccount();
        base::UserDefaults::standard().removeObjectForKey(QStringLiteral("email"));
        base::NotificationCenter::defaultCenter().addObserver(
            QOVAAppDelegate::kAnonymousLoginDone, [this](const base::Notification&) { ++loginDoneCount; }, this);
        demo = std::make_shared<DemoServiceTransport>(QUrl(service.baseUrl()));
        // Every request of the service client now reaches the demo service over real HTTP.
        QOVADotNetClient::sharedClient()->setTransport(demo);
        // The outside apps get their grants from the same service.
        device::setSignInSandbox(QUrl(service.baseUrl()));
    }
    void TearDown() override
    {
        // The sandbox is cleared before the base tear-down so the next test's outside apps use
        // none.
        device::setSignInSandbox(QUrl());
        accounttest::LoginTest::TearDown();
    }

    // Turns the loop, with real time for the network, until `done`, however
    // long that takes (the test run's own limit is the only one).
    bool waitFor(const std::function<bool()>& done)
    {
        // Each turn gives real events 20 ms for network replies, runs queued work and moves
        // simulated time by 0.05 s. Once done holds, two more simulated seconds let the screens
        // finish reacting. The method only returns true, so the assertions around it can fail only
        // through the test run's own limit.
        while (!done()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            runUntilIdle();
            advance(0.05);
        }
        advance(2);
        return true;
    }

    std::shared_ptr<ui::ViewController> top(const std::shared_ptr<QOVALoginViewController>& login)
    {
        // The top of the stack that the log-in screen was presented in.
        return login->navigationController()->topViewController();
    }

    testsupport::DemoService service;
    std::shared_ptr<DemoServiceTransport> demo;
    bool skipped = false;
};

TEST_F(DemoRoadTest, ANewUserSignsInRegistersConvertsBindsAndUnbinds)
{
    // First launch: the anonymous account, then the main tabs.
    app->didFinishLaunchingWithOptions();
    // Tips are tied to the window that the launch made.
    presenter->win = app->window;
    ASSERT_TRUE(waitFor([&] { return bool(std::dynamic_pointer_cast<MainTabViewController>(rootScreen())); }));
    // The anonymous account's id is stored by the time the main tabs are the root.
    ASSERT_TRUE(base::UserDefaults::standard().contains(QOVAAppDelegate::kAnonymousUserIdKey));

    // Registration converts the anonymous account.
    auto login = presentModal();
    ASSERT_TRUE(login);
    tap(login->registerButton);
    advance(1);
    auto pictures = std::dynamic_pointer_cast<RegisterTakePicViewController>(top(login));
    ASSERT_TRUE(pictures);
    // The picture step is passed with its bar's right button to reach the form.
    tap(pictures->naviBar->rightButton);
    advance(1);
    auto form = std::dynamic_pointer_cast<RegisterAddInfoViewController>(top(login));
    ASSERT_TRUE(form);
    form->userEmailTextField->setText(QStringLiteral("lu@example.com"));
    form->userNicknameTextField->setText(QStringLiteral("小鹿"));
    form->userPasswordTextField->setText(QStringLiteral("secret1"));
    tap(form->naviBar->rightButton);
    // Waiting ends on the log-in notification or on any tip; if the count is wrong, the tips' text
    // is printed.
    ASSERT_TRUE(waitFor([&] { return loginDoneCount == 1 || !presenter->tips.isEmpty(); })) << "no answer";
    EXPECT_EQ(loginDoneCount, 1) << presenter->tips.join(',').toStdString();
    // Success marks the account registered, stores the typed address under email and closes the
    // modal log-in.
    EXPECT_TRUE(QOVAAccountStore::defaultStore()->userInfo()->isRegistered());
    EXPECT_EQ(base::UserDefaults::standard().stringForKey(QStringLiteral("email")), QStringLiteral("lu@example.com"));
    EXPECT_FALSE(app->window->rootViewController()->presentedViewController()) << "the log-in closed";

    // Mail log-in.
    login = presentModal();
    ASSERT_TRUE(login);
    tap(login->mailLoginButton);
    advance(1);
    auto mail = std::dynamic_pointer_cast<ExistedMailLoginViewController>(top(login));
    ASSERT_TRUE(mail);
    // The fields are held weakly, so they are locked before being filled.
    mail->userEmailTextField.lock()->setText(QStringLiteral("lu@example.test"));
    mail->userPasswordTextField.lock()->setText(QStringLiteral("secret1"));
    presenter->tips.clear();
    tap(mail->loginButton);
    ASSERT_TRUE(waitFor([&] { return loginDoneCount == 2 || !presenter->tips.isEmpty(); })) << "no answer";
    EXPECT_EQ(loginDoneCount, 2) << presenter->tips.join(',').toStdString();
    // The email key follows the address of the latest log-in.
    EXPECT_EQ(base::UserDefaults::standard().stringForKey(QStringLiteral("email")), QStringLiteral("lu@example.test"));

    // The profile saves a field on leaving it: the nickname, checked first.
    auto profile = std::make_shared<NewModifyUserInfoViewController>();
    screens::directory().appShell.pushViewController(profile);
    advance(1);
    ASSERT_TRUE(profile->isViewLoaded());
    presenter->tips.clear();
    ASSERT_TRUE(profile->userNameTextField->becomeFirstResponder());
    profile->userNameTextField->setText(QStringLiteral("小鹿爱穿搭"));
    // Leaving the field is what saves it. The wait ends when the store holds the new nickname or
    // when a tip reports a refusal.
    profile->userNameTextField->resignFirstResponder();
    ASSERT_TRUE(waitFor([&] {
        return QOVAAccountStore::defaultStore()->userInfo()->userNickname == QStringLiteral("小鹿爱穿搭")
            || !presenter->tips.isEmpty();
    })) << "no answer";
    EXPECT_EQ(QOVAAccountStore::defaultStore()->userInfo()->userNickname, QStringLiteral("小鹿爱穿搭"))
        << presenter->tips.join(',').toStdString();

    // Feedback: the conversation comes, a message goes.
    auto feedback = std::make_shared<FeedbackListViewController>();
    screens::directory().appShell.pushViewController(feedback);
    advance(1);
    // The list is ready once it is loaded and no longer loading. Its size before sending tells
    // when the reply has added the message.
    ASSERT_TRUE(waitFor([&] { return feedback->isViewLoaded() && !feedback->isLoading(); }));
    const auto before = feedback->feedBackDataArray.size();
    feedback->messageInputView->textView->setText(QStringLiteral("尺码偏小，想换大一号"));
    // A newline typed into the input sends the message.
    feedback->messageInputView->textView->insertText(QStringLiteral("\n"));
    ASSERT_TRUE(waitFor([&] { return feedback->feedBackDataArray.size() > before || !presenter->tips.isEmpty(); }));
    // The sent message is expected first in the list.
    EXPECT_EQ(feedback->feedBackDataArray.front()->content(), QStringLiteral("尺码偏小，想换大一号"))
        << presenter->tips.join(',').toStdString();

    // Binding through the social network's app, then unbinding it: the
    // shop's answer says what is left bound.
    auto binding = std::make_shared<AuthorizeViewController>();
    screens::directory().appShell.pushViewController(binding);
    advance(1);
    ASSERT_TRUE(binding->isViewLoaded());
    // This time the outside app answers done, so binding row 0 completes through the service with
    // no notification posted by the test. Bit 2 is then awaited.
    device::SocialNetworkKit::shared().setApp(device::OutsideApp::installed(Answer::Done));
    binding->didSelectRowAtIndexPath(*binding->tableView, {0, 0});
    ASSERT_TRUE(waitFor([&] { return (QOVAAccountStore::defaultStore()->userInfo()->oAuthInfo & 2) != 0; }))
        << presenter->tips.join(',').toStdString();

    presenter->tips.clear();
    const qint64 boundBefore = QOVAAccountStore::defaultStore()->userInfo()->oAuthInfo;
    int boundRow = -1;
    // The first row whose bit is among the account's bits is the one unbound, whichever platforms
    // the service reports as bound.
    for (int row = 0; row < 3 && boundRow < 0; ++row)
        if (boundBefore & AuthorizeViewController::kRows[row].bit)
            boundRow = row;
    ASSERT_GE(boundRow, 0);
    binding->didSelectRowAtIndexPath(*binding->tableView, {0, boundRow});
    advance(1);
    ASSERT_TRUE(binding->unbindSheet && binding->unbindSheet->isVisible());
    // Button 0 of the sheet confirms the unbinding.
    tap(binding->unbindSheet->buttonAtIndex(0));
    ASSERT_TRUE(waitFor([&] { return !presenter->tips.isEmpty(); }));
    EXPECT_EQ(presenter->tips.last(), AuthorizeViewController::kUnbound);
    // After the service's answer no platform bit is left; the bits from before are printed on
    // failure.
    EXPECT_EQ(QOVAAccountStore::defaultStore()->userInfo()->oAuthInfo, 0) << "before: " << boundBefore;

    // More than five requests went through the demo transport over the whole road.
    EXPECT_GT(demo->sent, 5);
}

} // namespace
