#pragma once

#include "platform/views/control.h"

namespace ui {

// An on/off switch, 51 × 31 points: a rounded track (filled with the on
// colour when on) and a round knob. A tap flips it and sends ValueChanged;
// setting it from code sends nothing.
class Switch : public Control {
public:
    Switch();
    explicit Switch(const Rect& frame);

    bool isOn() const { return on_; }
    void setOn(bool on, bool animated = false);
    Color onTintColor = Color::rgb255(76, 217, 100);
    Color tintColor = Color::white(0.9);
    Color thumbTintColor = Color::white();

    static constexpr Size kSize{51, 31};
    Size sizeThatFits(Size size) const override;
    Size intrinsicContentSize() const override { return kSize; }
    void draw(QPainter& painter, const Rect& rect) override;
    void endTracking(const Touch* touch, const Event* event) override;

private:
    bool on_ = false;
};

} // namespace ui
