/*
 * Draws a spinner as twelve rounded spokes whose opacity rises around the circle, and turns it by
 * attaching an endless rotation layer animation under a fixed key. The constructor sizes the frame
 * from the style and starts hidden. startAnimating and stopAnimating toggle the animating flag
 * and, with hidesWhenStopped, the view's visibility. Both return early when the flag already
 * matches, so repeated calls are harmless.
 */
#include "platform/views/activity_indicator.h"

#include "platform/views/animation.h"

#include <QPainter>

#include <cmath>
#include <limits>

namespace ui {

namespace {
const QString kSpinKey = QStringLiteral("spin");

Color defaultColor(ActivityIndicatorStyle style)
{
    return style == ActivityIndicatorStyle::Gray ? Color::gray() : Color::white();
}
} // namespace

ActivityIndicatorView::ActivityIndicatorView(ActivityIndicatorStyle style)
    : style_(style), color_(defaultColor(style))
{
    // sizeThatFits ignores its argument, so an empty size gives 37×37 for WhiteLarge and 20×20 for
    // the other styles.
    const Size s = sizeThatFits({});
    setFrame({{0, 0}, s});
    setUserInteractionEnabled(false);
    setOpaque(false);
    // Hidden until startAnimating, which matches the default hidesWhenStopped of true.
    setHidden(true);
}

void ActivityIndicatorView::setStyle(ActivityIndicatorStyle style)
{
    style_ = style;
    // Changing the style discards any custom color set earlier by setColor.
    color_ = defaultColor(style);
    displayChanged();
}

void ActivityIndicatorView::setColor(const Color& color)
{
    color_ = color;
    displayChanged();
}

void ActivityIndicatorView::setHidesWhenStopped(bool hides)
{
    hidesWhenStopped_ = hides;
    // While spinning, visibility is left alone; stopAnimating applies the flag later.
    if (!animating_)
        setHidden(hides);
}

void ActivityIndicatorView::startAnimating()
{
    if (animating_)
        return;
    animating_ = true;
    setHidden(false);
    LayerAnimation spin = LayerAnimation::rotation(0, 2 * M_PI, 1.0);
    // An infinite repeat count gives the run no end timer, so it turns until it is removed under
    // the same key.
    spin.repeatCount = std::numeric_limits<double>::infinity();
    layer().addAnimation(spin, kSpinKey);
}

void ActivityIndicatorView::stopAnimating()
{
    if (!animating_)
        return;
    animating_ = false;
    layer().removeAnimation(kSpinKey);
    if (hidesWhenStopped_)
        setHidden(true);
}

Size ActivityIndicatorView::sizeThatFits(Size) const
{
    return style_ == ActivityIndicatorStyle::WhiteLarge ? Size{37, 37} : Size{20, 20};
}

void ActivityIndicatorView::draw(QPainter& painter, const Rect&)
{
    const Rect b = bounds();
    // The radius comes from the shorter side, so a zero-size view draws nothing.
    const double r = std::min(b.size.width, b.size.height) / 2;
    if (r <= 0)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(b.midX(), b.midY());
    QPen pen(color_.toQColor());
    pen.setWidthF(r * 0.18);
    pen.setCapStyle(Qt::RoundCap);
    for (int i = 0; i < 12; ++i) {
        QColor c = color_.toQColor();
        // Spoke i gets alpha a·(0.25 + 0.75·(i+1)/12): spoke 0 is drawn at about 0.31·a and spoke
        // 11 at the full a.
        c.setAlphaF(float(color_.a() * (0.25 + 0.75 * (i + 1) / 12.0)));
        pen.setColor(c);
        painter.setPen(pen);
        painter.drawLine(QPointF(0, -r * 0.5), QPointF(0, -r * 0.92));
        painter.rotate(30);
    }
    painter.restore();
}

} // namespace ui
