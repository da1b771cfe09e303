#include "api/QOVADotNetAPIManager.h"

#include "core/CommonUtils.h"
#include "core/QOVAGlobalInstance.h"
#include "core/ZNExtended.h"
#include "platform/base/user_defaults.h"

#include <mutex>

namespace {

std::mutex hooksMutex;
QOVADotNetAPIManager::AppHooks& hooks()
{
    static QOVADotNetAPIManager::AppHooks value;
    return value;
}

} // namespace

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
    std::function<bool()> check;
    {
        std::lock_guard lock(hooksMutex);
        check = hooks().isRegisteredUser;
    }
    return check && check();
}

void QOVADotNetAPIManager::presentLogin()
{
    std::function<void()> present;
    {
        std::lock_guard lock(hooksMutex);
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
    QVariantMap param;
    safeSetObject(param, QStringLiteral("version"), QStringLiteral("6.9"));
    safeSetObject(param, QStringLiteral("method"), method);
    safeSetObject(param, QStringLiteral("deviceType"), CommonUtils::isDeviceIPad() ? 8 : 1);
    safeSetObject(param, QStringLiteral("fromPageId"), QOVAGlobalInstance::sharedInstance()->currentPageId);
    for (auto it = dict.cbegin(); it != dict.cend(); ++it)
        safeSetObject(param, it.key(), it.value());
    return param;
}

QVariantMap QOVADotNetAPIManager::constructParamWithMethod(const QString& method, const QVariantMap& dict)
{
    QVariantMap param = constructNoneUidParamDictWithMethod(method, dict);
    safeSetObject(param, QStringLiteral("userId"), selfUId());
    safeSetObject(param, QStringLiteral("session"), selfSession());
    return param;
}

bool QOVADotNetAPIManager::parseResultJSON(const QVariant& reply, std::optional<net::Error>* error)
{
    return QOVADotNetClient::checkReply(reply, error);
}
