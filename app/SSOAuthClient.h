#pragma once

#include "platform/device/social_kits.h"

#include <QString>
#include <QStringList>
#include <QUrl>

#include <memory>
#include <optional>

// Signs a user in, or binds an outside account, with the help of the
// microblog, the social network and the messaging app: starts the outside
// app's authorisation, takes the token or code it hands back, exchanges it
// at the service ("user.initByAccessToken") and tells the waiting screens
// the outcome by notification (app/SocialNotifications.h). It is also the
// receiver of the social network's answers to shared messages.
//
// It keeps no record of a sign-in under way; the screens that start one
// remember the platform. Main thread only.
class SSOAuthClient : public std::enable_shared_from_this<SSOAuthClient>,
                      public device::SocialNetworkSessionDelegate,
                      public device::SocialNetworkMessageDelegate,
                      public device::MicroblogDelegate {
public:
    // Build settings of the outside kits.
    static inline const QString kSocialNetworkAppId = QStringLiteral("836296449");
    static inline const QString kMicroblogAppKey = QStringLiteral("4081162948");
    static inline const QString kMessagingAuthScope = QStringLiteral("snsapi_userinfo");
    static inline const QString kMessagingAuthState = QStringLiteral("WEIXIN_SSO_LOGIN");
    // The lifetime sent for a token with a day or less left: 60 days.
    static constexpr int kDefaultExpireTime = 5184000;

    SSOAuthClient();
    ~SSOAuthClient() override;

    // The shared client, made on the first call.
    static std::shared_ptr<SSOAuthClient> sharedDataManager();
    // Drops the shared client.
    static void purgessoAuthClient();

    // Starts the outside app's authorisation for a platform code (1, 2, 6);
    // true when the outside app was asked.
    bool ssoAuthWithPlatform(int platform);
    // The microblog app's return address (platform 1); whether the kit took it.
    bool authInPlatform(int platform, const QUrl& url);
    // The messaging app's authorisation code, exchanged at the service.
    void handleWeixinAuthCode(const QString& code);

    // The social network's sign-in object, made on first read.
    std::shared_ptr<device::SocialNetworkOAuth> tencentOAuth();
    void setTencentOAuth(std::shared_ptr<device::SocialNetworkOAuth> oauth) { tencentOAuth_ = std::move(oauth); }
    // The microblog authorisation request, made on first read (which
    // registers the app with the microblog kit).
    const device::MicroblogAuthorizeRequest& weiboOAuth();
    void setWeiboOAuth(std::optional<device::MicroblogAuthorizeRequest> request) { weiboOAuth_ = std::move(request); }

    // The 22 permissions asked of the social network, in order.
    static const QStringList& socialNetworkPermissions();
    // "expireTime" for a token with `remaining` seconds left.
    static int expireTimeForRemainingLifetime(double remaining);

    // Social-network sign-in ------------------------------------------------
    void tencentDidLogin() override;
    void tencentDidNotLogin(bool cancelled) override;
    void tencentDidNotNetWork() override;
    // Social-network message interface ----------------------------------------
    void onReq() override {}
    void onResp(const device::SocialNetworkResponse& response) override;
    void isOnlineResponse(const QVariantMap&) override {}
    // Microblog ------------------------------------------------------------------
    void didReceiveWeiboRequest() override {}
    void didReceiveWeiboResponse(const device::MicroblogResponse& response) override;

private:
    void exchange(const QString& accessToken, const QString& thirdPartyUid, int expireTime, int platform,
                  const QString& code);

    std::shared_ptr<device::SocialNetworkOAuth> tencentOAuth_;
    std::optional<device::MicroblogAuthorizeRequest> weiboOAuth_;
};
