#pragma once

#include "platform/views/font.h"
#include "platform/views/styled_text.h"

#include <QString>

#include <functional>
#include <memory>

// The styled form of user texts (comments, chat messages, feedback): links in
// a link colour, emoticon names as pictures, the whole in one font and text
// colour. The builder belongs to the UI kit's rich-text label, which lives
// above core; it installs itself here at start-up and records ask for styled
// text through buildRichText().
//
// Colours are texts of a hash sign and six hexadecimal digits ("#666666"); a
// null link colour means the builder's own default.
using RichTextBuilder = std::function<std::shared_ptr<const ui::StyledText>(
    const QString& text, const ui::Font& font, const QString& textColor, const QString& linkColor)>;

// Installs the builder (an empty one removes it). Safe from any thread; a
// build already running finishes with the builder it started with.
void setRichTextBuilder(RichTextBuilder builder);

// The styled form of the text: absent for an empty text or while no builder
// is installed. Safe from any thread, as records are read on background threads.
std::shared_ptr<const ui::StyledText> buildRichText(const QString& text, const ui::Font& font,
                                                    const QString& textColor,
                                                    const QString& linkColor = QString());
