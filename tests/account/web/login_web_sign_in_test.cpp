// The log-in screen's platform buttons on the real web engine: without the
// microblog's or the social network's app the service's sign-in page opens
// at once, with the screen still usable underneath.

#include "tests/account/account_test_support.h"

#include "app/WeiboAuthViewController.h"

#include "ui/QOVAWebViewController.h"
#include "platform/views/button.h"
#include "ui/QOVAWaitingView.h"

namespace {

// The installs run before the first web view of the process, as at the
// program's start.
struct InstallFirst : ::testing::Environment {
    void SetUp() override { QOVAWebViewController::install(); }
};
[[maybe_unused]] const auto* const installFirst = ::testing::AddGlobalTestEnvironment(new InstallFirst);

class LoginWebSignInTest : public accounttest::LoginTest {
protected:
    void SetUp() override
    {
        LoginTest::SetUp();
        QOVAWebViewController::install();
    }
};

TEST_F(LoginWebSignInTest, WithoutItsAppAPlatformOpensTheWebSignInAtOnce)
{
    for (int platform : {1, 2}) {
        SCOPED_TRACE(platform);
        auto login = presentModal();
        ASSERT_TRUE(login);
        tap(login->platformButtons.at(platform));
        auto page = std::dynamic_pointer_cast<WeiboAuthViewController>(login->presentedViewController());
        ASSERT_TRUE(page);
        EXPECT_EQ(login->authType, platform);
        EXPECT_TRUE(login->view()->isUserInteractionEnabled());
        EXPECT_FALSE(login->waitingView()->isLoading());
        EXPECT_TRUE(login->isObserving(socialnotify::kBindAppSuccess));

        // The page's failure ends the attempt.
        presenter->tips.clear();
        CommonUtils::postNotifyCenterName(socialnotify::kBindAppFailed);
        EXPECT_EQ(presenter->tips, QStringList{QOVALoginViewController::kAuthFailedTip});
        EXPECT_FALSE(login->isObserving(socialnotify::kBindAppSuccess));
        login->dismissViewControllerAnimated(false);
        advance(1);
        app->window->rootViewController()->dismissViewControllerAnimated(false);
        advance(2);
    }
}

} // namespace
