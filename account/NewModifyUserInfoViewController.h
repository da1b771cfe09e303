#pragma once

#include "account/NicknameRule.h"
#include "account/TSLocationView.h"

#include "ui/QOVAViewController.h"

#include "platform/views/alert_view.h"
#include "platform/views/image.h"
#include "platform/views/text_field.h"

#include <QString>

#include <memory>

namespace net {
struct Error;
}
namespace ui {
class Button;
class DatePicker;
class ImageView;
class Label;
}
class QOVAImageView;
class QOVAUserData;
class TouchAbleScrollView;

// The signed-in user's profile, edited field by field: cover and avatar,
// nickname, signature, region, homepage, QQ, job (a shopkeeper's
// messaging-app id and style instead), height, weight, gender and birthday.
// There is no save button: each field goes to the service on its own
// ("user.modifyInfo" with that one field) when the user leaves it or
// confirms its picker, and a successful reply is written into the stored
// user record.
class NewModifyUserInfoViewController : public QOVAViewController,
                                        public ui::TextFieldDelegate,
                                        public ui::ActionSheetDelegate,
                                        public QOVALocationDelegate {
public:
    static inline const QString kShortNickname = nickname::kTooShortTip;
    static inline const QString kLongNickname = nickname::kTooLongTip;
    static inline const QString kNicknameTaken = QStringLiteral("该昵称已经被使用了～");
    static inline const QString kBadHomepage = QStringLiteral("个人主页格式不正确");
    static inline const QString kBadHeight = QStringLiteral("身高在0~255CM 之间");
    static inline const QString kBadWeight = QStringLiteral("体重在0~255KG 之间");
    // Shown in the birthday field while none was given.
    static inline const QString kBirthdayPlaceholder = QStringLiteral("选择生日吧");
    // The form's rows and where a row's field starts, right of its title.
    static constexpr double kRowHeight = 45;
    static constexpr double kFieldLeft = 80;
    static constexpr int kShopkeeperType = 16;
    static constexpr int kAvatarTag = 1000;
    static constexpr int kCoverTag = 1001;
    static constexpr int kCoverButtonTag = 201;
    static constexpr int kHeightUnitTag = 700;
    static constexpr int kWeightUnitTag = 701;
    static constexpr int kZodiacTag = 510;

    NewModifyUserInfoViewController();
    ~NewModifyUserInfoViewController() override;

    bool isShopkeeper() const;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    // Pictures.
    void settingPic(ui::Button& sender);
    bool implements(ui::ActionSheetDelegate::Op op) const override;
    void clickedButtonAtIndex(ui::ActionSheet& sheet, int index) override;
    void didFinishPickingImage(const ui::Image& picture);
    void passImageValue(const ui::Image& cropped);
    void changeUserPicWithTag(int tag, const ui::Image& image);

    // Gender, birthday, region, signature.
    void sexChoose(ui::Button& sender);
    void birthdayCancelPressed();
    void birthdaySurelPressed();
    bool implements(QOVALocationDelegate::Op) const override { return true; }
    void cancelChoose() override;
    void chooseLocate() override;
    void gotoModifyUserSignature();

    // The text fields.
    bool implements(ui::TextFieldDelegate::Op op) const override;
    bool textFieldShouldBeginEditing(ui::TextField& field) override;
    void textFieldDidEndEditing(ui::TextField& field) override;
    bool textFieldShouldReturn(ui::TextField& field) override;
    void touchesBegan(const ui::TouchSet& touches, const ui::Event& event) override;
    using QOVAViewController::touchesBegan;
    using QOVAViewController::implements;

    // Whether a homepage is acceptable: an optional "http://" or "https://",
    // then only word characters, "-", "|", "." and "/", with at least one
    // ".", "/" or "|". Linear in the text's length.
    static bool isValidUrl(const QString& text);
    // The scroll target of a field while it is edited (the page scrolls to
    // it minus 150).
    int scrollTargetFor(const ui::TextField& field) const;

    void modifyFailedWithError(const net::Error& error);

    // What the screen holds.
    std::shared_ptr<QOVAUserData> userData;
    int birthdayInt = 0;
    int changeImageType = 0; // 0 avatar, 1 cover
    int cellHeight = 0;
    ui::Point scrollviewContentOffset;
    bool isGotoUserSignatureView = false;

    std::shared_ptr<TouchAbleScrollView> userInfoScrollView;
    std::shared_ptr<NaviBarView> naviBar;
    std::shared_ptr<QOVAImageView> coverImageView;
    std::shared_ptr<QOVAImageView> avatarImageView;
    std::shared_ptr<ui::Button> coverButton;
    std::shared_ptr<ui::Button> avatarButton;
    std::shared_ptr<ui::View> section2;
    std::shared_ptr<ui::Label> homepageTitleLabel;
    std::shared_ptr<ui::View> birthdayView;
    std::shared_ptr<ui::DatePicker> birthdayPickerView;
    std::shared_ptr<TSLocationView> locateView;
    std::shared_ptr<ui::Button> manButton;
    std::shared_ptr<ui::ImageView> manImageView;
    std::shared_ptr<ui::Label> manLabel;
    std::shared_ptr<ui::Button> femaleButton;
    std::shared_ptr<ui::ImageView> femaleImageView;
    std::shared_ptr<ui::Label> femaleLabel;
    std::shared_ptr<ui::TextField> userNameTextField;
    std::shared_ptr<ui::Label> userSignatureContent;
    std::shared_ptr<ui::TextField> userLocateTextField;
    std::shared_ptr<ui::TextField> userHomePage;
    std::shared_ptr<ui::TextField> userQQTextField;
    std::shared_ptr<ui::TextField> userProfessionTextField;
    std::shared_ptr<ui::TextField> userStyleTextField;
    std::shared_ptr<ui::TextField> userHeightTextField;
    std::shared_ptr<ui::TextField> userWeightTextField;
    std::shared_ptr<ui::TextField> userBirthdayTextField;
    std::shared_ptr<ui::ActionSheet> pictureSheet;
    std::shared_ptr<ui::ViewController> imagePicker;

private:
    void userModifyView();
    void showStoredPictures();
    void showGender(int gender);
    void showBirthday(qint64 seconds);
    void placeUnitLabel(const std::shared_ptr<ui::TextField>& field, int tag, double y, double height);
    void presentPicker(int sourceType);
    void scrollBack();
    // The steps of the end of editing, one per field; false: stop where the
    // editing scrolled the page.
    bool saveNickname();
    bool saveHomepage();
    void saveQQ();
    void saveJob();
    void saveStyle();
    void saveHeightOrWeight(bool height);
    std::shared_ptr<ui::TextField> makeField(const std::shared_ptr<ui::View>& parent, const ui::Rect& frame);
};
