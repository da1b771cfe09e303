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
    base::NotificationCenter::defaultCenter().post(name, QVariant::fromValue(const_cast<void*>(sender)));
}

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
    textChanged();
}

TextView::~TextView() = default;

void TextView::setDelegate(std::weak_ptr<TextViewDelegate> delegate)
{
    delegate_ = delegate;
    ScrollView::setDelegate(std::weak_ptr<ScrollViewDelegate>(delegate.lock()));
}

void TextView::setText(const QString& text)
{
    text_ = text;
    selection_ = {int(text_.size()), 0};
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
    textChanged();
}

void TextView::setEditable(bool editable)
{
    editable_ = editable;
    if (!editable && isFirstResponder())
        resignFirstResponder();
}

void TextView::setSelectedRange(TextRange range)
{
    const int size = int(text_.size());
    range.location = std::clamp(range.location, 0, size);
    range.length = std::clamp(range.length, 0, size - range.location);
    selection_ = range;
    displayChanged();
}

double TextView::wrapWidth(double width) const
{
    return std::max(1.0, width - containerInset_.left - containerInset_.right - 2 * kLinePadding);
}

Size TextView::sizeThatFits(Size size) const
{
    const double width = size.width > 0 ? size.width : bounds().size.width;
    TextOptions options;
    options.maxWidth = wrapWidth(width);
    const double lineHeight = measureText(QStringLiteral("国"), font_).height;
    const double textHeight = text_.isEmpty() ? lineHeight : std::max(lineHeight, TextBlock(text_, font_, options).size().height);
    return {width, std::ceil(textHeight + containerInset_.top + containerInset_.bottom)};
}

void TextView::textChanged()
{
    const Size fit = sizeThatFits({bounds().size.width, 0});
    setContentSize({bounds().size.width, fit.height});
    displayChanged();
}

void TextView::setFrame(const Rect& frame)
{
    const double oldWidth = bounds().size.width;
    ScrollView::setFrame(frame);
    if (bounds().size.width != oldWidth)
        textChanged();
}

Rect TextView::caretRect(int position) const
{
    const double left = containerInset_.left + kLinePadding;
    const double width = wrapWidth(bounds().size.width);
    QTextLayout layout(withLineSeparators(text_), QFont(font_.toQFont(), textDevice()));
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    double y = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
    const double lineHeight = measureText(QStringLiteral("国"), font_).height;
    if (layout.lineCount() == 0)
        return {{left, containerInset_.top}, {2, lineHeight}};
    position = std::clamp(position, 0, int(text_.size()));
    QTextLine line = layout.lineForTextPosition(position);
    if (!line.isValid())
        line = layout.lineAt(layout.lineCount() - 1);
    // A line break at the end puts the caret at the start of the next line.
    double top = line.y(), x = line.cursorToX(position);
    if (position > 0 && position == int(text_.size())
        && (text_.at(position - 1) == QLatin1Char('\n') || text_.at(position - 1) == QLatin1Char('\r'))) {
        top = line.y() + line.height();
        x = 0;
    }
    return {{left + x, containerInset_.top + top}, {2, std::max(lineHeight, line.height())}};
}

void TextView::scrollRangeToVisible(TextRange range)
{
    const Rect caret = caretRect(range.location + range.length);
    scrollRectToVisible({{0, caret.origin.y}, {bounds().size.width, caret.size.height + containerInset_.bottom}}, false);
}

// Editing -------------------------------------------------------------------------------

bool TextView::canBecomeFirstResponder() const
{
    return editable_ && isUserInteractionEnabled();
}

bool TextView::becomeFirstResponder()
{
    if (isFirstResponder())
        return true;
    if (!canBecomeFirstResponder())
        return false;
    auto keep = weak_from_this().lock();
    if (auto d = answering(delegate_, TextViewDelegate::Op::ShouldBeginEditing); d && !d->textViewShouldBeginEditing(*this))
        return false;
    if (!ScrollView::becomeFirstResponder())
        return false;
    editing_ = true;
    displayChanged();
    if (auto d = answering(delegate_, TextViewDelegate::Op::DidBeginEditing))
        d->textViewDidBeginEditing(*this);
    postTextViewEdit(kTextViewTextDidBeginEditingNotification, this);
    if (isFirstResponder())
        Keyboard::show(*this, inputView);
    return isFirstResponder();
}

bool TextView::resignFirstResponder()
{
    if (!isFirstResponder())
        return true;
    auto keep = weak_from_this().lock();
    if (!isForcingResign()) {
        if (auto d = answering(delegate_, TextViewDelegate::Op::ShouldEndEditing); d && !d->textViewShouldEndEditing(*this))
            return false;
    }
    ScrollView::resignFirstResponder();
    editing_ = false;
    displayChanged();
    Keyboard::hide();
    if (auto d = answering(delegate_, TextViewDelegate::Op::DidEndEditing))
        d->textViewDidEndEditing(*this);
    postTextViewEdit(kTextViewTextDidEndEditingNotification, this);
    return true;
}

void TextView::replace(TextRange range, const QString& text)
{
    auto keep = weak_from_this().lock();
    if (auto d = answering(delegate_, TextViewDelegate::Op::ShouldChangeText); d && !d->shouldChangeTextInRange(*this, range, text))
        return;
    const int size = int(text_.size());
    range.location = std::clamp(range.location, 0, size);
    range.length = std::clamp(range.length, 0, size - range.location);
    text_.replace(range.location, range.length, text);
    selection_ = {range.location + int(text.size()), 0};
    textChanged();
    if (auto d = answering(delegate_, TextViewDelegate::Op::DidChange))
        d->textViewDidChange(*this);
    postTextViewEdit(kTextViewTextDidChangeNotification, this);
    scrollRangeToVisible(selection_);
}

void TextView::insertText(const QString& text)
{
    if (text.isEmpty() || !editable_)
        return;
    QString typed = text;
    typed.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    typed.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    replace(selection_, typed);
}

void TextView::deleteBackward()
{
    if (!editable_)
        return;
    if (selection_.length > 0) {
        replace(selection_, QString());
        return;
    }
    const int end = selection_.location;
    if (end <= 0)
        return;
    const bool pair = end >= 2 && text_.at(end - 1).isLowSurrogate() && text_.at(end - 2).isHighSurrogate();
    replace({end - (pair ? 2 : 1), pair ? 2 : 1}, QString());
}

// Looks ----------------------------------------------------------------------------------

void TextView::draw(QPainter& painter, const Rect&)
{
    const double left = containerInset_.left + kLinePadding;
    const double width = wrapWidth(bounds().size.width);
    if (!text_.isEmpty()) {
        TextOptions options;
        options.maxWidth = width;
        options.alignment = alignment_;
        TextBlock(text_, font_, options).draw(painter, {left, containerInset_.top}, textColor_, width);
    }
    if (editing_) {
        const Rect caret = caretRect(selection_.location + selection_.length);
        painter.fillRect(QRectF(caret.origin.x, caret.origin.y, caret.size.width, caret.size.height), tintColor.toQColor());
    }
}

void TextView::touchesEnded(const TouchSet& touches, const Event& event)
{
    if (editable_ && !isDragging())
        becomeFirstResponder();
    ScrollView::touchesEnded(touches, event);
}

} // namespace ui
