#pragma once

#include <QList>
#include <QUrl>

namespace device {

// Hands an address to the system to open outside the app (a store page, a
// web page in the browser). Web addresses go to the desktop's browser when
// the app runs in a window; other schemes (a store app's links) have no
// handler on the desktop. Every address asked is kept (the most recent 50).
// Answers whether something outside took it.
bool openURL(const QUrl& url);
QList<QUrl> openedURLs();
void clearOpenedURLs();

} // namespace device
