#pragma once

namespace ui {

// The application's status bar: whether it shows. Screens that take the
// whole screen (the camera, a picture zoomed full screen) hide it and show
// it again when they go. Main thread only.
class StatusBar {
public:
    // Its height at the top of the screen, points.
    static constexpr double kHeight = 20;
    static bool isHidden();
    // `animated`: the bar slides (the desktop window has nothing to slide).
    static void setHidden(bool hidden, bool animated = false);
};

} // namespace ui
