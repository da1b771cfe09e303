#pragma once

// Picture and layer effects beyond the plain view: the blur of a picture and
// a view that paints a gradient.

#include "platform/views/color.h"
#include "platform/views/image.h"
#include "platform/views/view.h"

#include <optional>
#include <vector>

namespace ui {

// The picture blurred as a frosted copy: `iterations` box blurs of `radius`
// points each (more iterations come closer to a Gaussian), then the tint
// laid over it at the tint's alpha. The blur is worked out at a reduced
// resolution (it removes the detail that would need more), so the copy has
// the picture's size in points and a lower scale. A null picture gives null.
// Safe on any thread.
Image blurredImage(const Image& image, double radius, int iterations, const std::optional<Color>& tint = {});

// A view filled with a linear gradient along a line from `startPoint` to
// `endPoint` (unit coordinates of the bounds; top to bottom by default),
// through `colors` at `locations` (0 to 1; spread evenly when empty or of
// another count). It takes no touches.
class GradientView : public View {
public:
    GradientView();
    explicit GradientView(const Rect& frame);

    const std::vector<Color>& colors() const { return colors_; }
    void setColors(std::vector<Color> colors);
    const std::vector<double>& locations() const { return locations_; }
    void setLocations(std::vector<double> locations);
    Point startPoint() const { return start_; }
    void setStartPoint(Point point);
    Point endPoint() const { return end_; }
    void setEndPoint(Point point);

    void draw(QPainter& painter, const Rect& rect) override;

private:
    std::vector<Color> colors_;
    std::vector<double> locations_;
    Point start_{0.5, 0};
    Point end_{0.5, 1};
};

} // namespace ui
