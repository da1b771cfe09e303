#include "ui/CropImageView.h"

#include "platform/base/paths.h"
#include "platform/device/device_info.h"
#include "platform/host/renderer.h"
#include "platform/views/image_view.h"
#include "platform/views/touch_simulator.h"
#include "tests/support/main_loop_test.h"
#include "tests/support/pixel_compare.h"

#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

namespace {

// A picture in which every pixel differs from its neighbours.
QImage patternPicture(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb((x * 7 + y) % 256, (y * 5 + x * 3) % 256, (x * y) % 256));
    return image;
}

// How many pixels differ between two pictures of the same size.
int differingPixels(const QImage& a, const QImage& b)
{
    const QImage x = a.convertToFormat(QImage::Format_ARGB32);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32);
    if (x.size() != y.size())
        return -1;
    return testsupport::differingPixels(x, y).differing;
}

class CropViewTest : public testsupport::MainLoopTest {
protected:
    void SetUp() override
    {
        MainLoopTest::SetUp();
        saved = device::info();
    }
    void TearDown() override
    {
        device::setInfo(saved);
        MainLoopTest::TearDown();
    }
    void setScreenScale(double scale)
    {
        auto info = device::info();
        info.scale = scale;
        device::setInfo(info);
    }
    device::Info saved;
};

TEST_F(CropViewTest, ZoomLimitsInsetsAndWindow)
{
    setScreenScale(2);
    auto crop = CropImageView::create({{0, 0}, {320, 480}});
    EXPECT_EQ(crop->cropSize(), (ui::Size{100, 100})); // never set
    crop->setImage(ui::Image::fromQImage(patternPicture(640, 480)));
    EXPECT_EQ(crop->scrollView()->zoomScale(), 1); // a crop width of 100 leaves the zoom
    crop->setCropSize({300, 300});
    const auto scroll = crop->scrollView();
    EXPECT_DOUBLE_EQ(scroll->minimumZoomScale(), 0.625);
    EXPECT_DOUBLE_EQ(scroll->maximumZoomScale(), 5.625);
    EXPECT_DOUBLE_EQ(scroll->zoomScale(), 0.625);
    EXPECT_EQ(crop->imageInset(), (ui::EdgeInsets{90, 10, 90, 10}));
    EXPECT_EQ(scroll->contentInset(), crop->imageInset());
    EXPECT_EQ(crop->maskView()->cropRect(), (ui::Rect{{10, 90}, {300, 300}}));
    // Centred: the picture is 400 by 300 on screen.
    EXPECT_EQ(scroll->contentOffset(), (ui::Point{40, -90}));
    EXPECT_EQ(crop->croppedImage().qimage().size(), QSize(600, 600));

    // A small picture: the minimum still covers the window.
    crop->setImage(ui::Image::fromQImage(patternPicture(100, 50)));
    EXPECT_DOUBLE_EQ(scroll->minimumZoomScale(), 6);
    EXPECT_DOUBLE_EQ(scroll->maximumZoomScale(), 11);
    EXPECT_DOUBLE_EQ(scroll->zoomScale(), 6);
}

// At scale 1 and zoom 1 what the window shows is the picture's own pixels:
// the cut-out equals that part of the picture pixel for pixel, wherever the
// picture was moved (never the outline or the mask).
TEST_F(CropViewTest, CutOutIsExactlyWhatTheWindowShows)
{
    setScreenScale(1);
    const QImage source = patternPicture(300, 400);
    auto root = std::make_shared<ui::View>(ui::Rect{{0, 0}, {320, 480}});
    auto crop = CropImageView::create({{0, 0}, {320, 480}});
    root->addSubview(crop);
    crop->setImage(ui::Image::fromQImage(source));
    crop->setCropSize({300, 300});
    const auto scroll = crop->scrollView();
    ASSERT_EQ(scroll->zoomScale(), 1);
    EXPECT_EQ(scroll->contentOffset(), (ui::Point{-10, -40}));
    ui::Image cut = crop->croppedImage();
    ASSERT_EQ(cut.qimage().size(), QSize(300, 300));
    EXPECT_EQ(differingPixels(cut.qimage(), source.copy(0, 50, 300, 300)), 0);

    scroll->setContentOffset({-10 + 0, -40 + 37});
    EXPECT_EQ(differingPixels(crop->croppedImage().qimage(), source.copy(0, 87, 300, 300)), 0);

    // Dragged far down: it springs back so that the picture's top meets the window's.
    ui::TouchSimulator fingers(root);
    fingers.dragBy({160, 240}, {0, 300});
    advance(3);
    EXPECT_EQ(scroll->contentOffset().y, -90);
    EXPECT_EQ(differingPixels(crop->croppedImage().qimage(), source.copy(0, 0, 300, 300)), 0);

    host::Renderer renderer(2);
    const QString folder = qEnvironmentVariableIsSet("QOVA_SHOTS_DIR") ? qEnvironmentVariable("QOVA_SHOTS_DIR")
                                                                       : base::tmpPath();
    QDir().mkpath(folder);
    EXPECT_TRUE(renderer.savePng(*root, folder + "/crop_view.png"));
}

} // namespace
