/*
 * Routes device motion events to a single responder. target() picks the current first-responder
 * view if there is one. Otherwise it picks the weakly held controller from setFirstResponder, but
 * only while that controller's view is loaded and in a window. began, ended and cancelled each
 * stamp an event with the current time and hand it to that target, or drop it when there is none.
 */
#include "platform/views/motion.h"

#include "platform/base/dispatch.h"
#include "platform/views/view.h"
#include "platform/views/view_controller.h"
#include "platform/views/window.h"

namespace ui {

namespace {

std::weak_ptr<ViewController>& controllerResponder()
{
    // Held weakly so a controller that goes away stops being a target without unregistering;
    // lock() then yields null.
    static std::weak_ptr<ViewController> held;
    return held;
}

MotionEvent eventFor(MotionSubtype subtype)
{
    return MotionEvent{subtype, base::now()};
}

} // namespace

void Motion::setFirstResponder(const std::shared_ptr<ViewController>& controller)
{
    controllerResponder() = controller;
}

std::shared_ptr<ViewController> Motion::firstResponderController()
{
    return controllerResponder().lock();
}

std::shared_ptr<Responder> Motion::target()
{
    if (auto view = View::currentFirstResponder())
        return view;
    auto controller = firstResponderController();
    if (controller && controller->isViewLoaded() && controller->view()->window())
        return controller;
    return nullptr;
}

void Motion::began(MotionSubtype subtype)
{
    if (auto to = target())
        to->motionBegan(subtype, eventFor(subtype));
}

void Motion::ended(MotionSubtype subtype)
{
    if (auto to = target())
        to->motionEnded(subtype, eventFor(subtype));
}

void Motion::cancelled(MotionSubtype subtype)
{
    if (auto to = target())
        to->motionCancelled(subtype, eventFor(subtype));
}

} // namespace ui
