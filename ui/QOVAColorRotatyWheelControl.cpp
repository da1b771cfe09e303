/*
 * Turns a ring picture under a fixed arrow and reports the sector under the marker. beginTracking
 * accepts a touch only on the ring, removes the marker frame, and saves the start angle and
 * transform. continueTracking rotates the ring by the finger's angle change and reports each
 * change of sector. endTracking then either turns by the tapped number of sectors or snaps to
 * currentValue's sector. It animates the turn, reports the value, and re-adds the marker after a
 * further delay.
 */
#include "ui/QOVAColorRotatyWheelControl.h"

#include "platform/base/dispatch.h"
#include "platform/views/animation.h"
#include "platform/views/image_view.h"
#include "platform/views/responder.h"

#include <cmath>
#include <numbers>

namespace {

// π/5, which is 36°, ten to a full turn.
constexpr double kSector = std::numbers::pi / 5;

} // namespace

QOVAColorRotatyWheelControl::QOVAColorRotatyWheelControl(const ui::Rect& frame,
                                                         std::weak_ptr<QOVAColorRotatyProtocal> d, int colours)
    : Control(frame)
    , delegate(std::move(d))
    , numberOfColors(colours)
{
    const double w = frame.size.width, h = frame.size.height;
    rotatyWheelView = std::make_shared<ui::ImageView>(ui::Rect{{0, 0}, frame.size});
    rotatyWheelView->setImage(ui::Image::named(QStringLiteral("circularity.png")));
    addSubview(rotatyWheelView);

    arrowView = std::make_shared<ui::ImageView>(ui::Rect{{0, 0}, {28.8, 37.2}});
    arrowView->setImage(ui::Image::named(QStringLiteral("arrowhead.png")));
    arrowView->setCenter({w / 2, h / 2 + 5});
    addSubview(arrowView);

    // The marker is placed at fixed points, not derived from the frame's size.
    redFrame = std::make_shared<ui::ImageView>(ui::Rect{{69, 146}, {62, 53}});
    redFrame->setImage(ui::Image::named(QStringLiteral("stopColor.png")));
    addSubview(redFrame);

    // The delegate is told 0 at construction, but only if it is already alive.
    tell(0);
}

// Wraps by one turn only: −1 gives 9 and 10 gives 0. The sums built in endTracking lie between −5
// and 14, which one step covers.
int QOVAColorRotatyWheelControl::getValue(int value)
{
    if (value < 0)
        return value + kSectors;
    if (value > kSectors - 1)
        return value - kSectors;
    return value;
}

void QOVAColorRotatyWheelControl::tell(int value)
{
    if (auto d = delegate.lock())
        d->wheelDidChangeValue(value);
}

double QOVAColorRotatyWheelControl::angleOf(ui::Point point) const
{
    const ui::Point centre = bounds().center();
    // Angle from the +x axis through the bounds' centre, in (−π, π].
    return std::atan2(point.y - centre.y, point.x - centre.x);
}

bool QOVAColorRotatyWheelControl::beginTracking(const ui::Touch& touch, const ui::Event& event)
{
    Control::beginTracking(touch, event);
    const ui::Point point = touch.locationInView(this);
    const ui::Point centre = bounds().center();
    const double distance = std::hypot(point.x - centre.x, point.y - centre.y);
    if (distance < 50 || distance > 100)
        return false; // the marker stays: nothing will bring it back otherwise
    redFrame->removeFromSuperview();
    startAngle_ = angleOf(point);
    // Each move rotates from this saved transform by the total angle change since the touch began,
    // so small steps do not accumulate error.
    startTransform = rotatyWheelView->transform();
    touchIsATap = true;
    return true;
}

bool QOVAColorRotatyWheelControl::continueTracking(const ui::Touch& touch, const ui::Event& event)
{
    Control::continueTracking(touch, event);
    // Any movement turns the touch into a drag, so endTracking snaps to a sector instead of
    // turning by a tapped one.
    touchIsATap = false;
    // The +π/10 shift centres each sector on a multiple of 36°. For example, −30° becomes −12°,
    // then 348° after wrapping, and floor(348 / 36) = 9. The angle read is the one set by the
    // previous move, because the rotation below is applied afterwards.
    double turned = rotatyWheelView->transform().angle() + std::numbers::pi / 10;
    if (turned < 0)
        turned += 2 * std::numbers::pi;
    const int value = int(std::floor(turned / kSector));
    if (value != currentValue) {
        currentValue = value;
        tell(value);
    }
    rotatyWheelView->setTransform(startTransform.rotated(angleOf(touch.locationInView(this)) - startAngle_));
    return true;
}

void QOVAColorRotatyWheelControl::endTracking(const ui::Touch* touch, const ui::Event* event)
{
    Control::endTracking(touch, event);
    double turn = 0;
    if (touchIsATap && touch) {
        const ui::Point point = touch->locationInView(this);
        const ui::Point centre = bounds().center();
        // Measured from straight down towards the right.
        const double fromBottom = std::atan2(point.x - centre.x, point.y - centre.y);
        // The same half-sector shift applies here: a tap 40° to the right of straight down gives
        // floor(58 / 36) = 1 sector.
        const int sectors = int(std::floor((fromBottom + std::numbers::pi / 10) / kSector));
        currentValue = getValue(currentValue + sectors);
        turn = sectors * kSector;
    } else {
        // After a drag, the wheel turns the rest of the way to currentValue × 36°. At an angle of
        // 40° with value 1, that is a turn of −4°.
        turn = currentValue * kSector - rotatyWheelView->transform().angle();
    }
    // The wheel and its target transform are captured directly for the animation; the completion
    // holds only a weak pointer, so a control that is gone is not told anything.
    auto wheel = rotatyWheelView;
    const ui::Transform settled = wheel->transform().rotated(turn);
    std::weak_ptr<ui::View> weakSelf = weak_from_this();
    ui::animate(kSettleDuration, 0, ui::AnimationOption::CurveEaseOut, [wheel, settled] { wheel->setTransform(settled); },
                [weakSelf](bool) {
                    auto self = std::static_pointer_cast<QOVAColorRotatyWheelControl>(weakSelf.lock());
                    if (!self)
                        return;
                    self->tell(self->currentValue);
                    // The marker returns one further kSettleDuration after the value is reported.
                    base::after(kSettleDuration, [weakSelf] {
                        if (auto wheelControl = std::static_pointer_cast<QOVAColorRotatyWheelControl>(weakSelf.lock()))
                            wheelControl->addSubview(wheelControl->redFrame);
                    });
                });
}
