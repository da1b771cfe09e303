#include "platform/views/text_layout.h"

#include "platform/views/color.h"
#include "platform/views/painting.h"
#include "platform/views/text_measure.h"

#include <QDataStream>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <cmath>
#include <vector>

namespace ui {

struct TextBlock::Lines {
    QTextLayout main;
    int mainLines = 0; // lines of `main` to draw
    std::unique_ptr<QTextLayout> last; // a truncated last line
};

double placeLine(QTextLine& line, double top, const Font& font)
{
    line.setPosition(QPointF(0, top + font.ascender() - line.ascent()));
    return top + font.lineHeight();
}

double lineTop(const QTextLine& line, const Font& font)
{
    return line.y() + line.ascent() - font.ascender();
}

namespace {

QString normalized(const QString& text)
{
    QString s = text;
    s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    s.replace(QLatin1Char('\n'), QChar::LineSeparator);
    return s;
}

bool truncates(LineBreakMode mode)
{
    return mode == LineBreakMode::TruncateHead || mode == LineBreakMode::TruncateTail
        || mode == LineBreakMode::TruncateMiddle;
}

Qt::TextElideMode elideMode(LineBreakMode mode)
{
    switch (mode) {
    case LineBreakMode::TruncateHead: return Qt::ElideLeft;
    case LineBreakMode::TruncateMiddle: return Qt::ElideMiddle;
    default: return Qt::ElideRight;
    }
}

} // namespace

TextBlock::TextBlock(const QString& text, const Font& font, const TextOptions& options)
    : lines_(std::make_unique<Lines>()), alignment_(options.alignment), maxWidth_(options.maxWidth)
{
    if (text.isEmpty())
        return;
    const QString laidOut = normalized(text);
    const QFont qfont = font.toQFont();
    QTextLayout& layout = lines_->main;
    layout.setFont(QFont(qfont, textDevice()));
    layout.setText(laidOut);
    layout.setCacheEnabled(true);
    const bool singleTruncating = options.maxLines == 1 && truncates(options.lineBreakMode);
    const bool wraps = options.maxWidth > 0 && !singleTruncating;
    QTextOption option;
    if (!wraps)
        option.setWrapMode(QTextOption::NoWrap);
    else if (options.lineBreakMode == LineBreakMode::CharWrap)
        option.setWrapMode(QTextOption::WrapAnywhere);
    else
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);

    double height = 0, width = 0;
    int count = 0;
    int nextStart = 0;
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        if (wraps)
            line.setLineWidth(options.maxWidth);
        else
            line.setNumColumns(laidOut.size());
        if (options.maxHeight > 0 && count > 0 && height + font.lineHeight() > options.maxHeight + 1e-6) {
            truncated_ = true;
            break; // this line stays undrawn
        }
        height = placeLine(line, height, font);
        width = std::max(width, line.naturalTextWidth());
        ++count;
        nextStart = line.textStart() + line.textLength();
        if (options.maxLines > 0 && count >= options.maxLines)
            break;
    }
    layout.endLayout();
    lines_->mainLines = count;
    if (nextStart < laidOut.size())
        truncated_ = true;
    const bool tooWide = options.maxWidth > 0 && !wraps && width > options.maxWidth;
    if (tooWide)
        truncated_ = true;

    if (truncated_ && truncates(options.lineBreakMode) && count > 0 && options.maxWidth > 0) {
        // The last line shows the start of what is left, with an ellipsis.
        const QTextLine lastLine = layout.lineAt(count - 1);
        const int start = lastLine.textStart();
        int end = int(laidOut.indexOf(QChar::LineSeparator, start));
        if (end < 0)
            end = int(laidOut.size());
        QString rest = laidOut.mid(start, end - start);
        const QFontMetricsF metrics(qfont, textDevice());
        const QString ellipsis(QChar(0x2026));
        QString shown = metrics.elidedText(rest, elideMode(options.lineBreakMode), options.maxWidth);
        if (shown == rest && start + rest.size() < laidOut.size()) {
            shown = metrics.elidedText(rest + ellipsis, Qt::ElideRight, options.maxWidth);
            if (!shown.endsWith(ellipsis))
                shown += ellipsis;
        }
        auto last = std::make_unique<QTextLayout>(shown, QFont(qfont, textDevice()));
        QTextOption one;
        one.setWrapMode(QTextOption::NoWrap);
        last->setTextOption(one);
        last->beginLayout();
        QTextLine l = last->createLine();
        l.setNumColumns(shown.size());
        placeLine(l, lineTop(lastLine, font), font);
        last->endLayout();
        width = 0;
        for (int i = 0; i < count - 1; ++i)
            width = std::max(width, layout.lineAt(i).naturalTextWidth());
        width = std::max(width, l.naturalTextWidth());
        lines_->last = std::move(last);
        lines_->mainLines = count - 1;
    } else if (tooWide) {
        width = options.maxWidth; // clipped
    }
    size_ = {std::ceil(width - 1e-9), std::ceil(height - 1e-9)};
}

TextBlock::~TextBlock() = default;
TextBlock::TextBlock(TextBlock&&) noexcept = default;
TextBlock& TextBlock::operator=(TextBlock&&) noexcept = default;

int TextBlock::lineCount() const
{
    return lines_->mainLines + (lines_->last ? 1 : 0);
}

namespace {

// Whether a text may be drawn with colour (emoji) glyphs.
bool hasColourGlyphs(const QString& text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (c.isSurrogate() || (u >= 0x2190 && u <= 0x2BFF) || u == 0xFE0F || u == 0x3030 || u == 0x303D || u == 0x3297
            || u == 0x3299 || u == 0x00A9 || u == 0x00AE)
            return true;
    }
    return false;
}

} // namespace

// Whether the raster engine fills this text's glyphs as outlines, each time
// it is drawn: glyphs of more than 64 device pixels are not in its glyph
// cache.
bool TextBlock::fillsOutlines(const QPainter& painter) const
{
    constexpr double kLargestCachedGlyph = 64;
    const double size = lines_->main.font().pointSizeF(); // a pixel a point
    return size * size * std::abs(painter.combinedTransform().determinant()) > kLargestCachedGlyph * kLargestCachedGlyph
        && !hasColourGlyphs(lines_->main.text());
}

void TextBlock::draw(QPainter& painter, Point origin, const Color& color, double width) const
{
    if (lineCount() == 0)
        return;
    const double box = width > 0 ? width : (maxWidth_ > 0 ? maxWidth_ : size_.width);
    const double k = alignment_ == TextAlignment::Center ? 0.5 : alignment_ == TextAlignment::Right ? 1 : 0;
    // Each line to draw, with the layout it is in and how far right of
    // `origin` its alignment puts it.
    auto eachLine = [&](auto&& f) {
        for (int i = 0; i < lines_->mainLines; ++i) {
            const QTextLine line = lines_->main.lineAt(i);
            f(lines_->main, line, std::max(0.0, box - line.naturalTextWidth()) * k);
        }
        if (lines_->last) {
            const QTextLine line = lines_->last->lineAt(0);
            f(*lines_->last, line, std::max(0.0, box - line.naturalTextWidth()) * k);
        }
    };
    const QColor colour = color.toQColor();
    auto drawLines = [&](QPainter& p, QPointF at) {
        p.save();
        QColor pen = colour;
        // Below full opacity the raster engine blends glyphs pixel by pixel
        // through its span filler (handing long runs to its thread pool);
        // the opacity folded into the pen keeps them on its glyph path.
        // Colour glyphs (emoji) follow the painter's opacity, not the
        // pen's: such text is drawn as it is.
        if (const double opacity = p.opacity(); opacity < 1 && !hasColourGlyphs(lines_->main.text())) {
            pen.setAlphaF(float(pen.alphaF() * opacity));
            p.setOpacity(1);
        }
        p.setPen(pen);
        p.setRenderHint(QPainter::TextAntialiasing);
        eachLine([&](const QTextLayout&, const QTextLine& line, double dx) { line.draw(&p, at + QPointF(dx, 0)); });
        p.restore();
    };
    if (!fillsOutlines(painter)) {
        drawLines(painter, QPointF(origin.x, origin.y));
        return;
    }
    // Outlines filled again frame after frame (a large title fading in, a
    // price sliding) cost the raster engine's thread pool a round trip per
    // few rows: the text is drawn from a picture of it.
    const double size = lines_->main.font().pointSizeF();
    double right = box;
    QByteArray key;
    {
        QDataStream out(&key, QIODevice::WriteOnly);
        out << 'T' << lines_->main.font().key() << quint64(colour.rgba64());
        eachLine([&](const QTextLayout& layout, const QTextLine& line, double dx) {
            out << layout.text().mid(line.textStart(), line.textLength()) << dx << line.y();
            right = std::max(right, dx + line.naturalTextWidth());
        });
    }
    // Room for what glyphs draw past their lines' boxes.
    const double margin = std::ceil(size / 4);
    const QRectF extent(origin.x - margin, origin.y - margin, right + 2 * margin, size_.height + 2 * margin);
    drawKeptOnWholePixels(painter, extent, key, [&](QPainter& p) { drawLines(p, QPointF(origin.x, origin.y)); });
}

} // namespace ui
