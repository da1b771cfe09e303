#include "platform/host/display.h"

#include <QByteArray>
#include <QLibrary>

#include <cstring>

namespace host {

namespace {

// The value of the Qt option `name` ("-platform", "-display") on the command
// line, or a null array.
QByteArray option(int argc, char** argv, const char* name)
{
    for (int i = 1; i + 1 < argc; ++i) {
        const char* arg = argv[i];
        if (arg[0] == '-' && arg[1] == '-')
            ++arg; // Qt takes "--platform" as "-platform"
        if (std::strcmp(arg, name) == 0)
            return QByteArray(argv[i + 1]);
    }
    return {};
}

// Whether Qt will use its X11 platform and nothing else.
bool usesX11Only(int argc, char** argv)
{
    QByteArray platforms = option(argc, argv, "-platform");
    if (platforms.isNull())
        platforms = qgetenv("QT_QPA_PLATFORM");
    if (platforms.isEmpty()) {
        // Qt's default: Wayland first in a Wayland session, else X11.
        return qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") && qgetenv("XDG_SESSION_TYPE") != "wayland";
    }
    for (const QByteArray& platform : platforms.split(';')) {
        const QByteArray name = platform.trimmed();
        if (name != "xcb" && !name.startsWith("xcb:"))
            return false; // another platform, or one to fall back to
    }
    return true;
}

} // namespace

bool canOpenDisplay(int argc, char** argv, QString* why)
{
    if (!usesX11Only(argc, argv))
        return true;
    QByteArray display = option(argc, argv, "-display");
    if (display.isNull())
        display = qgetenv("DISPLAY");
    if (display.isEmpty()) {
        *why = QStringLiteral("no display: DISPLAY is not set");
        return false;
    }
    // The X client library Qt's platform loads anyway.
    QLibrary xcb(QStringLiteral("xcb"), 1);
    using Connect = void* (*)(const char*, int*);
    using HasError = int (*)(void*);
    using Disconnect = void (*)(void*);
    const auto connect = reinterpret_cast<Connect>(xcb.resolve("xcb_connect"));
    const auto hasError = reinterpret_cast<HasError>(xcb.resolve("xcb_connection_has_error"));
    const auto disconnect = reinterpret_cast<Disconnect>(xcb.resolve("xcb_disconnect"));
    if (!connect || !hasError || !disconnect)
        return true; // Qt's platform cannot load either, and says why
    void* connection = connect(display.constData(), nullptr);
    const bool opened = connection && hasError(connection) == 0;
    if (connection)
        disconnect(connection); // a failed connection is freed the same way
    if (!opened)
        *why = QStringLiteral("cannot open the display %1: no X server answers there (or it refused the connection)")
                   .arg(QString::fromLocal8Bit(display));
    return opened;
}

} // namespace host
