/*
 * Simulates the outside apps that a sign-in, a share or a payment hands off to. Each of the three
 * kits (messaging app, social network, microblog) is one process-wide object whose reset() reads
 * from an environment variable whether its app is present, too old or installed, and how it
 * answers. A request a kit accepts is recorded and, unless the app is set to give no answer,
 * answered with a return address under the kit's registered scheme. That address goes through
 * openAppLater() to the returned list and to the handler set with setReturnToApp(), and the kit's
 * handle methods parse it back into a response for a receiver or delegate. When a successful
 * sign-in is wanted and no account was given, the secret comes from the sign-in sandbox, which is
 * asked only when it is HTTP on this machine.
 */
#include "platform/device/social_kits.h"

#include "platform/base/clock.h"
#include "platform/base/dispatch.h"
#include "platform/base/paths.h"
#include "platform/base/plist.h"
#include "platform/net/http_client.h"
#include "platform/net/service_config.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QUrlQuery>

namespace device {
namespace {

// Bounds returned(): only the 50 most recent addresses given to openAppNow() are kept.
constexpr int kReturnedURLsKept = 50;

// Function-local statics are made on first use, so the handler and the list below exist before any
// kit constructor or static initializer calls into them.
ReturnToApp& returnHandler()
{
    static ReturnToApp handler;
    return handler;
}

QList<QUrl>& returned()
{
    static QList<QUrl> urls;
    return urls;
}

// The address is recorded before the handler runs, so a handler that reads returnedURLs() already
// finds it there; with no handler set, the address is only recorded.
void openAppNow(const QUrl& url)
{
    returned().append(url);
    // Drops from the front, so after 51 returns the first one is gone and the newest 50 remain in
    // arrival order.
    while (returned().size() > kReturnedURLsKept)
        returned().removeFirst();
    if (returnHandler())
        returnHandler()(url);
}

// Turns the environment variable's text into an OutsideApp through fromText(); an unset variable
// reads as empty text and gets fromText()'s default.
OutsideApp configured(const char* variable)
{
    return OutsideApp::fromText(qEnvironmentVariable(variable));
}

QUrl addressOf(const QString& scheme, const QString& host, const QUrlQuery& query)
{
    QUrl url;
    url.setScheme(scheme);
    url.setHost(host);
    url.setQuery(query);
    return url;
}

bool hasScheme(const QUrl& url, const QString& scheme)
{
    // Compares the schemes without regard to case, and an empty scheme never matches, so a kit
    // with no registered id or key claims no address.
    return !scheme.isEmpty() && url.scheme().compare(scheme, Qt::CaseInsensitive) == 0;
}

QString queryValue(const QUrlQuery& query, const QString& key)
{
    // Fully decoded, so percent-escapes written by QUrlQuery when the address was built come back
    // as the original text.
    return query.queryItemValue(key, QUrl::FullyDecoded);
}

const QString kOutsideAccountsFile = QStringLiteral("OutsideAccounts.plist");

// Empty until setSignInSandbox() is called; while empty, signInSandbox() falls back to the service
// base URL.
QUrl& sandboxAddress()
{
    static QUrl address;
    return address;
}

// A new id of the platform's form: the microblog's ten digits, the social
// network's 32 upper-case hexadecimal digits, the messaging app's "o" and
// 27 letters and digits.
QString newAccountId(int platform)
{
    // Platform 1 takes bounded(1000000000, 2000000000), an integer in [1000000000, 2000000000), so
    // it always has exactly ten digits, e.g. 1384920571.
    auto* random = QRandomGenerator::system();
    if (platform == 1)
        return QString::number(random->bounded(1000000000, 2000000000));
    // Platform 2 draws from the 16 hexadecimal digits; any other platform draws from the 62 digits
    // and letters.
    const QString alphabet = platform == 2 ? QStringLiteral("0123456789ABCDEF")
                                           : QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    // The other platforms start from "o", so the loop adds 27 characters to reach 28; platform 2
    // starts empty and adds 32.
    QString id = platform == 2 ? QString() : QStringLiteral("o");
    while (id.size() < (platform == 2 ? 32 : 28))
        id += alphabet[random->bounded(int(alphabet.size()))];
    return id;
}

} // namespace

// Returns the id kept for this platform in OutsideAccounts.plist in the preferences folder, or
// makes one, stores it there and returns it. Repeated calls give the same id as long as the file
// holds it.
QString standInAccountId(int platform)
{
    static const QRegularExpression form(QStringLiteral("^[0-9A-Za-z]{1,64}$"));
    const QString path = base::joinPath(base::preferencesPath(), kOutsideAccountsFile);
    QVariantMap stored;
    // A missing or unreadable file, or one whose root is not a dictionary, leaves `stored` empty;
    // the write below then replaces the file with this one entry.
    if (const auto root = base::plist::readFile(path); root && root->typeId() == QMetaType::QVariantMap)
        stored = root->toMap();
    const QString key = QString::number(platform);
    const QVariant kept = stored.value(key);
    // A kept value is reused only when it is a string of 1 to 64 ASCII letters and digits;
    // anything else stored under this key is overwritten with a new id.
    if (kept.typeId() == QMetaType::QString && form.match(kept.toString()).hasMatch())
        return kept.toString();
    const QString made = newAccountId(platform);
    stored.insert(key, made);
    // The whole dictionary is written back, so the ids kept for other platforms stay. On failure
    // the new id is still returned, and the next call, finding nothing kept, makes a different
    // one.
    if (!base::plist::writeFile(path, stored, true))
        qWarning("device: could not keep the outside accounts in %s", qPrintable(path));
    return made;
}

void setSignInSandbox(const QUrl& address)
{
    sandboxAddress() = address;
}

QUrl signInSandbox()
{
    // A set address is passed through net::asBaseUrl() before use; an unset one gives the service
    // base URL unchanged.
    return sandboxAddress().isEmpty() ? net::serviceBaseUrl() : net::asBaseUrl(sandboxAddress());
}

// Calls `done` once with a grant or with nullopt; platform 6 asks for a code, any other platform
// for an access token.
void askSandboxForGrant(int platform, std::function<void(const std::optional<OutsideGrant>& grant)> done)
{
    const QUrl sandbox = signInSandbox();
    // A sandbox that is not HTTP on this machine is never contacted; `done` still runs, but from
    // the main queue and with nullopt.
    if (!net::isHttpOnThisMachine(sandbox)) {
        base::onMain([done = std::move(done)] { done(std::nullopt); });
        return;
    }
    // The same kept account is sent as the request's account and returned in the grant, so the app
    // sees one id per platform across sign-ins.
    const QString account = standInAccountId(platform);
    const bool code = platform == 6;
    // The client lives until its one completion has run.
    auto client = std::make_shared<net::HttpClient>(sandbox);
    // Both the success and the error callback need `done`, which was moved in once; holding it in
    // a shared_ptr lets both call that one function.
    auto shared = std::make_shared<std::function<void(const std::optional<OutsideGrant>&)>>(std::move(done));
    client->postPath(
        QStringLiteral("api.php"),
        {{QStringLiteral("con"), QStringLiteral("user")},
         {QStringLiteral("act"), QStringLiteral("oAuthGrant")},
         {QStringLiteral("platform"), platform},
         {QStringLiteral("account"), account},
         {QStringLiteral("response_type"), code ? QStringLiteral("code") : QStringLiteral("token")}},
        [client, shared, account, code](const QVariant& json) {
            // A reply without the expected field, or with an empty one, counts as a failure. A
            // missing expires_in converts to 0.
            const QVariantMap answer = json.toMap();
            const QString secret = answer.value(code ? QStringLiteral("code") : QStringLiteral("access_token")).toString();
            if (secret.isEmpty())
                (*shared)(std::nullopt);
            else
                (*shared)(OutsideGrant{secret, account, answer.value(QStringLiteral("expires_in")).toDouble()});
        },
        [client, shared](const net::Error&) { (*shared)(std::nullopt); });
}

// Reads "old", "installed" and "installed:<answer>" after trimming and lowering the case, so "
// Installed:FAIL " reads as installed with the Failed answer.
OutsideApp OutsideApp::fromText(const QString& text)
{
    const QString value = text.trimmed().toLower();
    if (value == QLatin1String("old"))
        return {Presence::TooOld, Answer::Cancelled};
    if (value == QLatin1String("installed"))
        return {Presence::Installed, Answer::Cancelled};
    // Text of any other form, the empty text included, gives the default OutsideApp.
    if (!value.startsWith(QLatin1String("installed:")))
        return {};
    const QString answer = value.mid(int(qstrlen("installed:")));
    if (answer == QLatin1String("done"))
        return installed(Answer::Done);
    if (answer == QLatin1String("fail"))
        return installed(Answer::Failed);
    if (answer == QLatin1String("none"))
        return installed(Answer::NoReturn);
    // An unknown answer after "installed:" (e.g. "installed:maybe") falls back to Cancelled rather
    // than being refused.
    return installed(Answer::Cancelled);
}

void setReturnToApp(ReturnToApp handler)
{
    returnHandler() = std::move(handler);
}

QList<QUrl> returnedURLs()
{
    return returned();
}

// Whatever the delay, openAppNow() runs from a posted task, never inside this call; a delay of 0
// or less only posts it to the main queue.
void openAppLater(const QUrl& url, double delaySeconds)
{
    if (delaySeconds > 0)
        base::after(delaySeconds, [url] { openAppNow(url); });
    else
        base::onMain([url] { openAppNow(url); });
}

// Messaging app ----------------------------------------------------------------------

MessagingAppKit& MessagingAppKit::shared()
{
    static auto* kit = new MessagingAppKit; // lives as long as the process
    return *kit;
}

MessagingAppKit::MessagingAppKit()
{
    // The constructor and reset() share one path, so a kit after reset() matches a kit just made,
    // and the app's setup comes from the environment variable again.
    reset();
}

void MessagingAppKit::reset()
{
    appId_.clear();
    app_ = configured("QOVA_MESSAGING_APP");
    authCode_.clear();
    codeGiven_ = false;
    sent_.clear();
    auths_.clear();
    pays_.clear();
    paymentOutcome_ = configuredPaymentOutcome();
    paymentDelay_ = kPaymentAnswerDelay;
    heldPayments_.clear();
}

bool MessagingAppKit::registerApp(const QString& appId)
{
    // An empty id is refused and leaves the id already registered in place.
    if (appId.isEmpty())
        return false;
    appId_ = appId;
    return true;
}

bool MessagingAppKit::isAppInstalled() const
{
    // An app that is too old still counts as installed here, but not for the API check below,
    // which needs Presence::Installed.
    return app_.presence != OutsideApp::Presence::Missing;
}

bool MessagingAppKit::isAppSupportApi() const
{
    return app_.presence == OutsideApp::Presence::Installed;
}

// Every messaging request needs both a registered id (it becomes the return scheme) and an app
// that is not too old.
bool MessagingAppKit::reachable() const
{
    return !appId_.isEmpty() && isAppSupportApi();
}

// Sends nothing for NoReturn, so the caller sees the request accepted and no answer ever comes.
void MessagingAppKit::answerLater(MessagingResponse::Kind kind)
{
    MessagingResponse response;
    response.kind = kind;
    switch (app_.answer) {
    case OutsideApp::Answer::NoReturn:
        return;
    case OutsideApp::Answer::Done:
        response.errCode = kMessagingSuccess;
        if (kind == MessagingResponse::Kind::SignIn) {
            // A sign-in answer echoes the state of the most recent auth request; with none
            // recorded, the state is empty.
            response.state = auths_.isEmpty() ? QString() : auths_.last().state;
            if (!codeGiven_) {
                // The code of the app's own account, from the sandbox.
                askSandboxForGrant(6, [this, response](const std::optional<OutsideGrant>& grant) mutable {
                    if (grant)
                        response.code = grant->secret;
                    else
                        response.errCode = kMessagingCommonError;
                    answer(response);
                });
                return;
            }
            response.code = authCode_;
        }
        break;
    case OutsideApp::Answer::Cancelled:
        response.errCode = kMessagingUserCancel;
        break;
    case OutsideApp::Answer::Failed:
        // A failed share reports the send failure; a failed sign-in reports the common error.
        response.errCode =
            kind == MessagingResponse::Kind::MessageSent ? kMessagingSentFail : kMessagingCommonError;
        break;
    }
    answer(response);
}

void MessagingAppKit::answer(MessagingResponse response)
{
    // Goes out without a delay: only payment answers use paymentDelay_.
    openAppLater(responseURL(response));
}

bool MessagingAppKit::sendReq(const MessagingSendRequest& request)
{
    // Refused requests are not recorded in sent_, auths_ or pays_.
    if (!reachable())
        return false;
    sent_.append(request);
    answerLater(MessagingResponse::Kind::MessageSent);
    return true;
}

bool MessagingAppKit::sendAuthReq(const MessagingAuthRequest& request)
{
    if (!reachable())
        return false;
    auths_.append(request);
    answerLater(MessagingResponse::Kind::SignIn);
    return true;
}

bool MessagingAppKit::sendPayReq(const MessagingPayRequest& request)
{
    if (!reachable())
        return false;
    pays_.append(request);
    // Payments are not answered here: the request is handed to heldPayments_ with the configured
    // outcome, and answers go out through answerPayment().
    heldPayments_.take(request, paymentOutcome_);
    return true;
}

void MessagingAppKit::answerPayment(PaymentOutcome outcome)
{
    MessagingResponse response;
    response.kind = MessagingResponse::Kind::Payment;
    switch (outcome) {
    case PaymentOutcome::Success:
        response.errCode = kMessagingSuccess;
        response.errStr = QStringLiteral("模拟支付已完成，没有真实付款");
        break;
    case PaymentOutcome::Fail:
        response.errCode = kMessagingCommonError;
        response.errStr = QStringLiteral("模拟支付失败，没有真实付款");
        break;
    case PaymentOutcome::Cancel:
    // Held and Ask payments, like Cancel, answer as cancelled by the user.
    case PaymentOutcome::Held:
    case PaymentOutcome::Ask:
        response.errCode = kMessagingUserCancel;
        response.errStr = QStringLiteral("模拟支付已取消，没有真实付款");
        break;
    }
    // Delayed by paymentDelay_ (kPaymentAnswerDelay after reset()), unlike the other messaging
    // answers.
    openAppLater(responseURL(response), paymentDelay_);
}

void MessagingAppKit::releaseHeldPayments(PaymentOutcome outcome)
{
    heldPayments_.release(outcome);
}

QUrl MessagingAppKit::responseURL(const MessagingResponse& response) const
{
    QUrlQuery query;
    // The kind goes into the address as pay, oauth or send; handleOpenURL() maps the same three
    // words back.
    const char* kind = response.kind == MessagingResponse::Kind::Payment   ? "pay"
                       : response.kind == MessagingResponse::Kind::SignIn ? "oauth"
                                                                          : "send";
    query.addQueryItem(QStringLiteral("kind"), QString::fromLatin1(kind));
    query.addQueryItem(QStringLiteral("errCode"), QString::number(response.errCode));
    if (!response.errStr.isEmpty())
        query.addQueryItem(QStringLiteral("errStr"), response.errStr);
    // Only sign-in answers carry code and state, even when empty, so the parser finds both keys
    // present.
    if (response.kind == MessagingResponse::Kind::SignIn) {
        query.addQueryItem(QStringLiteral("code"), response.code);
        query.addQueryItem(QStringLiteral("state"), response.state);
    }
    // The registered id is the scheme, so the address reads like
    // <appId>://resp?kind=send&errCode=...; with no id the scheme is empty.
    return addressOf(appId_, QStringLiteral("resp"), query);
}

QUrl MessagingAppKit::requestURL(const MessagingRequest& request) const
{
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("kind"), request.kind == MessagingRequest::Kind::GetMessage
                                                   ? QStringLiteral("get")
                                                   : QStringLiteral("show"));
    query.addQueryItem(QStringLiteral("title"), request.title);
    query.addQueryItem(QStringLiteral("description"), request.description);
    query.addQueryItem(QStringLiteral("extInfo"), request.extInfo);
    // The thumbnail travels as URL-safe base64 so its bytes fit in a query value; handleOpenURL()
    // decodes it the same way.
    query.addQueryItem(QStringLiteral("thumb"), QString::fromLatin1(request.thumbData.toBase64(QByteArray::Base64UrlEncoding)));
    return addressOf(appId_, QStringLiteral("req"), query);
}

// Returns true only when the address was understood and given to the receiver; false leaves it to
// other handlers.
bool MessagingAppKit::handleOpenURL(const QUrl& url, MessagingAppReceiver& receiver) const
{
    if (!hasScheme(url, appId_))
        return false;
    const QUrlQuery query(url);
    const QString kind = queryValue(query, QStringLiteral("kind"));
    if (url.host() == QLatin1String("resp")) {
        MessagingResponse response;
        if (kind == QLatin1String("pay"))
            response.kind = MessagingResponse::Kind::Payment;
        else if (kind == QLatin1String("oauth"))
            response.kind = MessagingResponse::Kind::SignIn;
        else if (kind == QLatin1String("send"))
            response.kind = MessagingResponse::Kind::MessageSent;
        else
            return false;
        // A missing or non-numeric errCode becomes the common error instead of 0.
        bool ok = false;
        response.errCode = queryValue(query, QStringLiteral("errCode")).toInt(&ok);
        if (!ok)
            response.errCode = kMessagingCommonError;
        response.errStr = queryValue(query, QStringLiteral("errStr"));
        // Code and state are read whatever the kind; absent keys give empty strings.
        response.code = queryValue(query, QStringLiteral("code"));
        response.state = queryValue(query, QStringLiteral("state"));
        receiver.onResp(response);
        return true;
    }
    // "req" addresses are parsed the way requestURL() builds them; any other host, or an unknown
    // kind, returns false without calling the receiver.
    if (url.host() == QLatin1String("req")) {
        MessagingRequest request;
        if (kind == QLatin1String("get"))
            request.kind = MessagingRequest::Kind::GetMessage;
        else if (kind == QLatin1String("show"))
            request.kind = MessagingRequest::Kind::ShowMessage;
        else
            return false;
        request.title = queryValue(query, QStringLiteral("title"));
        request.description = queryValue(query, QStringLiteral("description"));
        request.extInfo = queryValue(query, QStringLiteral("extInfo"));
        request.thumbData = QByteArray::fromBase64(queryValue(query, QStringLiteral("thumb")).toLatin1(),
                                                   QByteArray::Base64UrlEncoding);
        receiver.onReq(request);
        return true;
    }
    return false;
}

// Social network ---------------------------------------------------------------------

SocialNetworkOAuth::SocialNetworkOAuth(const QString& appId, std::weak_ptr<SocialNetworkSessionDelegate> delegate)
    : appId_(appId), delegate_(std::move(delegate))
{
    // Making the sign-in object registers the app's id with the kit.
    if (!appId.isEmpty())
        SocialNetworkKit::shared().appId_ = appId;
}

// Needs the object to be owned by a shared_ptr, because shared_from_this() is used; an inSafari
// request is refused with false.
bool SocialNetworkOAuth::authorize(const QStringList& permissions, bool inSafari)
{
    if (inSafari)
        return false;
    return SocialNetworkKit::shared().startSignIn(shared_from_this(), permissions);
}

SocialNetworkKit& SocialNetworkKit::shared()
{
    static auto* kit = new SocialNetworkKit; // lives as long as the process
    return *kit;
}

SocialNetworkKit::SocialNetworkKit()
{
    reset();
}

void SocialNetworkKit::reset()
{
    // Each kit has two apps configured separately: the main app and the zone app, which sign-in
    // uses only when the main one cannot.
    app_ = configured("QOVA_SOCIAL_APP");
    zoneApp_ = configured("QOVA_SOCIAL_ZONE_APP");
    appId_.clear();
    signIn_.reset();
    accountGiven_ = false;
    accessToken_.clear();
    openId_.clear();
    expiresIn_ = 0;
    sendResultCode_ = kSocialSendSuccess;
    sent_.clear();
    authorizations_.clear();
}

bool SocialNetworkKit::isQQInstalled() const
{
    return app_.presence != OutsideApp::Presence::Missing;
}

bool SocialNetworkKit::isQQSupportApi() const
{
    return app_.presence == OutsideApp::Presence::Installed;
}

bool SocialNetworkKit::isQQSupportSSO() const
{
    // Gives the same answer as the API check: only a fully installed main app supports sign-in.
    return app_.presence == OutsideApp::Presence::Installed;
}

bool SocialNetworkKit::isZoneInstalled() const
{
    return zoneApp_.presence != OutsideApp::Presence::Missing;
}

bool SocialNetworkKit::isZoneSupportSSO() const
{
    return zoneApp_.presence == OutsideApp::Presence::Installed;
}

QString SocialNetworkKit::returnScheme() const
{
    // The return scheme exists only once an app id is registered. While it is empty, hasScheme()
    // rejects every address, so neither handle method claims any.
    return appId_.isEmpty() ? QString() : QStringLiteral("dpzxntj") + appId_;
}

void SocialNetworkKit::setSignInAccount(const QString& accessToken, const QString& openId, double expiresIn)
{
    accountGiven_ = true;
    accessToken_ = accessToken;
    openId_ = openId;
    expiresIn_ = expiresIn;
}

// Replaces the registered id with the sign-in's own, even an empty one, and keeps the sign-in
// object to which handleSignInURL() reports later.
void SocialNetworkKit::registerSignIn(const std::shared_ptr<SocialNetworkOAuth>& signIn)
{
    appId_ = signIn->appId();
    signIn_ = signIn;
}

bool SocialNetworkKit::startSignIn(const std::shared_ptr<SocialNetworkOAuth>& signIn, const QStringList& permissions)
{
    // Registration happens before the checks, so a refused sign-in still becomes the one that
    // handleSignInURL() reports to.
    registerSignIn(signIn);
    const OutsideApp* app = isQQSupportSSO() ? &app_ : isZoneSupportSSO() ? &zoneApp_ : nullptr;
    if (!app || signIn->appId().isEmpty())
        return false;
    // Permissions are recorded for every accepted sign-in, including the ones that get no answer.
    authorizations_.append(permissions);
    QUrlQuery query;
    switch (app->answer) {
    case OutsideApp::Answer::NoReturn:
        return true;
    case OutsideApp::Answer::Done:
        if (!accountGiven_) {
            // The app's own account, with a token from the sandbox.
            const QString scheme = returnScheme();
            // The scheme is copied now, so the answer goes to the scheme registered at this call
            // even if another sign-in registers before the sandbox replies.
            askSandboxForGrant(2, [scheme](const std::optional<OutsideGrant>& grant) {
                QUrlQuery answer;
                answer.addQueryItem(QStringLiteral("result"), grant ? QStringLiteral("done") : QStringLiteral("fail"));
                if (grant) {
                    answer.addQueryItem(QStringLiteral("access_token"), grant->secret);
                    answer.addQueryItem(QStringLiteral("openid"), grant->accountId);
                    // Seconds are written without decimals: 7200.4 becomes "7200".
                    answer.addQueryItem(QStringLiteral("expires_in"), QString::number(grant->expiresIn, 'f', 0));
                }
                openAppLater(addressOf(scheme, QStringLiteral("oauth"), answer));
            });
            return true;
        }
        query.addQueryItem(QStringLiteral("result"), QStringLiteral("done"));
        query.addQueryItem(QStringLiteral("access_token"), accessToken_);
        query.addQueryItem(QStringLiteral("openid"), openId_);
        query.addQueryItem(QStringLiteral("expires_in"), QString::number(expiresIn_, 'f', 0));
        break;
    case OutsideApp::Answer::Cancelled:
        query.addQueryItem(QStringLiteral("result"), QStringLiteral("cancel"));
        break;
    case OutsideApp::Answer::Failed:
        query.addQueryItem(QStringLiteral("result"), QStringLiteral("fail"));
        break;
    }
    openAppLater(addressOf(returnScheme(), QStringLiteral("oauth"), query));
    return true;
}

int SocialNetworkKit::sendReqToQZone(const SocialNetworkNewsMessage& message)
{
    // The checks run in this order, so an app that is missing reports not installed before any
    // registration or content check.
    if (!isQQInstalled())
        return kSocialAppNotInstalled;
    if (!isQQSupportApi())
        return kSocialApiNotSupported;
    if (appId_.isEmpty())
        return kSocialAppNotRegistered;
    if (message.url.isEmpty())
        return kSocialMessageContentNull;
    // Any configured result other than success or handed-over is returned at once and the message
    // is not recorded.
    if (sendResultCode_ != kSocialSendSuccess && sendResultCode_ != kSocialShareHandedOver)
        return sendResultCode_;
    sent_.append(message);
    if (app_.answer != OutsideApp::Answer::NoReturn) {
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("type"), QString::number(SocialNetworkResponse::kSendMessageToQQ));
        // Done answers "0", Cancelled "-4", and Failed "-1"; NoReturn never gets here.
        query.addQueryItem(QStringLiteral("result"), app_.answer == OutsideApp::Answer::Done        ? QStringLiteral("0")
                                                     : app_.answer == OutsideApp::Answer::Cancelled ? QStringLiteral("-4")
                                                                                                    : QStringLiteral("-1"));
        openAppLater(addressOf(returnScheme(), QStringLiteral("qzapi"), query));
    }
    // Returns the configured result (success or handed-over) even though the answer arrives later
    // through the return address.
    return sendResultCode_;
}

bool SocialNetworkKit::handleMessageURL(const QUrl& url, SocialNetworkMessageDelegate& delegate) const
{
    if (!hasScheme(url, returnScheme()) || url.host() != QLatin1String("qzapi"))
        return false;
    const QUrlQuery query(url);
    bool ok = false;
    SocialNetworkResponse response;
    // A missing or non-numeric type makes the address unhandled, and the delegate is not called.
    response.type = queryValue(query, QStringLiteral("type")).toInt(&ok);
    if (!ok)
        return false;
    response.result = queryValue(query, QStringLiteral("result"));
    delegate.onResp(response);
    return true;
}

bool SocialNetworkKit::handleSignInURL(const QUrl& url)
{
    if (!hasScheme(url, returnScheme()) || url.host() != QLatin1String("oauth"))
        return false;
    auto signIn = signIn_.lock();
    auto delegate = signIn ? signIn->delegate() : nullptr;
    // Returning true still claims the address: it carries the kit's scheme and host, so no other
    // handler should take it.
    if (!delegate)
        return true; // the kit's address, with nobody waiting for it
    const QUrlQuery query(url);
    const QString result = queryValue(query, QStringLiteral("result"));
    if (result == QLatin1String("done")) {
        signIn->accessToken_ = queryValue(query, QStringLiteral("access_token"));
        signIn->openId_ = queryValue(query, QStringLiteral("openid"));
        // The expiry is now plus expires_in seconds; a missing value converts to 0, which makes
        // the expiry now.
        signIn->expirationDate_ = base::now() + queryValue(query, QStringLiteral("expires_in")).toDouble();
        delegate->tencentDidLogin();
    } else if (result == QLatin1String("cancel")) {
        delegate->tencentDidNotLogin(true);
    } else if (result == QLatin1String("network")) {
        delegate->tencentDidNotNetWork();
    } else {
        delegate->tencentDidNotLogin(false);
    }
    return true;
}

// Microblog -----------------------------------------------------------------------------

MicroblogKit& MicroblogKit::shared()
{
    static auto* kit = new MicroblogKit; // lives as long as the process
    return *kit;
}

MicroblogKit::MicroblogKit()
{
    reset();
}

void MicroblogKit::reset()
{
    appKey_.clear();
    app_ = configured("QOVA_MICROBLOG_APP");
    accountGiven_ = false;
    accessToken_.clear();
    userId_.clear();
    expiresIn_ = 0;
    requests_.clear();
}

bool MicroblogKit::registerApp(const QString& appKey)
{
    if (appKey.isEmpty())
        return false;
    appKey_ = appKey;
    return true;
}

bool MicroblogKit::isWeiboAppInstalled() const
{
    return app_.presence != OutsideApp::Presence::Missing;
}

void MicroblogKit::setSignInAccount(const QString& accessToken, const QString& userId, double expiresIn)
{
    accountGiven_ = true;
    accessToken_ = accessToken;
    userId_ = userId;
    expiresIn_ = expiresIn;
}

bool MicroblogKit::sendRequest(const MicroblogAuthorizeRequest& request)
{
    // Unlike the installed check, this needs a fully installed app; a too-old app is refused and
    // the request is not recorded.
    if (appKey_.isEmpty() || app_.presence != OutsideApp::Presence::Installed)
        return false;
    requests_.append(request);
    MicroblogResponse response;
    switch (app_.answer) {
    case OutsideApp::Answer::NoReturn:
        return true;
    case OutsideApp::Answer::Done:
        if (!accountGiven_) {
            // The app's own account, with a token from the sandbox.
            askSandboxForGrant(1, [this](const std::optional<OutsideGrant>& grant) {
                MicroblogResponse answer;
                answer.statusCode = grant ? kMicroblogSuccess : kMicroblogAuthDeny;
                if (grant) {
                    answer.accessToken = grant->secret;
                    answer.userID = grant->accountId;
                    answer.userInfo.insert(QStringLiteral("expires_in"), grant->expiresIn);
                }
                openAppLater(responseURL(answer));
            });
            return true;
        }
        response.statusCode = kMicroblogSuccess;
        response.accessToken = accessToken_;
        response.userID = userId_;
        // A negative expiry is left out of the answer; after reset() it is 0 and is sent as "0".
        if (expiresIn_ >= 0)
            response.userInfo.insert(QStringLiteral("expires_in"), expiresIn_);
        break;
    case OutsideApp::Answer::Cancelled:
        response.statusCode = kMicroblogUserCancel;
        break;
    case OutsideApp::Answer::Failed:
        response.statusCode = kMicroblogAuthDeny;
        break;
    }
    openAppLater(responseURL(response));
    return true;
}

QUrl MicroblogKit::responseURL(const MicroblogResponse& response) const
{
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("kind"), response.kind == MicroblogResponse::Kind::Authorize
                                                   ? QStringLiteral("authorize")
                                                   : QStringLiteral("other"));
    query.addQueryItem(QStringLiteral("statusCode"), QString::number(response.statusCode));
    // Token, uid and expiry are written only when present, so a cancelled or denied answer carries
    // just its kind and statusCode.
    if (!response.accessToken.isEmpty())
        query.addQueryItem(QStringLiteral("access_token"), response.accessToken);
    if (!response.userID.isEmpty())
        query.addQueryItem(QStringLiteral("uid"), response.userID);
    if (response.userInfo.contains(QStringLiteral("expires_in")))
        query.addQueryItem(QStringLiteral("expires_in"),
                           QString::number(response.userInfo.value(QStringLiteral("expires_in")).toDouble(), 'f', 0));
    // The scheme is "wb" followed by the app key, the same one handleOpenURL() checks for.
    return addressOf(QStringLiteral("wb") + appKey_, QStringLiteral("response"), query);
}

bool MicroblogKit::handleOpenURL(const QUrl& url, MicroblogDelegate& delegate) const
{
    if (appKey_.isEmpty() || !hasScheme(url, QStringLiteral("wb") + appKey_))
        return false;
    const QUrlQuery query(url);
    // A "request" host needs nothing from the query; the delegate is only told that a request
    // arrived.
    if (url.host() == QLatin1String("request")) {
        delegate.didReceiveWeiboRequest();
        return true;
    }
    if (url.host() != QLatin1String("response"))
        return false;
    MicroblogResponse response;
    // Any kind other than "authorize" reads as Other.
    response.kind = queryValue(query, QStringLiteral("kind")) == QLatin1String("authorize")
                        ? MicroblogResponse::Kind::Authorize
                        : MicroblogResponse::Kind::Other;
    bool ok = false;
    response.statusCode = queryValue(query, QStringLiteral("statusCode")).toInt(&ok);
    // A missing or non-numeric statusCode becomes the send failure code instead of 0.
    if (!ok)
        response.statusCode = kMicroblogSentFail;
    response.accessToken = queryValue(query, QStringLiteral("access_token"));
    response.userID = queryValue(query, QStringLiteral("uid"));
    // The expiry is read as a whole number: responseURL() writes it without decimals, and text
    // that does not parse as an integer gives 0.
    if (query.hasQueryItem(QStringLiteral("expires_in")))
        response.userInfo.insert(QStringLiteral("expires_in"),
                                 queryValue(query, QStringLiteral("expires_in")).toLongLong());
    delegate.didReceiveWeiboResponse(response);
    return true;
}

} // namespace device
