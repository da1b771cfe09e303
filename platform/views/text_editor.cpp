#include "platform/views/text_editor.h"

#include "platform/views/view.h"

#include <algorithm>

namespace ui {

namespace {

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

TextRange within(TextRange range, int size)
{
    range.location = std::clamp(range.location, 0, size);
    range.length = std::clamp(range.length, 0, size - range.location);
    return range;
}

// The view itself, kept alive through the callbacks of an edit.
std::shared_ptr<View> keepAlive(TextEditor* editor)
{
    auto* view = dynamic_cast<View*>(editor);
    return view ? view->weak_from_this().lock() : nullptr;
}

} // namespace

void TextEditor::setSelectedRange(TextRange range)
{
    selection_ = within(range, int(text_.size()));
    selectionDidChange();
}

void TextEditor::setTextFromCode(const QString& text)
{
    text_ = text;
    selection_ = {int(text_.size()), 0};
    marked_.reset();
}

bool TextEditor::replace(TextRange range, const QString& replacement, bool marks, std::optional<TextRange> selection)
{
    auto keep = keepAlive(this);
    if (!mayReplace(range, replacement))
        return false;
    // The delegate may have changed the text meanwhile.
    range = within(range, int(text_.size()));
    text_.replace(range.location, range.length, replacement);
    const int added = int(replacement.size());
    if (marks && added > 0)
        marked_ = TextRange{range.location, added};
    else
        marked_.reset();
    if (selection) {
        const int at = std::clamp(selection->location, 0, added);
        selection_ = {range.location + at, std::clamp(selection->length, 0, added - at)};
    } else {
        selection_ = {range.location + added, 0};
    }
    textDidChange();
    return true;
}

void TextEditor::insertText(const QString& text)
{
    if (text.isEmpty() || !isEditable())
        return;
    auto keep = keepAlive(this);
    if (text == QLatin1String("\n") || text == QLatin1String("\r")) {
        unmarkText();
        if (returnKey())
            return;
    }
    const std::optional<TextRange> marked = marked_;
    const QString kept = typed(text);
    // Nothing of it is kept (keys the field has none of): the selection stays.
    if (kept.isEmpty() && !marked)
        return;
    if (replace(marked.value_or(selection_), kept) || !marked)
        return;
    // The composed text was refused: the composition goes, and so does its
    // text when the delegate lets it.
    if (!replace(*marked, QString())) {
        marked_.reset();
        selectionDidChange();
    }
}

void TextEditor::setMarkedText(const QString& text, TextRange selectedRange)
{
    const QString kept = typed(text);
    if (!isEditable() || (kept.isEmpty() && !marked_))
        return;
    replace(marked_.value_or(selection_), kept, true, selectedRange);
}

void TextEditor::unmarkText()
{
    if (!marked_)
        return;
    marked_.reset();
    textDidChange();
}

void TextEditor::deleteBackward()
{
    if (!isEditable())
        return;
    if (marked_) {
        marked_.reset();
        selectionDidChange();
    }
    const TextRange range = selection_.length > 0 ? selection_ : characterBefore(text_, selection_.location);
    if (range.length > 0)
        replace(range, QString());
}

} // namespace ui
