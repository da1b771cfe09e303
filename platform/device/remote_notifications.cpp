/*
 * Stands in for a push service. Registering posts this installation's device token, and delivered
 * payloads are recorded and posted to the receiver while registered. An optional repeating timer
 * polls a push host over HTTP and delivers each object of the JSON array it returns. A generation
 * counter ties each answer to the host it was asked of, so replies from a replaced host are
 * ignored.
 */
#include "platform/device/remote_notifications.h"

#include "platform/base/dispatch.h"
#include "platform/base/timer.h"
#include "platform/device/identifiers.h"
#include "platform/net/http_client.h"

namespace device {

namespace {
constexpr int kDeliveredLimit = 50;
}

RemoteNotifications::RemoteNotifications() = default;
RemoteNotifications::~RemoteNotifications() = default;

RemoteNotifications& RemoteNotifications::shared()
{
    static RemoteNotifications theService;
    return theService;
}

void RemoteNotifications::registerForRemoteNotifications(TokenHandler registered, FailureHandler)
{
    registered_ = true;
    // pushDeviceToken() is hex text, and fromHex turns it into the raw token bytes the handler
    // gets.
    const QByteArray token = QByteArray::fromHex(pushDeviceToken().toLatin1());
    base::onMain([registered = std::move(registered), token] {
        if (registered)
            registered(token);
    });
}

void RemoteNotifications::deliver(const QVariantMap& payload)
{
    delivered_.append(payload);
    // Keeps only the newest kDeliveredLimit (50) payloads: the 51st append drops the oldest.
    while (delivered_.size() > kDeliveredLimit)
        delivered_.removeFirst();
    if (!registered_)
        return;
    base::onMain([this, payload] {
        // Checked again when the posted call runs, since reset() may have run in between.
        if (registered_ && receiver_)
            receiver_(payload);
    });
}

void RemoteNotifications::fetchPushesFrom(const QUrl& address, double interval, std::shared_ptr<net::Transport> transport)
{
    if (pushTimer_)
        pushTimer_->invalidate();
    pushTimer_.reset();
    pushClient_.reset();
    fetching_ = false;
    // Bumping the generation makes a fetch still in flight drop its answer, because fetching_ was
    // already cleared here for the new host.
    ++pushGeneration_;
    pushHost_ = address;
    if (address.isEmpty())
        return;
    pushClient_ = std::make_unique<net::HttpClient>(address, std::move(transport));
    pushTimer_ = base::Timer::scheduled(interval, true, [this](base::Timer&) { fetchPushes(); });
}

void RemoteNotifications::fetchPushes()
{
    // fetching_ allows one request at a time, so a timer tick while one is outstanding is skipped.
    if (!registered_ || !pushClient_ || fetching_)
        return;
    fetching_ = true;
    net::HttpRequest request;
    request.url = pushHost_;
    request.maxResponseBytes = 1024 * 1024;
    pushClient_->start(request, [this, generation = pushGeneration_](const QVariant& json,
                                                                    const std::optional<net::Error>& error) {
        if (generation != pushGeneration_)
            return; // an answer for a host no longer asked
        fetching_ = false;
        // Errors and answers that are not arrays are dropped silently, and array elements that are
        // not objects are skipped.
        if (error || json.typeId() != QMetaType::QVariantList)
            return;
        for (const QVariant& payload : json.toList()) {
            if (payload.typeId() == QMetaType::QVariantMap)
                deliver(payload.toMap());
        }
    });
}

void RemoteNotifications::reset()
{
    fetchPushesFrom(QUrl());
    registered_ = false;
    receiver_ = nullptr;
    delivered_.clear();
}

} // namespace device
