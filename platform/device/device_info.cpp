/*
 * Keeps one process-wide Info, built from the environment on first use, and converts its version
 * text to a number. A mutex guards every read and write, and info() hands back a copy. Parsing
 * accepts "375x667@2" as width 375, height 667 and scale 2.
 */
#include "platform/device/device_info.h"

#include <QRegularExpression>
#include <QStringList>

#include <mutex>

namespace device {

namespace {
std::mutex infoMutex;
// The static is first built inside this call, and every caller already holds infoMutex here.
Info& current()
{
    static Info value = infoFromEnvironment();
    return value;
}
} // namespace

// Uses only the first two parts: "7.1.2" becomes "7.1" and gives 7.1, "8" gives 8, and text that
// does not parse gives 0.
double Info::systemVersionNumber() const
{
    const QStringList parts = systemVersion.split('.');
    QString text = parts.value(0);
    if (parts.size() > 1)
        text += '.' + parts.at(1);
    bool ok = false;
    const double v = text.toDouble(&ok);
    return ok ? v : 0.0;
}

Info info()
{
    std::lock_guard lock(infoMutex);
    return current();
}

void setInfo(const Info& value)
{
    std::lock_guard lock(infoMutex);
    current() = value;
}

Info infoFromEnvironment()
{
    Info out;
    const QString screen = qEnvironmentVariable("QOVA_SCREEN");
    static const QRegularExpression pattern(R"(^\s*(\d+(?:\.\d+)?)x(\d+(?:\.\d+)?)(?:@(\d+(?:\.\d+)?))?\s*$)");
    const auto m = pattern.match(screen);
    if (m.hasMatch()) {
        out.screenWidth = m.captured(1).toDouble();
        out.screenHeight = m.captured(2).toDouble();
        // A missing or zero scale, such as "375x667" or "375x667@0", keeps the default of 2.
        if (!m.captured(3).isEmpty() && m.captured(3).toDouble() > 0)
            out.scale = m.captured(3).toDouble();
    }
    const QString idiom = qEnvironmentVariable("QOVA_IDIOM").trimmed().toLower();
    // Only "pad" changes the idiom; any other text stays Phone.
    if (idiom == "pad")
        out.idiom = Idiom::Pad;
    const QString version = qEnvironmentVariable("QOVA_SYSTEM_VERSION").trimmed();
    if (!version.isEmpty())
        out.systemVersion = version;
    if (qEnvironmentVariable("QOVA_CAMERA").trimmed() == QLatin1String("1"))
        out.hasCamera = true;
    return out;
}

} // namespace device
