// The stand-in outside apps signing in at the running service: each app
// gets its grant from the service's sign-in sandbox for the account it has
// on this data root, and "user.initByAccessToken" with what it handed back
// signs in to that account's shop account, so two data roots are two
// people.

#include "platform/base/paths.h"
#include "platform/device/social_kits.h"
#include "platform/net/http_client.h"
#include "tests/support/demo_service.h"
#include "tests/support/main_loop_test.h"

#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using Answer = device::OutsideApp::Answer;

// Counts the sign-ins the delegate is told of; signInWithApp expects exactly one per platform-2
// sign-in, and the sandbox test expects none.
struct SessionDelegate : device::SocialNetworkSessionDelegate {
    void tencentDidLogin() override { ++done; }
    void tencentDidNotLogin(bool) override {}
    void tencentDidNotNetWork() override {}
    int done = 0;
};

// Keeps the code of the last response handed to it; it stays empty when no response arrives, which
// is how the sandbox test sees that nobody was signed in.
struct MessagingReceiver : device::MessagingAppReceiver {
    void onReq(const device::MessagingRequest&) override {}
    void onResp(const device::MessagingResponse& response) override { code = response.code; }
    QString code;
};

// Keeps the whole last response so its status, token, user id and expires_in can be read once
// handleOpenURL has returned.
struct MicroblogReceiver : device::MicroblogDelegate {
    void didReceiveWeiboRequest() override {}
    void didReceiveWeiboResponse(const device::MicroblogResponse& response) override { answer = response; }
    device::MicroblogResponse answer;
};

class OutsideSignInTest : public testsupport::MainLoopTest {
protected:
    void SetUp() override
    {
        MainLoopTest::SetUp();
        // The data root is remembered before any test moves it, so TearDown can put it back for
        // later tests.
        firstRoot = base::dataRoot();
        QOVA_START_DEMO_SERVICE(service);
        client = std::make_unique<net::HttpClient>(QUrl(service.baseUrl()));
        client->addAcceptableContentType("text/html");
        // The sign-in sandbox and the return hook are global, so the kits reach the running
        // service and every URL the outside app hands back to the app lands in returned.
        device::setSignInSandbox(QUrl(service.baseUrl()));
        device::setReturnToApp([this](const QUrl& url) {
            // Returning true tells the kits the URL was delivered; URLs pile up here until
            // signInWithApp clears them.
            returned << url;
            return true;
        });
    }
    void TearDown() override
    {
        // The global hooks are undone first so no later test reaches this service or calls into
        // this fixture through the lambda that captured this.
        device::setReturnToApp(nullptr);
        device::setSignInSandbox(QUrl());
        MainLoopTest::TearDown();
        // The kits are shared singletons, so their app and registration would carry into the next
        // test without the reset.
        resetKits();
        base::setDataRoot(firstRoot);
    }
    static void resetKits()
    {
        device::MessagingAppKit::shared().reset();
        device::SocialNetworkKit::shared().reset();
        device::MicroblogKit::shared().reset();
    }

    // What the platform's stand-in app, answering "done", hands back: the
    // parameters of "user.initByAccessToken" the app sends with it.
    QVariantMap signInWithApp(int platform)
    {
        // Each sign-in starts from fresh kits and an empty returned list, so only this sign-in's
        // URLs are fed back below.
        resetKits();
        returned.clear();
        const device::OutsideApp app = device::OutsideApp::installed(Answer::Done);
        QVariantMap sent{{"platform", platform}};
        // Platform 2 signs in through SocialNetworkOAuth, 1 through MicroblogKit, and any other
        // value (the tests use 6) through MessagingAppKit, which yields a code rather than a
        // token.
        if (platform == 2) {
            auto& kit = device::SocialNetworkKit::shared();
            kit.setApp(app);
            auto delegate = std::make_shared<SessionDelegate>();
            auto signIn = std::make_shared<device::SocialNetworkOAuth>("836296449", delegate);
            EXPECT_TRUE(signIn->authorize({"get_user_info"}, false));
            // Lets the outside app answer and push its URL into returned before the URLs are
            // handed back to the kit.
            runUntilIdle();
            for (const QUrl& url : returned)
                kit.handleSignInURL(url);
            EXPECT_EQ(delegate->done, 1);
            sent.insert("accessToken", signIn->accessToken());
            sent.insert("thirdPartyUserId", signIn->openId());
            // expireTime is the seconds left before the grant expires, minus 86400: an expiration
            // 90000 seconds after now gives 3600.
            sent.insert("expireTime", qint64(signIn->expirationDate() - base::now()) - 86400);
        } else if (platform == 1) {
            auto& kit = device::MicroblogKit::shared();
            kit.setApp(app);
            kit.registerApp("4081162948");
            EXPECT_TRUE(kit.sendRequest({"http://127.0.0.1/thirdparty/", "all"}));
            runUntilIdle();
            MicroblogReceiver receiver;
            for (const QUrl& url : returned)
                kit.handleOpenURL(url, receiver);
            EXPECT_EQ(receiver.answer.statusCode, device::kMicroblogSuccess);
            sent.insert("accessToken", receiver.answer.accessToken);
            sent.insert("thirdPartyUserId", receiver.answer.userID);
            // The same shape as platform 2, with the seconds taken from expires_in in the
            // response's user info.
            sent.insert("expireTime", receiver.answer.userInfo.value("expires_in").toLongLong() - 86400);
        } else {
            auto& kit = device::MessagingAppKit::shared();
            kit.setApp(app);
            kit.registerApp("wxe07c2b81f4d3a6c0");
            EXPECT_TRUE(kit.sendAuthReq({"snsapi_userinfo", "WEIXIN_SSO_LOGIN"}));
            runUntilIdle();
            MessagingReceiver receiver;
            for (const QUrl& url : returned)
                kit.handleOpenURL(url, receiver);
            // Without a response from the app the code stays empty, and the service is sent an
            // empty code.
            sent.insert("code", receiver.code);
        }
        return sent;
    }

    // The shop account "user.initByAccessToken" signs in to, or 0.
    qint64 exchange(QVariantMap parameters)
    {
        // The fixed fields go in after the caller's, so QVariantMap::insert replaces any entry of
        // the same name.
        parameters.insert("method", "user.initByAccessToken");
        parameters.insert("version", "6.9");
        parameters.insert("deviceType", 1);
        parameters.insert("fromPageId", 13);
        QVariantMap reply;
        // The callback writes into the local reply by reference, so the map is read only after
        // runUntilIdle has let the request finish.
        client->start(client->requestWithMethod("POST", "api.php", parameters),
                      [&](const QVariant& json, const std::optional<net::Error>& error) {
                          EXPECT_FALSE(error.has_value()) << (error ? error->message.toStdString() : "");
                          reply = json.toMap();
                      });
        runUntilIdle();
        EXPECT_EQ(reply.value("result").toInt(), 0) << QJsonDocument::fromVariant(reply).toJson().toStdString();
        // A reply without data or userId reads as 0, which the tests take as no account.
        return reply.value("data").toMap().value("userId").toLongLong();
    }

    testsupport::DemoService service;
    std::unique_ptr<net::HttpClient> client;
    QList<QUrl> returned;
    QString firstRoot;
};

TEST_F(OutsideSignInTest, EachDataRootSignsInToAnAccountOfItsOwn)
{
    // Two empty temporary directories serve as two devices' data roots and are removed when the
    // test ends.
    QTemporaryDir phone, tablet;
    for (int platform : {2, 1, 6}) {
        SCOPED_TRACE(platform);
        base::setDataRoot(phone.path());
        // The account id is read after the root is switched because it is kept per data root.
        const QString phoneId = device::standInAccountId(platform);
        const qint64 phoneAccount = exchange(signInWithApp(platform));
        base::setDataRoot(tablet.path());
        EXPECT_NE(device::standInAccountId(platform), phoneId);
        const qint64 tabletAccount = exchange(signInWithApp(platform));
        EXPECT_GT(phoneAccount, 0);
        EXPECT_GT(tabletAccount, 0);
        EXPECT_NE(tabletAccount, phoneAccount) << "two people";
        // The phone again: the id it kept, the account it had.
        base::setDataRoot(phone.path());
        EXPECT_EQ(device::standInAccountId(platform), phoneId);
        // Back on the phone root the same id must sign in to the same shop account, so the id
        // persists in the root and is reused.
        EXPECT_EQ(exchange(signInWithApp(platform)), phoneAccount);
    }
}

TEST_F(OutsideSignInTest, AnAppWhoseSandboxIsNotOnThisMachineSignsNobodyIn)
{
    QTemporaryDir root;
    base::setDataRoot(root.path());
    // With an ftp sandbox address the messaging sign-in hands back no code.
    device::setSignInSandbox(QUrl("ftp://127.0.0.1/"));
    const QVariantMap sent = signInWithApp(6);
    EXPECT_TRUE(sent.value("code").toString().isEmpty());
    // An https address on the loopback host still sends exactly one URL back to the app, yet
    // handing it in signs nobody in: the delegate is never called and the token stays empty.
    device::setSignInSandbox(QUrl("https://127.0.0.1/"));
    resetKits();
    returned.clear();
    auto& kit = device::SocialNetworkKit::shared();
    kit.setApp(device::OutsideApp::installed(Answer::Done));
    auto delegate = std::make_shared<SessionDelegate>();
    auto signIn = std::make_shared<device::SocialNetworkOAuth>("836296449", delegate);
    ASSERT_TRUE(signIn->authorize({"get_user_info"}, false));
    runUntilIdle();
    ASSERT_EQ(returned.size(), 1);
    kit.handleSignInURL(returned.front());
    EXPECT_EQ(delegate->done, 0);
    EXPECT_TRUE(signIn->accessToken().isEmpty());
}

} // namespace
