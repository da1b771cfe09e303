#pragma once

#include "platform/views/control.h"
#include "platform/views/delegate.h"
#include "platform/views/font.h"
#include "platform/views/keyboard.h"
#include "platform/views/text_editor.h"
#include "platform/views/text_layout.h"

#include <QString>

namespace ui {

class TextField;

// Posted on user edits only (not on setText); the object is the sender as
// a void*.
inline const QString kTextFieldTextDidBeginEditingNotification = QStringLiteral("TextFieldTextDidBeginEditingNotification");
inline const QString kTextFieldTextDidChangeNotification = QStringLiteral("TextFieldTextDidChangeNotification");
inline const QString kTextFieldTextDidEndEditingNotification = QStringLiteral("TextFieldTextDidEndEditingNotification");

// What a text field asks and tells; every operation is optional (the
// should-operations answer true without it).
class TextFieldDelegate {
public:
    enum class Op {
        ShouldBeginEditing,
        DidBeginEditing,
        ShouldEndEditing,
        DidEndEditing,
        ShouldChangeCharacters,
        ShouldReturn,
    };
    virtual ~TextFieldDelegate() = default;
    virtual bool implements(Op op) const = 0;

    virtual bool textFieldShouldBeginEditing(TextField&) { return true; }
    virtual void textFieldDidBeginEditing(TextField&) {}
    virtual bool textFieldShouldEndEditing(TextField&) { return true; }
    virtual void textFieldDidEndEditing(TextField&) {}
    // Typing is about to replace `range` with `replacement` (empty: a
    // deletion); false keeps the text as it is.
    virtual bool shouldChangeCharactersInRange(TextField&, TextRange /*range*/, const QString& /*replacement*/)
    {
        return true;
    }
    // The return key; the text never takes a line break.
    virtual bool textFieldShouldReturn(TextField&) { return true; }
};

enum class TextBorderStyle { None, Line, Bezel, RoundedRect };
enum class TextFieldViewMode { Never, WhileEditing, UnlessEditing, Always };

// One line of editable text. A tap makes it the first responder (editing
// begins, the keyboard or its input view comes up); typing goes through
// insertText()/deleteBackward(), asking the delegate first; the return key
// asks textFieldShouldReturn and sends EditingDidEndOnExit. The placeholder
// shows while the text is empty. Control events: EditingDidBegin,
// EditingChanged, EditingDidEnd, EditingDidEndOnExit.
class TextField : public Control, public TextEditor {
public:
    TextField();
    explicit TextField(const Rect& frame);
    ~TextField() override;

    // From code: no delegate, no notification; ends a composition.
    void setText(const QString& text);
    const QString& placeholder() const { return placeholder_; }
    void setPlaceholder(const QString& placeholder);
    const Font& font() const { return font_; }
    void setFont(const Font& font);
    const Color& textColor() const { return textColor_; }
    void setTextColor(const Color& color);
    Color placeholderColor = Color::white(0.7);
    // The caret.
    Color tintColor = Color::rgb255(0, 122, 255);
    TextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(TextAlignment alignment);
    TextBorderStyle borderStyle() const { return borderStyle_; }
    void setBorderStyle(TextBorderStyle style);
    bool isSecureTextEntry() const override { return secure_; }
    void setSecureTextEntry(bool secure);
    // Shrinks the font (down to minimumFontSize) so the text fits the width.
    bool adjustsFontSizeToFitWidth = false;
    double minimumFontSize = 0;

    const std::shared_ptr<View>& leftView() const { return leftView_; }
    void setLeftView(std::shared_ptr<View> view);
    TextFieldViewMode leftViewMode() const { return leftViewMode_; }
    void setLeftViewMode(TextFieldViewMode mode);
    const std::shared_ptr<View>& rightView() const { return rightView_; }
    void setRightView(std::shared_ptr<View> view);
    TextFieldViewMode rightViewMode() const { return rightViewMode_; }
    void setRightViewMode(TextFieldViewMode mode);

    KeyboardType keyboardType = KeyboardType::Default;
    ReturnKeyType returnKeyType = ReturnKeyType::Default;
    // Shown in place of the keyboard while editing.
    std::shared_ptr<View> inputView;

    std::shared_ptr<TextFieldDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<TextFieldDelegate> delegate) { delegate_ = std::move(delegate); }

    bool isEditing() const { return editing_; }
    // TextInput (the rest comes with TextEditor).
    Rect caretRectForPosition(int position) const override;
    int positionByLines(int position, int lines) const override;

    bool canBecomeFirstResponder() const override;
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;

    // The area the text is drawn in (less the border's padding and the side
    // views).
    Rect textRectForBounds(const Rect& bounds) const;
    // The integer value of the text, as the platform reads numbers: leading
    // blanks, a sign and the leading digits ("0170" → 170; none → 0).
    int intValue() const;

    Size sizeThatFits(Size size) const override;
    void layoutSubviews() override;
    void draw(QPainter& painter, const Rect& rect) override;
    void endTracking(const Touch* touch, const Event* event) override;

private:
    // TextEditor.
    bool mayReplace(TextRange range, const QString& replacement) override;
    void textDidChange() override;
    void selectionDidChange() override;
    QString typed(const QString& text) const override;
    bool returnKey() override;

    bool showsSideView(TextFieldViewMode mode) const;
    // The font the text is drawn in (smaller when it shrinks to fit).
    Font shownFont(const QString& shown, double width) const;
    QString shownText() const;

    QString placeholder_;
    Font font_ = Font::systemFont(17);
    Color textColor_ = Color::black();
    TextAlignment alignment_ = TextAlignment::Left;
    TextBorderStyle borderStyle_ = TextBorderStyle::None;
    bool secure_ = false;
    std::shared_ptr<View> leftView_;
    std::shared_ptr<View> rightView_;
    TextFieldViewMode leftViewMode_ = TextFieldViewMode::Never;
    TextFieldViewMode rightViewMode_ = TextFieldViewMode::Never;
    std::weak_ptr<TextFieldDelegate> delegate_;
    bool editing_ = false;
};

} // namespace ui
