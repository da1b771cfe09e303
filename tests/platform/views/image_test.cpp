#include "platform/views/image.h"

#include "platform/base/dispatch.h"
#include "platform/base/paths.h"
#include "platform/device/device_info.h"
#include "platform/views/color.h"
#include "platform/views/image_view.h"
#include "platform/views/painting.h"
#include "tests/platform/views/printers.h"
#include "tests/support/main_loop_test.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <cmath>
#include <functional>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

using ui::Color;
using ui::Image;
using ui::Size;

QImage solid(int w, int h, QColor color)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

QColor at(const Image& image, int x, int y)
{
    return QColor::fromRgba(image.qimage().pixel(x, y));
}

// Bundle pictures in a resources folder of the test's own.
class ImageTest : public testsupport::MainLoopTest {
protected:
    void SetUp() override
    {
        MainLoopTest::SetUp();
        saved = base::resourcesPath();
        const QString res = folder.filePath("res");
        QDir().mkpath(res);
        base::setResourcesPath(res);
        // Names are unique to this test: the named cache lives for the process.
        solid(20, 10, Qt::red).save(res + "/it-bag@2x.png");
        solid(6, 6, Qt::green).save(res + "/it-bag.png");
        solid(4, 4, Qt::blue).save(res + "/it-dotted line.png");
        solid(9, 9, Qt::yellow).save(res + "/it-tile@3x.jpg");
        solid(8, 8, Qt::cyan).save(res + "/it-only.jpg");
        solid(8, 8, Qt::cyan).save(folder.filePath("it-outside.png"));
    }
    void TearDown() override
    {
        base::setResourcesPath(saved);
        MainLoopTest::TearDown();
    }
    QTemporaryDir folder;
    QString saved;
};

TEST_F(ImageTest, BundleNamesResolveWithScaleAndExtension)
{
    struct Case {
        const char* name;
        Size points;
        double scale;
    };
    const Case cases[] = {
        {"it-bag", {10, 5}, 2},            // no extension: the device's @2x first
        {"it-bag.png", {10, 5}, 2},
        {"it-bag@2x.png", {10, 5}, 2},     // exact
        {"it-bag@2x", {10, 5}, 2},
        {"it-dotted line", {4, 4}, 1},     // a blank in the name
        {"it-tile", {3, 3}, 3},            // .jpg after .png, at @3x
        {"it-tile@2x.jpg", {3, 3}, 3},     // the scale asked for is missing: another one
        {"it-only.jpg", {8, 8}, 1},
    };
    for (const Case& c : cases) {
        const Image image = Image::named(c.name);
        ASSERT_FALSE(image.isNull()) << c.name;
        EXPECT_EQ(image.size(), c.points) << c.name;
        EXPECT_EQ(image.scale(), c.scale) << c.name;
    }
    EXPECT_EQ(Image::named("it-bag"), Image::named("it-bag")) << "cached";
    EXPECT_EQ(Image::fromFile("it-bag.png").size(), (Size{6, 6})) << "the exact file, no lookup";
    EXPECT_TRUE(Image::fromFile("it-bag").isNull());
    EXPECT_TRUE(Image::fromFile("../it-outside.png").isNull()) << "names never leave the resources folder";
    EXPECT_TRUE(Image::named("../it-outside.png").isNull());
}

TEST_F(ImageTest, DrawnPicturesAnswerWhereTheResourcesFolderHasNone)
{
    const QString savedGenerated = base::generatedResourcesPath();
    const QString drawn = folder.filePath("drawn");
    QDir().mkpath(drawn);
    base::setGeneratedResourcesPath(drawn);
    solid(30, 30, Qt::magenta).save(drawn + "/it-drawn@3x.png");
    solid(40, 40, Qt::magenta).save(drawn + "/it-bag@2x.png"); // the resources folder has its own

    EXPECT_EQ(Image::named("it-drawn").size(), (Size{10, 10}));
    EXPECT_EQ(Image::fromFile("it-drawn@3x.png").size(), (Size{10, 10}));
    EXPECT_EQ(Image::fromFile("it-bag@2x.png").size(), (Size{10, 5})) << "the resources folder comes first";
    EXPECT_TRUE(Image::fromFile("../res/it-bag.png").isNull()) << "names never leave the drawn folder";
    base::setGeneratedResourcesPath(savedGenerated);
}

TEST_F(ImageTest, ScaledBundlePicturesFillTheirViewWhenStretched)
{
    // A picture read from an "@2x" file, shown larger than its own size
    // (so the view resamples it), covers the whole view.
    auto view = std::make_shared<ui::ImageView>(ui::Rect{{0, 0}, {40, 20}});
    view->setImage(Image::named("it-bag@2x.png"));
    const Image drawn = ui::renderImage(*view, 2);
    EXPECT_EQ(at(drawn, 70, 35), QColor(Qt::red));
    EXPECT_EQ(at(drawn, 2, 2), QColor(Qt::red));
}

TEST_F(ImageTest, MissingPicturesAreNullAndReportedOnce)
{
    // A name no earlier test (nor an earlier run of this one) asked for.
    static int runs = 0;
    const QString missing = QStringLiteral("it-missing-%1").arg(++runs);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(Image::named(missing).isNull());
    EXPECT_EQ(Image::missingNames().count(missing), 1);
    EXPECT_EQ(Image::missingNames().back(), missing);
    EXPECT_EQ(Image::named(missing).size(), (Size{0, 0}));

    // Names from outside (markup, replies) cannot grow the memory without
    // end: only the most recent missing names are remembered, and every
    // spelling of one bundle file shares one picture.
    for (int i = 0; i < 3 * Image::kMissingNamesKept; ++i)
        Image::named(QStringLiteral("it-hostile-%1").arg(i));
    const QStringList kept = Image::missingNames();
    EXPECT_EQ(kept.size(), Image::kMissingNamesKept);
    EXPECT_EQ(kept.back(), QStringLiteral("it-hostile-%1").arg(3 * Image::kMissingNamesKept - 1));
    Image::clearNamedCache(); // names are cached across this run's resource folders
    const Image bag = Image::named("it-bag");
    ASSERT_FALSE(bag.isNull());
    QString spelling = QStringLiteral("it-bag");
    for (int i = 0; i < 50; ++i) {
        spelling.prepend(QStringLiteral("./"));
        ASSERT_EQ(Image::named(spelling), bag) << qPrintable(spelling);
    }

    // A null picture in a view draws nothing and does no harm.
    auto view = std::make_shared<ui::ImageView>(ui::Rect{{0, 0}, {10, 10}});
    view->setImage(Image::named("it-missing"));
    EXPECT_EQ(qAlpha(ui::renderImage(*view, 1).qimage().pixel(5, 5)), 0);
}

TEST_F(ImageTest, DecodingAndEncoding)
{
    EXPECT_TRUE(Image::fromData("not a picture").isNull());
    EXPECT_TRUE(Image::fromData({}).isNull());

    ui::ImageContext context({20, 10}, false, 2);
    context.painter().fillRect(QRectF(0, 0, 10, 10), Qt::red);
    const Image drawn = context.image();
    EXPECT_EQ(drawn.size(), (Size{20, 10}));
    EXPECT_EQ(drawn.pixelWidth(), 40);
    EXPECT_EQ(qAlpha(drawn.qimage().pixel(30, 5)), 0) << "transparent where nothing was drawn";

    const Image png = Image::fromData(drawn.pngData(), 2);
    EXPECT_EQ(png.size(), drawn.size());
    EXPECT_EQ(png.qimage().pixel(5, 5), drawn.qimage().pixel(5, 5));

    const QByteArray best = drawn.jpegData(1.0);
    const QByteArray worst = drawn.jpegData(0.2);
    ASSERT_FALSE(best.isEmpty());
    EXPECT_TRUE(best.startsWith("\xFF\xD8"));
    EXPECT_LT(worst.size(), best.size());
    const Image jpeg = Image::fromData(best);
    EXPECT_EQ(jpeg.pixelWidth(), 40);
    EXPECT_EQ(at(jpeg, 30, 5).red(), 0) << "no alpha in JPEG: black";
    EXPECT_GT(at(jpeg, 5, 5).red(), 240);
}

TEST_F(ImageTest, ColourTintMaskCropAndRedraw)
{
    const Image red = Image::fromColor(Color::red(), {4, 2});
    EXPECT_EQ(red.size(), (Size{4, 2}));
    EXPECT_EQ(at(red, 3, 1), QColor(Qt::red));
    EXPECT_TRUE(Image::fromColor(Color::red(), {0, 2}).isNull());
    const Image veil = Image::fromColor(Color::white(0, 0.5), {1, 1});
    EXPECT_NEAR(at(veil, 0, 0).alphaF(), 0.5, 0.01);

    // Half opaque, half transparent; the tint keeps the shape.
    ui::ImageContext shape({4, 2}, false, 1);
    shape.painter().fillRect(QRectF(0, 0, 2, 2), Qt::black);
    const Image tinted = shape.image().tinted(Color::rgb255(153, 153, 153));
    EXPECT_EQ(at(tinted, 0, 0), QColor(153, 153, 153));
    EXPECT_EQ(at(tinted, 3, 0).alpha(), 0);

    // A mask without alpha shows the picture where it is white.
    QImage maskPixels(8, 4, QImage::Format_RGB32);
    maskPixels.fill(Qt::black);
    QPainter(&maskPixels).fillRect(0, 0, 4, 4, Qt::white);
    const Image masked = red.masked(Image::fromQImage(maskPixels));
    EXPECT_EQ(masked.pixelWidth(), 8) << "the mask's size";
    EXPECT_EQ(at(masked, 1, 1), QColor(Qt::red));
    EXPECT_EQ(at(masked, 6, 1).alpha(), 0);

    const Image part = Image::named("it-bag@2x.png").subImage({{15, 5}, {10, 10}});
    EXPECT_EQ(part.pixelWidth(), 5) << "clipped to the picture";
    EXPECT_EQ(part.pixelHeight(), 5);
    EXPECT_EQ(part.scale(), 2);
    EXPECT_TRUE(red.subImage({{10, 10}, {3, 3}}).isNull());

    const Image redrawn = Image::named("it-bag").scaledTo({20, 8}, 2);
    EXPECT_EQ(redrawn.size(), (Size{20, 8}));
    EXPECT_EQ(redrawn.pixelWidth(), 40);
    EXPECT_EQ(at(redrawn, 39, 15), QColor(Qt::red));
}

TEST_F(ImageTest, ResizablePicturesKeepTheirCaps)
{
    // 30 × 30 pixels at scale 1: a 10-pixel red frame round a green middle.
    QImage pixels = solid(30, 30, Qt::red);
    QPainter(&pixels).fillRect(10, 10, 10, 10, Qt::green);
    const Image framed = Image::fromQImage(pixels).resizable({10, 10, 10, 10});
    ui::ImageContext context({100, 40}, false, 1);
    framed.draw(context.painter(), {{0, 0}, {100, 40}});
    const Image out = context.image();
    EXPECT_EQ(at(out, 5, 5), QColor(Qt::red)) << "corner";
    EXPECT_EQ(at(out, 95, 35), QColor(Qt::red)) << "corner";
    EXPECT_EQ(at(out, 50, 5), QColor(Qt::red)) << "top edge";
    EXPECT_EQ(at(out, 50, 20), QColor(Qt::green)) << "middle";
    EXPECT_EQ(at(out, 12, 20), QColor(Qt::green)) << "the cap stays 10 wide";
    EXPECT_TRUE(framed.isResizable());

    // Zero caps with tiling repeat the whole picture.
    QImage stripe = solid(4, 2, Qt::blue);
    QPainter(&stripe).fillRect(0, 0, 2, 2, Qt::white);
    ui::ImageContext line({12, 2}, false, 1);
    Image::fromQImage(stripe).resizable({}).draw(line.painter(), {{0, 0}, {12, 2}});
    const Image tiled = line.image();
    for (int x = 0; x < 12; ++x)
        EXPECT_EQ(at(tiled, x, 1), QColor(x % 4 < 2 ? Qt::white : Qt::blue)) << x;
}

TEST_F(ImageTest, StretchedPartsMeetWithoutSeamsAtEveryScaleAndPosition)
{
    // A one-colour button picture (2× pixels) with 6-point caps, stretched
    // and tiled; drawn at fractional positions and sizes at several scales:
    // every pixel fully inside the target is the picture's colour.
    const QColor pink(255, 111, 180);
    for (ui::ResizingMode mode : {ui::ResizingMode::Stretch, ui::ResizingMode::Tile}) {
        const Image button = Image::fromQImage(solid(30, 26, pink), 2).resizable({6, 6, 6, 6}, mode);
        for (double scale : {1.0, 1.5, 2.0, 3.0}) {
            for (const ui::Rect& r : {ui::Rect{{3.3, 2.7}, {97.45, 31.3}}, ui::Rect{{0.5, 0.25}, {60.1, 13.9}}}) {
                ui::ImageContext context({110, 40}, false, scale);
                button.draw(context.painter(), r);
                const Image out = context.image();
                int seams = 0;
                for (int y = int(std::ceil(r.minY() * scale)) + 1; y < int(std::floor(r.maxY() * scale)) - 1; ++y)
                    for (int x = int(std::ceil(r.minX() * scale)) + 1; x < int(std::floor(r.maxX() * scale)) - 1; ++x)
                        seams += at(out, x, y) != pink;
                EXPECT_EQ(seams, 0) << "scale " << scale << " mode " << int(mode) << " at " << r.minX();
            }
        }
    }
}

// A stretched picture on whole device pixels is made once for its part
// sizes and copied after: each draw must still show its own picture, at its
// own size and place, at the painter's opacity.
TEST_F(ImageTest, AStretchedPictureDrawnAgainFollowsItsPictureSizePlaceAndOpacity)
{
    // Left half red, right half blue, a green band across the top: every
    // part of it differs from its neighbours.
    auto picture = [](QColor left, QColor right) {
        QImage q(30, 26, QImage::Format_ARGB32_Premultiplied);
        q.fill(left);
        QPainter p(&q);
        p.fillRect(15, 0, 15, 26, right);
        p.fillRect(0, 0, 30, 8, QColor(0, 200, 0));
        return Image::fromQImage(q, 2).resizable({6, 6, 6, 6}, ui::ResizingMode::Stretch);
    };
    const Image redBlue = picture(Qt::red, Qt::blue), blueRed = picture(Qt::blue, Qt::red);
    auto draw = [](const Image& image, const ui::Rect& r, double opacity) {
        ui::ImageContext context({110, 50}, false, 2);
        context.painter().setOpacity(opacity);
        image.draw(context.painter(), r);
        return context.image().qimage();
    };
    const ui::Rect place{{3.25, 2.75}, {80.5, 31.5}};
    const QPoint inside(int(place.minX() * 2) + 20, int(place.midY() * 2));
    // Drawn half see-through, then whole: the opacity is each draw's own.
    EXPECT_NEAR(draw(redBlue, place, 0.5).pixelColor(inside).alpha(), 128, 1);
    const QImage first = draw(redBlue, place, 1);
    EXPECT_EQ(first.pixelColor(inside), QColor(Qt::red));
    EXPECT_EQ(draw(redBlue, place, 1), first);
    // Another picture of the same size and caps shows its own pixels.
    EXPECT_EQ(draw(blueRed, place, 1).pixelColor(inside), QColor(Qt::blue));
    // Moved by whole device pixels: the same pixels, moved.
    const QImage moved = draw(redBlue, {{place.minX() + 5, place.minY() + 3.5}, place.size}, 1);
    EXPECT_EQ(moved.copy(10, 7, 150, 80), first.copy(0, 0, 150, 80));
    // Longer: the right half reaches as far as the picture does.
    const QImage longer = draw(redBlue, {place.origin, {100, 31.5}}, 1);
    EXPECT_EQ(longer.pixelColor(int((place.minX() + 97) * 2), inside.y()), QColor(Qt::blue));
    EXPECT_EQ(first.pixelColor(int((place.minX() + 97) * 2), inside.y()).alpha(), 0);
}

// A stretched picture is made in memory made ready for it on a worker:
// until then its parts are drawn as they are, and every draw, before and
// after, puts the same pixels down.
TEST_F(ImageTest, AStretchedPictureDrawsTheSameBeforeAndAfterItsMemoryIsReady)
{
    QImage q(40, 30, QImage::Format_ARGB32_Premultiplied);
    q.fill(QColor(250, 120, 170, 200));
    {
        QPainter p(&q);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(QColor(20, 90, 200));
        p.drawEllipse(QRectF(4, 3, 31, 22));
    }
    const Image bubble = Image::fromQImage(q, 2).resizable({7, 9, 6, 8}, ui::ResizingMode::Stretch);
    auto draw = [&](const ui::Rect& r) {
        ui::ImageContext context({160, 90}, false, 2);
        context.painter().setRenderHint(QPainter::SmoothPixmapTransform);
        bubble.draw(context.painter(), r);
        return context.image().qimage();
    };
    // Sizes no other test asks for: each is made anew.
    for (const ui::Rect& r : {ui::Rect{{3.25, 2.5}, {141.5, 77}}, ui::Rect{{10, 4}, {120, 70.5}}}) {
        const QImage asParts = draw(r);
        ui::waitForKeptDrawingMemory();
        EXPECT_EQ(draw(r), asParts) << "made in the memory made ready";
        EXPECT_EQ(draw(r), asParts) << "copied from the one made";
    }
}

// Memory for such pictures is made ready once a size is asked for, given
// back when the picture's last copy goes and taken again by a picture of
// about its size; a much smaller one asks for its own, and a small one
// (under 128 KiB) comes from the heap.
TEST_F(ImageTest, PictureMemoryIsMadeReadyThenReusedBySimilarSizes)
{
    ui::releaseReusedPictureMemory();
    const QSize size(300, 200);
    EXPECT_TRUE(ui::pictureInReadyMemory(size, QImage::Format_ARGB32_Premultiplied).isNull());
    ui::waitForKeptDrawingMemory();
    EXPECT_GE(ui::reusedPictureMemoryBytes(), 300 * 200 * 4);
    QImage picture = ui::pictureInReadyMemory(size, QImage::Format_ARGB32_Premultiplied);
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(ui::reusedPictureMemoryBytes(), 0);
    picture.fill(Qt::red);
    const uchar* memory = picture.constBits();
    QImage copy = picture; // the memory stays while a copy lives
    picture = QImage();
    EXPECT_EQ(ui::reusedPictureMemoryBytes(), 0);
    EXPECT_EQ(copy.pixelColor(299, 199), QColor(Qt::red));
    copy = QImage();
    EXPECT_GE(ui::reusedPictureMemoryBytes(), 300 * 200 * 4);

    const QImage similar = ui::pictureInReadyMemory(QSize(290, 190), QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(similar.constBits(), memory);
    EXPECT_EQ(similar.size(), QSize(290, 190));
    EXPECT_TRUE(ui::pictureInReadyMemory(QSize(250, 150), QImage::Format_ARGB32_Premultiplied).isNull())
        << "far smaller: memory of its own size is made ready";
    ui::waitForKeptDrawingMemory();
    EXPECT_FALSE(ui::pictureInReadyMemory(QSize(250, 150), QImage::Format_ARGB32_Premultiplied).isNull());
    EXPECT_FALSE(ui::pictureInReadyMemory(QSize(100, 60), QImage::Format_ARGB32_Premultiplied).isNull())
        << "a small one comes from the heap at once";
    ui::releaseReusedPictureMemory();
    EXPECT_EQ(ui::reusedPictureMemoryBytes(), 0);
}

TEST_F(ImageTest, ImageViewContentModes)
{
    auto view = std::make_shared<ui::ImageView>(ui::Rect{{0, 0}, {40, 20}});
    view->setImage(Image::fromColor(Color::red(), {10, 10}));
    struct Case {
        ui::ContentMode mode;
        ui::Rect want;
    };
    const Case cases[] = {
        {ui::ContentMode::ScaleToFill, {{0, 0}, {40, 20}}},
        {ui::ContentMode::ScaleAspectFit, {{10, 0}, {20, 20}}},
        {ui::ContentMode::ScaleAspectFill, {{0, -10}, {40, 40}}},
        {ui::ContentMode::Center, {{15, 5}, {10, 10}}},
        {ui::ContentMode::BottomRight, {{30, 10}, {10, 10}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ui::contentRect(c.mode, {10, 10}, view->bounds()), c.want) << int(c.mode);
        view->setContentMode(c.mode);
        const Image shot = ui::renderImage(*view, 1);
        const ui::Rect visible = c.want.intersected(view->bounds());
        EXPECT_EQ(at(shot, int(visible.midX()), int(visible.midY())), QColor(Qt::red)) << int(c.mode);
        if (visible.minX() >= 2)
            EXPECT_EQ(at(shot, 1, int(visible.midY())).alpha(), 0) << int(c.mode);
    }
}

TEST_F(ImageTest, AScaledPictureIsResampledOnceAndRedrawnWhenItChanges)
{
    // A 40 x 40 picture (left half red, right half blue) in a 20 x 20 view.
    auto halves = [](QColor left, QColor right) {
        QImage q(40, 40, QImage::Format_ARGB32_Premultiplied);
        q.fill(left);
        QPainter(&q).fillRect(20, 0, 20, 40, right);
        return Image::fromQImage(q, 1);
    };
    auto view = std::make_shared<ui::ImageView>(ui::Rect{{0, 0}, {20, 20}});
    view->setImage(halves(Qt::red, Qt::blue));
    for (double scale : {1.0, 2.0, 3.0}) {
        const Image shot = ui::renderImage(*view, scale);
        EXPECT_EQ(shot.pixelWidth(), int(20 * scale));
        EXPECT_EQ(at(shot, int(4 * scale), int(10 * scale)), QColor(Qt::red)) << scale;
        EXPECT_EQ(at(shot, int(16 * scale), int(10 * scale)), QColor(Qt::blue)) << scale;
    }
    view->setImage(halves(Qt::green, Qt::black));
    const Image shot = ui::renderImage(*view, 2);
    EXPECT_EQ(at(shot, 8, 20), QColor(Qt::green)) << "not the picture drawn before";
    view->setFrame({{0, 0}, {10, 10}});
    EXPECT_EQ(at(ui::renderImage(*view, 2), 15, 10), QColor(Qt::black));
}

// A picture drawn through the painter's scale onto exactly its own pixels
// lands pixel for pixel; drawn smaller onto whole pixels it is the smoothly
// scaled picture, again at a second draw; anything else is still drawn.
TEST_F(ImageTest, PicturesDrawnOntoWholePixelsAreCopiedNotRescaled)
{
    QImage q(40, 40, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            q.setPixel(x, y, qRgb((x * 37) % 256, (y * 53) % 256, (x * y) % 256));
    const Image picture = Image::fromQImage(q, 2);
    const QImage half = q.scaled(20, 20, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);

    const struct {
        double scale;
        ui::Rect rect;   // points
        QImage expected; // device pixels at the rect's place
        QPoint place;
    } cases[] = {
        {2, {{3, 5}, {20, 20}}, q, {6, 10}},      // 40 x 40 device pixels: the picture itself
        {2, {{3, 5}, {10, 10}}, half, {6, 10}},   // 20 x 20: the smooth half
        {1, {{7, 2}, {20, 20}}, half, {7, 2}},
        {4, {{1.5, 2}, {5, 5}}, half, {6, 8}},
    };
    for (const auto& c : cases) {
        for (int draw = 0; draw < 2; ++draw) {
            QImage canvas(60 * int(c.scale), 60 * int(c.scale), QImage::Format_ARGB32_Premultiplied);
            canvas.fill(Qt::transparent);
            QPainter painter(&canvas);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.scale(c.scale, c.scale);
            picture.draw(painter, c.rect);
            painter.end();
            EXPECT_EQ(canvas.copy(QRect(c.place, c.expected.size())), c.expected)
                << "scale " << c.scale << " at " << c.rect.origin.x << ", draw " << draw;
            EXPECT_EQ(canvas.pixel(c.place - QPoint(1, 1)), 0u) << "nothing outside the rect";
        }
    }

    // Between pixels, or stretched: drawn as before, covering its rect.
    QImage canvas(100, 100, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.scale(2, 2);
    picture.draw(painter, {{1.25, 1.25}, {30, 10}});
    painter.end();
    EXPECT_NE(qAlpha(canvas.pixel(60, 10)), 0);
    EXPECT_EQ(qAlpha(canvas.pixel(60, 40)), 0);
}

// A picture view just out of sight has its picture resampled on a worker
// thread; once it shows, what is drawn is exactly the picture resampled for
// the pixels it lands on, whatever changed since it was prepared.
TEST_F(ImageTest, PicturesPreparedOutOfSightDrawExactlyAsResampledOnTheSpot)
{
    // Every pixel different, so that any other resampling shows.
    auto pattern = [](int seed) {
        QImage q(40, 40, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x)
                q.setPixel(x, y, qRgb((x * 37 + seed) % 256, (y * 53 + seed) % 256, (x * y + seed) % 256));
        return Image::fromQImage(q, 1);
    };
    struct Case {
        const char* name;
        std::function<void(ui::ImageView&)> change; // after it was prepared, before it shows
        double scale;                               // it shows at (prepared at 2)
    };
    const Case cases[] = {
        {"unchanged", [](ui::ImageView&) {}, 2},
        {"resized", [](ui::ImageView& v) { v.setSize({50, 20}); }, 2},
        {"shown at another scale", [](ui::ImageView&) {}, 3},
        {"given another picture", [&](ui::ImageView& v) { v.setImage(pattern(9)); }, 2},
        {"set to fit its picture", [](ui::ImageView& v) { v.setContentMode(ui::ContentMode::ScaleAspectFit); }, 2},
    };
    for (const Case& c : cases) {
        auto root = std::make_shared<ui::View>(ui::Rect{{0, 0}, {100, 100}});
        auto view = std::make_shared<ui::ImageView>(ui::Rect{{10, 130}, {30, 40}});
        view->setClipsToBounds(true);
        view->setImage(pattern(1));
        root->addSubview(view);
        ui::renderImage(*root, 2); // just below: prepared, not drawn
        ui::ImageView::waitForPreparedPictures();
        c.change(*view);
        view->setOrigin({10, 10});
        const QImage shot = ui::renderImage(*root, c.scale).qimage();

        const ui::Rect target = ui::contentRect(view->contentMode(), view->image().size(), view->bounds());
        auto device = [&](double points) { return int(std::lround(points * c.scale)); };
        const QSize pixels(device(target.size.width), device(target.size.height));
        const QImage want = view->image().qimage().scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        const QPoint at(device(10 + target.origin.x), device(10 + target.origin.y));
        EXPECT_EQ(shot.copy(QRect(at, pixels)).convertToFormat(QImage::Format_ARGB32_Premultiplied),
                  want.convertToFormat(QImage::Format_ARGB32_Premultiplied))
            << c.name;
    }

    // A view gone while its picture is being resampled does no harm.
    auto root = std::make_shared<ui::View>(ui::Rect{{0, 0}, {100, 100}});
    auto view = std::make_shared<ui::ImageView>(ui::Rect{{10, 130}, {30, 40}});
    view->setClipsToBounds(true);
    view->setImage(pattern(2));
    root->addSubview(view);
    ui::renderImage(*root, 2);
    view->removeFromSuperview();
    view.reset();
    ui::ImageView::waitForPreparedPictures();
}

// A frame on screen does not wait for a picture's resampling: it draws the
// picture as it is, the view asks for another frame once the copy is ready,
// and that frame shows the copy. A view gone meanwhile does no harm.
TEST_F(ImageTest, FramesOnScreenDrawPicturesAsTheyAreUntilTheirCopyIsReady)
{
    QImage q(400, 400, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < q.height(); ++y)
        for (int x = 0; x < q.width(); ++x)
            q.setPixel(x, y, qRgb((x * 37) % 256, (y * 53) % 256, (x * y) % 256));
    const Image picture = Image::fromQImage(q, 1);
    constexpr double kScale = 2;
    const QRect onCanvas(20, 20, 60, 80); // the view's frame in device pixels

    auto root = std::make_shared<ui::View>(ui::Rect{{0, 0}, {50, 60}});
    int framesAskedFor = 0;
    root->setDisplayListener([&] { ++framesAskedFor; });
    auto view = std::make_shared<ui::ImageView>(ui::Rect{{10, 10}, {30, 40}});
    view->setImage(picture);
    root->addSubview(view);
    runUntilIdle();
    framesAskedFor = 0;

    const QImage resampled = q.scaled(onCanvas.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QImage asItIs(100, 120, QImage::Format_ARGB32_Premultiplied);
    asItIs.fill(Qt::transparent);
    {
        QPainter painter(&asItIs);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(onCanvas), q);
    }
    auto frame = [&] {
        const ui::FrameOnScreen onScreen;
        return ui::renderImage(*root, kScale).qimage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    };

    const QImage first = frame();
    const bool waited = first.copy(onCanvas) == resampled; // the worker was quicker than the frame
    if (!waited)
        EXPECT_EQ(first, asItIs) << "drawn as it is meanwhile";
    ui::ImageView::waitForPreparedPictures();
    runUntilIdle();
    EXPECT_EQ(framesAskedFor, waited ? 0 : 1);
    EXPECT_EQ(frame().copy(onCanvas), resampled);

    // Resized on screen, then gone before its copy is ready.
    view->setSize({20, 30});
    framesAskedFor = 0;
    frame();
    view->removeFromSuperview();
    view.reset();
    ui::ImageView::waitForPreparedPictures();
    runUntilIdle();
    EXPECT_EQ(framesAskedFor, 1) << "only for taking the view out";
}

// Bundle pictures are read when first drawn or asked for their pixels; until
// then only their size is known.
TEST_F(ImageTest, BundlePicturesDecodeOnceWhenFirstNeeded)
{
    const QString res = base::resourcesPath();
    solid(12, 8, Qt::red).save(res + "/it-lazy@2x.png");
    const Image named = Image::named("it-lazy");
    ASSERT_FALSE(named.isNull());
    EXPECT_EQ(named.size(), (Size{6, 4}));
    EXPECT_EQ(named.pixelWidth(), 12);

    // Copies made before the pixels were read (a resizable one, the cached
    // one) share one decoding, also when asked from several threads at once.
    const Image stretchable = named.resizable({1, 1, 1, 1});
    std::vector<qint64> keys(8);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < keys.size(); ++i)
        threads.emplace_back([&, i] { keys[i] = (i % 2 ? stretchable : named).qimage().cacheKey(); });
    for (auto& t : threads)
        t.join();
    for (qint64 key : keys)
        EXPECT_EQ(key, named.qimage().cacheKey());
    EXPECT_EQ(at(named, 11, 7), QColor(Qt::red));
    EXPECT_EQ(Image::named("it-lazy").qimage().cacheKey(), named.qimage().cacheKey());

    // A file that breaks after its header: its size stands, it draws nothing.
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        solid(16, 16, Qt::blue).save(&buffer, "png");
    }
    QFile broken(res + "/it-broken.png");
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write(png.left(png.size() - 20)); // the pixel data cut short, no end chunk
    broken.close();
    const Image truncated = Image::named("it-broken.png");
    ASSERT_FALSE(truncated.isNull());
    EXPECT_EQ(truncated.size(), (Size{16, 16}));
    QImage canvas(20, 20, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    truncated.draw(painter, {{0, 0}, {16, 16}});
    painter.end();
    EXPECT_EQ(qAlpha(canvas.pixel(8, 8)), 0);
    EXPECT_TRUE(truncated.qimage().isNull());
}

// Whether a bundle picture is opaque all over is read from its file's header
// (no decoding): only formats without alpha say so. A picture decoded ahead
// on a background thread keeps its pixels even when the file goes bad after.
TEST_F(ImageTest, OpacityFromTheHeaderAndDecodingAhead)
{
    const QString res = base::resourcesPath();
    QImage opaque(6, 4, QImage::Format_RGB32);
    opaque.fill(Qt::magenta);
    opaque.save(res + "/it-opaque.png");
    opaque.save(res + "/it-opaque-photo.jpg");
    solid(6, 4, Qt::magenta).save(res + "/it-alpha-but-opaque.png"); // RGBA, every pixel opaque
    QImage paletted = opaque.convertToFormat(QImage::Format_Indexed8);
    paletted.save(res + "/it-paletted.png");
    const struct {
        const char* name;
        bool byHeader;
        bool decoded;
    } cases[] = {
        {"it-opaque.png", true, true},
        {"it-opaque-photo.jpg", true, true},
        {"it-alpha-but-opaque.png", false, false},
        {"it-paletted.png", false, true}, // its palette might have held alpha; it had none
    };
    for (const auto& c : cases) {
        const Image named = Image::named(c.name);
        ASSERT_FALSE(named.isNull()) << c.name;
        EXPECT_EQ(named.isOpaque(), c.byHeader) << c.name << " before decoding";
        (void)named.qimage();
        EXPECT_EQ(named.isOpaque(), c.decoded) << c.name << " decoded";
    }
    EXPECT_FALSE(Image().isOpaque());
    EXPECT_TRUE(Image::fromQImage(opaque).isOpaque());
    EXPECT_FALSE(Image::fromQImage(solid(2, 2, Qt::red)).isOpaque());

    const Image ahead = Image::named("it-opaque.png").resizable({1, 1, 1, 1});
    const Image early = Image::named("it-opaque-photo.jpg");
    early.decodeAhead();
    base::waitForBackgroundWork();
    QFile::resize(res + "/it-opaque-photo.jpg", 10);
    EXPECT_GT(at(early, 5, 3).red(), 240) << "decoded before the file went bad";
    EXPECT_LT(at(early, 5, 3).green(), 15);
    ahead.decodeAhead(); // its pixels were read above: nothing to do
    EXPECT_EQ(at(ahead, 0, 0), QColor(Qt::magenta));
}

// What lies wholly outside the device or the clip is not drawn (a picture
// there is not even decoded).
TEST_F(ImageTest, OutOfSightIsJudgedOnTheDeviceWithinTheClip)
{
    struct Case {
        const char* name;
        QRectF rect;
        std::function<void(QPainter&)> set;
        bool outOfSight;
    };
    const Case cases[] = {
        {"inside", {10, 10, 20, 20}, [](QPainter&) {}, false},
        {"overlapping the edge", {-10, -10, 15, 15}, [](QPainter&) {}, false},
        {"above the top", {0, -40, 100, 30}, [](QPainter&) {}, true},
        {"right of the device", {101, 0, 10, 10}, [](QPainter&) {}, true},
        {"right beside the device's edge", {100, 0, 10, 10}, [](QPainter&) {}, true},
        {"a part of its last pixel in", {99.8, 0, 10, 10}, [](QPainter&) {}, false},
        {"moved into sight", {0, -40, 100, 30}, [](QPainter& p) { p.translate(0, 45); }, false},
        {"scaled out of sight", {60, 0, 10, 10}, [](QPainter& p) { p.scale(2, 2); }, true},
        {"outside the clip", {50, 50, 10, 10}, [](QPainter& p) { p.setClipRect(QRectF(0, 0, 40, 40)); }, true},
        {"inside the clip", {10, 10, 10, 10}, [](QPainter& p) { p.setClipRect(QRectF(0, 0, 40, 40)); }, false},
    };
    for (const Case& c : cases) {
        QImage canvas(100, 100, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&canvas);
        c.set(painter);
        EXPECT_EQ(ui::isOutOfSight(painter, c.rect), c.outOfSight) << c.name;
    }
}

} // namespace
