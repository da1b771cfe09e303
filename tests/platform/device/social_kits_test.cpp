#include "platform/device/social_kits.h"

#include "tests/support/main_loop_test.h"

#include <gtest/gtest.h>

namespace {

using Answer = device::OutsideApp::Answer;
using Presence = device::OutsideApp::Presence;

class SocialKitsTest : public testsupport::MainLoopTest {
protected:
    void SetUp() override
    {
        MainLoopTest::SetUp();
        device::MessagingAppKit::shared().reset();
        device::SocialNetworkKit::shared().reset();
        device::MicroblogKit::shared().reset();
        // Captures the return URLs so each test can replay them into the kit's handlers.
        device::setReturnToApp([this](const QUrl& url) {
            returned << url;
            return true;
        });
    }
    void TearDown() override
    {
        device::setReturnToApp(nullptr);
        MainLoopTest::TearDown();
        device::MessagingAppKit::shared().reset();
        device::SocialNetworkKit::shared().reset();
        device::MicroblogKit::shared().reset();
    }
    QList<QUrl> returned;
};

struct Receiver : device::MessagingAppReceiver {
    void onReq(const device::MessagingRequest& request) override { requests << request.title; }
    void onResp(const device::MessagingResponse& response) override { codes << response.errCode; }
    QStringList requests;
    QList<int> codes;
};

TEST_F(SocialKitsTest, ConfigurationTextSaysHowTheAppBehaves)
{
    // The table shows that unknown or empty text means Missing, that an answer defaults to
    // Cancelled when none is given, and that both parts are read without regard to case
    // ("Installed:FAIL").
    const struct {
        const char* text;
        Presence presence;
        Answer answer;
    } cases[] = {{"", Presence::Missing, Answer::Cancelled},     {"bogus", Presence::Missing, Answer::Cancelled},
                 {"old", Presence::TooOld, Answer::Cancelled},   {"installed", Presence::Installed, Answer::Cancelled},
                 {"installed:done", Presence::Installed, Answer::Done}, {"Installed:FAIL", Presence::Installed, Answer::Failed},
                 {"installed:none", Presence::Installed, Answer::NoReturn}};
    for (const auto& c : cases) {
        const auto app = device::OutsideApp::fromText(QString::fromLatin1(c.text));
        EXPECT_EQ(app.presence, c.presence) << c.text;
        EXPECT_EQ(app.answer, c.answer) << c.text;
    }
}

TEST_F(SocialKitsTest, MessagingAppAnswersLaterThroughItsReturnAddressAsToldAndOnlyWhenItCan)
{
    auto& kit = device::MessagingAppKit::shared();
    device::MessagingSendRequest message;
    message.message.title = "t";
    // Not registered: nothing goes, even with the app there.
    kit.setApp(device::OutsideApp::installed(Answer::Done));
    EXPECT_FALSE(kit.sendReq(message));
    ASSERT_TRUE(kit.registerApp("wxe07c2b81f4d3a6c0"));

    // Missing and too-old apps refuse the send and record nothing. Installed apps map Done to 0,
    // Cancelled to -2 and Failed to -3. NoReturn is sent but never comes back, so no codes are
    // received.
    const struct {
        const char* name;
        device::OutsideApp app;
        bool sent;
        QList<int> codes;
    } cases[] = {
        {"missing", {}, false, {}},
        {"too old", {Presence::TooOld, Answer::Done}, false, {}},
        {"sent", device::OutsideApp::installed(Answer::Done), true, {0}},
        {"cancelled", device::OutsideApp::installed(Answer::Cancelled), true, {-2}},
        {"failed", device::OutsideApp::installed(Answer::Failed), true, {-3}},
        {"never back", device::OutsideApp::installed(Answer::NoReturn), true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        returned.clear();
        kit.setApp(c.app);
        const qsizetype before = kit.sentRequests().size();
        EXPECT_EQ(kit.sendReq(message), c.sent);
        EXPECT_EQ(kit.sentRequests().size() - before, c.sent ? 1 : 0);
        EXPECT_TRUE(returned.isEmpty()) << "the answer comes on a later turn";
        runUntilIdle();
        Receiver receiver;
        for (const QUrl& url : returned) {
            // Every reply comes back in the scheme passed to registerApp above.
            EXPECT_EQ(url.scheme(), "wxe07c2b81f4d3a6c0");
            EXPECT_TRUE(kit.handleOpenURL(url, receiver));
        }
        EXPECT_EQ(receiver.codes, c.codes);
    }

    // Someone else's address is not the kit's; a request of the app is.
    Receiver receiver;
    EXPECT_FALSE(kit.handleOpenURL(QUrl("qova://home"), receiver));
    // The kit's own scheme with an unknown kind is refused as well, not just a foreign scheme.
    EXPECT_FALSE(kit.handleOpenURL(QUrl("wxe07c2b81f4d3a6c0://resp?kind=unknown&errCode=0"), receiver));
    device::MessagingRequest show;
    show.title = "标题 & 内容";
    // A request built by requestURL goes back through handleOpenURL with its title intact,
    // ampersand and non-Latin characters included, and it reaches onReq, not onResp.
    EXPECT_TRUE(kit.handleOpenURL(kit.requestURL(show), receiver));
    EXPECT_EQ(receiver.requests, QStringList{"标题 & 内容"});
    EXPECT_TRUE(receiver.codes.isEmpty());
}

TEST_F(SocialKitsTest, SocialNetworkSignInNeedsTheAppAndAnswersTheSignInObjectsDelegate)
{
    struct Delegate : device::SocialNetworkSessionDelegate {
        void tencentDidLogin() override { events << "login"; }
        void tencentDidNotLogin(bool cancelled) override { events << (cancelled ? "cancel" : "fail"); }
        void tencentDidNotNetWork() override { events << "network"; }
        QStringList events;
    };
    auto delegate = std::make_shared<Delegate>();
    auto& kit = device::SocialNetworkKit::shared();
    auto signIn = std::make_shared<device::SocialNetworkOAuth>("836296449", delegate);
    EXPECT_EQ(kit.returnScheme(), "dpzxntj836296449");
    // Sign-in is refused while no app is set. Setting only the zone app is enough to let it go
    // ahead.
    EXPECT_FALSE(signIn->authorize({"get_user_info"}, false)) << "missing";
    kit.setZoneApp(device::OutsideApp::installed(Answer::Done));
    kit.setSignInAccount("tok", "open", 7200);
    EXPECT_TRUE(signIn->authorize({"get_user_info"}, false)) << "the zone app signs in too";
    runUntilIdle();
    ASSERT_EQ(returned.size(), 1);
    EXPECT_TRUE(kit.handleSignInURL(returned.front()));
    EXPECT_EQ(delegate->events, QStringList{"login"});
    EXPECT_EQ(signIn->accessToken(), "tok");
    EXPECT_EQ(signIn->openId(), "open");
    EXPECT_DOUBLE_EQ(signIn->expirationDate() - base::now(), 7200);

    // A share that the kit takes is answered later; its reply is not a sign-in.
    kit.setApp(device::OutsideApp::installed(Answer::Cancelled));
    returned.clear();
    EXPECT_EQ(kit.sendReqToQZone({"http://p", "t", "d", {}, {}}), device::kSocialSendSuccess);
    // A share with an empty first field is refused with kSocialMessageContentNull and queues no
    // reply, so only one URL comes back.
    EXPECT_EQ(kit.sendReqToQZone({"", "t", "d", {}, {}}), device::kSocialMessageContentNull);
    runUntilIdle();
    ASSERT_EQ(returned.size(), 1);
    EXPECT_FALSE(kit.handleSignInURL(returned.front()));
    struct Messages : device::SocialNetworkMessageDelegate {
        void onReq() override {}
        void onResp(const device::SocialNetworkResponse& response) override { results << response.result; }
        void isOnlineResponse(const QVariantMap&) override {}
        QStringList results;
    } messages;
    // The share reply is handled as a message, not a sign-in, and carries the result text the test
    // expects for an app that answers Cancelled.
    EXPECT_TRUE(kit.handleMessageURL(returned.front(), messages));
    EXPECT_EQ(messages.results, QStringList{"-4"});
}

} // namespace
