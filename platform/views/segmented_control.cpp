/*
 * Keeps a row of equal-width segments as parallel lists of titles and enabled flags, plus one
 * selected index where -1 means none. Edits either keep that index on the same segment or reset
 * it, and every change calls displayChanged. endTracking resolves a tap by dividing the width
 * evenly among the segments, and draw uses the same division for the fill, the dividers and the
 * titles.
 */
#include "platform/views/segmented_control.h"

#include "platform/views/text_layout.h"
#include "platform/views/text_measure.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace ui {

SegmentedControl::SegmentedControl(const QStringList& items)
    : Control(Rect{{0, 0}, {0, kHeight}}), titles_(items), enabled_(size_t(items.size()), true)
{
    // Not opaque, since draw leaves the corners outside the rounded outline unpainted.
    setOpaque(false);
    sizeToFit();
}

void SegmentedControl::insertSegmentWithTitle(const QString& title, int segment, bool)
{
    // An index past either end inserts at that end.
    segment = std::clamp(segment, 0, int(titles_.size()));
    titles_.insert(segment, title);
    enabled_.insert(enabled_.begin() + segment, true);
    // Keeps the same segment selected: with selected 2, inserting at 1 moves it to 3; none (-1)
    // stays none.
    if (selected_ >= segment)
        ++selected_;
    displayChanged();
}

void SegmentedControl::removeSegmentAtIndex(int segment, bool)
{
    if (segment < 0 || segment >= int(titles_.size()))
        return;
    titles_.removeAt(segment);
    enabled_.erase(enabled_.begin() + segment);
    // Removing the selected segment leaves none selected rather than moving to a neighbour.
    if (selected_ == segment)
        selected_ = -1;
    else if (selected_ > segment)
        --selected_;
    displayChanged();
}

void SegmentedControl::removeAllSegments()
{
    titles_.clear();
    enabled_.clear();
    selected_ = -1;
    displayChanged();
}

QString SegmentedControl::titleForSegmentAtIndex(int segment) const
{
    return segment >= 0 && segment < titles_.size() ? titles_[segment] : QString();
}

void SegmentedControl::setTitle(const QString& title, int segment)
{
    if (segment >= 0 && segment < titles_.size()) {
        titles_[segment] = title;
        displayChanged();
    }
}

void SegmentedControl::setEnabled(bool enabled, int segment)
{
    if (segment >= 0 && segment < int(enabled_.size())) {
        enabled_[size_t(segment)] = enabled;
        displayChanged();
    }
}

bool SegmentedControl::isEnabledForSegmentAtIndex(int segment) const
{
    return segment >= 0 && segment < int(enabled_.size()) && enabled_[size_t(segment)];
}

void SegmentedControl::setSelectedSegmentIndex(int segment)
{
    selected_ = segment >= 0 && segment < titles_.size() ? segment : -1;
    displayChanged();
}

int SegmentedControl::segmentAt(Point point) const
{
    if (titles_.isEmpty() || !bounds().contains(point))
        return -1;
    // Example: 300 wide with 3 segments gives w = 100, so x = 250 is segment 2; the clamp keeps a
    // point on the right edge inside the last segment.
    const double w = bounds().size.width / titles_.size();
    return std::clamp(int(point.x / w), 0, int(titles_.size()) - 1);
}

void SegmentedControl::endTracking(const Touch* touch, const Event*)
{
    if (!touch)
        return;
    const int segment = segmentAt(touch->locationInView(this));
    if (segment < 0 || !isEnabledForSegmentAtIndex(segment))
        return;
    // Tapping the segment that is already selected sends nothing unless the control is momentary.
    if (segment == selected_ && !momentary)
        return;
    selected_ = segment;
    displayChanged();
    sendActions(ControlEvent::ValueChanged);
    // selected_ holds the tapped segment during sendActions, then goes back to none.
    if (momentary) {
        selected_ = -1;
        displayChanged();
    }
}

Size SegmentedControl::sizeThatFits(Size) const
{
    double widest = 0;
    for (const QString& t : titles_)
        widest = std::max(widest, measureText(t, Font::systemFont(13)).width);
    // Each segment gets the widest title plus 20 points: widest 40 with 3 titles gives 180, and no
    // titles still gives 20.
    return {std::ceil((widest + 20) * std::max<qsizetype>(1, titles_.size())), kHeight};
}

void SegmentedControl::draw(QPainter& painter, const Rect&)
{
    const Rect b = bounds();
    // Inset by half a point so the 1-point stroke lies on whole pixels.
    const QRectF outline(0.5, 0.5, b.size.width - 1, b.size.height - 1);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(outline, 4, 4);
    const Color tint = isEnabled() ? tintColor : tintColor.withAlpha(0.4);
    const int n = int(titles_.size());
    const double w = n > 0 ? b.size.width / n : 0;
    if (selected_ >= 0 && selected_ < n) {
        painter.save();
        // Clipped to the rounded outline so a selected end segment follows the corner.
        painter.setClipPath(shape);
        painter.fillRect(QRectF(w * selected_, 0, w, b.size.height), tint.toQColor());
        painter.restore();
    }
    painter.setPen(QPen(tint.toQColor(), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shape);
    for (int i = 1; i < n; ++i)
        painter.drawLine(QPointF(w * i, 0), QPointF(w * i, b.size.height));
    painter.restore();
    for (int i = 0; i < n; ++i) {
        TextOptions options;
        // Titles keep 4 points clear on each side of their segment and are truncated at the tail
        // on one line.
        options.maxWidth = w - 8;
        options.maxLines = 1;
        options.lineBreakMode = LineBreakMode::TruncateTail;
        options.alignment = TextAlignment::Center;
        const TextBlock text(titles_[i], Font::systemFont(13), options);
        // The selected title is white on the filled segment; a disabled segment fades further to
        // 0.35 alpha.
        Color color = i == selected_ ? Color::white() : tint;
        if (!isEnabledForSegmentAtIndex(i))
            color = color.withAlpha(0.35);
        text.draw(painter, {w * i + 4, (b.size.height - text.size().height) / 2}, color, w - 8);
    }
}

} // namespace ui
