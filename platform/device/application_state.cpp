/*
 * Keeps the process-wide application state and its single listener, and moves between states one
 * step at a time, so the listener hears every transition in order.
 */
#include "platform/device/application_state.h"

namespace device {
namespace {

ApplicationState current = ApplicationState::Inactive;

ApplicationStateListener& listener()
{
    static ApplicationStateListener theListener;
    return theListener;
}

void tell(const std::function<void()>& step)
{
    if (step)
        step();
}

} // namespace

ApplicationState applicationState()
{
    return current;
}

void setApplicationState(ApplicationState state)
{
    // A copy: a step may set another listener.
    const ApplicationStateListener steps = listener();
    // Every path passes through Inactive. Active to Background tells willResignActive and then
    // didEnterBackground; Background to Active tells willEnterForeground and then didBecomeActive.
    while (current != state) {
        switch (current) {
        case ApplicationState::Active:
            tell(steps.willResignActive);
            current = ApplicationState::Inactive;
            break;
        case ApplicationState::Inactive:
            // The state is set before this step is told, so a listener that reads
            // applicationState() sees the new state.
            current = state;
            tell(state == ApplicationState::Active ? steps.didBecomeActive : steps.didEnterBackground);
            break;
        case ApplicationState::Background:
            tell(steps.willEnterForeground);
            current = ApplicationState::Inactive;
            break;
        }
    }
}

void setApplicationStateListener(ApplicationStateListener newListener)
{
    listener() = std::move(newListener);
}

} // namespace device
