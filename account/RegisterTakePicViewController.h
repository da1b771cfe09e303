#pragma once

#include "ui/QOVAViewController.h"

#include "platform/base/notification_center.h"
#include "platform/views/alert_view.h"
#include "platform/views/image.h"

#include <memory>

namespace ui {
class Button;
class ImageView;
class Label;
}
class QOVAImagePickerViewController;

// The first registration screen: the avatar and the cover, each picked
// from the camera or the library and cut on the crop screen. Its confirm
// button pushes the form with the two pictures (neither is required; the
// cover falls back to the default one).
class RegisterTakePicViewController : public QOVAViewController, public ui::ActionSheetDelegate {
public:
    static inline const QString kPageName = QStringLiteral("注册头像背景信息页面");
    static inline const QString kDefaultCover = QStringLiteral("default_cover1.jpg");
    static constexpr int kCoverTag = 10;
    static constexpr int kAvatarTag = 11;

    RegisterTakePicViewController();
    ~RegisterTakePicViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    void takePicBUttonPressed();
    void selectCoverButtonPressed();
    bool implements(ui::ActionSheetDelegate::Op op) const override;
    void clickedButtonAtIndex(ui::ActionSheet& sheet, int index) override;
    using QOVAViewController::implements;
    void takePictureWithCameraWithActionSheetTag(int tag);
    void selectPictureFromLibraryWithActionSheetTag(int tag);
    // The picker's answer: the crop screen follows once the picker is gone.
    void didFinishPickingImage(const ui::Image& picture);
    // The crop screen's answer.
    void passImageValue(const ui::Image& cropped);
    void dismissAllChildrenModalView();
    bool implements(QOVANaviBarDelegate::Op op) const override;
    void naviBarRightPressed(ui::Button& sender) override;

    ui::Image pictrueImage;
    ui::Image coverImage;
    bool isCoverImageRequesting = false;
    // The tag of the button that opened the sheet.
    int sheetTag = 0;

    std::shared_ptr<ui::ActionSheet> as;
    std::shared_ptr<QOVAImagePickerViewController> imagePicker;
    std::shared_ptr<ui::ImageView> coverView;
    std::shared_ptr<ui::Button> takePicButton;
    std::shared_ptr<ui::ImageView> roundBorder;
    std::shared_ptr<ui::Label> avatarTipLabel;
    std::shared_ptr<ui::Button> coverButton;
    std::shared_ptr<ui::Label> coverTipLabel;
    std::shared_ptr<NaviBarView> naviBar;

private:
    void openSheet(int tag, const QString& title);
    void presentPicker(int sourceType, bool cameraControlsOff);

    base::ScopedObserver dismissObserver_;
};
