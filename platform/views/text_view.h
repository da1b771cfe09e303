#pragma once

#include "platform/views/delegate.h"
#include "platform/views/font.h"
#include "platform/views/keyboard.h"
#include "platform/views/scroll_view.h"
#include "platform/views/text_editor.h"
#include "platform/views/text_field.h"
#include "platform/views/text_layout.h"

namespace ui {

class TextView;

// Posted on user edits only (not on setText); the object is the sender as a
// void*.
inline const QString kTextViewTextDidBeginEditingNotification = QStringLiteral("TextViewTextDidBeginEditingNotification");
inline const QString kTextViewTextDidChangeNotification = QStringLiteral("TextViewTextDidChangeNotification");
inline const QString kTextViewTextDidEndEditingNotification = QStringLiteral("TextViewTextDidEndEditingNotification");

// What a text view asks and tells; every operation is optional.
class TextViewDelegate : public ScrollViewDelegate {
public:
    enum class Op { ShouldBeginEditing, DidBeginEditing, ShouldEndEditing, DidEndEditing, ShouldChangeText, DidChange };
    using ScrollViewDelegate::implements;
    virtual bool implements(Op op) const = 0;

    virtual bool textViewShouldBeginEditing(TextView&) { return true; }
    virtual void textViewDidBeginEditing(TextView&) {}
    virtual bool textViewShouldEndEditing(TextView&) { return true; }
    virtual void textViewDidEndEditing(TextView&) {}
    // Typing (the return key too, as "\n") is about to replace `range` with
    // `text`; false keeps the text as it is.
    virtual bool shouldChangeTextInRange(TextView&, TextRange /*range*/, const QString& /*text*/) { return true; }
    // After a user edit (not after setText).
    virtual void textViewDidChange(TextView&) {}
};

// Several lines of editable text that scroll. The content size follows the
// text (wrapped at the width less the container inset and a 5-point line
// padding each side) as it changes; typing keeps the caret in view. A tap
// makes it the first responder when it is editable.
class TextView : public ScrollView, public TextEditor {
public:
    TextView();
    explicit TextView(const Rect& frame);
    ~TextView() override;

    // From code: no delegate call, no notification; the caret goes to the
    // end and a composition ends.
    void setText(const QString& text);
    const Font& font() const { return font_; }
    void setFont(const Font& font);
    const Color& textColor() const { return textColor_; }
    void setTextColor(const Color& color);
    TextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(TextAlignment alignment);
    EdgeInsets textContainerInset() const { return containerInset_; }
    void setTextContainerInset(const EdgeInsets& inset);
    bool isEditable() const override { return editable_; }
    void setEditable(bool editable);
    Color tintColor = Color::rgb255(0, 122, 255);

    KeyboardType keyboardType = KeyboardType::Default;
    ReturnKeyType returnKeyType = ReturnKeyType::Default;
    std::shared_ptr<View> inputView;

    std::shared_ptr<TextViewDelegate> delegate() const { return delegate_.lock(); }
    // Also the scroll view's delegate.
    void setDelegate(std::weak_ptr<TextViewDelegate> delegate);

    bool isEditing() const { return editing_; }
    // Scrolls the least distance that shows the end of the range.
    void scrollRangeToVisible(TextRange range);

    // TextInput (the rest comes with TextEditor). In content coordinates.
    Rect caretRectForPosition(int position) const override;
    int positionByLines(int position, int lines) const override;

    bool canBecomeFirstResponder() const override;
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;

    // The size for the text at the given width (the height it needs).
    Size sizeThatFits(Size size) const override;
    void setFrame(const Rect& frame) override;
    void draw(QPainter& painter, const Rect& rect) override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;

    static constexpr double kLinePadding = 5;

private:
    void textChanged();
    double wrapWidth(double width) const;
    // TextEditor.
    bool mayReplace(TextRange range, const QString& replacement) override;
    void textDidChange() override;
    void selectionDidChange() override;
    QString typed(const QString& text) const override;


    Font font_ = Font::systemFont(12);
    Color textColor_ = Color::black();
    TextAlignment alignment_ = TextAlignment::Left;
    EdgeInsets containerInset_{8, 0, 8, 0};
    bool editable_ = true;
    std::weak_ptr<TextViewDelegate> delegate_;
    bool editing_ = false;
};

} // namespace ui
