/*
 * Measures and draws a label's plain or styled text, centred vertically in the bounds. Plain text
 * is laid out into a TextBlock and cached together with the bounds size and font it was built for.
 * Setters that affect layout drop the cache through changed(), and draw rebuilds it when it is
 * absent or the bounds size differs. Styled text skips the cache and is measured and drawn by
 * StyledText on each call. drawnFont shrinks the font of a one-line label to fit its width when
 * adjusting is on.
 */
#include "platform/views/label.h"

#include "platform/views/qt_convert.h"
#include "platform/views/text_measure.h"

#include <QPainter>

#include <cmath>

namespace ui {

// Only the bounds size is checked on reuse. Font, alignment and line settings reach the cache
// through changed().
struct Label::Cache {
    Size size;
    Font font;
    TextBlock block;
};

Label::Label()
{
    setUserInteractionEnabled(false);
    setOpaque(false);
}

Label::Label(const Rect& frame) : View(frame)
{
    setUserInteractionEnabled(false);
    setOpaque(false);
}

Label::~Label() = default;

void Label::changed()
{
    cache_.reset();
    displayChanged();
}

void Label::setText(const QString& text)
{
    // The same text still goes through while styled text is set, so that the styled text is
    // cleared.
    if (text == text_ && styled_.isEmpty())
        return;
    text_ = text;
    styled_ = StyledText();
    changed();
}

void Label::setFont(const Font& font)
{
    font_ = font;
    changed();
}

void Label::setTextColor(const Color& color)
{
    // Colour is passed to the block at draw time, so the cached layout stays valid.
    textColor_ = color;
    displayChanged();
}

void Label::setTextAlignment(TextAlignment alignment)
{
    alignment_ = alignment;
    changed();
}

void Label::setNumberOfLines(int lines)
{
    numberOfLines_ = std::max(0, lines);
    changed();
}

void Label::setLineBreakMode(LineBreakMode mode)
{
    lineBreakMode_ = mode;
    changed();
}

void Label::setAdjustsFontSizeToFitWidth(bool adjusts)
{
    adjustsFontSize_ = adjusts;
    changed();
}

void Label::setMinimumScaleFactor(double factor)
{
    minimumScaleFactor_ = std::clamp(factor, 0.0, 1.0);
    changed();
}

void Label::setStyledText(const StyledText& text)
{
    styled_ = text;
    text_ = text.plainText();
    changed();
}

void Label::setPreferredMaxLayoutWidth(double width)
{
    // Calls no changed(): the width only feeds intrinsicContentSize, not drawing.
    preferredMaxLayoutWidth_ = std::max(0.0, width);
}

Font Label::drawnFont() const
{
    const double width = bounds().size.width;
    if (!adjustsFontSize_ || numberOfLines_ != 1 || text_.isEmpty() || width <= 0)
        return font_;
    const double natural = measureText(text_, font_).width;
    if (natural <= width)
        return font_;
    // For example, a factor of 0.5 on 17 points gives a floor of 8.5; a factor of 0 gives 1 point.
    const double floor = minimumScaleFactor_ > 0 ? font_.pointSize * minimumScaleFactor_ : 1.0;
    Font f = font_;
    // Starts from the proportional size rounded down to a half point, then steps down by 0.5 until
    // the text fits or the floor is reached. For example, 17 points with a natural width of 200 in
    // 150 gives floor(25.5)/2 = 12.5.
    f.pointSize = std::max(floor, std::floor(font_.pointSize * width / natural * 2) / 2);
    while (f.pointSize > floor && measureText(text_, f).width > width)
        f.pointSize = std::max(floor, f.pointSize - 0.5);
    return f;
}

Size Label::sizeThatFits(Size size) const
{
    // One-line labels are measured at width 0, meaning unbounded, so the result is the full line's
    // width.
    if (!styled_.isEmpty())
        return styled_.sizeThatFits(numberOfLines_ == 1 ? 0 : size.width, numberOfLines_);
    if (text_.isEmpty())
        return {0, 0};
    TextOptions options;
    options.maxWidth = numberOfLines_ == 1 ? 0 : size.width;
    options.maxLines = numberOfLines_;
    // Sizing treats every mode other than CharWrap as word wrap, so truncating modes are measured
    // as wrapped text.
    options.lineBreakMode = lineBreakMode_ == LineBreakMode::CharWrap ? LineBreakMode::CharWrap : LineBreakMode::WordWrap;
    return TextBlock(text_, font_, options).size();
}

Size Label::intrinsicContentSize() const
{
    const double width = preferredMaxLayoutWidth_ > 0 ? preferredMaxLayoutWidth_ : bounds().size.width;
    return sizeThatFits({numberOfLines_ == 1 ? 0 : width, 0});
}

void Label::draw(QPainter& painter, const Rect& rect)
{
    (void)rect;
    const Rect b = bounds();
    if (b.size.width <= 0 || b.size.height <= 0)
        return;
    if (!styled_.isEmpty()) {
        // The styled height is capped at the bounds height and then centred. The draw rect shrinks
        // by the top offset so the text stays inside the bounds.
        const double h = std::min(b.size.height, styled_.sizeThatFits(b.size.width, numberOfLines_).height);
        const double top = b.origin.y + std::max(0.0, (b.size.height - h) / 2);
        styled_.draw(painter, {{b.origin.x, top}, {b.size.width, b.size.height - (top - b.origin.y)}},
                     StyledText::DrawOptions{}, numberOfLines_);
        return;
    }
    if (text_.isEmpty())
        return;
    // The block is rebuilt after changed() or a resize. drawnFont depends on the width, so a
    // resize can change the font as well.
    if (!cache_ || cache_->size != b.size) {
        const Font f = drawnFont();
        TextOptions options;
        options.maxWidth = b.size.width;
        options.maxHeight = b.size.height;
        options.maxLines = numberOfLines_;
        options.lineBreakMode = lineBreakMode_;
        options.alignment = alignment_;
        cache_ = std::make_unique<Cache>(Cache{b.size, f, TextBlock(text_, f, options)});
    }
    const TextBlock& block = cache_->block;
    const double top = b.origin.y + std::max(0.0, (b.size.height - block.size().height) / 2);
    painter.save();
    // Intersecting with the bounds keeps text taller than the label from painting outside it. save
    // and restore undo the clip for later drawing.
    painter.setClipRect(toQRectF(b), Qt::IntersectClip);
    block.draw(painter, {b.origin.x, top}, textColor_, b.size.width);
    painter.restore();
}

} // namespace ui
