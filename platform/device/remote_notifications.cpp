#include "platform/device/remote_notifications.h"

#include "platform/base/dispatch.h"
#include "platform/device/identifiers.h"

namespace device {

namespace {
constexpr int kDeliveredLimit = 50;
}

RemoteNotifications& RemoteNotifications::shared()
{
    static RemoteNotifications theService;
    return theService;
}

void RemoteNotifications::registerForRemoteNotifications(TokenHandler registered, FailureHandler)
{
    registered_ = true;
    const QByteArray token = QByteArray::fromHex(pushDeviceToken().toLatin1());
    base::onMain([registered = std::move(registered), token] {
        if (registered)
            registered(token);
    });
}

void RemoteNotifications::deliver(const QVariantMap& payload)
{
    delivered_.append(payload);
    while (delivered_.size() > kDeliveredLimit)
        delivered_.removeFirst();
    if (!registered_)
        return;
    base::onMain([this, payload] {
        if (registered_ && receiver_)
            receiver_(payload);
    });
}

void RemoteNotifications::reset()
{
    registered_ = false;
    receiver_ = nullptr;
    delivered_.clear();
}

} // namespace device
