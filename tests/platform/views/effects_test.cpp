/*
 * Checks view effects by rendering pixels: a layer's animated mask path, the blurred-image helper
 * and its kept results, and the gradient view. Views render at device scale 2, or 1 for the
 * gradient. Helpers then read colours at point coordinates. Mask animations run on the main-loop
 * fixture's clock, driven by advance and runUntilIdle, so completion callbacks and the
 * running-animation state are checked against that clock.
 */
#include "platform/views/effects.h"

#include "platform/host/renderer.h"

#include "platform/views/animation.h"
#include "platform/views/layer.h"
#include "platform/views/painting.h"
#include "platform/views/view.h"
#include "tests/support/main_loop_test.h"

#include <QImage>
#include <QPainterPath>

#include <gtest/gtest.h>

namespace {

using ui::Color;
using ui::Rect;

QColor at(const ui::Image& image, double x, double y)
{
    // Points become device pixels by multiplying by the image's scale and truncating; point (50,
    // 25) at scale 2 reads pixel (100, 50).
    return QColor::fromRgba(image.qimage().pixel(int(x * image.scale()), int(y * image.scale())));
}

QPainterPath circle(double cx, double cy, double r)
{
    QPainterPath path;
    path.addEllipse(QPointF(cx, cy), r, r);
    return path;
}

// What is on screen now (running animations applied).
ui::Image onScreen(ui::View& view)
{
    QImage frame;
    // The frame is made at scale 2 and wrapped with that same scale, so callers keep sampling in
    // points: a 100-point view is a 200-pixel frame.
    host::Renderer(2).renderInto(view, frame);
    return ui::Image::fromQImage(frame, 2);
}

class EffectsTest : public testsupport::MainLoopTest {};

TEST_F(EffectsTest, MaskLimitsWhatShowsAndGrowsOnTheClock)
{
    auto root = std::make_shared<ui::View>(Rect{{0, 0}, {100, 100}});
    root->setBackgroundColor(Color::white());
    auto content = std::make_shared<ui::View>(root->bounds());
    content->setBackgroundColor(Color::rgb255(255, 0, 0));
    root->addSubview(content);

    int stops = 0;
    bool finished = false;
    // The radius grows linearly from 10 to 80 over one second; the callback counts how often it is
    // told and whether the change ran to its end.
    content->layer().animateMaskPath(circle(50, 50, 10), circle(50, 50, 80), 1.0, ui::TimingCurve::Linear,
                                     [&](bool f) {
                                         ++stops;
                                         finished = f;
                                     });
    EXPECT_TRUE(root->hasRunningAnimations());
    auto shot = onScreen(*root);
    EXPECT_EQ(at(shot, 50, 50), QColor(255, 0, 0)) << "inside the small circle";
    // Point (50, 25) is 25 from the centre, outside the starting radius of 10.
    EXPECT_EQ(at(shot, 50, 25), QColor(255, 255, 255)) << "outside it the content is masked";
    advance(0.5); // radius 45 now
    shot = onScreen(*root);
    // At radius 45, (50, 10) is 40 from the centre and shows red; (2, 2) is about 68 away and
    // stays masked.
    EXPECT_EQ(at(shot, 50, 10), QColor(255, 0, 0));
    EXPECT_EQ(at(shot, 2, 2), QColor(255, 255, 255));
    advance(0.5);
    EXPECT_EQ(stops, 1);
    EXPECT_TRUE(finished);
    EXPECT_FALSE(root->hasRunningAnimations());
    // About 68 from the centre, the corner lies inside the final radius of 80.
    EXPECT_EQ(at(onScreen(*root), 2, 2), QColor(255, 0, 0)) << "the large circle covers the corners";

    // A newer mask cuts a running change short: told once, on a later turn.
    content->layer().animateMaskPath(circle(50, 50, 10), circle(50, 50, 80), 1.0, ui::TimingCurve::Linear,
                                     [&](bool f) {
                                         ++stops;
                                         finished = f;
                                     });
    content->layer().setMaskPath(std::nullopt);
    // Clearing the mask does not call the callback during the call itself.
    EXPECT_EQ(stops, 1);
    runUntilIdle();
    EXPECT_EQ(stops, 2);
    EXPECT_FALSE(finished);
    // Running past the first animation's one-second length reports nothing more.
    advance(2);
    EXPECT_EQ(stops, 2);
}

TEST_F(EffectsTest, BlurKeepsThePointSizeAndEvensOutDetail)
{
    EXPECT_TRUE(ui::blurredImage({}, 10, 5).isNull());
    QImage stripes(200, 200, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x)
            stripes.setPixel(x, y, (x / 4) % 2 ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
    // At scale 2 the 200-pixel image is 100 points, which the blurred size must keep.
    const ui::Image photo = ui::Image::fromQImage(stripes, 2);
    const ui::Image blurred = ui::blurredImage(photo, 10, 5);
    ASSERT_FALSE(blurred.isNull());
    EXPECT_NEAR(blurred.size().width, 100, 1);
    EXPECT_NEAR(blurred.size().height, 100, 1);
    const QColor middle = at(blurred, 50, 50);
    EXPECT_NEAR(middle.red(), 128, 20) << "black and white stripes become grey";

    const ui::Image tinted = ui::blurredImage(photo, 10, 5, Color::rgb255(0, 0, 255, 0.5));
    EXPECT_GT(at(tinted, 50, 50).blue(), at(tinted, 50, 50).red() + 40);
}

// A photo blurred again (a screen shown a second time) is not blurred anew;
// once its pixels change it is, columns as well as rows.
TEST_F(EffectsTest, BlurOfTheSamePixelsIsKeptAndChangedPixelsBlurAnew)
{
    QImage bands(120, 120, QImage::Format_ARGB32_Premultiplied);
    bands.fill(Qt::white);
    const ui::Image photo = ui::Image::fromQImage(bands, 2);
    const ui::Image first = ui::blurredImage(photo, 10, 5);
    const ui::Image again = ui::blurredImage(photo, 10, 5);
    // Equal cache keys mean the same QImage data came back rather than a new blur.
    EXPECT_EQ(first.qimage().cacheKey(), again.qimage().cacheKey()) << "the kept blur";
    EXPECT_NE(ui::blurredImage(photo, 6, 5).qimage().cacheKey(), first.qimage().cacheKey()) << "another radius";

    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 120; ++x)
            bands.setPixel(x, y, (y / 4) % 2 ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
    const ui::Image changed = ui::blurredImage(ui::Image::fromQImage(bands, 2), 10, 5);
    // The result blurred earlier still reads white after the source pixels were repainted.
    EXPECT_EQ(at(first, 30, 30), QColor(Qt::white));
    EXPECT_NEAR(at(changed, 30, 30).red(), 128, 20) << "horizontal bands become grey";
}

TEST_F(EffectsTest, GradientRunsThroughItsStops)
{
    ui::GradientView gradient(Rect{{0, 0}, {20, 100}});
    gradient.setColors({Color::rgb255(255, 0, 0), Color::rgb255(0, 0, 255)});
    EXPECT_FALSE(gradient.isUserInteractionEnabled());
    auto shot = ui::renderImage(gradient, 1);
    // Stops run top to bottom by default: red near y 2, blue near y 98.
    EXPECT_GT(at(shot, 10, 2).red(), 240);
    EXPECT_GT(at(shot, 10, 98).blue(), 240);
    gradient.setLocations({0.5, 1.0});
    shot = ui::renderImage(gradient, 1);
    // With stops at 0.5 and 1.0 the colour holds red down to y 50 of 100, so y 40 is still red.
    EXPECT_GT(at(shot, 10, 40).red(), 240) << "red until the first stop";
}

} // namespace
