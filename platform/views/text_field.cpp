/*
 * Implements a one-line editable text control on top of Control and TextEditor. Setters store a
 * look or layout property and ask for a redraw or a new layout. becomeFirstResponder and
 * resignFirstResponder bracket editing: they ask the delegate, flip editing_, send control events
 * and post notifications. While editing, TextEditor calls the private hooks: mayReplace, typed,
 * textDidChange and selectionDidChange. Drawing and caretRectForPosition both build the text area
 * from textRectForBounds and the font from shownFont, so the caret lines up with the drawn glyphs.
 * editing_ also decides which side views show and whether a caret is drawn.
 */
#include "platform/views/text_field.h"

#include "platform/base/notification_center.h"
#include "platform/views/text_measure.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <limits>

namespace ui {

namespace {

// Inset per border style, used by textRectForBounds; sizeThatFits adds kRoundedPadding on both
// sides whatever the style.
constexpr double kRoundedPadding = 7;
constexpr double kLinePadding = 2;

QString bullets(const QString& text)
{
    // One bullet per UTF-16 unit, so a position in text_ is the same position in the bulleted
    // string that caretRectForPosition measures.
    return QString(text.size(), QChar(0x2022));
}

void postEdit(const QString& name, const void* sender)
{
    base::NotificationCenter::defaultCenter().post(name, QVariant::fromValue(const_cast<void*>(sender)));
}

} // namespace

TextField::TextField() : TextField(Rect{{0, 0}, {100, 30}}) {}

TextField::TextField(const Rect& frame) : Control(frame)
{
    setOpaque(false);
}

TextField::~TextField() = default;

void TextField::setText(const QString& text)
{
    // Equal text returns early, so setting the same text keeps the caret and any composition as
    // they are.
    if (text == text_)
        return;
    setTextFromCode(text);
    displayChanged();
}

void TextField::setPlaceholder(const QString& placeholder)
{
    placeholder_ = placeholder;
    displayChanged();
}

void TextField::setFont(const Font& font)
{
    font_ = font;
    displayChanged();
}

void TextField::setTextColor(const Color& color)
{
    textColor_ = color;
    displayChanged();
}

void TextField::setTextAlignment(TextAlignment alignment)
{
    alignment_ = alignment;
    displayChanged();
}

void TextField::setBorderStyle(TextBorderStyle style)
{
    borderStyle_ = style;
    // A rounded field gets a white background only while its background is clear; a colour set
    // beforehand stays.
    if (style == TextBorderStyle::RoundedRect && backgroundColor().isClear())
        setBackgroundColor(Color::white());
    displayChanged();
}

void TextField::setSecureTextEntry(bool secure)
{
    secure_ = secure;
    displayChanged();
}

void TextField::setLeftView(std::shared_ptr<View> view)
{
    // The old side view leaves the field here; layoutSubviews adds the new one when its mode shows
    // it.
    if (leftView_)
        leftView_->removeFromSuperview();
    leftView_ = std::move(view);
    setNeedsLayout();
}

void TextField::setLeftViewMode(TextFieldViewMode mode)
{
    leftViewMode_ = mode;
    setNeedsLayout();
}

void TextField::setRightView(std::shared_ptr<View> view)
{
    if (rightView_)
        rightView_->removeFromSuperview();
    rightView_ = std::move(view);
    setNeedsLayout();
}

void TextField::setRightViewMode(TextFieldViewMode mode)
{
    rightViewMode_ = mode;
    setNeedsLayout();
}

bool TextField::showsSideView(TextFieldViewMode mode) const
{
    switch (mode) {
    case TextFieldViewMode::Never: return false;
    case TextFieldViewMode::WhileEditing: return editing_;
    case TextFieldViewMode::UnlessEditing: return !editing_;
    case TextFieldViewMode::Always: return true;
    }
    // Reached only by a value outside the enumerators.
    return false;
}

// Editing -----------------------------------------------------------------------------

bool TextField::canBecomeFirstResponder() const
{
    return isEnabled() && isUserInteractionEnabled();
}

bool TextField::becomeFirstResponder()
{
    if (isFirstResponder())
        return true;
    if (!canBecomeFirstResponder())
        return false;
    // Holds a strong reference while delegate, action and notification callbacks run, so the field
    // outlives them even if one drops its last other owner.
    auto keep = weak_from_this().lock();
    if (auto d = answering(delegate_, TextFieldDelegate::Op::ShouldBeginEditing); d && !d->textFieldShouldBeginEditing(*this))
        return false;
    if (!Control::becomeFirstResponder())
        return false;
    editing_ = true;
    // Caret at the end with nothing selected: for "abc" the selection is {3, 0}.
    selection_ = {int(text_.size()), 0};
    setNeedsLayout();
    displayChanged();
    if (auto d = answering(delegate_, TextFieldDelegate::Op::DidBeginEditing))
        d->textFieldDidBeginEditing(*this);
    sendActions(ControlEvent::EditingDidBegin);
    postEdit(kTextFieldTextDidBeginEditingNotification, this);
    // A callback above may already have resigned the field, so the keyboard shows only if it is
    // still first responder, and the result says which.
    if (isFirstResponder())
        Keyboard::show(*this, inputView);
    return isFirstResponder();
}

bool TextField::resignFirstResponder()
{
    if (!isFirstResponder())
        return true;
    auto keep = weak_from_this().lock();
    // A forced resign skips the delegate's veto.
    if (!isForcingResign()) {
        if (auto d = answering(delegate_, TextFieldDelegate::Op::ShouldEndEditing); d && !d->textFieldShouldEndEditing(*this))
            return false;
    }
    Control::resignFirstResponder();
    // The composition ends before editing_ goes false, so its text change is reported before
    // EditingDidEnd.
    unmarkText();
    editing_ = false;
    setNeedsLayout();
    displayChanged();
    Keyboard::hide();
    if (auto d = answering(delegate_, TextFieldDelegate::Op::DidEndEditing))
        d->textFieldDidEndEditing(*this);
    sendActions(ControlEvent::EditingDidEnd);
    postEdit(kTextFieldTextDidEndEditingNotification, this);
    return true;
}

bool TextField::mayReplace(TextRange range, const QString& replacement)
{
    auto d = answering(delegate_, TextFieldDelegate::Op::ShouldChangeCharacters);
    // Without a delegate implementing the operation, every edit is allowed.
    return !d || d->shouldChangeCharactersInRange(*this, range, replacement);
}

void TextField::textDidChange()
{
    displayChanged();
    sendActions(ControlEvent::EditingChanged);
    postEdit(kTextFieldTextDidChangeNotification, this);
}

void TextField::selectionDidChange()
{
    displayChanged();
}

QString TextField::typed(const QString& text) const
{
    // A field with a pad keeps only what its pad has keys for, whatever a
    // desktop keyboard, a paste or an input method brings.
    const auto onPad = [this](QChar c) {
        if (c >= u'0' && c <= u'9')
            return true;
        switch (keyboardType) {
        case KeyboardType::PhonePad:
            return c == u'+' || c == u'*' || c == u'#';
        case KeyboardType::DecimalPad:
            return c == u'.';
        default:
            return false;
        }
    };
    // Pad filter, for example PhonePad turns "+1 (555) 12" into "+155512" and DecimalPad turns
    // "3,5" into "35"; pad fields skip the line-break step below.
    if (keyboardType == KeyboardType::NumberPad || keyboardType == KeyboardType::PhonePad
        || keyboardType == KeyboardType::DecimalPad) {
        QString kept;
        for (const QChar c : text)
            if (onPad(c))
                kept += c;
        return kept;
    }
    // One line: line breaks inside pasted or composed text become blanks.
    QString line = text;
    // "\r\n" goes first so it becomes one blank, not two: "a\r\nb" becomes "a b".
    line.replace(QLatin1String("\r\n"), QLatin1String(" "));
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    line.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return line;
}

bool TextField::returnKey()
{
    bool returns = true;
    if (auto d = answering(delegate_, TextFieldDelegate::Op::ShouldReturn))
        returns = d->textFieldShouldReturn(*this);
    if (returns)
        sendActions(ControlEvent::EditingDidEndOnExit);
    // Answering true stops the return key being handled as a line break; EditingDidEndOnExit is
    // sent only when the delegate does not refuse.
    return true; // the text never takes a line break
}

int TextField::positionByLines(int position, int lines) const
{
    // With one line, any move up goes to the start and any move down to the end; zero lines only
    // clamps the position.
    if (lines == 0)
        return std::clamp(position, 0, int(text_.size()));
    return lines < 0 ? 0 : int(text_.size());
}

int TextField::intValue() const
{
    const QString t = text_.trimmed();
    int i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+')))
        negative = t[i++] == QLatin1Char('-');
    qint64 value = 0;
    // Only ASCII digits count; reading stops at the first other character, so " -0170x" gives
    // -170.
    for (; i < t.size() && t[i].isDigit() && t[i].unicode() < 128; ++i) {
        value = value * 10 + (t[i].unicode() - '0');
        // Clamps on overflow: "99999999999" gives INT_MAX and "-2147483648" gives INT_MIN, because
        // its digits exceed INT_MAX.
        if (value > std::numeric_limits<int>::max())
            return negative ? std::numeric_limits<int>::min() : std::numeric_limits<int>::max();
    }
    return int(negative ? -value : value);
}

// Looks ----------------------------------------------------------------------------

Rect TextField::textRectForBounds(const Rect& bounds) const
{
    double pad = 0;
    if (borderStyle_ == TextBorderStyle::RoundedRect)
        pad = kRoundedPadding;
    else if (borderStyle_ == TextBorderStyle::Line || borderStyle_ == TextBorderStyle::Bezel)
        pad = kLinePadding;
    // A shown side view narrows the area only where it is wider than the padding: width 100,
    // rounded border and a shown 30-wide right view give left 7, right min(93, 70) = 70, width 63.
    double left = bounds.origin.x + pad, right = bounds.maxX() - pad;
    if (leftView_ && showsSideView(leftViewMode_))
        left = std::max(left, bounds.origin.x + leftView_->frame().size.width);
    if (rightView_ && showsSideView(rightViewMode_))
        right = std::min(right, bounds.maxX() - rightView_->frame().size.width);
    return {{left, bounds.origin.y}, {std::max(0.0, right - left), bounds.size.height}};
}

Size TextField::sizeThatFits(Size) const
{
    const Size text = measureText(text_.isEmpty() ? placeholder_ : text_, font_);
    // Measures the placeholder when the text is empty; the height is never below 30.
    return {text.width + 2 * kRoundedPadding, std::max(30.0, text.height + 8)};
}

void TextField::layoutSubviews()
{
    const Rect b = bounds();
    // Hidden side views are removed only when this field is their superview; shown ones are
    // centred vertically, flush with the left or right edge.
    auto place = [this, &b](const std::shared_ptr<View>& side, TextFieldViewMode mode, bool left) {
        if (!side)
            return;
        if (!showsSideView(mode)) {
            if (side->superview().get() == this)
                side->removeFromSuperview();
            return;
        }
        const Size s = side->frame().size;
        side->setFrame({{left ? 0 : b.size.width - s.width, (b.size.height - s.height) / 2}, s});
        if (side->superview().get() != this)
            addSubview(side);
    };
    place(leftView_, leftViewMode_, true);
    place(rightView_, rightViewMode_, false);
}

void TextField::draw(QPainter& painter, const Rect&)
{
    const Rect b = bounds();
    if (borderStyle_ != TextBorderStyle::None) {
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        if (borderStyle_ == TextBorderStyle::RoundedRect) {
            painter.setPen(QPen(Color::white(0.8).toQColor(), 1));
            // The half-pixel offset puts the 1-pixel stroke on pixel centres.
            painter.drawRoundedRect(QRectF(0.5, 0.5, b.size.width - 1, b.size.height - 1), 5, 5);
        } else {
            painter.setPen(QPen(Color::black().toQColor(), 1));
            painter.drawRect(QRectF(0.5, 0.5, b.size.width - 1, b.size.height - 1));
        }
        painter.restore();
    }
    const Rect area = textRectForBounds(b);
    const bool showPlaceholder = text_.isEmpty();
    const QString shown = shownText();
    const Font font = shownFont(shown, area.size.width);
    TextOptions options;
    options.maxWidth = area.size.width;
    options.maxLines = 1;
    options.lineBreakMode = LineBreakMode::TruncateTail;
    options.alignment = alignment_;
    // One truncating line, so text wider than the area ends with an ellipsis instead of wrapping.
    const TextBlock block(shown, font, options);
    const double y = area.origin.y + (area.size.height - block.size().height) / 2;
    if (!shown.isEmpty())
        block.draw(painter, {area.origin.x, y}, showPlaceholder ? placeholderColor : textColor_, area.size.width);
    if (editing_) {
        if (marked_) {
            // The composing text is underlined.
            const Rect from = caretRectForPosition(marked_->location);
            const Rect to = caretRectForPosition(marked_->end());
            painter.fillRect(QRectF(from.origin.x, from.maxY() - 1, std::max(0.0, to.origin.x - from.origin.x), 1),
                             textColor_.toQColor());
        }
        const Rect caret = caretRectForPosition(selection_.location);
        if (selection_.length > 0) {
            // The selected text is tinted.
            const double end = caretRectForPosition(selection_.end()).origin.x;
            QColor tint = tintColor.toQColor();
            // Selections are tinted at a quarter opacity; with nothing selected, the 2-wide caret
            // is filled at full tint.
            tint.setAlphaF(0.25f);
            painter.fillRect(QRectF(caret.origin.x, caret.origin.y, std::max(0.0, end - caret.origin.x), caret.size.height),
                             tint);
        } else {
            painter.fillRect(QRectF(caret.origin.x, caret.origin.y, caret.size.width, caret.size.height),
                             tintColor.toQColor());
        }
    }
}

QString TextField::shownText() const
{
    // The placeholder shows whenever the text is empty, in secure fields too; otherwise secure
    // text shows as bullets.
    return text_.isEmpty() ? placeholder_ : secure_ ? bullets(text_) : text_;
}

Font TextField::shownFont(const QString& shown, double width) const
{
    Font font = font_;
    if (adjustsFontSizeToFitWidth && !shown.isEmpty()) {
        const double natural = measureText(shown, font).width;
        // Example: 17 pt text 200 wide in 150 gives floor(17 * 150 / 200) = 12 pt, but never below
        // minimumFontSize, or 1 when that is 0 or less.
        if (natural > width && natural > 0)
            font.pointSize = std::max(minimumFontSize > 0 ? minimumFontSize : 1.0,
                                      std::floor(font.pointSize * width / natural));
    }
    return font;
}

Rect TextField::caretRectForPosition(int position) const
{
    const Rect area = textRectForBounds(bounds());
    const bool showPlaceholder = text_.isEmpty();
    const QString shown = shownText();
    const Font font = shownFont(shown, area.size.width);
    // Out-of-range positions are clamped to the text.
    position = std::clamp(position, 0, int(text_.size()));
    const QString before = (secure_ ? bullets(text_) : text_).left(position);
    const double lineHeight = measureText(QStringLiteral("国"), font).height;
    // An empty field gives width 0, so a centred caret sits mid-area and a right-aligned one at
    // the right edge.
    const double shownWidth = showPlaceholder ? 0 : std::min(area.size.width, measureText(shown, font).width);
    double x = area.origin.x + (before.isEmpty() ? 0 : measureText(before, font).width);
    // Centred example: area 100 wide, text 40 wide, 10 of it before the position: x = origin + 10
    // + 30.
    if (alignment_ == TextAlignment::Center)
        x += (area.size.width - shownWidth) / 2;
    else if (alignment_ == TextAlignment::Right)
        x = area.maxX() - shownWidth + (x - area.origin.x);
    // Keeps the 2-wide caret inside the area when the text is wider than it.
    x = std::min(x, area.maxX() - 2);
    return {{x, area.origin.y + (area.size.height - lineHeight) / 2}, {2, lineHeight}};
}

void TextField::endTracking(const Touch* touch, const Event*)
{
    // Editing begins only when the touch ends inside the field.
    if (touch && isTouchInside())
        becomeFirstResponder();
}

} // namespace ui
