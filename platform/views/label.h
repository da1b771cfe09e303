#pragma once

#include "platform/views/font.h"
#include "platform/views/styled_text.h"
#include "platform/views/text_layout.h"
#include "platform/views/view.h"

#include <optional>

namespace ui {

// One text in one font and colour (or a styled text), drawn inside the
// bounds and centred vertically. Takes no touches by default.
class Label : public View {
public:
    Label();
    explicit Label(const Rect& frame);
    ~Label() override;

    const QString& text() const { return text_; }
    void setText(const QString& text);
    const Font& font() const { return font_; }
    void setFont(const Font& font);
    const Color& textColor() const { return textColor_; }
    void setTextColor(const Color& color);
    TextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(TextAlignment alignment);
    // 0: as many lines as fit.
    int numberOfLines() const { return numberOfLines_; }
    void setNumberOfLines(int lines);
    LineBreakMode lineBreakMode() const { return lineBreakMode_; }
    void setLineBreakMode(LineBreakMode mode);
    // One-line labels: the font shrinks until the text fits the width, down
    // to minimumScaleFactor of its size (0: down to 1 point); what still does
    // not fit is then truncated.
    bool adjustsFontSizeToFitWidth() const { return adjustsFontSize_; }
    void setAdjustsFontSizeToFitWidth(bool adjusts);
    double minimumScaleFactor() const { return minimumScaleFactor_; }
    void setMinimumScaleFactor(double factor);
    // Styled text replaces the plain text while set (text() then gives its
    // plain text); setting text() drops it.
    const StyledText& styledText() const { return styled_; }
    void setStyledText(const StyledText& text);
    // The width multi-line labels wrap at for their intrinsic size (0: their
    // current width).
    double preferredMaxLayoutWidth() const { return preferredMaxLayoutWidth_; }
    void setPreferredMaxLayoutWidth(double width);

    // The font the text is drawn in now (smaller after shrinking to fit).
    Font drawnFont() const;

    Size sizeThatFits(Size size) const override;
    Size intrinsicContentSize() const override;
    void draw(QPainter& painter, const Rect& rect) override;

private:
    void changed();
    struct Cache;

    QString text_;
    Font font_ = Font::systemFont(17);
    Color textColor_ = Color::black();
    TextAlignment alignment_ = TextAlignment::Left;
    int numberOfLines_ = 1;
    LineBreakMode lineBreakMode_ = LineBreakMode::TruncateTail;
    bool adjustsFontSize_ = false;
    double minimumScaleFactor_ = 0;
    double preferredMaxLayoutWidth_ = 0;
    StyledText styled_;
    mutable std::unique_ptr<Cache> cache_;
};

} // namespace ui
