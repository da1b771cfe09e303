#pragma once

#include <functional>

namespace device {

// Where the app stands with the person: in front and taking input (active),
// in front but not taking input (inactive: starting, or its window not the
// one in focus), or out of sight (background: its window minimised or
// hidden). On the desktop the app's window drives it (host::Window); a
// headless run becomes active once it has started; tests set it.
enum class ApplicationState { Active, Inactive, Background };

// What the app is told as its state changes, in the platform's order: leaving
// active it first resigns (still active), then enters the background; coming
// back it first enters the foreground (still in the background), then
// becomes active. A step not set is skipped.
struct ApplicationStateListener {
    std::function<void()> willResignActive;
    std::function<void()> didEnterBackground;
    std::function<void()> willEnterForeground;
    std::function<void()> didBecomeActive;
};

// The state now; inactive until something says otherwise.
ApplicationState applicationState();
// Moves to `state` through the steps between, telling the listener each one;
// nothing when the state is already that. Main thread only.
void setApplicationState(ApplicationState state);
void setApplicationStateListener(ApplicationStateListener listener);

} // namespace device
