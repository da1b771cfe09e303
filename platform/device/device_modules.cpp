/*
 * Finds each library's entry point by name and asks it for its module at kDeviceModulesVersion.
 */
#include "platform/device/device_modules.h"

#include "platform/base/modules.h"

namespace device {

MediaModule* mediaModule()
{
    // Runs once, so a missing library or a null answer stays null for the rest of the process.
    static MediaModule* const module = [] {
        const auto entry = reinterpret_cast<MediaModuleEntry>(
            base::moduleEntry(QStringLiteral("media"), kMediaModuleEntryName));
        return entry ? entry(kDeviceModulesVersion) : nullptr;
    }();
    return module;
}

PositionModule* positionModule()
{
    static PositionModule* const module = [] {
        const auto entry = reinterpret_cast<PositionModuleEntry>(
            base::moduleEntry(QStringLiteral("position"), kPositionModuleEntryName));
        return entry ? entry(kDeviceModulesVersion) : nullptr;
    }();
    return module;
}

} // namespace device
