// The application delegate's sends to the messaging app and the social
// network, the messaging app's answers, and the binding of outside accounts.

#include "app/QOVAAppDelegate.h"

#include "app/SSOAuthClient.h"
#include "app/SocialNotifications.h"
#include "app/WeiboAuthScreen.h"

#include "api/QOVAAccountStore.h"
#include "api/QOVADotNetAPIManager.h"
#include "core/CommonUtils.h"
#include "core/QOVAGlobalInstance.h"
#include "platform/views/alert_view.h"
#include "platform/views/image.h"

namespace {

// Used as the description when none is given, and as the social network's title when the title is
// empty.
const QString kDefaultShareText = QStringLiteral("朵拉百搭推荐");
const QString kAppIconPicture = QStringLiteral("icon.png");

// A null image is replaced by the app icon as it is; a given image is shrunk to a thumbnail.
// Either way the result is JPEG at full quality.
QByteArray shareThumbnail(const ui::Image& image)
{
    const ui::Image thumbnail =
        image.isNull() ? CommonUtils::imageFromFile(kAppIconPicture) : CommonUtils::createThumbnailFromImage(image);
    return thumbnail.jpegData(1.0);
}

// True only for a valid, non-nullptr value whose string form is non-empty; a number such as 5
// counts as text because it converts to "5".
bool carriesText(const QVariant& object)
{
    return object.isValid() && object.metaType() != QMetaType::fromType<std::nullptr_t>() &&
           !object.toString().isEmpty();
}

} // namespace

void QOVAAppDelegate::registerMessagingApp()
{
    device::MessagingAppKit::shared().registerApp(kMessagingAppId);
}

// Sending ---------------------------------------------------------------------------------

void QOVAAppDelegate::sendMediaToWeixin(const ui::Image& image, const QString& title, const QString& content,
                                        const QString& url, int scene)
{
    // Passes a null description, which isEmpty treats as empty, so the default share text is used.
    sendMediaToWeixin(image, title, content, QString(), url, scene);
}

void QOVAAppDelegate::sendMediaToWeixin(const ui::Image& image, const QString& title, const QString& content,
                                        const QString& description, const QString& url, int scene)
{
    auto& kit = device::MessagingAppKit::shared();
    // If the app is missing, a tip is shown and nothing is sent; no share-failed notice is posted
    // on this path.
    if (!kit.isAppInstalled()) {
        CommonUtils::popTipWithMessage(QStringLiteral("您没有安装微信"));
        return;
    }
    device::MessagingSendRequest request;
    request.bText = false;
    request.scene = scene;
    request.message.thumbData = shareThumbnail(image);
    request.message.webpageUrl = url;
    // A null title sends the content alone. Title "A" with content "B" gives "【A】B"; an empty but
    // non-null title gives "【】B".
    request.message.title = title.isNull() ? content : QStringLiteral("【%1】%2").arg(title, content);
    request.message.description = description.isEmpty() ? kDefaultShareText : description;
    kit.sendReq(request);
}

void QOVAAppDelegate::sendMediaToWeixinWithImage(const ui::Image& image, const QString& content, const QString& webUrl)
{
    auto& kit = device::MessagingAppKit::shared();
    if (!kit.isAppInstalled()) {
        CommonUtils::popTipWithMessage(QStringLiteral("您没有安装微信"));
        return;
    }
    device::MessagingSendRequest request;
    // The scene is fixed at 1, whatever the caller wants.
    request.scene = 1;
    request.message.thumbData = shareThumbnail(image);
    request.message.webpageUrl = webUrl;
    request.message.title = content;
    request.message.description = kDefaultShareText;
    kit.sendReq(request);
}

void QOVAAppDelegate::sendMediaToQQWithImageURL(const QString& imageURL, const ui::Image& imageData,
                                                const QString& title, const QString& content, const QString& url)
{
    auto& kit = device::SocialNetworkKit::shared();
    // Installed but too old shows the version tip; not installed shows the not-installed tip.
    if (!(kit.isQQInstalled() && kit.isQQSupportApi())) {
        CommonUtils::popTipWithMessage(kit.isQQInstalled() ? QStringLiteral("QQ版本过低") : QStringLiteral("您没有安装QQ"));
        return;
    }
    // The sign-in object registers the app's id with the kit.
    SSOAuthClient::sharedDataManager()->tencentOAuth();
    device::SocialNetworkNewsMessage message;
    message.url = url;
    message.title = title.isEmpty() ? kDefaultShareText : title;
    message.description = content;
    // A preview URL takes precedence; the image data is used only when imageURL is empty.
    if (!imageURL.isEmpty())
        message.previewImageURL = CommonUtils::createImageUrl(imageURL).toString();
    else
        message.previewImageData = imageData.pngData();
    const int sent = kit.sendReqToQZone(message);
    // Two codes count as accepted; any other code is shown in the tip and ends the share.
    if (sent != device::kSocialSendSuccess && sent != device::kSocialShareHandedOver) {
        CommonUtils::popTipWithMessage(QStringLiteral("分享失败:%1").arg(sent));
        // Nothing will come back from the social app: the share ends here.
        CommonUtils::postNotifyCenterName(socialnotify::kShareUtilsFailed, socialnotify::kSharePlatformSocialNetwork);
    }
}

void QOVAAppDelegate::sendMediaToQQWithImageData(const ui::Image& imageData, const QString& title,
                                                 const QString& content, const QString& url)
{
    // A null image is swapped for the app icon before the main overload runs.
    sendMediaToQQWithImageURL(QString(), imageData.isNull() ? CommonUtils::imageFromFile(kAppIconPicture) : imageData,
                              title, content, url);
}

void QOVAAppDelegate::sendMediaToQQWithImageURL(const QString& imageURL, const QString& title, const QString& content,
                                                const QString& url)
{
    // The icon image is used only when imageURL is empty.
    sendMediaToQQWithImageURL(imageURL, CommonUtils::imageFromFile(kAppIconPicture), title, content, url);
}

// The messaging app's requests and answers --------------------------------------------------

void QOVAAppDelegate::onReq(const device::MessagingRequest& request)
{
    // GetMessage asks for content from the app; every other kind is shown to the person.
    if (request.kind == device::MessagingRequest::Kind::GetMessage)
        onRequestAppMessage();
    else
        onShowMediaMessage(request);
}

void QOVAAppDelegate::onShowMediaMessage(const device::MessagingRequest& message)
{
    viewContent(message);
}

void QOVAAppDelegate::viewContent(const device::MessagingRequest& message)
{
    // Shows the title, description, extra info and thumbnail byte count in an alert with only an
    // OK button and no delegate.
    const QString text = QStringLiteral("标题：%1 \n内容：%2 \n附带信息：%3 \n缩略图:%4 bytes\n\n")
                             .arg(message.title, message.description, message.extInfo,
                                  QString::number(message.thumbData.size()));
    auto alert = std::make_shared<ui::AlertView>(QStringLiteral("消息来自微信"), text, std::weak_ptr<ui::AlertViewDelegate>(),
                                                 QStringLiteral("OK"));
    alert->show();
}

void QOVAAppDelegate::onResp(const device::MessagingResponse& response)
{
    switch (response.kind) {
    case device::MessagingResponse::Kind::Payment:
        // The messaging app's word is no proof of payment: the payment
        // screen asks the service, which says whether the order is paid.
        if (response.errCode == device::kMessagingSuccess) {
            CommonUtils::postNotifyCenterName(socialnotify::kPaymentSuccess);
        } else {
            CommonUtils::popTipWithMessage(QStringLiteral("支付失败"));
            CommonUtils::postNotifyCenterName(socialnotify::kPaymentFailed);
        }
        return;
    case device::MessagingResponse::Kind::MessageSent:
        if (response.errCode == device::kMessagingSuccess) {
            CommonUtils::popTipWithMessage(QStringLiteral("发送微信消息成功"));
            CommonUtils::postNotifyCenterName(socialnotify::kShareUtilsSuccess, socialnotify::kSharePlatformMessagingApp);
            auto* global = QOVAGlobalInstance::sharedInstance();
            // Records the share using the global shareType and a code chosen by the timeline flag.
            QOVADotNetAPIManager::shareStatisticsWithShareType(global->shareType, global->isShareWxTimeline ? 104 : 102,
                                                               nullptr);
        } else {
            CommonUtils::popTipWithMessage(QStringLiteral("微信消息未发送"));
            CommonUtils::postNotifyCenterName(socialnotify::kShareUtilsFailed, socialnotify::kSharePlatformMessagingApp);
        }
        return;
    case device::MessagingResponse::Kind::SignIn:
        // On success the code goes to the sign-in client; a cancel or a denial posts the cancel
        // notice; any other code posts the sign-in failure.
        if (response.errCode == device::kMessagingSuccess)
            SSOAuthClient::sharedDataManager()->handleWeixinAuthCode(response.code);
        else if (response.errCode == device::kMessagingUserCancel || response.errCode == device::kMessagingAuthDeny)
            CommonUtils::postNotifyCenterName(socialnotify::kCancelAppAuth);
        else
            CommonUtils::postNotifyCenterName(socialnotify::kSSOAuthFailed);
        return;
    }
}

// Binding ----------------------------------------------------------------------------------------

void QOVAAppDelegate::presentWeiboAuthWithBindType(int platform)
{
    // Observers are added and bindType is set before sign-in starts, so a result that arrives
    // during ssoAuthWithPlatform is caught and weiboBindSuccess reads the right type.
    addWeiboNotify();
    bindType = platform;
    // True means the sign-in client took the request over; the observers wait for its notice.
    if (SSOAuthClient::sharedDataManager()->ssoAuthWithPlatform(platform))
        return;
    // A messaging-app account has no fallback screen, so listening stops here.
    if (platform == socialnotify::kAccountMessagingApp) {
        removeWeiboNotify();
        return;
    }
    auto page = makeWeiboAuthScreen(platform, kWeiboAuthBinding);
    if (!page || !mainTabViewController) {
        // Nothing can finish this binding: wait for nothing.
        removeWeiboNotify();
        return;
    }
    // The observers stay in place until one of the result handlers removes them.
    presentModalNaviWithViewController(page);
}

void QOVAAppDelegate::addWeiboNotify()
{
    // Clearing first keeps repeated calls from stacking duplicate observers.
    removeWeiboNotify();
    std::weak_ptr<QOVAAppDelegate> weak = weak_from_this();
    // Captures this only to fill weiboNotifyObservers_ during this call; the handlers reach the
    // delegate through weak, so they do nothing once it is gone.
    auto on = [this, weak](const QString& name, std::function<void(QOVAAppDelegate&, const base::Notification&)> act) {
        weiboNotifyObservers_.emplace_back(name, [weak, act](const base::Notification& note) {
            if (auto app = weak.lock())
                act(*app, note);
        });
    };
    on(socialnotify::kBindAppSuccess, [](QOVAAppDelegate& app, const base::Notification&) { app.weiboBindSuccess(); });
    on(socialnotify::kBindAppExisted, [](QOVAAppDelegate& app, const base::Notification&) { app.weiboBindExisted(); });
    on(socialnotify::kBindAppFailed, [](QOVAAppDelegate& app, const base::Notification&) { app.weiboBindFailed(); });
    // A sign-in success is handled exactly like a bind success.
    on(socialnotify::kSSOAuthSuccess, [](QOVAAppDelegate& app, const base::Notification&) { app.weiboBindSuccess(); });
    on(socialnotify::kSSOAuthFailed, [](QOVAAppDelegate& app, const base::Notification& note) { app.ssoAuthFailed(note); });
    on(socialnotify::kCancelAppAuth, [](QOVAAppDelegate& app, const base::Notification&) { app.cancelAuth(); });
}

void QOVAAppDelegate::removeWeiboNotify()
{
    weiboNotifyObservers_.clear();
}

void QOVAAppDelegate::weiboBindSuccess()
{
    // Observers are removed first, so a second notice cannot run this again.
    removeWeiboNotify();
    auto store = QOVAAccountStore::defaultStore();
    auto user = store->userInfo();
    switch (bindType) {
    case socialnotify::kAccountMessagingApp:
        user->oAuthInfo |= UserInfo::BoundMessagingApp;
        break;
    case socialnotify::kAccountSocialNetwork:
        user->oAuthInfo |= UserInfo::BoundSocialNetwork;
        break;
    case socialnotify::kAccountMicroblog:
        user->oAuthInfo |= UserInfo::BoundMicroblog;
        break;
    // Any other bindType sets no bit, but the tip, the save and the refresh still follow.
    default:
        break;
    }
    CommonUtils::popTipWithMessage(QStringLiteral("绑定成功"));
    store->saveChanges();
    std::weak_ptr<QOVAAppDelegate> weak = weak_from_this();
    // Fetches merged user info. On success the global relogin flag is set even if the delegate is
    // gone; the summary refreshes only while it lives.
    QOVADotNetAPIManager::getUserInfoWithShouleMerge(true, [weak](const QVariantMap&, const std::optional<net::Error>& error) {
        if (error)
            return;
        QOVAGlobalInstance::sharedInstance()->isAnonymousReLogged = true;
        if (auto app = weak.lock())
            app->getNotifySummary();
    });
}

void QOVAAppDelegate::weiboBindExisted()
{
    removeWeiboNotify();
    CommonUtils::popTipWithMessage(QStringLiteral("该账号已经和朵拉百搭的另外一个账号绑定过"));
}

void QOVAAppDelegate::weiboBindFailed()
{
    removeWeiboNotify();
    CommonUtils::popTipWithMessage(QStringLiteral("微博绑定失败，请稍后再试"));
}

void QOVAAppDelegate::ssoAuthFailed(const base::Notification& notification)
{
    // A failure without the service's text is a failure of the outside app
    // or its kit, not a sign that the account is bound elsewhere.
    if (!carriesText(notification.object)) {
        weiboBindFailed();
        return;
    }
    // The service's own text is shown, then listening stops.
    CommonUtils::popTipWithMessage(notification.object.toString());
    removeWeiboNotify();
}

void QOVAAppDelegate::cancelAuth()
{
    // A cancellation only stops listening and shows nothing.
    removeWeiboNotify();
}
