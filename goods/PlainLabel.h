#pragma once

#include "platform/views/label.h"

#include <QString>

#include <memory>

namespace goods {

// A label of one font and colour on a clear background, holding `text`: the
// captions and figures the goods headers and sections lay out by hand.
inline std::shared_ptr<ui::Label> plainLabel(const ui::Rect& frame, const QString& text, const ui::Font& font,
                                             const ui::Color& colour)
{
    auto l = std::make_shared<ui::Label>(frame);
    l->setFont(font);
    l->setTextColor(colour);
    l->setBackgroundColor(ui::Color::clear());
    l->setText(text);
    return l;
}

} // namespace goods
