// The pictures of the addresses that say what they show (picture_address.h),
// apart from picture_maker.cpp so that its other pictures can be drawn alone.

#include "cards.h"
#include "garments.h"
#include "picture_maker.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QImage>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QPolygonF>
#include <QRadialGradient>

#include <algorithm>

namespace demo {

namespace {

// Draws the picture designed in a box of `design` points, fitted and centred.
template <class Paint> void paintInto(QPainter& p, const QRectF& area, QSizeF design, Paint paint)
{
    const double scale = std::min(area.width() / design.width(), area.height() / design.height());
    p.save();
    p.translate(area.x() + (area.width() - design.width() * scale) / 2, area.y() + (area.height() - design.height() * scale) / 2);
    p.scale(scale, scale);
    paint();
    p.restore();
}

// A show's hall behind a look: dark, the lit catwalk running from the back
// to the front, the spotlight where the model walks, the rows of guests
// along both sides with a camera flash here and there.
void paintRunway(QPainter& p, const QRectF& area, quint32 seed)
{
    const double w = area.width(), h = area.height();
    QLinearGradient hall(area.topLeft(), area.bottomLeft());
    hall.setColorAt(0, QColor(0x16, 0x15, 0x1b));
    hall.setColorAt(1, QColor(0x2a, 0x27, 0x2f));
    p.fillRect(area, hall);
    QLinearGradient floor(QPointF(0, h * 0.42), QPointF(0, h));
    floor.setColorAt(0, QColor(0x5e, 0x59, 0x62));
    floor.setColorAt(1, QColor(0xd8, 0xd2, 0xca));
    p.setPen(Qt::NoPen);
    p.setBrush(floor);
    p.drawPolygon(QPolygonF{QPointF(w * 0.42, h * 0.42), QPointF(w * 0.58, h * 0.42), QPointF(w * 0.96, h), QPointF(w * 0.04, h)});
    for (int side = 0; side < 2; ++side)
        for (int row = 0; row < 7; ++row) {
            const double t = row / 6.0, y = h * (0.46 + 0.5 * t), r = w * (0.012 + 0.02 * t);
            const double x = side == 0 ? w * (0.36 - 0.34 * t) : w * (0.64 + 0.34 * t);
            const bool flash = (seed >> ((row + side * 7) % 28) & 7) == 0;
            p.setBrush(flash ? QColor(0xff, 0xf6, 0xd8) : QColor(0x0d, 0x0c, 0x10));
            p.drawEllipse(QPointF(x, y), r, r * 1.2);
        }
    QRadialGradient spot(QPointF(w / 2, h * 0.55), w * 0.45);
    spot.setColorAt(0, QColor(255, 250, 235, 90));
    spot.setColorAt(1, QColor(255, 250, 235, 0));
    p.setBrush(spot);
    p.drawRect(area);
}

QByteArray jpeg(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(85);
    writer.write(image);
    return bytes;
}

} // namespace

DrawnPicture drawAddressedPicture(const PictureAddress& address, QSize size)
{
    const QByteArray hash = QCryptographicHash::hash(address.seed.toUtf8(), QCryptographicHash::Sha1);
    const quint32 seed = (quint32(quint8(hash[0])) << 24) | (quint32(quint8(hash[1])) << 16) | (quint32(quint8(hash[2])) << 8) | quint8(hash[3]);
    // A colour the address does not give in six hex digits: one from its hash.
    const auto colourOf = [&](const Garment& garment, int salt) {
        return garment.colour.isValid() ? garment.colour : QColor::fromHsv(int((seed + salt * 97) % 360), 120, 190);
    };

    if (address.kind == PictureAddress::Kind::Avatar)
        return {drawPicture(address.seed, PictureKind::Avatar, size), "image/jpeg"};

    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF area(QPointF(0, 0), QSizeF(size));
    if (address.kind == PictureAddress::Kind::Card) {
        paintCard(p, size, address.style, address.text, seed);
    } else if (address.kind == PictureAddress::Kind::Goods) {
        const Garment& garment = address.garments.first();
        const QColor colour = colourOf(garment, 0);
        // Backgrounds of the views after the first three.
        static const QColor backgrounds[] = {QColor(0xF4, 0xF1, 0xEC), QColor(0xEC, 0xF1, 0xF5), QColor(0xF6, 0xEC, 0xEF),
                                             QColor(0xEC, 0xF3, 0xEC), QColor(0xF2, 0xEE, 0xF7)};
        QColor background = address.view >= 3 ? backgrounds[(address.view - 2) % 5] : backgrounds[0];
        if (colour.lightness() > 215)
            background = background.darker(108); // a white garment still stands out
        QLinearGradient wash(area.topLeft(), area.bottomLeft());
        wash.setColorAt(0, background.lighter(103));
        wash.setColorAt(1, background.darker(104));
        p.fillRect(area, wash);
        paintInto(p, area, {300, 400}, [&] {
            if (address.view == 1) {
                // At an angle, a little smaller.
                p.translate(150, 200);
                p.rotate(-9);
                p.scale(0.86, 0.86);
                p.translate(-150, -200);
            } else if (address.view == 2) {
                // A closer look at the upper middle.
                p.translate(150, 120);
                p.scale(1.8, 1.8);
                p.translate(-150, -150);
            }
            paintGarment(p, garment.key, colour);
        });
    } else {
        QList<Garment> worn = address.garments;
        for (int i = 0; i < worn.size(); ++i)
            worn[i].colour = colourOf(worn[i], i + 1);
        if (address.runway) {
            paintRunway(p, area, seed);
            // The model walks a little down the picture, her head well clear
            // of its top: a show's cover is cut to 4:5 in the lists (a twelfth
            // off its top), and the cut must not take her hair.
            paintInto(p, area, {300, 500}, [&] {
                p.translate(0, 40);
                paintDressedFigure(p, worn, seed >> 8);
            });
            p.end();
            return {jpeg(image), "image/jpeg"};
        }
        const QColor background = QColor::fromHsv(int(seed % 360), 18, 246);
        QLinearGradient wash(area.topLeft(), area.bottomLeft());
        wash.setColorAt(0, background);
        wash.setColorAt(1, background.darker(108));
        p.fillRect(area, wash);
        paintInto(p, area, {300, 450}, [&] { paintDressedFigure(p, worn, seed >> 8); });
    }
    p.end();

    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, address.png ? "png" : "jpeg");
    if (!address.png)
        writer.setQuality(85);
    writer.write(image);
    return {bytes, address.png ? QByteArray("image/png") : QByteArray("image/jpeg")};
}

} // namespace demo
