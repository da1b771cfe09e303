#pragma once

#include "platform/views/view.h"

#include <memory>

namespace base {
class Timer;
}

// The thin line that shows a web page loading: it grows fast and then ever
// slower towards 90 % of its width while the page loads, and sweeps to its
// full width and goes when the load ends.
class KXWebProgressView : public ui::View {
public:
    explicit KXWebProgressView(const ui::Rect& frame);
    ~KXWebProgressView() override;

    // Reserved: never read (setProgress stores nothing).
    double progress = 0;
    // Seconds the running load has been shown, by ticks.
    double xTime = 0;
    // The full width: the width given at creation.
    double totalWidth = 0;
    std::shared_ptr<base::Timer> timer;

    static constexpr double kTickInterval = 0.01;
    static constexpr double kSweepDuration = 0.2;

    void startAnimation();
    void stopAnimation();
    // The width for a progress value p: (2p - p^2) x 90 % of the full width,
    // from the left edge.
    void setProgress(double p);
    void timerCallback();
};
