// The app's bundle pictures, drawn at build time from resources/pictures.tsv:
// every name the code asks for is there at its size, every emoticon of the
// emoticon table has its picture, each picture exists at the three scales,
// and a contact sheet of all of them is written for people to look at.

#include "tests/support/main_loop_test.h"
#include "tests/support/pixel_compare.h"

#include "core/CommonUtils.h"
#include "platform/base/paths.h"
#include "platform/base/plist.h"
#include "platform/views/image.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QTextStream>

#include <gtest/gtest.h>

namespace {

using ui::Image;
using ui::Size;

// One picture from the generator's list: its file name (the @1x name) and its size in points. The
// scale test multiplies that size by 1, 2 and 3 to get the expected pixel sizes.
struct Drawn {
    QString name;
    Size points;
};

// The generator's list of what it drew ("name<TAB>WxH<TAB>kind").
QList<Drawn> drawnPictures()
{
    // The list stays empty when the list file can't be opened. Both callers assert that it is
    // non-empty, so a missing list fails those tests instead of letting them pass with nothing
    // checked.
    QList<Drawn> drawn;
    QFile list(QDir(base::generatedResourcesPath()).filePath(QStringLiteral("pictures.txt")));
    if (!list.open(QIODevice::ReadOnly))
        return drawn;
    QTextStream in(&list);
    while (!in.atEnd()) {
        const QStringList cells = in.readLine().split(QLatin1Char('\t'));
        // Lines with fewer than two tab-separated cells are skipped. Only the name and size cells
        // are read; the kind cell never is.
        if (cells.size() < 2)
            continue;
        const QStringList wh = cells[1].split(QLatin1Char('x'));
        drawn.append({cells[0], {wh.value(0).toDouble(), wh.value(1).toDouble()}});
    }
    return drawn;
}

QString withScale(const QString& name, int scale)
{
    if (scale == 1)
        return name;
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return name.left(dot) + QStringLiteral("@%1x").arg(scale) + name.mid(dot);
}

// Returns true at the first pixel whose alpha is above zero. Converting to ARGB32 first lets every
// source format be read the same way. A format without alpha converts to fully opaque pixels, so
// any non-empty picture of that kind counts as inked.
bool hasInk(const QImage& image)
{
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x)
            if (qAlpha(line[x]) > 0)
                return true;
    }
    return false;
}

class BundlePicturesTest : public testsupport::MainLoopTest {
protected:
    void SetUp() override
    {
        MainLoopTest::SetUp();
        // A fatal failure in SetUp keeps Google Test from running the test body. So when no
        // generated folder is known, every test here stops at once with this build hint.
        ASSERT_FALSE(base::generatedResourcesPath().isEmpty())
            << "no drawn pictures found: build the qova_pictures target or set QOVA_GENERATED_RESOURCES";
    }
};

TEST_F(BundlePicturesTest, EveryNameTheCodeUsesResolvesAtItsSize)
{
    // Named resolves through Image::named's lookup by name. File goes through
    // CommonUtils::imageFromFile, the path the common helpers load with. Each case is therefore
    // checked the way the app itself loads it.
    enum Road { Named, File };
    struct Case {
        const char* name;
        Road road;
        Size points;
    };
    // Names that carry "@2x" are still expected at their point size, so the loader has to report
    // sizes in points, not pixels. Sizes are compared within half a point.
    const Case cases[] = {
        // The launch pictures, by name without extension.
        {"Default", Named, {320, 480}},
        {"Default-568h", Named, {320, 568}},
        {"newVerTip67.png", Named, {320, 480}},
        // The main tab bar.
        {"tabItem0@2x.png", Named, {40, 40}},
        {"tabItem1@2x.png", Named, {40, 40}},
        {"tabItem2@2x.png", Named, {40, 40}},
        {"tabItem3@2x.png", Named, {40, 40}},
        {"tabItem_0@2x.png", Named, {40, 40}},
        {"tabItem_1@2x.png", Named, {40, 40}},
        {"tabItem_2@2x.png", Named, {40, 40}},
        {"tabItem_3@2x.png", Named, {40, 40}},
        {"tabBarBackground@2x.png", File, {320, 52}},
        {"ItemBg@2x.png", Named, {80, 50}},
        {"newMessageTip.png", File, {16, 16}},
        // The discovery menu.
        {"discoverySubjectIcon.png", Named, {30, 30}},
        {"discoveryTStageIcon.png", Named, {30, 30}},
        {"discoveryShopKeeper.png", Named, {30, 30}},
        {"discoverySuitShowIcon.png", Named, {30, 30}},
        {"discoveryHowToDressIcon.png", Named, {30, 30}},
        {"discoveryDressPlan.png", Named, {30, 30}},
        {"customSuitIcon@2x.png", Named, {30, 30}},
        {"discoveryShake.png", Named, {30, 30}},
        {"discoveryFriendsIcon.png", Named, {30, 30}},
        {"arrow_notify@2x.png", Named, {8, 13}},
        // The UI kit.
        {"backToTopButtonIcon@2x.png", Named, {47, 47}},
        {"greenTipBkg@2x.png", File, {40, 38}},
        {"loadingBkgd@2x.png", Named, {86, 75}},
        {"newLoading.png", Named, {46, 46}},
        {"loadingSapling@2x.png", Named, {40, 40}},
        {"messageTabbar.png", Named, {320, 66}},
        {"newBack.png", Named, {30, 30}},
        {"homeButton.png", Named, {30, 30}},
        {"newShare.png", Named, {30, 30}},
        {"newCamer.png", Named, {30, 30}},
        {"confirm.png", Named, {30, 30}},
        {"downRefresh.png", Named, {320, 247}},
        {"Default_headPic.png", Named, {60, 60}},
        {"loomira_auth_icon.png", Named, {21.5, 21.5}},
        // The common helpers' cell backgrounds and share card.
        {"singleCellBg.png", File, {303, 47}},
        {"cellUp.png", File, {303, 47}},
        {"cellCenter.png", File, {303, 47}},
        {"cellDown@2x.png", File, {303, 47}},
        {"cellAdvertising.png", File, {303, 92}},
        {"shareLogo.png", File, {120, 40}},
        {"antsLine.png", File, {300, 1}},
    };
    for (const Case& c : cases) {
        const Image image = c.road == Named ? Image::named(c.name) : CommonUtils::imageFromFile(c.name);
        // ASSERT stops at the first name that doesn't resolve, so the size and ink checks never
        // run on a null image.
        ASSERT_FALSE(image.isNull()) << c.name;
        EXPECT_NEAR(image.size().width, c.points.width, 0.5) << c.name;
        EXPECT_NEAR(image.size().height, c.points.height, 0.5) << c.name;
        EXPECT_TRUE(hasInk(image.qimage())) << c.name << " is blank";
    }
    // Image::missingNames collects the names that lookups failed to find. "Default" is asked for
    // without an extension, so this checks that the extension-less lookup was not logged as a
    // miss.
    EXPECT_FALSE(Image::missingNames().contains("Default")) << "the launch picture was reported missing";
}

TEST_F(BundlePicturesTest, EveryEmoticonHasItsPicture)
{
    // Each emoticon is an entry keyed by its code. It holds its picture name under "pic" and its
    // panel position under "sort". A missing or unreadable plist fails at once.
    const auto table = base::plist::readFile(base::resourcePath(QStringLiteral("emoticons.plist")));
    ASSERT_TRUE(table.has_value());
    const QVariantMap emoticons = table->toMap();
    ASSERT_FALSE(emoticons.isEmpty());
    QSet<int> sorts;
    for (auto it = emoticons.cbegin(); it != emoticons.cend(); ++it) {
        const QVariantMap entry = it.value().toMap();
        const QString pic = entry.value(QStringLiteral("pic")).toString();
        const Image image = Image::named(pic);
        ASSERT_FALSE(image.isNull()) << qPrintable(it.key()) << " " << qPrintable(pic);
        EXPECT_TRUE(hasInk(image.qimage())) << qPrintable(pic);
        // The sorts go into a set, so a repeated position collapses into one member. The set ends
        // up as large as the table only if no two emoticons share a sort value.
        sorts.insert(entry.value(QStringLiteral("sort")).toInt());
    }
    EXPECT_EQ(sorts.size(), emoticons.size()) << "every emoticon has its own place in the panels";
}

TEST_F(BundlePicturesTest, EachPictureIsDrawnAtThreeScales)
{
    const QList<Drawn> drawn = drawnPictures();
    ASSERT_FALSE(drawn.isEmpty());
    const QDir folder(base::generatedResourcesPath());
    for (const Drawn& d : drawn) {
        // The expected pixel size is qRound(points × scale). A 21.5-point picture must be 22, 43
        // and 65 pixels, since 64.5 rounds half away from zero. Every scale is checked for
        // existence and size, but only the @2x copy for ink.
        for (int scale = 1; scale <= 3; ++scale) {
            const QString file = withScale(d.name, scale);
            QImage pixels(folder.filePath(file));
            ASSERT_FALSE(pixels.isNull()) << qPrintable(file);
            EXPECT_EQ(pixels.width(), qRound(d.points.width * scale)) << qPrintable(file);
            EXPECT_EQ(pixels.height(), qRound(d.points.height * scale)) << qPrintable(file);
            if (scale == 2)
                EXPECT_TRUE(hasInk(pixels)) << qPrintable(file) << " is blank";
        }
    }
}

// A pill button's title (the result screen's and the shop page's) stays off
// its round ends: the title's ink, across the pill's middle rows, starts and
// ends at least 0.4 of the height inside the picture's sides.
TEST_F(BundlePicturesTest, APillButtonsTitleKeepsClearOfItsRoundEnds)
{
    struct Case {
        const char* name;
        QColor title;
    };
    const Case cases[] = {
        {"shopingContinue@3x.png", QColor(0xFF, 0x79, 0xA8)},
        {"viewOrders@3x.png", QColor(0x66, 0x66, 0x66)},
        {"payAgain@3x.png", QColor(0xFF, 0xFF, 0xFF)},
        {"contactToSeller@3x.png", QColor(0xFF, 0x79, 0xA8)},
    };
    const QDir folder(base::generatedResourcesPath());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // convertToFormat on a null image gives a null image, so a missing file is caught by the
        // isNull assertion below.
        const QImage pill = QImage(folder.filePath(QString::fromLatin1(c.name))).convertToFormat(QImage::Format_ARGB32);
        ASSERT_FALSE(pill.isNull());
        // The middle rows, inside the border's stroke at the round ends.
        const int h = pill.height(), w = pill.width(), border = h / 8;
        // left starts at the width and right at -1. If no pixel matches the title colour, left
        // stays greater than right and the ASSERT reports the title as undrawn.
        int left = w, right = -1;
        for (int y = h * 4 / 10; y < h * 6 / 10; ++y)
            for (int x = border; x < w - border; ++x) {
                const QColor p = pill.pixelColor(x, y);
                // A pixel counts as title ink when its red, green and blue differences from the
                // title colour sum to under 60, which allows for antialiased edges. Alpha is not
                // compared.
                if (std::abs(p.red() - c.title.red()) + std::abs(p.green() - c.title.green()) + std::abs(p.blue() - c.title.blue()) < 60) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
            }
        ASSERT_LE(left, right) << "the title is drawn";
        // With h = 120, the title's ink must start at least 48 pixels from the left side and end
        // at least 48 pixels before the right side.
        EXPECT_GE(left, h * 0.4);
        EXPECT_LE(right, w - h * 0.4);
    }
}

// The shake cards' corner picture sits at the card's left edge: its gift
// keeps a margin of its own inside the picture, clear of the card's border.
TEST_F(BundlePicturesTest, TheShakeCardsCornerGiftKeepsClearOfTheCardsEdge)
{
    const QImage corner =
        QImage(QDir(base::generatedResourcesPath()).filePath(QStringLiteral("shakePopHobbts@2x.png"))).convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(corner.isNull());
    int left = corner.width();
    for (int y = 0; y < corner.height(); ++y)
        for (int x = 0; x < corner.width(); ++x)
            if (qAlpha(corner.pixel(x, y)) > 60)
                left = std::min(left, x);
    ASSERT_LT(left, corner.width()) << "the gift is drawn";
    // The picture is the @2x copy, so 12 points is 24 pixels.
    EXPECT_GE(left, 2 * 12) << "at least 12 points in from the picture's left side";
}

// The custom outfit tags' tiles, as the tag selector shows them (93 × 60
// points; the picture fills the tile, the tag's name is written under it):
// no two are the same drawing in other colours.
TEST_F(BundlePicturesTest, TheCustomTagTilesLookApart)
{
    const struct {
        const char* name;
        const char* tag;
    } tiles[] = {
        {"japanese.jpg", "日系"},  {"europe.jpg", "欧美"},    {"korea.jpg", "韩系"},       {"sen.jpg", "森系"},
        {"fresh.jpg", "清新"},     {"qingshu.jpg", "轻熟"},   {"college.jpg", "学院"},     {"relax.jpg", "休闲"},
        {"bfstyle.jpg", "BF风"},   {"fugu.jpg", "复古风"},    {"street.jpg", "逛街"},      {"school.jpg", "上学"},
        {"workSpace.jpg", "职场"}, {"party.jpg", "聚会"},     {"travel.jpg", "出行"},      {"date.jpg", "约会"},
        {"lookShin.jpg", "显瘦"},  {"lookWhite.jpg", "显白"}, {"lookTall.jpg", "显高"},    {"coverLeg.jpg", "遮粗腿"},
        {"coverPP.jpg", "遮PP"},   {"coverPaunch.jpg", "遮肚腩"}, {"converHand.jpg", "遮粗臂"},
    };
    const QDir folder(base::generatedResourcesPath());
    QList<QList<bool>> drawn;
    for (const auto& tile : tiles) {
        SCOPED_TRACE(std::string(tile.name) + " " + tile.tag);
        // Each tile is read at @2x and must be exactly 186 × 120 pixels, twice the 93 × 60-point
        // tile, so no picture is stretched to fit.
        const QImage picture(folder.filePath(withScale(QString::fromLatin1(tile.name), 2)));
        ASSERT_EQ(picture.size(), QSize(186, 120)) << "the tile's proportions: nothing is squeezed";
        drawn.append(testsupport::outlines(picture));
    }
    // Every unordered pair is compared once, since j starts after i. The 23 tiles give 253
    // comparisons, and any pair whose outlines overlap by half or more is reported with both tag
    // names.
    for (qsizetype i = 0; i < drawn.size(); ++i)
        for (qsizetype j = i + 1; j < drawn.size(); ++j)
            EXPECT_LT(testsupport::maskOverlap(drawn[i], drawn[j]), 0.5) << tiles[i].tag << " and " << tiles[j].tag << " look alike";
}

// All pictures on one sheet: each at @2x, fitted into a tile on a checkered
// ground (so white and transparent parts show), its name under it. Written
// beside the pictures folder, or to QOVA_CONTACT_SHEET.
TEST_F(BundlePicturesTest, ContactSheet)
{
    const QList<Drawn> drawn = drawnPictures();
    ASSERT_FALSE(drawn.isEmpty());
    constexpr int kColumns = 12;
    constexpr int kTileWidth = 120;
    constexpr int kTileHeight = 104;
    constexpr int kPictureBox = 84;
    // The row count rounds up: 130 pictures in 12 columns need (130 + 11) / 12 = 11 rows, giving a
    // 1440 × 1144-pixel sheet.
    const int rows = int((drawn.size() + kColumns - 1) / kColumns);
    QImage sheet(kColumns * kTileWidth, rows * kTileHeight, QImage::Format_RGB32);
    sheet.fill(Qt::white);
    QPainter p(&sheet);
    p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setPixelSize(10);
    p.setFont(font);
    for (int i = 0; i < drawn.size(); ++i) {
        const QRect tile((i % kColumns) * kTileWidth, (i / kColumns) * kTileHeight, kTileWidth, kTileHeight);
        // The picture box is 84 pixels wide and 76 high, centred across the tile and 4 pixels
        // below its top. The name is written under it.
        const QRect box(tile.center().x() - kPictureBox / 2, tile.top() + 4, kPictureBox, kPictureBox - 8);
        // The checker is made of 6-pixel squares alternating two greys. Each square is clipped to
        // the box, so the right and bottom edges don't spill past it.
        for (int y = box.top(); y < box.bottom(); y += 6)
            for (int x = box.left(); x < box.right(); x += 6)
                p.fillRect(QRect(x, y, 6, 6).intersected(box), ((x - box.left()) / 6 + (y - box.top()) / 6) % 2 ? QColor(214, 214, 214) : QColor(236, 236, 236));
        const Image image = Image::fromFile(withScale(drawn[i].name, 2));
        ASSERT_FALSE(image.isNull()) << qPrintable(drawn[i].name);
        QSizeF size(image.size().width, image.size().height);
        // The picture is fitted into the box with its aspect ratio kept, but never enlarged beyond
        // twice its size. An image reported as 8 × 13 becomes 16 × 26, while one of 320 × 480
        // shrinks to about 50.7 × 76. expandedTo(1, 1) keeps a zero-sized image from giving a zero
        // bound.
        size.scale(QSizeF(box.size()).boundedTo(size.expandedTo(QSizeF(1, 1)) * 2), Qt::KeepAspectRatio);
        size = size.expandedTo(QSizeF(3, 3)); // hairlines stay visible
        const QRectF target(box.center().x() - size.width() / 2 + 0.5, box.center().y() - size.height() / 2 + 0.5,
                            size.width(), size.height());
        p.drawImage(target, image.qimage());
        p.setPen(QColor(90, 90, 90));
        // TextWrapAnywhere breaks long file names mid-word, so they fit the caption, which is 116
        // pixels wide and 22 high.
        p.drawText(QRect(tile.left() + 2, box.bottom() + 2, kTileWidth - 4, 22), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWrapAnywhere,
                   drawn[i].name);
    }
    p.end();
    // QOVA_CONTACT_SHEET overrides the output path. Otherwise the sheet goes to the parent of the
    // generated pictures folder, and the printed path is cleaned of its "..".
    QString path = qEnvironmentVariable("QOVA_CONTACT_SHEET");
    if (path.isEmpty())
        path = QDir(base::generatedResourcesPath()).absoluteFilePath(QStringLiteral("../picture-contact-sheet.png"));
    ASSERT_TRUE(sheet.save(path)) << qPrintable(path);
    printf("contact sheet: %s\n", qPrintable(QDir::cleanPath(path)));
}

// The sounds made at build time beside the pictures: each a short, audible
// 16-bit PCM wave under the name the code asks for, found by the sound player.
TEST_F(BundlePicturesTest, TheSoundsAreShortAudibleWaves)
{
    const struct {
        const char* file;
        double minSeconds, maxSeconds;
    } sounds[] = {{"shakeVoice.wav", 0.5, 3.0}, {"awardAppear.mp3", 0.3, 3.0}};
    for (const auto& s : sounds) {
        SCOPED_TRACE(s.file);
        QFile file(QDir(base::generatedResourcesPath()).filePath(QString::fromLatin1(s.file)));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // 44 bytes is a WAV header whose 16-byte fmt chunk is followed directly by the data chunk.
        // The fixed offsets below read that layout.
        ASSERT_GE(bytes.size(), 44);
        EXPECT_EQ(bytes.mid(0, 4), "RIFF");
        EXPECT_EQ(bytes.mid(8, 8), "WAVEfmt ");
        // These readers are little-endian. u16 joins two bytes low byte first, and u32 joins two
        // u16 halves. The bytes go through quint8 so that high bytes don't sign-extend.
        auto u16 = [&](int at) { return int(quint8(bytes[at])) | int(quint8(bytes[at + 1])) << 8; };
        auto u32 = [&](int at) { return quint32(u16(at)) | quint32(u16(at + 2)) << 16; };
        // Offsets 20, 22, 24 and 34 hold the format code (1 is PCM), the channel count, the sample
        // rate and the bits per sample. Offset 40 holds the data size, which must cover every byte
        // after the header.
        EXPECT_EQ(u16(20), 1) << "PCM";
        EXPECT_EQ(u16(34), 16) << "bits";
        EXPECT_EQ(bytes.mid(36, 4), "data");
        const quint32 rate = u32(24), channels = u16(22), data = u32(40);
        EXPECT_EQ(qsizetype(data), bytes.size() - 44);
        // The duration is the data bytes divided by bytes per second at 16 bits. For example,
        // 88200 bytes of mono 44100 Hz audio gives 88200 / (44100 × 1 × 2) = 1.0 second.
        const double seconds = double(data) / (rate * channels * 2);
        EXPECT_GE(seconds, s.minSeconds);
        EXPECT_LE(seconds, s.maxSeconds);
        int loudest = 0;
        // Each 16-bit sample is read as signed. The largest magnitude must exceed 8000 out of the
        // 32767 full scale, so silence or near-silence fails.
        for (qsizetype at = 44; at + 1 < bytes.size(); at += 2)
            loudest = std::max(loudest, std::abs(int(qint16(u16(int(at))))));
        EXPECT_GT(loudest, 8000) << "not silent";
    }
}

} // namespace
