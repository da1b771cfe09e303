#pragma once

#include "platform/views/keyboard.h"

#include <QString>

#include <optional>

namespace ui {

// The editing that text fields and text views share: the text, the
// selection and the marked (composing) text, and what typing and input
// methods do to them. The view says whether an edit may happen (its
// delegate), how typed text is kept (line breaks) and what follows an edit
// (redrawing, reports).
class TextEditor : public TextInput {
public:
    const QString& text() const override { return text_; }
    TextRange selectedRange() const override { return selection_; }
    void setSelectedRange(TextRange range) override;
    std::optional<TextRange> markedTextRange() const override { return marked_; }
    bool hasText() const override { return !text_.isEmpty(); }

    void insertText(const QString& text) override;
    void deleteBackward() override;
    void setMarkedText(const QString& text, TextRange selectedRange) override;
    void unmarkText() override;

protected:
    // The delegate's word on replacing `range` with `replacement`.
    virtual bool mayReplace(TextRange range, const QString& replacement) = 0;
    // After an edit of the text, or when a composition ends.
    virtual void textDidChange() = 0;
    // After a change of the selection or of the marked range alone.
    virtual void selectionDidChange() = 0;
    // Typed text as the view keeps it.
    virtual QString typed(const QString& text) const = 0;
    // The return key, when the view takes it as more than a line break:
    // answers true when it handled it.
    virtual bool returnKey() { return false; }

    // Text set from code: the caret goes to the end, a composition ends.
    void setTextFromCode(const QString& text);
    // Replaces `range` when mayReplace agrees (true). The replacement is
    // marked when `marks`; the selection goes to `selection` within it, by
    // default after it.
    bool replace(TextRange range, const QString& replacement, bool marks = false,
                 std::optional<TextRange> selection = std::nullopt);

    QString text_;
    TextRange selection_;
    std::optional<TextRange> marked_;
};

} // namespace ui
