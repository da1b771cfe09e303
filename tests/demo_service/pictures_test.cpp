// Pictures of the generated data's addresses, fetched from the running demo
// service over loopback: each address drawn for what it names, at the asked
// size, the same bytes every time, and hostile addresses answered with a
// picture or a refusal while the service keeps answering.

#include "tests/demo_service/raw_http.h"
#include "tests/support/demo_service.h"
#include "tests/support/pixel_compare.h"

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QImageReader>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

QByteArray encoded(const QString& text)
{
    return QUrl::toPercentEncoding(text);
}

class PictureAddressTest : public ::testing::Test {
protected:
    void SetUp() override { QOVA_START_DEMO_SERVICE(service); }

    rawhttp::Answer fetch(const QByteArray& target) { return rawhttp::exchange(service.port(), rawhttp::get(target)); }

    // The picture at the address, decoded; fails the test when there is none.
    QImage picture(const QByteArray& target, QByteArray* format = nullptr)
    {
        const rawhttp::Answer answer = fetch(target);
        EXPECT_EQ(answer.status, 200) << target.left(200).toStdString();
        QBuffer buffer;
        buffer.setData(answer.body);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        if (format)
            *format = reader.format();
        return reader.read();
    }

    testsupport::DemoService service;
};

// Where the picture differs from the background at the left end of each
// row: the drawn thing.
QList<bool> shapeOf(const QImage& image)
{
    QList<bool> mask;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2) {
            const QColor corner = image.pixelColor(1, y);
            const QColor c = image.pixelColor(x, y);
            mask.append(std::abs(c.red() - corner.red()) + std::abs(c.green() - corner.green()) + std::abs(c.blue() - corner.blue()) > 40);
        }
    return mask;
}

// How much two shapes overlap: shared over either (1: the same shape).
double overlap(const QList<bool>& a, const QList<bool>& b)
{
    int both = 0, either = 0;
    for (qsizetype i = 0; i < std::min(a.size(), b.size()); ++i) {
        both += a[i] && b[i];
        either += a[i] || b[i];
    }
    return either == 0 ? 1 : double(both) / either;
}

// The share of pixels that differ clearly between two pictures of one size.
double difference(const QImage& a, const QImage& b)
{
    int differ = 0, all = 0;
    for (int y = 0; y < std::min(a.height(), b.height()); y += 2)
        for (int x = 0; x < std::min(a.width(), b.width()); x += 2, ++all) {
            const QColor p = a.pixelColor(x, y), q = b.pixelColor(x, y);
            differ += std::abs(p.red() - q.red()) + std::abs(p.green() - q.green()) + std::abs(p.blue() - q.blue()) > 60;
        }
    return all == 0 ? 0 : double(differ) / all;
}

// The share of the picture's pixels close to the colour.
double shareOf(const QImage& image, QColor colour)
{
    int close = 0, all = 0;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2, ++all) {
            const QColor c = image.pixelColor(x, y);
            close += std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green()) + std::abs(c.blue() - colour.blue()) < 45;
        }
    return double(close) / all;
}

TEST_F(PictureAddressTest, EachFormIsDrawnAtItsSizeTheSameEveryTime)
{
    const QByteArray thumb = "?imageMogr2/auto-orient/thumbnail/300/quality/60/format/jpg";
    const QByteArray manyGarments = "dress-d8343a+" + QByteArray("hat-222222+").repeated(60) + "heels-222222";
    struct Case {
        QByteArray target;
        QSize size;
        QByteArray format;
    };
    const Case cases[] = {
        {"/img/g/dress/d8343a/7-0.jpg", {600, 800}, "jpeg"},
        {"/img/g/dress/d8343a/7-0.jpg" + thumb, {300, 400}, "jpeg"},
        {"/img/g/handbag/222222/8-2.jpg" + thumb, {300, 400}, "jpeg"},
        {"/img/g/sneakers/ffffff/9-5.jpg?imageMogr2/thumbnail/120x90", {120, 90}, "jpeg"},
        {"/img/o/blouse-f5f0e6+skirt-f4a7b9+heels-222222+handbag-7b1f2e/5.jpg", {600, 900}, "jpeg"},
        {"/img/o/blouse-f5f0e6+skirt-f4a7b9+heels-222222+handbag-7b1f2e/5.jpg" + thumb, {300, 450}, "jpeg"},
        {"/img/r/blouse-f5f0e6+skirt-f4a7b9+heels-222222+handbag-7b1f2e/900080101.jpg", {600, 900}, "jpeg"},
        {"/img/a/42.jpg", {200, 200}, "jpeg"},
        {"/img/c/banner/" + encoded("双十二好物节") + "/1.jpg", {750, 300}, "jpeg"},
        {"/img/c/pay/" + encoded("支付宝") + "/1.png", {560, 90}, "png"},
        {"/img/c/sizetable/" + encoded("尺码,胸围|S,84|M,88") + "/3.png", {600, 24 + 3 * 56}, "png"},
        {"/img/c/theme/" + encoded("春日野餐") + "/4.jpg?imageMogr2/thumbnail/300", {300, 450}, "jpeg"},
        {"/img/c/message/" + encoded("快递单") + "/77.jpg", {600, 800}, "jpeg"},
        {"/img/c/somethingelse/" + encoded("晒单") + "/5.jpg", {600, 600}, "jpeg"},
        // Unknown garments and colours still draw.
        {"/img/g/spacesuit/d8343a/1-0.jpg", {600, 800}, "jpeg"},
        {"/img/g/dress/notacolour/1-0.jpg", {600, 800}, "jpeg"},
        {"/img/o/spacesuit-12+-+dress/2.jpg", {600, 900}, "jpeg"},
        {"/img/o/" + manyGarments + "/6.jpg", {600, 900}, "jpeg"},
        // Hostile: huge sizes are bounded, broken encodings and odd segments read as text.
        {"/img/g/dress/d8343a/1-0.jpg?imageMogr2/thumbnail/99999999999x99999999999", {2048, 2048}, "jpeg"},
        {"/img/g/dress/d8343a/1-99999999999999.jpg", {600, 800}, "jpeg"},
        {"/img/c/tag/%ZZ%E8%/1.jpg", {300, 300}, "jpeg"},
        {"/img/c/tag//1.jpg", {300, 300}, "jpeg"},
        {"/img/c/banner/" + QByteArray(10000, 'a') + "/1.jpg", {750, 300}, "jpeg"},
        {"/img/../../etc/passwd.jpg", {640, 853}, "jpeg"},
        {"/img/g/dress/d8343a/..%2F..%2Fetc%2Fpasswd.jpg", {600, 800}, "jpeg"},
    };
    // A second service draws each anew (the first keeps what it drew).
    testsupport::DemoService other;
    ASSERT_TRUE(other.start()) << other.error().toStdString();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target.left(160).toStdString());
        QByteArray format;
        const QImage image = picture(c.target, &format);
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(format, c.format);
        EXPECT_EQ(image.size(), c.size);
        const QByteArray bytes = fetch(c.target).body;
        EXPECT_EQ(rawhttp::exchange(other.port(), rawhttp::get(c.target)).body, bytes) << "the same bytes every time";
    }
    // Addresses that are no picture are not here.
    for (const QByteArray target : {QByteArray("/img/g/../../etc/passwd"), QByteArray("/img/c/tag/x/1.gifx")})
        EXPECT_EQ(fetch(target).status, 404) << target.toStdString();
}

TEST_F(PictureAddressTest, EveryGarmentHasAShapeOfItsOwnInItsColour)
{
    const QStringList keys{"dress",    "skirt",   "tshirt", "shirt",    "blouse",      "knit",     "sweater", "cardigan",
                           "coat",     "jacket",  "hoodie", "trousers", "jeans",       "shorts",   "wideleg", "heels",
                           "sneakers", "boots",   "flats",  "sandals",  "handbag",     "shoulderbag", "backpack", "clutch",
                           "hat",      "scarf",   "necklace", "earrings", "sunglasses", "belt"};
    const QColor red(0xd8, 0x34, 0x3a);
    QList<QImage> pictures;
    for (const QString& key : keys) {
        SCOPED_TRACE(key.toStdString());
        const QImage image = picture("/img/g/" + key.toUtf8() + "/d8343a/1-0.jpg?imageMogr2/thumbnail/150");
        ASSERT_FALSE(image.isNull());
        EXPECT_GT(shareOf(image, red), 0.01) << "drawn in its colour";
        pictures.append(image);
    }
    // Each pair differs in a good part of the picture (garments of one
    // family, a sweater and a hoodie, by their details).
    for (qsizetype i = 0; i < keys.size(); ++i)
        for (qsizetype j = i + 1; j < keys.size(); ++j)
            EXPECT_GT(difference(pictures[i], pictures[j]), 0.04) << keys[i].toStdString() << " and " << keys[j].toStdString() << " look alike";
    // Far apart: a dress and a bag.
    EXPECT_GT(difference(pictures[keys.indexOf("dress")], pictures[keys.indexOf("handbag")]), 0.12);

    // The colour is the address's: the same dress in another colour.
    const QImage blue = picture("/img/g/dress/4a90d9/1-0.jpg?imageMogr2/thumbnail/150");
    EXPECT_GT(shareOf(blue, QColor(0x4a, 0x90, 0xd9)), 0.1);
    EXPECT_LT(shareOf(blue, red), 0.01);
    EXPECT_GT(overlap(shapeOf(blue), shapeOf(pictures[0])), 0.9) << "the same dress";
}

// A garment key's look (what the goods' name says: a check, pleats, a
// square toe) changes the drawing against the plain one and against each
// other; a look the drawing does not know draws the plain garment.
TEST_F(PictureAddressTest, AGarmentsLookIsDrawnOverItsKind)
{
    const auto drawn = [&](const QString& key) {
        const QImage image = picture("/img/g/" + key.toUtf8() + "/f5f0e6/1-0.jpg");
        EXPECT_FALSE(image.isNull()) << key.toStdString();
        return image;
    };
    const struct {
        const char* looked;
        const char* plain;
        double atLeast; // the share of the picture that differs (about half of what it does: a toe is small)
    } cases[] = {
        {"skirt.check", "skirt", 0.1},         {"skirt.floral", "skirt", 0.02},      {"skirt.pleats", "skirt", 0.015},
        {"dress.check", "dress", 0.1},         {"dress.floral", "dress", 0.02},      {"dress.pleats", "dress", 0.015},
        {"skirt.check", "skirt.floral", 0.1},  {"heels.square", "heels", 0.0015},    {"heels.pointed", "heels", 0.0025},
        {"heels.square", "heels.pointed", 0.003}, {"flats.square", "flats.pointed", 0.0035}, {"boots.square", "boots.pointed", 0.0035},
        {"boots.platform", "boots", 0.015},    {"sandals.square", "sandals", 0.0006}, {"sandals.platform", "sandals", 0.03},
        {"shoulderbag.chain", "shoulderbag", 0.008},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.looked) + " against " + c.plain);
        EXPECT_GT(difference(drawn(QString::fromLatin1(c.looked)), drawn(QString::fromLatin1(c.plain))), c.atLeast);
    }
    for (const char* key : {"skirt", "heels", "handbag"}) {
        SCOPED_TRACE(key);
        EXPECT_LT(difference(drawn(QString::fromLatin1(key) + ".stripes"), drawn(QString::fromLatin1(key))), 0.0005) << "an unknown look";
    }
}

TEST_F(PictureAddressTest, AnOutfitIsAFigureWearingItsGarmentsAndCardsCarryTheirText)
{
    const QColor pink(0xf4, 0xa7, 0xb9), navy(0x1f, 0x2a, 0x44);
    const QImage skirt = picture("/img/o/tshirt-ffffff+skirt-f4a7b9+flats-222222/1.jpg?imageMogr2/thumbnail/300");
    const QImage trousers = picture("/img/o/tshirt-ffffff+trousers-1f2a44+flats-222222/1.jpg?imageMogr2/thumbnail/300");
    EXPECT_GT(shareOf(skirt, pink), 0.02);
    EXPECT_LT(shareOf(skirt, navy), 0.005);
    EXPECT_GT(shareOf(trousers, navy), 0.02);
    EXPECT_LT(overlap(shapeOf(skirt), shapeOf(trousers)), 0.95) << "a skirt and trousers are shaped apart";

    // Text is set (the service has a font without any display): a card with
    // a name differs from the same card without one, and names differ.
    const QImage named = picture("/img/c/tag/" + encoded("连衣裙") + "/1.jpg");
    const QImage blank = picture("/img/c/tag//1.jpg");
    const QImage other = picture("/img/c/tag/" + encoded("半身裙") + "/1.jpg");
    EXPECT_GT(difference(named, blank), 0.02);
    EXPECT_GT(difference(named, other), 0.02);
    EXPECT_NE(fetch("/img/c/pay/" + encoded("支付宝") + "/1.png").body, fetch("/img/c/pay/" + encoded("微信支付") + "/1.png").body);
}

// The outfit category page's 23 tiles, asked as the page asks for them (at
// twice their width on a phone 320 points wide): each at its tile's
// proportions, so that the page's aspect fill cuts nothing off; its word in
// dark ink on the left part; no two of one shape the same drawing in other
// colours.
TEST_F(PictureAddressTest, TheCategoryTilesCarryTheirWordsAtTheirShapesAndLookApart)
{
    enum Shape { Short, Tall, Wide };
    const struct {
        const char* file;
        const char* word;
        Shape shape;
    } tiles[] = {
        {"riji.jpg", "日系", Short},       {"hanxi.jpg", "韩系", Short},          {"oumei.jpg", "欧美", Tall},
        {"banner_senxi.jpg", "森系", Wide}, {"xueyuan.jpg", "学院", Short},       {"qingshu.jpg", "轻熟", Short},
        {"qingxin.jpg", "清新", Tall},      {"banner_xiuxian.jpg", "休闲", Wide}, {"bf.jpg", "BF风", Short},
        {"fugu.jpg", "复古风", Short},      {"guangjie.jpg", "逛街", Short},      {"shangxue.jpg", "上学", Short},
        {"yuehui.jpg", "约会", Tall},       {"juhui.jpg", "聚会", Tall},          {"chuxing.jpg", "出行", Short},
        {"zhichang.jpg", "职场", Short},    {"xianshou.jpg", "显瘦", Short},      {"xianbai.jpg", "显白", Short},
        {"xiangao.jpg", "显高", Tall},      {"banner_zhecutui.jpg", "遮粗腿", Wide}, {"zhepp.jpg", "遮PP", Tall},
        {"zhedunan.jpg", "遮肚腩", Short},  {"zhecubi.jpg", "遮粗臂", Short},
    };
    // A half tile 148 wide: short 80 high, tall 165; a wide tile 300 × 80.
    const QSize sizes[] = {{296, 160}, {296, 330}, {600, 160}};
    QList<QList<bool>> drawn;
    for (const auto& tile : tiles) {
        SCOPED_TRACE(std::string(tile.file) + " " + tile.word);
        const QSize size = sizes[tile.shape];
        const QImage image = picture("/img/category/" + QByteArray(tile.file) + "?imageMogr2/auto-orient/thumbnail/"
                                     + QByteArray::number(size.width()) + "/quality/60/format/jpg");
        ASSERT_EQ(image.size(), size);
        EXPECT_GT(testsupport::inkShare(image, QRect(0, size.height() * 15 / 100, size.width() * 55 / 100, size.height() * 70 / 100)), 0.02)
            << "the word is written";
        drawn.append(testsupport::outlines(image));
    }
    for (qsizetype i = 0; i < drawn.size(); ++i)
        for (qsizetype j = i + 1; j < drawn.size(); ++j)
            if (tiles[i].shape == tiles[j].shape)
                EXPECT_LT(testsupport::maskOverlap(drawn[i], drawn[j]), 0.5) << tiles[i].word << " and " << tiles[j].word << " look alike";
}

// The first row, from the top, where the model's face shows: skin-coloured
// pixels in the picture's middle band of columns (the hall, the catwalk, the
// spotlight and her hair are not skin-coloured).
int topOfFace(const QImage& look)
{
    for (int y = 0; y < look.height(); ++y)
        for (int x = look.width() * 45 / 100; x < look.width() * 55 / 100; ++x) {
            const QColor c = look.pixelColor(x, y);
            const int warm = c.red() - c.green(), tan = c.green() - c.blue();
            if (c.red() > 190 && warm >= 15 && warm <= 60 && tan >= 10 && tan <= 45 && c.blue() > 100)
                return y;
        }
    return -1;
}

TEST_F(PictureAddressTest, ARunwayLookIsTheFigureWearingItOnADarkRunway)
{
    const QByteArray look = "tshirt-ffffff+skirt-f4a7b9+flats-222222";
    const QImage runway = picture("/img/r/" + look + "/1.jpg?imageMogr2/thumbnail/300");
    const QImage plain = picture("/img/o/" + look + "/1.jpg?imageMogr2/thumbnail/300");
    EXPECT_GT(shareOf(runway, QColor(0xf4, 0xa7, 0xb9)), 0.02) << "wearing the look";
    EXPECT_LT(runway.pixelColor(4, 4).lightness(), 60) << "a dark hall";
    EXPECT_GT(plain.pixelColor(4, 4).lightness(), 200) << "where an outfit's own picture is light";

    // A show's cover in the lists is cut to 4:5 (a twelfth off the top of
    // the 2:3 picture): her face starts well below that cut, so her hair and
    // the top of her head stay in the cover.
    for (const char* id : {"1", "900000101", "900000307"}) {
        SCOPED_TRACE(id);
        const QImage cover = picture("/img/r/" + look + "/" + id + ".jpg?imageMogr2/thumbnail/300");
        const int face = topOfFace(cover);
        ASSERT_GT(face, 0);
        EXPECT_GT(face, cover.height() * 0.12);
    }
}

// The lines of dark text inside the white disc in the middle of a brand
// logo (within its inner ring): runs of rows holding dark pixels there.
int textLinesOfLogo(const QImage& logo)
{
    const double d = std::min(logo.width(), logo.height()) * 0.86;
    const int cx = logo.width() / 2, cy = logo.height() / 2, half = int(d * 0.28);
    int lines = 0;
    bool inLine = false;
    for (int y = cy - half; y <= cy + half; ++y) {
        bool dark = false;
        for (int x = cx - half; x <= cx + half && !dark; ++x) {
            const QColor c = logo.pixelColor(x, y);
            dark = c.red() + c.green() + c.blue() < 500;
        }
        lines += dark && !inLine;
        inLine = dark;
    }
    return lines;
}

TEST_F(PictureAddressTest, ABrandLogoBreaksItsNameOnlyBetweenWords)
{
    struct Case {
        QString name;
        int maxLines; // one word stays on one line; two words take at most two
    };
    const Case cases[] = {
        {QStringLiteral("Yunshan"), 1},  {QStringLiteral("Nordlys"), 1},    {QStringLiteral("Rosewater"), 1},
        {QStringLiteral("Gossamer"), 1}, {QStringLiteral("Maison Qiu"), 2}, {QStringLiteral("Willow & Wren"), 3},
    };
    // The logo as the brand list asks for it and at the size it shows it.
    for (const QByteArray size : {QByteArray(), QByteArray("?imageMogr2/thumbnail/164")})
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name.toStdString() + size.toStdString());
            const QImage logo = picture("/img/c/brand/" + encoded(c.name) + "/8801.png" + size);
            ASSERT_FALSE(logo.isNull());
            const int lines = textLinesOfLogo(logo);
            EXPECT_GE(lines, 1) << "the name is drawn";
            EXPECT_LE(lines, c.maxLines);
        }
}

// The lines of dark text on a banner: for each run of rows holding dark
// pixels, how wide its ink is.
QList<int> textLineWidthsOfBanner(const QImage& banner)
{
    QList<int> widths;
    int left = banner.width(), right = -1;
    for (int y = 0; y <= banner.height(); ++y) {
        int rowLeft = banner.width(), rowRight = -1;
        for (int x = 0; y < banner.height() && x < banner.width(); ++x)
            if (banner.pixelColor(x, y).lightness() < 110) {
                rowLeft = std::min(rowLeft, x);
                rowRight = std::max(rowRight, x);
            }
        if (rowRight >= 0) {
            left = std::min(left, rowLeft);
            right = std::max(right, rowRight);
        } else if (right >= 0) {
            widths << right - left + 1;
            left = banner.width();
            right = -1;
        }
    }
    return widths;
}

TEST_F(PictureAddressTest, ABannerBreaksItsTitleBetweenPhrasesNotInsideAWord)
{
    // The night market's banner of the next market: "下一场：" and the
    // market's name ("换季清仓夜市") take a line each, never "换季清" and
    // "仓夜市" apart.
    const QImage banner = picture("/img/c/banner/" + encoded("下一场：换季清仓夜市") + "/nm13-next.jpg");
    ASSERT_FALSE(banner.isNull());
    const QList<int> lines = textLineWidthsOfBanner(banner);
    ASSERT_EQ(lines.size(), 2);
    // Four characters over six: the name's line is the wider one.
    EXPECT_GT(lines[1], lines[0] * 1.2);
}

TEST_F(PictureAddressTest, AHeadTooLongForTheServiceIsRefusedAndTheServiceGoesOn)
{
    // 10 000 Chinese characters are 90 000 bytes percent-encoded: over what a
    // request head may hold.
    const rawhttp::Answer answer = fetch("/img/c/banner/" + encoded(QString(10000, QChar(0x8863))) + "/1.jpg");
    EXPECT_EQ(answer.status, 431);
    EXPECT_TRUE(answer.closed);
    EXPECT_EQ(fetch("/img/a/1.jpg").status, 200);
    EXPECT_TRUE(service.log().contains("refused (431)")) << service.log().toStdString();
}

} // namespace
