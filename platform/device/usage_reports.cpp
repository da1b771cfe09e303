/*
 * Holds, in one process-wide instance, the settings the kit was last started with and the newest
 * 100 view names. sendTrackingPing builds its address from the configured base and fires a GET
 * whose response is ignored.
 */
#include "platform/device/usage_reports.h"

#include "platform/net/http.h"
#include "platform/net/network_transport.h"
#include "platform/net/service_config.h"

namespace device {
namespace {
constexpr int kViewNameLimit = 100;
}

UsageReports& UsageReports::shared()
{
    static auto* kit = new UsageReports; // lives as long as the process
    return *kit;
}

void UsageReports::start(const Settings& settings)
{
    settings_ = settings;
}

void UsageReports::setTrackedViewName(const QString& name)
{
    viewNames_.append(name);
    // Drops the oldest names first, so the newest 100 remain.
    while (viewNames_.size() > kViewNameLimit)
        viewNames_.removeFirst();
}

void UsageReports::reset()
{
    settings_.reset();
    viewNames_.clear();
}

QUrl sendTrackingPing(const QString& pathAndQuery, std::shared_ptr<net::Transport> transport)
{
    const QUrl base = net::configuredBaseUrl("QOVA_TRACKING_URL", QStringLiteral("trackingBaseURL"), QUrl());
    // An invalid or hostless base returns an empty URL, and nothing is sent.
    if (!base.isValid() || base.host().isEmpty())
        return QUrl();
    QString relative = pathAndQuery;
    while (relative.startsWith(QLatin1Char('/')))
        relative.remove(0, 1);
    const QUrl url = base.resolved(QUrl(relative, QUrl::TolerantMode));
    net::HttpRequest request;
    request.url = url;
    // Caps the response body the transport will take at 64 KiB.
    request.maxResponseBytes = 64 * 1024;
    if (!transport)
        transport = net::networkTransport();
    // The response handler does nothing; the request is sent and forgotten.
    transport->send(request, [](net::HttpResponse) {});
    return url;
}

} // namespace device
