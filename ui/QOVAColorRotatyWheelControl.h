#pragma once

#include "platform/views/control.h"

#include <memory>

namespace ui {
class ImageView;
}

// Told the colour sector under the marker whenever it changes.
class QOVAColorRotatyProtocal {
public:
    virtual ~QOVAColorRotatyProtocal() = default;
    virtual void wheelDidChangeValue(int value) = 0;
};

// A colour wheel of 10 sectors of 36° turned by dragging or tapping; the
// value is the sector under the marker at the bottom (0 to 9). A touch is
// taken only 50 to 100 points from the centre. A drag turns the wheel with
// the finger and settles it on the nearest sector; a tap turns the tapped
// sector below the centre. Both settle in 0.5 s, after which the delegate
// hears the value and, 0.5 s later, the marker shows again.
class QOVAColorRotatyWheelControl : public ui::Control {
public:
    QOVAColorRotatyWheelControl(const ui::Rect& frame, std::weak_ptr<QOVAColorRotatyProtocal> delegate,
                                int numberOfColors);

    // Wraps a value into 0 to 9.
    static int getValue(int value);

    std::weak_ptr<QOVAColorRotatyProtocal> delegate;
    std::shared_ptr<ui::ImageView> rotatyWheelView;
    std::shared_ptr<ui::ImageView> arrowView;
    std::shared_ptr<ui::ImageView> redFrame;
    int currentValue = 0;
    ui::Transform startTransform;
    bool touchIsATap = false;
    int numberOfColors = 0;

    static constexpr int kSectors = 10;
    static constexpr double kSettleDuration = 0.5;

    bool beginTracking(const ui::Touch& touch, const ui::Event& event) override;
    bool continueTracking(const ui::Touch& touch, const ui::Event& event) override;
    void endTracking(const ui::Touch* touch, const ui::Event* event) override;

private:
    void tell(int value);
    double angleOf(ui::Point point) const;

    double startAngle_ = 0;
};
