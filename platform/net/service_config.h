#pragma once

#include <QString>
#include <QUrl>

namespace net {

// Where the app's service is. Configuration, in this order: the environment
// variable QOVA_SERVICE_URL, the settings store's "serviceBaseURL", else the
// local demo service at http://127.0.0.1:8080/. Any scheme; the path always
// ends with "/" so that relative paths resolve below it.
QUrl serviceBaseUrl();

// A base address from the environment variable, else from the settings-store
// key, else the fallback; with a path ending in "/". An unusable value (not
// an absolute URL with a host) is skipped.
QUrl configuredBaseUrl(const char* environmentVariable, const QString& settingsKey, const QUrl& fallback);

// The URL with a path ending in "/".
QUrl asBaseUrl(QUrl url);

// Whether the host is this machine: "localhost" or a loopback address.
bool isLoopbackHost(const QString& host);

// Whether the address is plain http to this machine: the only place the
// stand-in payment and sign-in apps send their sandbox requests.
bool isHttpOnThisMachine(const QUrl& url);

} // namespace net
