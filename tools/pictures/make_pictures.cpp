// Draws the app's bundle pictures from the picture table.
//
//   make_pictures TABLE OUTDIR
//
// Every row of TABLE names one picture as the app asks for it ("redClose.png",
// "stytle_0.jpg") and says how to draw it; each is written at scale 1, 2 and 3
// ("redClose.png", "redClose@2x.png", "redClose@3x.png"), the way the picture
// loader looks them up. The table's own header explains its columns.
//
// Icon glyphs come from the Material Design icon font, emoticons from the
// Noto colour emoji font and text from Noto Sans CJK (Debian packages
// fonts-material-design-icons-iconfont, fonts-noto-color-emoji,
// fonts-noto-cjk).

#include <QBrush>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <QTemporaryDir>
#include <QTextStream>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

// The fonts and the icon name table are read only from these fixed install paths.
const char* const kIconFont = "/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf";
const char* const kIconCodepoints = "/usr/share/fonts-material-design-icons-iconfont/scss/_variables.scss";
const char* const kEmojiFont = "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf";
const char* const kTextFont = "/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc";

// Font family names as the font database registered them, plus the icon name map. loadFonts fills
// them once before the table is read; after that, readTable and the drawing threads only read
// them.
struct Fonts {
    QString icon;
    QString emoji;
    QString text;
    QHash<QString, char32_t> glyphs; // Material icon name -> code point
};

Fonts fonts;

// One accepted table row. line is its line number in the table. A colour given as empty, "-" or an
// unreadable name stays invalid, and the drawers take an invalid colour as absent.
struct Row {
    int line = 0;
    QString name;
    double width = 0;
    double height = 0;
    QString kind;
    QColor fg;
    QColor bg;
    QString content;
    // Space-separated key=value pairs from the sixth cell. A bare key is stored with the value
    // "1", so a contains() test works as a flag.
    QHash<QString, QString> options;

    // Returns fallback both when the key is absent and when its value is not a number, so
    // "radius=abc" acts like no radius.
    double option(const char* key, double fallback) const
    {
        bool ok = false;
        const double v = options.value(QString::fromLatin1(key)).toDouble(&ok);
        return ok ? v : fallback;
    }
    QString text(const char* key) const { return options.value(QString::fromLatin1(key)); }
    // An absent key gives fallback; a value that is present but unreadable gives an invalid
    // QColor.
    QColor colour(const char* key, const QColor& fallback) const
    {
        const QString v = text(key);
        return v.isEmpty() ? fallback : QColor(v);
    }
};

// Returns the first family the file registers, or empty when the file cannot be loaded or names no
// family.
QString loadFamily(const char* path)
{
    const int id = QFontDatabase::addApplicationFont(QString::fromLatin1(path));
    if (id < 0)
        return {};
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    return families.isEmpty() ? QString() : families.first();
}

// Tries all three fonts and the name map before answering, so a single run reports every missing
// piece.
bool loadFonts()
{
    fonts.icon = loadFamily(kIconFont);
    fonts.emoji = loadFamily(kEmojiFont);
    fonts.text = loadFamily(kTextFont);
    QFile map(QString::fromLatin1(kIconCodepoints));
    if (map.open(QIODevice::ReadOnly)) {
        // Each match is a quoted lowercase name, a colon and a hex code point: "\"abc\": 1f" maps
        // abc to 0x1f.
        static const QRegularExpression entry(QStringLiteral("\"([a-z0-9_]+)\":\\s*([0-9a-f]+)"));
        const QString text = QString::fromUtf8(map.readAll());
        for (auto it = entry.globalMatch(text); it.hasNext();) {
            const auto m = it.next();
            fonts.glyphs.insert(m.captured(1), char32_t(m.captured(2).toUInt(nullptr, 16)));
        }
    }
    bool ok = true;
    // Rows name glyphs by name, so an icon font without its name map counts as missing too.
    if (fonts.icon.isEmpty() || fonts.glyphs.isEmpty()) {
        fprintf(stderr, "make_pictures: the Material Design icon font is missing (fonts-material-design-icons-iconfont)\n");
        ok = false;
    }
    if (fonts.emoji.isEmpty()) {
        fprintf(stderr, "make_pictures: the colour emoji font is missing (fonts-noto-color-emoji)\n");
        ok = false;
    }
    if (fonts.text.isEmpty()) {
        fprintf(stderr, "make_pictures: Noto Sans CJK is missing (fonts-noto-cjk)\n");
        ok = false;
    }
    return ok;
}

// Empty and "-" both mean no colour. readTable rejects an invalid colour only when it is the first
// one.
QColor parseColour(const QString& text)
{
    if (text.isEmpty() || text == QLatin1String("-"))
        return {};
    QColor c(text);
    return c;
}

// Reads the table; prints each bad row and answers false when there was one.
bool readTable(const QString& path, std::vector<Row>& rows)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        fprintf(stderr, "make_pictures: cannot read %s\n", qPrintable(path));
        return false;
    }
    // Only digits and dots are accepted. A value such as "1.2.3" matches yet converts to 0, so the
    // range check rejects it.
    static const QRegularExpression sizePattern(QStringLiteral("^([0-9.]+)x([0-9.]+)$"));
    static const QStringList kinds = {"glyph", "text", "fill", "gradient", "line", "ring", "bubble",
                                      "photo", "tile", "launch", "emoji", "appicon", "shape"};
    // The empty entry lets a tile with no pattern= through; drawPattern then draws no pattern.
    static const QStringList patterns = {"", "dots", "stripes", "diagonal", "checks", "grid", "waves", "rings", "zigzag"};
    // Names accepted so far. A repeated name is reported and not kept, so no two jobs write the
    // same file.
    QSet<QString> seen;
    bool ok = true;
    int lineNumber = 0;
    // lineNumber counts every line, blanks and comments included, so each message points at the
    // table's own line.
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (const QString& raw : lines) {
        ++lineNumber;
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        // Cells are split from the untrimmed line, so an empty first cell still counts as a
        // column; each cell is trimmed afterwards.
        const QStringList cells = raw.split(QLatin1Char('\t'));
        // Records the failure and lets reading go on, so every bad row is listed in one run.
        auto bad = [&](const char* why) {
            fprintf(stderr, "%s:%d: %s\n", qPrintable(path), lineNumber, why);
            ok = false;
        };
        if (cells.size() < 5) {
            bad("expected name, size, kind, colours, content [, options] separated by tabs");
            continue;
        }
        Row row;
        row.line = lineNumber;
        row.name = cells[0].trimmed();
        const auto size = sizePattern.match(cells[1].trimmed());
        if (!size.hasMatch()) {
            bad("size is not WxH");
            continue;
        }
        row.width = size.captured(1).toDouble();
        row.height = size.captured(2).toDouble();
        row.kind = cells[2].trimmed();
        // The cell reads "fg,bg". With only one colour, value(1) is empty and bg stays invalid.
        const QStringList colours = cells[3].trimmed().split(QLatin1Char(','));
        row.fg = parseColour(colours.value(0));
        row.bg = parseColour(colours.value(1));
        row.content = cells[4].trimmed();
        // A lone "-" marks empty content.
        if (row.content == QLatin1String("-"))
            row.content.clear();
        if (cells.size() > 5) {
            for (const QString& pair : cells[5].split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
                const int eq = pair.indexOf(QLatin1Char('='));
                // Only the first '=' splits, so "label=a=b" stores "a=b"; a repeated key replaces
                // the earlier value.
                row.options.insert(eq < 0 ? pair : pair.left(eq), eq < 0 ? QStringLiteral("1") : pair.mid(eq + 1));
            }
        }
        // Checks run in this order and only the first failure is reported per row. A rejected row
        // is not added to seen. The name test is case-sensitive, so "a.PNG" fails. Glyph names are
        // checked against the map loadFonts filled, which is why main loads fonts before reading
        // the table.
        if (!row.name.contains(QRegularExpression(QStringLiteral("\\.(png|jpg)$"))) || row.name.contains(QLatin1Char('@')))
            bad("name must end in .png or .jpg and carry no scale suffix");
        else if (seen.contains(row.name))
            bad("name listed twice");
        else if (row.width <= 0 || row.height <= 0 || row.width > 1000 || row.height > 1000)
            bad("size out of range");
        else if (!kinds.contains(row.kind))
            bad("unknown kind");
        else if (row.kind == QLatin1String("glyph") && !fonts.glyphs.contains(row.content))
            bad("no such icon glyph");
        else if (row.kind == QLatin1String("tile") && !fonts.glyphs.contains(row.text("glyph")))
            bad("a tile needs an icon glyph (glyph=)");
        else if (row.kind == QLatin1String("tile") && !patterns.contains(row.text("pattern")))
            bad("unknown pattern");
        else if (!row.fg.isValid())
            bad("first colour missing or unreadable");
        else {
            seen.insert(row.name);
            rows.push_back(row);
        }
    }
    return ok;
}

// The pixel size is rounded and kept at least 1. Hinting is off, so outlines are not snapped to
// the pixel grid at any scale.
QFont textFont(double pixelSize, bool bold = true)
{
    QFont font(fonts.text);
    font.setPixelSize(std::max(1, int(std::lround(pixelSize))));
    font.setBold(bold);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

// Text centred in a box, shrunk until it fits.
void drawFittedText(QPainter& p, const QRectF& box, const QString& text, const QColor& colour, double size,
                    Qt::Alignment align = Qt::AlignCenter)
{
    if (text.isEmpty())
        return;
    // The table writes a line break as the two characters backslash and n; they are turned into
    // real newlines for drawing.
    const QStringList lines = text.split(QStringLiteral("\\n"));
    double px = size;
    // Shrinks the size by 8% per step, for at most 40 steps, until the widest line fits the width
    // and the lines' total height fits within 110% of the box. It also stops once the size reaches
    // 4 px or less. Example: size 20 that is too wide tries 18.4, then about 16.93.
    for (int i = 0; i < 40; ++i) {
        QFontMetricsF m(textFont(px));
        double w = 0;
        for (const QString& l : lines)
            w = std::max(w, m.horizontalAdvance(l));
        if ((w <= box.width() && m.height() * lines.size() <= box.height() * 1.1) || px <= 4)
            break;
        px *= 0.92;
    }
    p.setFont(textFont(px));
    p.setPen(colour);
    p.drawText(box, align, lines.join(QLatin1Char('\n')));
}

void drawGlyph(QPainter& p, const QRectF& box, char32_t code, const QColor& colour)
{
    QFont font(fonts.icon);
    // The glyph's pixel size is the box's shorter side, so the icon fills a square box.
    font.setPixelSize(std::max(1, int(std::lround(std::min(box.width(), box.height())))));
    font.setHintingPreference(QFont::PreferNoHinting);
    p.setFont(font);
    p.setPen(colour);
    p.drawText(box, Qt::AlignCenter, QString::fromUcs4(&code, 1));
}

// circle is the largest centred circle and oval fills the rect. pill fully rounds the short ends.
// Any other name, empty included, gives a rect rounded by radius; a radius of 0 gives a plain
// rectangle.
QPainterPath shapePath(const QString& shape, const QRectF& r, double radius)
{
    QPainterPath path;
    if (shape == QLatin1String("circle")) {
        const double d = std::min(r.width(), r.height());
        path.addEllipse(QRectF(r.center().x() - d / 2, r.center().y() - d / 2, d, d));
    } else if (shape == QLatin1String("oval")) {
        path.addEllipse(r);
    } else if (shape == QLatin1String("pill")) {
        const double rr = std::min(r.width(), r.height()) / 2;
        path.addRoundedRect(r, rr, rr);
    } else {
        path.addRoundedRect(r, radius, radius);
    }
    return path;
}

// The background shape a row asks for (bg colour, optional border).
void drawBackground(QPainter& p, const Row& row, const QRectF& r)
{
    const QColor border = row.colour("border", QColor());
    if (!row.bg.isValid() && !border.isValid())
        return;
    const double bw = row.option("borderWidth", 1);
    // With a border, the shape is inset by half the pen width so the centred stroke stays inside
    // r: a width of 2 insets each side by 1.
    const QRectF inner = border.isValid() ? r.adjusted(bw / 2, bw / 2, -bw / 2, -bw / 2) : r;
    const QPainterPath path = shapePath(row.text("shape"), inner, row.option("radius", 0));
    if (row.bg.isValid()) {
        // bg2 turns the fill into a top-to-bottom gradient from bg to bg2.
        if (row.options.contains(QStringLiteral("bg2"))) {
            QLinearGradient g(inner.topLeft(), inner.bottomLeft());
            g.setColorAt(0, row.bg);
            g.setColorAt(1, row.colour("bg2", row.bg));
            p.fillPath(path, g);
        } else {
            p.fillPath(path, row.bg);
        }
    }
    const QString edge = row.text("edge");
    if (border.isValid() && !edge.isEmpty()) {
        // A hairline along one edge only (bars).
        const double y = edge == QLatin1String("top") ? bw / 2 : r.bottom() - bw / 2;
        p.setPen(QPen(border, bw));
        p.drawLine(QPointF(r.left(), y), QPointF(r.right(), y));
    } else if (border.isValid()) {
        QPen pen(border, bw);
        if (row.options.contains(QStringLiteral("dashed")))
            pen.setDashPattern({2, 2});
        p.strokePath(path, pen);
    }
}

// A glyph on an optional shape; "pad" is the inset of the glyph as a share
// of the shorter side.
void drawGlyphRow(QPainter& p, const Row& row, const QRectF& r)
{
    drawBackground(p, row, r);
    // The glyph box is a centred square of the shorter side, inset by pad on every side. The
    // default pad is 0.2 of the side with a background and 0.04 without. Example: a 40x30 row with
    // bg has side 30 and pad 6, so the glyph box is 18x18.
    const double side = std::min(r.width(), r.height());
    const double pad = row.option("pad", row.bg.isValid() ? 0.2 : 0.04) * side;
    QRectF box(r.center().x() - side / 2 + pad, r.center().y() - side / 2 + pad, side - 2 * pad, side - 2 * pad);
    // dx and dy shift the glyph by shares of the side.
    box.translate(row.option("dx", 0) * side, row.option("dy", 0) * side);
    if (row.options.contains(QStringLiteral("label"))) {
        // An icon above a short caption.
        const double captionHeight = r.height() * 0.3;
        box = QRectF(r.center().x() - (r.height() - captionHeight) * 0.4, r.top() + r.height() * 0.08,
                     (r.height() - captionHeight) * 0.8, (r.height() - captionHeight) * 0.8);
        drawFittedText(p, QRectF(r.left(), r.bottom() - captionHeight, r.width(), captionHeight * 0.9),
                       row.text("label"), row.colour("labelColour", row.fg), captionHeight * 0.8);
    }
    drawGlyph(p, box, fonts.glyphs.value(row.content), row.fg);
    if (row.options.contains(QStringLiteral("badge"))) {
        // The badge is a dot 0.3 of the side across, set 0.05 of the side in from the top-right
        // corner, in the colour the badge value names.
        const double d = side * 0.3;
        p.setPen(Qt::NoPen);
        p.setBrush(row.colour("badge", Qt::red));
        p.drawEllipse(QRectF(r.right() - d - side * 0.05, r.top() + side * 0.05, d, d));
    }
    if (row.options.contains(QStringLiteral("slash"))) {
        // The stroke is 8% of the side. It runs corner to corner across the glyph box, pulled in
        // by 0.05 of the side at each end.
        QPen pen(row.fg, side * 0.08, Qt::SolidLine, Qt::RoundCap);
        p.setPen(pen);
        p.drawLine(box.topLeft() + QPointF(side * 0.05, side * 0.05), box.bottomRight() - QPointF(side * 0.05, side * 0.05));
    }
}

void drawText(QPainter& p, const Row& row, const QRectF& r)
{
    drawBackground(p, row, r);
    // The default pad is 12% of the shorter side.
    const double pad = row.option("pad", 0.12) * std::min(r.width(), r.height());
    // align=left: a hint at the left end (a bar that stretches in its middle).
    const Qt::Alignment align = row.text("align") == QLatin1String("left") ? Qt::AlignLeft | Qt::AlignVCenter
                                                                           : Qt::AlignCenter;
    // A pill's text keeps clear of its round ends, as a button's title keeps
    // off its border.
    const double side = row.text("shape") == QLatin1String("pill") ? std::max(pad, r.height() / 2) : pad;
    // The text starts at 62% of the row height, and drawFittedText shrinks it from there.
    drawFittedText(p, r.adjusted(side, pad, -side, -pad), row.content, row.fg, r.height() * 0.62, align);
}

void drawFill(QPainter& p, const Row& row, const QRectF& r)
{
    // Reuses drawBackground with the first colour as the fill, so the shape, radius, border and
    // bg2 options work as for other kinds.
    Row copy = row;
    copy.bg = row.fg;
    drawBackground(p, copy, r);
}

void drawGradient(QPainter& p, const Row& row, const QRectF& r)
{
    // The gradient runs top to bottom unless dir=h. Without a second colour it fades to
    // transparent.
    const bool horizontal = row.text("dir") == QLatin1String("h");
    QLinearGradient g(r.topLeft(), horizontal ? r.topRight() : r.bottomLeft());
    g.setColorAt(0, row.fg);
    g.setColorAt(1, row.bg.isValid() ? row.bg : QColor(Qt::transparent));
    // mid puts the first colour in the middle and the second at both ends, replacing the stops set
    // above.
    if (row.options.contains(QStringLiteral("mid"))) {
        g.setColorAt(0, row.bg);
        g.setColorAt(0.5, row.fg);
        g.setColorAt(1, row.bg);
    }
    p.fillPath(shapePath(row.text("shape"), r, row.option("radius", 0)), g);
}

// A horizontal (or, taller than wide, vertical) line: solid, dashed, dotted
// or fading out at both ends.
void drawLine(QPainter& p, const Row& row, const QRectF& r)
{
    // A row taller than wide is drawn as a vertical line, by default as thick as the row is wide.
    // A horizontal line defaults to the row's height, capped at 1.
    const bool vertical = r.height() > r.width();
    const double thick = row.option("thick", vertical ? r.width() : std::min(r.height(), 1.0));
    const QString style = row.text("style");
    QPen pen(row.fg, thick, Qt::SolidLine, style == QLatin1String("dot") ? Qt::RoundCap : Qt::FlatCap);
    // Dash lengths are in pen widths. For dot, a near-zero dash with round caps draws each dash as
    // a round dot, 2.5 widths apart.
    if (style == QLatin1String("dash"))
        pen.setDashPattern({3, 2});
    else if (style == QLatin1String("dot"))
        pen.setDashPattern({0.01, 2.5});
    if (style == QLatin1String("fade")) {
        QLinearGradient g(r.topLeft(), vertical ? r.bottomLeft() : r.topRight());
        g.setColorAt(0, Qt::transparent);
        g.setColorAt(0.5, row.fg);
        g.setColorAt(1, Qt::transparent);
        pen.setBrush(g);
    }
    p.setPen(pen);
    if (vertical)
        p.drawLine(QPointF(r.center().x(), r.top()), QPointF(r.center().x(), r.bottom()));
    else
        p.drawLine(QPointF(r.left(), r.center().y()), QPointF(r.right(), r.center().y()));
    // dots adds a dot at each end of a horizontal line, at most 4 across.
    if (row.options.contains(QStringLiteral("dots"))) {
        p.setPen(Qt::NoPen);
        p.setBrush(row.fg);
        const double d = std::min(r.height(), 4.0);
        p.drawEllipse(QRectF(r.left(), r.center().y() - d / 2, d, d));
        p.drawEllipse(QRectF(r.right() - d, r.center().y() - d / 2, d, d));
    }
}

void drawRing(QPainter& p, const Row& row, const QRectF& r)
{
    // The default stroke is 6% of the shorter side, at least 1. The ellipse is inset by half the
    // stroke so the stroke stays inside the row.
    const double w = row.option("thick", std::max(1.0, std::min(r.width(), r.height()) * 0.06));
    const QRectF inner = r.adjusted(w / 2, w / 2, -w / 2, -w / 2);
    if (row.bg.isValid()) {
        p.setPen(Qt::NoPen);
        p.setBrush(row.bg);
        p.drawEllipse(inner);
    }
    QPen pen(row.fg, w);
    if (row.options.contains(QStringLiteral("dashed")))
        pen.setDashPattern({2, 1.5});
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(inner);
    // Text sits two stroke widths inside the ring, starting at 40% of the row height.
    if (!row.content.isEmpty())
        drawFittedText(p, inner.adjusted(w * 2, w * 2, -w * 2, -w * 2), row.content, row.fg, r.height() * 0.4);
}

// A rounded speech bubble with a small tail near the top of one side, or
// (tail=bottom) under its right end, 24 points in from the right edge.
void drawBubble(QPainter& p, const Row& row, const QRectF& r)
{
    const QString side = row.text("tail");
    // Any tail value other than right or bottom, including none, puts the tail on the left.
    const bool tailLeft = side != QLatin1String("right") && side != QLatin1String("bottom");
    // The body gives up the tail's depth on that side: at most 8 below, or 6 beside. Example: a
    // 100x40 bubble with tail=bottom gets a tail of 8 and a 100x32 body.
    const double tail = side == QLatin1String("bottom") ? std::min(8.0, r.height() * 0.2) : std::min(6.0, r.width() * 0.15);
    const QRectF body = side == QLatin1String("bottom") ? r.adjusted(0, 0, 0, -tail)
                        : tailLeft                      ? r.adjusted(tail, 0, 0, 0)
                                                        : r.adjusted(0, 0, -tail, 0);
    QPainterPath path;
    path.addRoundedRect(body, 6, 6);
    QPainterPath t;
    // A side tail points at y, at most 14 down from the top. Its base overlaps the body by 1 so
    // the two paths join when united.
    const double y = std::min(14.0, r.height() * 0.4);
    if (side == QLatin1String("bottom")) {
        // The bottom tail is 12 wide, with its tip 24 in from the right edge.
        const double x = r.right() - 24;
        t.moveTo(x - 6, body.bottom() - 1);
        t.lineTo(x, r.bottom());
        t.lineTo(x + 6, body.bottom() - 1);
    } else if (tailLeft) {
        t.moveTo(body.left() + 1, y - 5);
        t.lineTo(r.left(), y);
        t.lineTo(body.left() + 1, y + 4);
    } else {
        t.moveTo(body.right() - 1, y - 5);
        t.lineTo(r.right(), y);
        t.lineTo(body.right() - 1, y + 4);
    }
    t.closeSubpath();
    path = path.united(t);
    if (row.options.contains(QStringLiteral("mask"))) {
        // A mask laid over a view: the colour around the bubble, the bubble itself clear.
        QPainterPath outside;
        outside.addRect(r);
        p.fillPath(outside.subtracted(path), row.fg);
        return;
    }
    p.fillPath(path, row.fg);
    const QColor border = row.colour("border", QColor());
    if (border.isValid())
        p.strokePath(path, QPen(border, 0.5));
}

// A stand-in photograph: a soft two-colour gradient with a large faint
// garment glyph and a caption.
void drawPhoto(QPainter& p, const Row& row, const QRectF& r)
{
    QLinearGradient g(r.topLeft(), r.bottomRight());
    g.setColorAt(0, row.fg);
    // Without a second colour, the gradient ends on the first colour lightened by 30%.
    g.setColorAt(1, row.bg.isValid() ? row.bg : row.fg.lighter(130));
    p.fillRect(r, g);
    // A white glow centred 75% across and 20% down fades out over 0.6 of the longer side.
    QRadialGradient glow(QPointF(r.left() + r.width() * 0.75, r.top() + r.height() * 0.2), std::max(r.width(), r.height()) * 0.6);
    glow.setColorAt(0, QColor(255, 255, 255, 110));
    glow.setColorAt(1, QColor(255, 255, 255, 0));
    p.fillRect(r, glow);
    const QString glyph = row.text("glyph").isEmpty() ? QStringLiteral("checkroom") : row.text("glyph");
    const double side = std::min(r.width(), r.height()) * 0.55;
    const QRectF box(r.center().x() - side / 2, r.top() + r.height() * 0.12, side, side);
    // An unknown glyph name falls back to checkroom's code point.
    drawGlyph(p, box, fonts.glyphs.value(glyph, fonts.glyphs.value(QStringLiteral("checkroom"))), row.colour("glyphColour", QColor(255, 255, 255, 150)));
    if (!row.content.isEmpty()) {
        const QRectF caption(r.left(), r.bottom() - r.height() * 0.3, r.width(), r.height() * 0.24);
        drawFittedText(p, caption, row.content, row.colour("textColour", Qt::white), caption.height() * 0.7);
    }
}

// A faint repeating pattern over the whole picture, in the colour.
void drawPattern(QPainter& p, const QString& pattern, const QRectF& r, const QColor& colour)
{
    const double u = std::min(r.width(), r.height()) / 6; // one repeat
    const double line = std::max(0.6, u * 0.12);
    // save and restore keep this clip and pen from leaking into the drawing that follows.
    p.save();
    p.setClipRect(r);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(colour, line, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    if (pattern == QLatin1String("dots")) {
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        // Alternate rows start half a repeat further right. The loops run one repeat past the
        // edges, and the clip trims the dots cut there.
        for (double y = r.top() + u / 2; y < r.bottom() + u; y += u)
            for (double x = r.left() + (int((y - r.top()) / u) % 2 ? u : u / 2); x < r.right() + u; x += u)
                p.drawEllipse(QPointF(x, y), u * 0.14, u * 0.14);
    } else if (pattern == QLatin1String("stripes")) {
        for (double x = r.left() + u / 2; x < r.right(); x += u)
            p.drawLine(QPointF(x, r.top()), QPointF(x, r.bottom()));
    } else if (pattern == QLatin1String("diagonal")) {
        // Each line rises one height over one height of run. Starting a height left of r lets
        // lines from outside reach the bottom-left corner.
        for (double x = r.left() - r.height(); x < r.right(); x += u)
            p.drawLine(QPointF(x, r.bottom()), QPointF(x + r.height(), r.top()));
    } else if (pattern == QLatin1String("checks")) {
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        // Squares step two repeats along each row, and every other row starts one repeat later,
        // which gives a checkerboard.
        for (double y = r.top(); y < r.bottom(); y += u)
            for (double x = r.left() + (int((y - r.top()) / u) % 2 ? u : 0); x < r.right(); x += 2 * u)
                p.drawRect(QRectF(x, y, u, u));
    } else if (pattern == QLatin1String("grid")) {
        for (double x = r.left() + u / 2; x < r.right(); x += u)
            p.drawLine(QPointF(x, r.top()), QPointF(x, r.bottom()));
        for (double y = r.top() + u / 2; y < r.bottom(); y += u)
            p.drawLine(QPointF(r.left(), y), QPointF(r.right(), y));
    } else if (pattern == QLatin1String("waves")) {
        // The curve's control point alternates 0.3 of a repeat above and below the row's line.
        for (double y = r.top() + u / 2; y < r.bottom() + u; y += u) {
            QPainterPath wave(QPointF(r.left() - u, y));
            for (double x = r.left() - u; x < r.right() + u; x += u)
                wave.quadTo(QPointF(x + u / 2, y + (int((x - r.left()) / u) % 2 ? u * 0.3 : -u * 0.3)), QPointF(x + u, y));
            p.drawPath(wave);
        }
    } else if (pattern == QLatin1String("rings")) {
        // Rings are 1.2 repeats across, on a grid two repeats apart.
        for (double y = r.top() + u; y < r.bottom() + u; y += 2 * u)
            for (double x = r.left() + u; x < r.right() + u; x += 2 * u)
                p.drawEllipse(QPointF(x, y), u * 0.6, u * 0.6);
    } else if (pattern == QLatin1String("zigzag")) {
        for (double y = r.top() + u / 2; y < r.bottom() + u; y += u) {
            QPainterPath zig(QPointF(r.left() - u, y));
            for (double x = r.left() - u; x < r.right() + u; x += u)
                zig.lineTo(QPointF(x + u / 2, y + (int((x - r.left()) / u) % 2 ? u * 0.35 : -u * 0.35)));
            p.drawPath(zig);
        }
    }
    p.restore();
}

// A tag's tile: its icon glyph in the first colour on a pale disc in the
// middle, over a faint pattern of the first colour on the second. It writes
// no word: the screen names the tag under it.
void drawTile(QPainter& p, const Row& row, const QRectF& r)
{
    // The ground is a diagonal gradient from bg lightened 3% to bg darkened 4%.
    QLinearGradient g(r.topLeft(), r.bottomRight());
    g.setColorAt(0, row.bg.lighter(103));
    g.setColorAt(1, row.bg.darker(104));
    p.fillRect(r, g);
    QColor faint = row.fg;
    // The pattern is drawn in the first colour at 20% opacity.
    faint.setAlphaF(0.2);
    drawPattern(p, row.text("pattern"), r, faint);
    // The disc's radius is 0.36 of the height. The glyph square is 1.3 radii wide, so its corners
    // lie 0.92 radii from the centre, inside the disc.
    const double radius = r.height() * 0.36;
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 225));
    p.drawEllipse(r.center(), radius, radius);
    const double side = radius * 1.3;
    drawGlyph(p, QRectF(r.center().x() - side / 2, r.center().y() - side / 2, side, side), fonts.glyphs.value(row.text("glyph")), row.fg);
}

// The app's mark: a rounded pink square with the app's short name.
void drawAppIcon(QPainter& p, const Row& row, const QRectF& r)
{
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, row.fg);
    g.setColorAt(1, row.bg.isValid() ? row.bg : row.fg.darker(120));
    // The corner radius is 22% of the width. The glyph takes the middle half of the upper part,
    // and the text sits in the band from 60% to 90% of the height.
    const double radius = r.width() * 0.22;
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    p.fillPath(path, g);
    drawGlyph(p, QRectF(r.left() + r.width() * 0.25, r.top() + r.height() * 0.1, r.width() * 0.5, r.height() * 0.5),
              fonts.glyphs.value(QStringLiteral("checkroom")), Qt::white);
    drawFittedText(p, QRectF(r.left() + r.width() * 0.08, r.top() + r.height() * 0.6, r.width() * 0.84, r.height() * 0.3),
                   row.content, Qt::white, r.height() * 0.22);
}

// A launch picture: the app's name on its pink ground.
void drawLaunch(QPainter& p, const Row& row, const QRectF& r)
{
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, row.fg);
    g.setColorAt(1, row.bg);
    p.fillRect(r, g);
    const double icon = r.width() * 0.3;
    Row mark = row;
    mark.fg = Qt::white;
    mark.bg = QColor(255, 255, 255);
    // A white mark with the glyph in the accent colour.
    QPainterPath path;
    const QRectF iconRect(r.center().x() - icon / 2, r.height() * 0.3, icon, icon);
    path.addRoundedRect(iconRect, icon * 0.22, icon * 0.22);
    p.fillPath(path, QColor(255, 255, 255, 235));
    drawGlyph(p, iconRect.adjusted(icon * 0.18, icon * 0.18, -icon * 0.18, -icon * 0.18),
              fonts.glyphs.value(QStringLiteral("checkroom")), row.fg);
    // content is "title|subtitle". Without a '|', the subtitle is empty and nothing is drawn for
    // it.
    const QStringList texts = row.content.split(QLatin1Char('|'));
    drawFittedText(p, QRectF(0, iconRect.bottom() + r.height() * 0.04, r.width(), r.height() * 0.08), texts.value(0),
                   Qt::white, r.width() * 0.12);
    // The subtitle is not fitted: it uses a fixed, non-bold size of 4.5% of the width.
    p.setFont(textFont(r.width() * 0.045, false));
    p.setPen(QColor(255, 255, 255, 220));
    p.drawText(QRectF(0, iconRect.bottom() + r.height() * 0.125, r.width(), r.height() * 0.05), Qt::AlignCenter,
               texts.value(1));
}

void drawEmoji(QPainter& p, const Row& row, const QRectF& r)
{
    QFont font(fonts.emoji);
    // The colour font carries bitmaps; draw large and let the painter scale.
    const double side = std::min(r.width(), r.height());
    // The emoji is drawn once into a fixed 136x128 image, which is then scaled to the row's
    // shorter side with that aspect kept. A 20x20 row gets a centred 21.25x20 picture.
    font.setPixelSize(109);
    QImage big(136, 128, QImage::Format_ARGB32_Premultiplied);
    big.fill(Qt::transparent);
    {
        QPainter bp(&big);
        bp.setFont(font);
        bp.drawText(big.rect(), Qt::AlignCenter, row.content);
    }
    // The bitmap is scaled, so smooth transformation is asked for.
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const double w = side * big.width() / big.height();
    p.drawImage(QRectF(r.center().x() - w / 2, r.center().y() - side / 2, w, side), big);
}

// Small drawn shapes that have no glyph: triangles, ticks, dots.
void drawShape(QPainter& p, const Row& row, const QRectF& r)
{
    const QString shape = row.content;
    p.setPen(Qt::NoPen);
    p.setBrush(row.fg);
    if (shape == QLatin1String("triangle")) {
        QPolygonF poly;
        // The triangle points down, with its base along the top edge.
        poly << QPointF(r.left(), r.top()) << QPointF(r.right(), r.top()) << QPointF(r.center().x(), r.bottom());
        p.drawPolygon(poly);
    } else if (shape == QLatin1String("dot")) {
        const double d = std::min(r.width(), r.height());
        p.drawEllipse(QRectF(r.center().x() - d / 2, r.center().y() - d / 2, d, d));
    } else if (shape == QLatin1String("corner")) {
        // A ribbon folded over a top-right corner carrying a short text.
        QPolygonF poly;
        // The band runs from 30–62% along the top edge to 38–70% down the right edge.
        poly << QPointF(r.left() + r.width() * 0.3, r.top()) << QPointF(r.left() + r.width() * 0.62, r.top())
             << QPointF(r.right(), r.top() + r.height() * 0.38) << QPointF(r.right(), r.top() + r.height() * 0.7);
        p.drawPolygon(poly);
        p.save();
        // The text stands on the middle of the band's centre line.
        p.translate(r.left() + r.width() * 0.73, r.top() + r.height() * 0.27);
        p.rotate(45);
        // The label is drawn in the second colour, or white when there is none.
        drawFittedText(p, QRectF(-r.width() * 0.3, -r.height() * 0.09, r.width() * 0.6, r.height() * 0.18),
                       row.text("label"), row.bg.isValid() ? row.bg : QColor(Qt::white), r.height() * 0.14);
        p.restore();
    } else if (shape == QLatin1String("wheel")) {
        // A colour wheel.
        const double d = std::min(r.width(), r.height());
        const QRectF c(r.center().x() - d / 2, r.center().y() - d / 2, d, d);
        // Stops for i = 0 and 6 both get hue 0, so the wheel closes without a seam.
        QConicalGradient g(c.center(), 90);
        for (int i = 0; i <= 6; ++i)
            g.setColorAt(i / 6.0, QColor::fromHsv((i * 60) % 360, 150, 250));
        p.setBrush(g);
        p.drawEllipse(c);
        p.setBrush(Qt::white);
        // A white centre with a diameter of 40% of the wheel turns it into a ring.
        p.drawEllipse(c.adjusted(d * 0.3, d * 0.3, -d * 0.3, -d * 0.3));
    } else if (shape == QLatin1String("grass")) {
        QPainterPath path;
        const double w = r.width(), h = r.height();
        path.moveTo(r.left(), r.bottom());
        // Five blades. Odd-numbered blades peak 20% of the height lower than even ones.
        for (int i = 0; i < 5; ++i) {
            const double x = r.left() + w * (i + 0.5) / 5;
            path.quadTo(x - w * 0.08, r.top() + h * 0.4, x, r.top() + (i % 2 ? h * 0.2 : 0));
            path.quadTo(x + w * 0.02, r.top() + h * 0.5, r.left() + w * (i + 1) / 5, r.bottom());
        }
        path.closeSubpath();
        // outline strokes the blades' edge instead of filling them.
        if (row.options.contains(QStringLiteral("outline"))) {
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(row.fg, std::max(0.8, h * 0.06)));
        }
        p.drawPath(path);
    } else {
        // Any other content fills the whole row.
        p.drawRect(r);
    }
}

// Every kind readTable accepts has a branch here.
void drawRow(QPainter& p, const Row& row, const QRectF& r)
{
    if (row.kind == QLatin1String("glyph"))
        drawGlyphRow(p, row, r);
    else if (row.kind == QLatin1String("text"))
        drawText(p, row, r);
    else if (row.kind == QLatin1String("fill"))
        drawFill(p, row, r);
    else if (row.kind == QLatin1String("gradient"))
        drawGradient(p, row, r);
    else if (row.kind == QLatin1String("line"))
        drawLine(p, row, r);
    else if (row.kind == QLatin1String("ring"))
        drawRing(p, row, r);
    else if (row.kind == QLatin1String("bubble"))
        drawBubble(p, row, r);
    else if (row.kind == QLatin1String("photo"))
        drawPhoto(p, row, r);
    else if (row.kind == QLatin1String("tile"))
        drawTile(p, row, r);
    else if (row.kind == QLatin1String("launch"))
        drawLaunch(p, row, r);
    else if (row.kind == QLatin1String("emoji"))
        drawEmoji(p, row, r);
    else if (row.kind == QLatin1String("appicon"))
        drawAppIcon(p, row, r);
    else if (row.kind == QLatin1String("shape"))
        drawShape(p, row, r);
}

bool isOpaqueAllOver(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y) {
        // A pixel's alpha of 255 is the same with or without premultiplication, so the
        // premultiplied pixels can be tested as they are.
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(line[x]) != 255)
                return false;
        }
    }
    return true;
}

QImage render(const Row& row, int scale)
{
    // The pixel size is the row's size times the scale, rounded and at least 1: a 10.5x3 row at
    // @3x becomes 32x9.
    const int w = std::max(1, int(std::lround(row.width * scale)));
    const int h = std::max(1, int(std::lround(row.height * scale)));
    // JPEG has no alpha, so a .jpg picture starts on white rather than transparent.
    const bool jpeg = row.name.endsWith(QLatin1String(".jpg"));
    QImage image(w, h, jpeg ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
    image.fill(jpeg ? QColor(Qt::white) : QColor(Qt::transparent));
    QPainter p(&image);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    // The painter's scale maps row units onto pixels, so drawers work in row units at every scale.
    // Dividing by the rounded pixel size makes the drawing fill the image exactly.
    p.scale(double(w) / row.width, double(h) / row.height);
    const QRectF r(0, 0, row.width, row.height);
    // turn rotates about the centre and flip mirrors left to right. Both are set up before
    // anything is drawn.
    const double turn = row.option("turn", 0);
    if (turn != 0) {
        p.translate(r.center());
        p.rotate(turn);
        p.translate(-r.center());
    }
    if (row.options.contains(QStringLiteral("flip"))) {
        p.translate(r.width(), 0);
        p.scale(-1, 1);
    }
    const double alpha = row.option("alpha", 1);
    // alpha fades the whole output of any drawer.
    p.setOpacity(alpha);
    drawRow(p, row, r);
    p.end();
    // A picture opaque all over is kept without alpha: it decodes faster, and
    // a reader can tell from the file's header that nothing below it shows.
    if (image.hasAlphaChannel() && isOpaqueAllOver(image))
        image = image.convertToFormat(QImage::Format_RGB32);
    return image;
}

bool writeImage(const QImage& image, const QString& path)
{
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves no half-written picture.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const bool jpeg = path.endsWith(QLatin1String(".jpg"));
    // The format follows the extension; readTable lets only .png and .jpg names through.
    QImageWriter writer(&file, jpeg ? "jpg" : "png");
    if (jpeg)
        writer.setQuality(88);
    else
        writer.setQuality(60); // zlib level 3: quick, and small enough
    if (!writer.write(image)) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

QString scaledName(const QString& name, int scale)
{
    if (scale == 1)
        return name;
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return name.left(dot) + QStringLiteral("@%1x").arg(scale) + name.mid(dot);
}

} // namespace

int main(int argc, char** argv)
{
    // The offscreen platform lets the tool draw with no display attached.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt's platform plugins want a private runtime folder.
    QTemporaryDir runtime;
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR") && runtime.isValid())
        qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    // Drawing text and loading fonts need a QGuiApplication.
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        fprintf(stderr, "usage: make_pictures TABLE OUTDIR\n");
        return 2;
    }
    // Fonts load before the table because readTable checks glyph names against the loaded map.
    if (!loadFonts())
        return 1;
    std::vector<Row> rows;
    if (!readTable(args[1], rows))
        return 1;
    const QString out = args[2];
    if (!QDir().mkpath(out)) {
        fprintf(stderr, "make_pictures: cannot make %s\n", qPrintable(out));
        return 1;
    }

    // One job per picture and scale, shared out over a few threads.
    std::atomic<size_t> next{0};
    std::atomic<bool> failed{false};
    // Job i draws row i/3 at scale i%3+1: job 7 is the third row at @2x.
    const size_t jobs = rows.size() * 3;
    auto work = [&] {
        // Each thread claims the next index atomically, so every job runs once. rows and fonts are
        // only read while the threads run.
        for (size_t i = next++; i < jobs; i = next++) {
            const Row& row = rows[i / 3];
            const int scale = int(i % 3) + 1;
            const QString path = out + QLatin1Char('/') + scaledName(row.name, scale);
            if (!writeImage(render(row, scale), path)) {
                fprintf(stderr, "make_pictures: cannot write %s\n", qPrintable(path));
                failed = true;
            }
        }
    };
    // Uses at most 4 threads, and at least 1 even when hardware_concurrency answers 0. The calling
    // thread is one of them.
    const unsigned threads = std::max(1u, std::min(4u, std::thread::hardware_concurrency()));
    std::vector<std::thread> pool;
    for (unsigned t = 1; t < threads; ++t)
        pool.emplace_back(work);
    work();
    for (auto& t : pool)
        t.join();
    // After any failed write, the list is not written.
    if (failed)
        return 1;

    // The list of what was drawn, for the tests and for people.
    QSaveFile list(out + QStringLiteral("/pictures.txt"));
    if (list.open(QIODevice::WriteOnly)) {
        QTextStream s(&list);
        // Each line gives the name, the size in the table's units and the kind, separated by tabs.
        for (const Row& row : rows)
            s << row.name << '\t' << row.width << 'x' << row.height << '\t' << row.kind << '\n';
        s.flush();
        list.commit();
    }
    printf("make_pictures: %zu pictures at three scales in %s\n", rows.size(), qPrintable(out));
    return 0;
}
