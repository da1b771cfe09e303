/*
 * Draws simple vector illustrations for picture paths and returns them as JPEG bytes. Every colour
 * and shape choice comes from the SHA-1 of the path, so a given path always has the same look.
 * pictureKindFor picks a kind from the reply key, the record and the path. pictureSize and
 * thumbnailSize turn a thumbnail query into a pixel size. drawPicture paints a background, fits a
 * 300x400 or 300x300 design into the image through paintFitted, and encodes the result. The paint
 * helpers draw in fixed design coordinates and only read Look; they share one QPainter, so each
 * one sets the pen and brush it needs before drawing.
 */
#include "picture_maker.h"

#include <QBuffer>
#include <QColor>
#include <QCryptographicHash>
#include <QImage>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace demo {

namespace {

// Upper bound in pixels for either side; thumbnailSize clamps every side it returns into 1...2048.
constexpr int kMaxSide = 2048;

// Everything a picture's look is chosen from: 20 bytes of the address's hash.
struct Look {
    // The 20 SHA-1 bytes. at() wraps the index by the byte count, so at(21) would read byte 1.
    QByteArray bits;
    int at(int i) const { return quint8(bits.at(i % bits.size())); }

    // Two bytes give a 0...65535 number folded onto the colour wheel: bytes 0x01 and 0x2C give 256
    // | 44 = 300, so hue 300.
    int hue() const { return ((at(0) << 8) | at(1)) % 360; }
    // Each colour reads its own bytes (main 2–3, second 4–6, accent 7–9, background 10–11), so
    // saturation and value vary apart while hue ties the palette together. For example, second
    // always sits 150 to 209 degrees round the wheel from main.
    QColor main() const { return QColor::fromHsv(hue(), 90 + at(2) % 60, 210 + at(3) % 35); }
    QColor second() const { return QColor::fromHsv((hue() + 150 + at(4) % 60) % 360, 45 + at(5) % 55, 232 + at(6) % 20); }
    QColor accent() const { return QColor::fromHsv((hue() + 25 + at(7) % 40) % 360, 140 + at(8) % 60, 120 + at(9) % 60); }
    // Saturation stays within 14...31 and value is fixed at 250, so the background is always a
    // near-white tint.
    QColor background() const { return QColor::fromHsv((hue() + 190 + at(10) % 50) % 360, 14 + at(11) % 18, 250); }
    QColor skin() const
    {
        // Chosen by byte 12 modulo 5 from this fixed table; hair below uses byte 13 modulo 6 the
        // same way.
        static const QColor tones[] = {QColor(0xF6, 0xD9, 0xC6), QColor(0xEF, 0xC6, 0xA8), QColor(0xE3, 0xB1, 0x8E),
                                       QColor(0xCF, 0x96, 0x72), QColor(0xF3, 0xCF, 0xB9)};
        return tones[at(12) % 5];
    }
    QColor hair() const
    {
        static const QColor tones[] = {QColor(0x2B, 0x1E, 0x1A), QColor(0x4A, 0x31, 0x24), QColor(0x6B, 0x43, 0x31),
                                       QColor(0x22, 0x1D, 0x28), QColor(0x8A, 0x5A, 0x3B), QColor(0xB8, 0x8A, 0x52)};
        return tones[at(13) % 6];
    }
    // Style and yes/no picks read bytes 14 and up. The figure uses choices 0–3, the avatar choice
    // 1, the shoe choice 4 and paintProduct choice 5, so bytes 14–19, all inside the 20 hash
    // bytes. Shared indexes mean, for example, that the figure's hair style and the avatar's hair
    // shape come from the same byte.
    int choice(int i, int count) const { return at(14 + i) % count; }
};

Look lookFor(const QString& path)
{
    // The whole UTF-8 path is hashed, so the look depends only on the path text. Any change of
    // character gives unrelated colours and picks.
    return Look{QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Sha1)};
}

QPen roundPen(const QColor& color, double width)
{
    // Round caps and joins make the thick strokes used for limbs and handles end in rounded tips
    // instead of square ones.
    return QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// A soft vertical wash and a pale disc behind the subject.
void paintBackground(QPainter& p, const QRectF& area, const Look& look, bool disc = true)
{
    QLinearGradient wash(area.topLeft(), area.bottomLeft());
    wash.setColorAt(0, look.background());
    wash.setColorAt(1, look.background().darker(107));
    p.fillRect(area, wash);
    if (disc) {
        QColor halo = look.second();
        halo.setAlpha(90);
        // The halo's radius is 0.42 of the shorter side, e.g. 0.42 × 600 = 252 for a 600x800
        // picture.
        const double r = std::min(area.width(), area.height()) * 0.42;
        p.setPen(Qt::NoPen);
        p.setBrush(halo);
        p.drawEllipse(area.center(), r, r);
    }
}

void paintGroundShadow(QPainter& p, QPointF center, double rx, double ry, const Look& look)
{
    QColor shadow = look.background().darker(125);
    shadow.setAlpha(120);
    p.setPen(Qt::NoPen);
    p.setBrush(shadow);
    p.drawEllipse(center, rx, ry);
}

// An A-line dress with its shoulders at y 110 and its hem at y 280, centred on x 150.
QPainterPath dressShape()
{
    QPainterPath path;
    path.moveTo(124, 114);
    path.lineTo(138, 110);
    path.quadTo(150, 124, 162, 110);
    path.lineTo(176, 114);
    path.cubicTo(180, 140, 172, 160, 170, 178);
    path.cubicTo(185, 215, 200, 245, 208, 268);
    // The hem is a quadratic curve whose middle drops to y 276 (a quarter of 268, half of 284, a
    // quarter of 268), giving the skirt a rounded edge.
    path.quadTo(150, 284, 92, 268);
    path.cubicTo(100, 245, 115, 215, 130, 178);
    path.cubicTo(128, 160, 120, 140, 124, 114);
    path.closeSubpath();
    return path;
}

// The figure of an outfit picture, in a 300 x 400 box.
void paintFigure(QPainter& p, const Look& look)
{
    const QColor skin = look.skin();
    const QColor hair = look.hair();
    // Four independent picks from bytes 14–17: outfit 0 is the dress, 1 a blouse over a skirt, 2 a
    // coat; then hair style; then sleeves (0 none, 1 to the elbow, 2 to the wrist); then whether a
    // bag is carried.
    const int outfit = look.choice(0, 3);
    const int hairStyle = look.choice(1, 3);
    const int sleeves = look.choice(2, 3);
    const bool bag = look.choice(3, 2) == 0;

    // The shadow goes first so that everything after it stands on top of it.
    paintGroundShadow(p, {150, 366}, 70, 9, look);

    // Hair that falls behind the shoulders.
    p.setPen(Qt::NoPen);
    p.setBrush(hair);
    // Back hair is painted before the head and clothes, which later cover its middle.
    if (hairStyle == 0)
        p.drawRoundedRect(QRectF(124, 50, 52, 86), 24, 24);
    else if (hairStyle == 1)
        p.drawEllipse(QPointF(150, 40), 12, 11);
    else
        p.drawRoundedRect(QRectF(124, 50, 52, 48), 20, 20);

    // Legs and shoes.
    const QColor legs = outfit == 2 ? look.accent().darker(150) : skin;
    // Legs are painted before the clothes so the hem hides their tops. With the coat outfit they
    // take a darkened accent colour instead of skin.
    p.setPen(roundPen(legs, 12));
    p.drawLine(QPointF(141, 250), QPointF(138, 352));
    p.drawLine(QPointF(159, 250), QPointF(162, 352));
    p.setPen(Qt::NoPen);
    p.setBrush(look.accent());
    p.drawEllipse(QPointF(134, 357), 11, 5.5);
    p.drawEllipse(QPointF(166, 357), 11, 5.5);

    // Arms, with sleeves to the elbow, to the wrist or none.
    const QColor clothes = look.main();
    for (const double side : {-1.0, 1.0}) {
        // side mirrors each point about x 150. With side 1 the shoulder is (176,122), the elbow
        // (189,176) and the wrist (193,228).
        const QPointF shoulder(150 + side * 26, 122), elbow(150 + side * 39, 176), wrist(150 + side * 43, 228);
        QPainterPath arm(shoulder);
        arm.quadTo(elbow, wrist);
        p.setBrush(Qt::NoBrush);
        p.setPen(roundPen(skin, 11));
        p.drawPath(arm);
        p.setPen(Qt::NoPen);
        p.setBrush(skin);
        p.drawEllipse(wrist + QPointF(0, 4), 6.5, 7.5);
        if (sleeves > 0) {
            QPainterPath sleeve(shoulder);
            if (sleeves == 1)
                sleeve.lineTo(shoulder + (elbow - shoulder) * 0.6);
            else
                sleeve.quadTo(elbow, wrist - QPointF(0, 6));
            p.setBrush(Qt::NoBrush);
            // Sleeves of outfit 1 take the blouse's colour (second, darkened) rather than the
            // skirt's.
            p.setPen(roundPen(outfit == 1 ? look.second().darker(110) : clothes, 15));
            p.drawPath(sleeve);
        }
    }

    // Neck and clothes.
    p.setPen(Qt::NoPen);
    p.setBrush(skin.darker(104));
    // The neck is drawn before the clothes so the neckline covers its lower end.
    p.drawRect(QRectF(143, 84, 14, 32));
    const QPainterPath dress = dressShape();
    if (outfit == 0) {
        p.setBrush(clothes);
        p.drawPath(dress);
        p.save();
        // The clip keeps the accent waistband, a rect wider than the figure, to the dress's
        // outline.
        p.setClipPath(dress);
        p.fillRect(QRectF(80, 174, 140, 7), look.accent());
        p.restore();
    } else if (outfit == 1) {
        // A blouse over a pleated skirt.
        QPainterPath skirt;
        skirt.moveTo(130, 178);
        skirt.lineTo(170, 178);
        skirt.lineTo(198, 262);
        skirt.quadTo(150, 272, 102, 262);
        skirt.closeSubpath();
        p.setBrush(clothes);
        p.drawPath(skirt);
        p.setPen(roundPen(clothes.darker(118), 1.6));
        for (const double x : {-30.0, -15.0, 0.0, 15.0, 30.0})
            p.drawLine(QPointF(150 + x * 0.45, 182), QPointF(150 + x, 264));
        p.setPen(Qt::NoPen);
        p.setBrush(look.second());
        QPainterPath band;
        band.addRect(QRectF(80, 100, 140, 84));
        // The blouse is the dress outline cut at y 184. Painted over the skirt, whose top is at y
        // 178, it hides the skirt's waist edge.
        p.drawPath(dress.intersected(band));
    } else {
        // A long coat, open over a lighter dress.
        QPainterPath coat;
        coat.moveTo(122, 114);
        coat.lineTo(178, 114);
        coat.cubicTo(184, 160, 190, 240, 198, 302);
        coat.lineTo(102, 302);
        coat.cubicTo(110, 240, 116, 160, 122, 114);
        coat.closeSubpath();
        p.setBrush(clothes);
        p.drawPath(coat);
        QPainterPath inner;
        inner.moveTo(142, 112);
        inner.quadTo(150, 124, 158, 112);
        inner.lineTo(162, 300);
        inner.lineTo(138, 300);
        inner.closeSubpath();
        p.setBrush(look.second());
        p.drawPath(inner);
        // Two darker lines from the collar down to y 170 mark the open coat's lapels.
        p.setPen(roundPen(clothes.darker(125), 2));
        p.drawLine(QPointF(142, 112), QPointF(136, 170));
        p.drawLine(QPointF(158, 112), QPointF(164, 170));
        p.setPen(Qt::NoPen);
        p.fillRect(QRectF(112, 190, 76, 6), look.accent());
    }

    // Head and hair.
    p.setBrush(skin);
    // The head comes after the clothes so it covers the top of the neck.
    p.drawEllipse(QPointF(150, 68), 21, 23);
    p.setBrush(hair);
    QPainterPath fringe;
    fringe.moveTo(128, 70);
    fringe.cubicTo(124, 44, 144, 40, 152, 42);
    fringe.cubicTo(168, 42, 178, 54, 172, 72);
    fringe.cubicTo(164, 58, 150, 54, 140, 58);
    fringe.quadTo(134, 62, 128, 70);
    fringe.closeSubpath();
    p.drawPath(fringe);
    // Alpha 70 keeps the cheek marks translucent over the skin.
    QColor blush(0xE8, 0x8A, 0x8A, 70);
    p.setBrush(blush);
    p.drawEllipse(QPointF(140, 76), 4.5, 3);
    p.drawEllipse(QPointF(160, 76), 4.5, 3);

    // A handbag in the right hand.
    if (bag) {
        p.setBrush(Qt::NoBrush);
        p.setPen(roundPen(look.accent().darker(115), 2.5));
        // The handle spans x 186–204, just beside the right wrist at (193,228), so the bag hangs
        // from that hand.
        QPainterPath handle(QPointF(186, 240));
        handle.cubicTo(186, 226, 204, 226, 204, 240);
        p.drawPath(handle);
        p.setPen(Qt::NoPen);
        p.setBrush(look.accent());
        p.drawRoundedRect(QRectF(180, 238, 30, 24), 5, 5);
    }
}

void paintDressOnHanger(QPainter& p, const Look& look)
{
    p.setBrush(Qt::NoBrush);
    p.setPen(roundPen(QColor(0x8C, 0x8C, 0x94), 4));
    QPainterPath hook(QPointF(150, 78));
    hook.lineTo(150, 66);
    hook.cubicTo(150, 58, 162, 56, 162, 48);
    hook.cubicTo(162, 38, 146, 36, 142, 46);
    p.drawPath(hook);
    QPainterPath bar(QPointF(84, 112));
    bar.lineTo(150, 78);
    bar.lineTo(216, 112);
    p.drawPath(bar);

    // The transform maps (x,y) to (150 + 1.38(x−150), 104 + 1.38(y−110)). The shoulders at y 110
    // land at y 104, just under the hanger bar, and the hem at 280 lands near 338.6.
    const QTransform grow = QTransform::fromTranslate(150, 104).scale(1.38, 1.38).translate(-150, -110);
    const QPainterPath dress = grow.map(dressShape());
    p.setPen(Qt::NoPen);
    p.setBrush(look.main());
    p.drawPath(dress);
    p.save();
    p.setClipPath(dress);
    // The grown dress spans about x 70–230, so this 60–240 band, clipped to the dress, crosses it
    // fully at the waist.
    p.fillRect(QRectF(60, 197, 180, 10), look.accent());
    p.setPen(roundPen(look.main().darker(112), 2));
    for (const double x : {-36.0, -12.0, 12.0, 36.0})
        p.drawLine(QPointF(150 + x * 0.4, 214), QPointF(150 + x * 1.5, 330));
    p.restore();
}

void paintBlouse(QPainter& p, const Look& look)
{
    QPainterPath shirt;
    shirt.moveTo(126, 108);
    shirt.quadTo(150, 132, 174, 108);
    shirt.lineTo(214, 122);
    shirt.lineTo(254, 190);
    shirt.lineTo(224, 206);
    shirt.lineTo(206, 178);
    shirt.lineTo(208, 318);
    shirt.quadTo(150, 326, 92, 318);
    shirt.lineTo(94, 178);
    shirt.lineTo(76, 206);
    shirt.lineTo(46, 190);
    shirt.lineTo(86, 122);
    shirt.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(look.main());
    p.drawPath(shirt);
    // Collar and buttons.
    p.setBrush(look.second());
    QPainterPath collar(QPointF(126, 108));
    collar.quadTo(150, 132, 174, 108);
    collar.lineTo(180, 112);
    collar.quadTo(150, 148, 120, 112);
    collar.closeSubpath();
    p.drawPath(collar);
    p.setBrush(look.accent());
    // Four buttons at y 150, 190, 230 and 270 down the front.
    for (int i = 0; i < 4; ++i)
        p.drawEllipse(QPointF(150, 150 + i * 40), 4, 4);
    p.setPen(roundPen(look.main().darker(115), 2));
    p.drawLine(QPointF(206, 178), QPointF(204, 150));
    p.drawLine(QPointF(94, 178), QPointF(96, 150));
}

void paintHandbag(QPainter& p, const Look& look)
{
    p.setBrush(Qt::NoBrush);
    p.setPen(roundPen(look.accent(), 11));
    QPainterPath handle(QPointF(112, 176));
    handle.cubicTo(112, 98, 188, 98, 188, 176);
    p.drawPath(handle);

    p.setPen(Qt::NoPen);
    p.setBrush(look.main());
    QPainterPath body;
    body.addRoundedRect(QRectF(68, 168, 164, 152), 20, 20);
    p.drawPath(body);
    QPainterPath flap;
    flap.moveTo(68, 190);
    flap.quadTo(68, 168, 90, 168);
    flap.lineTo(210, 168);
    flap.quadTo(232, 168, 232, 190);
    flap.lineTo(232, 226);
    flap.quadTo(150, 268, 68, 226);
    flap.closeSubpath();
    p.setBrush(look.main().darker(112));
    p.drawPath(flap);
    // A dashed, lighter pen draws the flap's stitching along its lower curve.
    QPen stitch(look.main().lighter(125), 1.6, Qt::DashLine, Qt::RoundCap);
    p.setBrush(Qt::NoBrush);
    p.setPen(stitch);
    QPainterPath seam(QPointF(78, 222));
    seam.quadTo(150, 258, 222, 222);
    p.drawPath(seam);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xD9, 0xB3, 0x5B));
    p.drawEllipse(QPointF(150, 244), 9, 9);
}

void paintShoe(QPainter& p, const Look& look)
{
    QPainterPath upper;
    upper.moveTo(48, 300);
    upper.cubicTo(44, 282, 60, 270, 85, 268);
    upper.cubicTo(110, 266, 135, 268, 150, 264);
    upper.cubicTo(180, 258, 205, 240, 226, 205);
    upper.lineTo(238, 203);
    upper.cubicTo(244, 225, 242, 245, 236, 262);
    upper.cubicTo(200, 280, 160, 306, 112, 308);
    upper.lineTo(60, 308);
    upper.quadTo(48, 308, 48, 300);
    upper.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(look.main());
    p.drawPath(upper);

    // The inside of the shoe, seen through its opening.
    QPainterPath inside(QPointF(150, 264));
    inside.cubicTo(180, 258, 205, 240, 226, 205);
    inside.lineTo(232, 210);
    inside.cubicTo(214, 248, 188, 270, 150, 270);
    inside.closeSubpath();
    p.setBrush(look.second());
    p.drawPath(inside);

    // Heel and sole.
    QPainterPath heel;
    heel.moveTo(214, 272);
    heel.lineTo(237, 258);
    heel.lineTo(233, 334);
    heel.lineTo(224, 334);
    heel.closeSubpath();
    p.setBrush(look.accent());
    p.drawPath(heel);
    p.setBrush(Qt::NoBrush);
    p.setPen(roundPen(look.accent(), 4));
    QPainterPath sole(QPointF(56, 308));
    sole.lineTo(112, 308);
    sole.cubicTo(160, 306, 200, 280, 236, 262);
    p.drawPath(sole);

    // Byte 18 decides whether the shoe gets the accent bow.
    if (look.choice(4, 2) == 0) {
        p.setPen(Qt::NoPen);
        p.setBrush(look.accent());
        p.drawEllipse(QPointF(96, 268), 11, 6);
        p.drawEllipse(QPointF(116, 268), 11, 6);
        p.drawEllipse(QPointF(106, 268), 5, 5);
    }
    // The shoe paints its own flatter shadow last, under the heel tip at y 334.
    paintGroundShadow(p, {150, 338}, 100, 6, look);
}

// A garment, a bag or a shoe, in a 300 x 400 box; the path may name which.
void paintProduct(QPainter& p, const Look& look, const QString& path)
{
    const QString lower = path.toLower();
    // Byte 19 picks among dress, blouse, bag and shoe unless the lower-cased path names one.
    // "shoe" is tested first, so a path holding both words gives a shoe, and "handbag" matches
    // "bag".
    int which = look.choice(5, 4);
    if (lower.contains(u"shoe"))
        which = 3;
    else if (lower.contains(u"bag"))
        which = 2;
    // The shoe draws its own shadow, so none is drawn here for it. The bag's shadow sits higher,
    // at y 326, just under its body, which ends at y 320.
    if (which != 3)
        paintGroundShadow(p, {150, which == 2 ? 326.0 : 352.0}, 80, 8, look);
    switch (which) {
    case 0:
        paintDressOnHanger(p, look);
        break;
    case 1:
        paintBlouse(p, look);
        break;
    case 2:
        paintHandbag(p, look);
        break;
    default:
        paintShoe(p, look);
        break;
    }
}

// A round-faced portrait in a 300 x 300 box.
void paintAvatar(QPainter& p, const Look& look)
{
    const QColor skin = look.skin();
    const QColor hair = look.hair();
    p.setPen(Qt::NoPen);
    p.setBrush(hair);
    if (look.choice(1, 2) == 0)
        p.drawRoundedRect(QRectF(74, 70, 152, 196), 70, 70);
    else
        p.drawEllipse(QPointF(150, 132), 80, 84);

    p.setBrush(look.main());
    p.drawEllipse(QPointF(150, 338), 118, 100);
    p.setBrush(skin.darker(106));
    p.drawRect(QRectF(133, 178, 34, 64));
    QPainterPath neckline(QPointF(128, 240));
    neckline.lineTo(172, 240);
    neckline.lineTo(150, 266);
    neckline.closeSubpath();
    p.drawPath(neckline);

    p.setBrush(skin);
    p.drawEllipse(QPointF(150, 142), 60, 64);
    p.setBrush(hair);
    QPainterPath fringe(QPointF(90, 146));
    fringe.cubicTo(82, 86, 120, 66, 154, 68);
    fringe.cubicTo(192, 68, 218, 94, 210, 148);
    fringe.cubicTo(200, 118, 182, 102, 164, 98);
    fringe.cubicTo(144, 116, 116, 124, 90, 146);
    fringe.closeSubpath();
    p.drawPath(fringe);

    p.setBrush(QColor(0x3A, 0x2A, 0x2A));
    p.drawEllipse(QPointF(127, 152), 6, 7);
    p.drawEllipse(QPointF(173, 152), 6, 7);
    p.setBrush(QColor(0xE8, 0x80, 0x86, 90));
    p.drawEllipse(QPointF(113, 174), 11, 7);
    p.drawEllipse(QPointF(187, 174), 11, 7);
    p.setBrush(Qt::NoBrush);
    p.setPen(roundPen(QColor(0xB5, 0x54, 0x5C), 4));
    QPainterPath smile(QPointF(138, 180));
    smile.quadTo(150, 192, 162, 180);
    p.drawPath(smile);
}

// Draws the picture designed in a box of `design` points, fitted and centred.
template <class Paint> void paintFitted(QPainter& p, const QRectF& area, QSizeF design, Paint paint)
{
    // The smaller ratio fits the whole design and the leftover space is split evenly. A 320x294.4
    // area with a 300x400 design gives scale 0.736, a 220.8-wide drawing, and 49.6 points of
    // margin each side.
    const double scale = std::min(area.width() / design.width(), area.height() / design.height());
    p.save();
    p.translate(area.x() + (area.width() - design.width() * scale) / 2,
                area.y() + (area.height() - design.height() * scale) / 2);
    p.scale(scale, scale);
    paint();
    p.restore();
}

// Sizes in pixels used when a query sets none. Outfit falls through to 640x853, about 3:4.
QSizeF naturalSize(PictureKind kind)
{
    switch (kind) {
    case PictureKind::Avatar:
        return {200, 200};
    case PictureKind::Product:
        return {600, 800};
    case PictureKind::Banner:
        return {640, 320};
    case PictureKind::Outfit:
        break;
    }
    return {640, 853};
}

// The match is case-sensitive, so callers lower-case the text first.
bool containsAny(const QString& text, std::initializer_list<const char16_t*> words)
{
    for (const char16_t* word : words)
        if (text.contains(QStringView(word)))
            return true;
    return false;
}

} // namespace

// The key decides first, then being in a goods record, then words in the path; anything unmatched
// is an outfit. "/img/goods/1.jpg" with no key reaches the goods word and becomes a product.
PictureKind pictureKindFor(const QString& path, const QString& key, bool inGoods)
{
    const QString name = key.toLower();
    const QString lower = path.toLower();
    // Portrait words in the key win even over inGoods, so an "avatar" field on a product record
    // still draws a portrait.
    if (containsAny(name, {u"avatar", u"head", u"portrait", u"userpic", u"face"}))
        return PictureKind::Avatar;
    if (containsAny(name, {u"background", u"banner", u"cover", u"advert"}))
        return PictureKind::Banner;
    if (inGoods)
        return PictureKind::Product;
    // Path words are tested only when neither the key nor the record decided.
    if (containsAny(lower, {u"avatar", u"/head", u"/portrait"}))
        return PictureKind::Avatar;
    if (containsAny(lower, {u"/ad/", u"banner", u"/background"}))
        return PictureKind::Banner;
    if (containsAny(lower, {u"goods", u"/brand", u"/product", u"/item", u"/shop", u"shoe", u"bag"}))
        return PictureKind::Product;
    return PictureKind::Outfit;
}

QSize pictureSize(PictureKind kind, const QString& query)
{
    return thumbnailSize(naturalSize(kind).toSize(), query);
}

QSize thumbnailSize(QSize natural, const QString& query)
{
    // Height over width, so one given side fixes the other in the kind's proportions: 4/3 for a
    // product.
    const double aspect = double(natural.height()) / natural.width();
    double width = natural.width(), height = natural.height();
    // Captures optional width and height digits (up to six each), with an optional "x" between
    // them and optional "!" marks. "thumbnail/300" gives w "300", "x200" gives only h, "300x200"
    // gives both.
    static const QRegularExpression thumbnail(QStringLiteral("thumbnail/!?(\\d{0,6})x?!?(\\d{0,6})"));
    const QRegularExpressionMatch match = thumbnail.match(query);
    if (match.hasMatch()) {
        const QString w = match.captured(1), h = match.captured(2);
        // An "x" in the match tells "300x200" from "300" followed by other digits; "300x" with no
        // height still takes the width-only branch.
        const bool hasX = match.captured(0).contains(u'x');
        if (!w.isEmpty() && (!hasX || h.isEmpty())) {
            width = w.toDouble();
            // Width only: a product asked at 300 becomes 300 × 4/3 = 400 high.
            height = width * aspect;
        } else if (w.isEmpty() && !h.isEmpty()) {
            height = h.toDouble();
            // Height only: a product asked at 200 high becomes 200 / (4/3) = 150 wide. A match
            // with neither number keeps the natural size.
            width = height / aspect;
        } else if (!w.isEmpty() && !h.isEmpty()) {
            width = w.toDouble();
            height = h.toDouble();
        }
    }
    // Capping at 1e6 before rounding keeps the int conversion in range when a side is derived
    // (999999 high on a 2:1 kind would ask near 2e6 wide). The clamp then turns 0 into 1 and large
    // sizes into 2048.
    const auto side = [](double v) { return std::clamp(int(std::lround(std::min(v, 1e6))), 1, kMaxSide); };
    return QSize(side(width), side(height));
}

QByteArray drawPicture(const QString& path, PictureKind kind, QSize size)
{
    const Look look = lookFor(path);
    // A new QImage's pixels are not initialised, so every kind below fills the whole area before
    // drawing.
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF area(QPointF(0, 0), QSizeF(size));
    switch (kind) {
    case PictureKind::Outfit:
        paintBackground(p, area, look);
        paintFitted(p, area, {300, 400}, [&] { paintFigure(p, look); });
        break;
    case PictureKind::Product:
        paintBackground(p, area, look);
        paintFitted(p, area, {300, 400}, [&] { paintProduct(p, look, path); });
        break;
    case PictureKind::Avatar: {
        // The portrait's flat backdrop uses the hue opposite the palette's.
        QColor back = QColor::fromHsv((look.hue() + 180) % 360, 55, 236);
        p.fillRect(area, back);
        paintFitted(p, area, {300, 300}, [&] { paintAvatar(p, look); });
        break;
    }
    case PictureKind::Banner: {
        // The single central disc is turned off; each half gets its own halo below, behind the
        // figure and the product.
        paintBackground(p, area, look, false);
        const QRectF left(area.x(), area.y(), area.width() / 2, area.height());
        const QRectF right(area.center().x(), area.y(), area.width() / 2, area.height());
        QColor halo = look.second();
        halo.setAlpha(90);
        p.setPen(Qt::NoPen);
        p.setBrush(halo);
        for (const QRectF& half : {left, right}) {
            const double r = std::min(half.width(), half.height()) * 0.42;
            p.drawEllipse(half.center(), r, r);
        }
        // Each half loses 4% of the height at top and bottom, so the designs never touch the
        // edges.
        paintFitted(p, left.adjusted(0, area.height() * 0.04, 0, -area.height() * 0.04), {300, 400},
                    [&] { paintFigure(p, look); });
        paintFitted(p, right.adjusted(0, area.height() * 0.04, 0, -area.height() * 0.04), {300, 400},
                    [&] { paintProduct(p, look, path); });
        break;
    }
    }
    // The painter must be finished before the image is handed to the writer.
    p.end();

    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    // Quality 85 on the writer's 0–100 scale.
    writer.setQuality(85);
    writer.write(image);
    return jpeg;
}

} // namespace demo
