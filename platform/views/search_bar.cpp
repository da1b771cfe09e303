/*
 * Builds a search bar from stacked subviews (bar picture, rounded field background, icon, text
 * field) plus a cancel button that starts hidden and transparent. A private FieldListener is the
 * field's delegate and passes each editing call on to the bar's weakly held delegate, only when
 * that delegate answers the operation. The field's EditingChanged action reports text changes, and
 * the button's TouchUpInside action reports cancel taps. layoutSubviews derives every frame from
 * the bounds and showsCancelButton_, so setShowsCancelButton only flips that flag and lays out
 * again, optionally inside an animation.
 */
#include "platform/views/search_bar.h"

#include "platform/views/animation.h"
#include "platform/views/button.h"
#include "platform/views/control.h"
#include "platform/views/image_view.h"
#include "platform/views/text_field.h"

namespace ui {

// Hears the field and tells the bar's delegate.
class SearchBar::FieldListener : public TextFieldDelegate {
public:
    explicit FieldListener(SearchBar& bar) : bar_(bar) {}

    // Only the five editing operations are claimed; text changes reach the bar through the field's
    // EditingChanged action instead.
    bool implements(Op op) const override
    {
        return op == Op::ShouldBeginEditing || op == Op::DidBeginEditing || op == Op::ShouldEndEditing
               || op == Op::DidEndEditing || op == Op::ShouldReturn;
    }
    bool textFieldShouldBeginEditing(TextField&) override
    {
        auto d = answering(bar_.delegate_, SearchBarDelegate::Op::ShouldBeginEditing);
        return !d || d->searchBarShouldBeginEditing(bar_);
    }
    void textFieldDidBeginEditing(TextField&) override
    {
        if (auto d = answering(bar_.delegate_, SearchBarDelegate::Op::DidBeginEditing))
            d->searchBarTextDidBeginEditing(bar_);
    }
    bool textFieldShouldEndEditing(TextField&) override
    {
        auto d = answering(bar_.delegate_, SearchBarDelegate::Op::ShouldEndEditing);
        return !d || d->searchBarShouldEndEditing(bar_);
    }
    void textFieldDidEndEditing(TextField&) override
    {
        if (auto d = answering(bar_.delegate_, SearchBarDelegate::Op::DidEndEditing))
            d->searchBarTextDidEndEditing(bar_);
    }
    bool textFieldShouldReturn(TextField&) override
    {
        // The return key is reported as SearchButtonClicked, and the field gets false whether or
        // not a delegate heard it.
        if (auto d = answering(bar_.delegate_, SearchBarDelegate::Op::SearchButtonClicked))
            d->searchBarSearchButtonClicked(bar_);
        return false;
    }

private:
    // A reference, so the listener must not outlive the bar; the bar owns it through listener_ and
    // detaches it from the field in its destructor.
    SearchBar& bar_;
};

SearchBar::SearchBar(const Rect& frame)
    : View(frame)
{
    setBackgroundColor(Color::rgb255(201, 201, 206));
    background_ = std::make_shared<ImageView>(bounds());
    background_->setContentMode(ContentMode::ScaleToFill);
    addSubview(background_);
    fieldBackground_ = std::make_shared<ImageView>();
    fieldBackground_->setContentMode(ContentMode::ScaleToFill);
    fieldBackground_->setBackgroundColor(Color::white());
    fieldBackground_->layer().setCornerRadius(5);
    addSubview(fieldBackground_);
    icon_ = std::make_shared<ImageView>();
    icon_->setContentMode(ContentMode::ScaleAspectFit);
    addSubview(icon_);
    field_ = std::make_shared<TextField>();
    field_->setBackgroundColor(Color::clear());
    field_->setFont(Font::systemFont(14));
    field_->placeholderColor = Color::white(0.7);
    field_->returnKeyType = ReturnKeyType::Search;
    addSubview(field_);
    cancel_ = std::make_shared<Button>();
    cancel_->setTitle(QStringLiteral("取消"), ControlStates::Normal);
    cancel_->setTitleColor(Color::rgb255(0, 122, 255), ControlStates::Normal);
    cancel_->setAlpha(0);
    cancel_->setHidden(true);
    // Registered with this as the target so the destructor can remove exactly these actions.
    cancel_->addAction(ControlEvent::TouchUpInside, [this](Control&) {
        if (auto d = answering(delegate_, SearchBarDelegate::Op::CancelButtonClicked))
            d->searchBarCancelButtonClicked(*this);
    }, this);
    addSubview(cancel_);
    listener_ = std::make_shared<FieldListener>(*this);
    field_->setDelegate(listener_);
    // The text is read back from the field when the action fires, so the delegate gets the text
    // after the edit.
    field_->addAction(ControlEvent::EditingChanged, [this](Control&) {
        if (auto d = answering(delegate_, SearchBarDelegate::Op::TextDidChange))
            d->textDidChange(*this, field_->text());
    }, this);
    layoutSubviews();
}

SearchBar::~SearchBar()
{
    // The field and button are handed out as shared pointers and may outlive the bar, while their
    // actions and the listener point back at it, so all three links are cut here.
    cancel_->removeTarget(this);
    field_->removeTarget(this);
    field_->setDelegate({});
}

QString SearchBar::text() const { return field_->text(); }
void SearchBar::setText(const QString& text) { field_->setText(text); }
QString SearchBar::placeholder() const { return field_->placeholder(); }
void SearchBar::setPlaceholder(const QString& placeholder) { field_->setPlaceholder(placeholder); }

void SearchBar::setPlaceholderColor(const Color& color)
{
    field_->placeholderColor = color;
    field_->setNeedsDisplay();
}

void SearchBar::setTextColor(const Color& color) { field_->setTextColor(color); }
void SearchBar::setFont(const Font& font) { field_->setFont(font); }
void SearchBar::setReturnKeyType(ReturnKeyType type) { field_->returnKeyType = type; }

void SearchBar::setBackgroundImage(const Image& image)
{
    background_->setImage(image);
    // A null image restores the constructor's bar colour; any picture clears the colour so it
    // cannot show through transparent parts.
    setBackgroundColor(image.isNull() ? Color::rgb255(201, 201, 206) : Color::clear());
}

void SearchBar::setSearchFieldBackgroundImage(const Image& image)
{
    fieldBackground_->setImage(image);
    // The picture draws the field's shape.
    fieldBackground_->setBackgroundColor(image.isNull() ? Color::white() : Color::clear());
    fieldBackground_->layer().setCornerRadius(image.isNull() ? 5 : 0);
}

void SearchBar::setSearchIcon(const Image& image) { icon_->setImage(image); }

void SearchBar::setShowsCancelButton(bool shows, bool animated)
{
    // Repeated calls with the same value do nothing, so a running animation is not restarted.
    if (shows == showsCancelButton_)
        return;
    showsCancelButton_ = shows;
    if (shows)
        cancel_->setHidden(false);
    const auto change = [this] { layoutSubviews(); };
    if (!animated) {
        change();
        // Without animation the hide happens at once, after layout has moved the button to its
        // hidden place.
        cancel_->setHidden(!shows);
        return;
    }
    // Weak, so the completion does not keep the button alive after the bar is gone; it hides the
    // button only when a hide ran to its end.
    std::weak_ptr<Button> button = cancel_;
    animate(kCancelAnimationDuration, change, [button, shows](bool finished) {
        if (auto b = button.lock(); b && finished && !shows)
            b->setHidden(true);
    });
}

bool SearchBar::isEditing() const { return field_->isEditing(); }
bool SearchBar::becomeFirstResponder() { return field_->becomeFirstResponder(); }
bool SearchBar::resignFirstResponder() { return field_->resignFirstResponder(); }

void SearchBar::layoutSubviews()
{
    View::layoutSubviews();
    const Size size = bounds().size;
    background_->setFrame({{0, 0}, size});
    // Example for a 320 by 44 bar: fieldHeight is 30, and the field starts at x 8, y 7 and is 304
    // wide, or 254 wide once the 50-point cancel button shows.
    const double fieldHeight = std::min(kFieldHeight, size.height);
    const double cancelWidth = showsCancelButton_ ? kCancelButtonWidth : 0;
    const Rect field{{kFieldInset, (size.height - fieldHeight) / 2},
                     {std::max(0.0, size.width - 2 * kFieldInset - cancelWidth), fieldHeight}};
    // Shown, the button sits at 320 - 8 - 50 = 262 beside the field; hidden, it moves 50 points
    // right to 312, partly past the bar's edge, so showing or hiding slides it in or out.
    cancel_->setFrame({{size.width - kFieldInset - kCancelButtonWidth + (showsCancelButton_ ? 0 : kCancelButtonWidth), field.origin.y},
                       {kCancelButtonWidth, fieldHeight}});
    cancel_->setAlpha(showsCancelButton_ ? 1 : 0);
    fieldBackground_->setFrame(field);
    // The icon sits 8 points into the field, centred vertically: y = 7 + (30 - 14) / 2 = 15.
    icon_->setFrame({{field.origin.x + 8, field.origin.y + (fieldHeight - kIconSize) / 2}, {kIconSize, kIconSize}});
    const double textLeft = field.origin.x + 8 + kIconSize + 6;
    // Text starts after the icon and a 6-point gap (x 36 in the example) and stops 6 points before
    // the field's right end, so it is 270 wide without the cancel button.
    field_->setFrame({{textLeft, field.origin.y}, {std::max(0.0, field.origin.x + field.size.width - textLeft - 6), fieldHeight}});
}

} // namespace ui
