#pragma once

#include "platform/views/font.h"
#include "platform/views/geometry.h"

#include <QString>

#include <memory>

class QPainter;
class QTextLine;

namespace ui {

class Color;

// Where lines break and what happens to text that does not fit.
enum class LineBreakMode {
    WordWrap,       // break between words (inside a word too long for a line)
    CharWrap,       // break anywhere
    Clip,           // as WordWrap; what does not fit is cut off
    TruncateHead,   // "…end" on the last line
    TruncateTail,   // "start…" on the last line
    TruncateMiddle, // "sta…end" on the last line
};

enum class TextAlignment { Left, Center, Right };

struct TextOptions {
    double maxWidth = 0;  // 0 or less: lines are not wrapped
    double maxHeight = 0; // 0 or less: no limit; else only lines that fit whole (at least one)
    int maxLines = 0;     // 0: no limit
    LineBreakMode lineBreakMode = LineBreakMode::WordWrap;
    TextAlignment alignment = TextAlignment::Left;
};

// Puts a line of a QTextLayout set in `font` at `top`, with its baseline
// where the font's line metrics put it (Font::ascender() below the top);
// answers the next line's top (Font::lineHeight() below). Glyphs of other
// fonts on the line (emoji) sit on the same baseline.
double placeLine(QTextLine& line, double top, const Font& font);
// The top of a line placed by placeLine().
double lineTop(const QTextLine& line, const Font& font);

// Plain text laid out in one font, ready to measure and draw: the engine of
// measureText() and of labels, so that what is measured is what is drawn.
// Line breaks ("\n", "\r\n") are honoured. Safe on any thread (one block per
// thread at a time).
class TextBlock {
public:
    TextBlock(const QString& text, const Font& font, const TextOptions& options = {});
    ~TextBlock();
    TextBlock(TextBlock&&) noexcept;
    TextBlock& operator=(TextBlock&&) noexcept;

    // The size the lines take, rounded up to whole points.
    Size size() const { return size_; }
    int lineCount() const;
    // Some text did not fit (and was cut or truncated).
    bool isTruncated() const { return truncated_; }

    // Draws the lines with their top-left at `origin`, each aligned within
    // `width` (0: the options' maxWidth, else the block's own width).
    void draw(QPainter& painter, Point origin, const Color& color, double width = 0) const;

private:
    bool fillsOutlines(const QPainter& painter) const;

    struct Lines;
    std::unique_ptr<Lines> lines_;
    Size size_;
    bool truncated_ = false;
    TextAlignment alignment_ = TextAlignment::Left;
    double maxWidth_ = 0;
};

} // namespace ui
