// The social sign-in client and the delegate's messaging-app answers and
// account binding, end to end through the outside kits' stand-ins.

#include "tests/app/social_test_support.h"

#include "app/SSOAuthClient.h"

#include "core/CommonUtils.h"
#include "platform/views/alert_view.h"

namespace {

using apptest::SocialTest;
using Answer = device::OutsideApp::Answer;

// Each test starts with the app launched and signed in. `only` and `clearRecords` let one test run
// many cases in turn, each with its own outside apps and an empty record.
class SocialSignInTest : public SocialTest {
protected:
    void SetUp() override
    {
        SocialTest::SetUp();
        launchSignedIn();
    }

    // Sets up one outside app and leaves the others missing.
    void only(int platform, device::OutsideApp outside)
    {
        // All three kits are reset and the shared client is purged, so no app, account or
        // half-finished sign-in from an earlier case carries over.
        device::MessagingAppKit::shared().reset();
        device::SocialNetworkKit::shared().reset();
        device::MicroblogKit::shared().reset();
        SSOAuthClient::purgessoAuthClient();
        // The app registers with the messaging kit again after the reset, as the launch did.
        app->registerMessagingApp();
        // The accounts the apps answer with: the service here is scripted.
        device::MessagingAppKit::shared().setAuthCode("messaging-auth-code");
        device::SocialNetworkKit::shared().setSignInAccount("social-token", "social-openid", 7776000);
        device::MicroblogKit::shared().setSignInAccount("microblog-token", "1000001", 2592000);
        // Only platforms 6, 2 and 1 get an app here. Any other number leaves all three missing:
        // the "unknown platform" case passes 3 with an installed app that is never set.
        if (platform == 6)
            device::MessagingAppKit::shared().setApp(outside);
        if (platform == 2)
            device::SocialNetworkKit::shared().setApp(outside);
        if (platform == 1)
            device::MicroblogKit::shared().setApp(outside);
    }

    // Drops posted notifications, tips and sent requests, so each case checks only what it caused
    // itself.
    void clearRecords()
    {
        posted.clear();
        presenter->tips.clear();
        transport->clearRequests();
    }
};

// The cases expect the client to report the remaining lifetime minus one day, with any fraction
// dropped: 86400+3600.9 gives 3600, 2592000 gives 2505600. Anything at or below one day (86400,
// 100, 0, -5) gives the fixed 5184000 instead.
TEST_F(SocialSignInTest, TokenLifetimeSentToTheService)
{
    const struct {
        double remaining;
        int sent;
    } cases[] = {{86400, 5184000}, {100, 5184000}, {0, 5184000}, {-5, 5184000},
                 {86400 + 3600, 3600}, {86400 + 3600.9, 3600}, {2592000, 2592000 - 86400}};
    for (const auto& c : cases)
        EXPECT_EQ(SSOAuthClient::expireTimeForRemainingLifetime(c.remaining), c.sent) << c.remaining;
}

TEST_F(SocialSignInTest, StartingASignInAsksTheOutsideAppOnlyWhenItCanAnswer)
{
    using P = device::OutsideApp::Presence;
    struct Case {
        const char* name;
        int platform;
        device::OutsideApp outside;
        bool started;
        QStringList tips;
    } cases[] = {
        {"messaging app missing", 6, {}, false, {"您没有安装微信"}},
        {"messaging app too old", 6, {P::TooOld, Answer::Done}, false, {"微信版本过低"}},
        {"messaging app there", 6, device::OutsideApp::installed(Answer::NoReturn), true, {}},
        {"social app missing", 2, {}, false, {}},
        {"social app too old", 2, {P::TooOld, Answer::Done}, false, {}},
        {"social app there", 2, device::OutsideApp::installed(Answer::NoReturn), true, {}},
        {"microblog app missing", 1, {}, false, {}},
        {"microblog app there", 1, device::OutsideApp::installed(Answer::NoReturn), true, {}},
        {"unknown platform", 3, device::OutsideApp::installed(Answer::Done), false, {}},
    };
    // Only the missing or too-old messaging app shows a tip. The social network and microblog
    // cases expect none, even when their app cannot answer.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        only(c.platform, c.outside);
        clearRecords();
        // The return value says whether the outside app was asked. It is false whenever the chosen
        // app is missing or too old.
        EXPECT_EQ(SSOAuthClient::sharedDataManager()->ssoAuthWithPlatform(c.platform), c.started);
        EXPECT_EQ(presenter->tips, c.tips);
        // `NoReturn` apps never answer and missing apps post nothing, so even after the loop
        // drains, no notification is expected.
        runUntilIdle();
        EXPECT_TRUE(posted.empty());
    }
    // What the outside apps were asked.
    only(6, device::OutsideApp::installed(Answer::NoReturn));
    SSOAuthClient::sharedDataManager()->ssoAuthWithPlatform(6);
    ASSERT_EQ(device::MessagingAppKit::shared().authRequests().size(), 1);
    EXPECT_EQ(device::MessagingAppKit::shared().authRequests()[0].scope, "snsapi_userinfo");
    EXPECT_EQ(device::MessagingAppKit::shared().authRequests()[0].state, "WEIXIN_SSO_LOGIN");
    only(2, device::OutsideApp::installed(Answer::NoReturn));
    SSOAuthClient::sharedDataManager()->ssoAuthWithPlatform(2);
    ASSERT_EQ(device::SocialNetworkKit::shared().authorizations().size(), 1);
    // The social network sign-in asks for 22 permissions, with get_user_info first.
    EXPECT_EQ(device::SocialNetworkKit::shared().authorizations()[0].size(), 22);
    EXPECT_EQ(device::SocialNetworkKit::shared().authorizations()[0].front(), "get_user_info");
    only(1, device::OutsideApp::installed(Answer::NoReturn));
    SSOAuthClient::sharedDataManager()->ssoAuthWithPlatform(1);
    ASSERT_EQ(device::MicroblogKit::shared().authorizeRequests().size(), 1);
    EXPECT_EQ(device::MicroblogKit::shared().authorizeRequests()[0].scope, "all");
    EXPECT_TRUE(device::MicroblogKit::shared().authorizeRequests()[0].redirectURI.endsWith("/thirdparty/"));
    // The microblog kit must be registered with the client's own app key, or its answers would not
    // be matched to this app.
    EXPECT_EQ(device::MicroblogKit::shared().appKey(), SSOAuthClient::kMicroblogAppKey);
}

TEST_F(SocialSignInTest, SignInOutcomesThroughTheOutsideApps)
{
    device::SocialNetworkKit::shared().setSignInAccount("qq-token", "qq-open", 86400 + 3600);
    struct Case {
        const char* name;
        int platform;
        Answer answer;
        QByteArray serviceReply; // empty: the recorded one
        QStringList posted;
        QMap<QString, QString> exchanged; // empty: nothing sent
    } cases[] = {
        {"messaging app, done", 6, Answer::Done, {}, {"SSO_AUTH_SUCCESS"},
         {{"platform", "6"}, {"code", "messaging-auth-code"}}},
        {"messaging app, cancelled", 6, Answer::Cancelled, {}, {"CANCEL_APP_AUTH"}, {}},
        {"messaging app, failed", 6, Answer::Failed, {}, {"SSO_AUTH_FAILED"}, {}},
        {"social network, done", 2, Answer::Done, {}, {"SSO_AUTH_SUCCESS"},
         {{"platform", "2"}, {"accessToken", "qq-token"}, {"thirdPartyUserId", "qq-open"}, {"expireTime", "3600"}}},
        {"social network, cancelled", 2, Answer::Cancelled, {}, {"CANCEL_APP_AUTH"}, {}},
        {"social network, failed", 2, Answer::Failed, {}, {"SSO_AUTH_FAILED"}, {}},
        {"microblog, done", 1, Answer::Done, {}, {"SSO_AUTH_SUCCESS"},
         {{"platform", "1"}, {"accessToken", "microblog-token"}, {"thirdPartyUserId", "1000001"},
          {"expireTime", QString::number(2592000 - 86400)}}},
        // A cancel in the microblog app is a cancel, not a refusal of an empty token.
        {"microblog, cancelled", 1, Answer::Cancelled, {}, {"CANCEL_APP_AUTH"}, {}},
        {"microblog, failed", 1, Answer::Failed, {}, {"SSO_AUTH_FAILED"}, {}},
        {"service refuses", 6, Answer::Done, R"({"result":3,"msg":{"message":"授权已过期"},"data":{}})",
         {"SSO_AUTH_FAILED:授权已过期"}, {{"platform", "6"}, {"code", "messaging-auth-code"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removing the scripted reply first means a refusal from one case does not leak into the
        // next. An empty `serviceReply` falls back to the recorded reply.
        overrides.remove("user.initByAccessToken");
        if (!c.serviceReply.isEmpty())
            reply("user.initByAccessToken", c.serviceReply);
        only(c.platform, device::OutsideApp::installed(c.answer));
        // `only` resets the social kit to the "social-token" account. The account whose token and
        // 3600-second expiry appear in the expected pairs must therefore be set again after it.
        if (c.platform == 2)
            device::SocialNetworkKit::shared().setSignInAccount("qq-token", "qq-open", 86400 + 3600);
        clearRecords();
        // Every case has its app installed, so the start must succeed. The outcome arrives only
        // once the loop runs.
        ASSERT_TRUE(SSOAuthClient::sharedDataManager()->ssoAuthWithPlatform(c.platform));
        EXPECT_TRUE(posted.empty()) << "nothing before the outside app returns";
        runUntilIdle();
        EXPECT_EQ(postedTexts(), c.posted);
        const auto exchanges = sent("user.initByAccessToken");
        // At most one exchange is sent. It is sent only when the case lists its pairs, so cancels
        // and failures in the outside app never reach the service.
        EXPECT_EQ(exchanges.size(), c.exchanged.isEmpty() ? 0 : 1);
        // Only the listed keys are compared; any other pairs in the request are not checked.
        if (!exchanges.isEmpty())
            for (auto it = c.exchanged.begin(); it != c.exchanged.end(); ++it)
                EXPECT_EQ(exchanges.front().value(it.key()), it.value()) << it.key().toStdString();
    }
}

TEST_F(SocialSignInTest, HandsOffThatAnswerNothing)
{
    auto client = SSOAuthClient::sharedDataManager();
    // An empty code from the messaging app fails the sign-in locally, without asking the service.
    client->handleWeixinAuthCode(QString());
    EXPECT_EQ(postedTexts(), QStringList{"SSO_AUTH_FAILED"});
    EXPECT_TRUE(sent("user.initByAccessToken").isEmpty());

    // The microblog kit must know the app key before it will claim its own return URL.
    device::MicroblogKit::shared().registerApp(SSOAuthClient::kMicroblogAppKey);
    const QUrl microblogReturn("wb4081162948://response?kind=authorize&statusCode=-1");
    // Only platform 1 takes the microblog return URL. Platforms 2 and 6 refuse it, and platform 1
    // refuses an in-app link.
    EXPECT_FALSE(client->authInPlatform(2, microblogReturn));
    EXPECT_FALSE(client->authInPlatform(6, microblogReturn));
    EXPECT_TRUE(client->authInPlatform(1, microblogReturn));
    EXPECT_FALSE(client->authInPlatform(1, QUrl("qova://home")));

    // Two calls must hand back the same object, built with the social network app id.
    auto first = client->tencentOAuth();
    EXPECT_EQ(client->tencentOAuth(), first);
    EXPECT_EQ(first->appId(), SSOAuthClient::kSocialNetworkAppId);
    // A social reply that is not a number is no success.
    posted.clear();
    device::SocialNetworkResponse garbled;
    garbled.result = "ok";
    client->onResp(garbled);
    EXPECT_EQ(postedTexts(), QStringList{"SHARE_UTILS_FAILED:2"});
}

TEST_F(SocialSignInTest, MessagingAppAnswersToPaymentsAndRequests)
{
    auto& kit = device::MessagingAppKit::shared();
    struct Case {
        const char* name;
        device::MessagingResponse response;
        QStringList posted;
        QStringList tips;
    } cases[] = {
        // The app's word is no proof of payment: no "paid" tip, the payment
        // screen asks the service.
        {"paid", {device::MessagingResponse::Kind::Payment, 0}, {"PAYMENT_SUCCESS"}, {}},
        {"payment cancelled", {device::MessagingResponse::Kind::Payment, -2}, {"PAYMENT_FAILED"}, {"支付失败"}},
        {"sign-in denied", {device::MessagingResponse::Kind::SignIn, -4}, {"CANCEL_APP_AUTH"}, {}},
        {"sign-in error", {device::MessagingResponse::Kind::SignIn, -1}, {"SSO_AUTH_FAILED"}, {}},
        {"sign-in without code", {device::MessagingResponse::Kind::SignIn, 0}, {"SSO_AUTH_FAILED"}, {}},
    };
    // Each case is fed to the app as the URL the messaging app would open. No case may start an
    // exchange with the service, not even the successful payment.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clearRecords();
        EXPECT_TRUE(app->openURL(kit.responseURL(c.response), QString(), QVariant()));
        runUntilIdle();
        EXPECT_EQ(postedTexts(), c.posted);
        EXPECT_EQ(presenter->tips, c.tips);
        EXPECT_TRUE(sent("user.initByAccessToken").isEmpty());
    }

    // The title's "%1" must come through unchanged, not be treated as a placeholder for the other
    // fields.
    device::MessagingRequest show;
    show.title = "标题%1";
    show.description = "内容";
    show.extInfo = "附带";
    show.thumbData = QByteArray(12, 'x');
    EXPECT_TRUE(app->openURL(kit.requestURL(show), QString(), QVariant()));
    auto alert = ui::AlertView::visibleAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "消息来自微信");
    // The message lists title, description and extra info, then the thumbnail as its byte count:
    // 12 bytes here.
    EXPECT_EQ(alert->message(), "标题：标题%1 \n内容：内容 \n附带信息：附带 \n缩略图:12 bytes\n\n");
    EXPECT_EQ(alert->buttonTitleAtIndex(0), "OK");
    // Dismissing the alert keeps it from staying visible for later tests.
    alert->dismissWithClickedButtonIndex(0, false);
}

TEST_F(SocialSignInTest, SendsToTheMessagingAppAndTheSocialNetworkBuildTheirMessages)
{
    // Only the messaging app is installed, so all three sends go to its kit.
    only(6, device::OutsideApp::installed(Answer::NoReturn));
    const ui::Image picture = ui::Image::fromColor(ui::Color::red(), {40, 40});
    app->sendMediaToWeixin(picture, "秋冬", "外套", "http://p", 0);
    app->sendMediaToWeixin(ui::Image(), QString(), "外套", "描述", "http://p", 1);
    app->sendMediaToWeixinWithImage(ui::Image(), "今天穿", "http://q");
    const auto& sentToMessaging = device::MessagingAppKit::shared().sentRequests();
    ASSERT_EQ(sentToMessaging.size(), 3);
    // A non-empty second argument is put in brackets ahead of the title. The description then
    // falls back to the fixed text, and the 40x40 picture survives as thumbnail data.
    EXPECT_EQ(sentToMessaging[0].message.title, "【秋冬】外套");
    EXPECT_EQ(sentToMessaging[0].message.description, "朵拉百搭推荐");
    EXPECT_EQ(ui::Image::fromData(sentToMessaging[0].message.thumbData).size(), (ui::Size{40, 40}));
    EXPECT_EQ(sentToMessaging[1].message.title, "外套");
    EXPECT_EQ(sentToMessaging[1].message.description, "描述");
    // The second send passes scene 1 and keeps its own title and description.
    EXPECT_EQ(sentToMessaging[1].scene, 1);
    EXPECT_EQ(sentToMessaging[2].message.title, "今天穿");
    // The image-only send expects scene 1 as well, with its text as the title.
    EXPECT_EQ(sentToMessaging[2].scene, 1);

    only(2, device::OutsideApp::installed(Answer::NoReturn));
    app->sendMediaToQQWithImageData(ui::Image(), "", "内容", "http://p");
    app->sendMediaToQQWithImageURL("", "标题", "内容", "http://p");
    const auto& sentToSocial = device::SocialNetworkKit::shared().sentMessages();
    ASSERT_EQ(sentToSocial.size(), 2);
    // An empty title falls back to the same fixed text used as the messaging description. A null
    // image still sends preview data, from the app's icon.
    EXPECT_EQ(sentToSocial[0].title, "朵拉百搭推荐");
    EXPECT_FALSE(sentToSocial[0].previewImageData.isEmpty()); // the app's icon
    EXPECT_EQ(sentToSocial[1].title, "标题");
    // An empty image URL stays empty rather than being replaced.
    EXPECT_TRUE(sentToSocial[1].previewImageURL.isEmpty());
    EXPECT_TRUE(presenter->tips.isEmpty());
}

TEST_F(SocialSignInTest, BindingEndsInOneTipAndLeavesNothingWaiting)
{
    struct Case {
        const char* name;
        int platform;
        device::OutsideApp outside;
        QByteArray serviceReply; // empty: the recorded one
        QStringList tips;
        qint64 bits;
        bool refetched;
    } cases[] = {
        {"messaging app bound", 6, device::OutsideApp::installed(Answer::Done), {}, {"绑定成功"}, 32, true},
        {"social network bound", 2, device::OutsideApp::installed(Answer::Done), {}, {"绑定成功"}, 2, true},
        {"microblog bound", 1, device::OutsideApp::installed(Answer::Done), {}, {"绑定成功"}, 1, true},
        {"cancelled", 2, device::OutsideApp::installed(Answer::Cancelled), {}, {}, 0, false},
        // A failure without the service's text is no "already bound".
        {"outside app failed", 1, device::OutsideApp::installed(Answer::Failed), {}, {"微博绑定失败，请稍后再试"}, 0, false},
        {"service refused", 6, device::OutsideApp::installed(Answer::Done),
         R"({"result":2,"msg":{"message":"微博账号已绑定其他账号"},"data":{}})", {"微博账号已绑定其他账号"}, 0, false},
        {"messaging app missing", 6, {}, {}, {"您没有安装微信"}, 0, false},
        // Without its app and without a web sign-in page nothing can finish it.
        {"social app missing", 2, {}, {}, {}, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A binding keeps the signed-in account.
        reply("user.initByAccessToken", c.serviceReply.isEmpty()
                                            ? QByteArray(R"({"result":0,"data":{"result":1,"userId":500,"session":"s-500"}})")
                                            : c.serviceReply);
        only(c.platform, c.outside);
        // The service's record of the same user names the bound platform.
        reply("user.getUserInfo", QStringLiteral(R"({"result":0,"data":{"userId":500,"session":"s-500",)"
                                                 R"("oauthInfo":{"0":{"platform":%1}}}})")
                                      .arg(c.platform)
                                      .toUtf8());
        auto user = QOVAAccountStore::defaultStore()->userInfo();
        // Starting with no bound bits and no re-login flag means any change seen afterwards came
        // from this case.
        user->oAuthInfo = 0;
        QOVAGlobalInstance::sharedInstance()->isAnonymousReLogged = false;
        clearRecords();
        // The -1 value stays only if no tip is shown. The lambda records the bits at the moment
        // the tip appears.
        qint64 bitsAtTip = -1;
        presenter->onTip = [&](const QString&) {
            bitsAtTip = QOVAAccountStore::defaultStore()->userInfo()->oAuthInfo;
        };

        app->presentWeiboAuthWithBindType(c.platform);
        EXPECT_EQ(app->bindType, c.platform);
        runUntilIdle();
        // Every outcome, including cancel and a missing app, must end the wait for a binding.
        EXPECT_FALSE(app->isWaitingForBinding());
        EXPECT_EQ(presenter->tips, c.tips);
        // The bit is set before the tip; the service's record agrees later.
        if (c.refetched)
            EXPECT_EQ(bitsAtTip, c.bits);
        // Mask 0x23 covers the three bits the cases expect: 32 for platform 6, 2 for platform 2
        // and 1 for platform 1.
        EXPECT_EQ(QOVAAccountStore::defaultStore()->userInfo()->oAuthInfo & 0x23, c.bits);
        presenter->onTip = nullptr;
        // The user record is fetched again exactly once, and only after a successful binding. That
        // fetch also sets the re-login flag.
        EXPECT_EQ(sent("user.getUserInfo").size(), c.refetched ? 1 : 0);
        EXPECT_EQ(QOVAGlobalInstance::sharedInstance()->isAnonymousReLogged, c.refetched);
        // Nothing may be left presented over the main tab bar.
        EXPECT_EQ(app->mainTabViewController->presentedViewController(), nullptr);
    }

    // The web sign-in page's outcomes end a binding as well.
    const struct {
        QString name;
        QStringList tips;
    } pageOutcomes[] = {{socialnotify::kBindAppExisted, {"该账号已经和朵拉百搭的另外一个账号绑定过"}},
                        {socialnotify::kBindAppFailed, {"微博绑定失败，请稍后再试"}},
                        {socialnotify::kBindAppSuccess, {"绑定成功"}}};
    for (const auto& outcome : pageOutcomes) {
        SCOPED_TRACE(outcome.name.toStdString());
        // The microblog app never answers, so the binding stays waiting until the page's
        // notification arrives.
        only(1, device::OutsideApp::installed(Answer::NoReturn));
        app->presentWeiboAuthWithBindType(1);
        ASSERT_TRUE(app->isWaitingForBinding());
        // Records are cleared after the start, so only the outcome's single tip is counted.
        clearRecords();
        CommonUtils::postNotifyCenterName(outcome.name);
        EXPECT_FALSE(app->isWaitingForBinding());
        EXPECT_EQ(presenter->tips, outcome.tips);
        // Draining the loop finishes any follow-up work before the next outcome starts a new
        // binding.
        runUntilIdle();
    }
}

} // namespace
