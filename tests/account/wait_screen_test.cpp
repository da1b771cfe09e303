// The anonymous account's wait screen: its picture by screen height, and
// the failure screen's retries as the requests they send.

#include "tests/account/account_test_support.h"
#include "tests/support/layout_checks.h"

#include "account/AnonymousWaitScreen.h"

#include "platform/host/renderer.h"
#include "platform/views/activity_indicator.h"
#include "platform/views/button.h"
#include "platform/views/image_view.h"

namespace {

using account::TransitionViewController;

// Each test first runs the social base set-up and then installs the account. `transition()` gives
// null whenever the root screen is not a TransitionViewController, so tests ASSERT on it before
// use. `sentMail()` reads the address out of a recorded request.
class WaitScreenTest : public apptest::SocialTest {
protected:
    void SetUp() override
    {
        SocialTest::SetUp();
        installAccount();
    }

    std::shared_ptr<TransitionViewController> transition() const
    {
        return std::dynamic_pointer_cast<TransitionViewController>(rootScreen());
    }

    QString sentMail(int index) const
    {
        // The pattern matches the header's closing quote of the multipart field named userEmail,
        // then the blank line (CR LF CR LF), and captures the value up to the next carriage
        // return. It is static, so it is compiled once for all calls.
        static const QRegularExpression field(QStringLiteral("name=\"userEmail\"\\r\\n\\r\\n([^\\r]*)"));
        // `index` counts the transport's recorded requests, so after a clear, 0 is the first
        // request sent since then. A body without the field gives an empty capture.
        return field.match(QString::fromUtf8(transport->requests().at(index).body)).captured(1);
    }
};

TEST_F(WaitScreenTest, ThePicturesFillTheWindowAndTheRetryStaysCentredOnIt)
{
    // Type 0 must show the launch picture chosen by screen height. Type 1 must show the one
    // failure background at every size, from 320x480 up to 414x896.
    struct Case {
        ui::Size screen;
        int type;
        ui::Size pictureSize; // of the picture file, in points
    } cases[] = {
        {{320, 480}, 0, ui::Image::named(QStringLiteral("Default.png")).size()},
        {{320, 568}, 0, ui::Image::named(QStringLiteral("Default-568h.png")).size()},
        {{320, 480}, 1, ui::Image::named(QStringLiteral("registerFailedBg.jpg")).size()},
        {{320, 568}, 1, ui::Image::named(QStringLiteral("registerFailedBg.jpg")).size()},
        {{375, 667}, 1, ui::Image::named(QStringLiteral("registerFailedBg.jpg")).size()},
        {{414, 896}, 1, ui::Image::named(QStringLiteral("registerFailedBg.jpg")).size()},
    };
    for (const Case& c : cases) {
        // Each failure is labelled with its size and type, so the row at fault can be told apart.
        SCOPED_TRACE(testing::Message() << c.screen.width << "x" << c.screen.height << " type " << c.type);
        device::Info info;
        info.screenWidth = c.screen.width;
        info.screenHeight = c.screen.height;
        // The device info is set before the screen is made and its view is asked for, so the
        // layout sees these dimensions.
        device::setInfo(info);
        auto screen = std::dynamic_pointer_cast<TransitionViewController>(screens::directory().account.transition(c.type));
        ASSERT_TRUE(screen);
        screen->view();
        // No band of the window is left uncovered.
        EXPECT_EQ(screen->pictureView->frame(), (ui::Rect{0, 0, c.screen.width, c.screen.height}));
        EXPECT_EQ(screen->pictureView->image().size(), c.pictureSize);
        // Only the waiting screen (type 0) has its indicator spinning.
        EXPECT_EQ(screen->indicatorView->isAnimating(), c.type == 0);
        EXPECT_DOUBLE_EQ(screen->indicatorView->center().x, c.screen.width / 2);
        // The retry button exists on the failure screen (type 1) only.
        EXPECT_EQ(bool(screen->tryAgainButton), c.type == 1);
        if (screen->tryAgainButton) {
            const ui::Rect button = screen->tryAgainButton->frame();
            EXPECT_DOUBLE_EQ(button.midX(), c.screen.width / 2);
            EXPECT_GT(button.origin.y, c.screen.height / 2);
            EXPECT_LT(button.maxY(), c.screen.height);
            // Where it is drawn for on the picture (430 of 568, scaled about the middle).
            const double scale = std::max(c.screen.width / 320, c.screen.height / 568);
            EXPECT_NEAR(button.midY(), c.screen.height / 2 + (430 - 284) * scale, 0.01);
        }
    }
    // A type outside 0 and 1 still yields a transition screen, but it has no picture view.
    auto other = std::dynamic_pointer_cast<TransitionViewController>(screens::directory().account.transition(2));
    ASSERT_TRUE(other);
    other->view();
    EXPECT_FALSE(other->pictureView);
}

TEST_F(WaitScreenTest, RetriesSendANewRegistrationEachAndHandOverOnSuccess)
{
    // The register call is scripted to fail with result 3. Its msg.message text is the tip
    // expected after the first retry.
    reply(QStringLiteral("user.register"), R"({"result":3,"msg":{"message":"注册失败"},"data":{}})");
    app->didFinishLaunchingWithOptions();
    presenter->win = app->window;
    runUntilIdle();
    auto failure = transition();
    ASSERT_TRUE(failure);
    // A failed register at launch leaves the failure variant of the transition screen as the root.
    EXPECT_EQ(failure->transitionType(), TransitionViewController::Failure);

    // A failed retry: the button is off while it runs, then the error shows.
    transport->clearRequests();
    presenter->tips.clear();
    ui::TouchSimulator(app->window).tap(*failure->tryAgainButton);
    // This is checked right after the tap, before the loop runs, so it sees the state while the
    // request is in flight.
    EXPECT_FALSE(failure->tryAgainButton->isEnabled());
    EXPECT_TRUE(failure->indicatorView->isAnimating());
    runUntilIdle();
    // Exactly one register request per tap, with no silent extra attempt.
    EXPECT_EQ(countSent(QStringLiteral("user.register")), 1);
    EXPECT_EQ(presenter->tips, QStringList{QStringLiteral("注册失败")});
    EXPECT_TRUE(failure->tryAgainButton->isEnabled());
    EXPECT_FALSE(failure->indicatorView->isAnimating());
    // The failure screen stays the root, and no anonymous user id is stored.
    EXPECT_EQ(transition(), failure);
    EXPECT_FALSE(base::UserDefaults::standard().contains(QOVAAppDelegate::kAnonymousUserIdKey));

    // A successful one: a fresh address, then the main tabs.
    overrides.clear();
    ui::TouchSimulator(app->window).tap(*failure->tryAgainButton);
    runUntilIdle();
    // The count is two because the clear came before the first retry: the failed tap and this one.
    ASSERT_EQ(countSent(QStringLiteral("user.register")), 2);
    // Index 0 is the first request recorded since the clear. Its userEmail must be an address in
    // the anonymous mail domain.
    EXPECT_TRUE(sentMail(0).endsWith(QStringLiteral("@") + QOVAAppDelegate::kAnonymousMailDomain));
    EXPECT_TRUE(std::dynamic_pointer_cast<MainTabViewController>(rootScreen()));
    // Success replaces the root with the main tabs and stores the user id from the reply.
    EXPECT_EQ(base::UserDefaults::standard().stringForKey(QOVAAppDelegate::kAnonymousUserIdKey), QStringLiteral("500"));
}

TEST_F(WaitScreenTest, RendersForALook)
{
    device::Info info;
    info.screenWidth = 320;
    info.screenHeight = 568;
    device::setInfo(info);
    for (int type : {0, 1}) {
        auto screen = screens::directory().account.transition(type);
        // The frame is set explicitly to 320x568 so the picture is compared at one fixed size. The
        // files are account_wait_0.png and account_wait_1.png.
        screen->view()->setFrame({0, 0, 320, 568});
        testsupport::expectLooksRight(*screen->view(), QStringLiteral("account_wait_%1.png").arg(type));
    }
}

} // namespace
