/*
 * Keeps the one process-wide screen directory and lets tests empty it. It logs each unfilled slot
 * only once, and opens goods links through the app shell's router or the in-app browser.
 */
#include "ui/ScreenDirectory.h"

#include <QUrl>
#include <QtDebug>

namespace screens {

void reportUnfilled(const char* name, bool& logged)
{
    // The flag is the asking slot's own, so each slot logs only on its first unfilled call.
    if (logged)
        return;
    logged = true;
    qInfo("screen directory: %s is not filled; nothing opens", name);
}

ScreenDirectory& directory()
{
    static ScreenDirectory theDirectory;
    return theDirectory;
}

void resetDirectory()
{
    // Assigning a fresh directory leaves every slot unfilled, dropping fakes a test filled.
    directory() = ScreenDirectory();
}

void openGoodsLink(const QString& link, bool isTaobaoWeb)
{
    if (link.isEmpty())
        return;
    auto& screens = directory();
    // The scheme is compared ignoring case, so "QOVA:" links also go to the router and never fall
    // back to the browser.
    if (QUrl(link).scheme().compare(QLatin1String("qova"), Qt::CaseInsensitive) == 0) {
        screens.appShell.openAppLink(link, false, false);
        return;
    }
    // An unfilled webPage slot answers null, so nothing is presented.
    if (auto page = screens.uiKit.webPage(link, isTaobaoWeb, false))
        screens.appShell.presentModalNavi(page);
}

} // namespace screens
