#pragma once

#include <QString>

// What the app shell gives the layers before it, installed once at start-up
// by the program's entry: the application's name and version, the service
// client's hooks (presenting the log-in screen, the registered-account test,
// the device identifiers and the icon badge).
inline const QString kApplicationVersion = QStringLiteral("6.9");

void installAppShell();
