/*
 * A profile editor: a header with the cover and avatar, then three white sections of rows, all
 * built by userModifyView inside one scroll view. Each text field saves itself when its editing
 * ends, through textFieldDidEndEditing, while gender, birthday, region and the pictures save from
 * their own controls. Each save sends its own request, writes the result through ProfileFieldSave
 * on success, and shows failures with tipWhereTheUserIs. A shopkeeper gets a messaging-app id in
 * place of the job plus an extra style row, which pushes the later scroll targets down by 45.
 * Starting an edit locks scrolling, remembers the offset and scrolls to a per-field target; ending
 * restores it unless a save rejected the text.
 */
#include "account/NewModifyUserInfoViewController.h"

#include "account/ImageCropViewController.h"
#include "account/ModifyUserSignatureViewController.h"
#include "account/ProfileFieldSave.h"

#include "api/QOVAAccountStore.h"
#include "api/QOVADotNetAPIManager.h"
#include "api/QOVADotNetClient.h"
#include "core/CommonUtils.h"
#include "core/QOVAGlobalInstance.h"
#include "core/QOVAUserData.h"
#include "core/ZNExtended.h"
#include "platform/device/device_info.h"
#include "platform/views/button.h"
#include "platform/views/font.h"
#include "platform/views/gesture.h"
#include "platform/views/image_view.h"
#include "platform/views/label.h"
#include "platform/views/layer.h"
#include "platform/views/picker_view.h"
#include "platform/views/status_bar.h"
#include "platform/views/text_measure.h"
#include "platform/views/toolbar.h"
#include "ui/NaviBarView.h"
#include "ui/PickThenCrop.h"
#include "ui/ProfilePictureUpload.h"
#include "ui/QOVAImagePickerViewController.h"
#include "ui/QOVAImageView.h"
#include "ui/ScreenDirectory.h"
#include "ui/TouchAbleTableView.h"

#include <QDateTime>

namespace {

ui::Color profileGrey(int n)
{
    return ui::Color::rgb255(n, n, n);
}

const ui::Color kChosenGender = ui::Color::rgb255(231, 114, 254);

std::shared_ptr<UserInfo> profileUser()
{
    // Reads the store's current record on each call, so reply handlers that run later see the
    // record as it is then, not as it was when the screen was built.
    return QOVAAccountStore::defaultStore()->userInfo();
}

void saveProfileStore()
{
    QOVAAccountStore::defaultStore()->saveChanges();
}

// A word character as the homepage rule reads it: letters, digits, marks
// and connector punctuation ("_").
bool isWordCharacter(QChar c)
{
    return c.isLetterOrNumber() || c.isMark() || c.category() == QChar::Punctuation_Connector;
}

} // namespace

// userData can be empty; isShopkeeper and every use of it below check for that first.
NewModifyUserInfoViewController::NewModifyUserInfoViewController()
    : userData(QOVAGlobalInstance::sharedInstance()->userData())
{
}

NewModifyUserInfoViewController::~NewModifyUserInfoViewController()
{
    if (locateView)
        locateView->setLocationDelegate({});
    for (const auto& field : {userNameTextField, userBirthdayTextField, userHomePage, userQQTextField,
                              userProfessionTextField, userHeightTextField, userWeightTextField, userStyleTextField})
        if (field)
            field->setDelegate({});
}

bool NewModifyUserInfoViewController::isShopkeeper() const
{
    // Without userData the screen is laid out for an ordinary user.
    return userData && userData->userType == kShopkeeperType;
}

void NewModifyUserInfoViewController::viewDidLoad()
{
    QOVAViewController::viewDidLoad();
    trackedViewName = QStringLiteral("设置修改资料页面");
    ui::StatusBar::setHidden(false);
    const auto& info = device::info();
    const double W = info.screenWidth;
    const double H = info.screenHeight;
    auto self = std::static_pointer_cast<NewModifyUserInfoViewController>(shared_from_this());
    std::weak_ptr<NewModifyUserInfoViewController> weak = self;
    view()->setBackgroundColor(profileGrey(250));

    userInfoScrollView = std::make_shared<TouchAbleScrollView>(ui::Rect{0, 64, W, H - 64});
    userInfoScrollView->setBackgroundColor(profileGrey(250));
    userInfoScrollView->touchDelegate = std::weak_ptr<TouchScrollViewDelegate>(self);
    mainScrollView = userInfoScrollView;
    view()->addSubview(userInfoScrollView);

    // The birthday panel: a toolbar over the date wheels.
    birthdayView = std::make_shared<ui::View>(ui::Rect{0, 46, W, 260});
    // The toolbar's buttons reach the screen through a weak pointer, so a panel that outlives the
    // screen calls nothing.
    auto toolbar = std::make_shared<ui::Toolbar>(ui::Rect{0, 0, W, 44});
    toolbar->setBarStyle(ui::BarStyle::Black);
    toolbar->setItems({std::make_shared<ui::BarButtonItem>(QStringLiteral("取消"), ui::BarButtonItemStyle::Bordered,
                                                           [weak](ui::BarButtonItem&) {
                                                               if (auto screen = weak.lock())
                                                                   screen->birthdayCancelPressed();
                                                           }),
                       std::make_shared<ui::BarButtonItem>(ui::BarButtonSystemItem::FlexibleSpace),
                       std::make_shared<ui::BarButtonItem>(QStringLiteral("确定"), ui::BarButtonItemStyle::Bordered,
                                                           [weak](ui::BarButtonItem&) {
                                                               if (auto screen = weak.lock())
                                                                   screen->birthdaySurelPressed();
                                                           })});
    birthdayView->addSubview(toolbar);
    birthdayPickerView = std::make_shared<ui::DatePicker>(ui::Rect{0, 44, W, 216});
    birthdayPickerView->setDatePickerMode(ui::DatePickerMode::Date);
    const auto user = profileUser();
    // A stored birthday of 0 means none was ever given; the wheels then open on 1 January 1990 at
    // local midnight.
    if (user->userBirthday == 0)
        birthdayPickerView->setDate(QDateTime(QDate::fromString(QStringLiteral("1990 01 01"), QStringLiteral("yyyy MM dd")),
                                              QTime(0, 0)));
    else
        birthdayPickerView->setDate(QDateTime::fromSecsSinceEpoch(user->userBirthday));
    // birthdayInt starts from the stored value; birthdaySurelPressed overwrites it with the picked
    // date.
    birthdayInt = int(user->userBirthday);
    birthdayView->addSubview(birthdayPickerView);

    // The rows are built after the birthday panel because the birthday field takes birthdayView as
    // its input view.
    userModifyView();

    naviBar = NaviBarView::create(1, 0);
    naviBar->setTitle(QStringLiteral("资料修改"));
    naviBar->delegate = std::weak_ptr<QOVANaviBarDelegate>(self);
    view()->addSubview(naviBar);
}

std::shared_ptr<ui::TextField> NewModifyUserInfoViewController::makeField(const std::shared_ptr<ui::View>& parent,
                                                                          const ui::Rect& frame)
{
    // Every profile field starts with the same grey text, shrinking font and weak delegate back to
    // this screen, and is added to the given parent.
    auto field = std::make_shared<ui::TextField>(frame);
    field->setTextColor(profileGrey(51));
    field->adjustsFontSizeToFitWidth = true;
    field->setDelegate(std::weak_ptr<ui::TextFieldDelegate>(
        std::static_pointer_cast<NewModifyUserInfoViewController>(shared_from_this())));
    parent->addSubview(field);
    return field;
}

void NewModifyUserInfoViewController::userModifyView()
{
    const double W = device::info().screenWidth;
    // Sizes scale from a 320-point-wide layout: on a 375-point screen r is about 1.17, so the
    // header is about 256 high.
    const double r = W / 320;
    auto self = std::static_pointer_cast<NewModifyUserInfoViewController>(shared_from_this());
    std::weak_ptr<NewModifyUserInfoViewController> weak = self;
    const auto user = profileUser();
    const bool shopkeeper = isShopkeeper();

    auto rowTitle = [](const std::shared_ptr<ui::View>& parent, const ui::Rect& frame, const QString& text) {
        auto label = std::make_shared<ui::Label>(frame);
        label->setBackgroundColor(ui::Color::clear());
        label->setTextColor(profileGrey(102));
        label->setFont(ui::Font::boldSystemFont(15));
        label->setText(text);
        parent->addSubview(label);
        return label;
    };
    // A row's field takes the whole row right of its title, to 15 points
    // short of the screen's edge: a tap anywhere there edits it.
    auto rowField = [&](const std::shared_ptr<ui::View>& parent, double rowTop) {
        return makeField(parent, {kFieldLeft, rowTop, W - kFieldLeft - 15, kRowHeight});
    };
    auto line = [](const std::shared_ptr<ui::View>& parent, const ui::Rect& frame, int level) {
        auto view = std::make_shared<ui::View>(frame);
        view->setBackgroundColor(profileGrey(level));
        parent->addSubview(view);
    };

    // Header: cover, avatar and the two picture buttons.
    auto header = std::make_shared<ui::View>(ui::Rect{0, 0, W, 218 * r});
    // The header comes first, and sections 1 to 3 each start from the bottom of the one above, so
    // any change in height moves every row under it.
    userInfoScrollView->addSubview(header);
    coverImageView = std::make_shared<QOVAImageView>(ui::Rect{0, 0, W, header->height()});
    coverImageView->setTag(kCoverTag);
    coverImageView->setContentMode(ui::ContentMode::ScaleAspectFill);
    coverImageView->setClipsToBounds(true);
    coverImageView->setUserInteractionEnabled(true);
    coverImageView->setBackgroundColor(ui::Color::white());
    header->addSubview(coverImageView);
    // On a 320-wide screen the header is 218 high and the ring sits at y 25; a taller header adds
    // half its extra height, so at 256 high the ring is at 44.
    auto ring = std::make_shared<ui::ImageView>(ui::Rect{W / 2 - 35, (coverImageView->height() - 218) / 2 + 25, 71, 71});
    ring->setImage(CommonUtils::imageFromFile(QStringLiteral("avatar_bg@2x.png")));
    ring->setUserInteractionEnabled(true);
    coverImageView->addSubview(ring);
    avatarImageView = std::make_shared<QOVAImageView>(ui::Rect{7, 6, 57, 57});
    // changeUserPicWithTag finds the pictures through viewWithTag(tag + 1000), which is 1000 for
    // the avatar and 1001 for the cover, so these tags go together with that lookup.
    avatarImageView->setTag(kAvatarTag);
    // The radius is half of 57, so together with clipping the avatar shows as a circle.
    avatarImageView->layer().setCornerRadius(57 / 2.0);
    avatarImageView->setClipsToBounds(true);
    ring->addSubview(avatarImageView);
    auto pictureButton = [&](double x, const QString& title, int tag) {
        auto button = std::make_shared<ui::Button>(ui::Rect{x, ring->bottom() + 34, 65, 28});
        button->setTag(tag);
        button->setBackgroundImage(CommonUtils::imageFromColor(profileGrey(250), {65, 28}), ui::ControlStates::Normal);
        button->setTitle(title, ui::ControlStates::Normal);
        button->setTitleColor(profileGrey(102), ui::ControlStates::Normal);
        button->titleLabel()->setFont(ui::Font::boldSystemFont(12));
        button->addAction(ui::ControlEvent::TouchUpInside, [weak](ui::Control& sender) {
            if (auto screen = weak.lock())
                screen->settingPic(static_cast<ui::Button&>(sender));
        });
        coverImageView->addSubview(button);
        return button;
    };
    // Both buttons are placed by the 320-point layout and shifted by half the extra width. The
    // avatar button's tag is 0, and settingPic treats any tag but kCoverButtonTag as the avatar.
    coverButton = pictureButton((W - 320) / 2 + 54, QStringLiteral("设置背景"), kCoverButtonTag);
    avatarButton = pictureButton(coverButton->right() + 83, QStringLiteral("设置头像"), 0);
    // The stored pictures can be drawn only now that both image views exist.
    showStoredPictures();

    // Section 1: nickname and signature.
    auto section1 = std::make_shared<ui::View>(ui::Rect{0, header->bottom(), W, 90});
    section1->setBackgroundColor(ui::Color::white());
    userInfoScrollView->addSubview(section1);
    rowTitle(section1, {15, 0, 60, 45}, QStringLiteral("昵称"));
    line(section1, {15, 45, W - 15, 0.5}, 200);
    // The nickname field covers the first 45-point row; it is saved when its editing ends.
    userNameTextField = rowField(section1, 0);
    userNameTextField->setText(user->userNickname);
    userNameTextField->returnKeyType = ui::ReturnKeyType::Done;
    rowTitle(section1, {15, 45, W - 260, 45}, QStringLiteral("签名"));
    userSignatureContent = std::make_shared<ui::Label>(ui::Rect{80, 47, W - 150, 40});
    userSignatureContent->setBackgroundColor(ui::Color::clear());
    userSignatureContent->setFont(ui::Font::systemFont(10));
    userSignatureContent->setAdjustsFontSizeToFitWidth(true);
    userSignatureContent->setNumberOfLines(0);
    userSignatureContent->setLineBreakMode(ui::LineBreakMode::WordWrap);
    userSignatureContent->setText(user->userSignature);
    userSignatureContent->setUserInteractionEnabled(true);
    // The signature is not edited here: a tap opens the separate editor, and viewWillAppear shows
    // the result on return.
    userSignatureContent->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
        if (auto screen = weak.lock())
            screen->gotoModifyUserSignature();
    }));
    section1->addSubview(userSignatureContent);
    auto arrow = std::make_shared<ui::ImageView>(ui::Rect{W - 30, 60, 8, 13});
    arrow->setImage(CommonUtils::imageFromFile(QStringLiteral("arrow_notify@2x.png")));
    section1->addSubview(arrow);
    line(section1, {0, 89.5, W, 0.5}, 204);

    // Section 2: region, homepage, QQ, job or messaging-app id, style.
    section2 = std::make_shared<ui::View>(ui::Rect{0, section1->bottom() + 15, W, shopkeeper ? 225.0 : 180.0});
    // Section 2 holds five 45-point rows for a shopkeeper and four otherwise, which gives the 225
    // and 180 above.
    section2->setBackgroundColor(ui::Color::white());
    userInfoScrollView->addSubview(section2);
    line(section2, {0, 0.5, W, 0.5}, 204);
    // A stored address at either shop site changes the row's title, but only when the screen is
    // built; a homepage saved later keeps the old title.
    const bool shopHomepage = user->userHomePage.contains(QLatin1String("taobao")) ||
                              user->userHomePage.contains(QLatin1String("tmall"));
    QStringList titles{QStringLiteral("地区"), shopHomepage ? QStringLiteral("淘宝店") : QStringLiteral("主页"),
                       QStringLiteral("QQ"), shopkeeper ? QStringLiteral("微信号") : QStringLiteral("职业")};
    if (shopkeeper)
        titles << QStringLiteral("风格");
    // Only the second title is kept in homepageTitleLabel.
    for (int i = 0; i < titles.size(); ++i) {
        auto label = rowTitle(section2, {15, 45.0 * i, 60, 45}, titles[i]);
        if (i == 1)
            homepageTitleLabel = label;
    }
    userLocateTextField = rowField(section2, 0);
    // An empty region shows "中国" without storing it.
    userLocateTextField->setText(user->userLocation.isEmpty() ? QStringLiteral("中国") : user->userLocation);
    locateView = TSLocationView::create({0, 0, W, 260});
    locateView->setLocationDelegate(std::weak_ptr<QOVALocationDelegate>(self));
    // The region has no keyboard: the location wheels come up instead, and they answer through
    // chooseLocate and cancelChoose.
    userLocateTextField->inputView = locateView;
    userHomePage = rowField(section2, kRowHeight);
    userHomePage->setTextColor(ui::Color::rgb255(228, 100, 255));
    userHomePage->setFont(ui::Font::boldSystemFont(12));
    userHomePage->setText(user->userHomePage.isEmpty() ? QStringLiteral("http://") : user->userHomePage);
    userHomePage->returnKeyType = ui::ReturnKeyType::Done;
    userHomePage->keyboardType = ui::KeyboardType::URL;
    userQQTextField = rowField(section2, 2 * kRowHeight);
    // A stored QQ of 0 shows an empty field, and saveQQ turns an empty field back into 0.
    userQQTextField->setText(user->userQQ != 0 ? QString::number(user->userQQ) : QString());
    userQQTextField->keyboardType = ui::KeyboardType::NumberPad;
    userProfessionTextField = rowField(section2, 3 * kRowHeight);
    userProfessionTextField->returnKeyType = ui::ReturnKeyType::Done;
    // One field serves two values: a shopkeeper's messaging-app id from userData, or the job from
    // the record. textFieldDidEndEditing's saveJob chooses which to send the same way.
    userProfessionTextField->setText(shopkeeper ? (userData ? userData->userWeixin : QString()) : user->userJob);
    if (shopkeeper) {
        userStyleTextField = rowField(section2, 4 * kRowHeight);
        userStyleTextField->returnKeyType = ui::ReturnKeyType::Done;
        userStyleTextField->setText(userData ? userData->userstyle : QString());
    }
    // Lines under rows 1–3, plus one under row 4 for a shopkeeper.
    for (double y : {45.0, 90.0, 135.0})
        line(section2, {15, y, W - 15, 0.5}, 200);
    if (shopkeeper)
        line(section2, {15, 180, W - 15, 0.5}, 200);
    line(section2, {0, section2->height() - 0.5, W, 0.5}, 204);

    // Section 3: height, weight, gender, birthday.
    auto section3 = std::make_shared<ui::View>(ui::Rect{0, section2->bottom() + 15, W, 180});
    section3->setBackgroundColor(ui::Color::white());
    userInfoScrollView->addSubview(section3);
    line(section3, {0, 0.5, W, 0.5}, 204);
    const QStringList bodyTitles{QStringLiteral("身高"), QStringLiteral("体重"), QStringLiteral("性别"),
                                 QStringLiteral("生日")};
    for (int i = 0; i < bodyTitles.size(); ++i)
        rowTitle(section3, {15, 45.0 * i, 60, 45}, bodyTitles[i]);
    auto unitLabel = [&](int tag, const QString& text, double y, const QString& value, double lineHeight,
                         const ui::Font& font) {
        // The unit sits right after the value's measured width: if "170" measures 25 points, "CM"
        // goes at x 107.
        const double w = ui::measureText(value, font, {1e6, lineHeight}, ui::LineBreakMode::Clip).width;
        auto label = std::make_shared<ui::Label>(ui::Rect{w + 82, y, 30, 20});
        label->setFont(ui::Font::systemFont(15));
        label->setBackgroundColor(ui::Color::clear());
        label->setTag(tag);
        label->setText(text);
        section3->addSubview(label);
        return label;
    };
    userHeightTextField = makeField(section3, {80, 15, W - 200, 20});
    userHeightTextField->keyboardType = ui::KeyboardType::NumberPad;
    userHeightTextField->setPlaceholder(QStringLiteral("输入身高吧(CM)"));
    userHeightTextField->setText(user->userHeight >= 1 ? QString::number(user->userHeight) : QString());
    // The unit is hidden when nothing is stored, and the field then shows its placeholder.
    unitLabel(kHeightUnitTag, QStringLiteral("CM"), 15, QString::number(user->userHeight), 20, userHeightTextField->font())
        ->setHidden(user->userHeight < 1);
    userWeightTextField = makeField(section3, {80, 55, 120, 23});
    userWeightTextField->keyboardType = ui::KeyboardType::NumberPad;
    userWeightTextField->setPlaceholder(QStringLiteral("输入体重吧(Kg)"));
    userWeightTextField->setText(user->userWeight >= 1 ? QString::number(user->userWeight) : QString());
    unitLabel(kWeightUnitTag, QStringLiteral("Kg"), 57, QString::number(user->userWeight), 23, userWeightTextField->font())
        ->setHidden(user->userWeight < 1);

    // Both gender buttons share the layout, differing only in icon size and the gap before the
    // label; a tap on either goes to sexChoose.
    auto genderButton = [&](double x, double iconW, double iconH, const QString& text,
                            std::shared_ptr<ui::ImageView>& icon, std::shared_ptr<ui::Label>& label, double gap) {
        auto button = std::make_shared<ui::Button>(ui::Rect{x, 100, 65, 25});
        button->addAction(ui::ControlEvent::TouchUpInside, [weak](ui::Control& sender) {
            if (auto screen = weak.lock())
                screen->sexChoose(static_cast<ui::Button&>(sender));
        });
        icon = std::make_shared<ui::ImageView>(ui::Rect{10, 4, iconW, iconH});
        button->addSubview(icon);
        label = std::make_shared<ui::Label>(ui::Rect{icon->right() + gap, 0, 30, 25});
        label->setBackgroundColor(ui::Color::clear());
        label->setFont(ui::Font::systemFont(14));
        label->setText(text);
        button->addSubview(label);
        section3->addSubview(button);
        return button;
    };
    manButton = genderButton(80, 15, 15, QStringLiteral("男生"), manImageView, manLabel, 4);
    femaleButton = genderButton(manButton->right() + 15, 10.5, 16.5, QStringLiteral("女生"), femaleImageView, femaleLabel, 8);
    // Female is drawn as chosen until the end of this method, where a stored male is chosen
    // instead.
    showGender(2);

    userBirthdayTextField = makeField(section3, {80, 147, W - 210, 20});
    userBirthdayTextField->setPlaceholder(kBirthdayPlaceholder);
    userBirthdayTextField->inputView = birthdayView;
    // The star-sign label is found again by kZodiacTag in showBirthday.
    auto zodiac = std::make_shared<ui::Label>(ui::Rect{userBirthdayTextField->width() + 85, 147, 45, 20});
    zodiac->setBackgroundColor(ui::Color::clear());
    zodiac->setFont(ui::Font::boldSystemFont(15));
    zodiac->setTextColor(profileGrey(51));
    zodiac->setTag(kZodiacTag);
    section3->addSubview(zodiac);
    // This has to come after the zodiac label exists, because showBirthday looks it up by tag.
    showBirthday(user->userBirthday);
    for (double y : {45.0, 90.0, 135.0})
        line(section3, {15, y, W - 15, 0.5}, 200);
    line(section3, {0, 179.5, W, 0.5}, 204);

    // The header grows with the screen's width, so the rows end lower on a
    // wider screen: the page scrolls to the last row and a margin under it
    // (720 on the narrowest screen), and always scrolls a little.
    const double H = device::info().screenHeight;
    // A width of 0 asks for no horizontal scrolling room.
    userInfoScrollView->setContentSize({0, std::max(H + 1, section3->bottom() + 22)});

    // A stored male gender is shown by choosing it, which sends it again.
    if (user->userGender == 1)
        sexChoose(*manButton);
}

void NewModifyUserInfoViewController::viewWillAppear(bool animated)
{
    QOVAViewController::viewWillAppear(animated);
    // The flag is set the first time the editor opens and is never cleared, so from then on every
    // appearance reloads the signature from the record.
    if (isGotoUserSignatureView && userSignatureContent)
        userSignatureContent->setText(profileUser()->userSignature);
}

// Pictures ---------------------------------------------------------------------

void NewModifyUserInfoViewController::showStoredPictures()
{
    const auto user = profileUser();
    std::weak_ptr<NewModifyUserInfoViewController> weak =
        std::static_pointer_cast<NewModifyUserInfoViewController>(shared_from_this());
    // Each picture comes from the record's own bytes if they make an image, then from its address,
    // and otherwise from the bundled default.
    if (const ui::Image cover = ui::Image::fromData(user->userBgPic); !cover.isNull()) {
        coverImageView->setImage(cover);
    } else if (!user->userBgPicUrl.isEmpty()) {
        // The cover asks for a 640-wide thumbnail; a failed download shows the default cover, and
        // a successful one is kept in the record.
        coverImageView->setWebImageWithURL(CommonUtils::thumbnailUrlString(user->userBgPicUrl, 640),
                                           [weak](const QOVAImageView::Result& result) {
                                               auto screen = weak.lock();
                                               if (!screen)
                                                   return;
                                               if (result.image.isNull())
                                                   screen->coverImageView->setImage(
                                                       CommonUtils::imageFromFile(QStringLiteral("default_cover1.jpg")));
                                               else
                                                   profileUser()->setUserBgPicFromImage(result.image);
                                           });
    } else {
        coverImageView->setImage(CommonUtils::imageFromFile(QStringLiteral("default_cover1.jpg")));
    }
    if (const ui::Image avatar = ui::Image::fromData(user->userHeadPic); !avatar.isNull()) {
        avatarImageView->setImage(avatar);
    } else if (!user->userHeadPicUrl.isEmpty()) {
        avatarImageView->setWebImageWithURL(CommonUtils::thumbnailUrlString(user->userHeadPicUrl),
                                            [weak](const QOVAImageView::Result& result) {
                                                auto screen = weak.lock();
                                                if (!screen)
                                                    return;
                                                if (result.image.isNull()) {
                                                    screen->avatarImageView->setImage(
                                                        CommonUtils::imageFromFile(QStringLiteral("Default_headPic.png")));
                                                } else {
                                                    // The downloaded avatar goes into the record, and
                                                    // the store is then saved with saveChanges.
                                                    profileUser()->setUserHeadPicFromImage(result.image);
                                                    saveProfileStore();
                                                }
                                            });
    } else {
        avatarImageView->setImage(CommonUtils::imageFromFile(QStringLiteral("Default_headPic.png")));
    }
}

void NewModifyUserInfoViewController::settingPic(ui::Button& sender)
{
    const bool cover = sender.tag() == kCoverButtonTag;
    // The choice is kept in changeImageType because the picked and cropped picture only arrives
    // later in passImageValue: 1 means cover, 0 means avatar.
    changeImageType = cover ? 1 : 0;
    auto self = std::static_pointer_cast<NewModifyUserInfoViewController>(shared_from_this());
    // The sheet is kept in pictureSheet; its buttons answer in clickedButtonAtIndex through a weak
    // delegate.
    pictureSheet = std::make_shared<ui::ActionSheet>(
        cover ? QStringLiteral("请选择背景来源") : QStringLiteral("请选择头像来源"),
        std::weak_ptr<ui::ActionSheetDelegate>(self), QStringLiteral("取消"), QString(),
        pictureSourceTitles());
    pictureSheet->showInView(*view());
}

bool NewModifyUserInfoViewController::implements(ui::ActionSheetDelegate::Op op) const
{
    return op == ui::ActionSheetDelegate::Op::ClickedButtonAtIndex;
}

void NewModifyUserInfoViewController::clickedButtonAtIndex(ui::ActionSheet& sheet, int index)
{
    // A source of 1 opens the camera and any other value the photo library; no value opens
    // nothing.
    if (const std::optional<int> source = pictureSourceChosen(sheet, index))
        presentPicker(*source == 1 ? QOVAImagePickerViewController::Camera : QOVAImagePickerViewController::PhotoLibrary);
}

void NewModifyUserInfoViewController::presentPicker(int sourceType)
{
    std::weak_ptr<NewModifyUserInfoViewController> weak =
        std::static_pointer_cast<NewModifyUserInfoViewController>(shared_from_this());
    PickerAnswers answers = pickerAnswersTo(weak);
    imagePicker = screens::directory().uiKit.imagePicker(sourceType, std::move(answers.picked), std::move(answers.cancelled));
    // The directory may hand back no picker, and then nothing is presented.
    if (imagePicker)
        presentViewController(imagePicker, true);
}

void NewModifyUserInfoViewController::didFinishPickingImage(const ui::Image& picture)
{
    std::weak_ptr<NewModifyUserInfoViewController> weak =
        std::static_pointer_cast<NewModifyUserInfoViewController>(shared_from_this());
    auto crop = std::make_shared<ImageCropViewController>();
    crop->setSourceImage(picture);
    crop->setDelegate([weak](const ui::Image& cropped) {
        if (auto screen = weak.lock())
            screen->passImageValue(cropped);
    });
    // The crop screen comes over the picker.
    if (imagePicker && imagePicker->isViewLoaded())
        imagePicker->presentViewController(crop, true);
    else
        presentViewController(crop, true);
}

void NewModifyUserInfoViewController::passImageValue(const ui::Image& cropped)
{
    // imagePicker is released after the dismissal, so the next choice builds a fresh picker.
    dismissViewControllerAnimated(true);
    imagePicker.reset();
    const bool avatar = changeImageType == 0;
    // tag 0 is the avatar and 1 the cover, matching the + 1000 lookup in changeUserPicWithTag.
    const int tag = avatar ? 0 : 1;

    // The picture is shown and kept at once; ProfilePictureUpload takes a
    // refused one back out of the record, and the field then shows the
    // record as when the screen opened.
    std::weak_ptr<NewModifyUserInfoViewController> weak =
        std::static_pointer_cast<NewModifyUserInfoViewController>(shared_from_this());
    ProfilePictureUpload::Screen told;
    told.putBack = [weak, tag](const QByteArray& picture) {
        auto screen = weak.lock();
        if (!screen)
            return;
        // Bytes that make an image are put back on the refused field directly; otherwise the whole
        // header is redrawn from the record.
        if (const ui::Image image = ui::Image::fromData(picture); !image.isNull())
            screen->changeUserPicWithTag(tag, image);
        else
            screen->showStoredPictures();
    };
    told.refused = [weak](const net::Error& error) {
        if (auto screen = weak.lock())
            screen->modifyFailedWithError(error);
    };
    ProfilePictureUpload::start(avatar ? ProfilePictureUpload::Field::Avatar : ProfilePictureUpload::Field::Cover,
                                cropped, false, std::move(told));
    // The cropped picture is shown right after the upload starts, without waiting for its reply.
    changeUserPicWithTag(tag, cropped);
}

void NewModifyUserInfoViewController::changeUserPicWithTag(int tag, const ui::Image& image)
{
    // Tags 1000 and 1001 are searched from the whole view; a view there that is not an image view
    // is left as it is.
    if (auto view = std::dynamic_pointer_cast<ui::ImageView>(this->view()->viewWithTag(tag + 1000)))
        view->setImage(image);
}

// Gender, birthday, region, signature --------------------------------------------

void NewModifyUserInfoViewController::showGender(int gender)
{
    // Any value but 1 is drawn as female, including 0 for a gender never given.
    const bool male = gender == 1;
    const ui::Size size = manButton->frame().size;
    manImageView->setImage(CommonUtils::imageFromFile(male ? QStringLiteral("sexChoose_Man@2x.png")
                                                           : QStringLiteral("sexMan@2x.png")));
    manLabel->setTextColor(male ? ui::Color::white() : profileGrey(102));
    manButton->setBackgroundImage(CommonUtils::imageFromColor(male ? kChosenGender : profileGrey(204), size), ui::ControlStates::Normal);
    femaleImageView->setImage(CommonUtils::imageFromFile(male ? QStringLiteral("sexFemale@2x.png")
                                                              : QStringLiteral("sexChoose_Female@2x.png")));
    femaleLabel->setTextColor(male ? profileGrey(102) : ui::Color::white());
    femaleButton->setBackgroundImage(CommonUtils::imageFromColor(male ? profileGrey(204) : kChosenGender, size),
                                     ui::ControlStates::Normal);
}

void NewModifyUserInfoViewController::sexChoose(ui::Button& sender)
{
    // Any button other than manButton counts as female (2).
    const int gender = &sender == manButton.get() ? 1 : 2;
    showGender(gender);
    // The record takes the new gender before the request is sent.
    profileUser()->userGender = gender;
    std::weak_ptr<NewModifyUserInfoViewController> weak =
        std::static_pointer_cast<NewModifyUserInfoViewController>(shared_from_this());
    const ProfileFieldSave sent;
    QOVADotNetAPIManager::modifyUserGender(gender, [weak, sent](const QVariantMap&, const std::optional<net::Error>& error) {
        if (!error) {
            // On success store gets no edit, since the record already holds the gender set above.
            sent.store({});
            return;
        }
        tipWhereTheUserIs(QOVADotNetClient::displayText(*error), weak);
    });
}

void NewModifyUserInfoViewController::showBirthday(qint64 seconds)
{
    // A birthday never given shows no date (the field's placeholder) and no sign.
    userBirthdayTextField->setText(CommonUtils::birthdayStringFromDateInterval(seconds));
    // The sign label is looked up by tag and skipped if it is missing.
    if (auto zodiac = std::dynamic_pointer_cast<ui::Label>(view()->viewWithTag(kZodiacTag)))
        zodiac->setText(CommonUtils::getAstroNameWithDateInterval(seconds));
}

void NewModifyUserInfoViewController::birthdayCancelPressed()
{
    userBirthdayTextField->resignFirstResponder();
}

void NewModifyUserInfoViewController::birthdaySurelPressed()
{
    userBirthdayTextField->resignFirstResponder();
    // The picked date becomes seconds since the epoch, narrowed to int. A pick equal to the stored
    // birthday closes the panel and sends nothing.
    birthdayInt = int(birthdayPickerView->date().toSecsSinceEpoch());
    if (birthdayInt == int(profileUser()->userBirthday))
        return;
    // The value is copied so that a later pick cannot change what this reply stores.
    const int chosen = birthdayInt;
    std::weak_ptr<NewModifyUserInfoViewController> weak =
        std::static_pointer_cast<NewModifyUserInfoViewController>(shared_from_this());
    const ProfileFieldSave sent;
    QOVADotNetAPIManager::modifyUserBirthday(chosen, [weak, chosen, sent](const QVariantMap&, const std::optional<net::Error>& error) {
        if (error) {
            tipWhereTheUserIs(QOVADotNetClient::displayText(*error), weak);
            return;
        }
        // The field is redrawn only when store reports the record was written; otherwise it keeps
        // showing the previous birthday.
        if (!sent.store([chosen](UserInfo& user) { user.userBirthday = chosen; }))
            return;
        if (auto screen = weak.lock())
            screen->showBirthday(chosen);
    });
}

void NewModifyUserInfoViewController::cancelChoose()
{
    userLocateTextField->resignFirstResponder();
}

void NewModifyUserInfoViewController::chooseLocate()
{
    const TSLocation& place = locateView->locate();
    // For these groups only the city is shown, because the group name is not a place: a state of
    // "直辖市" with city "北京" shows "北京", while "广东" and "深圳" show "广东 深圳".
    static const QStringList kGroups{QStringLiteral("直辖市"), QStringLiteral("特别行政区"), QStringLiteral("其他")};
    const QString text = kGroups.contains(place.state) ? place.city : QStringLiteral("%1 %2").arg(place.state, place.city);
    userLocateTextField->setText(text);
    userLocateTextField->resignFirstResponder();
    std::weak_ptr<NewModifyUserInfoViewController> weak =
        std::static_pointer_cast<NewModifyUserInfoViewController>(shared_from_this());
    const ProfileFieldSave sent;
    QOVADotNetAPIManager::modifyUserLocation(text, [weak, text, sent](const QVariantMap&, const std::optional<net::Error>& error) {
        if (error) {
            tipWhereTheUserIs(QOVADotNetClient::displayText(*error), weak);
            return;
        }
        // The record is written only when it differs, so an unchanged region causes no store.
        if (auto user = sent.record(); user && user->userLocation != text)
            sent.store([&text](UserInfo& stored) { stored.userLocation = text; });
    });
}

void NewModifyUserInfoViewController::gotoModifyUserSignature()
{
    // This flag makes viewWillAppear reload the signature label when the editor is closed.
    isGotoUserSignatureView = true;
    auto editor = std::make_shared<ModifyUserSignatureViewController>();
    editor->setUserSignature(profileUser()->userSignature);
    pushViewController(editor, true);
}

void NewModifyUserInfoViewController::modifyFailedWithError(const net::Error& error)
{
    tipWhereTheUserIs(QOVADotNetClient::displayText(error),
                      std::static_pointer_cast<ui::ViewController>(shared_from_this()));
}

// The text fields ------------------------------------------------------------------

bool NewModifyUserInfoViewController::implements(ui::TextFieldDelegate::Op op) const
{
    return op == ui::TextFieldDelegate::Op::ShouldBeginEditing || op == ui::TextFieldDelegate::Op::DidEndEditing ||
           op == ui::TextFieldDelegate::Op::ShouldReturn;
}

int NewModifyUserInfoViewController::scrollTargetFor(const ui::TextField& field) const
{
    // Targets are content offsets plus 150 and differ for screens up to 500 points high.
    const bool tall = device::info().screenHeight > 500;
    // A shopkeeper's extra style row pushes the section 3 targets down by one 45-point row.
    const int extra = isShopkeeper() ? 45 : 0;
    if (&field == userNameTextField.get())
        return tall ? 150 : 240;
    if (&field == userLocateTextField.get())
        return tall ? 310 : 370;
    if (&field == userHomePage.get())
        return tall ? 330 : 400;
    if (&field == userQQTextField.get())
        return tall ? 365 : 410;
    if (&field == userProfessionTextField.get())
        return tall ? 430 : 460;
    if (&field == userStyleTextField.get())
        return tall ? 460 : 500;
    if (&field == userHeightTextField.get())
        return (tall ? 460 : 520) + extra;
    if (&field == userWeightTextField.get())
        return (tall ? 490 : 560) + extra;
    if (&field == userBirthdayTextField.get())
        return (tall ? 630 : 700) + extra;
    return 0;
}

bool NewModifyUserInfoViewController::textFieldShouldBeginEditing(ui::TextField& field)
{
    // Scrolling stays off until textFieldDidEndEditing turns it back on, so the page cannot be
    // dragged away from the field being edited.
    userInfoScrollView->setUserInteractionEnabled(false);
    // The page scrolls to the target minus 150. For example, the nickname on a tall screen (150)
    // leaves the offset at 0, and a shopkeeper's birthday on a tall screen (630 + 45) scrolls to
    // 525.
    cellHeight = scrollTargetFor(field);
    // The unit label is hidden while its number is typed; saveHeightOrWeight shows and places it
    // again.
    if (&field == userHeightTextField.get())
        view()->viewWithTag(kHeightUnitTag)->setHidden(true);
    else if (&field == userWeightTextField.get())
        view()->viewWithTag(kWeightUnitTag)->setHidden(true);
    // The offset from before the scroll is what scrollBack restores.
    scrollviewContentOffset = userInfoScrollView->contentOffset();
    userInfoScrollView->setContentOffset({0, double(cellHeight - 150)}, true);
    return true;
}

bool NewModifyUserInfoViewController::textFieldShouldReturn(ui::TextField& field)
{
    field.resignFirstResponder();
    return true;
}

void NewModifyUserInfoViewController::touchesBegan(const ui::TouchSet& touches, const ui::Event& event)
{
    QOVAViewController::touchesBegan(touches, event);
    view()->endEditing(true);
}

void NewModifyUserInfoViewController::scrollBack()
{
    userInfoScrollView->setContentOffset({0, scrollviewContentOffset.y}, true);
}

void NewModifyUserInfoViewController::textFieldDidEndEditing(ui::TextField& field)
{
    userInfoScrollView->setUserInteractionEnabled(true);
    // A nickname or homepage that fails its local check leaves goOn false, so the page stays
    // scrolled to the field. Every other field always scrolls back.
    bool goOn = true;
    if (&field == userNameTextField.get())
        goOn = saveNickname();
    else if (&field == userHomePage.get())
        goOn = saveHomepage();
    else if (&field == userQQTextField.get())
        saveQQ();
    else if (&field == userProfessionTextField.get())
        saveJob();
    else if (&field == userStyleTextField.get())
        saveStyle();
    else if (&field == userHeightTextField.get())
        saveHeightOrWeight(true);
    else if (&field == userWeightTextField.get())
        saveHeightOrWeight(false);
    if (goOn)
        scrollBack();
}

bool NewModifyUserInfoViewController::saveNickname()
{
    const QString text = userNameTextField->text();
    const QString stored = profileUser()->userNickname;
    // An unchanged nickname sends nothing and still scrolls back.
    if (text == stored)
        return true;
    // A length tip is shown over this view, and the stored name comes back into the field.
    if (const QString tip = nickname::lengthTip(text); !tip.isEmpty()) {
        CommonUtils::popTipWithMessage(tip, view());
        userNameTextField->setText(stored);
        return false;
    }
    std::weak_ptr<NewModifyUserInfoViewController> weak =
        std::static_pointer_cast<NewModifyUserInfoViewController>(shared_from_this());
    // Any failure shows the stored name again, on a screen still open, and
    // is told where the user is.
    auto refuse = [weak](const QString& tip) {
        if (auto screen = weak.lock())
            screen->userNameTextField->setText(profileUser()->userNickname);
        tipWhereTheUserIs(tip, weak);
    };
    const ProfileFieldSave sent;
    // The name is first checked for availability and only then sent. A result of 1 means it is
    // taken and it is refused.
    QOVADotNetAPIManager::checkUserNickname(text, [weak, refuse, sent, text](const QVariantMap& data,
                                                                           const std::optional<net::Error>& error) {
        if (error) {
            refuse(QOVADotNetClient::displayText(*error));
            return;
        }
        if (safeIntForKey(data, QStringLiteral("result")) == 1) {
            refuse(kNicknameTaken);
            return;
        }
        // The name goes on after the screen was left (the user typed it and
        // went back), but never into another account.
        if (!sent.sameAccount())
            return;
        auto screen = weak.lock();
        // While the screen is open, the name sent is whatever the field holds now, which may have
        // been edited since the check; otherwise the checked text is sent.
        const QString now = screen ? screen->userNameTextField->text() : text;
        QOVADotNetAPIManager::modifyUserNickname(now, [refuse, sent, now](const QVariantMap&, const std::optional<net::Error>& error) {
            if (error) {
                refuse(QOVADotNetClient::displayText(*error));
                return;
            }
            // Only the second reply writes the record, so a name that was checked but refused is
            // never stored.
            sent.store([&now](UserInfo& user) { user.userNickname = now; });
        });
    });
    return true;
}

bool NewModifyUserInfoViewController::isValidUrl(const QString& text)
{
    QStringView rest(text);
    for (const QLatin1String scheme : {QLatin1String("http://"), QLatin1String("https://")}) {
        if (rest.startsWith(scheme)) {
            rest = rest.mid(scheme.size());
            break;
        }
    }
    bool separator = false;
    for (const QChar c : rest) {
        if (c == u'.' || c == u'/' || c == u'|')
            separator = true;
        else if (!(isWordCharacter(c) || c == u'-'))
            return false;
    }
    // An empty rest, such as a bare scheme, has no separator and fails.
    return separator;
}

bool NewModifyUserInfoViewController::saveHomepage()
{
    const QString text = userHomePage->text();
    const QString bare = QStringLiteral("http://");
    if (!text.isEmpty() && text != bare && !isValidUrl(text)) {
        CommonUtils::popTipWithMessage(kBadHomepage);
        return false;
    }
    if (profileUser()->userHomePage == text)
        return true;
    QString value;
    if (text.isEmpty() || text == bare)
        value = QString();
    else if (text.startsWith(bare) || text.startsWith(QLatin1String("https://")))
        value = text;
    else
        value = QStringLiteral("http://%1").arg(text);
    std::weak_ptr<NewModifyUserInfoViewController> weak =
        std::static_pointer_cast<NewModifyUserInfoViewController>(shared_from_this());
    const ProfileFieldSave sent;
    QOVADotNetAPIManager::modifyUserHomepage(value, [weak, value, sent](const QVariantMap&, const std::optional<net::Error>& error) {
        if (error) {
            tipWhereTheUserIs(QOVADotNetClient::displayText(*error), weak);
            return;
        }
        sent.store([&value](UserInfo& user) { user.userHomePage = value; });
    });
    return true;
}

void NewModifyUserInfoViewController::saveQQ()
{
    // The leading digits as a 64-bit number, as the platform reads numbers.
    const QString text = userQQTextField->text().trimmed();
    qint64 value = 0;
    for (const QChar c : text) {
        // Reading stops at the first non-digit, and at full-width or other non-ASCII digits:
        // "12ab3" gives 12.
        if (!c.isDigit() || c.unicode() > 0x7f)
            break;
        // Reading also stops before the value could pass the qint64 maximum, keeping the digits
        // read so far.
        if (value > (std::numeric_limits<qint64>::max() - 9) / 10)
            break;
        value = value * 10 + (c.unicode() - u'0');
    }
    // A field that reads as 0 is cleared, and 0 is sent if a number was stored.
    if (value == 0)
        userQQTextField->setText(QString());
    if (profileUser()->userQQ == value)
        return;
    std::weak_ptr<NewModifyUserInfoViewController> weak =
        std::static_pointer_cast<NewModifyUserInfoViewController>(shared_from_this());
    const ProfileFieldSave sent;
    QOVADotNetAPIManager::modifyUserQQ(value, [weak, value, sent](const QVariantMap&, const std::optional<net::Error>& error) {
        if (error) {
            tipWhereTheUserIs(QOVADotNetClient::displayText(*error), weak);
            return;
        }
        sent.store([value](UserInfo& user) { user.userQQ = value; });
    });
}

void NewModifyUserInfoViewController::saveJob()
{
    // An emptied job is sent and stored as a single space.
    if (userProfessionTextField->text().isEmpty())
        userProfessionTextField->setText(QStringLiteral(" "));
    const QString text = userProfessionTextField->text();
    std::weak_ptr<NewModifyUserInfoViewController> weak =
        std::static_pointer_cast<NewModifyUserInfoViewController>(shared_from_this());
    auto failed = [weak](const std::optional<net::Error>& error) {
        if (!error)
            return false;
        tipWhereTheUserIs(QOVADotNetClient::displayText(*error), weak);
        return true;
    };
    // A shopkeeper's messaging-app id is sent every time, with no comparison and nothing stored
    // locally.
    if (isShopkeeper()) {
        QOVADotNetAPIManager::modifyUserWeixin(text, [failed](const QVariantMap&, const std::optional<net::Error>& error) {
            failed(error);
        });
        return;
    }
    // For everyone else the job is sent only when it differs from the record.
    if (profileUser()->userJob == text)
        return;
    const ProfileFieldSave sent;
    QOVADotNetAPIManager::modifyUserJob(text, [failed, text, sent](const QVariantMap&, const std::optional<net::Error>& error) {
        if (failed(error))
            return;
        sent.store([&text](UserInfo& user) { user.userJob = text; });
    });
}

void NewModifyUserInfoViewController::saveStyle()
{
    const QString text = userStyleTextField->text();
    // Without userData the style is always sent; a success stores nothing locally.
    if (userData && userData->userstyle == text)
        return;
    std::weak_ptr<NewModifyUserInfoViewController> weak =
        std::static_pointer_cast<NewModifyUserInfoViewController>(shared_from_this());
    QOVADotNetAPIManager::modifyUserStyle(text, [weak](const QVariantMap&, const std::optional<net::Error>& error) {
        if (error)
            tipWhereTheUserIs(QOVADotNetClient::displayText(*error), weak);
    });
}

void NewModifyUserInfoViewController::placeUnitLabel(const std::shared_ptr<ui::TextField>& field, int tag, double y,
                                                     double height)
{
    auto unit = view()->viewWithTag(tag);
    // The unit is placed 80 points past the typed value's measured width.
    const double w = ui::measureText(field->text(), field->font(), {1e6, height}, ui::LineBreakMode::Clip).width;
    unit->setFrame({w + 80, y, 30, 20});
}

void NewModifyUserInfoViewController::saveHeightOrWeight(bool height)
{
    const auto& field = height ? userHeightTextField : userWeightTextField;
    const int tag = height ? kHeightUnitTag : kWeightUnitTag;
    auto unit = view()->viewWithTag(tag);
    unit->setHidden(false);
    // Values of 256 and above are refused locally; for example, 300 brings back the stored value
    // with a notice.
    const int n = field->intValue();
    const auto user = profileUser();
    if (n >= 256) {
        // Out of range: the stored value comes back and nothing is sent.
        CommonUtils::noticeWithMsg(height ? kBadHeight : kBadWeight);
        const int stored = height ? user->userHeight : user->userWeight;
        field->setText(stored >= 1 ? QString::number(stored) : QString());
        unit->setHidden(stored < 1);
        if (stored >= 1)
            placeUnitLabel(field, tag, height ? 15 : 57, height ? 20 : 23);
        return;
    }
    // A 0 clears the field and hides the unit, but 0 is still sent.
    if (n != 0) {
        placeUnitLabel(field, tag, height ? 15 : 57, height ? 20 : 23);
    } else {
        field->setText(QString());
        unit->setHidden(true);
    }
    std::weak_ptr<NewModifyUserInfoViewController> weak =
        std::static_pointer_cast<NewModifyUserInfoViewController>(shared_from_this());
    const ProfileFieldSave sent;
    auto done = [weak, n, height, sent](const QVariantMap&, const std::optional<net::Error>& error) {
        if (error) {
            tipWhereTheUserIs(QOVADotNetClient::displayText(*error), weak);
            return;
        }
        // The conditional expression picks which member of the record takes n.
        sent.store([n, height](UserInfo& user) { (height ? user.userHeight : user.userWeight) = n; });
    };
    if (height)
        QOVADotNetAPIManager::modifyUserHeight(n, done);
    else
        QOVADotNetAPIManager::modifyUserWeight(n, done);
}
