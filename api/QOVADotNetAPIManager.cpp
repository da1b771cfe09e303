/*
 * Holds the shared parts of the request road: the stored session read from the settings, the
 * shared client's log-in flag and network status, the app hooks and the common request parameters.
 * constructParamWithMethod builds on constructNoneUidParamDictWithMethod and then adds the user id
 * and the session. The hooks live in a never-destroyed object guarded by hooksMutex.
 */
#include "api/QOVADotNetAPIManager.h"

#include "api/QOVAAccountStore.h"
#include "core/CommonUtils.h"
#include "core/QOVAGlobalInstance.h"
#include "core/ZNExtended.h"
#include "platform/base/dispatch.h"
#include "platform/base/user_defaults.h"

#include <mutex>

namespace {

std::mutex hooksMutex;
QOVADotNetAPIManager::AppHooks& hooks()
{
    static auto* value = new QOVADotNetAPIManager::AppHooks; // never destroyed: the hook may hold app objects
    return *value;
}

} // namespace

// Reads the "uerId" key, the same key that QOVAAccountStore::defaultStore reads. A missing or null
// value gives a null string rather than the text of 0.
QString QOVADotNetAPIManager::selfUId()
{
    auto& defaults = base::UserDefaults::standard();
    if (isNull(defaults.objectForKey(QStringLiteral("uerId"))))
        return QString();
    return defaults.stringForKey(QStringLiteral("uerId"));
}

QVariant QOVADotNetAPIManager::selfSession()
{
    return base::UserDefaults::standard().objectForKey(QStringLiteral("session"));
}

void QOVADotNetAPIManager::setLoginSuccess(bool loginSuccess)
{
    QOVADotNetClient::sharedClient()->setLoginSuccess(loginSuccess);
}

bool QOVADotNetAPIManager::getLoginSuccess()
{
    return QOVADotNetClient::sharedClient()->loginSuccess();
}

void QOVADotNetAPIManager::setAppHooks(AppHooks value)
{
    std::lock_guard lock(hooksMutex);
    hooks() = std::move(value);
}

bool QOVADotNetAPIManager::isUserRegistered()
{
    // Opens the default store when none is open. That also publishes the stored id as the
    // signed-in user.
    return QOVAAccountStore::defaultStore()->userInfo()->isRegistered();
}

void QOVADotNetAPIManager::presentLogin()
{
    std::function<void()> present;
    {
        std::lock_guard lock(hooksMutex);
        // The hook is copied under the lock and called outside it. A hook that installs new hooks
        // while it runs therefore does not block on hooksMutex.
        present = hooks().presentLoginNavigationController;
    }
    if (present)
        present();
}

bool QOVADotNetAPIManager::isNetworkStatusAvailable()
{
    return QOVADotNetClient::sharedClient()->networkReachabilityStatus() != net::ReachabilityStatus::NotReachable;
}

bool QOVADotNetAPIManager::isNetworkStatusWifi()
{
    return QOVADotNetClient::sharedClient()->networkReachabilityStatus() == net::ReachabilityStatus::ViaWiFi;
}

QVariantMap QOVADotNetAPIManager::constructNoneUidParamDictWithMethod(const QString& method, const QVariantMap& dict)
{
    // Q_ASSERT_X checks only in debug builds; a release build does not enforce the main-thread
    // rule.
    Q_ASSERT_X(base::isMainThread(), "constructNoneUidParamDictWithMethod", "requests are built on the main thread");
    QVariantMap param;
    safeSetObject(param, QStringLiteral("version"), QStringLiteral("6.9"));
    safeSetObject(param, QStringLiteral("method"), method);
    safeSetObject(param, QStringLiteral("deviceType"), CommonUtils::isDeviceIPad() ? 8 : 1);
    safeSetObject(param, QStringLiteral("fromPageId"), QOVAGlobalInstance::sharedInstance()->currentPageId);
    // The operation's own entries come after the common ones. An own entry with a common name,
    // such as "method", replaces the common value when its own value is usable.
    for (auto it = dict.cbegin(); it != dict.cend(); ++it)
        safeSetObject(param, it.key(), it.value());
    return param;
}

QVariantMap QOVADotNetAPIManager::constructParamWithMethod(const QString& method, const QVariantMap& dict)
{
    QVariantMap param = constructNoneUidParamDictWithMethod(method, dict);
    // These two are set last, so they replace any same-named entries from the operation's own
    // dictionary. A null selfUId leaves "userId" out.
    safeSetObject(param, QStringLiteral("userId"), selfUId());
    safeSetObject(param, QStringLiteral("session"), selfSession());
    return param;
}

bool QOVADotNetAPIManager::parseResultJSON(const QVariant& reply, std::optional<net::Error>* error)
{
    return QOVADotNetClient::checkReply(reply, error);
}
