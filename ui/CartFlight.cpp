/*
 * Chains the three stages through completion callbacks, so each starts only when the one before
 * has finished. The last stage adds a group of layer animations under the key "cartTip" and sets
 * no frame itself.
 */
#include "ui/CartFlight.h"

#include "platform/views/animation.h"
#include "platform/views/layer.h"
#include "platform/views/view.h"

#include <QPainterPath>

void flyIntoCart(const std::shared_ptr<ui::View>& picture, double H, ui::Point end)
{
    // Both frames share one centre: 127 + 66/2 = 130 + 60/2 = 160 across, and H/3 + 33 down. So
    // the picture swells and then settles in place.
    ui::animate(0.3, [picture, H] { picture->setFrame({{127, H / 3}, {66, 66}}); }, [picture, H, end](bool) {
        ui::animate(0.2, [picture, H] { picture->setFrame({{130, H / 3 + 3}, {60, 60}}); }, [picture, end](bool) {
            const ui::Point start = picture->center();
            QPainterPath path(QPointF(start.x, start.y));
            // The control point has the start's x and the end's y, so the path first heads
            // vertically toward the cart's height and then bends across to it.
            path.quadTo(QPointF(start.x, end.y), QPointF(end.x, end.y));
            picture->layer().addAnimation(
                ui::LayerAnimation::group({ui::LayerAnimation::position(path, 0.55),
                                           ui::LayerAnimation::transform(ui::Transform(), ui::Transform::scale(0.5, 0.5), 0.55),
                                           ui::LayerAnimation::opacity(1, 0.1, 0.55)},
                                          0.55),
                QStringLiteral("cartTip"));
        });
    });
}
