/*
 * Lets the user choose an avatar and a cover before the registration form. Each of the two buttons
 * opens an action sheet tagged with the picture it is for; the choice presents an image picker on
 * the camera or the library, the picked image goes to an ImageCropViewController, and the cropped
 * result lands in pictrueImage or coverImage according to sheetTag, which didFinishPickingImage
 * turns into isCoverImageRequesting. viewWillAppear shows the stored images or the defaults, and
 * the navigation bar's right button pushes RegisterAddInfoViewController with both images. The
 * crop screen's dismiss notification closes whatever this screen has presented.
 */
#include "account/RegisterTakePicViewController.h"

#include "account/ImageCropViewController.h"
#include "account/RegisterAddInfoViewController.h"

#include "core/CommonUtils.h"
#include "core/QOVAGlobalInstance.h"
#include "platform/device/device_info.h"
#include "platform/views/button.h"
#include "platform/views/font.h"
#include "platform/views/image_view.h"
#include "platform/views/label.h"
#include "platform/views/status_bar.h"
#include "ui/PickThenCrop.h"
#include "ui/QOVAImagePickerViewController.h"

RegisterTakePicViewController::RegisterTakePicViewController()
{
    trackedViewName = kPageName;
}

RegisterTakePicViewController::~RegisterTakePicViewController() = default;

void RegisterTakePicViewController::viewDidLoad()
{
    QOVAViewController::viewDidLoad();
    const double W = device::info().screenWidth;
    // Vertical places scale with the screen width from a 320-point base: on a 375-point screen
    // ratio is about 1.17 and the avatar ring's top is about 125.
    const double ratio = W / 320;
    auto self = std::static_pointer_cast<RegisterTakePicViewController>(shared_from_this());
    std::weak_ptr<RegisterTakePicViewController> weak = self;
    view()->setBackgroundColor(ui::Color::rgb255(252, 249, 246));
    // Both pictures start null, so viewWillAppear falls back to the default cover and avatar.
    coverImage = ui::Image();
    pictrueImage = ui::Image();

    coverView = std::make_shared<ui::ImageView>(ui::Rect{0, 44, W, W});
    coverView->setContentMode(ui::ContentMode::ScaleAspectFill);
    coverView->setClipsToBounds(true);
    view()->addSubview(coverView);

    roundBorder = std::make_shared<ui::ImageView>(ui::Rect{W / 2 - 35.5, ratio * 107, 71, 71});
    roundBorder->setImage(ui::Image::named(QStringLiteral("avatar_bg.png")));
    view()->addSubview(roundBorder);

    auto tip = [&](double y, const QString& text) {
        auto label = std::make_shared<ui::Label>(ui::Rect{0, y, W, 21});
        label->setText(text);
        label->setFont(ui::Font::systemFont(13));
        label->setTextColor(ui::Color::white());
        label->setTextAlignment(ui::TextAlignment::Center);
        label->setBackgroundColor(ui::Color::clear());
        view()->addSubview(label);
        return label;
    };
    avatarTipLabel = tip(roundBorder->bottom() + 30, QStringLiteral("点击设置头像"));

    // The 55-point button sits 8 and 7 points inside the 71-point ring; the corner radius of 27.5
    // makes it a circle.
    takePicButton = std::make_shared<ui::Button>(
        ui::Rect{roundBorder->frame().minX() + 8, roundBorder->frame().minY() + 7, 55, 55});
    takePicButton->setTag(kAvatarTag);
    takePicButton->layer().setCornerRadius(55 / 2.0);
    takePicButton->setClipsToBounds(true);
    // Button actions capture only the weak pointer, so the buttons the screen owns do not keep it
    // alive.
    takePicButton->addAction(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
        if (auto screen = weak.lock())
            screen->takePicBUttonPressed();
    });
    view()->addSubview(takePicButton);

    coverButton = std::make_shared<ui::Button>(ui::Rect{(W - 95) / 2, coverView->bottom() + 15, 95, 37});
    coverButton->setTag(kCoverTag);
    coverButton->setTitle(QStringLiteral("更换封面"), ui::ControlStates::Normal);
    coverButton->setTitleColor(ui::Color::white(), ui::ControlStates::Normal);
    coverButton->titleLabel()->setFont(ui::Font::systemFont(15));
    coverButton->setBackgroundImage(CommonUtils::imageFromColor(ui::Color::rgb255(255, 121, 168), {95, 37}),
                                    ui::ControlStates::Normal);
    coverButton->layer().setCornerRadius(5);
    coverButton->setClipsToBounds(true);
    coverButton->addAction(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
        if (auto screen = weak.lock())
            screen->selectCoverButtonPressed();
    });
    view()->addSubview(coverButton);
    coverTipLabel = tip(coverButton->bottom() + 13, QStringLiteral("封面会显示在你的个人主页"));
    coverTipLabel->setTextColor(ui::Color::rgb255(153, 153, 153));

    as = std::make_shared<ui::ActionSheet>(QStringLiteral("请选择图片来源"), std::weak_ptr<ui::ActionSheetDelegate>(self),
                                           QStringLiteral("取消"), QString(),
                                           pictureSourceTitles());

    // Kept in a member field; each crop dismiss notification makes the screen dismiss whatever it
    // has presented, and is ignored once the screen is gone.
    dismissObserver_ = base::ScopedObserver(ImageCropViewController::kDismissPickerNotification,
                                            [weak](const base::Notification&) {
                                                if (auto screen = weak.lock())
                                                    screen->dismissAllChildrenModalView();
                                            });

    naviBar = NaviBarView::create(1, 5);
    naviBar->rightButton->setImage(CommonUtils::imageFromFile(QStringLiteral("login_sure@2x.png")), ui::ControlStates::Normal);
    naviBar->setTitle(QStringLiteral("注 册"));
    naviBar->delegate = std::weak_ptr<QOVANaviBarDelegate>(self);
    view()->addSubview(naviBar);
}

void RegisterTakePicViewController::viewWillAppear(bool animated)
{
    QOVAViewController::viewWillAppear(animated);
    ui::StatusBar::setHidden(false);
    // Runs on each appearance, so a picture cropped while the screen was covered shows here; with
    // no cover chosen the default cover is loaded, and that is what the form later receives.
    if (coverImage.isNull())
        coverImage = CommonUtils::imageFromFile(kDefaultCover);
    coverView->setImage(coverImage);
    if (!pictrueImage.isNull()) {
        // A chosen avatar is set for the normal and highlighted states; the default avatar only
        // for the normal one.
        takePicButton->setBackgroundImage(pictrueImage, ui::ControlStates::Normal);
        takePicButton->setBackgroundImage(pictrueImage, ui::ControlStates::Highlighted);
    } else {
        takePicButton->setBackgroundImage(CommonUtils::imageFromFile(QStringLiteral("my_DefaultAvatarPic.png")),
                                          ui::ControlStates::Normal);
    }
}

void RegisterTakePicViewController::openSheet(int tag, const QString& title)
{
    // sheetTag records which picture the sheet is for; the picker and crop steps read it back.
    sheetTag = tag;
    auto self = std::static_pointer_cast<RegisterTakePicViewController>(shared_from_this());
    // A sheet shows its title when it is made: a fresh one with the title of the picture asked for.
    as = std::make_shared<ui::ActionSheet>(title, std::weak_ptr<ui::ActionSheetDelegate>(self), QStringLiteral("取消"),
                                           QString(), pictureSourceTitles());
    // The sheet's tag travels with it to clickedButtonAtIndex.
    as->setTag(tag);
    as->showInView(*view());
}

void RegisterTakePicViewController::takePicBUttonPressed()
{
    // The button's tag is kAvatarTag, set when the view loaded.
    openSheet(takePicButton->tag(), QStringLiteral("请选择头像图片来源"));
}

void RegisterTakePicViewController::selectCoverButtonPressed()
{
    openSheet(kCoverTag, QStringLiteral("请选择封面图片来源"));
}

bool RegisterTakePicViewController::implements(ui::ActionSheetDelegate::Op op) const
{
    return op == ui::ActionSheetDelegate::Op::ClickedButtonAtIndex;
}

void RegisterTakePicViewController::clickedButtonAtIndex(ui::ActionSheet& sheet, int index)
{
    // pictureSourceChosen maps the pressed button to a source; when it gives none, nothing opens.
    const std::optional<int> source = pictureSourceChosen(sheet, index);
    if (!source)
        return;
    // Source 1 asks for the camera; any other source opens the library.
    if (*source == 1)
        takePictureWithCameraWithActionSheetTag(sheet.tag());
    else
        selectPictureFromLibraryWithActionSheetTag(sheet.tag());
}

void RegisterTakePicViewController::presentPicker(int sourceType, bool cameraControlsOff)
{
    std::weak_ptr<RegisterTakePicViewController> weak =
        std::static_pointer_cast<RegisterTakePicViewController>(shared_from_this());
    // The picked and cancelled answers are built around the weak pointer only.
    PickerAnswers answers = pickerAnswersTo(weak);
    imagePicker = std::make_shared<QOVAImagePickerViewController>(sourceType, std::move(answers.picked),
                                                                  std::move(answers.cancelled));
    // Camera controls are hidden only on the camera road; the library picker keeps its defaults.
    if (cameraControlsOff)
        imagePicker->setShowsCameraControls(false);
    presentViewController(imagePicker, true);
}

void RegisterTakePicViewController::takePictureWithCameraWithActionSheetTag(int tag)
{
    sheetTag = tag;
    // Without a camera the library opens instead, with the controls left on.
    if (QOVAImagePickerViewController::isCameraAvailable())
        presentPicker(QOVAImagePickerViewController::Camera, true);
    else
        presentPicker(QOVAImagePickerViewController::PhotoLibrary, false);
}

void RegisterTakePicViewController::selectPictureFromLibraryWithActionSheetTag(int tag)
{
    sheetTag = tag;
    presentPicker(QOVAImagePickerViewController::PhotoLibrary, false);
}

void RegisterTakePicViewController::didFinishPickingImage(const ui::Image& picture)
{
    // The last sheet's tag decides which picture the crop result replaces; any tag other than
    // kCoverTag means the avatar.
    isCoverImageRequesting = sheetTag == kCoverTag;
    std::weak_ptr<RegisterTakePicViewController> weak =
        std::static_pointer_cast<RegisterTakePicViewController>(shared_from_this());
    auto crop = std::make_shared<ImageCropViewController>();
    crop->setSourceImage(picture);
    crop->setDelegate([weak](const ui::Image& cropped) {
        if (auto screen = weak.lock())
            screen->passImageValue(cropped);
    });
    // The crop screen is presented only in the completion, once the picker has been dismissed; the
    // lambda's copy of crop keeps it alive until then, and the picker is released there.
    dismissViewControllerAnimated(true, [weak, crop] {
        auto screen = weak.lock();
        if (!screen)
            return;
        screen->imagePicker.reset();
        screen->presentViewController(crop, true);
    });
}

void RegisterTakePicViewController::passImageValue(const ui::Image& cropped)
{
    // Only the stored image changes here; the views pick it up in viewWillAppear.
    if (isCoverImageRequesting)
        coverImage = cropped;
    else
        pictrueImage = cropped;
}

void RegisterTakePicViewController::dismissAllChildrenModalView()
{
    // Does nothing when no screen is presented, so a notification with nothing open has no effect.
    if (presentedViewController())
        dismissViewControllerAnimated(true);
}

bool RegisterTakePicViewController::implements(QOVANaviBarDelegate::Op op) const
{
    // The right button is handled here; other bar events follow the base class.
    return op == QOVANaviBarDelegate::Op::RightPressed || QOVAViewController::implements(op);
}

void RegisterTakePicViewController::naviBarRightPressed(ui::Button&)
{
    // The avatar may still be null here, while the cover is at least the default one that
    // viewWillAppear loaded.
    pushViewController(std::make_shared<RegisterAddInfoViewController>(pictrueImage, coverImage), true);
}
