#pragma once

#include "platform/views/image.h"
#include "platform/views/view_controller.h"

#include <QString>

#include <functional>
#include <memory>

namespace ui {
class Button;
class ImageView;
class Label;
class ScrollView;
class Toolbar;
}
class QOVAWaitingView;
namespace device {
class Camera;
}

// The app's photo screen: the camera under the app's own overlay (a dark
// bottom bar with cancel, shutter and album, a front / rear switch at the top
// right), or the photo library as a grid of its pictures. It remembers the
// camera used last ("cameraType" names the one not in use). The chosen
// picture goes to `picked` unchanged; the picker does nothing with it.
class QOVAImagePickerViewController : public ui::ViewController {
public:
    enum SourceType { PhotoLibrary = 0, Camera = 1, SavedPhotosAlbum = 2 };
    using Picked = std::function<void(const ui::Image& picture)>;

    QOVAImagePickerViewController(int sourceType, Picked picked, std::function<void()> cancelled);
    ~QOVAImagePickerViewController() override;

    int sourceType() const { return sourceType_; }
    static bool isCameraAvailable();

    // NO builds the app's overlay over the camera.
    void setShowsCameraControls(bool shows);
    bool showsCameraControls() const { return showsCameraControls_; }
    std::shared_ptr<ui::View> getOverlayView();

    // The shutter: takes a picture; touches on the overlay stop until the
    // picker shows again or resetView() runs.
    void shootPicture();
    void resetView();
    void cancelPicture();
    void enterPhotoLibrary();
    void changeDeviceButtonPressed();

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    // Fills the screen directory's picker slots.
    static void install();

    std::shared_ptr<ui::View> overlayView;
    // What the camera sees, behind everything else (camera pickers).
    std::shared_ptr<ui::ImageView> previewView;
    std::shared_ptr<ui::ImageView> toolbarView;
    std::shared_ptr<ui::Toolbar> toolBar;
    std::shared_ptr<ui::Button> changeDeviceButton;
    std::weak_ptr<QOVAWaitingView> waitingView;
    std::weak_ptr<QOVAImagePickerViewController> libraryPicker;
    // The library's pictures, one tile each (library pickers).
    std::shared_ptr<ui::ScrollView> libraryGrid;
    // Shown instead of tiles when the library folder has no pictures.
    std::weak_ptr<ui::Label> libraryEmptyLabel;

private:
    void choose(const ui::Image& picture);
    void buildLibraryGrid();
    void startPreview();
    void stopPreview();

    int sourceType_;
    Picked picked_;
    std::function<void()> cancelled_;
    bool showsCameraControls_ = true;
    bool shooting_ = false;
    std::weak_ptr<device::Camera> previewCamera_; // the camera whose preview this screen shows
};

// What a screen that presents a picker hears from it: the picture goes to
// the screen's didFinishPickingImage(), a cancel dismisses the picker. Only a
// weak hold on the screen.
struct PickerAnswers {
    QOVAImagePickerViewController::Picked picked;
    std::function<void()> cancelled;
};
template <class Screen>
PickerAnswers pickerAnswersTo(const std::weak_ptr<Screen>& weak)
{
    return {[weak](const ui::Image& picture) {
                if (auto screen = weak.lock())
                    screen->didFinishPickingImage(picture);
            },
            [weak] {
                if (auto screen = weak.lock())
                    screen->dismissViewControllerAnimated(true);
            }};
}
