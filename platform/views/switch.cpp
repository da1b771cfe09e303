/*
 * Implements the switch's state, sizing, tap handling and drawing. The frame's size is always
 * forced to kSize, and setOn repaints only when the state really changes. A touch that ends inside
 * the control flips the state, then sends ValueChanged. draw paints the track and knob from the
 * current state and dims everything when disabled.
 */
#include "platform/views/switch.h"

#include <QPainter>
#include <QPainterPath>

namespace ui {

Switch::Switch() : Switch(Rect{{0, 0}, kSize}) {}

// Only the origin of the given frame is used, so a switch is always 51 × 31 whatever frame it is
// built with.
Switch::Switch(const Rect& frame) : Control(Rect{frame.origin, kSize})
{
    setOpaque(false);
}

void Switch::setOn(bool on, bool)
{
    if (on == on_)
        return;
    on_ = on;
    displayChanged();
}

Size Switch::sizeThatFits(Size) const
{
    return kSize;
}

void Switch::endTracking(const Touch* touch, const Event*)
{
    if (!touch || !isTouchInside())
        return;
    // Holds a strong reference for the rest of the call, so the switch outlives any action handler
    // that drops the last other reference to it.
    auto keep = weak_from_this().lock();
    setOn(!on_, true);
    sendActions(ControlEvent::ValueChanged);
}

void Switch::draw(QPainter& painter, const Rect&)
{
    const Rect b = bounds();
    const double h = b.size.height, w = b.size.width;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        painter.setOpacity(painter.opacity() * 0.5);
    QPainterPath track;
    // The 0.5 inset keeps the stroke inside the bounds, and a radius of half the height makes the
    // ends round: at 31 high the radius is 15.
    track.addRoundedRect(QRectF(0.5, 0.5, w - 1, h - 1), (h - 1) / 2, (h - 1) / 2);
    if (on_) {
        painter.fillPath(track, onTintColor.toQColor());
    } else {
        painter.fillPath(track, Color::white().toQColor());
        painter.setPen(QPen(tintColor.toQColor(), 1.5));
        painter.drawPath(track);
    }
    const double knob = h - 3;
    // With the 51 × 31 size the knob is 28 across, at x 1.5 when off and 51 − 1.5 − 28 = 21.5 when
    // on.
    const double x = on_ ? w - 1.5 - knob : 1.5;
    painter.setPen(QPen(Color::white(0, 0.15).toQColor(), 0.5));
    painter.setBrush(thumbTintColor.toQColor());
    painter.drawEllipse(QRectF(x, 1.5, knob, knob));
    painter.restore();
}

} // namespace ui
