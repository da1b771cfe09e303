#include "ui/QOVAImageView.h"
#include "ui/QOVAImageZoomView.h"

#include "core/CommonUtils.h"
#include "platform/base/paths.h"
#include "platform/device/device_info.h"
#include "platform/host/renderer.h"
#include "platform/views/button.h"
#include "platform/views/image_view.h"
#include "platform/views/status_bar.h"
#include "platform/views/touch_simulator.h"
#include "tests/support/main_loop_test.h"
#include "tests/support/qt_printers.h"
#include "tests/ui/picture_support.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

class ImageZoomTest : public testsupport::MainLoopTest {
protected:
    void SetUp() override
    {
        MainLoopTest::SetUp();
        saved = device::info();
        auto info = saved;
        info.screenWidth = 320;
        info.screenHeight = 480;
        device::setInfo(info);
        root = std::make_shared<ui::View>(ui::Rect{{0, 0}, {320, 480}});
        root->setBackgroundColor(ui::Color::white());
    }
    void TearDown() override
    {
        MainLoopTest::TearDown();
        device::setInfo(saved);
        ui::StatusBar::setHidden(false);
    }
    std::shared_ptr<QOVAImageZoomView> open(int width, int height, const QString& url = QString())
    {
        auto zoom = QOVAImageZoomView::create({{20, 100}, {80, 60}},
                                              ui::Image::fromColor(ui::Color::rgb255(90, 160, 210), {double(width), double(height)}),
                                              url);
        root->addSubview(zoom);
        return zoom;
    }

    device::Info saved;
    std::shared_ptr<ui::View> root;
    uitest::ScriptedPictures pictures;
};

TEST_F(ImageZoomTest, ZoomLimitsFollowThePictureAndTheScreen)
{
    struct Case {
        int width, height;
        double minimum, maximum;
    } cases[] = {
        {640, 960, 0.5, 1.0},
        {160, 100, 2.0, 2.2}, // the smaller of 2.0 and 4.8; 320 / 160 + 0.2
        {320, 480, 1.0, 1.0},
        {1000, 200, 0.32, 0.52}, // wider than the screen, not as tall
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        auto zoom = open(c.width, c.height);
        auto scroll = zoom->zoomScrollView.lock();
        ASSERT_TRUE(scroll);
        EXPECT_DOUBLE_EQ(scroll->minimumZoomScale(), c.minimum);
        EXPECT_DOUBLE_EQ(scroll->maximumZoomScale(), c.maximum);
        EXPECT_DOUBLE_EQ(scroll->zoomScale(), c.minimum);
        // Centred on the screen.
        const ui::Rect shown = zoom->scrollZoomImageView->frame();
        EXPECT_NEAR(shown.origin.x + shown.size.width / 2, 160, 1e-9);
        EXPECT_NEAR(shown.origin.y + shown.size.height / 2, std::max(240.0, shown.size.height / 2), 1e-9);
        zoom->removeFromSuperview();
    }
    EXPECT_EQ(pictures.transport->requestCount(), 0); // no address, nothing loaded
}

TEST_F(ImageZoomTest, OpensFromItsPlaceZoomsOnTwoTapsAndClosesOnOne)
{
    pictures.transport->setResponder([](const net::HttpRequest&) {
        return std::optional(uitest::ScriptedPictures::picture(ui::Color::rgb255(230, 120, 40), 640, 960));
    });
    auto save = std::make_shared<ui::Button>(ui::Rect{{260, 420}, {40, 40}});
    auto zoom = QOVAImageZoomView::createWithButton(
        {{20, 100}, {80, 120}}, ui::Image::fromColor(ui::Color::rgb255(90, 160, 210), {640, 960}), save);
    root->addSubview(zoom);
    root->addSubview(save);
    auto scroll = zoom->zoomScrollView.lock();
    ASSERT_TRUE(scroll);
    EXPECT_EQ(zoom->frame(), (ui::Rect{{0, 0}, {320, 480}}));
    EXPECT_TRUE(ui::StatusBar::isHidden());
    // The picture grows from its place, on the clock.
    EXPECT_TRUE(scroll->isHidden());
    advance(0.15);
    const ui::Rect halfway = zoom->transistionView->presentationFrame();
    EXPECT_GT(halfway.size.width, 80);
    EXPECT_LT(halfway.size.width, 320);
    advance(0.2);
    EXPECT_TRUE(zoom->transistionView->isHidden());
    EXPECT_FALSE(scroll->isHidden());

    // The big picture loads in place of the small one.
    runUntilIdle();
    ASSERT_EQ(pictures.transport->requestCount(), 0);
    auto big = QOVAImageZoomView::create({{20, 100}, {80, 120}}, ui::Image::fromColor(ui::Color::gray(), {640, 960}),
                                         "http://img.example.com/look.jpg");
    root->insertSubview(big, 0);
    runUntilIdle();
    ASSERT_EQ(pictures.transport->requestCount(), 1);
    EXPECT_EQ(pictures.transport->requests().first().url.toString(),
              QOVAImageView::resolvedUrl(CommonUtils::bigThumbnailUrlString("http://img.example.com/look.jpg")));
    big->removeFromSuperview();

    // Two taps at the minimum zoom in to the maximum around the tapped point; two more go back.
    ui::TouchSimulator fingers(root);
    auto doubleTap = [&](ui::Point p) {
        fingers.tap(p);
        advance(0.1);
        fingers.tap(p);
        advance(1);
    };
    doubleTap({100, 200});
    EXPECT_DOUBLE_EQ(scroll->zoomScale(), 1.0);
    // The tapped point of the picture, (200, 400) at the minimum, is about the middle now.
    EXPECT_NEAR(scroll->contentOffset().x, 200 - 160, 1);
    EXPECT_NEAR(scroll->contentOffset().y, 400 - 240, 1);
    EXPECT_EQ(zoom->superview(), root); // no single tap fired
    doubleTap({100, 200});
    EXPECT_DOUBLE_EQ(scroll->zoomScale(), 0.5);
    EXPECT_EQ(zoom->superview(), root);

    // One tap: back into its place, then the view and its button go.
    fingers.tap({100, 200});
    advance(0.5);
    EXPECT_FALSE(ui::StatusBar::isHidden());
    EXPECT_EQ(zoom->superview(), root);
    EXPECT_EQ(zoom->transistionView->frame(), (ui::Rect{{20, 100}, {80, 120}}));
    advance(0.3);
    EXPECT_FALSE(zoom->superview());
    EXPECT_FALSE(save->superview());
    EXPECT_EQ(save->alpha(), 0);
}

TEST_F(ImageZoomTest, ZoomRectangleAndTheOpenView)
{
    QImage picture(640, 400, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(x * 255 / 640, y * 255 / 400, 160));
    auto zoom = QOVAImageZoomView::create({{20, 100}, {64, 40}}, ui::Image::fromQImage(picture));
    root->addSubview(zoom);
    advance(0.35);
    auto scroll = zoom->zoomScrollView.lock();
    EXPECT_EQ(QOVAImageZoomView::zoomRectForScrollView(*scroll, 2, {100, 50}), (ui::Rect{{20, -70}, {160, 240}}));
    // The whole picture on black, centred.
    EXPECT_EQ(zoom->scrollZoomImageView->frame(), (ui::Rect{{0, 140}, {320, 200}}));
    host::Renderer renderer(2);
    const QString folder = qEnvironmentVariableIsSet("QOVA_SHOTS_DIR") ? qEnvironmentVariable("QOVA_SHOTS_DIR")
                                                                       : base::tmpPath();
    QDir().mkpath(folder);
    const QImage shot = renderer.render(*root);
    EXPECT_EQ(QColor(shot.pixel(20, 20)), QColor(Qt::black));
    EXPECT_EQ(QColor(shot.pixel(20, 500)).blue(), 160);
    EXPECT_TRUE(renderer.savePng(*root, folder + "/zoom_view.png"));
}

} // namespace
