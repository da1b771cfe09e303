#pragma once

// The outside apps the app shares to and signs in with: the messaging app,
// the social network (with its companion zone app) and the microblog, each
// reached through its kit.
//
// None of these apps exists on the desktop. Each kit here is a stand-in that
// keeps what the app asked of it (messages, sign-in requests, payments) and
// answers the way configuration or a test says: the app is missing, too old,
// or there, and when there it comes back done, cancelled, failed, or not at
// all. Nothing is ever sent anywhere; an answer "done" only says what a test
// or the person running the app chose.
//
// Answers come back the way the real apps come back: the outside app opens
// this app with an address of the kit's own return scheme, on a later turn of
// the main loop, through the return handler (setReturnToApp). The app offers
// such an address to the kit's URL handler with the receiver of the answer.
//
// Configuration (read when a kit is first used): QOVA_MESSAGING_APP,
// QOVA_SOCIAL_APP, QOVA_SOCIAL_ZONE_APP and QOVA_MICROBLOG_APP, each
// "missing" (the default), "old", "installed" or "installed:ANSWER" with
// ANSWER one of done, cancel, fail, none. Main thread only.
//
// Who signs in: unless a test gives a kit the account to answer with, a
// stand-in app signs in with its own account on this installation, one of
// each platform for each data root (standInAccountId), and gets what the
// outside site hands for it (a token, or the messaging app's one-time
// code) from the service's sign-in sandbox (signInSandbox), as the real
// app gets it from its site; a sandbox that refuses, cannot be reached or
// is not on this machine makes the sign-in end as failed.

#include "platform/device/payment_kits.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

namespace device {

// How a stand-in outside app behaves.
struct OutsideApp {
    enum class Presence { Missing, TooOld, Installed };
    enum class Answer { Done, Cancelled, Failed, NoReturn };

    Presence presence = Presence::Missing;
    // What the app answers when it is installed: the user came back without
    // doing anything unless told otherwise.
    Answer answer = Answer::Cancelled;

    static OutsideApp installed(Answer answer) { return {Presence::Installed, answer}; }
    // "missing", "old", "installed", "installed:done|cancel|fail|none";
    // anything else: missing.
    static OutsideApp fromText(const QString& text);
};

// How an outside app opens this app again. Without a handler the answer is
// dropped, as on a system where no app took the address.
using ReturnToApp = std::function<bool(const QUrl& url)>;
void setReturnToApp(ReturnToApp handler);
// The addresses outside apps opened this app with, oldest first (the most
// recent 50).
QList<QUrl> returnedURLs();
// An outside app opens this app with the address after the delay (on a
// later loop turn when 0), through the return handler.
void openAppLater(const QUrl& url, double delaySeconds = 0);

// The id the stand-in app of the platform (1 the microblog, 2 the social
// network, 6 the messaging app) has for its user on this installation:
// made once at random and kept in "OutsideAccounts.plist" of the data
// root's preferences folder, so two data roots are two people.
QString standInAccountId(int platform);

// Where the stand-ins ask for their grants: the service's address
// (net::serviceBaseUrl()) unless set; an empty address goes back to it.
// Only an http address on this machine (127.0.0.1, ::1, localhost) is
// asked.
void setSignInSandbox(const QUrl& address);
QUrl signInSandbox();

// What the outside site handed a stand-in app for its account.
struct OutsideGrant {
    QString secret;     // the access token, or the messaging app's code
    QString accountId;  // the account's id there (standInAccountId)
    double expiresIn = 0; // seconds
};
// Asks the sign-in sandbox for a grant of the stand-in's account of the
// platform (a POST of "oAuthGrant" with "response_type" token, or code for
// the messaging app); `done` hears it on the main loop, or nothing when
// the sandbox refused, could not be reached or is not on this machine.
void askSandboxForGrant(int platform, std::function<void(const std::optional<OutsideGrant>& grant)> done);

// Messaging app ------------------------------------------------------------------

// A web page sent to the messaging app.
struct MessagingWebPage {
    QString title;
    QString description;
    QByteArray thumbData; // JPEG
    QString webpageUrl;
};

struct MessagingSendRequest {
    bool bText = false; // text only (the text) or a message (the web page)
    QString text;
    MessagingWebPage message;
    int scene = 0; // 0 a chat, 1 the moments timeline
};

struct MessagingAuthRequest {
    QString scope;
    QString state;
};

struct MessagingPayRequest {
    QString partnerId;
    QString prepayId;
    QString package;
    QString nonceStr;
    qint64 timeStamp = 0;
    QString sign;
};

// Error codes of the messaging app's answers.
enum MessagingErrorCode {
    kMessagingSuccess = 0,
    kMessagingCommonError = -1,
    kMessagingUserCancel = -2,
    kMessagingSentFail = -3,
    kMessagingAuthDeny = -4,
    kMessagingUnsupported = -5,
};

// An answer of the messaging app to something the app sent it.
struct MessagingResponse {
    enum class Kind { Payment, MessageSent, SignIn };
    Kind kind = Kind::MessageSent;
    int errCode = kMessagingSuccess;
    QString errStr;
    QString code;  // sign-in: the one-time authorisation code
    QString state; // sign-in: the state of the request
};

// A request of the messaging app to this app.
struct MessagingRequest {
    enum class Kind { GetMessage, ShowMessage };
    Kind kind = Kind::ShowMessage;
    QString title;
    QString description;
    QString extInfo;
    QByteArray thumbData;
};

// Receives what the messaging app hands back (given with each address).
class MessagingAppReceiver {
public:
    virtual ~MessagingAppReceiver() = default;
    virtual void onReq(const MessagingRequest& request) = 0;
    virtual void onResp(const MessagingResponse& response) = 0;
};

class MessagingAppKit {
public:
    static MessagingAppKit& shared();

    // Registers the app under its id, which is also the return scheme.
    bool registerApp(const QString& appId);
    QString appId() const { return appId_; }

    bool isAppInstalled() const;
    bool isAppSupportApi() const;

    // Hands a request to the messaging app; false (and nothing kept) when the
    // app is not registered, missing or too old. The answer comes later.
    bool sendReq(const MessagingSendRequest& request);
    bool sendAuthReq(const MessagingAuthRequest& request);
    bool sendPayReq(const MessagingPayRequest& request);

    // Reads an address of the return scheme and hands its answer or request
    // to the receiver; false for any other address (nothing is called).
    bool handleOpenURL(const QUrl& url, MessagingAppReceiver& receiver) const;
    // The addresses the messaging app opens this app with.
    QUrl responseURL(const MessagingResponse& response) const;
    QUrl requestURL(const MessagingRequest& request) const;

    // Stand-in ------------------------------------------------------------
    void setApp(OutsideApp app) { app_ = app; }
    OutsideApp app() const { return app_; }
    // The code a sign-in answered "done" carries; unless set, one the
    // sandbox issued for the stand-in's own account.
    void setAuthCode(const QString& code)
    {
        authCode_ = code;
        codeGiven_ = true;
    }
    const QList<MessagingSendRequest>& sentRequests() const { return sent_; }
    const QList<MessagingAuthRequest>& authRequests() const { return auths_; }
    const QList<MessagingPayRequest>& payRequests() const { return pays_; }
    // How a payment request ends (QOVA_PAYMENT_OUTCOME unless set, as the
    // payment kits of payment_kits.h): code 0, -2 (cancelled) or -1
    // (failed), after the payment kits' delay; a prepay id naming a sandbox
    // is completed there first; a held payment answers when released.
    void setPaymentOutcome(PaymentOutcome outcome) { paymentOutcome_ = outcome; }
    void setPaymentAnswerDelay(double seconds) { paymentDelay_ = seconds; }
    void releaseHeldPayments(PaymentOutcome outcome);
    // Back to the configured state, nothing registered or kept.
    void reset();

private:
    MessagingAppKit();
    bool reachable() const;
    void answerLater(MessagingResponse::Kind kind);
    void answer(MessagingResponse response);
    void answerPayment(PaymentOutcome outcome);
    PaymentOutcome paymentOutcome_ = PaymentOutcome::Cancel;
    double paymentDelay_ = kPaymentAnswerDelay;
    StandInPayments<MessagingPayRequest> heldPayments_{
        [this](const MessagingPayRequest&, PaymentOutcome outcome) { answerPayment(outcome); },
        [](const MessagingPayRequest& request) { return request.prepayId; }};

    QString appId_;
    OutsideApp app_;
    QString authCode_;
    bool codeGiven_ = false;
    QList<MessagingSendRequest> sent_;
    QList<MessagingAuthRequest> auths_;
    QList<MessagingPayRequest> pays_;
};

// Social network -------------------------------------------------------------------

// What a sign-in of the social network reports to its sign-in object's delegate.
class SocialNetworkSessionDelegate {
public:
    virtual ~SocialNetworkSessionDelegate() = default;
    virtual void tencentDidLogin() = 0;
    virtual void tencentDidNotLogin(bool cancelled) = 0;
    virtual void tencentDidNotNetWork() = 0;
};

// The social network's sign-in object: made with the app's id and a
// delegate; after a sign-in it holds the access token, its expiry date and
// the user's open id.
class SocialNetworkOAuth : public std::enable_shared_from_this<SocialNetworkOAuth> {
public:
    SocialNetworkOAuth(const QString& appId, std::weak_ptr<SocialNetworkSessionDelegate> delegate);

    QString appId() const { return appId_; }
    std::shared_ptr<SocialNetworkSessionDelegate> delegate() const { return delegate_.lock(); }
    // Starts a sign-in in the social app (or its zone app) with the
    // permissions; false when neither can sign in. inSafari: through the
    // browser, which the desktop has no page for (false).
    bool authorize(const QStringList& permissions, bool inSafari);

    QString accessToken() const { return accessToken_; }
    // Seconds since 1970 on the platform clock; 0 before a sign-in.
    double expirationDate() const { return expirationDate_; }
    QString openId() const { return openId_; }

private:
    friend class SocialNetworkKit;
    QString appId_;
    std::weak_ptr<SocialNetworkSessionDelegate> delegate_;
    QString accessToken_;
    double expirationDate_ = 0;
    QString openId_;
};

// A news message shared to the social network's zone.
struct SocialNetworkNewsMessage {
    QString url;
    QString title;
    QString description;
    QString previewImageURL;   // or
    QByteArray previewImageData; // PNG
};

// Results of sending to the social network.
enum SocialNetworkSendResult {
    kSocialSendSuccess = 0,
    kSocialAppNotInstalled = 1,
    kSocialApiNotSupported = 2,
    kSocialMessageContentNull = 4,
    kSocialAppNotRegistered = 6,
    kSocialShareHandedOver = 7, // the social app answers later
};

// An answer of the social app to a message interface request.
struct SocialNetworkResponse {
    static constexpr int kSendMessageToQQ = 2;
    int type = kSendMessageToQQ;
    QString result; // "0": shared
};

class SocialNetworkMessageDelegate {
public:
    virtual ~SocialNetworkMessageDelegate() = default;
    virtual void onReq() = 0;
    virtual void onResp(const SocialNetworkResponse& response) = 0;
    virtual void isOnlineResponse(const QVariantMap& response) = 0;
};

class SocialNetworkKit {
public:
    static SocialNetworkKit& shared();

    bool isQQInstalled() const;
    bool isQQSupportApi() const;
    bool isQQSupportSSO() const;
    bool isZoneInstalled() const;
    bool isZoneSupportSSO() const;

    // Shares to the zone; the result code (kSocialSendSuccess, ...). The app
    // must have made a sign-in object first (which registers its id).
    int sendReqToQZone(const SocialNetworkNewsMessage& message);

    // The message interface's address handler; false for other addresses.
    bool handleMessageURL(const QUrl& url, SocialNetworkMessageDelegate& delegate) const;
    // The sign-in address handler: the answer goes to the delegate of the
    // sign-in object that started the sign-in.
    bool handleSignInURL(const QUrl& url);
    // The return scheme: "dpzxntj" followed by the app id of the latest
    // sign-in object; empty before one is made.
    QString returnScheme() const;

    // Stand-in ------------------------------------------------------------
    void setApp(OutsideApp app) { app_ = app; }
    void setZoneApp(OutsideApp app) { zoneApp_ = app; }
    OutsideApp app() const { return app_; }
    // The account a sign-in answered "done" gives; expiresIn in seconds.
    // Unless set, the stand-in's own account with a token from the sandbox.
    void setSignInAccount(const QString& accessToken, const QString& openId, double expiresIn);
    // The code sendReqToQZone answers for a message it takes (0 unless told).
    void setSendResultCode(int code) { sendResultCode_ = code; }
    const QList<SocialNetworkNewsMessage>& sentMessages() const { return sent_; }
    const QList<QStringList>& authorizations() const { return authorizations_; }
    void reset();

private:
    friend class SocialNetworkOAuth;
    SocialNetworkKit();
    void registerSignIn(const std::shared_ptr<SocialNetworkOAuth>& signIn);
    bool startSignIn(const std::shared_ptr<SocialNetworkOAuth>& signIn, const QStringList& permissions);

    OutsideApp app_;
    OutsideApp zoneApp_;
    QString appId_;
    std::weak_ptr<SocialNetworkOAuth> signIn_;
    bool accountGiven_ = false;
    QString accessToken_;
    QString openId_;
    double expiresIn_ = 0;
    int sendResultCode_ = kSocialSendSuccess;
    QList<SocialNetworkNewsMessage> sent_;
    QList<QStringList> authorizations_;
};

// Microblog ------------------------------------------------------------------------

struct MicroblogAuthorizeRequest {
    QString redirectURI;
    QString scope;
};

enum MicroblogStatusCode {
    kMicroblogSuccess = 0,
    kMicroblogUserCancel = -1,
    kMicroblogSentFail = -2,
    kMicroblogAuthDeny = -3,
};

struct MicroblogResponse {
    enum class Kind { Authorize, Other };
    Kind kind = Kind::Authorize;
    int statusCode = kMicroblogSuccess;
    QString accessToken;
    QString userID;
    QVariantMap userInfo; // "expires_in": seconds left, when given
};

class MicroblogDelegate {
public:
    virtual ~MicroblogDelegate() = default;
    virtual void didReceiveWeiboRequest() = 0;
    virtual void didReceiveWeiboResponse(const MicroblogResponse& response) = 0;
};

class MicroblogKit {
public:
    static MicroblogKit& shared();

    // Registers the app under its key; the return scheme is "wb" and the key.
    bool registerApp(const QString& appKey);
    QString appKey() const { return appKey_; }
    bool isWeiboAppInstalled() const;
    // Hands the request to the microblog app; false when it cannot go.
    bool sendRequest(const MicroblogAuthorizeRequest& request);
    bool handleOpenURL(const QUrl& url, MicroblogDelegate& delegate) const;
    QUrl responseURL(const MicroblogResponse& response) const;

    // Stand-in ------------------------------------------------------------
    void setApp(OutsideApp app) { app_ = app; }
    OutsideApp app() const { return app_; }
    // The account a sign-in answered "done" gives; expiresIn < 0: the answer
    // carries no lifetime. Unless set, the stand-in's own account with a
    // token from the sandbox.
    void setSignInAccount(const QString& accessToken, const QString& userId, double expiresIn);
    const QList<MicroblogAuthorizeRequest>& authorizeRequests() const { return requests_; }
    void reset();

private:
    MicroblogKit();

    QString appKey_;
    OutsideApp app_;
    bool accountGiven_ = false;
    QString accessToken_;
    QString userId_;
    double expiresIn_ = 0;
    QList<MicroblogAuthorizeRequest> requests_;
};

} // namespace device
