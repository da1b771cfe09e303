/*
 * Checks the image helpers of CommonUtils: thumbnail and stored-path addresses, the size limit
 * test, the JPEG quality ladders for upload and for files, scaling by width, digest-based upload
 * keys, and writing pictures into the documents folder. Test pictures come from seeded random
 * noise, so each run encodes the same bytes, and most expectations compare against ui::Image's own
 * jpegData of the same picture. The fixture saves the global adaptive ratio and clears the "uerId"
 * and "imageBaseURL" defaults before each test. Afterwards it restores the ratio and clears those
 * keys and the QOVA_IMAGE_URL variable, so no test sees another's settings.
 */
#include "core/CommonUtils.h"
#include "core/QOVAGlobalInstance.h"
#include "core/ZNExtended.h"
#include "platform/base/user_defaults.h"
#include "platform/views/image.h"
#include "tests/support/qt_printers.h"

#include <QCryptographicHash>
#include <QFile>
#include <QImage>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

namespace {

// A picture of noise (JPEG keeps little of it, so its size is predictable).
ui::Image noise(int width, int height, double scale = 1, quint32 seed = 7)
{
    QImage pixels(width, height, QImage::Format_RGB32);
    // The fixed seed makes equal arguments give equal pixels, which the key test relies on when it
    // builds a second identical picture.
    QRandomGenerator random(seed);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels.setPixel(x, y, random.generate() | 0xFF000000u);
    // ScalingByWidth passes scale 2 so that 500 x 750 pixels are taken as 250 x 375 points.
    return ui::Image::fromQImage(pixels, scale);
}

class CommonUtilsImagesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The ratio is global and some tests change it, so it is saved here and put back in
        // TearDown.
        ratio = QOVAGlobalInstance::sharedInstance()->adaptiveRatio;
        // Stored defaults outlive a test; clearing both keys makes the address and key helpers
        // start with no user and no stored base.
        base::UserDefaults::standard().removeObjectForKey("uerId");
        base::UserDefaults::standard().removeObjectForKey("imageBaseURL");
    }
    void TearDown() override
    {
        QOVAGlobalInstance::sharedInstance()->adaptiveRatio = ratio;
        base::UserDefaults::standard().removeObjectForKey("uerId");
        base::UserDefaults::standard().removeObjectForKey("imageBaseURL");
        // Only the built-in base test sets this variable; unsetting it keeps later tests off that
        // base.
        qunsetenv("QOVA_IMAGE_URL");
    }
    double ratio = 1;
};

TEST_F(CommonUtilsImagesTest, ThumbnailAddressesAtTheShownWidth)
{
    const QString url = "http://img.test/pic/a.jpg";
    // Worked: 100 points times 1.29375 is 129.375, and the expected address asks for 129, the
    // fraction dropped.
    QOVAGlobalInstance::sharedInstance()->adaptiveRatio = 414.0 / 320.0; // 1.29375
    EXPECT_EQ(CommonUtils::thumbnailUrlString(url, 100), url + "?imageMogr2/auto-orient/thumbnail/129/quality/60/format/jpg");
    QOVAGlobalInstance::sharedInstance()->adaptiveRatio = 375.0 / 320.0; // 1.171875
    // With no width given, the expected 234 matches 200 points at this ratio (234.375 cut to a
    // whole number); the big thumbnail's 703 likewise matches 600 points (703.125) and has no
    // quality step.
    EXPECT_EQ(CommonUtils::thumbnailUrlString(url), url + "?imageMogr2/auto-orient/thumbnail/234/quality/60/format/jpg");
    EXPECT_EQ(CommonUtils::bigThumbnailUrlString(url), url + "?imageMogr2/auto-orient/thumbnail/703/format/jpg");
    // Null and empty input must both give an empty result, and the one-argument form must return
    // an empty string that is not null.
    for (const QString& empty : {QString(), QString("")}) {
        EXPECT_EQ(CommonUtils::thumbnailUrlString(empty, 100), "");
        EXPECT_FALSE(CommonUtils::thumbnailUrlString(empty).isNull());
        EXPECT_EQ(CommonUtils::bigThumbnailUrlString(empty), "");
    }
}

TEST_F(CommonUtilsImagesTest, PictureAddressesFromStoredPaths)
{
    base::UserDefaults::standard().setString("imageBaseURL", "http://img.test/");
    const struct {
        QString path;
        QString url; // empty: no URL
    } cases[] = {
        {"abcd", ""},
        {"", ""},
        {"http://other.test/a.jpg", "http://other.test/a.jpg"},
        {"https://other.test/a.jpg", "https://other.test/a.jpg"},
        {"pic/2015/a.jpg", "http://img.test/pic/2015/a.jpg"},
        {"Http://x.test/a.jpg", "http://img.test/Http://x.test/a.jpg"},
        {"pic\\/2015\\/a.jpg", "http://img.test/pic/2015/a.jpg"},
        {"http:\\/\\/other.test\\/b.jpg", "http://other.test/b.jpg"},
        {"pic/a b.jpg", ""},
    };
    for (const auto& c : cases) {
        const QUrl url = CommonUtils::createImageUrl(c.path);
        // An empty expectation means the helper must return an empty QUrl; the message shows what
        // came back instead.
        if (c.url.isEmpty())
            EXPECT_TRUE(url.isEmpty()) << c.path.toStdString() << " -> " << url.toString().toStdString();
        else
            EXPECT_EQ(url, QUrl(c.url)) << c.path.toStdString();
    }
    // No stored base: the built-in one, from the configuration.
    base::UserDefaults::standard().removeObjectForKey("imageBaseURL");
    // This base has no trailing slash, yet the expected address has one before the path, so the
    // helper must join them with one.
    qputenv("QOVA_IMAGE_URL", "http://images.local.test/base");
    EXPECT_EQ(CommonUtils::createImageUrl("pic/a.jpg"), QUrl("http://images.local.test/base/pic/a.jpg"));
}

TEST_F(CommonUtilsImagesTest, LimitIsStrictlyOver)
{
    // 120 KB is 122880 bytes; exactly that many is not over and one byte more is, so the
    // comparison is strict. Empty data against a zero limit is not over either.
    EXPECT_FALSE(CommonUtils::isDataOverKbtyes(QByteArray(120 * 1024, 'x'), 120));
    EXPECT_TRUE(CommonUtils::isDataOverKbtyes(QByteArray(120 * 1024 + 1, 'x'), 120));
    EXPECT_FALSE(CommonUtils::isDataOverKbtyes(QByteArray(), 0));
}

TEST_F(CommonUtilsImagesTest, UploadLadderStopsAtTheFirstQualityWithinTheLimit)
{
    const ui::Image small = noise(100, 100);   // ~22 KB at 1.0
    const ui::Image medium = noise(300, 300);  // ~178 KB at 1.0, ~60 KB at 0.8
    const ui::Image large = noise(600, 600);   // over 120 KB even at 0.5
    // The small picture fits at full quality, so the first rung is kept; the medium one first fits
    // at 0.8.
    EXPECT_EQ(CommonUtils::imageDataCompressedWithPrimitiveImage(small), small.jpegData(1.0));
    EXPECT_EQ(CommonUtils::imageDataCompressedWithPrimitiveImage(medium), medium.jpegData(0.8));
    const QByteArray last = CommonUtils::imageDataCompressedWithPrimitiveImage(large);
    // The large picture is over at every rung, so the 0.5 encoding comes back even though it is
    // still over the limit.
    EXPECT_EQ(last, large.jpegData(0.5));
    EXPECT_TRUE(CommonUtils::isDataOverKbtyes(last, 120)) << "the last quality stands whatever its size";
    // A null picture gives empty data rather than an encoding.
    EXPECT_TRUE(CommonUtils::imageDataCompressedWithPrimitiveImage(ui::Image()).isEmpty());
}

TEST_F(CommonUtilsImagesTest, ScalingByWidth)
{
    // At 640 wide a 1000 x 2000 picture would be 1280 high, and the expected result is 320 x 640
    // instead; the 64 x 32 picture is enlarged to 640 wide, so small pictures grow as well.
    const struct {
        ui::Image image;
        int width, height;
    } cases[] = {
        {noise(1000, 2000), 320, 640}, // 1280 high at 640 wide: too tall
        {noise(1000, 1500), 640, 960},
        {noise(500, 750, 2.0), 640, 960}, // 250 x 375 points
        {noise(64, 32), 640, 320},
    };
    for (const auto& c : cases) {
        const ui::Image scaled = CommonUtils::imageScaleByWidth(c.image);
        EXPECT_EQ(scaled.pixelWidth(), c.width);
        EXPECT_EQ(scaled.pixelHeight(), c.height);
        // Every result is expected at scale 1, so pixels and points agree after scaling whatever
        // the source scale was.
        EXPECT_EQ(scaled.scale(), 1.0);
    }
    EXPECT_TRUE(CommonUtils::imageScaleByWidth(ui::Image()).isNull());
    // The high compression works on the scaled picture.
    const QImage decoded = QImage::fromData(CommonUtils::imageDataHighCompressedWithPrimitiveImage(noise(1000, 1500)));
    // 1000 x 1500 scales to 640 x 960 as in the table above, so a decoded upload of that size
    // shows the scaling ran before encoding.
    EXPECT_EQ(decoded.size(), QSize(640, 960));
}

TEST_F(CommonUtilsImagesTest, UploadKeysFromTheDigestAndTheUser)
{
    const ui::Image picture = noise(40, 30);
    const QByteArray jpeg = picture.jpegData(1.0);
    // The key's digest part is the lower-case hex SHA-1 of the full-quality JPEG, and the number
    // after it is that JPEG's length in bytes.
    const QString digest = QString::fromLatin1(QCryptographicHash::hash(jpeg, QCryptographicHash::Sha1).toHex());

    // With no "uerId" stored the user segment is 0.
    EXPECT_EQ(CommonUtils::sha1FromImageForSuit(picture), QStringLiteral("suit/0/%1_%2.jpg").arg(digest).arg(jpeg.size()));
    base::UserDefaults::standard().setInteger("uerId", 42);
    const QString key = CommonUtils::sha1FromImageForSuit(picture);
    EXPECT_TRUE(QRegularExpression("^suit/42/[0-9a-f]{40}_[0-9]+\\.jpg$").match(key).hasMatch()) << key.toStdString();
    // The same seed gives the same bytes and so the same key; seed 8 changes both.
    EXPECT_EQ(key, CommonUtils::sha1FromImageForSuit(noise(40, 30))) << "the same picture, the same key";
    EXPECT_NE(key, CommonUtils::sha1FromImageForSuit(noise(40, 30, 1, 8)));
    EXPECT_EQ(CommonUtils::sha1FromImageForComment(picture), QStringLiteral("comment/42/%1_%2.jpg").arg(digest).arg(jpeg.size()));
    // Another user, another key; an id past 32 bits is kept whole.
    base::UserDefaults::standard().setInteger("uerId", 4294967338LL);
    // 4294967338 is 2^32 + 42, so an id cut to 32 bits would come out as 42 and collide with the
    // key above.
    EXPECT_EQ(CommonUtils::sha1FromImageForSuit(picture), QStringLiteral("suit/4294967338/%1_%2.jpg").arg(digest).arg(jpeg.size()));
    EXPECT_TRUE(CommonUtils::sha1FromImageForSuit(ui::Image()).isNull());
}

QByteArray readDocument(const QString& name)
{
    QFile file(documentFilePath(name));
    // A file that cannot be opened reads as empty data, so a missing file fails the comparison
    // instead of stopping the test.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A 640-point-square grey picture whose top rows are noise: the more rows,
// the larger every JPEG encoding of it.
ui::Image bandOfNoise(int rows)
{
    // The square is already 640 points wide, and the ladder test expects imageScaleByWidth to keep
    // it 640 x 640, so only the noise rows change the encoded size.
    QImage pixels(640, 640, QImage::Format_RGB32);
    pixels.fill(QColor(128, 128, 128));
    QRandomGenerator random(7);
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < 640; ++x)
            pixels.setPixel(x, y, random.generate() | 0xFF000000u);
    return ui::Image::fromQImage(pixels, 1);
}

TEST_F(CommonUtilsImagesTest, EachLadderKeepsTheFirstQualityWithinItsLimit)
{
    using Encode = QByteArray (*)(const ui::Image&);
    const Encode highUpload = &CommonUtils::imageDataHighCompressedWithPrimitiveImage;
    // Captureless lambdas convert to the plain function pointer Encode; the file helpers are
    // wrapped so their output is read back from "ladder".
    const Encode toFile = [](const ui::Image& image) {
        CommonUtils::imageToFile(image, "ladder");
        return readDocument("ladder");
    };
    const Encode compressedToFile = [](const ui::Image& image) {
        CommonUtils::imageCompressedToFile(image, "ladder");
        return readDocument("ladder");
    };
    const Encode highToFile = [](const ui::Image& image) {
        CommonUtils::imageHighCompressedToFile(image, "ladder");
        return readDocument("ladder");
    };
    // Rungs: upload 1.0, 0.8, 0.2 within 30 KB; file 1.0, 0.8 within 120 KB;
    // compressed file 1.0, 0.5, 0.3 within 100 KB; small file 1.0, 0.5, 0.3,
    // 0.2 within 40 KB. `over` are the qualities at which the picture is too
    // large; `kept` is the encoding the ladder gives, the last rung when
    // every one is too large.
    const struct Case {
        const char* what;
        Encode encode;
        int limitKB;
        // rows is how many noise rows bandOfNoise gets, which sets how large each encoding is.
        int rows;
        std::vector<double> over;
        double kept;
    } cases[] = {
        {"upload, first rung", highUpload, 30, 10, {}, 1.0},
        {"upload, second rung", highUpload, 30, 40, {1.0}, 0.8},
        {"upload, last rung", highUpload, 30, 80, {1.0, 0.8}, 0.2},
        {"upload, all too large", highUpload, 30, 320, {1.0, 0.8, 0.2}, 0.2},
        {"file, first rung", toFile, 120, 80, {}, 1.0},
        {"file, second rung", toFile, 120, 160, {1.0}, 0.8},
        {"file, all too large", toFile, 120, 320, {1.0, 0.8}, 0.8},
        {"compressed file, first rung", compressedToFile, 100, 40, {}, 1.0},
        {"compressed file, second rung", compressedToFile, 100, 160, {1.0}, 0.5},
        {"compressed file, third rung", compressedToFile, 100, 400, {1.0, 0.5}, 0.3},
        {"compressed file, all too large", compressedToFile, 100, 640, {1.0, 0.5, 0.3}, 0.3},
        {"small file, first rung", highToFile, 40, 10, {}, 1.0},
        {"small file, second rung", highToFile, 40, 80, {1.0}, 0.5},
        {"small file, third rung", highToFile, 40, 160, {1.0, 0.5}, 0.3},
        {"small file, fourth rung", highToFile, 40, 240, {1.0, 0.5, 0.3}, 0.2},
        {"small file, all too large", highToFile, 40, 320, {1.0, 0.5, 0.3, 0.2}, 0.2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ui::Image scaled = CommonUtils::imageScaleByWidth(bandOfNoise(c.rows));
        // Worked: the 30 KB upload limit becomes 30720 bytes.
        const qsizetype limit = qsizetype(c.limitKB) * 1024;
        // The picture is what the case says it is.
        for (const double quality : c.over)
            ASSERT_GT(scaled.jpegData(quality).size(), limit) << quality;
        // When kept also appears in over the case is "all too large", so the within-limit check is
        // skipped.
        if (std::find(c.over.begin(), c.over.end(), c.kept) == c.over.end())
            ASSERT_LE(scaled.jpegData(c.kept).size(), limit) << c.kept;

        // A fresh unscaled picture goes in; matching the scaled picture's JPEG shows each helper
        // scales before encoding.
        const QByteArray written = c.encode(bandOfNoise(c.rows));
        EXPECT_EQ(written, scaled.jpegData(c.kept));
        EXPECT_EQ(QImage::fromData(written).size(), QSize(640, 640));
    }
}

TEST_F(CommonUtilsImagesTest, PicturesWrittenToTheDocumentsFolder)
{
    const ui::Image picture = noise(1000, 1500);
    CommonUtils::imageHighCompressedToFile(picture, "upload_avatar_image_name");
    const QByteArray first = readDocument("upload_avatar_image_name");
    EXPECT_EQ(QImage::fromData(first).size(), QSize(640, 960));

    // A later write replaces the file.
    CommonUtils::imageToFile(bandOfNoise(10), "upload_avatar_image_name");
    // The file now holds the band at full quality, its first rung within 120 KB, not the earlier
    // encoding.
    EXPECT_EQ(readDocument("upload_avatar_image_name"), bandOfNoise(10).jpegData(1.0));
    // The name with a leading "../" is expected to be found as "outside.jpg" inside the documents
    // folder.
    CommonUtils::imageCompressedToFile(bandOfNoise(10), "../outside.jpg", "ignored");
    EXPECT_EQ(readDocument("outside.jpg"), bandOfNoise(10).jpegData(1.0)) << "names stay inside the folder";
    // Nothing to write: the file stays as it was.
    CommonUtils::imageHighCompressedToFile(ui::Image(), "upload_avatar_image_name");
    EXPECT_EQ(readDocument("upload_avatar_image_name"), bandOfNoise(10).jpegData(1.0));
}

TEST_F(CommonUtilsImagesTest, APictureFileIsReplacedInOneStep)
{
    const ui::Image picture = noise(1000, 1500);
    CommonUtils::imageToFile(picture, "upload_image");
    const QByteArray before = readDocument("upload_image");
    // A second name for the old file: a write in place would change it too.
    const QString second = documentFilePath("upload_image_before");
    // link() fails when the target name exists, so any leftover from an earlier run is removed
    // first.
    QFile::remove(second);
    ASSERT_TRUE(::link(QFile::encodeName(documentFilePath("upload_image")).constData(),
                       QFile::encodeName(second).constData()) == 0);

    // The linked name keeps the old bytes only if the helper leaves the old file's data untouched,
    // for example by writing elsewhere and renaming.
    CommonUtils::imageHighCompressedToFile(picture, "upload_image");
    EXPECT_EQ(readDocument("upload_image_before"), before) << "the old file was not written over";
    EXPECT_NE(readDocument("upload_image"), before);

    // A disk that fills up during the write keeps the old picture whole.
    const QByteArray high = readDocument("upload_image");
    // Ignoring SIGXFSZ makes a write past the size limit fail with an error instead of ending the
    // test process.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    // The soft limit becomes half the current file's size while the hard limit stays, so writing
    // more than that many bytes fails partway.
    const rlimit full{rlim_t(high.size() / 2), old.rlim_max};
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &full), 0);
    CommonUtils::imageToFile(picture, "upload_image");
    // The old limit goes back before reading and cleanup, so the rest of the run is not limited.
    setrlimit(RLIMIT_FSIZE, &old);
    EXPECT_EQ(readDocument("upload_image"), high);
    // Both names are removed so this test leaves no files for later runs.
    QFile::remove(second);
    QFile::remove(documentFilePath("upload_image"));
}

TEST_F(CommonUtilsImagesTest, ShareThumbnail)
{
    const ui::Image small = noise(100, 100); // ~22 KB
    // A picture of about 22 KB is returned unchanged.
    EXPECT_EQ(CommonUtils::createThumbnailFromImage(small), small);
    const ui::Image large = noise(200, 160); // over 30 KB
    // The 200 x 160 picture is over 30 KB and comes back at a quarter of each side, 50 x 40.
    const ui::Image thumbnail = CommonUtils::createThumbnailFromImage(large);
    EXPECT_EQ(thumbnail.pixelWidth(), 50);
    EXPECT_EQ(thumbnail.pixelHeight(), 40);
}

} // namespace
