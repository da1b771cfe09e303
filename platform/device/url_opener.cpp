/*
 * Records every requested address in a list capped at 50 and guarded by a mutex, then passes only
 * valid http or https addresses to the desktop, and only when a real window platform is running.
 */
#include "platform/device/url_opener.h"

#include <QDesktopServices>
#include <QGuiApplication>

#include <mutex>

namespace device {
namespace {

struct Opened {
    std::mutex mutex;
    QList<QUrl> urls;
};

Opened& opened()
{
    // Allocated and never deleted, so the list stays usable from code that runs during process
    // exit.
    static auto* o = new Opened;
    return *o;
}

bool hasDesktop()
{
    const QString platform = QGuiApplication::platformName();
    // The offscreen and minimal platforms have no desktop to open anything in.
    return !platform.isEmpty() && platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

} // namespace

bool openURL(const QUrl& url)
{
    {
        std::lock_guard lock(opened().mutex);
        // Recorded before any check, so rejected addresses show up in openedURLs() too.
        opened().urls.append(url);
        // Drops the oldest addresses, keeping the newest 50.
        while (opened().urls.size() > 50)
            opened().urls.removeFirst();
    }
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) || !hasDesktop())
        return false;
    return QDesktopServices::openUrl(url);
}

QList<QUrl> openedURLs()
{
    std::lock_guard lock(opened().mutex);
    return opened().urls;
}

void clearOpenedURLs()
{
    std::lock_guard lock(opened().mutex);
    opened().urls.clear();
}

} // namespace device
