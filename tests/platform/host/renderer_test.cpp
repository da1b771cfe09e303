/*
 * Checks the pixels that host::Renderer paints. It covers the demo tree rendered to a PNG,
 * clipping, alpha, hidden views, scrolling by the bounds' origin, shadows, animations in flight
 * compared with model snapshots from ui::renderImage, and a frame image reused across renderInto
 * calls. The last test reads glibc's heap counters to check that frames made and dropped leave the
 * heaps their size. The helpers sample in points and compare colours channel by channel with some
 * slack.
 */
#include "platform/host/renderer.h"

#include "platform/views/animation.h"
#include "platform/views/painting.h"
#include "tests/platform/host/demo_tree.h"
#include "tests/platform/views/printers.h"
#include "tests/support/main_loop_test.h"
#include "tests/support/own_allocator.h"

#include <QImage>

#include <functional>

#include <gtest/gtest.h>

namespace {

using ui::Color;
using ui::Rect;
using ui::View;

// The pixel at a point (in points) of a picture rendered at scale 2.
QColor pixel(const QImage& image, double x, double y)
{
    // Points are doubled and truncated, so this fits only pictures at scale 2: (0.5, 0.5) reads
    // pixel (1, 1), and 99.9 reads 199.
    return QColor::fromRgba(image.pixel(int(x * 2), int(y * 2)));
}

// Compares red, green and blue within slack each and ignores alpha.
bool near(const QColor& got, const QColor& want, int slack = 6)
{
    return std::abs(got.red() - want.red()) <= slack && std::abs(got.green() - want.green()) <= slack
        && std::abs(got.blue() - want.blue()) <= slack;
}

QString show(const QColor& c)
{
    return QStringLiteral("rgb(%1, %2, %3)").arg(c.red()).arg(c.green()).arg(c.blue());
}

class RendererTest : public testsupport::MainLoopTest {};

TEST_F(RendererTest, DemoTreeRendersToAPngAtScaleTwo)
{
    demo::Tree tree = demo::build();
    // Default construction is expected to render at scale 2: a 375 × 667 root gives 750 × 1334
    // pixels.
    host::Renderer renderer;
    const QByteArray png = renderer.renderPng(*tree.root);
    ASSERT_TRUE(png.startsWith("\x89PNG"));
    const QImage image = QImage::fromData(png, "png");
    ASSERT_EQ(image.size(), QSize(750, 1334));
    // Setting QOVA_DEMO_PNG saves a copy of the picture to that path.
    if (qEnvironmentVariableIsSet("QOVA_DEMO_PNG"))
        renderer.savePng(*tree.root, qEnvironmentVariable("QOVA_DEMO_PNG"));

    const QColor pink = demo::kPink.toQColor(), green = demo::kGreen.toQColor();
    const QColor page = Color::white(0.95).toQColor();
    struct Sample {
        const char* what;
        double x, y;
        QColor want;
    };
    // Dot positions come from the 120-point control starting at x 20, centre 80. Four dots 7 wide
    // and 9 apart make a row 4 × 7 + 3 × 9 = 55 wide, so it starts at 80 − 27.5 = 52.5. The first
    // dot's centre is 52.5 + 3.5 = 56, and the current, second dot's is 16 points further, at 72.
    const Sample samples[] = {
        {"header", 10, 10, pink},
        {"page background", 10, 80, page},
        {"outside the card's rounded corner", 21, 91, page},
        {"card border", 21, 190, pink},
        {"card inside", 340, 280, Qt::white},
        {"photo, aspect filled", 35, 105, green},
        {"button background", 165, 253, pink},
        {"rotated badge centre", 320, 340, Qt::blue},
        {"corner of the badge's unturned square", 302, 322, page},
        {"current page dot", 20 + 60 - 27.5 + 7 + 9 + 3.5, 310, pink},
        {"another page dot", 20 + 60 - 27.5 + 3.5, 310, Color::white(0.7).toQColor()},
    };
    for (const Sample& s : samples) {
        const QColor got = pixel(image, s.x, s.y);
        EXPECT_TRUE(near(got, s.want)) << s.what << ": " << show(got).toStdString() << " wanted "
                                       << show(s.want).toStdString();
    }

    // Text shows as ink: white on the header, dark on the card.
    int white = 0, dark = 0;
    // In pixels at scale 2: x 300 to 450 and y 60 to 110 are points 150 to 225 and 30 to 55,
    // inside the title. The slack of 30 lets anti-aliased edges count as ink.
    for (int x = 300; x < 450; ++x) {
        for (int y = 60; y < 110; ++y)
            white += near(QColor(image.pixel(x, y)), Qt::white, 30);
    }
    // The description lies at x 160 to 345 and y 100 to 220 on the screen; only its middle band, y
    // 130 to 190, is scanned.
    for (int x = 2 * 160; x < 2 * 345; ++x) {
        for (int y = 2 * 130; y < 2 * 190; ++y) // three lines centred in 120 points
            dark += qGray(image.pixel(x, y)) < 100;
    }
    EXPECT_GT(white, 200) << "the title";
    EXPECT_GT(dark, 200) << "the description";
}

TEST_F(RendererTest, ClippingAlphaHiddenScrollingAndShadows)
{
    auto root = std::make_shared<View>(Rect{{0, 0}, {200, 200}});
    root->setBackgroundColor(Color::white());

    auto clipped = std::make_shared<View>(Rect{{10, 10}, {50, 50}});
    clipped->setClipsToBounds(true);
    auto open = std::make_shared<View>(Rect{{110, 10}, {50, 50}});
    // The same 50-point child at (25, 25) overhangs each 50-point parent by 25 points, once under
    // a parent that clips and once under one that does not.
    for (auto& parent : {clipped, open}) {
        auto child = std::make_shared<View>(Rect{{25, 25}, {50, 50}});
        child->setBackgroundColor(Color::red());
        parent->addSubview(child);
        root->addSubview(parent);
    }

    auto faded = std::make_shared<View>(Rect{{10, 100}, {40, 40}});
    faded->setBackgroundColor(Color::black());
    faded->setAlpha(0.5);
    auto hidden = std::make_shared<View>(Rect{{60, 100}, {40, 40}});
    hidden->setBackgroundColor(Color::black());
    hidden->setHidden(true);
    auto scrolled = std::make_shared<View>(Rect{{110, 100}, {40, 40}});
    scrolled->setClipsToBounds(true);
    auto content = std::make_shared<View>(Rect{{0, 0}, {40, 20}});
    content->setBackgroundColor(Color::blue());
    scrolled->addSubview(content);
    // With the bounds' origin at y 10, the 20-point content shows only its lower 10 points: y 100
    // to 110 on the screen is blue, and 115 is white.
    scrolled->setBounds({{0, 10}, {40, 40}}); // content moves up by 10
    auto shadowed = std::make_shared<View>(Rect{{160, 150}, {30, 20}});
    shadowed->setBackgroundColor(Color::white());
    // The view spans y 150 to 170. With an offset of 6 and a radius of 2 the shadow reaches about
    // y 178, so y 173 is greyed.
    shadowed->layer().setShadowOpacity(0.8);
    shadowed->layer().setShadowOffset({0, 6});
    shadowed->layer().setShadowRadius(2);
    for (auto& v : {faded, hidden, scrolled, shadowed})
        root->addSubview(v);

    const QImage image = host::Renderer(2).render(*root);
    EXPECT_TRUE(near(pixel(image, 40, 40), Qt::red)) << "inside the clipping parent";
    EXPECT_TRUE(near(pixel(image, 70, 70), Qt::white)) << "cut off by the parent";
    EXPECT_TRUE(near(pixel(image, 170, 70), Qt::red)) << "sticks out of a parent that does not clip";
    // Black at alpha 0.5 over white gives about 128 per channel, checked with a slack of only 2.
    EXPECT_TRUE(near(pixel(image, 30, 120), QColor(128, 128, 128), 2)) << "half transparent black on white";
    EXPECT_TRUE(near(pixel(image, 80, 120), Qt::white)) << "hidden";
    EXPECT_TRUE(near(pixel(image, 130, 105), Qt::blue)) << "scrolled content";
    EXPECT_TRUE(near(pixel(image, 130, 115), Qt::white)) << "scrolled up by 10";
    EXPECT_LT(qGray(pixel(image, 175, 173).rgb()), 200) << "shadow below the view";
    EXPECT_TRUE(near(pixel(image, 175, 160), Qt::white)) << "the view over its shadow";
}

TEST_F(RendererTest, FramesShowAnimationsInFlightButSnapshotsShowTheModel)
{
    auto root = std::make_shared<View>(Rect{{0, 0}, {100, 100}});
    root->setBackgroundColor(Color::white());
    auto box = std::make_shared<View>(Rect{{0, 0}, {20, 20}});
    box->setBackgroundColor(Color::black());
    root->addSubview(box);
    // Over one linear second, x runs from 0 to 80. At 0.5 s the box spans x 40 to 60, so x 50 is
    // black and x 90 is white. The snapshot shows the model, already at 80 to 100.
    ui::animate(1, 0, ui::AnimationOption::CurveLinear, [&] { box->setFrame({{80, 0}, {20, 20}}); });
    advance(0.5);
    const QImage frame = host::Renderer(2).render(*root);
    EXPECT_TRUE(near(pixel(frame, 50, 10), Qt::black)) << "half way";
    EXPECT_TRUE(near(pixel(frame, 90, 10), Qt::white));
    const QImage snapshot = ui::renderImage(*root, 2).qimage();
    EXPECT_TRUE(near(pixel(snapshot, 90, 10), Qt::black)) << "the model is at the end";
}

// Frames are rendered into one picture again and again. The picture is not
// cleared where the root covers it (an opaque screen); wherever it does not
// (a rounded corner, a gap of half a point, a translucent view or root) the
// frame shows white there, never the frame before.
TEST_F(RendererTest, AFrameShowsWhiteWhereItsRootLeavesThePictureUncovered)
{
    struct Case {
        const char* name;
        std::function<void(View& root)> build;
        double x, y;
        QColor want;
    };
    auto child = [](View& root, const Rect& frame, const Color& colour) {
        auto v = std::make_shared<View>(frame);
        v->setBackgroundColor(colour);
        root.addSubview(v);
        return v;
    };
    const QColor blue(Qt::blue), green(Qt::green), white(Qt::white);
    // A rounded corner at (0.5, 0.5) lies outside the radius of 20, and the half-point gap runs
    // from y 99.5 to 100. Black at 0.5 over white gives 127, and blue at 0.5 over white gives
    // (127, 127, 255).
    const Case cases[] = {
        {"an opaque root", [](View& r) { r.setBackgroundColor(Color::blue()); }, 50, 50, blue},
        {"a rounded root", [](View& r) {
             r.setBackgroundColor(Color::blue());
             r.layer().setCornerRadius(20);
         }, 0.5, 0.5, white},
        {"a screen over a clear root", [&](View& r) { child(r, {{0, 0}, {100, 100}}, Color::green()); }, 99.9, 99.9, green},
        {"a screen in a rounded root that clips it", [&](View& r) {
             r.layer().setCornerRadius(20);
             r.setClipsToBounds(true);
             child(r, {{0, 0}, {100, 100}}, Color::green());
         }, 0.5, 0.5, white},
        {"a screen half a point short", [&](View& r) { child(r, {{0, 0}, {100, 99.5}}, Color::green()); }, 50, 99.9,
         white},
        {"a translucent screen", [&](View& r) { child(r, {{0, 0}, {100, 100}}, Color::rgb255(0, 0, 0, 0.5)); }, 50, 50,
         QColor(127, 127, 127)},
        {"a translucent root", [](View& r) {
             r.setBackgroundColor(Color::blue());
             r.setAlpha(0.5);
         }, 50, 50, QColor(127, 127, 255)},
        {"a screen in a root that clips it short", [&](View& r) {
             r.setBounds({{0, 0}, {100, 100}});
             auto inner = child(r, {{0, 0}, {100, 90}}, Color::clear());
             inner->setClipsToBounds(true);
             child(*inner, {{0, 0}, {100, 100}}, Color::green());
         }, 50, 95, white},
    };
    host::Renderer renderer(2);
    QImage frame;
    // Before each case the same frame is painted red all over, so any pixel the case's root leaves
    // uncovered would show red unless the renderer whitens it.
    for (const Case& c : cases) {
        // The frame before was red all over.
        auto before = std::make_shared<View>(Rect{{0, 0}, {100, 100}});
        before->setBackgroundColor(Color::red());
        // frame starts as a null QImage; renderInto is expected to fill it for the first case and
        // reuse it after that.
        renderer.renderInto(*before, frame);
        auto root = std::make_shared<View>(Rect{{0, 0}, {100, 100}});
        c.build(*root);
        renderer.renderInto(*root, frame);
        const QColor got = pixel(frame, c.x, c.y);
        EXPECT_TRUE(near(got, c.want, 2)) << c.name << ": " << qPrintable(show(got));
    }
}

// A frame lies in memory of its own, as a window's back buffer does, not in
// the allocator's heaps: frames made and dropped again and again (a screen
// shown a second time) leave the heaps their size. Freed from a heap, a
// frame would have every later block up to its size taken from the heaps,
// and the next frame would grow them by a frame.
TEST_F(RendererTest, FramesMadeAndDroppedLeaveTheHeapsTheirSize)
{
#if !defined(__GLIBC__) || defined(QOVA_ALLOCATOR_REPLACED)
    // mallinfo2 belongs to glibc, and its numbers mean something only when glibc's allocator
    // serves the process.
    GTEST_SKIP() << "glibc's own allocator only (the address sanitizer brings its own)";
#else
    auto root = std::make_shared<View>(Rect{{0, 0}, {1000, 1500}});
    root->setBackgroundColor(Color::blue());
    // 1000 × 1500 points at scale 2 is 2000 × 3000 pixels, at 4 bytes each 24,000,000 bytes.
    const host::Renderer renderer(2); // 24 MB a frame
    // arena counts the bytes of the main heap, and hblkhd the bytes in blocks mapped on their own.
    const size_t before = mallinfo2().arena + mallinfo2().hblkhd;
    for (int i = 0; i < 3; ++i) {
        QImage frame;
        renderer.renderInto(*root, frame);
        ASSERT_EQ(frame.pixel(10, 10), QColor(Qt::blue).rgba());
    }
    const size_t after = mallinfo2().arena + mallinfo2().hblkhd;
    // Three frames may grow the heaps by less than 4 MiB in all, far below the 24 MB of one frame.
    EXPECT_LT(after, before + 4 * 1024 * 1024) << "the heaps grew from " << before << " to " << after << " bytes";
#endif
}

} // namespace
