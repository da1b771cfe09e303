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

constexpr double kRoundedPadding = 7;
constexpr double kLinePadding = 2;

QString bullets(const QString& text)
{
    return QString(text.size(), QChar(0x2022));
}

// The range of the last whole character before `end` (two units for a
// character outside the basic plane).
TextRange characterBefore(const QString& text, int end)
{
    if (end <= 0)
        return {0, 0};
    if (end >= 2 && text.at(end - 1).isLowSurrogate() && text.at(end - 2).isHighSurrogate())
        return {end - 2, 2};
    return {end - 1, 1};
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
    if (text == text_)
        return;
    text_ = text;
    selection_ = {int(text_.size()), 0};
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

void TextField::setSelectedRange(TextRange range)
{
    const int size = int(text_.size());
    range.location = std::clamp(range.location, 0, size);
    range.length = std::clamp(range.length, 0, size - range.location);
    selection_ = range;
    displayChanged();
}

bool TextField::showsSideView(TextFieldViewMode mode) const
{
    switch (mode) {
    case TextFieldViewMode::Never: return false;
    case TextFieldViewMode::WhileEditing: return editing_;
    case TextFieldViewMode::UnlessEditing: return !editing_;
    case TextFieldViewMode::Always: return true;
    }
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
    auto keep = weak_from_this().lock();
    if (auto d = answering(delegate_, TextFieldDelegate::Op::ShouldBeginEditing); d && !d->textFieldShouldBeginEditing(*this))
        return false;
    if (!Control::becomeFirstResponder())
        return false;
    editing_ = true;
    selection_ = {int(text_.size()), 0};
    setNeedsLayout();
    displayChanged();
    if (auto d = answering(delegate_, TextFieldDelegate::Op::DidBeginEditing))
        d->textFieldDidBeginEditing(*this);
    sendActions(ControlEvent::EditingDidBegin);
    postEdit(kTextFieldTextDidBeginEditingNotification, this);
    if (isFirstResponder())
        Keyboard::show(*this, inputView);
    return isFirstResponder();
}

bool TextField::resignFirstResponder()
{
    if (!isFirstResponder())
        return true;
    auto keep = weak_from_this().lock();
    if (!isForcingResign()) {
        if (auto d = answering(delegate_, TextFieldDelegate::Op::ShouldEndEditing); d && !d->textFieldShouldEndEditing(*this))
            return false;
    }
    Control::resignFirstResponder();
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

void TextField::replace(TextRange range, const QString& replacement)
{
    auto keep = weak_from_this().lock();
    if (auto d = answering(delegate_, TextFieldDelegate::Op::ShouldChangeCharacters);
        d && !d->shouldChangeCharactersInRange(*this, range, replacement))
        return;
    // The delegate may have changed the text meanwhile.
    const int size = int(text_.size());
    range.location = std::clamp(range.location, 0, size);
    range.length = std::clamp(range.length, 0, size - range.location);
    text_.replace(range.location, range.length, replacement);
    selection_ = {range.location + int(replacement.size()), 0};
    displayChanged();
    sendActions(ControlEvent::EditingChanged);
    postEdit(kTextFieldTextDidChangeNotification, this);
}

void TextField::insertText(const QString& text)
{
    if (text.isEmpty())
        return;
    if (text == QLatin1String("\n") || text == QLatin1String("\r")) {
        auto keep = weak_from_this().lock();
        bool returns = true;
        if (auto d = answering(delegate_, TextFieldDelegate::Op::ShouldReturn))
            returns = d->textFieldShouldReturn(*this);
        if (returns)
            sendActions(ControlEvent::EditingDidEndOnExit);
        return;
    }
    // One line: line breaks inside pasted text become blanks.
    QString line = text;
    line.replace(QLatin1String("\r\n"), QLatin1String(" "));
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    line.replace(QLatin1Char('\r'), QLatin1Char(' '));
    replace(selection_, line);
}

void TextField::deleteBackward()
{
    if (selection_.length > 0) {
        replace(selection_, QString());
        return;
    }
    const TextRange range = characterBefore(text_, selection_.location);
    if (range.length > 0)
        replace(range, QString());
}

int TextField::intValue() const
{
    const QString t = text_.trimmed();
    int i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+')))
        negative = t[i++] == QLatin1Char('-');
    qint64 value = 0;
    for (; i < t.size() && t[i].isDigit() && t[i].unicode() < 128; ++i) {
        value = value * 10 + (t[i].unicode() - '0');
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
    return {text.width + 2 * kRoundedPadding, std::max(30.0, text.height + 8)};
}

void TextField::layoutSubviews()
{
    const Rect b = bounds();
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
            painter.drawRoundedRect(QRectF(0.5, 0.5, b.size.width - 1, b.size.height - 1), 5, 5);
        } else {
            painter.setPen(QPen(Color::black().toQColor(), 1));
            painter.drawRect(QRectF(0.5, 0.5, b.size.width - 1, b.size.height - 1));
        }
        painter.restore();
    }
    const Rect area = textRectForBounds(b);
    const bool showPlaceholder = text_.isEmpty();
    const QString shown = showPlaceholder ? placeholder_ : secure_ ? bullets(text_) : text_;
    Font font = font_;
    if (adjustsFontSizeToFitWidth && !shown.isEmpty()) {
        const double width = measureText(shown, font).width;
        if (width > area.size.width && width > 0)
            font.pointSize = std::max(minimumFontSize > 0 ? minimumFontSize : 1.0,
                                      std::floor(font.pointSize * area.size.width / width));
    }
    TextOptions options;
    options.maxWidth = area.size.width;
    options.maxLines = 1;
    options.lineBreakMode = LineBreakMode::TruncateTail;
    options.alignment = alignment_;
    const TextBlock block(shown, font, options);
    const double y = area.origin.y + (area.size.height - block.size().height) / 2;
    if (!shown.isEmpty())
        block.draw(painter, {area.origin.x, y}, showPlaceholder ? placeholderColor : textColor_, area.size.width);
    if (editing_) {
        // The caret after the text before the selection.
        const QString before = (secure_ ? bullets(text_) : text_).left(selection_.location);
        const double lineHeight = measureText(QStringLiteral("国"), font).height;
        double x = area.origin.x + (before.isEmpty() ? 0 : measureText(before, font).width);
        if (alignment_ == TextAlignment::Center)
            x += (area.size.width - (showPlaceholder ? 0 : block.size().width)) / 2;
        else if (alignment_ == TextAlignment::Right)
            x = area.maxX() - (showPlaceholder ? 0 : block.size().width) + (x - area.origin.x);
        x = std::min(x, area.maxX() - 2);
        painter.fillRect(QRectF(x, area.origin.y + (area.size.height - lineHeight) / 2, 2, lineHeight),
                         tintColor.toQColor());
    }
}

void TextField::endTracking(const Touch* touch, const Event*)
{
    if (touch && isTouchInside())
        becomeFirstResponder();
}

} // namespace ui
