/*
 * Draws a card picture: a flat image in one of several styles that carries a short text. paintCard
 * trims the text and picks a painter by the style name; each painter fills a background, draws its
 * shapes in colours taken from bits of `seed`, and hands its text box to setText. setText first
 * tries the text on one line at sizes down to 60% of the largest, then shrinks it step by step
 * until it fits in lines broken between phrases, and at the smallest size elides or clips what
 * still does not fit. phrasesOf and linesBetweenWords supply those breaks, and endsPhrase decides
 * where a phrase ends.
 */
#include "cards.h"

#include <QFont>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QStringList>

#include <algorithm>

namespace demo {

namespace {

const QString kFontFamily = QStringLiteral("Noto Sans CJK SC");

QString cardText(const QString& text)
{
    // simplified() turns runs of whitespace into single blanks and trims both ends; a longer text
    // keeps kMaxCardText - 1 characters plus an ellipsis, so its length is then exactly
    // kMaxCardText.
    QString out = text.simplified();
    if (out.size() > kMaxCardText)
        out = out.left(kMaxCardText - 1) + QChar(0x2026);
    return out;
}

QFont cardFont(double pixels, bool bold)
{
    QFont font(kFontFamily);
    // The size is truncated to whole pixels and never below 1, so 0.4 becomes 1.
    font.setPixelSize(std::max(1, int(pixels)));
    font.setBold(bold);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

// Where a line may end: after a blank or a mark that closes a phrase. A
// run of Chinese between them is one word: "换季清仓夜市" is never split
// into "换季清" and "仓夜市" while a smaller size keeps it whole.
bool endsPhrase(QChar c)
{
    // Full-width marks are listed next to their ASCII forms; a mark stays at the end of the phrase
    // it closes.
    static const QString marks = QStringLiteral("，。、：；！？）》」』,.:;!?)");
    return c.isSpace() || marks.contains(c);
}

// The text's words, each with the blank or mark that ends it.
QStringList phrasesOf(const QString& text)
{
    QStringList phrases;
    QString current;
    // Each character is appended before it is tested, so the blank or mark belongs to the phrase
    // it ends: "夏装 上新" gives "夏装 " and "上新".
    for (const QChar c : text) {
        current += c;
        if (endsPhrase(c)) {
            phrases << current;
            current.clear();
        }
    }
    // The last phrase may have no ending mark. Empty text gives an empty list.
    if (!current.isEmpty())
        phrases << current;
    return phrases;
}

// The text set in lines no wider than `width`, broken only between words;
// empty when a word alone is wider.
QStringList linesBetweenWords(const QFontMetricsF& metrics, const QString& text, double width)
{
    QStringList lines;
    QString line;
    for (const QString& phrase : phrasesOf(text)) {
        // The 0.5 slack absorbs rounding in the measured advances. One word wider than the box
        // empties the whole result, which tells the caller to try a smaller size.
        if (metrics.horizontalAdvance(phrase.trimmed()) > width + 0.5)
            return {};
        const QString longer = line + phrase;
        // The first phrase of a line is always taken, because it was just checked to fit. Trimming
        // keeps a trailing blank from counting against the width.
        if (line.isEmpty() || metrics.horizontalAdvance(longer.trimmed()) <= width + 0.5) {
            line = longer;
        } else {
            lines << line.trimmed();
            line = phrase;
        }
    }
    // A text made only of blanks yields no lines.
    if (!line.trimmed().isEmpty())
        lines << line.trimmed();
    return lines;
}

// Sets the text in the box at the largest size from `largest` down that fits
// (wrapping where `wrap`, between words: a name is made smaller before it is
// broken inside a word, and only a word too long for the box at the smallest
// size is broken); at the smallest size what does not fit is cut.
void setText(QPainter& p, const QRectF& box, const QString& text, double largest, const QColor& color, bool bold = true,
             bool wrap = true, int align = Qt::AlignCenter)
{
    // Nothing is drawn for empty text or for a box under 2 pixels in either direction.
    if (text.isEmpty() || box.width() < 2 || box.height() < 2)
        return;
    // The starting size is never taller than the box.
    double pixels = std::min(largest, box.height());
    // The floor is an eighth of the box height, held between 6 and 12: a 40-pixel box gives 6 (5
    // clamped up), a 200-pixel box gives 12.
    const double smallest = std::clamp(box.height() / 8, 6.0, 12.0);
    QFont font = cardFont(pixels, bold);
    // One line where it fits at a good size, else wrapped lines.
    if (wrap) {
        // The size steps down by 0.9: with largest 30 it tries 30, 27, 24.3, 21.87 and 19.68, then
        // stops below 18. A fit turns wrapping off; otherwise `pixels` keeps its starting value
        // and wrapping stays on.
        for (double single = pixels; single >= largest * 0.6; single *= 0.9) {
            font = cardFont(single, bold);
            if (QFontMetricsF(font).horizontalAdvance(text) <= box.width() && single <= box.height()) {
                wrap = false;
                pixels = single;
                break;
            }
        }
    }
    // The lines at a size, broken between words; empty when they do not fit the box.
    const auto wrapped = [&](const QFont& f) {
        const QFontMetricsF metrics(f);
        const QStringList lines = linesBetweenWords(metrics, text, box.width());
        // Lines fit when their count times the line spacing is within the box height.
        if (lines.isEmpty() || metrics.lineSpacing() * lines.size() > box.height() + 0.5)
            return QStringList();
        return lines;
    };
    const auto fits = [&](const QFont& f) {
        if (wrap)
            return !wrapped(f).isEmpty();
        // Without wrapping, the rectangle Qt needs for the text in this alignment is measured
        // against the box.
        const QRectF needed = QFontMetricsF(f).boundingRect(box, align, text);
        return needed.width() <= box.width() + 0.5 && needed.height() <= box.height() + 0.5;
    };
    // Each miss shrinks the size by 0.88 (20, 17.6, 15.49, …) until a size fits or reaches the
    // floor.
    while (pixels > smallest) {
        font = cardFont(pixels, bold);
        if (fits(font))
            break;
        pixels *= 0.88;
    }
    // If the loop fell below the floor, the floor size is used.
    font = cardFont(std::max(pixels, smallest), bold);
    p.setFont(font);
    p.setPen(color);
    // The clip sits between save and restore so it does not limit later painting, while the font
    // and pen set above stay on the painter.
    p.save();
    p.setClipRect(box);
    // A single line is elided at the right; wrapped lines are joined with newlines; if even the
    // floor size cannot break between phrases, Qt may wrap anywhere and the clip cuts the
    // overflow.
    if (!wrap)
        p.drawText(box, align, QFontMetricsF(font).elidedText(text, Qt::ElideRight, box.width()));
    else if (const QStringList lines = wrapped(font); !lines.isEmpty())
        p.drawText(box, align, lines.join(QLatin1Char('\n')));
    else
        p.drawText(box, align | Qt::TextWrapAnywhere, text);
    p.restore();
}

QColor hashed(quint32 seed, int shift, int saturation, int value)
{
    // Different shifts read different bits of the same seed, so one card gets several related but
    // distinct hues.
    return QColor::fromHsv(int((seed >> shift) % 360), saturation, value);
}

// The colour a payment kind is known by.
QColor paymentColour(const QString& name, quint32 seed)
{
    // Names are tested in this order and the first word found wins; a name with none of the five
    // words gets a hue from the seed.
    if (name.contains(u"支付宝"))
        return QColor(0x16, 0x77, 0xFF);
    if (name.contains(u"微信"))
        return QColor(0x07, 0xC1, 0x60);
    if (name.contains(u"银联"))
        return QColor(0xD7, 0x1E, 0x2A);
    if (name.contains(u"网页"))
        return QColor(0x4A, 0x6F, 0xA5);
    if (name.contains(u"代付"))
        return QColor(0xF0, 0x8A, 0x24);
    return hashed(seed, 0, 170, 200);
}

void paintBanner(QPainter& p, const QRectF& area, const QString& text, quint32 seed)
{
    // The two gradient ends come from bits 0 and 9 of the seed.
    const QColor from = hashed(seed, 0, 70, 250), to = hashed(seed, 9, 110, 235);
    QLinearGradient wash(area.topLeft(), area.bottomRight());
    wash.setColorAt(0, from);
    wash.setColorAt(1, to);
    p.fillRect(area, wash);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 70));
    // Translucent white circles sized from the height: one near the top right, one centred on the
    // bottom left corner.
    p.drawEllipse(QPointF(area.right() - area.height() * 0.3, area.top() + area.height() * 0.2), area.height() * 0.55, area.height() * 0.55);
    p.drawEllipse(QPointF(area.left() + area.height() * 0.2, area.bottom()), area.height() * 0.4, area.height() * 0.4);
    // The text keeps to the middle, as banner art does: clear of a close
    // mark or page dots laid over either end.
    const QRectF box = area.adjusted(area.width() * 0.15, area.height() * 0.15, -area.width() * 0.15, -area.height() * 0.15);
    // The largest text size is 30% of the banner height, in a darkened shade of the gradient's far
    // end.
    setText(p, box, text, area.height() * 0.3, to.darker(260));
}

void paintPay(QPainter& p, const QRectF& area, const QString& text, quint32 seed)
{
    const QColor brand = paymentColour(text, seed);
    p.fillRect(area, Qt::white);
    const double r = area.height() * 0.18;
    p.setPen(QPen(QColor(0xE2, 0xE0, 0xDC), std::max(1.0, area.height() * 0.02)));
    p.setBrush(QColor(0xFB, 0xFA, 0xF8));
    p.drawRoundedRect(area.adjusted(2, 2, -2, -2), r, r);
    // The kind's mark: its first character in a rounded square of its colour.
    const double side = area.height() * 0.66;
    const QRectF mark(area.left() + area.height() * 0.2, area.center().y() - side / 2, side, side);
    p.setPen(Qt::NoPen);
    p.setBrush(brand);
    p.drawRoundedRect(mark, side * 0.22, side * 0.22);
    // The mark holds only the first character, on one line, inset 12% of its side on each edge.
    setText(p, mark.adjusted(side * 0.12, side * 0.12, -side * 0.12, -side * 0.12), text.left(1), side * 0.62, Qt::white, true, false);
    // The name box starts 0.22 heights right of the mark and stops 0.18 heights short of the right
    // edge.
    const QRectF name(mark.right() + area.height() * 0.22, area.top(), area.right() - mark.right() - area.height() * 0.4, area.height());
    setText(p, name.adjusted(0, area.height() * 0.2, 0, -area.height() * 0.2), text, area.height() * 0.42, QColor(0x33, 0x33, 0x33), false,
            false, Qt::AlignLeft | Qt::AlignVCenter);
}

void paintBrand(QPainter& p, const QRectF& area, const QString& text, quint32 seed)
{
    const QColor ink = hashed(seed, 0, 150, 120);
    p.fillRect(area, QColor(0xFA, 0xF8, 0xF5));
    // The circle's diameter is 86% of the shorter side, centred in the area.
    const double d = std::min(area.width(), area.height()) * 0.86;
    const QRectF circle(area.center().x() - d / 2, area.center().y() - d / 2, d, d);
    p.setPen(QPen(ink, d * 0.035));
    p.setBrush(Qt::white);
    p.drawEllipse(circle);
    p.setPen(QPen(ink, d * 0.012));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(circle.adjusted(d * 0.06, d * 0.06, -d * 0.06, -d * 0.06));
    const double inset = d * 0.2;
    // An inset of a fifth of the diameter on each side leaves a square box 60% of the diameter
    // wide inside the rings.
    setText(p, circle.adjusted(inset, inset, -inset, -inset), text, d * 0.3, ink, true, true);
}

void paintMessage(QPainter& p, const QRectF& area, const QString& text, quint32 seed)
{
    const QColor tint = hashed(seed, 0, 40, 250);
    p.fillRect(area, tint);
    const double m = std::min(area.width(), area.height()) * 0.08;
    // The larger bottom margin, 2.2 m, leaves room for the tail.
    const QRectF bubble = area.adjusted(m, m, -m, -m * 2.2);
    QPainterPath path;
    path.addRoundedRect(bubble, m * 1.2, m * 1.2);
    QPainterPath tail;
    // The tail starts one pixel above the bubble's bottom so the two shapes overlap and unite
    // without a seam.
    tail.moveTo(bubble.left() + m * 2, bubble.bottom() - 1);
    tail.lineTo(bubble.left() + m * 1.6, bubble.bottom() + m * 1.6);
    tail.lineTo(bubble.left() + m * 3.6, bubble.bottom() - 1);
    tail.closeSubpath();
    p.setPen(QPen(tint.darker(130), std::max(1.0, m * 0.08)));
    p.setBrush(Qt::white);
    // The united path is stroked once, so no outline runs between the bubble and its tail.
    p.drawPath(path.united(tail));
    setText(p, bubble.adjusted(m, m * 0.8, -m, -m * 0.8), text, bubble.height() * 0.28, QColor(0x3A, 0x36, 0x40), false, true,
            Qt::AlignLeft | Qt::AlignVCenter);
}

void paintTag(QPainter& p, const QRectF& area, const QString& text, quint32 seed)
{
    const QColor colour = hashed(seed, 0, 90, 235);
    p.fillRect(area, Qt::white);
    const double m = std::min(area.width(), area.height()) * 0.06;
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawRoundedRect(area.adjusted(m, m, -m, -m), m * 2, m * 2);
    // The text is inset three margins, two inside the rounded shape.
    setText(p, area.adjusted(m * 3, m * 3, -m * 3, -m * 3), text, area.height() * 0.3, colour.darker(280));
}

void paintTheme(QPainter& p, const QRectF& area, const QString& text, quint32 seed)
{
    const QColor top = hashed(seed, 0, 60, 245), bottom = hashed(seed, 11, 120, 200);
    QLinearGradient wash(area.topLeft(), area.bottomLeft());
    wash.setColorAt(0, top);
    wash.setColorAt(1, bottom);
    p.fillRect(area, wash);
    const double m = area.width() * 0.07;
    p.setPen(QPen(QColor(255, 255, 255, 200), std::max(1.0, area.width() * 0.006)));
    p.setBrush(Qt::NoBrush);
    p.drawRect(area.adjusted(m, m, -m, -m));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 60));
    p.drawEllipse(QPointF(area.center().x(), area.bottom() - area.height() * 0.22), area.width() * 0.36, area.width() * 0.36);
    // The text sits in the upper 42% of the card, inside the frame, over the lighter end of the
    // gradient.
    setText(p, QRectF(area.left() + m * 1.6, area.top() + m * 2, area.width() - m * 3.2, area.height() * 0.42), text, area.width() * 0.13,
            bottom.darker(250));
}

void paintSizeTable(QPainter& p, const QRectF& area, const QString& text)
{
    p.fillRect(area, Qt::white);
    QList<QStringList> rows;
    // Rows are split on '|' and cells on ',', at most 30 rows of 8 cells: "S,M|80,84" gives two
    // rows of two cells.
    for (const QString& row : text.split(u'|').mid(0, 30))
        rows.append(row.split(u',').mid(0, 8));
    // The widest row sets the column count, at least 1; shorter rows leave their last cells blank.
    int columns = 1;
    for (const QStringList& row : rows)
        columns = std::max(columns, int(row.size()));
    const double m = 12;
    const QRectF grid = area.adjusted(m, m, -m, -m);
    // Row height divides the grid by the row count, with at least 1 as the divisor.
    const double w = grid.width() / columns, h = grid.height() / std::max<qsizetype>(1, rows.size());
    for (int r = 0; r < rows.size(); ++r) {
        const QRectF line(grid.left(), grid.top() + r * h, grid.width(), h);
        // The first row is the pink header; after it, odd rows are white and even rows light grey.
        p.fillRect(line, r == 0 ? QColor(0xFF, 0xE4, 0xEC) : r % 2 ? QColor(0xFF, 0xFF, 0xFF) : QColor(0xF7, 0xF6, 0xF4));
        // Each cell shows at most 20 characters on one line, inset 4 pixels, bold only in the
        // header.
        for (int c = 0; c < rows[r].size(); ++c)
            setText(p, QRectF(line.left() + c * w + 4, line.top() + 4, w - 8, h - 8), rows[r][c].left(20), h * 0.42, QColor(0x33, 0x33, 0x33),
                    r == 0, false);
    }
    p.setPen(QPen(QColor(0xDD, 0xDA, 0xD6), 1));
    // There are one more rule line than rows and one more than columns; the vertical lines stop at
    // the bottom of the last row.
    for (int r = 0; r <= rows.size(); ++r)
        p.drawLine(QPointF(grid.left(), grid.top() + r * h), QPointF(grid.right(), grid.top() + r * h));
    for (int c = 0; c <= columns; ++c)
        p.drawLine(QPointF(grid.left() + c * w, grid.top()), QPointF(grid.left() + c * w, grid.top() + rows.size() * h));
}

void paintPlain(QPainter& p, const QRectF& area, const QString& text, quint32 seed)
{
    const QColor tint = hashed(seed, 0, 45, 240);
    QLinearGradient wash(area.topLeft(), area.bottomRight());
    wash.setColorAt(0, tint.lighter(106));
    wash.setColorAt(1, tint.darker(108));
    p.fillRect(area, wash);
    // The bottom 24% is a translucent dark band carrying the text in white on one line.
    const QRectF band(area.left(), area.bottom() - area.height() * 0.24, area.width(), area.height() * 0.24);
    p.fillRect(band, QColor(0, 0, 0, 90));
    setText(p, band.adjusted(area.width() * 0.05, band.height() * 0.15, -area.width() * 0.05, -band.height() * 0.15), text,
            band.height() * 0.5, Qt::white, false, false);
}

} // namespace

void paintCard(QPainter& p, QSize size, const QString& style, const QString& rawText, quint32 seed)
{
    const QRectF area(QPointF(0, 0), QSizeF(size));
    // The size table takes the raw text, cut to kMaxCardText * 8 characters, since its '|' and ','
    // separators must survive; the other styles get the simplified and shortened text.
    const QString text = style == u"sizetable" ? rawText.left(kMaxCardText * 8) : cardText(rawText);
    p.setRenderHint(QPainter::TextAntialiasing);
    // Any style not named below, including an empty one, is drawn plain.
    if (style == u"banner")
        paintBanner(p, area, text, seed);
    else if (style == u"cover")
        paintBanner(p, area, QString(), seed); // a page's cover: its title is laid over it by the page
    else if (style == u"pay")
        paintPay(p, area, text, seed);
    else if (style == u"brand")
        paintBrand(p, area, text, seed);
    else if (style == u"message")
        paintMessage(p, area, text, seed);
    else if (style == u"tag")
        paintTag(p, area, text, seed);
    else if (style == u"theme")
        paintTheme(p, area, text, seed);
    else if (style == u"sizetable")
        paintSizeTable(p, area, text);
    else
        paintPlain(p, area, text, seed);
}

} // namespace demo
