#pragma once

#include "platform/device/device_info.h"

namespace testsupport {

// Sets the screen's width and height (points) for the scope.
class ScreenSize {
public:
    ScreenSize(double w, double h) : saved_(device::info())
    {
        device::Info info = saved_;
        info.screenWidth = w;
        info.screenHeight = h;
        device::setInfo(info);
    }
    ~ScreenSize() { device::setInfo(saved_); }
    ScreenSize(const ScreenSize&) = delete;
    ScreenSize& operator=(const ScreenSize&) = delete;

private:
    device::Info saved_;
};

} // namespace testsupport
