/*
 * Resolves service base URLs from an environment variable, then a user setting, then a fallback,
 * each forced to end in a slash. It also tests whether a host or URL is on this machine.
 */
#include "platform/net/service_config.h"

#include "platform/base/user_defaults.h"

#include <QHostAddress>

namespace net {

namespace {
bool usable(const QUrl& url)
{
    // A value such as "/api" has no host, so the next source is tried. The fallback is never
    // checked.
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

bool isLoopbackHost(const QString& host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    QHostAddress address;
    return address.setAddress(host) && address.isLoopback();
}

bool isHttpOnThisMachine(const QUrl& url)
{
    return url.isValid() && url.scheme() == QLatin1String("http") && isLoopbackHost(url.host());
}

} // namespace net
