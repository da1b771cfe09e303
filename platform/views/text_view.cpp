/*
 * An editable, scrolling multi-line text view built on ScrollView and TextEditor. Setters store
 * state and then call textChanged, which resizes the content to the wrapped text and redraws, or
 * displayChanged, which only redraws. Caret and line-movement queries lay the text out again on
 * each call with the same wrap width that drawing uses, so caret, highlight and text line up.
 * Becoming or resigning first responder asks the delegate, flips editing_, shows or hides the
 * keyboard, then tells the delegate and posts a notification.
 */
#include "platform/views/text_view.h"

#include "platform/base/notification_center.h"
#include "platform/views/text_measure.h"

#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

void postTextViewEdit(const QString& name, const void* sender)
{
    // The const_cast is needed because the QVariant is built from a non-const void*.
    base::NotificationCenter::defaultCenter().post(name, QVariant::fromValue(const_cast<void*>(sender)));
}

// Each '\n' and '\r' becomes U+2028, so QTextLayout breaks lines inside one paragraph. The
// character count stays the same, so text positions map one to one onto layout positions. A "\r\n"
// pair becomes two breaks.
QString withLineSeparators(const QString& text)
{
    QString s = text;
    s.replace(QLatin1Char('\n'), QChar::LineSeparator);
    s.replace(QLatin1Char('\r'), QChar::LineSeparator);
    return s;
}

} // namespace

TextView::TextView() : TextView(Rect{{0, 0}, {100, 100}}) {}

TextView::TextView(const Rect& frame) : ScrollView(frame)
{
    setBackgroundColor(Color::white());
    setAlwaysBounceVertical(false);
    // Sets the content size for the empty text at once: one line height plus the top and bottom
    // insets.
    textChanged();
}

TextView::~TextView() = default;

void TextView::setDelegate(std::weak_ptr<TextViewDelegate> delegate)
{
    delegate_ = delegate;
    // The scroll view gets a weak pointer made from the locked delegate; if the delegate has
    // already expired, it gets an empty one.
    ScrollView::setDelegate(std::weak_ptr<ScrollViewDelegate>(delegate.lock()));
}

void TextView::setText(const QString& text)
{
    // setTextFromCode is used instead of textDidChange, so no delegate call or notification
    // follows; textChanged only resizes and redraws.
    setTextFromCode(text);
    textChanged();
}

void TextView::setFont(const Font& font)
{
    font_ = font;
    textChanged();
}

void TextView::setTextColor(const Color& color)
{
    textColor_ = color;
    // Colour and alignment leave the wrapped height alone, so only a redraw is needed.
    displayChanged();
}

void TextView::setTextAlignment(TextAlignment alignment)
{
    alignment_ = alignment;
    displayChanged();
}

void TextView::setTextContainerInset(const EdgeInsets& inset)
{
    containerInset_ = inset;
    // The inset changes both the wrap width and the added height, so the content size is
    // recomputed.
    textChanged();
}

void TextView::setEditable(bool editable)
{
    editable_ = editable;
    // resignFirstResponder asks the delegate unless resigning is forced; if the delegate refuses,
    // the view stays first responder although it is no longer editable.
    if (!editable && isFirstResponder())
        resignFirstResponder();
}

double TextView::wrapWidth(double width) const
{
    // Example: width 320 with no side insets gives 320 − 10 = 310. The floor of 1 keeps the layout
    // width positive for very narrow views.
    return std::max(1.0, width - containerInset_.left - containerInset_.right - 2 * kLinePadding);
}

Size TextView::sizeThatFits(Size size) const
{
    // A width of 0 or less means the view's current width.
    const double width = size.width > 0 ? size.width : bounds().size.width;
    TextOptions options;
    options.maxWidth = wrapWidth(width);
    // One sample character gives the minimum height, so empty or very short text still takes one
    // full line.
    const double lineHeight = measureText(QStringLiteral("国"), font_).height;
    const double textHeight = text_.isEmpty() ? lineHeight : std::max(lineHeight, TextBlock(text_, font_, options).size().height);
    // Example: text 30.2 high with insets 8 and 8 gives ceil(46.2) = 47.
    return {width, std::ceil(textHeight + containerInset_.top + containerInset_.bottom)};
}

void TextView::textChanged()
{
    const Size fit = sizeThatFits({bounds().size.width, 0});
    // The content is exactly as wide as the view, so it only ever scrolls vertically.
    setContentSize({bounds().size.width, fit.height});
    displayChanged();
}

void TextView::setFrame(const Rect& frame)
{
    const double oldWidth = bounds().size.width;
    ScrollView::setFrame(frame);
    // Only a width change rewraps the text; a height change leaves the content size as it is.
    if (bounds().size.width != oldWidth)
        textChanged();
}

namespace {

// The text's lines as the view wraps them (tops from 0).
void layOut(QTextLayout& layout, const QString& text, const Font& font, double width)
{
    layout.setText(withLineSeparators(text));
    // The font is bound to the 72-dpi device so that points equal layout units, matching what
    // TextBlock measures.
    layout.setFont(QFont(font.toQFont(), textDevice()));
    QTextOption option;
    // A word wider than the line is broken anywhere rather than overflowing.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    double y = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        // Through placeLine, y carries each line's top on to the next line.
        y = placeLine(line, y, font);
    }
    layout.endLayout();
}

} // namespace

Rect TextView::caretRectForPosition(int position) const
{
    const double left = containerInset_.left + kLinePadding;
    QTextLayout layout;
    layOut(layout, text_, font_, wrapWidth(bounds().size.width));
    const double lineHeight = font_.lineHeight();
    if (layout.lineCount() == 0)
        return {{left, containerInset_.top}, {2, lineHeight}};
    position = std::clamp(position, 0, int(text_.size()));
    QTextLine line = layout.lineForTextPosition(position);
    // If no line holds the position, the last line is used.
    if (!line.isValid())
        line = layout.lineAt(layout.lineCount() - 1);
    // A line break at the end puts the caret at the start of the next line
    // (the layout's own empty last line).
    double top = lineTop(line, font_), x = line.cursorToX(position);
    // Example: with "ab\n" and position 3, the line "ab" holds the position, so top moves down one
    // line and x goes to 0. The textStart test skips this when the layout has already put the
    // position on a line of its own.
    if (position > 0 && position == int(text_.size()) && line.textStart() < position
        && (text_.at(position - 1) == QLatin1Char('\n') || text_.at(position - 1) == QLatin1Char('\r'))) {
        top += lineHeight;
        x = 0;
    }
    return {{left + x, containerInset_.top + top}, {2, lineHeight}};
}

int TextView::positionByLines(int position, int lines) const
{
    const int size = int(text_.size());
    position = std::clamp(position, 0, size);
    // Zero lines returns the clamped position without any layout.
    if (lines == 0)
        return position;
    QTextLayout layout;
    layOut(layout, text_, font_, wrapWidth(bounds().size.width));
    if (layout.lineCount() == 0)
        return lines < 0 ? 0 : size;
    // A line break at the very end has an empty last line after it.
    const QTextLine line = layout.lineForTextPosition(position);
    const int index = line.isValid() ? line.lineNumber() : layout.lineCount() - 1;
    // If no line holds the position, the last line is used with x at 0.
    const double x = line.isValid() ? line.cursorToX(position) : 0;
    const int target = index + lines;
    // Moving past the first or last line goes to the start or the end of the text.
    if (target < 0)
        return 0;
    if (target >= layout.lineCount())
        return size;
    const QTextLine to = layout.lineAt(target);
    int at = to.xToCursor(x);
    // Not after the line's own break.
    const int lineEnd = to.textStart() + to.textLength();
    if (at >= lineEnd && lineEnd > to.textStart() && target < layout.lineCount() - 1) {
        const QChar last = text_.at(lineEnd - 1);
        if (last == QLatin1Char('\n') || last == QLatin1Char('\r'))
            at = lineEnd - 1;
    }
    return std::clamp(at, 0, size);
}

void TextView::scrollRangeToVisible(TextRange range)
{
    const Rect caret = caretRectForPosition(range.end());
    // The caret bottom includes the bottom inset, so the inset below the line is shown too.
    double bottom = caret.maxY() + containerInset_.bottom;
    // On the last line: the whole content (its height is rounded up).
    if (bottom > contentSize().height - 1)
        bottom = std::max(bottom, contentSize().height);
    // The rect spans the full width and is not animated, so only a vertical scroll can result.
    scrollRectToVisible({{0, caret.origin.y}, {bounds().size.width, bottom - caret.origin.y}}, false);
}

// Editing -------------------------------------------------------------------------------

bool TextView::canBecomeFirstResponder() const
{
    return editable_ && isUserInteractionEnabled();
}

bool TextView::becomeFirstResponder()
{
    // Already first responder: returns true with no delegate call or notification.
    if (isFirstResponder())
        return true;
    if (!canBecomeFirstResponder())
        return false;
    // Holds a strong reference, if one exists, so that delegate callbacks cannot destroy the view
    // partway through.
    auto keep = weak_from_this().lock();
    if (auto d = answering(delegate_, TextViewDelegate::Op::ShouldBeginEditing); d && !d->textViewShouldBeginEditing(*this))
        return false;
    // If the base refuses, editing_ stays false and nobody is told.
    if (!ScrollView::becomeFirstResponder())
        return false;
    editing_ = true;
    displayChanged();
    if (auto d = answering(delegate_, TextViewDelegate::Op::DidBeginEditing))
        d->textViewDidBeginEditing(*this);
    postTextViewEdit(kTextViewTextDidBeginEditingNotification, this);
    // A delegate or observer may already have resigned the view, so the keyboard is shown only if
    // it is still first responder, and the result reports that.
    if (isFirstResponder())
        Keyboard::show(*this, inputView);
    return isFirstResponder();
}

bool TextView::resignFirstResponder()
{
    if (!isFirstResponder())
        return true;
    auto keep = weak_from_this().lock();
    // A forced resign skips the delegate's veto.
    if (!isForcingResign()) {
        if (auto d = answering(delegate_, TextViewDelegate::Op::ShouldEndEditing); d && !d->textViewShouldEndEditing(*this))
            return false;
    }
    ScrollView::resignFirstResponder();
    // Any composition is ended before editing_ drops and the view redraws.
    unmarkText();
    editing_ = false;
    displayChanged();
    Keyboard::hide();
    if (auto d = answering(delegate_, TextViewDelegate::Op::DidEndEditing))
        d->textViewDidEndEditing(*this);
    postTextViewEdit(kTextViewTextDidEndEditingNotification, this);
    return true;
}

bool TextView::mayReplace(TextRange range, const QString& replacement)
{
    auto d = answering(delegate_, TextViewDelegate::Op::ShouldChangeText);
    // With no delegate answering ShouldChangeText, every change is allowed.
    return !d || d->shouldChangeTextInRange(*this, range, replacement);
}

void TextView::textDidChange()
{
    // The content size is updated first, so the delegate, observers and the scroll below all see
    // the new size.
    textChanged();
    if (auto d = answering(delegate_, TextViewDelegate::Op::DidChange))
        d->textViewDidChange(*this);
    postTextViewEdit(kTextViewTextDidChangeNotification, this);
    scrollRangeToVisible(selection_);
}

void TextView::selectionDidChange()
{
    displayChanged();
}

QString TextView::typed(const QString& text) const
{
    QString kept = text;
    // "\r\n" is replaced first so that a pair becomes one '\n', not two; stored typed text then
    // holds only '\n' breaks.
    kept.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    kept.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return kept;
}

// Looks ----------------------------------------------------------------------------------

void TextView::draw(QPainter& painter, const Rect&)
{
    // The same left edge and width as the caret, so highlights match the drawn text.
    const double left = containerInset_.left + kLinePadding;
    const double width = wrapWidth(bounds().size.width);
    if (!text_.isEmpty()) {
        TextOptions options;
        options.maxWidth = width;
        options.alignment = alignment_;
        TextBlock(text_, font_, options).draw(painter, {left, containerInset_.top}, textColor_, width);
    }
    if (editing_) {
        // The composing text is underlined, the selected text tinted, else
        // the caret shows. Each is drawn line by line.
        auto spans = [&](TextRange range, auto paint) {
            Rect from = caretRectForPosition(range.location);
            const Rect to = caretRectForPosition(range.end());
            // Each full line from 'from' down to the line above 'to' is painted out to the right
            // edge; the next line then starts at the left edge. The 0.5 tolerance absorbs rounding
            // in line tops.
            while (from.origin.y + 0.5 < to.origin.y) {
                paint(QRectF(from.origin.x, from.origin.y, std::max(0.0, left + width - from.origin.x), from.size.height));
                from = {{left, from.maxY()}, from.size};
            }
            // The last piece runs from the current x to the end caret, and is 0 wide if that lies
            // to the left.
            paint(QRectF(from.origin.x, from.origin.y, std::max(0.0, to.origin.x - from.origin.x), from.size.height));
        };
        if (marked_)
            spans(*marked_, [&](const QRectF& r) { painter.fillRect(QRectF(r.left(), r.bottom() - 1, r.width(), 1), textColor_.toQColor()); });
        if (selection_.length > 0) {
            QColor tint = tintColor.toQColor();
            // The selection uses the tint colour at 25% opacity; the caret below uses it fully
            // opaque and shows only without a selection.
            tint.setAlphaF(0.25f);
            spans(selection_, [&](const QRectF& r) { painter.fillRect(r, tint); });
        } else {
            const Rect caret = caretRectForPosition(selection_.location);
            painter.fillRect(QRectF(caret.origin.x, caret.origin.y, caret.size.width, caret.size.height), tintColor.toQColor());
        }
    }
}

void TextView::touchesEnded(const TouchSet& touches, const Event& event)
{
    // A touch that ended a drag does not start editing; the scroll view still gets the touch
    // afterwards.
    if (editable_ && !isDragging())
        becomeFirstResponder();
    ScrollView::touchesEnded(touches, event);
}

} // namespace ui
