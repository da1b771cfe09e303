/*
 * Tests presentPickerThenCrop and pictureSourceChosen. The fixture fills the directory's
 * imagePicker and imageCrop slots with fakes that record the source and image they get, keep the
 * pick, cancel and pass callbacks, and return fixed view controllers. Each test drives the flow by
 * calling those kept callbacks and advancing time one presentation duration at a time. The
 * window's root screen is what the picker and the crop step are presented over.
 */
#include "ui/PickThenCrop.h"

#include "platform/views/window.h"
#include "tests/support/main_loop_test.h"
#include "ui/ScreenDirectory.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

using ui::ViewController;

// A screen in a window over which the picker and the crop step come, with
// both steps faked through the directory.
class PickThenCropTest : public testsupport::MainLoopTest {
protected:
    void SetUp() override
    {
        MainLoopTest::SetUp();
        screens::resetDirectory();
        auto& d = screens::directory();
        // The fake records each requested source, keeps the callbacks for the test to call, and
        // always returns the same picker.
        d.uiKit.imagePicker.fill([this](int source, std::function<void(const ui::Image&)> picked,
                                        std::function<void()> cancelled) {
            sources.push_back(source);
            pick = std::move(picked);
            cancel = std::move(cancelled);
            return picker;
        });
        // The fake crop step keeps the picture it was given and the callback that passes the cut
        // back.
        d.account.imageCrop.fill([this](const ui::Image& source, std::function<void(const ui::Image&)> pass) {
            cropSource = source;
            passCut = std::move(pass);
            return crop;
        });
        window = std::make_shared<ui::Window>(ui::Rect{{0, 0}, {320, 480}});
        window->setRootViewController(screen);
        window->makeKeyAndVisible();
    }
    void TearDown() override
    {
        // The directory is reset before the loop shuts down, so its fakes, which capture this
        // fixture, are gone first.
        screens::resetDirectory();
        MainLoopTest::TearDown();
    }
    std::shared_ptr<ViewController> start()
    {
        // Asks for source 1; each cut is recorded and each call of the last callback counts in
        // pickerGone.
        return presentPickerThenCrop(
            screen, 1, [this](const ui::Image& cut) { cropped.push_back(cut); }, [this] { ++pickerGone; });
    }

    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ViewController> screen = std::make_shared<ViewController>();
    std::shared_ptr<ViewController> picker = std::make_shared<ViewController>();
    std::shared_ptr<ViewController> crop = std::make_shared<ViewController>();
    std::vector<int> sources;
    std::function<void(const ui::Image&)> pick;
    std::function<void()> cancel;
    ui::Image cropSource;
    std::function<void(const ui::Image&)> passCut;
    std::vector<ui::Image> cropped;
    int pickerGone = 0;
};

ui::Image picture(int side)
{
    QImage q(side, side, QImage::Format_ARGB32_Premultiplied);
    q.fill(Qt::red);
    return ui::Image::fromQImage(q, 1);
}

TEST_F(PickThenCropTest, APickedPictureGoesThroughTheCropStepAfterThePickerCloses)
{
    EXPECT_EQ(start(), picker);
    EXPECT_EQ(sources, std::vector<int>{1});
    advance(ViewController::kPresentationDuration);
    EXPECT_EQ(screen->presentedViewController(), picker);

    const ui::Image chosen = picture(40);
    pick(chosen);
    // The crop step receives the picked picture at once, but pickerGone fires only after the
    // picker's dismissal has run.
    EXPECT_EQ(cropSource, chosen);
    EXPECT_EQ(pickerGone, 0) << "not before the picker has closed";
    advance(ViewController::kPresentationDuration);
    EXPECT_EQ(pickerGone, 1);
    // A second presentation duration is needed before the crop step is shown over the screen.
    advance(ViewController::kPresentationDuration);
    EXPECT_EQ(screen->presentedViewController(), crop);

    const ui::Image cut = picture(20);
    passCut(cut);
    ASSERT_EQ(cropped.size(), 1u);
    EXPECT_EQ(cropped[0], cut);
}

TEST_F(PickThenCropTest, CancellingClosesThePickerAndNothingElse)
{
    start();
    advance(ViewController::kPresentationDuration);
    // Cancelling dismisses the picker without calling the last callback, which only the pick path
    // calls.
    cancel();
    advance(ViewController::kPresentationDuration);
    EXPECT_EQ(screen->presentedViewController(), nullptr);
    EXPECT_EQ(pickerGone, 0);
    EXPECT_TRUE(cropped.empty());
}

TEST_F(PickThenCropTest, WithoutAPickerNothingIsPresented)
{
    // With an empty picker slot, start returns null and presents nothing.
    screens::directory().uiKit.imagePicker.clear();
    EXPECT_EQ(start(), nullptr);
    EXPECT_EQ(screen->presentedViewController(), nullptr);
}

TEST_F(PickThenCropTest, APictureThatComesAfterTheScreenWentIsDropped)
{
    start();
    advance(ViewController::kPresentationDuration);
    // The screen is replaced and released before the pick arrives, so the later picture reaches
    // neither callback.
    window->setRootViewController(std::make_shared<ViewController>());
    screen.reset();
    pick(picture(10));
    advance(1);
    EXPECT_EQ(pickerGone, 0);
    EXPECT_TRUE(cropped.empty());
}

TEST_F(PickThenCropTest, TheSheetButtonChosenNamesTheSource)
{
    const struct {
        const char* button;
        bool camera;
        std::optional<int> source;
    } cases[] = {
        {"拍照", true, 1},
        {"拍照", false, 0}, // the camera went away while the sheet showed
        {"从相册选取", true, 0},
        {"取消", true, std::nullopt},
        {"", true, std::nullopt}, // past the last button
    };
    for (const auto& c : cases) {
        const bool camera = c.camera;
        screens::directory().uiKit.cameraAvailable.fill([camera] { return camera; });
        ui::ActionSheet sheet(QStringLiteral("请选择头像来源"), {}, QStringLiteral("取消"), QString(),
                              {QStringLiteral("拍照"), QStringLiteral("从相册选取")});
        // A title not found leaves the index at numberOfButtons, one past the last button, which
        // gives no source.
        int index = sheet.numberOfButtons();
        for (int i = 0; i < sheet.numberOfButtons(); ++i)
            if (sheet.buttonTitleAtIndex(i) == QString::fromUtf8(c.button))
                index = i;
        EXPECT_EQ(pictureSourceChosen(sheet, index), c.source) << c.button << " camera " << c.camera;
    }
}

} // namespace
