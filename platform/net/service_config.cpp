#include "platform/net/service_config.h"

#include "platform/base/user_defaults.h"

namespace net {

namespace {
bool usable(const QUrl& url)
{
    return url.isValid() && !url.scheme().isEmpty() && !url.host().isEmpty();
}
} // namespace

QUrl asBaseUrl(QUrl url)
{
    if (!url.path().endsWith(u'/'))
        url.setPath(url.path() + u'/');
    return url;
}

QUrl configuredBaseUrl(const char* environmentVariable, const QString& settingsKey, const QUrl& fallback)
{
    if (environmentVariable) {
        const QUrl fromEnvironment(qEnvironmentVariable(environmentVariable).trimmed(), QUrl::StrictMode);
        if (usable(fromEnvironment))
            return asBaseUrl(fromEnvironment);
    }
    if (!settingsKey.isEmpty()) {
        const QUrl fromSettings(base::UserDefaults::standard().stringForKey(settingsKey).trimmed(), QUrl::StrictMode);
        if (usable(fromSettings))
            return asBaseUrl(fromSettings);
    }
    return asBaseUrl(fallback);
}

QUrl serviceBaseUrl()
{
    return configuredBaseUrl("QOVA_SERVICE_URL", QStringLiteral("serviceBaseURL"), QUrl(QStringLiteral("http://127.0.0.1:8080/")));
}

} // namespace net
