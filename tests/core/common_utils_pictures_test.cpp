/*
 * Checks the picture helpers of CommonUtils against real pixels: flat colour pictures, redraws and
 * crops, orientation turns, tinting, blending, masking, bundle pictures scaled for the screen,
 * cell backgrounds, view snapshots, three view animations and the share card drawn from a
 * DressDiary entry. The plain tests draw Qt images with QPainter, wrap them with Image::fromQImage
 * and read single pixels back through at(). CommonUtilsBundlePicturesTest points the resources
 * path at a temporary folder that save() fills in SetUp, and TearDown restores the saved paths and
 * device info, so a test that changes the system version does not affect later tests. The
 * animation tests step the manual clock with advance() and run queued work with runUntilIdle().
 */
#include "core/CommonUtils.h"
#include "core/DressDiary.h"

#include "platform/base/paths.h"
#include "platform/device/device_info.h"
#include "platform/views/button.h"
#include "platform/views/color.h"
#include "platform/views/image.h"
#include "platform/views/image_view.h"
#include "platform/views/view.h"
#include "tests/support/main_loop_test.h"
#include "tests/support/qt_printers.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

using ui::Color;
using ui::Image;
using ui::Point;
using ui::Rect;
using ui::Size;

// Reads one pixel in pixel coordinates, not points, so a caller must multiply by the scale when
// the picture is drawn at the screen scale.
QColor at(const Image& image, int x, int y)
{
    return QColor::fromRgba(image.qimage().pixel(x, y));
}

std::string describe(const Rect& r)
{
    return "(" + std::to_string(r.origin.x) + ", " + std::to_string(r.origin.y) + ", " + std::to_string(r.size.width)
        + ", " + std::to_string(r.size.height) + ")";
}

::testing::AssertionResult rectNear(const Rect& actual, const Rect& expected, double slack = 0.01)
{
    // Each of the four fields may differ by up to slack. Animated frames and thirds of sizes are
    // fractional, so exact equality would fail on rounding alone.
    const bool near = std::abs(actual.origin.x - expected.origin.x) <= slack
        && std::abs(actual.origin.y - expected.origin.y) <= slack
        && std::abs(actual.size.width - expected.size.width) <= slack
        && std::abs(actual.size.height - expected.size.height) <= slack;
    if (near)
        return ::testing::AssertionSuccess();
    // The failure message prints both rectangles as (x, y, width, height).
    return ::testing::AssertionFailure() << describe(actual) << " is not " << describe(expected);
}

// A picture with a transparent border around an opaque square.
Image badge()
{
    // Premultiplied ARGB keeps the border fully transparent, which the tint, blend and
    // snapshot-style checks depend on. The square covers pixels 2 to 7, so (5, 5) is inside it
    // while (0, 0) and (9, 5) are border.
    QImage pixels(10, 10, QImage::Format_ARGB32_Premultiplied);
    pixels.fill(Qt::transparent);
    QPainter p(&pixels);
    p.fillRect(2, 2, 6, 6, Qt::blue);
    p.end();
    return Image::fromQImage(pixels);
}

// Helpers that draw, on any thread, with no state ------------------------------------------

TEST(CommonUtilsPicturesTest, ColourPictures)
{
    const Image filled = CommonUtils::imageFromColor(Color::red(), {6, 3});
    EXPECT_EQ(filled.size(), (Size{6, 3}));
    EXPECT_EQ(filled.scale(), 1.0);
    EXPECT_EQ(at(filled, 5, 2), QColor(Qt::red));
    // A zero width gives a null picture rather than an empty one.
    EXPECT_TRUE(CommonUtils::imageFromColor(Color::red(), {0, 3}).isNull());

    // Colour components run from 0 to 1, so Color(0, 1, 0) is full green.
    const Image dot = CommonUtils::createImageWithColor(Color(0, 1, 0));
    EXPECT_EQ(dot.pixelWidth(), 1);
    EXPECT_EQ(dot.pixelHeight(), 1);
    EXPECT_EQ(at(dot, 0, 0), QColor(Qt::green));

    const Image pressed = CommonUtils::buttonHighImage();
    EXPECT_EQ(pressed.size(), (Size{1, 1}));
    const QColor shade = at(pressed, 0, 0);
    // A black component of 255 means the pixel carries no brightness, and the alpha near 128 says
    // it is about half see-through.
    EXPECT_EQ(shade.black(), 255);
    EXPECT_NEAR(shade.alpha(), 128, 1);
}

TEST(CommonUtilsPicturesTest, RedrawAndCrop)
{
    QImage pixels(40, 20, QImage::Format_RGB32);
    pixels.fill(Qt::white);
    QPainter p(&pixels);
    p.fillRect(20, 10, 20, 10, Qt::red);
    p.end();
    // The picture is 40 x 20 pixels at scale 2, and the red block fills the bottom-right quarter,
    // pixels 20 to 39 across and 10 to 19 down.
    const Image picture = Image::fromQImage(pixels, 2); // 20 x 10 points

    // The target size comes out as pixels at scale 1, not as points of the scale-2 source.
    const Image redrawn = CommonUtils::imageWithImage(picture, {7, 9});
    EXPECT_EQ(redrawn.pixelWidth(), 7);
    EXPECT_EQ(redrawn.pixelHeight(), 9);
    EXPECT_EQ(redrawn.scale(), 1.0);
    EXPECT_TRUE(CommonUtils::imageWithImage(Image(), {7, 9}).isNull());

    // The rectangle is in pixels, whatever the picture's scale.
    const Image part = CommonUtils::getSubImageWithRect({{15, 5}, {10, 10}}, picture);
    // The crop starts at pixel (15, 5), so its (0, 0) is the white pixel (15, 5) and its (9, 9) is
    // pixel (24, 14), inside the red block.
    EXPECT_EQ(part.pixelWidth(), 10);
    EXPECT_EQ(part.pixelHeight(), 10);
    EXPECT_EQ(at(part, 0, 0), QColor(Qt::white));
    EXPECT_EQ(at(part, 9, 9), QColor(Qt::red));
    // The rectangle is clipped to the picture: pixels 30 to 39 across and 15 to 19 down, which
    // gives 10 x 5.
    const Image clipped = CommonUtils::getSubImageWithRect({{30, 15}, {50, 50}}, picture);
    EXPECT_EQ(clipped.pixelWidth(), 10);
    EXPECT_EQ(clipped.pixelHeight(), 5);
    // A rectangle lying wholly outside the picture gives null.
    EXPECT_TRUE(CommonUtils::getSubImageWithRect({{100, 100}, {5, 5}}, picture).isNull());
}

// Stored pixels 8 x 4 with a red block at the stored top-left corner and a
// green one at the stored top-right; the rest grey. Each orientation puts
// the corners where the camera meant them.
TEST(CommonUtilsPicturesTest, FixOrientationTurnsStoredPixelsUpright)
{
    // The picture is 8 x 4, so a turned result must be 4 x 8, and a wrong turn shows in the size
    // as well as in the corners.
    QImage stored(8, 4, QImage::Format_RGB32);
    stored.fill(Qt::gray);
    QPainter p(&stored);
    p.fillRect(0, 0, 2, 2, Qt::red);
    p.fillRect(6, 0, 2, 2, Qt::green);
    p.end();
    const Image picture = Image::fromQImage(stored);

    enum Corner { TopLeft, TopRight, BottomLeft, BottomRight };
    const struct {
        int orientation;
        Corner red, green; // where the stored top corners end up
    } cases[] = {
        {1, BottomRight, BottomLeft}, // down
        {2, BottomLeft, TopLeft},     // left
        {3, TopRight, BottomRight},   // right
        {4, TopRight, TopLeft},       // up mirrored
        {5, BottomLeft, BottomRight}, // down mirrored
        {6, TopLeft, BottomLeft},     // left mirrored
        {7, BottomRight, TopRight},   // right mirrored
    };
    // For each code the size is swapped when it is one of the four codes in turned. Exactly two
    // corners must be grey, so the red and green blocks must land on the expected corners and
    // nowhere else.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.orientation);
        const Image upright = CommonUtils::imageFixOrientation(picture, c.orientation);
        const bool turned = c.orientation == 2 || c.orientation == 3 || c.orientation == 6 || c.orientation == 7;
        const int w = turned ? 4 : 8, h = turned ? 8 : 4;
        ASSERT_EQ(upright.pixelWidth(), w);
        ASSERT_EQ(upright.pixelHeight(), h);
        EXPECT_EQ(upright.scale(), 1.0);
        // Maps a corner to its pixel in the result, using this case's w and h.
        const auto cornerColour = [&](Corner corner) {
            const int x = corner == TopLeft || corner == BottomLeft ? 0 : w - 1;
            const int y = corner == TopLeft || corner == TopRight ? 0 : h - 1;
            return at(upright, x, y);
        };
        EXPECT_EQ(cornerColour(c.red), QColor(Qt::red));
        EXPECT_EQ(cornerColour(c.green), QColor(Qt::green));
        int grey = 0;
        for (Corner corner : {TopLeft, TopRight, BottomLeft, BottomRight})
            grey += cornerColour(corner) == QColor(Qt::gray);
        EXPECT_EQ(grey, 2);
    }
    // Up, and codes that are not orientations: the picture itself.
    EXPECT_EQ(CommonUtils::imageFixOrientation(picture, 0), picture);
    EXPECT_EQ(CommonUtils::imageFixOrientation(picture, 8), picture);
    // A null picture stays null whatever the code.
    EXPECT_TRUE(CommonUtils::imageFixOrientation(Image(), 3).isNull());
}

TEST(CommonUtilsPicturesTest, TintGivesASilhouetteAtTheScreenScale)
{
    // The tint keeps the 10 x 10 point size but renders at the device scale, so pixel coordinates
    // are multiplied by s: (5 * s, 5 * s) is the centre of the square.
    const Image tinted = CommonUtils::tintImage(badge(), Color::red());
    EXPECT_EQ(tinted.size(), (Size{10, 10}));
    EXPECT_EQ(tinted.scale(), device::info().scale);
    const int s = int(device::info().scale);
    EXPECT_EQ(at(tinted, 5 * s, 5 * s), QColor(Qt::red));
    EXPECT_EQ(at(tinted, 0, 0).alpha(), 0) << "transparent where the picture is";
    EXPECT_EQ(at(tinted, 9 * s, 5 * s).alpha(), 0);
    EXPECT_TRUE(CommonUtils::tintImage(Image(), Color::red()).isNull());
}

TEST(CommonUtilsPicturesTest, BlendModesOverTheColour)
{
    const Color yellow(1, 1, 0);
    const int s = int(device::info().scale);
    // The mode numbers go straight to CommonUtils::image. The expected colours are for the
    // square's centre and for the border pixel (0, 0).
    const struct {
        int mode;
        QColor inside, outside; // at the blue square, at the transparent border
    } cases[] = {
        {0, Qt::blue, Qt::yellow},          // normal: the picture over the colour
        {1, Qt::black, Qt::yellow},         // multiply: blue x yellow
        {22, Qt::yellow, Qt::transparent},  // destination in: the silhouette
        {23, Qt::transparent, Qt::yellow},  // destination out: the hole
        {17, Qt::blue, Qt::transparent},    // copy
        {14, Qt::blue, Qt::yellow},         // colour: no such mode here, drawn as normal
        {99, Qt::blue, Qt::yellow},
    };
    // Alpha is compared first, and colour only when the pixel is not fully transparent, because
    // the colour channels of a fully transparent pixel say nothing.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        const Image blended = CommonUtils::image(badge(), yellow, c.mode);
        const QColor inside = at(blended, 5 * s, 5 * s), outside = at(blended, 0, 0);
        EXPECT_EQ(inside.alpha(), c.inside.alpha());
        if (c.inside.alpha())
            EXPECT_EQ(inside, c.inside);
        EXPECT_EQ(outside.alpha(), c.outside.alpha());
        if (c.outside.alpha())
            EXPECT_EQ(outside, c.outside);
    }
}

TEST(CommonUtilsPicturesTest, MaskCutsOutThePictureCoveringTheMask)
{
    // 20 x 10: red on the left half, green on the right. Covering a 10 x 10
    // mask it keeps its height and loses 5 columns on each side.
    QImage pixels(20, 10, QImage::Format_RGB32);
    pixels.fill(Qt::red);
    QPainter p(&pixels);
    p.fillRect(10, 0, 10, 10, Qt::green);
    p.end();
    const Image picture = Image::fromQImage(pixels);

    // 20 x 20 pixels at scale 2 make a 10 x 10 point mask. Only pixel rows 0 to 9, which are the
    // top five points, are opaque.
    QImage alphaMask(20, 20, QImage::Format_ARGB32_Premultiplied); // 10 x 10 points at scale 2
    alphaMask.fill(Qt::transparent);
    QPainter m(&alphaMask);
    m.fillRect(0, 0, 20, 10, Qt::black); // the top half shows
    m.end();
    // The picture is scaled to cover the mask and centred. At 20 x 10 it already has the mask's
    // height, so columns 5 to 14 are kept: red on 5 to 9 and green on 10 to 14, which end up at 0
    // to 4 and 5 to 9.
    const Image masked = CommonUtils::maskImage(picture, Image::fromQImage(alphaMask, 2));
    ASSERT_EQ(masked.size(), (Size{10, 10}));
    EXPECT_EQ(masked.scale(), 1.0);
    EXPECT_EQ(at(masked, 1, 1), QColor(Qt::red));
    EXPECT_EQ(at(masked, 8, 1), QColor(Qt::green));
    // Row 8 lies in the bottom half, where the mask is transparent.
    EXPECT_EQ(at(masked, 1, 8).alpha(), 0);

    // A mask without alpha shows by its brightness.
    QImage greyMask(10, 10, QImage::Format_RGB32);
    greyMask.fill(Qt::black);
    QPainter g(&greyMask);
    g.fillRect(0, 0, 5, 10, Qt::white);
    g.end();
    // White shows and black hides, so column 2 keeps its red and column 8 becomes transparent.
    const Image byBrightness = CommonUtils::maskImage(picture, Image::fromQImage(greyMask));
    EXPECT_EQ(at(byBrightness, 2, 5), QColor(Qt::red));
    EXPECT_EQ(at(byBrightness, 8, 5).alpha(), 0);

    // A null picture or a null mask gives null.
    EXPECT_TRUE(CommonUtils::maskImage(Image(), Image::fromQImage(greyMask)).isNull());
    EXPECT_TRUE(CommonUtils::maskImage(picture, Image()).isNull());
}

// Views, pictures and the bundle -----------------------------------------------------------------

// Bundle pictures in a resources folder of the test's own; the device facts
// restored afterwards.
class CommonUtilsBundlePicturesTest : public testsupport::MainLoopTest {
protected:
    void SetUp() override
    {
        // The base setup runs first so the main loop exists. The ASSERT stops the test if the
        // temporary folder could not be made.
        MainLoopTest::SetUp();
        ASSERT_TRUE(folder.isValid());
        // The paths and device info are saved before anything changes, so TearDown can put them
        // back.
        savedResources = base::resourcesPath();
        savedGenerated = base::generatedResourcesPath();
        savedDevice = device::info();
        base::setResourcesPath(folder.path());
        base::setGeneratedResourcesPath({}); // this folder is the whole bundle
        // Drawn for a 414-point-wide screen: shown at 320 / 414.
        save("cup-icon.png", 414, 207, Qt::red);
        // The four same-size cell pictures have distinct colours, which lets CellBackgroundsByKind
        // tell which file each kind loaded. The bottom picture is the @2x variant: 80 x 80 pixels
        // at scale 2.
        save("singleCellBg.png", 6, 4, Qt::red);
        save("cellUp.png", 6, 4, Qt::green);
        save("cellCenter.png", 6, 4, Qt::blue);
        save("cellDown@2x.png", 80, 80, Qt::yellow);
        save("cellAdvertising.png", 6, 4, Qt::cyan);
    }
    void TearDown() override
    {
        // Restores everything SetUp changed, then runs the base teardown last.
        base::setResourcesPath(savedResources);
        base::setGeneratedResourcesPath(savedGenerated);
        device::setInfo(savedDevice);
        MainLoopTest::TearDown();
    }
    void save(const QString& name, int w, int h, QColor colour)
    {
        QImage pixels(w, h, QImage::Format_RGB32);
        pixels.fill(colour);
        // An ASSERT inside a void helper returns from save only, not from SetUp, but a failed save
        // still marks the test failed.
        ASSERT_TRUE(pixels.save(QDir(folder.path()).filePath(name)));
    }
    void setSystemVersion(const QString& version)
    {
        // Changes only the system version, on a copy of the current device info, so the scale and
        // other facts stay as they were.
        device::Info info = device::info();
        info.systemVersion = version;
        device::setInfo(info);
    }
    // QTemporaryDir removes the folder and its pictures when the fixture is destroyed.
    QTemporaryDir folder;
    QString savedResources;
    QString savedGenerated;
    device::Info savedDevice;
};

TEST_F(CommonUtilsBundlePicturesTest, PicturesShownAtTheirDesignSize)
{
    // A missing file gives null from both loaders.
    EXPECT_TRUE(CommonUtils::imageFromFile("no-such.png").isNull());
    EXPECT_TRUE(CommonUtils::imageScaledFromFile("no-such.png").isNull());
    // imageFromFile keeps the file's own size of 414 x 207.
    EXPECT_EQ(CommonUtils::imageFromFile("cup-icon.png").size(), (Size{414, 207}));

    setSystemVersion("8.0");
    // With version 8.0 the picture is scaled by 320 / 414, so 414 becomes 320 and 207 becomes 160,
    // drawn at scale 1.
    const Image scaled = CommonUtils::imageScaledFromFile("cup-icon.png");
    EXPECT_EQ(scaled.pixelWidth(), 320);
    EXPECT_EQ(scaled.pixelHeight(), 160);
    EXPECT_EQ(scaled.scale(), 1.0);

    auto view = std::make_shared<ui::ImageView>(Rect{{7, 9}, {1, 1}});
    // setImageView keeps the view's origin (7, 9) and sets its size to that of the scaled picture.
    const Image set = CommonUtils::setImageView(view, "cup-icon.png");
    EXPECT_EQ(view->image(), set);
    EXPECT_EQ(view->frame(), (Rect{{7, 9}, {320, 160}}));

    // Not above 7.9: a third of that.
    setSystemVersion("7.9");
    // 320 / 3 is about 106.7, and the tolerance of 1 allows for rounding to whole pixels.
    EXPECT_NEAR(CommonUtils::imageScaledFromFile("cup-icon.png").size().width, 320.0 / 3, 1);
    CommonUtils::setImageView(view, "cup-icon.png");
    EXPECT_TRUE(rectNear(view->frame(), {{7, 9}, {320.0 / 3, 160.0 / 3}}));
}

TEST_F(CommonUtilsBundlePicturesTest, ButtonPictureCentredByInsets)
{
    // Version 8.1 gives the full 320 x 160 size, as in the previous test.
    setSystemVersion("8.1");
    auto button = std::make_shared<ui::Button>(Rect{{0, 0}, {400, 100}});
    // The picture is set only for the Selected state, so Normal stays null.
    const Image set = CommonUtils::setButton(button, "cup-icon.png", ui::ControlStates::Selected);
    EXPECT_FALSE(set.isNull());
    EXPECT_EQ(button->imageForState(ui::ControlStates::Selected), set);
    EXPECT_TRUE(button->imageForState(ui::ControlStates::Normal).isNull());
    // 320 x 160 shown: 40 on the left and right, none (not -30) above and below.
    EXPECT_EQ(button->imageEdgeInsets(), (ui::EdgeInsets{0, 40, 0, 40}));
}

// Each kind's expected colour identifies which saved file was loaded, and an invalid QColor means
// no picture.
TEST_F(CommonUtilsBundlePicturesTest, CellBackgroundsByKind)
{
    const struct {
        int kind;
        QColor colour; // invalid: no picture
        double height;
    } cases[] = {
        {0, {}, 47},
        {1, Qt::red, 47},
        {2, Qt::green, 47},
        {3, Qt::blue, 47},
        {4, Qt::yellow, 47},
        {5, Qt::cyan, 92},
        {6, {}, 47},
        {-1, {}, 47},
    };
    // Every kind gives a view 303 points wide. Kind 5 is 92 high, and the others are 47, including
    // kinds outside 1 to 5.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        const auto view = CommonUtils::setCellBgImageView(c.kind);
        ASSERT_TRUE(view);
        EXPECT_EQ(view->frame(), (Rect{{0, 0}, {303, c.height}}));
        if (!c.colour.isValid()) {
            EXPECT_TRUE(view->image().isNull());
            continue;
        }
        ASSERT_FALSE(view->image().isNull());
        EXPECT_EQ(at(view->image(), 0, 0), c.colour);
    }
    // Kind 4 loads the @2x file, so its scale is 2. It stretches with cap insets of 5 top, 20
    // left, 25 bottom and 20 right.
    const Image bottom = CommonUtils::setCellBgImageView(4)->image();
    EXPECT_TRUE(bottom.isResizable());
    EXPECT_EQ(bottom.capInsets(), (ui::EdgeInsets{5, 20, 25, 20}));
    EXPECT_EQ(bottom.resizingMode(), ui::ResizingMode::Stretch);
    EXPECT_EQ(bottom.scale(), 2.0);
}

TEST_F(CommonUtilsBundlePicturesTest, AspectFitSizeOfTheViewsOwnPicture)
{
    auto view = std::make_shared<ui::ImageView>(Rect{{0, 0}, {100, 100}});
    // A null picture gives a zero size, with a view or with no view.
    EXPECT_EQ(CommonUtils::frameForImage(Image(), view), (Size{0, 0}));
    EXPECT_EQ(CommonUtils::frameForImage(Image(), nullptr), (Size{0, 0}));

    const Image wide = CommonUtils::imageFromColor(Color::red(), {200, 100});
    const Image tall = CommonUtils::imageFromColor(Color::red(), {50, 200});
    view->setImage(wide);
    // The view's own 200 x 100 picture is fitted into 100 x 100. The width is the limit, which
    // gives 100 x 50.
    EXPECT_EQ(CommonUtils::frameForImage(wide, view), (Size{100, 50}));
    EXPECT_EQ(CommonUtils::frameForImage(tall, view), (Size{100, 50})) << "the argument is not measured";
    view->setImage(tall);
    // The tall 50 x 200 picture is limited by its height, which gives 25 x 100.
    EXPECT_EQ(CommonUtils::frameForImage(tall, view), (Size{25, 100}));
}

TEST_F(CommonUtilsBundlePicturesTest, SnapshotOfAViewIsTransparentAtTheScreenScale)
{
    auto view = std::make_shared<ui::View>(Rect{{30, 40}, {10, 5}});
    // The view is not opaque, so the part of the snapshot that inner does not cover (x 5 to 9)
    // stays transparent.
    view->setOpaque(false);
    auto inner = std::make_shared<ui::View>(Rect{{0, 0}, {5, 5}});
    inner->setBackgroundColor(Color::red());
    view->addSubview(inner);

    const Image snapshot = CommonUtils::imageFromView(view);
    EXPECT_EQ(snapshot.size(), (Size{10, 5}));
    // The size is in points and the pixels are that size times the screen scale. The last pixel
    // column therefore falls in the transparent half at any scale.
    EXPECT_EQ(snapshot.scale(), device::info().scale);
    EXPECT_EQ(at(snapshot, 1, 1), QColor(Qt::red));
    EXPECT_EQ(at(snapshot, snapshot.pixelWidth() - 1, 1).alpha(), 0);
    // A null view gives a null snapshot.
    EXPECT_TRUE(CommonUtils::imageFromView(nullptr).isNull());
}

// Animations on the manual clock ---------------------------------------------------------------------

using CommonUtilsAnimationsTest = testsupport::MainLoopTest;

// For a coefficient k, the button grows by k on each side by 0.3 s, shrinks to d inside its frame
// by 0.5 s, and returns to its frame by 0.8 s. d is k / 2.5 cut to a whole number, so k = 10 gives
// 4 and k = 4 gives 1.
TEST_F(CommonUtilsAnimationsTest, ZoomOutInAndBackWhileBlockingTouches)
{
    const struct {
        int coefficient;
        double d; // coefficient / 2.5, truncated
    } cases[] = {{10, 4}, {4, 1}}; // 4 / 2.5 = 1.6: truncated, not rounded
    for (const auto& c : cases) {
        SCOPED_TRACE(c.coefficient);
        auto screen = std::make_shared<ui::View>(Rect{{0, 0}, {320, 480}});
        auto button = std::make_shared<ui::View>(Rect{{100, 100}, {40, 40}});
        screen->addSubview(button);
        // k and d are doubles so the expected frames below avoid integer division.
        const double k = c.coefficient, d = c.d;

        // The screen stops taking touches at once, while the presentation frame still starts at
        // the model frame.
        CommonUtils::imageViewZoom(button, screen, c.coefficient);
        EXPECT_FALSE(screen->isUserInteractionEnabled());
        EXPECT_TRUE(rectNear(button->presentationFrame(), {{100, 100}, {40, 40}}));
        const struct {
            double time;
            Rect frame;
        } frames[] = {
            {0.15, {{100 - k / 2, 100 - k / 2}, {40 + k, 40 + k}}}, // halfway out (eased)
            {0.3, {{100 - k, 100 - k}, {40 + 2 * k, 40 + 2 * k}}},
            {0.4, {{100 + (d - k) / 2, 100 + (d - k) / 2}, {40 + 2 * k - (k + d), 40 + 2 * k - (k + d)}}},
            {0.5, {{100 + d, 100 + d}, {40 - 2 * d, 40 - 2 * d}}},
            {0.65, {{100 + d / 2, 100 + d / 2}, {40 - d, 40 - d}}},
        };
        // now tracks the time already advanced, so each step advances only the difference.
        double now = 0;
        for (const auto& f : frames) {
            advance(f.time - now);
            now = f.time;
            EXPECT_TRUE(rectNear(button->presentationFrame(), f.frame)) << "at " << f.time;
            EXPECT_FALSE(screen->isUserInteractionEnabled()) << "at " << f.time;
        }
        // At 0.8 s the presentation and model frames are both the original ones, and touches are
        // allowed again.
        advance(0.8 - now);
        EXPECT_EQ(button->presentationFrame(), (Rect{{100, 100}, {40, 40}}));
        EXPECT_EQ(button->frame(), (Rect{{100, 100}, {40, 40}}));
        EXPECT_TRUE(screen->isUserInteractionEnabled());
        // Runs any queued work before the next case builds fresh views.
        runUntilIdle();
    }
}

TEST_F(CommonUtilsAnimationsTest, FlyToAPointThenRemoved)
{
    auto screen = std::make_shared<ui::View>(Rect{{0, 0}, {320, 480}});
    // Origin (30, 280) and size 40 give the centre (50, 300) checked below.
    auto picture = std::make_shared<ui::ImageView>(Rect{{30, 280}, {40, 40}}); // centre (50, 300)
    screen->addSubview(picture);
    const Point end{250, 40};

    CommonUtils::animateWithImageView(picture, end);
    // The helper adds exactly one animation to the picture's layer.
    EXPECT_EQ(picture->layer().animationKeys().size(), 1);

    advance(0.225);
    EXPECT_NEAR(picture->presentationAlpha(), 0.75, 0.01);
    EXPECT_NEAR(picture->presentationTransform().a, 0.8, 0.01);
    EXPECT_NEAR(picture->presentationTransform().d, 0.8, 0.01);
    // On the curve through (end x, start y): right of the straight line.
    const Point middle = picture->presentationCenter();
    // At height y, the straight line from (50, 300) to (250, 40) has x = 50 + (y - 300) / (40 -
    // 300) * 200. The centre must lie more than 20 points right of that line, which a path bowed
    // toward (250, 300) gives.
    EXPECT_GT(middle.x, 50 + (middle.y - 300) / (40 - 300) * 200 + 20);
    EXPECT_EQ(picture->center(), (Point{50, 300})) << "the view's own values stay";
    EXPECT_EQ(picture->alpha(), 1.0);

    // 0.225 + 0.2149 is 0.4399 s, just short of 0.44. The next 0.0002 s step passes it, so the
    // removal is pinned inside that gap.
    advance(0.2149);
    EXPECT_EQ(picture->superview(), screen) << "still there just before 0.44 s";
    advance(0.0002);
    EXPECT_EQ(picture->superview(), nullptr) << "removed at 0.44 s";
    EXPECT_TRUE(screen->subviews().empty());
}

TEST_F(CommonUtilsAnimationsTest, FadeOutThenRemoved)
{
    auto screen = std::make_shared<ui::View>(Rect{{0, 0}, {320, 480}});
    auto banner = std::make_shared<ui::View>(Rect{{0, 0}, {320, 50}});
    screen->addSubview(banner);

    CommonUtils::animatedTransitionsWithView(banner);
    // The model alpha drops to 0 at once, while the presentation fades over 0.5 s and reaches 0.5
    // at 0.25 s.
    EXPECT_EQ(banner->alpha(), 0.0);
    advance(0.25);
    EXPECT_NEAR(banner->presentationAlpha(), 0.5, 0.01);
    EXPECT_EQ(banner->superview(), screen);
    advance(0.25);
    // The loop runs until idle before the check, so any queued removal has happened.
    runUntilIdle();
    EXPECT_EQ(banner->superview(), nullptr);
}

} // namespace

// The share card of an outfit diary entry ---------------------------------------------------

namespace {

// Encodes a flat picture as PNG bytes in memory, which is the form DressDiary.picData holds.
QByteArray pngOf(int w, int h, QColor colour)
{
    QImage pixels(w, h, QImage::Format_RGB32);
    pixels.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    pixels.save(&buffer, "PNG");
    return bytes;
}

bool hasPixel(const Image& image, QColor colour)
{
    // Converting to RGB32 keeps alpha out of the comparison. The scan stops at the first matching
    // pixel.
    const QImage pixels = image.qimage().convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < pixels.height(); ++y)
        for (int x = 0; x < pixels.width(); ++x)
            if (QColor(pixels.pixel(x, y)) == colour)
                return true;
    return false;
}

} // namespace

TEST_F(CommonUtilsBundlePicturesTest, DiaryShareCardShowsWhatTheEntryHasAndCollapsesTheRest)
{
    DressDiary full;
    full.picData = pngOf(100, 50, Qt::blue); // shown 290 x 145 inside the frame
    full.style = QStringLiteral("甜美");
    full.content = QStringLiteral("周末和朋友去看展，穿了新买的碎花裙。");
    // The list mixes spaces, a word that is not a number and a repeated value. The stripes checked
    // below as pure red and pure green come from its numeric entries.
    full.colorIds = QStringLiteral("16711680, 65280,not-a-colour,16711680");
    full.tags = QStringLiteral("%E7%A2%8E%E8%8A%B1%E8%A3%99,%E7%89%9B%E4%BB%94%E5%A4%96%E5%A5%97");

    // Points times the device scale give pixel positions: (100, 40) falls inside the picture and
    // (200, 150) near its foot.
    const double scale = device::info().scale;
    const Image card = CommonUtils::createSharedImageFromDressDiary(full);
    ASSERT_FALSE(card.isNull());
    EXPECT_EQ(card.size().width, 320);
    EXPECT_EQ(card.pixelWidth(), qRound(320 * scale));
    EXPECT_EQ(at(card, 1, 1), QColor(250, 250, 250)) << "light grey card";
    EXPECT_EQ(at(card, qRound(100 * scale), qRound(40 * scale)), QColor(Qt::blue)) << "the picture";
    const QColor band = at(card, qRound(200 * scale), qRound(150 * scale));
    // A band that darkens the foot leaves blue between 60 and 200 there: neither pure blue nor
    // near black.
    EXPECT_LT(band.blue(), 200) << "the style band darkens the foot of the picture";
    EXPECT_GT(band.blue(), 60);
    EXPECT_TRUE(hasPixel(card, QColor(255, 0, 0)));
    EXPECT_TRUE(hasPixel(card, QColor(0, 255, 0))) << "a stripe per colour";

    DressDiary noStyle = full;
    noStyle.style.clear();
    // Without a style the same spot is pure blue and the card keeps its height, so the band lies
    // over the picture and takes no room of its own.
    const Image plain = CommonUtils::createSharedImageFromDressDiary(noStyle);
    EXPECT_EQ(at(plain, qRound(200 * scale), qRound(150 * scale)), QColor(Qt::blue)) << "no band without a style";
    EXPECT_EQ(plain.size().height, card.size().height);

    // Each part without content takes no room; the card still comes out.
    const double fullHeight = card.size().height;
    struct Case {
        const char* name;
        std::function<void(DressDiary&)> strip;
    };
    // Each case clears one part of the full entry. "x,,y" holds no usable colour, and bytes that
    // are not a picture drop the picture.
    const Case cases[] = {
        {"no text", [](DressDiary& d) { d.content.clear(); }},
        {"no colours", [](DressDiary& d) { d.colorIds = QStringLiteral("x,,y"); }},
        {"no tags", [](DressDiary& d) { d.tags.clear(); }},
        {"a picture that is not one", [](DressDiary& d) { d.picData = "not a picture"; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DressDiary stripped = full;
        c.strip(stripped);
        const Image smaller = CommonUtils::createSharedImageFromDressDiary(stripped);
        ASSERT_FALSE(smaller.isNull());
        EXPECT_EQ(smaller.size().width, 320);
        EXPECT_LT(smaller.size().height, fullHeight);
    }
    // A default entry still gives a picture, one less than 40 points high.
    const Image empty = CommonUtils::createSharedImageFromDressDiary(DressDiary());
    ASSERT_FALSE(empty.isNull());
    EXPECT_LT(empty.size().height, 40) << "only the margins and the separator";
}
