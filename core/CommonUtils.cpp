/*
 * Posts named notifications on the default centre and tells a tablet from other devices by the
 * idiom the device reports.
 */
#include "core/CommonUtils.h"

#include "platform/base/notification_center.h"
#include "platform/device/device_info.h"

void CommonUtils::postNotifyCenterName(const QString& name, const QVariant& object)
{
    base::NotificationCenter::defaultCenter().post(name, object);
}

bool CommonUtils::isDeviceIPad()
{
    return device::info().idiom == device::Idiom::Pad;
}
