#include "category_tiles.h"

#include "garments.h"
#include "picture_address.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <iterator>

namespace demo {

enum class TileShape { Short, Tall, Wide };

struct CategoryTile {
    const char* file;
    const char16_t* word;
    TileShape shape;
    int hue;          // the tile's colour: its ground, the disc behind the figure, the word's ink
    const char* look; // what the figure wears, as an outfit address names it ("cardigan-f6d7de+skirt-f2ede4")
};

namespace {

using S = TileShape;

// The page's 23 tiles: styles, occasions and figures, each dressed for its word.
const CategoryTile kTiles[] = {
    {"riji.jpg", u"日系", S::Short, 345, "cardigan-f3cdd6+skirt-f4efe6+flats-8a6a5a+shoulderbag-d9a8b5"},
    {"hanxi.jpg", u"韩系", S::Short, 205, "knit-e6e1f0+wideleg-bcd0e8+sneakers-ffffff+earrings-d4af37"},
    {"oumei.jpg", u"欧美", S::Tall, 22, "coat-b5651d+jeans-3b4a6b+boots-2b2b2b+sunglasses-222222+clutch-7b1f2e"},
    {"banner_senxi.jpg", u"森系", S::Wide, 100, "dress-9dbb8c+hat-d8c3a0+sandals-a0785a+scarf-e8dcc0"},
    {"xueyuan.jpg", u"学院", S::Short, 225, "shirt-ffffff+skirt-2f3e66+flats-3a2a22+backpack-8a2b2b"},
    {"qingshu.jpg", u"轻熟", S::Short, 285, "blouse-efe3f2+skirt-6a4c7a+heels-2b1e2e+handbag-b89b72+necklace-d4af37"},
    {"qingxin.jpg", u"清新", S::Tall, 172, "tshirt-ffffff+shorts-8fd3cf+sandals-f0c9a0+hat-f5e6c8"},
    {"banner_xiuxian.jpg", u"休闲", S::Wide, 35, "hoodie-f2b35a+jeans-4a6fa5+sneakers-ffffff+backpack-5a5a5a"},
    {"bf.jpg", u"BF风", S::Short, 212, "jacket-6b7b8c+jeans-2f3e5a+sneakers-f0f0f0+hat-2f3e5a"},
    {"fugu.jpg", u"复古风", S::Short, 12, "dress-b0413e+belt-3a2a1a+heels-3a2a22+scarf-e8c07a"},
    {"guangjie.jpg", u"逛街", S::Short, 330, "tshirt-ffe3ec+skirt-f48fb1+sneakers-ffffff+shoulderbag-c2185b"},
    {"shangxue.jpg", u"上学", S::Short, 232, "hoodie-c5cae9+trousers-37474f+sneakers-ffffff+backpack-3949ab"},
    {"yuehui.jpg", u"约会", S::Tall, 355, "dress-e57373+heels-f8bbd0+clutch-ffffff+necklace-d4af37"},
    {"juhui.jpg", u"聚会", S::Tall, 45, "blouse-ffc83d+wideleg-333333+heels-222222+earrings-d4af37+clutch-d4af37"},
    {"chuxing.jpg", u"出行", S::Short, 188, "tshirt-ffffff+jeans-5c7fa3+sneakers-eeeeee+hat-e0c58f+sunglasses-222222+backpack-4db6ac"},
    {"zhichang.jpg", u"职场", S::Short, 215, "jacket-37474f+trousers-37474f+heels-222222+handbag-8d6e63"},
    {"xianshou.jpg", u"显瘦", S::Short, 262, "coat-4a4a6a+trousers-2a2a3a+heels-222222"},
    {"xianbai.jpg", u"显白", S::Short, 48, "blouse-fff8e1+skirt-ffe08a+flats-d7ccc8+necklace-d4af37"},
    {"xiangao.jpg", u"显高", S::Tall, 198, "dress-4fb3e8+heels-ffffff+belt-5d4037"},
    {"banner_zhecutui.jpg", u"遮粗腿", S::Wide, 155, "blouse-ffffff+wideleg-2e7d6b+heels-3e2723"},
    {"zhepp.jpg", u"遮PP", S::Tall, 30, "coat-d7a86e+jeans-37474f+boots-4e342e"},
    {"zhedunan.jpg", u"遮肚腩", S::Short, 300, "sweater-e1bee7+skirt-6a1b9a+flats-4e342e"},
    {"zhecubi.jpg", u"遮粗臂", S::Short, 122, "cardigan-a5d6a7+dress-ffffff+sandals-bcaaa4"},
};

// The share of the width the word keeps to, from the left; the figure
// stands in the rest.
constexpr double kWordShare = 0.55;

QList<Garment> wornBy(const CategoryTile& tile)
{
    const auto address = readPictureAddress(QStringLiteral("/img/o/%1/1.jpg").arg(QLatin1String(tile.look)));
    return address ? address->garments : QList<Garment>();
}

quint32 looksOf(const CategoryTile& tile)
{
    const QByteArray hash = QCryptographicHash::hash(QByteArray(tile.file), QCryptographicHash::Sha1);
    return (quint32(quint8(hash[0])) << 8) | quint8(hash[1]);
}

// The word as large as fits the box, bold, on one line.
void paintWord(QPainter& p, const QRectF& box, const QString& word, const QColor& ink)
{
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setBold(true);
    font.setHintingPreference(QFont::PreferNoHinting);
    double pixels = box.height() * 0.8;
    for (; pixels > 6; pixels *= 0.94) {
        font.setPixelSize(int(pixels));
        if (QFontMetricsF(font).horizontalAdvance(word) <= box.width())
            break;
    }
    font.setPixelSize(std::max(6, int(pixels)));
    p.setFont(font);
    p.setPen(ink);
    p.drawText(box, Qt::AlignCenter, word);
}

} // namespace

const CategoryTile* categoryTileFor(const QString& path)
{
    static const QString folder = QStringLiteral("/img/category/");
    if (!path.startsWith(folder))
        return nullptr;
    const QString file = path.mid(folder.size());
    const auto found = std::find_if(std::begin(kTiles), std::end(kTiles), [&](const CategoryTile& tile) { return file == QLatin1String(tile.file); });
    return found == std::end(kTiles) ? nullptr : found;
}

QSize categoryTileSize(const CategoryTile& tile)
{
    // A half tile is 148 points wide on such a phone: short 80 high, tall two
    // of them and the gap between (165); a wide tile 300 × 80.
    switch (tile.shape) {
    case TileShape::Short:
        return {296, 160};
    case TileShape::Tall:
        return {296, 330};
    case TileShape::Wide:
        break;
    }
    return {600, 160};
}

DrawnPicture drawCategoryTile(const CategoryTile& tile, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    const QRectF area(QPointF(0, 0), QSizeF(size));
    const QColor ground = QColor::fromHsv(tile.hue, 26, 250), disc = QColor::fromHsv(tile.hue, 70, 238),
                 ink = QColor::fromHsv(tile.hue, 160, 92);
    QPainter p(&image);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    QLinearGradient wash(area.topLeft(), area.bottomRight());
    wash.setColorAt(0, ground.lighter(102));
    wash.setColorAt(1, ground.darker(104));
    p.fillRect(area, wash);

    // The word on the left, with a short bar of the tile's colour under it.
    const double w = area.width(), h = area.height();
    const QRectF wordBox(w * 0.05, h * 0.5 - std::min(h * 0.2, w * 0.12), w * (kWordShare - 0.08), 2 * std::min(h * 0.2, w * 0.12));
    paintWord(p, wordBox, QString::fromUtf16(tile.word), ink);
    p.setPen(Qt::NoPen);
    p.setBrush(disc.darker(112));
    p.drawRoundedRect(QRectF(wordBox.center().x() - w * 0.06, wordBox.bottom() + h * 0.05, w * 0.12, std::max(2.0, h * 0.025)), 2, 2);

    // The figure on the right, standing as tall as the stage lets her (her
    // 300 × 450 box is mostly air: some 160 of its width is her), on a pale
    // disc behind her upper body.
    const QRectF stage(w * kWordShare, h * 0.05, w * (0.97 - kWordShare), h * 0.95);
    const double scale = std::min(stage.width() / 160, stage.height() / 450);
    const QPointF origin(stage.center().x() - 150 * scale, stage.bottom() - 450 * scale);
    const double radius = std::min(stage.width() * 0.48, 150 * scale);
    p.setBrush(disc);
    p.drawEllipse(origin + QPointF(150, 175) * scale, radius, radius);
    p.save();
    p.translate(origin);
    p.scale(scale, scale);
    paintDressedFigure(p, wornBy(tile), looksOf(tile));
    p.restore();
    p.end();

    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(88);
    writer.write(image);
    return {bytes, "image/jpeg"};
}

} // namespace demo
