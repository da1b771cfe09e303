#pragma once

// Mouse input for the desktop window, sent straight to it without waiting.

#include "platform/host/window.h"

#include <QCoreApplication>
#include <QMouseEvent>

namespace testsupport {

// A press, move or release of the left button at a point of the window
// (moves carry the button while it is held).
inline void mouse(host::Window& window, QEvent::Type type, QPointF at)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, window.mapToGlobal(at), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &event);
}

} // namespace testsupport
