// Session and account: registration, log-in by password or social account,
// storing the account the service returns, merging the anonymous account,
// session renewal, log-out, the password calls, the nickname check and the
// unbinding of social accounts.

#include "api/QOVAAccountStore.h"
#include "api/QOVADotNetAPIManager.h"
#include "api/QOVAServiceSupport.h"

#include "core/QOVAGlobalInstance.h"
#include "core/QOVAUserData.h"
#include "core/SignedInUser.h"
#include "core/ZNExtended.h"
#include "platform/base/user_defaults.h"
#include "platform/device/device_info.h"

#include <QCoreApplication>

#include <mutex>

namespace {
namespace acct {

// Settings keys of the stored session and account.
const QString kUserIdKey = QStringLiteral("uerId");
// Holds the session text. storeSession removes it rather than store an empty text.
const QString kSessionKey = QStringLiteral("session");
// An anonymous account's id and session are kept under these two keys for a later merge.
// processAnonymousDataMerge reads both and then removes them.
const QString kAnonymousUserIdKey = QStringLiteral("uerIdAnonymous");
const QString kAnonymousSessionKey = QStringLiteral("sessionAnonymous");
// createMyselfWithLoginResult removes this key each time it stores an account.
const QString kAnonymousFailedKey = QStringLiteral("USER_DEFAULTS_KEY_ANONYMOUS_FAILED");

// The texts of a social sign-in the service refuses.
const QString kBoundElsewhereText = QStringLiteral("微博账号已绑定其他账号");
const QString kBindingFailedText = QStringLiteral("绑定失败");

// Guards the hooks object. setAccountHooks writes it under this lock, and currentHooks copies it
// under the same lock.
std::mutex hooksMutex;
QOVADotNetAPIManager::AccountHooks& accountHooks()
{
    static auto* value = new QOVADotNetAPIManager::AccountHooks; // never destroyed: the hooks may hold app objects
    return *value;
}

// A copy is returned so that hooks are called without holding the mutex. A concurrent
// setAccountHooks then cannot change a hook while it is in use.
QOVADotNetAPIManager::AccountHooks currentHooks()
{
    std::lock_guard lock(hooksMutex);
    return accountHooks();
}

// A missing hook gives an empty text instead of a call through an empty std::function.
QString askHook(const std::function<QString()>& hook)
{
    return hook ? hook() : QString();
}

base::UserDefaults& defaults()
{
    return base::UserDefaults::standard();
}

bool isStored(const QString& key)
{
    // True when the defaults hold a valid object under the key. This is how a remembered anonymous
    // id is detected.
    return isValid(defaults().objectForKey(key));
}

// Stores the session text; no text forgets it.
void storeSession(const QString& session)
{
    if (session.isEmpty())
        defaults().removeObjectForKey(kSessionKey);
    else
        defaults().setObject(kSessionKey, session);
}

// An unknown platform maps to 0, so ORing its bit into oAuthInfo changes nothing.
qint64 bindingBitOfPlatform(qint64 platform)
{
    switch (platform) {
    case QOVADotNetAPIManager::PlatformMicroblog:
        return UserInfo::BoundMicroblog;
    case QOVADotNetAPIManager::PlatformSocialNetwork:
        return UserInfo::BoundSocialNetwork;
    case QOVADotNetAPIManager::PlatformMessagingApp:
        return UserInfo::BoundMessagingApp;
    default:
        return 0;
    }
}

// An account object carries the id of the account; a reply without one (a
// broken reply) stores nothing, so it cannot replace the signed-in account.
bool carriesAccount(const QVariantMap& result)
{
    // A missing "userId" counts the same as 0: no account.
    return safeLongLongForKey(result, QStringLiteral("userId")) != 0;
}

// The error of a reply that should sign in but names no account: nobody is
// signed in, so the caller must not go on as if somebody were.
net::Error noAccountError()
{
    // Reported under the reply domain with the NotAnObject code, even though the transport itself
    // succeeded.
    return net::Error{net::kReplyErrorDomain, net::NotAnObject, QStringLiteral("服务器的回应缺少账号信息。")};
}

// The error to report for a signing-in reply: the service's or the
// transport's, else the missing account's.
std::optional<net::Error> signInError(const QVariantMap& data, const std::optional<net::Error>& error)
{
    // The service's or transport's error is checked first, so a failed reply is never reported as
    // a missing account.
    if (error)
        return error;
    if (!carriesAccount(data))
        return noAccountError();
    return std::nullopt;
}

// Stores the account of a log-in reply and takes its session.
void storeSignedInAccount(const QVariantMap& result)
{
    if (!carriesAccount(result))
        return;
    // createMyselfWithLoginResult empties and rebuilds the account store. refreshSessionWithResult
    // then writes the session into that new store and into the defaults, so the order of these two
    // calls matters.
    QOVADotNetAPIManager::createMyselfWithLoginResult(result, true);
    QOVADotNetAPIManager::refreshSessionWithResult(result);
}

// Forgets the signed-in account on this device: the shared store, the
// stored id with its session, the remembered sign-in and the anonymous id.
void forgetSignedInAccount()
{
    // The shared store is emptied first, then the stored keys are removed. The anonymous session
    // key is not among them.
    QOVAAccountStore::emptyDefaultStore();
    for (const QString& key : {kUserIdKey, kSessionKey, QStringLiteral("email"), QStringLiteral("password"),
                               kAnonymousUserIdKey})
        defaults().removeObjectForKey(key);
}

void sendSessionlessGet(const QString& method, const QVariantMap& own, DotNetBlock block)
{
    // Unlike servicesupport::sendGet, this builds its parameters with
    // constructNoneUidParamDictWithMethod. It serves the log-in, the social sign-in and the
    // password mail.
    QOVADotNetClient::sharedClient()->getWithParam(
        QOVADotNetAPIManager::constructNoneUidParamDictWithMethod(method, own), std::move(block));
}

} // namespace acct
} // namespace

void QOVADotNetAPIManager::setAccountHooks(AccountHooks hooks)
{
    // Taken so that a concurrent currentHooks never copies a half-assigned set of hooks.
    std::lock_guard lock(acct::hooksMutex);
    acct::accountHooks() = std::move(hooks);
}

void QOVADotNetAPIManager::registerWithMail(const QString& mail, const QString& password, const QString& username,
                                            qint64 birthday, const ui::Image& avatar, const ui::Image& background,
                                            bool isAnonymous, DotNetBlock block)
{
    // Copied once so that both hook reads below come from the same set.
    const AccountHooks hooks = acct::currentHooks();
    // The system version chooses the hook, but both values are sent under "idfa". For example, 6.0
    // or later asks advertisingIdentifier, while 5.1 asks macString.
    const bool advertisingIdentifier = device::info().systemVersionNumber() >= 6.0;
    QVariantMap own;
    safeSetObject(own, QStringLiteral("userEmail"), mail);
    safeSetObject(own, QStringLiteral("userPassword"), password);
    safeSetObject(own, QStringLiteral("userNickname"), username);
    // No birthday chosen (0): none is sent. One before 1970 is negative and sent.
    if (birthday != 0)
        safeSetObject(own, QStringLiteral("userBirthday"), qlonglong(birthday));
    // Whether the account is anonymous is sent as 1 or 0.
    safeSetObject(own, QStringLiteral("isAutoRegister"), isAnonymous ? 1 : 0);
    safeSetObject(own, QStringLiteral("clientVersion"), QCoreApplication::applicationVersion());
    safeSetObject(own, QStringLiteral("openUDID"), acct::askHook(hooks.openUDID));
    safeSetObject(own, QStringLiteral("idfa"),
                  acct::askHook(advertisingIdentifier ? hooks.advertisingIdentifier : hooks.macString));
    postMultipartWithParam(constructNoneUidParamDictWithMethod(QStringLiteral("user.register"), own),
                           {{QStringLiteral("userAvatar"), avatar}, {QStringLiteral("userAvatarBackground"), background}},
                           QOVADotNetClient::TransportFailure::AsItCame,
                           [isAnonymous, block = std::move(block)](const QVariantMap& data,
                                                                   const std::optional<net::Error>& error) {
                               // The account is stored only when signInError finds none. It is
                               // stored with shouldMerge set to !isAnonymous, so a non-anonymous
                               // registration also gets Registered and merges any remembered
                               // anonymous data. The block may get noAccountError even after a
                               // reply that arrived.
                               const std::optional<net::Error> outcome = acct::signInError(data, error);
                               if (!outcome)
                                   createMyselfWithLoginResult(data, !isAnonymous);
                               if (block)
                                   block(data, outcome);
                           });
}

void QOVADotNetAPIManager::loginWithName(const QString& name, const QString& password, DotNetBlock block)
{
    QVariantMap own;
    safeSetObject(own, QStringLiteral("userEmailOrNickname"), name);
    safeSetObject(own, QStringLiteral("userPassword"), password);
    acct::sendSessionlessGet(QStringLiteral("user.login"), own,
                       [block = std::move(block)](const QVariantMap& data, const std::optional<net::Error>& error) {
                           const std::optional<net::Error> outcome = acct::signInError(data, error);
                           // The account is stored before the block runs, so the block already
                           // sees the new signed-in state.
                           if (!outcome)
                               acct::storeSignedInAccount(data);
                           if (block)
                               block(data, outcome);
                       });
}

void QOVADotNetAPIManager::loginBySSOWithAccessToken(const QString& accessToken, const QString& refreshToken,
                                                     const QString& thirdPartyUid, int expireTime, int platform,
                                                     const QString& code, AccountErrorBlock block)
{
    QVariantMap own;
    safeSetObject(own, QStringLiteral("platform"), platform);
    // The messaging-app platform signs in with a code alone; every other platform sends its tokens
    // and expiry.
    if (platform == PlatformMessagingApp) {
        safeSetObject(own, QStringLiteral("code"), code);
    } else {
        safeSetObject(own, QStringLiteral("accessToken"), accessToken);
        safeSetObject(own, QStringLiteral("refreshToken"), refreshToken);
        safeSetObject(own, QStringLiteral("thirdPartyUserId"), thirdPartyUid);
        safeSetObject(own, QStringLiteral("expireTime"), expireTime);
    }
    // With an account signed in, the service binds the social account to it.
    const qint64 signedIn = acct::defaults().integerForKey(acct::kUserIdKey);
    if (signedIn != 0) {
        // The id goes out as text, together with the stored session.
        safeSetObject(own, QStringLiteral("userId"), QString::number(signedIn));
        safeSetObject(own, QStringLiteral("session"), selfSession());
    }
    acct::sendSessionlessGet(
        QStringLiteral("user.initByAccessToken"), own,
        [block = std::move(block)](const QVariantMap& data, const std::optional<net::Error>& error) {
            if (!block)
                return;
            if (error) {
                block(error);
                return;
            }
            // Only result 1 is a plain success. Result 2 counts as success only when an anonymous
            // id is remembered. Everything else becomes a network-domain error with code -1. For
            // example, 2 without an anonymous id gives kBoundElsewhereText, while 0 or a missing
            // result gives kBindingFailedText.
            const int result = safeIntForKey(data, QStringLiteral("result"));
            // 2: the social account belongs to another account; with an
            // anonymous account remembered the app changes over to it.
            if (result == 1 || (result == 2 && acct::isStored(acct::kAnonymousUserIdKey))) {
                // Even an accepted result needs an account in the reply before anything is stored.
                const std::optional<net::Error> outcome = acct::signInError(data, std::nullopt);
                if (!outcome)
                    acct::storeSignedInAccount(data);
                block(outcome);
                return;
            }
            block(net::Error{net::kNetworkErrorDomain, -1, result == 2 ? acct::kBoundElsewhereText : acct::kBindingFailedText});
        });
}

void QOVADotNetAPIManager::getUserInfoWithShouleMerge(bool shouldMerge, DotNetBlock block)
{
    servicesupport::sendGet(
        QStringLiteral("user.getUserInfo"), {},
        [shouldMerge, block = std::move(block)](const QVariantMap& data, const std::optional<net::Error>& error) {
            // On success the reply is stored as the signed-in account. createMyselfWithLoginResult
            // itself ignores a reply without "userId".
            if (!error)
                createMyselfWithLoginResult(data, shouldMerge);
            if (block)
                block(data, error);
        });
}

void QOVADotNetAPIManager::getUserInfoWithUserId(qint64 userId, RecordBlock<QOVAUserData> block)
{
    QVariantMap own;
    // A userId of 0 sends no "fuserId".
    if (userId != 0)
        safeSetObject(own, QStringLiteral("fuserId"), qlonglong(userId));
    servicesupport::sendGet(
        QStringLiteral("user.getUserInfo"), own,
        [block = std::move(block)](const QVariantMap& data, const std::optional<net::Error>& error) {
            if (!block)
                return;
            if (error) {
                block(nullptr, error);
                return;
            }
            auto user = std::make_shared<QOVAUserData>(data);
            const qint64 signedIn = QOVAAccountStore::defaultStore()->userInfo()->userId;
            // Only a reply for the account already in the store refreshes the stored account, and
            // never with a merge. A reply with id 0 never does.
            if (user->userId != 0 && user->userId == signedIn)
                createMyselfWithLoginResult(data, false);
            block(user, std::nullopt);
        });
}

void QOVADotNetAPIManager::createMyselfWithLoginResult(const QVariantMap& result, bool shouldMerge)
{
    if (!acct::carriesAccount(result))
        return;
    // The followed feed and hot outfits are flagged for reload before anything is stored.
    QOVAGlobalInstance::sharedInstance()->userInfoChanged |=
        QOVAGlobalInstance::ReloadFollowedFeed | QOVAGlobalInstance::ReloadHotOutfits;

    const qint64 userId = safeLongLongForKey(result, QStringLiteral("userId"));
    const QString session = safeStringForKey(result, QStringLiteral("session"));

    // The id and session go to the defaults, and the anonymous-failed mark is dropped, before the
    // store is rebuilt.
    acct::defaults().setObject(acct::kUserIdKey, qlonglong(userId));
    acct::storeSession(session);
    acct::defaults().removeObjectForKey(acct::kAnonymousFailedKey);
    acct::defaults().synchronize();

    // The store of the account just stored.
    QOVAAccountStore::emptyDefaultStore();
    const std::shared_ptr<QOVAAccountStore> store = QOVAAccountStore::defaultStore();
    const std::shared_ptr<UserInfo> info = store->userInfo();

    info->userId = userId;
    info->session = session;
    info->userEmail = safeStringForKey(result, QStringLiteral("userEmail"));
    // A password the reply may carry is not kept on the device.
    info->userPassword.clear();
    info->userNickname = safeStringForKey(result, QStringLiteral("username"));
    info->userSignature = safeStringForKey(result, QStringLiteral("signature"));
    info->userLocation = safeStringForKey(result, QStringLiteral("location"));
    info->userHeadPicUrl = safeStringForKey(result, QStringLiteral("avatar"));
    info->userBgPicUrl = safeStringForKey(result, QStringLiteral("background"));
    info->userJob = safeStringForKey(result, QStringLiteral("job"));
    info->userHeight = safeIntForKey(result, QStringLiteral("height"));
    info->userWeight = safeIntForKey(result, QStringLiteral("weight"));
    info->userBirthday = safeLongLongForKey(result, QStringLiteral("birthday"));
    info->userGender = safeIntForKey(result, QStringLiteral("gender"));
    info->userQQ = safeLongLongForKey(result, QStringLiteral("qq"));
    info->userHomePage = safeStringForKey(result, QStringLiteral("homepage"));

    // oAuthInfo is rebuilt from scratch: each entry under "oauthInfo" adds its platform's bit. For
    // example, entries for the microblog and messaging-app platforms give BoundMicroblog |
    // BoundMessagingApp. Unknown platforms add nothing.
    info->oAuthInfo = 0;
    if (const auto bindings = safeDictionaryForKey(result, QStringLiteral("oauthInfo"))) {
        for (auto it = bindings->cbegin(); it != bindings->cend(); ++it) {
            const qint64 platform = safeLongLongForKey(safeDictionaryForKey(*bindings, it.key()).value_or(QVariantMap()),
                                                       QStringLiteral("platform"));
            info->oAuthInfo |= acct::bindingBitOfPlatform(platform);
        }
    }
    info->session = session;

    // Flags are only ever set here: the anonymous start-up clears the
    // registered one itself.
    if (!acct::isStored(acct::kAnonymousUserIdKey) || shouldMerge)
        info->userFlags |= UserInfo::Registered;
    if (safeBoolForKey(result, QStringLiteral("isTalent")))
        info->userFlags |= UserInfo::StyleTalent;

    // The outfit and comment counts come from "suitCount" and "commentCount".
    info->pfeedCount = safeLongLongForKey(result, QStringLiteral("suitCount"));
    info->commentCount = safeLongLongForKey(result, QStringLiteral("commentCount"));
    store->saveChanges();
    setSignedInUserId(userId);

    setLoginSuccess(true);

    // Ties the device to the new account.
    const QString token = QOVADotNetClient::sharedClient()->deviceToken();
    // With no device token, nothing is sent. The send has no block, so its outcome is not
    // observed.
    if (!token.isEmpty())
        sendDeviceTokenWithToken(token, nullptr);

    // The merge comes last, after the new account is stored, so processAnonymousDataMerge compares
    // the anonymous id against the new account's id.
    if (shouldMerge)
        processAnonymousDataMerge();
}

void QOVADotNetAPIManager::processAnonymousDataMerge()
{
    const QVariant anonymousId = acct::defaults().objectForKey(acct::kAnonymousUserIdKey);
    // With no anonymous id remembered, nothing happens and the keys stay untouched.
    if (isNull(anonymousId))
        return;
    // When the remembered anonymous id is the signed-in account's own id, no merge is requested,
    // but the keys are still removed. The merge request has no block, and the keys are removed
    // right away without waiting for its reply.
    if (acct::defaults().stringForKey(acct::kAnonymousUserIdKey) != selfUId()) {
        mergeDataWithAnonymousUserId(longLongFromValue(anonymousId), acct::defaults().stringForKey(acct::kAnonymousSessionKey),
                                     nullptr);
    }
    acct::defaults().removeObjectForKey(acct::kAnonymousUserIdKey);
    acct::defaults().removeObjectForKey(acct::kAnonymousSessionKey);
    acct::defaults().synchronize();
}

void QOVADotNetAPIManager::mergeDataWithAnonymousUserId(qint64 anonymousUserId, const QString& anonymousUserSession,
                                                        DotNetBlock block)
{
    QVariantMap own;
    safeSetObject(own, QStringLiteral("fromUserId"), qlonglong(anonymousUserId));
    safeSetObject(own, QStringLiteral("fromUserSession"), anonymousUserSession);
    servicesupport::sendGet(
        QStringLiteral("user.dataMergeIn"), own,
        [block = std::move(block)](const QVariantMap& data, const std::optional<net::Error>& error) {
            // The caller's block runs before the merged account is fetched again.
            if (block)
                block(data, error);
            if (error)
                return;
            // The merged account, fetched again, becomes the global state's user.
            getUserInfoWithUserId(acct::defaults().integerForKey(acct::kUserIdKey),
                                  [](const std::shared_ptr<QOVAUserData>& user, const std::optional<net::Error>& e) {
                                      // Only a successful fetch that yields a user replaces the
                                      // global state's user.
                                      if (!e && user)
                                          QOVAGlobalInstance::sharedInstance()->setUserData(user);
                                  });
        });
}

void QOVADotNetAPIManager::refreshSessionWithResult(const QVariantMap& result)
{
    // A reply without "session" leaves an empty session in the store and removes the stored
    // session key.
    const QString session = safeStringForKey(result, QStringLiteral("session"));
    const std::shared_ptr<QOVAAccountStore> store = QOVAAccountStore::defaultStore();
    store->userInfo()->session = session;
    store->saveChanges();
    acct::storeSession(session);
    acct::defaults().synchronize();
}

void QOVADotNetAPIManager::logoutWithBlock(DotNetBlock block)
{
    // Built before anything is forgotten: the request carries the session it ends.
    QVariantMap own;
    safeSetObject(own, QStringLiteral("device"), QOVADotNetClient::sharedClient()->deviceToken());
    servicesupport::sendGet(QStringLiteral("user.logout"), own, std::move(block));

    // Local state is cleared at once without waiting for the reply, so the block runs after the
    // account is already forgotten.
    setLoginSuccess(false);
    acct::forgetSignedInAccount();
    // The custom outfit tags are removed here, a removal forgetExpiredSession does not make.
    acct::defaults().removeObjectForKey(QStringLiteral("custom_suit_tag_array"));
    acct::defaults().synchronize();
    setSignedInUserId(0);

    const AccountHooks hooks = acct::currentHooks();
    if (hooks.setApplicationIconBadgeNumber) {
        // The badge is set to 1 and then to 0, in that order, ending at 0.
        hooks.setApplicationIconBadgeNumber(1);
        hooks.setApplicationIconBadgeNumber(0);
    }
}

void QOVADotNetAPIManager::forgetExpiredSession()
{
    // Unlike logout, this sends no request, makes no setLoginSuccess call and keeps the custom
    // tags.
    acct::forgetSignedInAccount();
    acct::defaults().synchronize();
    setSignedInUserId(0);
}

void QOVADotNetAPIManager::changePasswordFromOld(const QString& oldPassword, const QString& newPassword,
                                                 DotNetBlock block)
{
    QVariantMap own;
    safeSetObject(own, QStringLiteral("oldUserPassword"), oldPassword);
    safeSetObject(own, QStringLiteral("newUserPassword"), newPassword);
    servicesupport::sendGet(
        QStringLiteral("user.changeUserPassword"), own,
        [block = std::move(block)](const QVariantMap& data, const std::optional<net::Error>& error) {
            if (!error)
                refreshSessionWithResult(data); // the service issues a new session
            if (block)
                block(data, error);
        });
}

void QOVADotNetAPIManager::sendPasswordToEmail(const QString& email, DotNetBlock block)
{
    // Sent without the session, since it serves a user who cannot sign in.
    acct::sendSessionlessGet(QStringLiteral("user.sendPasswordToEmail"), {{QStringLiteral("userEmail"), email}},
                       std::move(block));
}

void QOVADotNetAPIManager::isUserNonPasswordWithBlock(
    std::function<void(bool nonPassword, const std::optional<net::Error>& error)> block)
{
    servicesupport::sendGet(
        QStringLiteral("user.checkNonPassword"), {},
        [block = std::move(block)](const QVariantMap& data, const std::optional<net::Error>& error) {
            if (!block)
                return;
            // On error the block gets false together with the error.
            if (error)
                block(false, error);
            else
                block(safeBoolForKey(data, QStringLiteral("isNonPassword")), std::nullopt);
        });
}

void QOVADotNetAPIManager::checkUserNickname(const QString& nickname, DotNetBlock block)
{
    servicesupport::sendGet(QStringLiteral("user.checkNickname"), {{QStringLiteral("userNickname"), nickname}},
                            std::move(block));
}

void QOVADotNetAPIManager::unbindThirdPartyWithPlatform(int platform, DotNetBlock block)
{
    // The one platform goes out as a one-item list under "platformIds". As with dataOnSuccess, the
    // block gets an empty map with any error.
    servicesupport::sendGet(
        QStringLiteral("user.unbindThirdParty"), {{QStringLiteral("platformIds"), QVariantList{platform}}},
        [block = std::move(block)](const QVariantMap& data, const std::optional<net::Error>& error) {
            if (block)
                block(error ? QVariantMap() : data, error);
        });
}
