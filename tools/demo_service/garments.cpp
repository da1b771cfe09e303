#include "garments.h"

#include "garment_look.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <functional>

namespace demo {

namespace {

// The shades one garment colour is drawn in.
struct Tone {
    QColor base;

    bool light() const { return base.lightness() > 205; }
    bool dark() const { return base.lightness() < 70; }
    QColor fill() const { return base; }
    QColor outline() const { return light() ? QColor(0x8E, 0x88, 0x80) : dark() ? base.lighter(260) : base.darker(155); }
    QColor seam() const { return dark() ? base.lighter(210) : light() ? base.darker(128) : base.darker(128); }
    QColor shade() const { return dark() ? base.lighter(140) : base.darker(112); }
    QColor lining() const { return dark() ? base.lighter(170) : base.darker(135); }
};

QPen linePen(const QColor& color, double width)
{
    return QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

QPainterPath polygon(std::initializer_list<QPointF> points)
{
    QPainterPath path;
    bool first = true;
    for (const QPointF& point : points) {
        if (first)
            path.moveTo(point);
        else
            path.lineTo(point);
        first = false;
    }
    path.closeSubpath();
    return path;
}

// The path mirrored about the vertical line x = 150.
QPainterPath mirrored(const QPainterPath& path)
{
    return QTransform(-1, 0, 0, 1, 300, 0).map(path);
}

void fillShape(QPainter& p, const QPainterPath& path, const QColor& fill, const QColor& outline, double width = 2)
{
    p.setPen(width > 0 ? linePen(outline, width) : QPen(Qt::NoPen));
    p.setBrush(fill);
    p.drawPath(path);
}

void fillShape(QPainter& p, const QPainterPath& path, const Tone& tone, double width = 2)
{
    fillShape(p, path, tone.fill(), tone.outline(), width);
}

void strokeLine(QPainter& p, const QPainterPath& path, const QColor& color, double width, Qt::PenStyle style = Qt::SolidLine)
{
    QPen pen = linePen(color, width);
    pen.setStyle(style);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
}

void strokeLine(QPainter& p, QPointF a, QPointF b, const QColor& color, double width, Qt::PenStyle style = Qt::SolidLine)
{
    QPainterPath path(a);
    path.lineTo(b);
    strokeLine(p, path, color, width, style);
}

void dot(QPainter& p, QPointF at, double r, const QColor& fill, const QColor& outline = Qt::transparent)
{
    p.setPen(outline.alpha() ? linePen(outline, 1.2) : QPen(Qt::NoPen));
    p.setBrush(fill);
    p.drawEllipse(at, r, r);
}

// Short vertical lines along a band: ribbing.
void ribBand(QPainter& p, const QPainterPath& band, const Tone& tone, double step = 6)
{
    fillShape(p, band, tone.shade(), tone.outline(), 1.5);
    p.save();
    p.setClipPath(band);
    const QRectF box = band.boundingRect();
    for (double x = box.left() + step / 2; x < box.right(); x += step)
        strokeLine(p, QPointF(x, box.top()), QPointF(x, box.bottom()), tone.seam(), 1.2);
    p.restore();
}

QColor gold()
{
    return QColor(0xD4, 0xA8, 0x4A);
}

using Pattern = GarmentLook::Pattern;
using Toe = GarmentLook::Toe;

// The pattern printed or woven over the cloth of `shape`, in squares of
// `step`: a check of crossing bands and thin lines, or small flowers.
void paintPattern(QPainter& p, const QPainterPath& shape, Pattern pattern, const Tone& tone, double step = 24)
{
    if (pattern == Pattern::Plain)
        return;
    p.save();
    p.setClipPath(shape);
    const QRectF box = shape.boundingRect();
    if (pattern == Pattern::Check) {
        QColor band = tone.light() ? QColor(0x9A, 0x6E, 0x4C) : tone.dark() ? tone.base.lighter(240) : tone.base.darker(160);
        band.setAlpha(95);
        QColor line = tone.light() ? QColor(0xB0, 0x3A, 0x3A) : tone.dark() ? QColor(0xE8, 0xD8, 0xB0) : tone.base.lighter(170);
        p.setPen(Qt::NoPen);
        for (double x = box.left(); x < box.right(); x += step)
            p.fillRect(QRectF(x, box.top(), step * 0.4, box.height()), band);
        for (double y = box.top(); y < box.bottom(); y += step)
            p.fillRect(QRectF(box.left(), y, box.width(), step * 0.4), band);
        for (double x = box.left() + step * 0.7; x < box.right(); x += step)
            strokeLine(p, QPointF(x, box.top()), QPointF(x, box.bottom()), line, 1.2);
        for (double y = box.top() + step * 0.7; y < box.bottom(); y += step)
            strokeLine(p, QPointF(box.left(), y), QPointF(box.right(), y), line, 1.2);
    } else {
        const QColor petal = tone.light() ? QColor(0xE0, 0x6C, 0x82) : tone.dark() ? QColor(0xF6, 0xC8, 0xD2) : QColor(0xFB, 0xF6, 0xEE);
        const QColor middle = QColor(0xF0, 0xC0, 0x40);
        const double r = step * 0.1;
        int row = 0;
        for (double y = box.top() + step / 2; y < box.bottom() + step; y += step, ++row)
            for (double x = box.left() + (row % 2 ? step / 2 : 0); x < box.right() + step; x += step) {
                for (int k = 0; k < 5; ++k) {
                    const double a = k * 2 * M_PI / 5;
                    dot(p, QPointF(x + std::cos(a) * r * 1.5, y + std::sin(a) * r * 1.5), r, petal);
                }
                dot(p, QPointF(x, y), r * 0.8, middle);
            }
    }
    p.restore();
}

// ---- Tops, laid flat -------------------------------------------------------

struct TopCut {
    enum class Neck { Crew, Vee, Collar, Bow, Hood, Stand, Lapel, OpenVee } neck = Neck::Crew;
    enum class Sleeve { Short, Long, Puff } sleeve = Sleeve::Long;
    enum class Texture { Plain, Rib, Cable } texture = Texture::Plain;
    double shoulder = 58;  // half the shoulder width
    double hemY = 300;
    double hemHalf = 62;
    bool ribbedHem = false;
    bool buttons = false;      // a buttoned front
    bool doubleBreasted = false;
    bool zip = false;
    bool kangaroo = false;     // a hoodie's front pocket
    bool chestPocket = false;
    bool lowPockets = false;
    bool belt = false;
    bool curvedHem = false;
};

constexpr double kNeckY = 88;
constexpr double kNeckHalf = 22;

QPainterPath sleevePath(const TopCut& cut, double side)
{
    const double s = side, sh = cut.shoulder;
    const auto x = [s](double dx) { return 150 + s * dx; };
    QPainterPath path;
    switch (cut.sleeve) {
    case TopCut::Sleeve::Short:
        return polygon({{x(sh - 6), 92}, {x(sh + 42), 140}, {x(sh + 22), 168}, {x(sh - 6), 150}});
    case TopCut::Sleeve::Long:
        return polygon({{x(sh - 6), 92}, {x(sh + 44), 284}, {x(sh + 14), 294}, {x(sh - 6), 162}});
    case TopCut::Sleeve::Puff:
        path.moveTo(x(sh - 8), 92);
        path.cubicTo(x(sh + 44), 96, x(sh + 70), 190, x(sh + 44), 236);
        path.lineTo(x(sh + 18), 244);
        path.cubicTo(x(sh + 12), 206, x(sh + 2), 180, x(sh - 6), 160);
        path.closeSubpath();
        return path;
    }
    return path;
}

// The cuff at the end of a long sleeve.
QPainterPath cuffPath(const TopCut& cut, double side)
{
    const double s = side, sh = cut.shoulder;
    const auto x = [s](double dx) { return 150 + s * dx; };
    if (cut.sleeve == TopCut::Sleeve::Puff)
        return polygon({{x(sh + 44), 236}, {x(sh + 18), 244}, {x(sh + 19), 252}, {x(sh + 45), 244}});
    return polygon({{x(sh + 39), 266}, {x(sh + 44), 284}, {x(sh + 14), 294}, {x(sh + 11), 276}});
}

QPainterPath bodyPath(const TopCut& cut)
{
    const double sh = cut.shoulder;
    QPainterPath body;
    body.moveTo(150 - kNeckHalf, kNeckY);
    body.lineTo(150 - sh, 96);
    body.lineTo(150 - sh + 2, 162);
    body.lineTo(150 - cut.hemHalf, cut.hemY);
    if (cut.curvedHem)
        body.cubicTo(150 - cut.hemHalf / 2, cut.hemY + 14, 150 + cut.hemHalf / 2, cut.hemY + 14, 150 + cut.hemHalf, cut.hemY);
    else
        body.lineTo(150 + cut.hemHalf, cut.hemY);
    body.lineTo(150 + sh - 2, 162);
    body.lineTo(150 + sh, 96);
    body.lineTo(150 + kNeckHalf, kNeckY);
    switch (cut.neck) {
    case TopCut::Neck::Vee:
        body.lineTo(150, kNeckY + 56);
        break;
    case TopCut::Neck::OpenVee:
    case TopCut::Neck::Lapel:
        body.lineTo(150, 190);
        break;
    default:
        body.quadTo(150, kNeckY + 30, 150 - kNeckHalf, kNeckY);
        break;
    }
    body.closeSubpath();
    return body;
}

void paintTop(QPainter& p, const TopCut& cut, const Tone& tone)
{
    const double sh = cut.shoulder;
    // The hood, and the lining seen through an open front, lie behind the body.
    if (cut.neck == TopCut::Neck::Hood) {
        QPainterPath hood;
        hood.addEllipse(QPointF(150, 80), 48, 40);
        fillShape(p, hood, tone);
        QPainterPath opening;
        opening.addEllipse(QPointF(150, 86), 30, 24);
        fillShape(p, opening, tone.lining(), tone.outline(), 1.5);
    }
    if (cut.neck == TopCut::Neck::OpenVee || cut.neck == TopCut::Neck::Lapel || cut.neck == TopCut::Neck::Vee) {
        fillShape(p, polygon({{150 - kNeckHalf, kNeckY}, {150 + kNeckHalf, kNeckY}, {150, 200}}), tone.lining(), tone.outline(), 1.5);
    }
    for (const double side : {-1.0, 1.0}) {
        const QPainterPath sleeve = sleevePath(cut, side);
        fillShape(p, sleeve, tone);
        if (cut.texture != TopCut::Texture::Plain) {
            p.save();
            p.setClipPath(sleeve);
            for (double t = 0; t < 1; t += 0.07)
                strokeLine(p, QPointF(150 + side * (sh - 6 + 50 * t), 92 + 10 * t), QPointF(150 + side * (sh - 6 + 50 * t), 300),
                           tone.seam(), 1);
            p.restore();
        }
        if (cut.sleeve != TopCut::Sleeve::Short && (cut.ribbedHem || cut.buttons || cut.sleeve == TopCut::Sleeve::Puff))
            cut.ribbedHem ? ribBand(p, cuffPath(cut, side), tone, 4) : fillShape(p, cuffPath(cut, side), tone.shade(), tone.outline(), 1.5);
        if (cut.sleeve == TopCut::Sleeve::Short)
            strokeLine(p, QPointF(150 + side * (sh + 37), 146), QPointF(150 + side * (sh + 20), 162), tone.seam(), 1.4, Qt::DashLine);
    }

    const QPainterPath body = bodyPath(cut);
    fillShape(p, body, tone);
    p.save();
    p.setClipPath(body);
    // A soft fold down each side.
    QColor fold = tone.shade();
    fold.setAlpha(110);
    p.setPen(Qt::NoPen);
    p.setBrush(fold);
    p.drawRect(QRectF(150 - sh, 96, 12, cut.hemY));
    p.drawRect(QRectF(150 + sh - 12, 96, 12, cut.hemY));
    if (cut.texture == TopCut::Texture::Rib) {
        for (double x = 150 - cut.hemHalf - 8; x < 150 + cut.hemHalf + 8; x += 7)
            strokeLine(p, QPointF(x, 80), QPointF(x, cut.hemY), tone.seam(), 1.1);
    } else if (cut.texture == TopCut::Texture::Cable) {
        for (const double cx : {112.0, 150.0, 188.0}) {
            QPainterPath a, b;
            for (double y = 104; y <= cut.hemY; y += 2) {
                const double dx = 7 * std::sin((y - 104) / 9);
                const QPointF pa(cx + dx, y), pb(cx - dx, y);
                if (y == 104) {
                    a.moveTo(pa);
                    b.moveTo(pb);
                } else {
                    a.lineTo(pa);
                    b.lineTo(pb);
                }
            }
            strokeLine(p, a, tone.seam(), 3);
            strokeLine(p, b, tone.seam(), 3);
            strokeLine(p, QPointF(cx - 14, 100), QPointF(cx - 14, cut.hemY), tone.seam(), 1.5);
            strokeLine(p, QPointF(cx + 14, 100), QPointF(cx + 14, cut.hemY), tone.seam(), 1.5);
        }
    }
    if (cut.ribbedHem)
        ribBand(p, polygon({{150 - cut.hemHalf - 4, cut.hemY - 20}, {150 + cut.hemHalf + 4, cut.hemY - 20},
                            {150 + cut.hemHalf + 4, cut.hemY + 2}, {150 - cut.hemHalf - 4, cut.hemY + 2}}),
                tone, 5);
    else if (!cut.curvedHem)
        strokeLine(p, QPointF(150 - cut.hemHalf, cut.hemY - 8), QPointF(150 + cut.hemHalf, cut.hemY - 8), tone.seam(), 1.4,
                   Qt::DashLine);
    p.restore();

    // Necklines and fronts.
    switch (cut.neck) {
    case TopCut::Neck::Crew:
    case TopCut::Neck::Hood: {
        QPainterPath neck(QPointF(150 - kNeckHalf, kNeckY));
        neck.quadTo(150, kNeckY + 30, 150 + kNeckHalf, kNeckY);
        strokeLine(p, neck, tone.seam(), cut.texture == TopCut::Texture::Cable ? 8 : 4);
        if (cut.neck == TopCut::Neck::Hood) {
            strokeLine(p, QPointF(140, 104), QPointF(136, 160), QColor(0xF2, 0xF0, 0xEC), 3);
            strokeLine(p, QPointF(160, 104), QPointF(164, 160), QColor(0xF2, 0xF0, 0xEC), 3);
            dot(p, {136, 162}, 3.5, tone.seam());
            dot(p, {164, 162}, 3.5, tone.seam());
        }
        break;
    }
    case TopCut::Neck::Vee: {
        QPainterPath neck(QPointF(150 - kNeckHalf, kNeckY));
        neck.lineTo(150, kNeckY + 56);
        neck.lineTo(150 + kNeckHalf, kNeckY);
        strokeLine(p, neck, tone.seam(), 5);
        break;
    }
    case TopCut::Neck::Collar: {
        const QPainterPath left = polygon({{150 - kNeckHalf - 2, kNeckY - 6}, {150, kNeckY + 22}, {136, kNeckY + 40}, {118, kNeckY + 6}});
        QPainterPath band(QPointF(150 - kNeckHalf - 2, kNeckY - 6));
        band.quadTo(150, kNeckY - 16, 150 + kNeckHalf + 2, kNeckY - 6);
        band.lineTo(150 + kNeckHalf - 2, kNeckY + 4);
        band.quadTo(150, kNeckY - 4, 150 - kNeckHalf + 2, kNeckY + 4);
        band.closeSubpath();
        fillShape(p, band, tone.shade(), tone.outline(), 1.5);
        fillShape(p, left, tone);
        fillShape(p, mirrored(left), tone);
        strokeLine(p, QPointF(150, kNeckY + 24), QPointF(150, cut.hemY + 8), tone.seam(), 1.5);
        for (double y = kNeckY + 36; y < cut.hemY; y += 38)
            dot(p, {150, y}, 3.5, tone.seam(), tone.outline());
        break;
    }
    case TopCut::Neck::Bow: {
        QPainterPath neck(QPointF(150 - kNeckHalf, kNeckY));
        neck.quadTo(150, kNeckY + 30, 150 + kNeckHalf, kNeckY);
        strokeLine(p, neck, tone.seam(), 3);
        // Ruffles along the neck, a bow below it and pin tucks.
        for (double t = 0.1; t < 1; t += 0.2)
            dot(p, {150 - kNeckHalf + 2 * kNeckHalf * t, kNeckY + 5 + 22 * std::sin(t * M_PI) * 0.6}, 5, tone.shade(), tone.outline());
        for (const double side : {-1.0, 1.0}) {
            QPainterPath loop;
            loop.moveTo(150, 108);
            loop.cubicTo(150 + side * 14, 88, 150 + side * 34, 98, 150 + side * 30, 112);
            loop.cubicTo(150 + side * 26, 124, 150 + side * 8, 116, 150, 108);
            fillShape(p, loop, tone.shade(), tone.outline(), 1.6);
            QPainterPath tail;
            tail.moveTo(150, 110);
            tail.cubicTo(150 + side * 6, 130, 150 + side * 14, 150, 150 + side * 10, 172);
            tail.lineTo(150 + side * 18, 170);
            tail.cubicTo(150 + side * 20, 146, 150 + side * 10, 124, 150, 110);
            fillShape(p, tail, tone.shade(), tone.outline(), 1.6);
        }
        dot(p, {150, 109}, 6, tone.shade(), tone.outline());
        for (const double x : {128.0, 172.0})
            strokeLine(p, QPointF(x, 130), QPointF(x, cut.hemY - 20), tone.seam(), 1.2);
        break;
    }
    case TopCut::Neck::Stand: {
        QPainterPath collar;
        collar.moveTo(150 - kNeckHalf - 4, kNeckY - 10);
        collar.quadTo(150, kNeckY - 18, 150 + kNeckHalf + 4, kNeckY - 10);
        collar.lineTo(150 + kNeckHalf + 2, kNeckY + 8);
        collar.quadTo(150, kNeckY + 22, 150 - kNeckHalf - 2, kNeckY + 8);
        collar.closeSubpath();
        ribBand(p, collar, tone, 4);
        break;
    }
    case TopCut::Neck::Lapel: {
        const QPainterPath lapel = polygon({{150 - kNeckHalf, kNeckY}, {150 - kNeckHalf - 16, kNeckY + 26}, {150 - kNeckHalf - 6, kNeckY + 34},
                                            {150 - kNeckHalf - 18, kNeckY + 44}, {146, 196}, {150, 190}});
        fillShape(p, lapel, tone.shade(), tone.outline(), 1.8);
        fillShape(p, mirrored(lapel), tone.shade(), tone.outline(), 1.8);
        break;
    }
    case TopCut::Neck::OpenVee: {
        // Ribbed front bands down both edges of the opening.
        QPainterPath edge(QPointF(150 - kNeckHalf, kNeckY));
        edge.lineTo(146, 190);
        edge.lineTo(146, cut.hemY);
        strokeLine(p, edge, tone.outline(), 14);
        strokeLine(p, edge, tone.shade(), 11);
        QPainterPath other(QPointF(150 + kNeckHalf, kNeckY));
        other.lineTo(154, 190);
        strokeLine(p, other, tone.outline(), 14);
        strokeLine(p, other, tone.shade(), 11);
        break;
    }
    }
    if (cut.zip) {
        strokeLine(p, QPointF(150, kNeckY + 8), QPointF(150, cut.hemY), tone.outline(), 3);
        strokeLine(p, QPointF(150, kNeckY + 8), QPointF(150, cut.hemY), QColor(0xC8, 0xC8, 0xC8), 2, Qt::DotLine);
        fillShape(p, polygon({{146, kNeckY + 10}, {154, kNeckY + 10}, {153, kNeckY + 28}, {147, kNeckY + 28}}), QColor(0xB0, 0xB0, 0xB4),
                  QColor(0x70, 0x70, 0x74), 1);
    }
    if (cut.buttons && cut.neck == TopCut::Neck::OpenVee)
        for (double y = 196; y < cut.hemY - 16; y += 24)
            dot(p, {146, y}, 4.5, QColor(0xF2, 0xEE, 0xE6), tone.outline());
    if (cut.doubleBreasted)
        for (double y = 210; y < cut.hemY - 40; y += 40)
            for (const double x : {130.0, 170.0})
                dot(p, {x, y}, 5, tone.lining(), tone.outline());
    if (cut.kangaroo) {
        QPainterPath pocket;
        pocket.moveTo(112, cut.hemY - 24);
        pocket.lineTo(120, cut.hemY - 78);
        pocket.lineTo(180, cut.hemY - 78);
        pocket.lineTo(188, cut.hemY - 24);
        strokeLine(p, pocket, tone.seam(), 2.5);
    }
    if (cut.chestPocket)
        fillShape(p, polygon({{164, 140}, {188, 140}, {188, 166}, {176, 172}, {164, 166}}), tone.fill(), tone.seam(), 1.6);
    if (cut.lowPockets)
        for (const double side : {-1.0, 1.0}) {
            const double x = 150 + side * 34;
            fillShape(p, polygon({{x - 18, cut.hemY - 90}, {x + 18, cut.hemY - 90}, {x + 18, cut.hemY - 54}, {x - 18, cut.hemY - 54}}), tone.fill(),
                      tone.seam(), 1.6);
            strokeLine(p, QPointF(x - 18, cut.hemY - 84), QPointF(x + 18, cut.hemY - 84), tone.seam(), 1.2, Qt::DashLine);
        }
    if (cut.belt) {
        const double y = 214;
        fillShape(p, polygon({{150 - cut.hemHalf + 14, y}, {150 + cut.hemHalf - 14, y}, {150 + cut.hemHalf - 13, y + 14}, {150 - cut.hemHalf + 13, y + 14}}),
                  tone.shade(), tone.outline(), 1.5);
        p.setPen(linePen(tone.lining(), 3));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(140, y - 3, 20, 20));
    }
}

TopCut topCut(const QString& key)
{
    TopCut cut;
    if (key == u"tshirt") {
        cut.sleeve = TopCut::Sleeve::Short;
        cut.hemY = 290;
    } else if (key == u"shirt") {
        cut.neck = TopCut::Neck::Collar;
        cut.buttons = true;
        cut.chestPocket = true;
        cut.curvedHem = true;
        cut.hemY = 300;
        cut.hemHalf = 60;
    } else if (key == u"blouse") {
        cut.neck = TopCut::Neck::Bow;
        cut.sleeve = TopCut::Sleeve::Puff;
        cut.hemY = 286;
        cut.hemHalf = 72;
        cut.curvedHem = true;
    } else if (key == u"knit") {
        cut.neck = TopCut::Neck::Vee;
        cut.texture = TopCut::Texture::Rib;
        cut.shoulder = 52;
        cut.hemHalf = 52;
        cut.hemY = 270;
        cut.ribbedHem = true;
    } else if (key == u"sweater") {
        cut.texture = TopCut::Texture::Cable;
        cut.shoulder = 62;
        cut.hemHalf = 64;
        cut.hemY = 296;
        cut.ribbedHem = true;
    } else if (key == u"cardigan") {
        cut.neck = TopCut::Neck::OpenVee;
        cut.texture = TopCut::Texture::Rib;
        cut.buttons = true;
        cut.ribbedHem = true;
        cut.lowPockets = true;
        cut.hemY = 276;
        cut.hemHalf = 66;
        cut.shoulder = 62;
    } else if (key == u"coat") {
        cut.neck = TopCut::Neck::Lapel;
        cut.doubleBreasted = true;
        cut.belt = true;
        cut.shoulder = 60;
        cut.hemY = 372;
        cut.hemHalf = 78;
    } else if (key == u"jacket") {
        cut.neck = TopCut::Neck::Stand;
        cut.zip = true;
        cut.ribbedHem = true;
        cut.chestPocket = true;
        cut.shoulder = 64;
        cut.hemY = 262;
        cut.hemHalf = 64;
    } else if (key == u"hoodie") {
        cut.neck = TopCut::Neck::Hood;
        cut.kangaroo = true;
        cut.ribbedHem = true;
        cut.shoulder = 62;
        cut.hemHalf = 64;
        cut.hemY = 296;
    }
    return cut;
}

// ---- Dresses, skirts and trousers, laid flat ---------------------------------

void paintDress(QPainter& p, const Tone& tone, const GarmentLook& look)
{
    QPainterPath dress;
    dress.moveTo(120, 66);
    dress.lineTo(134, 66);
    dress.quadTo(150, 104, 166, 66);
    dress.lineTo(180, 66);
    dress.cubicTo(184, 100, 196, 130, 180, 176);
    dress.cubicTo(214, 240, 236, 300, 246, 356);
    dress.quadTo(150, 384, 54, 356);
    dress.cubicTo(64, 300, 86, 240, 120, 176);
    dress.cubicTo(104, 130, 116, 100, 120, 66);
    dress.closeSubpath();
    fillShape(p, dress, tone);
    paintPattern(p, dress, look.pattern, tone);
    p.save();
    p.setClipPath(dress);
    if (look.pleats) {
        // Pressed pleats: straight lines fanning from the waist.
        for (int i = -6; i <= 6; ++i)
            strokeLine(p, QPointF(150 + i * 5.0, 184), QPointF(150 + i * 16.0, 384), tone.seam(), 1.6);
    } else {
        for (const double x : {-60.0, -30.0, 0.0, 30.0, 60.0}) {
            QPainterPath fold(QPointF(150 + x * 0.35, 192));
            fold.quadTo(150 + x * 0.8, 280, 150 + x * 1.5, 380);
            strokeLine(p, fold, tone.seam(), 1.6);
        }
    }
    p.restore();
    // The waist seam with a tied sash.
    fillShape(p, polygon({{120, 170}, {180, 170}, {182, 184}, {118, 184}}), tone.shade(), tone.outline(), 1.5);
    for (const double side : {-1.0, 1.0}) {
        QPainterPath loop;
        loop.moveTo(158, 178);
        loop.cubicTo(158 + side * 6, 164, 158 + side * 22, 166, 158 + side * 18, 178);
        loop.cubicTo(158 + side * 20, 190, 158 + side * 6, 192, 158, 178);
        fillShape(p, loop, tone.shade(), tone.outline(), 1.4);
        strokeLine(p, QPointF(158, 180), QPointF(158 + side * 8, 214), tone.shade(), 5);
    }
    dot(p, {158, 178}, 4, tone.shade(), tone.outline());
}

void paintSkirt(QPainter& p, const Tone& tone, const GarmentLook& look)
{
    QPainterPath skirt;
    skirt.moveTo(108, 92);
    skirt.lineTo(192, 92);
    skirt.cubicTo(210, 160, 232, 250, 244, 318);
    skirt.quadTo(150, 344, 56, 318);
    skirt.cubicTo(68, 250, 90, 160, 108, 92);
    skirt.closeSubpath();
    fillShape(p, skirt, tone);
    paintPattern(p, skirt, look.pattern, tone);
    p.save();
    p.setClipPath(skirt);
    if (look.pleats) {
        for (int i = -4; i <= 4; ++i) {
            const double x = i * 11.0;
            strokeLine(p, QPointF(150 + x * 0.85, 96), QPointF(150 + x * 2.15, 340), tone.seam(), 1.6);
        }
    } else {
        // An unpleated skirt falls in two soft folds.
        for (const double side : {-1.0, 1.0}) {
            QPainterPath fold(QPointF(150 + side * 22, 120));
            fold.quadTo(150 + side * 30, 230, 150 + side * 48, 330);
            strokeLine(p, fold, tone.seam(), 1.4);
        }
    }
    p.restore();
    fillShape(p, polygon({{106, 74}, {194, 74}, {194, 94}, {106, 94}}), tone.shade(), tone.outline(), 1.8);
    dot(p, {186, 84}, 3.5, tone.lining(), tone.outline());
}

enum class Leg { Straight, Slim, Wide, Short };

void paintTrousers(QPainter& p, const Tone& tone, Leg leg, bool denim)
{
    const double waistY = leg == Leg::Wide ? 44 : 56;
    const double hemY = leg == Leg::Short ? 206 : 372;
    double outer = 100, inner = 146; // the left leg's edges at the hem
    if (leg == Leg::Slim)
        outer = 112, inner = 146;
    else if (leg == Leg::Wide)
        outer = 70, inner = 148;
    else if (leg == Leg::Short)
        outer = 86, inner = 148;
    const double crotchY = leg == Leg::Short ? 170 : 178;
    const QPainterPath trousers = polygon({{100, waistY}, {200, waistY}, {206, 130}, {300 - outer, hemY}, {300 - inner, hemY}, {150, crotchY},
                                           {inner, hemY}, {outer, hemY}, {94, 130}});
    fillShape(p, trousers, tone);
    p.save();
    p.setClipPath(trousers);
    if (denim) {
        // Worn, lighter fronts of the thighs.
        QColor wear = tone.dark() ? tone.base.lighter(150) : tone.base.lighter(118);
        wear.setAlpha(70);
        p.setPen(Qt::NoPen);
        p.setBrush(wear);
        p.drawEllipse(QPointF(124, 206), 11, 40);
        p.drawEllipse(QPointF(176, 206), 11, 40);
    }
    if (leg == Leg::Straight || leg == Leg::Wide) {
        strokeLine(p, QPointF(124, waistY + 20), QPointF((outer + inner) / 2, hemY), tone.seam(), 1.4);
        strokeLine(p, QPointF(176, waistY + 20), QPointF(300 - (outer + inner) / 2, hemY), tone.seam(), 1.4);
    }
    if (leg == Leg::Wide)
        for (const double x : {132.0, 168.0})
            strokeLine(p, QPointF(x, waistY + 16), QPointF(x, waistY + 56), tone.seam(), 1.6);
    p.restore();

    const QColor thread = denim ? gold() : tone.seam();
    fillShape(p, polygon({{100, waistY}, {200, waistY}, {200.5, waistY + 16}, {99.5, waistY + 16}}), tone.shade(), tone.outline(), 1.6);
    for (const double x : {110.0, 136.0, 164.0, 190.0})
        fillShape(p, polygon({{x - 3, waistY - 2}, {x + 3, waistY - 2}, {x + 3, waistY + 18}, {x - 3, waistY + 18}}), tone.shade(), tone.outline(), 1);
    dot(p, {150, waistY + 8}, 4, denim ? QColor(0xB0, 0x8A, 0x40) : tone.lining(), tone.outline());
    // The fly, and front pockets.
    QPainterPath fly(QPointF(156, waistY + 16));
    fly.lineTo(156, waistY + 62);
    fly.quadTo(156, waistY + 76, 146, waistY + 80);
    strokeLine(p, fly, thread, 1.6, denim ? Qt::DashLine : Qt::SolidLine);
    for (const double side : {-1.0, 1.0}) {
        QPainterPath pocket(QPointF(150 + side * 48, waistY + 16));
        pocket.quadTo(150 + side * 44, waistY + 44, 150 + side * 24, waistY + 18);
        strokeLine(p, pocket, thread, 1.8, denim ? Qt::DashLine : Qt::SolidLine);
    }
    if (denim) {
        p.setPen(QPen(thread, 1.4, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(176, waistY + 22, 14, 14)); // the coin pocket
        for (const QPointF rivet : {QPointF(127, waistY + 19), QPointF(173, waistY + 19)})
            dot(p, rivet, 2.6, QColor(0xC9, 0x9A, 0x3E));
        // Side seams and turned hems.
        strokeLine(p, QPointF(98, waistY + 40), QPointF(outer + 2, hemY - 2), thread, 1.4, Qt::DashLine);
        strokeLine(p, QPointF(202, waistY + 40), QPointF(300 - outer - 2, hemY - 2), thread, 1.4, Qt::DashLine);
    }
    if (leg == Leg::Short || denim) {
        strokeLine(p, QPointF(outer + 1, hemY - 10), QPointF(inner - 1, hemY - 10), thread, 1.4, Qt::DashLine);
        strokeLine(p, QPointF(300 - inner + 1, hemY - 10), QPointF(300 - outer - 1, hemY - 10), thread, 1.4, Qt::DashLine);
    }
}

// ---- Shoes, seen from the side -------------------------------------------------

// The front of a shoe's upper, drawn on from the sole under the toe to the
// vamp: a round toe curving up from `tipX`, a pointed one running out ahead
// of it to a sharp tip, a square one standing straight up at it.
void addToe(QPainterPath& path, Toe toe, double tipX, double ground, QPointF vamp)
{
    switch (toe) {
    case Toe::Round:
        path.quadTo(tipX, ground, tipX, ground - 8);
        path.cubicTo(tipX - 2, vamp.y() + 8, tipX + 12, vamp.y() + 2, vamp.x(), vamp.y());
        return;
    case Toe::Pointed:
        path.lineTo(tipX - 16, ground - 3);
        path.cubicTo(tipX + 2, ground - 12, tipX + 16, vamp.y() + 2, vamp.x(), vamp.y());
        return;
    case Toe::Square:
        path.lineTo(tipX, ground);
        path.lineTo(tipX, vamp.y() + 8);
        path.quadTo(tipX, vamp.y() + 3, tipX + 6, vamp.y() + 2);
        path.lineTo(vamp.x(), vamp.y());
        return;
    }
}

// One shoe, toe to the left, in a box about 220 x 150 at (40, 170).
void paintOneShoe(QPainter& p, const QString& key, const Tone& tone, const GarmentLook& look)
{
    const QColor sole = tone.dark() ? QColor(0x55, 0x50, 0x4C) : tone.base.darker(170);
    if (key == u"heels") {
        // A pump: the toe on the ground, the sole arching up to the heel seat,
        // a stiletto under it.
        fillShape(p, polygon({{210, 262}, {240, 254}, {233, 322}, {226, 322}}), sole, sole.darker(130), 1.2);
        QPainterPath upper;
        upper.moveTo(56, 322);
        addToe(upper, look.toe, 48, 322, {84, 292});
        upper.cubicTo(110, 290, 126, 286, 136, 282);
        upper.cubicTo(170, 276, 200, 262, 230, 234);
        upper.lineTo(242, 234);
        upper.cubicTo(247, 244, 245, 252, 240, 258);
        upper.cubicTo(200, 268, 150, 320, 110, 322);
        upper.closeSubpath();
        fillShape(p, upper, tone);
        QPainterPath inside(QPointF(136, 282));
        inside.cubicTo(170, 276, 200, 262, 230, 234);
        inside.lineTo(238, 240);
        inside.cubicTo(206, 270, 172, 288, 140, 290);
        inside.closeSubpath();
        fillShape(p, inside, tone.lining(), tone.outline(), 1.2);
        strokeLine(p, QPointF(54, 322), QPointF(110, 322), sole, 3);
        return;
    }
    if (key == u"flats") {
        QPainterPath upper;
        upper.moveTo(56, 318);
        addToe(upper, look.toe, 46, 318, {96, 278});
        upper.cubicTo(140, 276, 200, 280, 236, 282);
        upper.cubicTo(254, 284, 258, 300, 254, 314);
        upper.closeSubpath();
        fillShape(p, upper, tone);
        QPainterPath opening(QPointF(104, 286));
        opening.cubicTo(140, 280, 200, 282, 246, 290);
        opening.cubicTo(220, 300, 140, 300, 104, 286);
        fillShape(p, opening, tone.lining(), tone.outline(), 1.2);
        // A small bow on the toe.
        for (const double side : {-1.0, 1.0}) {
            QPainterPath wing;
            wing.moveTo(100, 286);
            wing.lineTo(100 + side * 14, 278);
            wing.lineTo(100 + side * 14, 294);
            wing.closeSubpath();
            fillShape(p, wing, tone.shade(), tone.outline(), 1.2);
        }
        dot(p, {100, 286}, 3.5, tone.shade(), tone.outline());
        strokeLine(p, QPointF(50, 318), QPointF(256, 316), sole, 5);
        return;
    }
    if (key == u"sneakers") {
        QPainterPath upper;
        upper.moveTo(44, 304);
        upper.cubicTo(40, 280, 60, 268, 96, 262);
        upper.lineTo(140, 236);
        upper.cubicTo(170, 216, 200, 206, 232, 210);
        upper.cubicTo(252, 214, 256, 250, 254, 300);
        upper.lineTo(44, 304);
        upper.closeSubpath();
        fillShape(p, upper, tone);
        // A thick white sole, a side stripe, laces and the collar.
        const QPainterPath soleShape = polygon({{40, 300}, {258, 296}, {260, 322}, {48, 326}});
        fillShape(p, soleShape, QColor(0xF7, 0xF6, 0xF2), QColor(0x9A, 0x96, 0x90), 1.6);
        strokeLine(p, QPointF(44, 314), QPointF(258, 310), QColor(0xC8, 0xC4, 0xBC), 1.4);
        QPainterPath stripe(QPointF(110, 292));
        stripe.cubicTo(150, 284, 190, 258, 232, 232);
        stripe.lineTo(236, 250);
        stripe.cubicTo(196, 270, 160, 290, 118, 296);
        stripe.closeSubpath();
        fillShape(p, stripe, tone.light() ? QColor(0xE0, 0x5A, 0x6A) : QColor(0xF8, 0xF6, 0xF0), tone.outline(), 1.2);
        for (int i = 0; i < 4; ++i) {
            const QPointF a(116 + i * 16, 252 - i * 9);
            strokeLine(p, a, a + QPointF(12, 10), tone.light() ? QColor(0x7A, 0x74, 0x6C) : QColor(0xF4, 0xF2, 0xEE), 3);
        }
        fillShape(p, polygon({{196, 208}, {232, 208}, {236, 222}, {200, 224}}), tone.lining(), tone.outline(), 1.2);
        return;
    }
    if (key == u"boots") {
        QPainterPath boot;
        boot.moveTo(56, 312);
        addToe(boot, look.toe, 46, 312, {96, 272});
        boot.cubicTo(130, 268, 160, 256, 170, 230);
        boot.lineTo(170, 100);
        boot.lineTo(244, 100);
        boot.lineTo(246, 300);
        boot.lineTo(246, 312);
        boot.lineTo(56, 312);
        boot.closeSubpath();
        fillShape(p, boot, tone);
        fillShape(p, polygon({{168, 96}, {246, 96}, {246, 112}, {168, 112}}), tone.shade(), tone.outline(), 1.5);
        strokeLine(p, QPointF(238, 120), QPointF(238, 290), tone.seam(), 1.6, Qt::DashLine); // the zip
        fillShape(p, polygon({{206, 312}, {248, 312}, {246, 340}, {210, 340}}), sole, sole.darker(130), 1.4);
        if (look.platform)
            fillShape(p, polygon({{look.toe == Toe::Pointed ? 30.0 : 44.0, 310}, {248, 310}, {248, 334}, {50, 334}}), sole, sole.darker(130), 1.4);
        else
            strokeLine(p, QPointF(50, 314), QPointF(206, 314), sole, 6);
        return;
    }
    // Sandals: a footbed on a block heel, straps over the toes, and an ankle
    // strap held by a strap up from the heel.
    fillShape(p, polygon({{214, 304}, {246, 302}, {242, 336}, {218, 336}}), sole, sole.darker(130), 1.2);
    if (look.platform)
        fillShape(p, polygon({{44, 316}, {216, 310}, {216, 336}, {48, 338}}), sole, sole.darker(130), 1.2);
    QPainterPath footbed;
    if (look.toe == Toe::Square) {
        footbed.moveTo(46, 320);
        footbed.lineTo(46, 302);
        footbed.lineTo(70, 302);
    } else {
        footbed.moveTo(46, 312);
        footbed.cubicTo(46, 304, 56, 302, 70, 302);
    }
    footbed.cubicTo(140, 302, 200, 298, 250, 296);
    footbed.lineTo(252, 308);
    footbed.cubicTo(200, 310, 120, 318, 56, 320);
    if (look.toe == Toe::Square)
        footbed.lineTo(46, 320);
    else
        footbed.quadTo(46, 320, 46, 312);
    footbed.closeSubpath();
    fillShape(p, footbed, tone.shade(), tone.outline(), 1.5);
    for (const double x : {84.0, 128.0}) {
        QPainterPath strap(QPointF(x - 20, 304));
        strap.cubicTo(x - 14, 270, x + 14, 266, x + 20, 302);
        strokeLine(p, strap, tone.outline(), 12);
        strokeLine(p, strap, tone.fill(), 9);
    }
    QPainterPath back(QPointF(244, 298));
    back.cubicTo(246, 280, 240, 262, 236, 246);
    strokeLine(p, back, tone.outline(), 11);
    strokeLine(p, back, tone.fill(), 8);
    QPainterPath ankle(QPointF(182, 250));
    ankle.cubicTo(196, 236, 226, 234, 244, 242);
    strokeLine(p, ankle, tone.outline(), 10);
    strokeLine(p, ankle, tone.fill(), 7);
    p.setPen(linePen(gold().darker(130), 2.5));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(176, 242, 12, 14), 3, 3);
}

void paintShoes(QPainter& p, const QString& key, const Tone& tone, const GarmentLook& look)
{
    // A pair: the far shoe a little behind and darker.
    p.save();
    p.translate(150, 330);
    p.scale(1.12, 1.12);
    p.translate(-164, -330);
    p.save();
    p.translate(24, -34);
    p.setOpacity(1);
    paintOneShoe(p, key, Tone{tone.dark() ? tone.base.lighter(115) : tone.base.darker(112)}, look);
    p.restore();
    paintOneShoe(p, key, tone, look);
    p.restore();
}

// ---- Bags ------------------------------------------------------------------------

void paintBag(QPainter& p, const QString& key, const Tone& tone, const GarmentLook& look)
{
    const QColor metal = gold();
    if (key == u"handbag") {
        QPainterPath handle(QPointF(112, 178));
        handle.cubicTo(112, 96, 188, 96, 188, 178);
        strokeLine(p, handle, tone.outline(), 13);
        strokeLine(p, handle, tone.shade(), 9);
        QPainterPath body;
        body.moveTo(82, 170);
        body.lineTo(218, 170);
        body.lineTo(240, 318);
        body.quadTo(240, 328, 228, 328);
        body.lineTo(72, 328);
        body.quadTo(60, 328, 60, 318);
        body.closeSubpath();
        fillShape(p, body, tone);
        const QPainterPath flap = polygon({{82, 170}, {218, 170}, {224, 212}, {150, 236}, {76, 212}});
        fillShape(p, flap, tone.shade(), tone.outline(), 1.8);
        fillShape(p, polygon({{140, 226}, {160, 226}, {160, 244}, {140, 244}}), metal, metal.darker(140), 1.2);
        for (const double x : {116.0, 184.0})
            fillShape(p, polygon({{x - 6, 164}, {x + 6, 164}, {x + 6, 176}, {x - 6, 176}}), metal, metal.darker(140), 1);
        return;
    }
    if (key == u"shoulderbag") {
        QPainterPath strap(QPointF(78, 200));
        strap.cubicTo(70, 30, 230, 30, 222, 200);
        if (look.chain) {
            // Metal links, each a short bar with a gap.
            strokeLine(p, strap, metal.darker(150), 7, Qt::DashLine);
            QPen links(metal, 5, Qt::CustomDashLine, Qt::RoundCap);
            links.setDashPattern({1.2, 1.0});
            p.setPen(links);
            p.setBrush(Qt::NoBrush);
            p.drawPath(strap);
        } else {
            strokeLine(p, strap, tone.outline(), 7);
            strokeLine(p, strap, tone.shade(), 4);
        }
        QPainterPath body;
        body.addRoundedRect(QRectF(62, 196, 176, 124), 26, 26);
        fillShape(p, body, tone);
        QPainterPath flap;
        flap.moveTo(62, 222);
        flap.quadTo(62, 196, 88, 196);
        flap.lineTo(212, 196);
        flap.quadTo(238, 196, 238, 222);
        flap.lineTo(238, 250);
        flap.quadTo(150, 296, 62, 250);
        flap.closeSubpath();
        fillShape(p, flap, tone.shade(), tone.outline(), 1.8);
        dot(p, {150, 266}, 8, metal, metal.darker(140));
        for (const double x : {70.0, 230.0})
            dot(p, {x, 204}, 5, metal, metal.darker(140));
        return;
    }
    if (key == u"backpack") {
        for (const double side : {-1.0, 1.0}) {
            QPainterPath strap(QPointF(150 + side * 40, 112));
            strap.cubicTo(150 + side * 100, 140, 150 + side * 96, 260, 150 + side * 74, 320);
            strokeLine(p, strap, tone.outline(), 14);
            strokeLine(p, strap, tone.shade(), 10);
        }
        QPainterPath handle(QPointF(132, 96));
        handle.cubicTo(132, 70, 168, 70, 168, 96);
        strokeLine(p, handle, tone.outline(), 7);
        QPainterPath body;
        body.moveTo(84, 330);
        body.lineTo(84, 150);
        body.cubicTo(84, 80, 216, 80, 216, 150);
        body.lineTo(216, 330);
        body.quadTo(216, 344, 202, 344);
        body.lineTo(98, 344);
        body.quadTo(84, 344, 84, 330);
        body.closeSubpath();
        fillShape(p, body, tone);
        QPainterPath zip(QPointF(92, 170));
        zip.cubicTo(96, 100, 204, 100, 208, 170);
        strokeLine(p, zip, tone.seam(), 2, Qt::DashLine);
        QPainterPath pocket;
        pocket.addRoundedRect(QRectF(104, 222, 92, 92), 18, 18);
        fillShape(p, pocket, tone.shade(), tone.outline(), 1.8);
        strokeLine(p, QPointF(116, 240), QPointF(184, 240), tone.seam(), 2, Qt::DashLine);
        dot(p, {176, 240}, 4, metal, metal.darker(140));
        return;
    }
    // A clutch: a flat envelope with a pointed flap and a clasp, no handle.
    const QPainterPath body = polygon({{46, 170}, {254, 170}, {254, 290}, {46, 290}});
    fillShape(p, body, tone);
    const QPainterPath flap = polygon({{46, 170}, {254, 170}, {150, 252}});
    fillShape(p, flap, tone.shade(), tone.outline(), 1.8);
    fillShape(p, polygon({{142, 244}, {158, 244}, {158, 262}, {142, 262}}), metal, metal.darker(140), 1.2);
    strokeLine(p, QPointF(54, 282), QPointF(246, 282), tone.seam(), 1.2, Qt::DashLine);
}

// ---- Accessories -----------------------------------------------------------------

void paintAccessory(QPainter& p, const QString& key, const Tone& tone)
{
    if (key == u"hat") {
        QPainterPath brim;
        brim.addEllipse(QPointF(150, 250), 128, 44);
        fillShape(p, brim, tone);
        QPainterPath crown;
        crown.moveTo(92, 252);
        crown.cubicTo(86, 150, 214, 150, 208, 252);
        crown.quadTo(150, 272, 92, 252);
        crown.closeSubpath();
        fillShape(p, crown, tone);
        QPainterPath band(QPointF(93, 226));
        band.quadTo(150, 246, 207, 226);
        band.lineTo(208, 244);
        band.quadTo(150, 266, 92, 244);
        band.closeSubpath();
        fillShape(p, band, tone.lining(), tone.outline(), 1.5);
        // Woven straw texture on the brim.
        p.save();
        p.setClipPath(brim.subtracted(crown));
        for (double r = 70; r < 130; r += 10) {
            QPainterPath ring;
            ring.addEllipse(QPointF(150, 250), r, r * 44 / 128);
            strokeLine(p, ring, tone.seam(), 1);
        }
        p.restore();
        return;
    }
    if (key == u"scarf") {
        // A long folded scarf hanging in a loop, fringed at both ends.
        QPainterPath scarf;
        scarf.moveTo(100, 70);
        scarf.cubicTo(70, 150, 90, 250, 96, 330);
        scarf.lineTo(140, 330);
        scarf.cubicTo(134, 240, 124, 150, 150, 110);
        scarf.cubicTo(176, 150, 166, 240, 160, 300);
        scarf.lineTo(204, 300);
        scarf.cubicTo(210, 220, 230, 150, 200, 70);
        scarf.cubicTo(170, 50, 130, 50, 100, 70);
        scarf.closeSubpath();
        fillShape(p, scarf, tone);
        p.save();
        p.setClipPath(scarf);
        for (double y = 80; y < 340; y += 34)
            strokeLine(p, QPointF(60, y), QPointF(240, y + 10), tone.seam(), 4);
        for (double x = 80; x < 230; x += 30)
            strokeLine(p, QPointF(x, 50), QPointF(x - 6, 340), tone.seam(), 2);
        p.restore();
        for (const auto& [left, right, y] : {std::tuple{96.0, 140.0, 330.0}, std::tuple{160.0, 204.0, 300.0}})
            for (double x = left + 3; x < right; x += 6)
                strokeLine(p, QPointF(x, y), QPointF(x, y + 18), tone.fill(), 2.4);
        return;
    }
    if (key == u"necklace") {
        QPainterPath chain(QPointF(78, 90));
        chain.cubicTo(84, 250, 216, 250, 222, 90);
        const QColor metal = tone.light() || tone.base.saturation() < 40 ? QColor(0xC9, 0xA2, 0x4E) : gold();
        for (double t = 0; t <= 1.0001; t += 0.025)
            dot(p, chain.pointAtPercent(std::min(t, 1.0)), 3.4, metal, metal.darker(150));
        // The pendant, in the colour.
        strokeLine(p, QPointF(150, 214), QPointF(150, 230), metal, 3);
        QPainterPath drop;
        drop.moveTo(150, 228);
        drop.cubicTo(182, 262, 170, 292, 150, 296);
        drop.cubicTo(130, 292, 118, 262, 150, 228);
        fillShape(p, drop, tone.fill(), metal.darker(130), 3);
        QColor shine(255, 255, 255, 150);
        dot(p, {142, 262}, 5, shine);
        return;
    }
    if (key == u"earrings") {
        const QColor metal = gold();
        for (const double x : {100.0, 200.0}) {
            QPainterPath hook(QPointF(x, 120));
            hook.cubicTo(x - 16, 100, x - 16, 80, x, 80);
            hook.cubicTo(x + 14, 80, x + 12, 100, x, 112);
            strokeLine(p, hook, metal, 3);
            strokeLine(p, QPointF(x, 120), QPointF(x, 150), metal, 2.5);
            dot(p, {x, 150}, 6, metal, metal.darker(140));
            QPainterPath drop;
            drop.moveTo(x, 158);
            drop.cubicTo(x + 34, 200, x + 26, 252, x, 258);
            drop.cubicTo(x - 26, 252, x - 34, 200, x, 158);
            fillShape(p, drop, tone.fill(), metal.darker(120), 3);
            dot(p, {x - 8, 204}, 5, QColor(255, 255, 255, 150));
        }
        return;
    }
    if (key == u"sunglasses") {
        const QColor frame = tone.fill();
        // Temples going back, then the lenses in the frame, and the bridge.
        for (const double side : {-1.0, 1.0}) {
            strokeLine(p, QPointF(150 + side * 98, 196), QPointF(150 + side * 122, 172), tone.outline(), 10);
            strokeLine(p, QPointF(150 + side * 98, 196), QPointF(150 + side * 122, 172), frame, 7);
        }
        for (const double cx : {100.0, 200.0}) {
            QPainterPath lens;
            lens.addRoundedRect(QRectF(cx - 53, 175, 106, 80), 32, 32);
            fillShape(p, lens, frame, tone.outline(), 2);
            QLinearGradient glass(QPointF(cx, 180), QPointF(cx, 250));
            glass.setColorAt(0, QColor(0x30, 0x2E, 0x36));
            glass.setColorAt(1, QColor(0x6A, 0x64, 0x70));
            p.setPen(Qt::NoPen);
            p.setBrush(glass);
            p.drawRoundedRect(QRectF(cx - 42, 186, 84, 58), 26, 26);
            strokeLine(p, QPointF(cx - 26, 200), QPointF(cx - 10, 194), QColor(255, 255, 255, 120), 4);
        }
        QPainterPath bridge(QPointF(146, 200));
        bridge.quadTo(150, 186, 154, 200);
        strokeLine(p, bridge, frame, 8);
        return;
    }
    if (key == u"belt") {
        // A belt lying in a gentle curve: the strap, a buckle, holes.
        QPainterPath strap(QPointF(30, 180));
        strap.cubicTo(100, 150, 200, 290, 276, 240);
        strokeLine(p, strap, tone.outline(), 34);
        strokeLine(p, strap, tone.fill(), 30);
        QPainterPath stitches(QPointF(30, 180));
        stitches.cubicTo(100, 150, 200, 290, 276, 240);
        QPainterPathStroker stroker;
        stroker.setWidth(22);
        p.save();
        strokeLine(p, stroker.createStroke(stitches), tone.seam(), 1, Qt::DashLine);
        p.restore();
        for (double t = 0.72; t < 0.95; t += 0.06)
            dot(p, strap.pointAtPercent(t), 3.2, tone.lining());
        const QPointF buckle = strap.pointAtPercent(0.05);
        p.setPen(linePen(QColor(0xB8, 0xB8, 0xBC), 6));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(buckle.x() - 14, buckle.y() - 28, 30, 56), 6, 6);
        strokeLine(p, buckle + QPointF(0, -2), buckle + QPointF(22, 2), QColor(0x9A, 0x9A, 0xA0), 4);
        return;
    }
}

// A plain garment folded in a square: what an unknown key shows.
void paintPlainGarment(QPainter& p, const Tone& tone)
{
    QPainterPath folded;
    folded.addRoundedRect(QRectF(60, 120, 180, 200), 14, 14);
    fillShape(p, folded, tone);
    strokeLine(p, QPointF(70, 190), QPointF(230, 190), tone.seam(), 2);
    strokeLine(p, QPointF(70, 260), QPointF(230, 260), tone.seam(), 2);
    QPainterPath neck(QPointF(126, 120));
    neck.quadTo(150, 150, 174, 120);
    strokeLine(p, neck, tone.seam(), 4);
}

enum class Place { Top, Outer, Dress, Bottom, Shoes, Bag, Accessory };

struct KeyInfo {
    Place place;
};

const QHash<QString, KeyInfo>& keyTable()
{
    static const QHash<QString, KeyInfo> table{
        {QStringLiteral("tshirt"), {Place::Top}},       {QStringLiteral("shirt"), {Place::Top}},
        {QStringLiteral("blouse"), {Place::Top}},       {QStringLiteral("knit"), {Place::Top}},
        {QStringLiteral("sweater"), {Place::Top}},      {QStringLiteral("hoodie"), {Place::Top}},
        {QStringLiteral("cardigan"), {Place::Outer}},   {QStringLiteral("coat"), {Place::Outer}},
        {QStringLiteral("jacket"), {Place::Outer}},     {QStringLiteral("dress"), {Place::Dress}},
        {QStringLiteral("skirt"), {Place::Bottom}},     {QStringLiteral("trousers"), {Place::Bottom}},
        {QStringLiteral("jeans"), {Place::Bottom}},     {QStringLiteral("shorts"), {Place::Bottom}},
        {QStringLiteral("wideleg"), {Place::Bottom}},   {QStringLiteral("heels"), {Place::Shoes}},
        {QStringLiteral("sneakers"), {Place::Shoes}},   {QStringLiteral("boots"), {Place::Shoes}},
        {QStringLiteral("flats"), {Place::Shoes}},      {QStringLiteral("sandals"), {Place::Shoes}},
        {QStringLiteral("handbag"), {Place::Bag}},      {QStringLiteral("shoulderbag"), {Place::Bag}},
        {QStringLiteral("backpack"), {Place::Bag}},     {QStringLiteral("clutch"), {Place::Bag}},
        {QStringLiteral("hat"), {Place::Accessory}},    {QStringLiteral("scarf"), {Place::Accessory}},
        {QStringLiteral("necklace"), {Place::Accessory}}, {QStringLiteral("earrings"), {Place::Accessory}},
        {QStringLiteral("sunglasses"), {Place::Accessory}}, {QStringLiteral("belt"), {Place::Accessory}},
    };
    return table;
}

// ---- The figure ------------------------------------------------------------------
//
// A woman standing facing us in a 300 x 450 box: head at (150, 58), shoulders
// at y 104, waist at y 186, hips at y 222, ankles at y 400; her arms hang at
// her sides with the hands at (104, 244) and (196, 244).

constexpr double kWaistY = 186;
constexpr double kHipY = 222;
constexpr double kAnkleY = 400;

QPainterPath armPath(double side)
{
    QPainterPath arm(QPointF(150 + side * 27, 108));
    arm.cubicTo(150 + side * 38, 150, 150 + side * 44, 196, 150 + side * 46, 236);
    return arm;
}

QPainterPath legPath(double side)
{
    // Thigh, knee and ankle edges of one leg (side -1: her right, on the left).
    const auto x = [side](double dx) { return 150 + side * dx; };
    QPainterPath leg;
    leg.moveTo(x(2), 214);
    leg.lineTo(x(30), 214);
    leg.cubicTo(x(32), 260, x(24), 300, x(21), 330);
    leg.cubicTo(x(20), 360, x(18), 380, x(17), kAnkleY);
    leg.lineTo(x(8), kAnkleY);
    leg.cubicTo(x(7), 370, x(6), 340, x(6), 320);
    leg.cubicTo(x(4), 280, x(2), 250, x(2), 214);
    leg.closeSubpath();
    return leg;
}

QPainterPath torsoTop(double halfShoulder, double halfWaist, double hemY, double hemHalf, double neckDepth)
{
    QPainterPath top;
    top.moveTo(139, 96);
    top.lineTo(150 - halfShoulder, 104);
    top.quadTo(150 - halfShoulder - 2, 150, 150 - halfWaist, kWaistY);
    top.lineTo(150 - hemHalf, hemY);
    top.lineTo(150 + hemHalf, hemY);
    top.lineTo(150 + halfWaist, kWaistY);
    top.quadTo(150 + halfShoulder + 2, 150, 150 + halfShoulder, 104);
    top.lineTo(161, 96);
    top.quadTo(150, 96 + neckDepth, 139, 96);
    top.closeSubpath();
    return top;
}

void paintSleeves(QPainter& p, const Tone& tone, double reach, double width, bool cuffs)
{
    for (const double side : {-1.0, 1.0}) {
        const QPainterPath arm = armPath(side);
        QPainterPath sleeve(arm.pointAtPercent(0));
        for (double t = 0.05; t <= reach + 0.001; t += 0.05)
            sleeve.lineTo(arm.pointAtPercent(std::min(t, reach)));
        strokeLine(p, sleeve, tone.outline(), width + 3);
        strokeLine(p, sleeve, tone.fill(), width);
        if (cuffs) {
            const QPointF end = arm.pointAtPercent(reach), before = arm.pointAtPercent(reach - 0.06);
            strokeLine(p, before, end, tone.shade(), width);
        }
    }
}

void paintFigureTop(QPainter& p, const QString& key, const Tone& tone, bool tucked)
{
    const double hemY = tucked ? kWaistY + 4 : kHipY + 8;
    if (key == u"tshirt") {
        paintSleeves(p, tone, 0.3, 18, false);
        fillShape(p, torsoTop(28, 24, hemY, 29, 12), tone);
    } else if (key == u"shirt") {
        paintSleeves(p, tone, 0.98, 14, true);
        fillShape(p, torsoTop(28, 23, hemY, 28, 16), tone);
        fillShape(p, polygon({{139, 94}, {150, 112}, {142, 118}, {133, 100}}), tone);
        fillShape(p, polygon({{161, 94}, {150, 112}, {158, 118}, {167, 100}}), tone);
        strokeLine(p, QPointF(150, 112), QPointF(150, hemY), tone.seam(), 1.2);
        for (double y = 126; y < hemY; y += 22)
            dot(p, {150, y}, 2.2, tone.seam());
    } else if (key == u"blouse") {
        paintSleeves(p, tone, 0.75, 22, true);
        fillShape(p, torsoTop(29, 27, hemY, 33, 12), tone);
        for (const double side : {-1.0, 1.0})
            fillShape(p, polygon({{150, 112}, {150 + side * 11, 104}, {150 + side * 11, 118}}), tone.shade(), tone.outline(), 1);
        strokeLine(p, QPointF(148, 114), QPointF(144, 136), tone.shade(), 3);
        strokeLine(p, QPointF(152, 114), QPointF(156, 136), tone.shade(), 3);
    } else if (key == u"knit" || key == u"sweater" || key == u"hoodie") {
        const bool bulky = key != u"knit";
        if (key == u"hoodie") {
            QPainterPath hood;
            hood.addEllipse(QPointF(150, 100), 26, 12);
            fillShape(p, hood, tone);
        }
        paintSleeves(p, tone, 0.98, bulky ? 19 : 15, true);
        const QPainterPath body = torsoTop(bulky ? 30 : 27, bulky ? 28 : 22, hemY, bulky ? 31 : 26, key == u"knit" ? 26 : 10);
        fillShape(p, body, tone);
        p.save();
        p.setClipPath(body);
        if (key == u"knit")
            for (double x = 118; x < 184; x += 5)
                strokeLine(p, QPointF(x, 96), QPointF(x, hemY), tone.seam(), 0.8);
        if (key == u"sweater")
            for (const double cx : {136.0, 164.0}) {
                QPainterPath wave(QPointF(cx, 110));
                for (double y = 110; y < hemY; y += 2)
                    wave.lineTo(cx + 4 * std::sin((y - 110) / 5), y);
                strokeLine(p, wave, tone.seam(), 2);
            }
        p.restore();
        const double half = bulky ? 31 : 26;
        if (!tucked)
            ribBand(p, polygon({{150 - half, hemY - 10}, {150 + half, hemY - 10}, {150 + half, hemY}, {150 - half, hemY}}), tone, 3);
        if (key == u"hoodie") {
            strokeLine(p, QPointF(145, 104), QPointF(143, 136), QColor(0xF2, 0xF0, 0xEC), 2);
            strokeLine(p, QPointF(155, 104), QPointF(157, 136), QColor(0xF2, 0xF0, 0xEC), 2);
            QPainterPath pocket(QPointF(128, hemY - 10));
            pocket.lineTo(133, hemY - 40);
            pocket.lineTo(167, hemY - 40);
            pocket.lineTo(172, hemY - 10);
            strokeLine(p, pocket, tone.seam(), 2);
        }
    } else {
        // A plain top.
        paintSleeves(p, tone, 0.3, 18, false);
        fillShape(p, torsoTop(28, 24, hemY, 29, 12), tone);
    }
}

void paintFigureOuter(QPainter& p, const QString& key, const Tone& tone)
{
    const double hemY = key == u"coat" ? 330 : key == u"jacket" ? 214 : 252;
    const double hemHalf = key == u"coat" ? 44 : key == u"jacket" ? 33 : 34;
    paintSleeves(p, tone, 0.98, key == u"cardigan" ? 18 : 20, key != u"coat");
    for (const double side : {-1.0, 1.0}) {
        // One front panel, open down the middle.
        const auto x = [side](double dx) { return 150 + side * dx; };
        QPainterPath panel;
        panel.moveTo(x(11), 95);
        panel.lineTo(x(31), 102);
        panel.quadTo(x(34), 150, x(key == u"jacket" ? 32 : 28), kWaistY);
        panel.lineTo(x(hemHalf), hemY);
        panel.lineTo(x(key == u"coat" ? 6 : 4), hemY);
        panel.lineTo(x(key == u"jacket" ? 3 : 6), key == u"coat" ? 170 : 150);
        panel.closeSubpath();
        fillShape(p, panel, tone);
        if (key == u"coat") {
            fillShape(p, polygon({{x(11), 95}, {x(24), 110}, {x(19), 116}, {x(24), 124}, {x(7), 168}}), tone.shade(), tone.outline(), 1.2);
            dot(p, {x(14), 196}, 2.8, tone.lining(), tone.outline());
            dot(p, {x(14), 228}, 2.8, tone.lining(), tone.outline());
        } else if (key == u"jacket") {
            fillShape(p, polygon({{x(11), 95}, {x(24), 104}, {x(16), 122}, {x(4), 112}}), tone.shade(), tone.outline(), 1.2);
            fillShape(p, polygon({{x(12), 130}, {x(26), 130}, {x(26), 140}, {x(12), 140}}), tone.shade(), tone.outline(), 1);
        } else {
            ribBand(p, polygon({{x(hemHalf), hemY - 10}, {x(4), hemY - 10}, {x(4), hemY}, {x(hemHalf), hemY}}), tone, 3);
            if (side < 0)
                for (double y = 160; y < hemY - 12; y += 20)
                    dot(p, {x(7), y}, 2.4, tone.lining(), tone.outline());
        }
    }
    if (key == u"coat")
        fillShape(p, polygon({{108, 196}, {192, 196}, {192, 204}, {108, 204}}), tone.shade(), tone.outline(), 1.2);
}

void paintFigureDress(QPainter& p, const Tone& tone, const GarmentLook& look)
{
    QPainterPath dress;
    dress.moveTo(134, 96);
    dress.lineTo(140, 96);
    dress.quadTo(150, 116, 160, 96);
    dress.lineTo(166, 96);
    dress.quadTo(180, 110, 176, 140);
    dress.quadTo(174, 165, 171, kWaistY);
    dress.cubicTo(186, 230, 200, 280, 208, 318);
    dress.quadTo(150, 332, 92, 318);
    dress.cubicTo(100, 280, 114, 230, 129, kWaistY);
    dress.quadTo(126, 165, 124, 140);
    dress.quadTo(120, 110, 134, 96);
    dress.closeSubpath();
    fillShape(p, dress, tone);
    paintPattern(p, dress, look.pattern, tone, 14);
    p.save();
    p.setClipPath(dress);
    for (const double x : {-30.0, -10.0, 10.0, 30.0})
        strokeLine(p, QPointF(150 + x * 0.5, 200), QPointF(150 + x * 1.5, 330), tone.seam(), 1.4);
    p.restore();
    fillShape(p, polygon({{128, kWaistY - 6}, {172, kWaistY - 6}, {172, kWaistY + 2}, {128, kWaistY + 2}}), tone.shade(), tone.outline(), 1.2);
    paintSleeves(p, tone, 0.14, 16, false);
}

void paintFigureBottom(QPainter& p, const QString& key, const Tone& tone, const GarmentLook& look)
{
    if (key == u"skirt") {
        QPainterPath skirt;
        skirt.moveTo(127, kWaistY);
        skirt.lineTo(173, kWaistY);
        skirt.cubicTo(188, 230, 198, 270, 204, 300);
        skirt.quadTo(150, 312, 96, 300);
        skirt.cubicTo(102, 270, 112, 230, 127, kWaistY);
        skirt.closeSubpath();
        fillShape(p, skirt, tone);
        paintPattern(p, skirt, look.pattern, tone, 14);
        p.save();
        p.setClipPath(skirt);
        for (int i = -3; i <= 3; ++i)
            if (look.pleats || i % 2 != 0)
                strokeLine(p, QPointF(150 + i * 6, kWaistY + 6), QPointF(150 + i * 15, 312), tone.seam(), 1.3);
        p.restore();
        fillShape(p, polygon({{127, kWaistY - 2}, {173, kWaistY - 2}, {174, kWaistY + 8}, {126, kWaistY + 8}}), tone.shade(), tone.outline(), 1.2);
        return;
    }
    double hemY = kAnkleY - 4, outer = 19, inner = 6;
    if (key == u"shorts")
        hemY = 262, outer = 34, inner = 4;
    else if (key == u"wideleg")
        outer = 40, inner = 3;
    else if (key == u"jeans")
        outer = 18, inner = 7;
    QPainterPath legs;
    for (const double side : {-1.0, 1.0}) {
        const auto x = [side](double dx) { return 150 + side * dx; };
        legs.addPath(polygon({{x(0), kWaistY}, {x(23), kWaistY}, {x(32), kHipY}, {x(outer), hemY}, {x(inner), hemY}, {x(1), 238}}));
    }
    legs = legs.simplified();
    fillShape(p, legs, tone);
    const QColor thread = key == u"jeans" ? gold() : tone.seam();
    fillShape(p, polygon({{127, kWaistY - 2}, {173, kWaistY - 2}, {173, kWaistY + 7}, {127, kWaistY + 7}}), tone.shade(), tone.outline(), 1.2);
    strokeLine(p, QPointF(152, kWaistY + 7), QPointF(152, 226), thread, 1.2, key == u"jeans" ? Qt::DashLine : Qt::SolidLine);
    if (key == u"jeans")
        for (const double side : {-1.0, 1.0}) {
            QPainterPath pocket(QPointF(150 + side * 24, kWaistY + 8));
            pocket.quadTo(150 + side * 22, kWaistY + 24, 150 + side * 12, kWaistY + 8);
            strokeLine(p, pocket, thread, 1.2, Qt::DashLine);
        }
    else if (key != u"shorts")
        for (const double side : {-1.0, 1.0})
            strokeLine(p, QPointF(150 + side * 16, 230), QPointF(150 + side * (outer + inner) / 2, hemY), tone.seam(), 1.1);
}

void paintFigureShoes(QPainter& p, const QString& key, const Tone& tone, const QColor& skin)
{
    for (const double side : {-1.0, 1.0}) {
        const auto x = [side](double dx) { return 150 + side * dx; };
        const double foot = 150 + side * 13;
        if (key == u"boots") {
            fillShape(p, polygon({{x(4), 318}, {x(24), 318}, {x(20), 404}, {x(24), 412}, {x(2), 414}, {x(5), 404}}), tone);
            fillShape(p, polygon({{x(3), 314}, {x(25), 314}, {x(24), 322}, {x(4), 322}}), tone.shade(), tone.outline(), 1);
        } else if (key == u"sneakers") {
            QPainterPath shoe;
            shoe.addRoundedRect(QRectF(foot - 11, 398, 22, 16), 7, 7);
            fillShape(p, shoe, tone);
            fillShape(p, polygon({{foot - 12, 410}, {foot + 12, 410}, {foot + 12, 416}, {foot - 12, 416}}), QColor(0xF6, 0xF5, 0xF1),
                      QColor(0x9A, 0x96, 0x90), 1);
            strokeLine(p, QPointF(foot - 4, 402), QPointF(foot + 4, 402), QColor(0xF6, 0xF5, 0xF1), 1.5);
        } else if (key == u"heels") {
            fillShape(p, polygon({{foot - 8, 400}, {foot + 8, 400}, {foot + 6, 414}, {foot, 420}, {foot - 6, 414}}), tone);
            strokeLine(p, QPointF(x(18), 404), QPointF(x(20), 418), tone.outline(), 2.5);
        } else if (key == u"sandals") {
            fillShape(p, polygon({{foot - 7, 398}, {foot + 7, 398}, {foot + 8, 414}, {foot - 8, 414}}), skin, skin.darker(130), 1);
            strokeLine(p, QPointF(foot - 8, 398), QPointF(foot + 8, 398), tone.fill(), 3);
            strokeLine(p, QPointF(foot - 8, 406), QPointF(foot + 8, 406), tone.fill(), 3);
            strokeLine(p, QPointF(foot - 9, 415), QPointF(foot + 9, 415), tone.outline(), 2.5);
        } else {
            QPainterPath shoe;
            shoe.addRoundedRect(QRectF(foot - 9, 402, 18, 12), 6, 6);
            fillShape(p, shoe, tone);
        }
    }
}

// The bag she carries; a backpack is drawn twice, its body behind her
// (`behind`) and its straps over her shoulders.
void paintFigureBag(QPainter& p, const QString& key, const Tone& tone, bool behind = false)
{
    const QColor metal = gold();
    if (key == u"handbag") {
        QPainterPath handle(QPointF(186, 236));
        handle.cubicTo(186, 214, 212, 214, 212, 236);
        strokeLine(p, handle, tone.outline(), 4);
        fillShape(p, polygon({{184, 238}, {214, 238}, {220, 276}, {178, 276}}), tone);
        fillShape(p, polygon({{184, 238}, {214, 238}, {215, 250}, {199, 256}, {183, 250}}), tone.shade(), tone.outline(), 1.2);
        dot(p, {199, 254}, 2.5, metal);
    } else if (key == u"shoulderbag") {
        QPainterPath strap(QPointF(130, 102));
        strap.cubicTo(150, 150, 176, 190, 196, 226);
        strokeLine(p, strap, tone.outline(), 4);
        QPainterPath bag;
        bag.addRoundedRect(QRectF(182, 220, 36, 28), 8, 8);
        fillShape(p, bag, tone);
        fillShape(p, polygon({{182, 228}, {218, 228}, {218, 238}, {200, 244}, {182, 238}}), tone.shade(), tone.outline(), 1.2);
        dot(p, {200, 241}, 2.4, metal);
    } else if (key == u"backpack" && behind) {
        QPainterPath body;
        body.addRoundedRect(QRectF(170, 112, 34, 96), 12, 12);
        fillShape(p, body, tone);
    } else if (key == u"backpack") {
        for (const double side : {-1.0, 1.0})
            strokeLine(p, QPointF(150 + side * 19, 100), QPointF(150 + side * 24, 176), tone.outline(), 5.5);
        for (const double side : {-1.0, 1.0})
            strokeLine(p, QPointF(150 + side * 19, 100), QPointF(150 + side * 24, 176), tone.fill(), 3.5);
    } else {
        // A clutch held in the hand.
        fillShape(p, polygon({{176, 232}, {220, 232}, {220, 256}, {176, 256}}), tone);
        fillShape(p, polygon({{176, 232}, {220, 232}, {198, 248}}), tone.shade(), tone.outline(), 1.2);
        dot(p, {198, 247}, 2.2, metal);
    }
}

struct Looks {
    QColor skin, hair;
    int hairStyle = 0;
};

void paintHead(QPainter& p, const Looks& looks)
{
    dot(p, {150, 58}, 0, looks.skin);
    p.setPen(Qt::NoPen);
    p.setBrush(looks.skin);
    p.drawEllipse(QPointF(150, 60), 19, 22);
    p.setBrush(looks.hair);
    QPainterPath fringe;
    fringe.moveTo(130, 62);
    fringe.cubicTo(126, 34, 146, 32, 152, 34);
    fringe.cubicTo(170, 34, 178, 46, 171, 64);
    fringe.cubicTo(164, 50, 150, 46, 140, 50);
    fringe.quadTo(134, 54, 130, 62);
    fringe.closeSubpath();
    p.drawPath(fringe);
    if (looks.hairStyle == 1)
        p.drawEllipse(QPointF(150, 32), 11, 10); // a bun
    p.setBrush(QColor(0x3A, 0x2A, 0x2A));
    p.drawEllipse(QPointF(142, 63), 2.2, 2.6);
    p.drawEllipse(QPointF(158, 63), 2.2, 2.6);
    p.setBrush(QColor(0xE8, 0x8A, 0x8A, 80));
    p.drawEllipse(QPointF(138, 70), 4.5, 3);
    p.drawEllipse(QPointF(162, 70), 4.5, 3);
    QPainterPath mouth(QPointF(145, 73));
    mouth.quadTo(150, 77, 155, 73);
    strokeLine(p, mouth, QColor(0xB5, 0x54, 0x5C), 1.8);
}

void paintFigureAccessory(QPainter& p, const QString& key, const Tone& tone)
{
    if (key == u"hat") {
        QPainterPath brim;
        brim.addEllipse(QPointF(150, 44), 44, 9);
        fillShape(p, brim, tone);
        QPainterPath crown;
        crown.moveTo(128, 44);
        crown.cubicTo(126, 16, 174, 16, 172, 44);
        crown.closeSubpath();
        fillShape(p, crown, tone);
        fillShape(p, polygon({{128, 38}, {172, 38}, {172, 44}, {128, 44}}), tone.lining(), tone.outline(), 1);
    } else if (key == u"scarf") {
        QPainterPath wrap;
        wrap.moveTo(134, 88);
        wrap.quadTo(150, 104, 166, 88);
        wrap.lineTo(170, 100);
        wrap.quadTo(150, 118, 130, 100);
        wrap.closeSubpath();
        fillShape(p, wrap, tone);
        fillShape(p, polygon({{156, 104}, {168, 100}, {172, 170}, {160, 172}}), tone);
        for (double x = 161; x < 172; x += 3)
            strokeLine(p, QPointF(x, 172), QPointF(x, 180), tone.fill(), 1.5);
    } else if (key == u"necklace") {
        QPainterPath chain(QPointF(140, 94));
        chain.quadTo(150, 128, 160, 94);
        strokeLine(p, chain, gold(), 1.4);
        QPainterPath drop;
        drop.addEllipse(QPointF(150, 116), 3.5, 4.5);
        fillShape(p, drop, tone.fill(), gold().darker(130), 1);
    } else if (key == u"earrings") {
        for (const double side : {-1.0, 1.0}) {
            strokeLine(p, QPointF(150 + side * 19, 66), QPointF(150 + side * 19, 74), gold(), 1.2);
            QPainterPath drop;
            drop.addEllipse(QPointF(150 + side * 19, 78), 3, 4.5);
            fillShape(p, drop, tone.fill(), gold().darker(130), 1);
        }
    } else if (key == u"sunglasses") {
        for (const double side : {-1.0, 1.0}) {
            QPainterPath lens;
            lens.addRoundedRect(QRectF(150 + side * 8.5 - 8, 57, 16, 11), 4, 4);
            fillShape(p, lens, QColor(0x34, 0x30, 0x38), tone.fill(), 2);
        }
        strokeLine(p, QPointF(148, 60), QPointF(152, 60), tone.fill(), 2);
    } else if (key == u"belt") {
        fillShape(p, polygon({{126, kWaistY - 3}, {174, kWaistY - 3}, {174, kWaistY + 6}, {126, kWaistY + 6}}), tone);
        p.setPen(linePen(QColor(0xB8, 0xB8, 0xBC), 2));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(145, kWaistY - 4, 10, 11));
    }
}

} // namespace

const QStringList& garmentKeys()
{
    static const QStringList keys{
        QStringLiteral("dress"),    QStringLiteral("skirt"),      QStringLiteral("tshirt"),      QStringLiteral("shirt"),
        QStringLiteral("blouse"),   QStringLiteral("knit"),       QStringLiteral("sweater"),     QStringLiteral("cardigan"),
        QStringLiteral("coat"),     QStringLiteral("jacket"),     QStringLiteral("hoodie"),      QStringLiteral("trousers"),
        QStringLiteral("jeans"),    QStringLiteral("shorts"),     QStringLiteral("wideleg"),     QStringLiteral("heels"),
        QStringLiteral("sneakers"), QStringLiteral("boots"),      QStringLiteral("flats"),       QStringLiteral("sandals"),
        QStringLiteral("handbag"),  QStringLiteral("shoulderbag"), QStringLiteral("backpack"),   QStringLiteral("clutch"),
        QStringLiteral("hat"),      QStringLiteral("scarf"),      QStringLiteral("necklace"),    QStringLiteral("earrings"),
        QStringLiteral("sunglasses"), QStringLiteral("belt"),
    };
    return keys;
}

void paintGarment(QPainter& p, const QString& lookedKey, const QColor& colour)
{
    const Tone tone{colour};
    const GarmentLook look = garmentLook(lookedKey);
    const QString& key = look.kind;
    const auto found = keyTable().constFind(key);
    if (found == keyTable().constEnd()) {
        paintPlainGarment(p, tone);
        return;
    }
    // A soft shadow where the garment rests.
    double ground = 380;
    if (found->place == Place::Shoes)
        ground = 334;
    else if (found->place == Place::Bag)
        ground = key == u"clutch" ? 300 : 346;
    else if (found->place == Place::Accessory)
        ground = key == u"hat" ? 292 : key == u"scarf" ? 352 : 0;
    if (ground > 0) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 24));
        p.drawEllipse(QPointF(150, ground), 100, 9);
    }
    switch (found->place) {
    case Place::Top:
    case Place::Outer:
        paintTop(p, topCut(key), tone);
        return;
    case Place::Dress:
        paintDress(p, tone, look);
        return;
    case Place::Bottom:
        if (key == u"skirt")
            paintSkirt(p, tone, look);
        else
            paintTrousers(p, tone, key == u"jeans" ? Leg::Slim : key == u"wideleg" ? Leg::Wide : key == u"shorts" ? Leg::Short : Leg::Straight,
                          key == u"jeans");
        return;
    case Place::Shoes:
        paintShoes(p, key, tone, look);
        return;
    case Place::Bag:
        paintBag(p, key, tone, look);
        return;
    case Place::Accessory:
        paintAccessory(p, key, tone);
        return;
    }
}

void paintDressedFigure(QPainter& p, const QList<Garment>& garments, quint32 looksSeed)
{
    static const QColor skins[] = {QColor(0xF6, 0xD9, 0xC6), QColor(0xEF, 0xC6, 0xA8), QColor(0xE3, 0xB1, 0x8E),
                                   QColor(0xCF, 0x96, 0x72), QColor(0xF3, 0xCF, 0xB9)};
    static const QColor hairs[] = {QColor(0x2B, 0x1E, 0x1A), QColor(0x4A, 0x31, 0x24), QColor(0x6B, 0x43, 0x31),
                                   QColor(0x22, 0x1D, 0x28), QColor(0x8A, 0x5A, 0x3B)};
    const Looks looks{skins[looksSeed % 5], hairs[(looksSeed / 5) % 5], int((looksSeed / 25) % 2)};

    // What she wears where, the first of each place counting (accessories all).
    // Each garment by its kind, its look (a pattern, pleats) kept aside.
    QHash<Place, Garment> worn;
    QHash<Place, GarmentLook> lookOf;
    QList<Garment> accessories;
    for (const Garment& lookedGarment : garments) {
        const GarmentLook look = garmentLook(lookedGarment.key);
        const Garment garment{look.kind, lookedGarment.colour};
        const auto found = keyTable().constFind(garment.key);
        if (found == keyTable().constEnd())
            continue;
        if (found->place == Place::Accessory) {
            if (accessories.size() < 6)
                accessories.append(garment);
        } else if (!worn.contains(found->place)) {
            worn.insert(found->place, garment);
            lookOf.insert(found->place, look);
        }
    }
    const bool dress = worn.contains(Place::Dress);
    if (!dress && !worn.contains(Place::Top))
        worn.insert(Place::Top, {QStringLiteral("tshirt"), QColor(0xF4, 0xF2, 0xEE)});
    if (!dress && !worn.contains(Place::Bottom))
        worn.insert(Place::Bottom, {QStringLiteral("trousers"), QColor(0x3A, 0x3D, 0x48)});
    if (!worn.contains(Place::Shoes))
        worn.insert(Place::Shoes, {QStringLiteral("flats"), QColor(0x5A, 0x48, 0x40)});
    const auto has = [&](const QString& key) {
        for (const Garment& g : accessories)
            if (g.key == key)
                return true;
        return false;
    };

    // Shadow, hair behind, legs, arms and neck.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 28));
    p.drawEllipse(QPointF(150, 418), 58, 7);
    if (looks.hairStyle == 0) {
        p.setBrush(looks.hair);
        p.drawRoundedRect(QRectF(129, 40, 42, 76), 20, 20);
    }
    for (const double side : {-1.0, 1.0}) {
        fillShape(p, legPath(side), looks.skin, looks.skin.darker(118), 1);
        strokeLine(p, armPath(side), looks.skin.darker(118), 12);
        strokeLine(p, armPath(side), looks.skin, 10);
        dot(p, armPath(side).pointAtPercent(1) + QPointF(0, 6), 6, looks.skin, looks.skin.darker(118));
    }
    fillShape(p, polygon({{143, 76}, {157, 76}, {158, 100}, {142, 100}}), looks.skin.darker(104), looks.skin.darker(118), 0);
    fillShape(p, torsoTop(27, 21, kHipY - 4, 28, 14), looks.skin, looks.skin.darker(118), 1);

    const auto tone = [](const Garment& g) { return Tone{g.colour}; };
    if (worn.contains(Place::Bag) && worn[Place::Bag].key == u"backpack")
        paintFigureBag(p, QStringLiteral("backpack"), tone(worn[Place::Bag]), true);
    paintFigureShoes(p, worn[Place::Shoes].key, tone(worn[Place::Shoes]), looks.skin);
    if (worn.contains(Place::Bottom) && !dress) {
        const Garment& bottom = worn[Place::Bottom];
        paintFigureBottom(p, bottom.key, tone(bottom), lookOf.value(Place::Bottom));
    }
    if (dress)
        paintFigureDress(p, tone(worn[Place::Dress]), lookOf.value(Place::Dress));
    if (worn.contains(Place::Top) && (!dress || worn[Place::Top].key != QStringLiteral("tshirt"))) {
        const Garment& top = worn[Place::Top];
        const bool tucked = worn.contains(Place::Bottom) && (worn[Place::Bottom].key == u"skirt" || worn[Place::Bottom].key == u"wideleg")
            && top.key != u"hoodie" && top.key != u"sweater";
        if (!dress)
            paintFigureTop(p, top.key, tone(top), tucked);
    }
    if (has(QStringLiteral("belt")))
        for (const Garment& g : accessories)
            if (g.key == u"belt")
                paintFigureAccessory(p, g.key, tone(g));
    if (worn.contains(Place::Outer))
        paintFigureOuter(p, worn[Place::Outer].key, tone(worn[Place::Outer]));
    for (const Garment& g : accessories)
        if (g.key == u"scarf" || g.key == u"necklace")
            paintFigureAccessory(p, g.key, tone(g));
    paintHead(p, looks);
    for (const Garment& g : accessories)
        if (g.key == u"earrings" || g.key == u"sunglasses" || g.key == u"hat")
            paintFigureAccessory(p, g.key, tone(g));
    if (worn.contains(Place::Bag) && worn[Place::Bag].key != u"backpack")
        paintFigureBag(p, worn[Place::Bag].key, tone(worn[Place::Bag]));
    if (worn.contains(Place::Bag) && worn[Place::Bag].key == u"backpack")
        paintFigureBag(p, QStringLiteral("backpack"), tone(worn[Place::Bag]));
}

} // namespace demo
