/*
 * Runs third-party sign-in for three account platforms and turns each platform's answer into a
 * service login. ssoAuthWithPlatform checks the platform's app and starts its authorisation.
 * Answers come back through handleWeixinAuthCode, the social-network session callbacks, and
 * didReceiveWeiboResponse, which is reached when authInPlatform hands a URL to the microblog kit.
 * Each usable answer goes through exchange, which logs in to the service and posts kSSOAuthSuccess
 * or kSSOAuthFailed; cancellations post kCancelAppAuth. The client is one lazily made shared
 * instance, and purging it drops the cached OAuth objects along with it.
 */
#include "app/SSOAuthClient.h"

#include "app/SocialNotifications.h"

#include "api/QOVADotNetAPIManager.h"
#include "core/CommonUtils.h"
#include "core/QOVAGlobalInstance.h"
#include "platform/base/clock.h"
#include "platform/net/service_config.h"

#include <cmath>

namespace {

std::shared_ptr<SSOAuthClient>& sharedSlot()
{
    // The single instance; purgessoAuthClient empties the slot, and the next sharedDataManager
    // call makes a fresh client.
    static std::shared_ptr<SSOAuthClient> client;
    return client;
}

} // namespace

SSOAuthClient::SSOAuthClient() = default;
SSOAuthClient::~SSOAuthClient() = default;

std::shared_ptr<SSOAuthClient> SSOAuthClient::sharedDataManager()
{
    if (!sharedSlot())
        sharedSlot() = std::make_shared<SSOAuthClient>();
    return sharedSlot();
}

void SSOAuthClient::purgessoAuthClient()
{
    sharedSlot().reset();
}

const QStringList& SSOAuthClient::socialNetworkPermissions()
{
    // Built once on first use and passed as the requested scope to the social-network authorize
    // call.
    static const QStringList permissions = {
        QStringLiteral("get_user_info"),    QStringLiteral("get_simple_userinfo"), QStringLiteral("add_album"),
        QStringLiteral("add_idol"),         QStringLiteral("add_one_blog"),        QStringLiteral("add_pic_t"),
        QStringLiteral("add_share"),        QStringLiteral("add_topic"),           QStringLiteral("check_page_fans"),
        QStringLiteral("del_idol"),         QStringLiteral("del_t"),               QStringLiteral("get_fanslist"),
        QStringLiteral("get_idollist"),     QStringLiteral("get_info"),            QStringLiteral("get_other_info"),
        QStringLiteral("get_repost_list"),  QStringLiteral("list_album"),          QStringLiteral("upload_pic"),
        QStringLiteral("get_vip_info"),     QStringLiteral("get_vip_rich_info"),
        QStringLiteral("get_intimate_friends_weibo"), QStringLiteral("match_nick_tips_weibo"),
    };
    return permissions;
}

int SSOAuthClient::expireTimeForRemainingLifetime(double remaining)
{
    // Written as !(remaining > 86400) so a NaN remaining also takes the default.
    if (!(remaining > 86400))
        return kDefaultExpireTime;
    // Takes 86400 off and truncates: 90000.7 seconds gives 3600, and a result at or above the int
    // maximum is clamped to 2147483647.
    const double left = std::trunc(remaining - 86400);
    return left >= 2147483647.0 ? 2147483647 : int(left);
}

std::shared_ptr<device::SocialNetworkOAuth> SSOAuthClient::tencentOAuth()
{
    if (!tencentOAuth_)
        tencentOAuth_ = std::make_shared<device::SocialNetworkOAuth>(
            kSocialNetworkAppId, std::weak_ptr<device::SocialNetworkSessionDelegate>(shared_from_this()));
    return tencentOAuth_;
}

const device::MicroblogAuthorizeRequest& SSOAuthClient::weiboOAuth()
{
    // The app key is registered and the request built only once; later calls reuse the cached
    // request.
    if (!weiboOAuth_) {
        device::MicroblogKit::shared().registerApp(kMicroblogAppKey);
        // The redirect is the service base address with its scheme forced to http, its path set to
        // "/thirdparty/" and its query cleared.
        QUrl redirect = net::serviceBaseUrl();
        redirect.setScheme(QStringLiteral("http"));
        redirect.setPath(QStringLiteral("/thirdparty/"));
        redirect.setQuery(QString());
        device::MicroblogAuthorizeRequest request;
        request.redirectURI = redirect.toString();
        request.scope = QStringLiteral("all");
        weiboOAuth_ = request;
    }
    return *weiboOAuth_;
}

bool SSOAuthClient::ssoAuthWithPlatform(int platform)
{
    switch (platform) {
    case socialnotify::kAccountMessagingApp: {
        auto& kit = device::MessagingAppKit::shared();
        // A missing or too-old app gets a tip and false; otherwise the result is whether the auth
        // request was sent.
        if (!kit.isAppInstalled()) {
            CommonUtils::popTipWithMessage(QStringLiteral("您没有安装微信"));
            return false;
        }
        if (!kit.isAppSupportApi()) {
            CommonUtils::popTipWithMessage(QStringLiteral("微信版本过低"));
            return false;
        }
        return kit.sendAuthReq({kMessagingAuthScope, kMessagingAuthState});
    }
    case socialnotify::kAccountSocialNetwork: {
        const auto& kit = device::SocialNetworkKit::shared();
        // Either app with sign-in support is enough; with neither, the call returns false and
        // shows no tip.
        if ((kit.isQQInstalled() && kit.isQQSupportSSO()) || (kit.isZoneInstalled() && kit.isZoneSupportSSO()))
            return tencentOAuth()->authorize(socialNetworkPermissions(), false);
        return false;
    }
    case socialnotify::kAccountMicroblog:
        // Unlike the messaging app, a missing microblog app gives false with no tip.
        if (!device::MicroblogKit::shared().isWeiboAppInstalled())
            return false;
        return device::MicroblogKit::shared().sendRequest(weiboOAuth());
    default:
        return false;
    }
}

bool SSOAuthClient::authInPlatform(int platform, const QUrl& url)
{
    if (platform != socialnotify::kAccountMicroblog)
        return false;
    // Only microblog URLs are handled; the kit reports back to this client, ending in
    // didReceiveWeiboResponse.
    return device::MicroblogKit::shared().handleOpenURL(url, *this);
}

void SSOAuthClient::handleWeixinAuthCode(const QString& code)
{
    // An empty code fails at once without contacting the service.
    if (code.isEmpty()) {
        CommonUtils::postNotifyCenterName(socialnotify::kSSOAuthFailed);
        return;
    }
    // The messaging-app login sends only the code, with no token, user id or expiry.
    exchange(QString(), QString(), 0, socialnotify::kAccountMessagingApp, code);
}

void SSOAuthClient::exchange(const QString& accessToken, const QString& thirdPartyUid, int expireTime, int platform,
                             const QString& code)
{
    QOVADotNetAPIManager::loginBySSOWithAccessToken(
        accessToken, QString(), thirdPartyUid, expireTime, platform, code, [](const std::optional<net::Error>& error) {
            // On failure the error's message travels as the notification's object.
            if (error)
                CommonUtils::postNotifyCenterName(socialnotify::kSSOAuthFailed, error->message);
            else
                CommonUtils::postNotifyCenterName(socialnotify::kSSOAuthSuccess);
        });
}

void SSOAuthClient::tencentDidLogin()
{
    auto oauth = tencentOAuth();
    if (oauth->accessToken().isEmpty()) {
        CommonUtils::postNotifyCenterName(socialnotify::kSSOAuthFailed);
        return;
    }
    // The expiry is the token's remaining lifetime, the expiration date minus now, run through
    // expireTimeForRemainingLifetime.
    const int expireTime = expireTimeForRemainingLifetime(oauth->expirationDate() - base::now());
    exchange(oauth->accessToken(), oauth->openId(), expireTime, socialnotify::kAccountSocialNetwork, QString());
}

void SSOAuthClient::tencentDidNotLogin(bool cancelled)
{
    // A user cancel posts kCancelAppAuth; any other failure posts kSSOAuthFailed.
    CommonUtils::postNotifyCenterName(cancelled ? socialnotify::kCancelAppAuth : socialnotify::kSSOAuthFailed);
}

void SSOAuthClient::tencentDidNotNetWork()
{
    CommonUtils::postNotifyCenterName(socialnotify::kSSOAuthFailed);
}

void SSOAuthClient::onResp(const device::SocialNetworkResponse& response)
{
    // Only send-message results are handled here; other response types are ignored.
    if (response.type != device::SocialNetworkResponse::kSendMessageToQQ)
        return;
    // A result that is not a number is no success.
    bool isNumber = false;
    // The result is trimmed first, so " 0 " counts as success while "abc" or an empty result
    // counts as failure.
    const int result = response.result.trimmed().toInt(&isNumber);
    if (!isNumber || result != 0) {
        CommonUtils::popTipWithMessage(QStringLiteral("消息未分享"));
        CommonUtils::postNotifyCenterName(socialnotify::kShareUtilsFailed, socialnotify::kSharePlatformSocialNetwork);
        return;
    }
    CommonUtils::popTipWithMessage(QStringLiteral("分享成功"));
    CommonUtils::postNotifyCenterName(socialnotify::kShareUtilsSuccess, socialnotify::kSharePlatformSocialNetwork);
    // Counts against the share kind the sheet stored globally when it opened.
    QOVADotNetAPIManager::shareStatisticsWithShareType(QOVAGlobalInstance::sharedInstance()->shareType, 108, nullptr);
}

void SSOAuthClient::didReceiveWeiboResponse(const device::MicroblogResponse& response)
{
    if (response.kind != device::MicroblogResponse::Kind::Authorize)
        return;
    // A cancelled or refused authorisation carries no token: it ends here
    // rather than as a refusal of the service.
    if (response.statusCode == device::kMicroblogUserCancel) {
        CommonUtils::postNotifyCenterName(socialnotify::kCancelAppAuth);
        return;
    }
    if (response.statusCode != device::kMicroblogSuccess) {
        CommonUtils::postNotifyCenterName(socialnotify::kSSOAuthFailed);
        return;
    }
    const QVariant expiresIn = response.userInfo.value(QStringLiteral("expires_in"));
    // A missing expires_in becomes 0, which gives kDefaultExpireTime.
    const int expireTime = expireTimeForRemainingLifetime(expiresIn.isValid() ? expiresIn.toDouble() : 0);
    exchange(response.accessToken, response.userID, expireTime, socialnotify::kAccountMicroblog, QString());
}
