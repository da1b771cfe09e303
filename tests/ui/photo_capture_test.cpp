/*
 * Tests the camera and photo-library image picker against a scripted camera that the main-loop
 * harness drives. SetUp installs a shared ScriptedCamera whose picture is a 64x48 image, records
 * the device info and clears the stored "cameraType". TearDown puts back that shared state, along
 * with the status bar, the screen directory and the library folder variable, so each test starts
 * from the same ground. cameraPicker builds a Camera-source picker whose callbacks append to
 * `picked` and count into `cancelled`, which the tests then read.
 */
#include "ui/QOVAImagePickerViewController.h"
#include "ui/QOVAWaitingView.h"
#include "ui/ScreenDirectory.h"

#include "platform/base/paths.h"
#include "platform/base/user_defaults.h"
#include "platform/device/camera.h"
#include "platform/device/device_info.h"
#include "platform/views/button.h"
#include "platform/views/image_view.h"
#include "platform/views/scroll_view.h"
#include "platform/views/status_bar.h"
#include "platform/views/toolbar.h"
#include "platform/views/touch_simulator.h"
#include "platform/views/window.h"
#include "tests/support/main_loop_test.h"
#include "tests/support/qt_printers.h"

#include <QDir>
#include <QImage>

#include "platform/views/label.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class PhotoCaptureTest : public testsupport::MainLoopTest {
protected:
    void SetUp() override
    {
        MainLoopTest::SetUp();
        // Recorded before any test calls setScreenHeight, so TearDown can restore the real device
        // info.
        saved = device::info();
        // The scripted camera hands back this 64x48 image when it shoots;
        // ShutterTakesOnePictureUntilReset checks the picked size against it.
        camera->picture = QImage(64, 48, QImage::Format_RGB32);
        camera->picture.fill(QColor(200, 40, 90));
        device::Camera::setShared(camera);
        // With no stored camera type, the first picker opens on the rear camera, as
        // RemembersTheCameraUsedLast expects.
        base::UserDefaults::standard().removeObjectForKey("cameraType");
    }
    void TearDown() override
    {
        MainLoopTest::TearDown();
        device::setInfo(saved);
        // A new scripted camera replaces this test's one, so changes to hasRear or available do
        // not reach later tests.
        device::Camera::setShared(std::make_shared<device::ScriptedCamera>());
        base::UserDefaults::standard().removeObjectForKey("cameraType");
        ui::StatusBar::setHidden(false);
        screens::resetDirectory();
        qunsetenv("QOVA_PHOTO_LIBRARY");
    }
    // The width is fixed at 320, which the expected bar frames and the shutter centre x of 160
    // rely on.
    void setScreenHeight(double height)
    {
        auto info = device::info();
        info.screenWidth = 320;
        info.screenHeight = height;
        device::setInfo(info);
    }
    std::shared_ptr<QOVAImagePickerViewController> cameraPicker()
    {
        // Each call makes a new picker; its pick callback appends to `picked` and its cancel
        // callback increments `cancelled`.
        auto picker = std::make_shared<QOVAImagePickerViewController>(
            QOVAImagePickerViewController::Camera, [this](const ui::Image& p) { picked.push_back(p); },
            [this] { ++cancelled; });
        picker->setShowsCameraControls(false);
        return picker;
    }

    device::Info saved;
    std::shared_ptr<device::ScriptedCamera> camera = std::make_shared<device::ScriptedCamera>();
    std::vector<ui::Image> picked;
    int cancelled = 0;
};

TEST_F(PhotoCaptureTest, RemembersTheCameraUsedLast)
{
    auto first = cameraPicker();
    EXPECT_EQ(camera->position(), device::CameraPosition::Rear); // first use: the rear camera
    ASSERT_TRUE(first->changeDeviceButton);
    first->changeDeviceButton->sendActions(ui::ControlEvent::TouchUpInside);
    EXPECT_EQ(camera->position(), device::CameraPosition::Front);
    EXPECT_EQ(base::UserDefaults::standard().stringForKey("cameraType"), "rear"); // names the one not in use
    // A second picker follows the stored value and opens on the front camera, the one the first
    // picker switched to.
    cameraPicker();
    EXPECT_EQ(camera->position(), device::CameraPosition::Front);
    // Switching the first picker back stores "front", so the next new picker opens on the rear
    // camera.
    first->changeDeviceButton->sendActions(ui::ControlEvent::TouchUpInside);
    EXPECT_EQ(base::UserDefaults::standard().stringForKey("cameraType"), "front");
    cameraPicker();
    EXPECT_EQ(camera->position(), device::CameraPosition::Rear);

    // Without a rear camera there is no switch.
    camera->hasRear = false;
    // With no rear camera the picker creates no change-device button at all.
    EXPECT_FALSE(cameraPicker()->changeDeviceButton);
}

TEST_F(PhotoCaptureTest, BarFollowsTheScreenHeight)
{
    struct Case {
        double screenHeight, barTop, barHeight, shutterSide;
    } cases[] = {{568, 428, 140, 60}, {480, 426, 54, 44}};
    for (const auto& c : cases) {
        setScreenHeight(c.screenHeight);
        auto picker = cameraPicker();
        EXPECT_EQ(picker->toolbarView->frame(), (ui::Rect{{0, c.barTop}, {320, c.barHeight}}));
        EXPECT_EQ(picker->toolBar->frame(), picker->toolbarView->frame());
        // The middle of the three subviews is the shutter, centred at half the 320 width and half
        // the bar height.
        ASSERT_EQ(picker->toolbarView->subviews().size(), 3u);
        const auto shutter = picker->toolbarView->subviews()[1];
        EXPECT_EQ(shutter->size(), (ui::Size{c.shutterSide, c.shutterSide}));
        EXPECT_EQ(shutter->center(), (ui::Point{160, c.barHeight / 2}));
        EXPECT_EQ(picker->toolBar->items().size(), 5u);
    }
}

TEST_F(PhotoCaptureTest, ShutterTakesOnePictureUntilReset)
{
    auto picker = cameraPicker();
    auto window = std::make_shared<ui::Window>();
    window->setRootViewController(picker);
    window->makeKeyAndVisible();
    runUntilIdle();
    // Showing the camera hides the status bar; it comes back once the library is presented over
    // it.
    EXPECT_TRUE(ui::StatusBar::isHidden());
    ASSERT_EQ(picker->overlayView->superview(), picker->view());

    picker->shootPicture();
    // While a shot is in progress the overlay takes no touches and the waiting view spins, so the
    // second shootPicture adds no picture.
    EXPECT_FALSE(picker->overlayView->isUserInteractionEnabled());
    EXPECT_TRUE(picker->waitingView.lock()->isLoading());
    picker->shootPicture(); // no effect while shooting
    runUntilIdle();
    EXPECT_EQ(camera->picturesTaken, 1);
    ASSERT_EQ(picked.size(), 1u);
    EXPECT_EQ(picked[0].qimage().size(), QSize(64, 48));
    // After one picture the shutter stays inert until resetView, so picturesTaken stays at 1.
    picker->shootPicture();
    runUntilIdle();
    EXPECT_EQ(camera->picturesTaken, 1);
    picker->resetView();
    EXPECT_TRUE(picker->overlayView->isUserInteractionEnabled());
    // A camera that gives nothing: the picker is ready again, nothing picked.
    camera->available = false;
    picker->shootPicture();
    runUntilIdle();
    EXPECT_EQ(picked.size(), 1u);
    EXPECT_TRUE(picker->overlayView->isUserInteractionEnabled());

    // Album: the library opens over the camera.
    picker->enterPhotoLibrary();
    // One second lets the presentation of the library picker finish before it is checked.
    advance(1);
    ASSERT_TRUE(picker->libraryPicker.lock());
    EXPECT_EQ(picker->presentedViewController(), picker->libraryPicker.lock());
    EXPECT_FALSE(ui::StatusBar::isHidden());

    // Cancelling runs the cancel callback once; the following advance lets the dismissal finish
    // before the window is released.
    picker->cancelPicture();
    EXPECT_EQ(cancelled, 1);
    advance(1);
    window.reset();
}

TEST_F(PhotoCaptureTest, PreviewHandsOnOnlyTheNewestFrame)
{
    std::vector<QSize> seen;
    // Setting a handler starts the preview; clearing it with nullptr stops it again.
    camera->setPreviewHandler([&seen](const QImage& frame) { seen.push_back(frame.size()); });
    EXPECT_TRUE(camera->isPreviewing());
    camera->pushPreviewFrame(QImage(10, 10, QImage::Format_RGB32));
    camera->pushPreviewFrame(QImage(20, 10, QImage::Format_RGB32));
    EXPECT_TRUE(seen.empty()); // handed on by the main loop, not on the spot
    runUntilIdle();
    // Both frames arrived before the loop ran, and only the newer 20x10 frame is delivered.
    EXPECT_EQ(seen, (std::vector<QSize>{{20, 10}}));
    camera->pushPreviewFrame(QImage(30, 10, QImage::Format_RGB32));
    runUntilIdle();
    EXPECT_EQ(seen.size(), 2u);
    // A frame still waiting when the preview stops goes nowhere.
    camera->pushPreviewFrame(QImage(40, 10, QImage::Format_RGB32));
    // Clearing the handler while the 40x10 frame is still pending means that frame is never
    // delivered.
    camera->setPreviewHandler(nullptr);
    runUntilIdle();
    EXPECT_EQ(seen.size(), 2u);
    EXPECT_FALSE(camera->isPreviewing());
}

TEST_F(PhotoCaptureTest, PreviewShowsBehindTheOverlayUntilTheScreenGoes)
{
    auto picker = cameraPicker();
    auto window = std::make_shared<ui::Window>();
    window->setRootViewController(picker);
    window->makeKeyAndVisible();
    runUntilIdle();
    ASSERT_TRUE(picker->previewView);
    ASSERT_FALSE(picker->view()->subviews().empty());
    // The preview is the first subview, so it sits behind the overlay and fills the whole view
    // with aspect-fill.
    EXPECT_EQ(picker->view()->subviews().front(), picker->previewView);
    EXPECT_EQ(picker->overlayView->superview(), picker->view());
    EXPECT_EQ(picker->previewView->frame(), picker->view()->bounds());
    EXPECT_EQ(picker->previewView->contentMode(), ui::ContentMode::ScaleAspectFill);
    EXPECT_TRUE(camera->isPreviewing());

    QImage frame(80, 60, QImage::Format_RGB32);
    frame.fill(QColor(10, 200, 30));
    camera->pushPreviewFrame(frame);
    runUntilIdle();
    // A pushed 80x60 frame shows up unchanged in the preview view after one pass of the loop.
    EXPECT_EQ(picker->previewView->image().qimage().size(), QSize(80, 60));
    EXPECT_EQ(picker->previewView->image().qimage().pixelColor(5, 5), QColor(10, 200, 30));

    // Once the screen is gone the camera keeps nothing of it.
    std::weak_ptr<QOVAImagePickerViewController> gone = picker;
    // Releasing both the window and the picker must destroy the controller; the frame pushed
    // afterwards then has no preview to reach.
    window.reset();
    picker.reset();
    EXPECT_TRUE(gone.expired());
    EXPECT_FALSE(camera->isPreviewing());
    camera->pushPreviewFrame(frame);
    runUntilIdle();
}

TEST_F(PhotoCaptureTest, LibraryIsAFolderOfPictures)
{
    const QString folder = base::tmpPath() + "/library";
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    for (int i = 0; i < 3; ++i) {
        QImage image(30 + i * 10, 20, QImage::Format_RGB32);
        image.fill(QColor(40 * i, 100, 200));
        // Three PNGs 20 high and 30, 40 and 50 wide; the widths identify them later.
        ASSERT_TRUE(image.save(QString("%1/p%2.png").arg(folder).arg(i)));
    }
    // The text file is not counted as a picture, but the broken .jpg is, so pictures() reports 3 +
    // 1 = 4.
    QFile notAPicture(folder + "/notes.txt");
    ASSERT_TRUE(notAPicture.open(QIODevice::WriteOnly));
    notAPicture.write("x");
    notAPicture.close();
    QFile broken(folder + "/broken.jpg");
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a jpeg");
    broken.close();
    // The library folder is taken from this variable; TearDown unsets it again.
    qputenv("QOVA_PHOTO_LIBRARY", folder.toUtf8());
    EXPECT_EQ(device::photolibrary::pictures().size(), 4);

    auto library = std::make_shared<QOVAImagePickerViewController>(
        QOVAImagePickerViewController::PhotoLibrary, [this](const ui::Image& p) { picked.push_back(p); }, [] {});
    auto window = std::make_shared<ui::Window>();
    window->setRootViewController(library);
    window->makeKeyAndVisible();
    runUntilIdle();
    ASSERT_TRUE(library->libraryGrid);
    // The grid has one tile per entry, the broken file included.
    ASSERT_EQ(library->libraryGrid->subviews().size(), 4u);
    ui::TouchSimulator fingers(window);
    for (const auto& tile : library->libraryGrid->subviews()) {
        fingers.tap(tile->convertPointTo(tile->bounds().center(), window.get()));
        // Each tap is followed by one second so any presentation it starts can finish before the
        // next tap.
        advance(1);
    }
    // The three pictures come whole; the broken file gives nothing.
    ASSERT_EQ(picked.size(), 3u);
    QList<int> widths;
    for (const auto& p : picked)
        widths << p.qimage().width();
    // Sorting makes the check independent of the order of the tiles in the grid.
    std::sort(widths.begin(), widths.end());
    EXPECT_EQ(widths, (QList<int>{30, 40, 50}));
    window.reset();
}

TEST_F(PhotoCaptureTest, AnEmptyLibrarySaysWherePicturesAreReadFrom)
{
    // The temporary folder is removed when `dir` goes out of scope at the end of the test.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const struct {
        const char* name;
        QString folder;
    } cases[] = {
        {"an empty folder", dir.path()},
        {"a missing folder", dir.path() + "/nothing-here"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both cases must show the same fixed message with the folder path in native separators,
        // placed inside the grid.
        qputenv("QOVA_PHOTO_LIBRARY", c.folder.toUtf8());
        auto library = std::make_shared<QOVAImagePickerViewController>(
            QOVAImagePickerViewController::PhotoLibrary, [](const ui::Image&) {}, [] {});
        auto window = std::make_shared<ui::Window>();
        window->setRootViewController(library);
        window->makeKeyAndVisible();
        runUntilIdle();
        auto empty = library->libraryEmptyLabel.lock();
        ASSERT_TRUE(empty) << "not a blank page";
        EXPECT_TRUE(empty->text().contains(QStringLiteral("相册里还没有照片")));
        EXPECT_TRUE(empty->text().contains(QDir::toNativeSeparators(c.folder)));
        EXPECT_EQ(empty->superview(), library->libraryGrid);
    }
    qunsetenv("QOVA_PHOTO_LIBRARY");
}

TEST_F(PhotoCaptureTest, DirectorySlotsOpenTheLibraryWithoutACamera)
{
    // install fills the screen directory's uiKit slots with this picker.
    QOVAImagePickerViewController::install();
    auto& kit = screens::directory().uiKit;
    EXPECT_TRUE(kit.cameraAvailable());
    auto withCamera = std::dynamic_pointer_cast<QOVAImagePickerViewController>(kit.imagePicker(1, {}, {}));
    ASSERT_TRUE(withCamera);
    EXPECT_EQ(withCamera->sourceType(), QOVAImagePickerViewController::Camera);
    // The camera picker that comes from the directory has its camera controls off.
    EXPECT_FALSE(withCamera->showsCameraControls());
    camera->available = false;
    EXPECT_FALSE(kit.cameraAvailable());
    // The same request for source 1 falls back to a photo-library picker once the camera is
    // unavailable.
    auto without = std::dynamic_pointer_cast<QOVAImagePickerViewController>(kit.imagePicker(1, {}, {}));
    ASSERT_TRUE(without);
    EXPECT_EQ(without->sourceType(), QOVAImagePickerViewController::PhotoLibrary);
}

} // namespace
