// Registration: the picture screen with the crop screen, the form's checks,
// the two roads (conversion of the anonymous account and a fresh
// registration) as the requests they send, and that the typed password is
// kept nowhere.

#include "tests/account/account_test_support.h"
#include "tests/support/layout_checks.h"

#include "account/ImageCropViewController.h"
#include "account/RegisterAddInfoViewController.h"
#include "account/RegisterTakePicViewController.h"

#include "platform/base/paths.h"
#include "platform/host/renderer.h"
#include "platform/views/alert_view.h"
#include "platform/views/button.h"
#include "storage/QOVADressDesignStore.h"
#include "ui/CropImageView.h"
#include "ui/QOVAImagePickerViewController.h"

#include <QPainter>
#include <QLinearGradient>

namespace {

using accounttest::kMarker;
using accounttest::LoginTest;
using accounttest::markerInDataRoot;
using accounttest::MessageCatcher;
using accounttest::partNames;

// A landscape photo of a size a phone takes, drawn.
ui::Image photo(int width = 1200, int height = 900)
{
    QImage image(width, height, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient sky(0, 0, 0, height);
    sky.setColorAt(0, QColor(120, 170, 230));
    sky.setColorAt(0.6, QColor(250, 210, 180));
    sky.setColorAt(1, QColor(90, 140, 80));
    p.fillRect(image.rect(), sky);
    p.setBrush(QColor(255, 230, 120));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(width * 0.7, height * 0.3), width * 0.08, width * 0.08);
    p.setBrush(QColor(60, 110, 60));
    p.drawEllipse(QPointF(width * 0.25, height * 1.05), width * 0.5, height * 0.35);
    p.end();
    // Returned as a ui::Image so the tests can hand it to didFinishPickingImage as if the picker
    // had chosen it.
    return ui::Image::fromQImage(image);
}

// Each test starts with the log-in presented and the picture screen pushed on it; `login` and
// `pictures` hold those two for the test body and the helpers.
class RegisterTest : public LoginTest {
protected:
    void SetUp() override
    {
        LoginTest::SetUp();
        // Removing the anonymous id makes the fresh-registration road the default; a test that
        // wants conversion sets the key itself, and TearDown removes it again so it cannot carry
        // into the next test.
        base::UserDefaults::standard().removeObjectForKey(QOVAAppDelegate::kAnonymousUserIdKey);
        openPictures();
        // A fatal failure in SetUp skips the test body, so every test can use `pictures` without
        // checking it.
        ASSERT_TRUE(pictures);
    }

    // The log-in presented and the picture screen pushed on it.
    void openPictures()
    {
        // Cleared first so that a failed presentation leaves `pictures` null rather than pointing
        // at the previous round's screen; SetUp and the password road loop both assert on it
        // afterwards.
        pictures.reset();
        login = presentModal();
        if (!login)
            return;
        tap(login->registerButton);
        // The push only takes effect after the run loop advances, so the top screen is read after
        // that.
        advance(1);
        // Null if the pushed screen is of another type, which the callers' ASSERT_TRUE then
        // reports.
        pictures = std::dynamic_pointer_cast<RegisterTakePicViewController>(login->navigationController()->topViewController());
    }

    void TearDown() override
    {
        base::UserDefaults::standard().removeObjectForKey(QOVAAppDelegate::kAnonymousUserIdKey);
        LoginTest::TearDown();
    }

    std::shared_ptr<RegisterAddInfoViewController> openForm()
    {
        tap(pictures->naviBar->rightButton);
        advance(1);
        auto form = std::dynamic_pointer_cast<RegisterAddInfoViewController>(login->navigationController()->topViewController());
        if (form) {
            // Tips and requests caused by reaching the form are dropped, so a test sees only what
            // the form does; the fresh-registration test relies on this when it reads
            // requests().front() as the register request.
            presenter->tips.clear();
            transport->clearRequests();
        }
        return form;
    }

    // Sets the three fields directly, so nothing passes through the fields' editing callbacks.
    static void fill(RegisterAddInfoViewController& form, const QString& mail, const QString& nickname,
                     const QString& password)
    {
        form.userEmailTextField->setText(mail);
        form.userNicknameTextField->setText(nickname);
        form.userPasswordTextField->setText(password);
    }

    // Picks a photo through the sheet of a button and confirms the crop.
    std::shared_ptr<ImageCropViewController> pickAndCrop(const std::shared_ptr<ui::Button>& button)
    {
        tap(button);
        advance(1);
        auto sheet = ui::ActionSheet::visibleSheet();
        EXPECT_TRUE(sheet);
        if (!sheet)
            return nullptr;
        // Walks the sheet's buttons until the title matches, so the index holds whether or not a
        // camera option comes first.
        int library = 0; // no camera here: the library may be the first button
        while (library < sheet->numberOfButtons() && sheet->buttonTitleAtIndex(library) != QStringLiteral("从相册选取"))
            ++library;
        tap(sheet->buttonAtIndex(library));
        advance(1);
        // The picker must be presented by the picture screen itself, since its completion is
        // delivered to that screen below.
        EXPECT_TRUE(std::dynamic_pointer_cast<QOVAImagePickerViewController>(pictures->presentedViewController()));
        // The picker's callback is called directly with the drawn photo instead of driving the
        // picker's own UI.
        pictures->didFinishPickingImage(photo());
        // The crop screen waits for the picker to be gone.
        EXPECT_FALSE(std::dynamic_pointer_cast<ImageCropViewController>(pictures->presentedViewController()));
        // Advancing lets the picker's dismissal finish, after which the crop screen is presented.
        advance(1);
        return std::dynamic_pointer_cast<ImageCropViewController>(pictures->presentedViewController());
    }

    std::shared_ptr<QOVALoginViewController> login;
    std::shared_ptr<RegisterTakePicViewController> pictures;
};

TEST_F(RegisterTest, TheCoverDefaultsAndEachButtonFillsOnlyItsOwnPicture)
{
    // Only the size is compared, since the loaded file and the screen's image need not be the same
    // object.
    const ui::Image defaultCover = CommonUtils::imageFromFile(RegisterTakePicViewController::kDefaultCover);
    EXPECT_EQ(pictures->coverImage.size(), defaultCover.size());
    EXPECT_TRUE(pictures->pictrueImage.isNull());

    auto crop = pickAndCrop(pictures->coverButton);
    ASSERT_TRUE(crop);
    int dismissNotes = 0;
    // The observer is made after the crop screen is up, so it counts only the notes posted by the
    // confirm and cancel taps that follow, for as long as `counter` lives.
    base::ScopedObserver counter(ImageCropViewController::kDismissPickerNotification,
                                 [&](const base::Notification&) { ++dismissNotes; });
    tap(crop->sureButton);
    EXPECT_EQ(dismissNotes, 1);
    advance(1);
    EXPECT_FALSE(pictures->presentedViewController());
    // The cut image is measured in pixels: kCropSide points times the device scale on each side,
    // so at scale 2 it is twice kCropSide.
    const double side = ImageCropViewController::kCropSide * device::info().scale;
    EXPECT_EQ(pictures->coverImage.size(), (ui::Size{side, side}));
    EXPECT_TRUE(pictures->pictrueImage.isNull()) << "the cover never becomes the avatar";

    // The avatar, then a cancelled crop that changes nothing.
    crop = pickAndCrop(pictures->takePicButton);
    ASSERT_TRUE(crop);
    tap(crop->sureButton);
    advance(1);
    EXPECT_FALSE(pictures->pictrueImage.isNull());
    // Copies taken so the cancelled crop below can be checked against them; the comparison uses
    // PNG data, so it checks pixels and not only size.
    const ui::Image avatar = pictures->pictrueImage;
    const ui::Image cover = pictures->coverImage;

    crop = pickAndCrop(pictures->takePicButton);
    ASSERT_TRUE(crop);
    tap(crop->cancelButton);
    advance(1);
    // The hill's centre sits below the bottom edge: with the default 1200×900 it is at (300, 945),
    // so only its top arc shows, while the sun is at (840, 270) with radius 96.
    EXPECT_EQ(dismissNotes, 2);
    EXPECT_FALSE(pictures->presentedViewController());
    EXPECT_EQ(pictures->pictrueImage.pngData(), avatar.pngData());
    EXPECT_EQ(pictures->coverImage.pngData(), cover.pngData());
}

TEST_F(RegisterTest, TheCropScreenFromTheDirectoryHandsBackWhatItsWindowShows)
{
    ui::Image handed;
    auto crop = std::dynamic_pointer_cast<ImageCropViewController>(
        screens::directory().account.imageCrop(photo(), [&](const ui::Image& cut) { handed = cut; }));
    ASSERT_TRUE(crop);
    // Presented from the picture screen so that something observes the dismiss notification and
    // closes it.
    pictures->presentViewController(crop, false);
    advance(1);
    // The callback runs synchronously: `handed` is checked before the run loop advances.
    crop->sureButtonPressed();
    const double side = ImageCropViewController::kCropSide * device::info().scale;
    EXPECT_EQ(handed.size(), (ui::Size{side, side}));
    // Confirm closes nothing itself: the opener (here the picture screen, on
    // the notification) does.
    advance(1);
    EXPECT_FALSE(pictures->presentedViewController());
}

TEST_F(RegisterTest, FormChecksStopAtTheFirstFailure)
{
    auto form = openForm();
    ASSERT_TRUE(form);
    // Each case sets all three fields and the connectivity; `tip` is what checkForm must return,
    // and an empty string means every check passes.
    struct Case {
        const char* name;
        QString mail, nickname, password;
        bool online;
        QString tip;
    } cases[] = {
        {"no mail", "", "小鹿", "secret", true, RegisterAddInfoViewController::kIncompleteTip},
        {"no password", "lu@example.com", "小鹿", "", true, RegisterAddInfoViewController::kIncompleteTip},
        {"bad mail before short nickname", "lu@example", "a", "1", true, RegisterAddInfoViewController::kBadMailTip},
        {"three Latin letters", "lu@example.com", "abc", "secret", true, RegisterAddInfoViewController::kShortNicknameTip},
        {"one Chinese character", "lu@example.com", "鹿", "secret", true, RegisterAddInfoViewController::kShortNicknameTip},
        // At most 10 Chinese characters or 20 Latin letters, a letter half a character.
        {"26 Latin letters", "lu@example.com", "abcdefghijklmnopqrstuvwxyz", "secret", true,
         RegisterAddInfoViewController::kLongNicknameTip},
        {"21 Latin letters", "lu@example.com", "abcdefghijklmnopqrstu", "secret", true,
         RegisterAddInfoViewController::kLongNicknameTip},
        {"eleven Chinese characters", "lu@example.com", "一二三四五六七八九十一", "secret", true,
         RegisterAddInfoViewController::kLongNicknameTip},
        {"nine Chinese characters and three letters", "lu@example.com", "一二三四五六七八九abc", "secret", true,
         RegisterAddInfoViewController::kLongNicknameTip},
        {"twenty Latin letters", "lu@example.com", "abcdefghijklmnopqrst", "123456", true, ""},
        {"ten Chinese characters", "lu@example.com", "一二三四五六七八九十", "123456", true, ""},
        {"nine Chinese characters and two letters", "lu@example.com", "一二三四五六七八九ab", "123456", true, ""},
        {"five characters", "lu@example.com", "小鹿", "12345", true, RegisterAddInfoViewController::kShortPasswordTip},
        {"offline", "lu@example.com", "小鹿", "123456", false, RegisterAddInfoViewController::kOfflineTip},
        {"two Chinese characters, six characters", "lu@example.com", "小鹿", "123456", true, ""},
        {"four Latin letters", "lu@example.com", "abcd", "123456", true, ""},
        {"one Chinese character and two letters", "lu@example.com", "鹿ab", "123456", true, ""},
    };
    // The same form serves every case; fill overwrites all three fields, so no case inherits text
    // from the one before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // ViaWWAN counts as online; only NotReachable makes the offline case fail.
        net::setSystemReachability(c.online ? net::ReachabilityStatus::ViaWWAN : net::ReachabilityStatus::NotReachable);
        fill(*form, c.mail, c.nickname, c.password);
        EXPECT_EQ(form->checkForm(), c.tip);
    }
    // Offline and too short a nickname at once: the press must show only the nickname tip, since
    // the earlier check wins, and must send no request.
    net::setSystemReachability(net::ReachabilityStatus::NotReachable);
    fill(*form, "lu@example.com", "abc", "123456");
    tap(form->naviBar->rightButton);
    EXPECT_EQ(presenter->tips, QStringList{RegisterAddInfoViewController::kShortNicknameTip});
    EXPECT_TRUE(transport->requests().empty());
}

TEST_F(RegisterTest, AFreshRegistrationSendsOneRegisterAndEndsTheLogIn)
{
    auto form = openForm();
    ASSERT_TRUE(form);
    fill(*form, "lu@example.com", "小鹿", "secret1");
    tap(form->naviBar->rightButton);
    // Runs the loop until no work is left, so the reply has arrived and been handled before
    // anything is checked.
    runUntilIdle();
    ASSERT_EQ(countSent(QStringLiteral("user.register")), 1);
    // The register request must be the first one sent, not merely among them.
    ASSERT_EQ(sentMethods().front(), QStringLiteral("user.register"));
    // partNames lists the multipart parts of the request; with no avatar picked, only the cover
    // goes out as a file.
    const QStringList parts = partNames(transport->requests().front());
    EXPECT_TRUE(parts.contains(QStringLiteral("file:userAvatarBackground"))) << parts.join(',').toStdString();
    EXPECT_FALSE(parts.contains(QStringLiteral("file:userAvatar")));
    EXPECT_EQ(loginDoneCount, 1);
    EXPECT_EQ(base::UserDefaults::standard().stringForKey(QStringLiteral("email")), QStringLiteral("lu@example.com"));
    auto user = QOVAAccountStore::defaultStore()->userInfo();
    EXPECT_TRUE(user->isRegistered());
    EXPECT_EQ(user->userNickname, QStringLiteral("小鹿"));
    // The stored user info must not keep the typed password.
    EXPECT_TRUE(user->userPassword.isEmpty());
    EXPECT_TRUE(user->userHeadPic.isEmpty());
    EXPECT_FALSE(user->userBgPic.isEmpty());
}

TEST_F(RegisterTest, ConversionChangesTheProfileThenThePasswordAndOnlyThenCountsAsRegistered)
{
    // The key being present selects the conversion road for the form.
    base::UserDefaults::standard().setInteger(QOVAAppDelegate::kAnonymousUserIdKey, 500);
    // The signed-in account is the anonymous one.
    QOVAAccountStore::defaultStore()->userInfo()->userFlags = 0;
    QOVAAccountStore::defaultStore()->saveChanges();
    auto crop = pickAndCrop(pictures->takePicButton);
    ASSERT_TRUE(crop);
    tap(crop->sureButton);
    advance(1);
    auto form = openForm();
    ASSERT_TRUE(form);

    // The password change fails: nothing is recorded and the form stays filled.
    refuse(QStringLiteral("user.changeUserPassword"), QStringLiteral("密码修改失败"));
    fill(*form, "lu@example.com", "小鹿", "secret1");
    tap(form->naviBar->rightButton);
    runUntilIdle();
    // The profile is changed first and the password after it; both are sent even though the second
    // is refused.
    EXPECT_EQ(sentMethods(), (QStringList{QStringLiteral("user.modifyInfo"), QStringLiteral("user.changeUserPassword")}));
    const QStringList parts = partNames(transport->requests().front());
    EXPECT_TRUE(parts.contains(QStringLiteral("file:userAvatar"))) << parts.join(',').toStdString();
    EXPECT_TRUE(parts.contains(QStringLiteral("file:userAvatarBackground")));
    // birthdayConfirmPressed was never called on this road, so no birthday field may appear in any
    // part name.
    EXPECT_FALSE(parts.join(',').contains(QStringLiteral("userBirth"))) << "no birthday was chosen";
    const auto change = sent(QStringLiteral("user.changeUserPassword"));
    ASSERT_EQ(change.size(), 1);
    // The old password sent is the app's fixed anonymous password, not anything typed.
    EXPECT_EQ(change.front().value(QStringLiteral("oldUserPassword")), QOVAAppDelegate::kAnonymousPassword);
    EXPECT_EQ(change.front().value(QStringLiteral("newUserPassword")), QStringLiteral("secret1"));
    EXPECT_EQ(presenter->tips, QStringList{QStringLiteral("密码修改失败")});
    EXPECT_EQ(loginDoneCount, 0);
    EXPECT_FALSE(QOVAAccountStore::defaultStore()->userInfo()->isRegistered());
    EXPECT_FALSE(base::UserDefaults::standard().objectForKey(QStringLiteral("email")).isValid());
    EXPECT_EQ(form->userPasswordTextField->text(), QStringLiteral("secret1"));
    // The form is usable again after the failure, so the user can press confirm once more.
    EXPECT_TRUE(form->view()->isUserInteractionEnabled());

    // Confirming again repeats both requests; now the change succeeds. A
    // press while either of them is on its way sends nothing.
    overrides.remove(QStringLiteral("user.changeUserPassword"));
    transport->clearRequests();
    // The responder presses confirm again while each request is being sent, then answers from the
    // overrides or from service/<method>.json.
    transport->setResponder([this, form](const net::HttpRequest& request) -> std::optional<net::ScriptedTransport::Reply> {
        form->naviBarRightPressed(*form->naviBar->rightButton);
        const QString method = apptest::methodOf(request);
        if (overrides.contains(method))
            return overrides.value(method);
        return net::ScriptedTransport::Reply::withBody(testsupport::readFixture(QStringLiteral("service/%1.json").arg(method)));
    });
    tap(form->naviBar->rightButton);
    runUntilIdle();
    EXPECT_EQ(sentMethods().mid(0, 2), (QStringList{QStringLiteral("user.modifyInfo"), QStringLiteral("user.changeUserPassword")}));
    // One of each shows that the presses made inside the responder sent nothing more.
    EXPECT_EQ(countSent(QStringLiteral("user.modifyInfo")), 1);
    EXPECT_EQ(countSent(QStringLiteral("user.changeUserPassword")), 1);
    EXPECT_EQ(loginDoneCount, 1);
    EXPECT_TRUE(QOVAAccountStore::defaultStore()->userInfo()->isRegistered());
    EXPECT_FALSE(QOVAAccountStore::defaultStore()->userInfo()->userHeadPic.isEmpty());
    EXPECT_EQ(base::UserDefaults::standard().stringForKey(QStringLiteral("email")), QStringLiteral("lu@example.com"));
}

TEST_F(RegisterTest, AConfirmedBirthdayIsSentOnBothRoads)
{
    // Fresh registration runs first, then conversion, in the same test, so the second road starts
    // from the state the first one left.
    for (bool conversion : {false, true}) {
        SCOPED_TRACE(conversion ? "conversion" : "fresh");
        if (conversion)
            base::UserDefaults::standard().setInteger(QOVAAppDelegate::kAnonymousUserIdKey, 500);
        // Refused, so that the form stays for the next road.
        refuse(QStringLiteral("user.register"), QStringLiteral("不行"));
        refuse(QStringLiteral("user.modifyInfo"), QStringLiteral("不行"));
        auto form = openForm();
        ASSERT_TRUE(form);
        fill(*form, "lu@example.com", "小鹿", "secret1");
        // Confirming with no date chosen gives 1 January 1990, as the two checks below show.
        form->birthdayConfirmPressed();
        ASSERT_TRUE(form->birthdayInt.has_value());
        EXPECT_EQ(QDateTime::fromSecsSinceEpoch(*form->birthdayInt).date(), QDate(1990, 1, 1));
        EXPECT_EQ(form->userBirthdayTextField->text(), QStringLiteral("1990年1月1日")) << "in Chinese on any desktop";
        tap(form->naviBar->rightButton);
        runUntilIdle();
        ASSERT_FALSE(transport->requests().empty());
        const QString body = QString::fromUtf8(transport->requests().front().body);
        // The birthday travels as the decimal seconds held in birthdayInt.
        EXPECT_TRUE(body.contains(QString::number(*form->birthdayInt))) << "birthday seconds sent";
        form->navigationController()->popViewControllerAnimated(false);
        advance(1);
    }
}

TEST_F(RegisterTest, NoTypedPasswordReachesADiskALogOrATip)
{
    // The catcher collects log messages until it is reset, just before the checks at the end.
    auto catcher = std::make_unique<MessageCatcher>();
    QOVADressDesignStore::install();
    QStringList errorTexts;
    // Five runs: three of them refuse each request in turn and two succeed, one on each road.
    struct Road {
        const char* name;
        bool conversion;
        const char* failing;
    } roads[] = {
        {"fresh, refused", false, "user.register"},
        {"conversion, profile refused", true, "user.modifyInfo"},
        {"conversion, password change refused", true, "user.changeUserPassword"},
        {"conversion", true, nullptr},
        {"fresh", false, nullptr},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        // Overrides are cleared so that a refusal set for one road does not reach the next.
        overrides.clear();
        if (road.conversion)
            base::UserDefaults::standard().setInteger(QOVAAppDelegate::kAnonymousUserIdKey, 500);
        else
            base::UserDefaults::standard().removeObjectForKey(QOVAAppDelegate::kAnonymousUserIdKey);
        if (road.failing)
            refuse(QString::fromLatin1(road.failing), QStringLiteral("不行"));
        auto form = openForm();
        ASSERT_TRUE(form);
        // The marker is typed as the password; afterwards it is searched for in the data root, the
        // log messages and the tips.
        fill(*form, "lu@example.com", "小鹿", kMarker);
        tap(form->naviBar->rightButton);
        runUntilIdle();
        // The defaults, the pending file saves and the account store are flushed so that anything
        // written reaches disk before the search.
        advance(2);
        base::UserDefaults::standard().synchronize();
        base::waitForFileSaves();
        QOVAAccountStore::defaultStore()->saveChanges();
        // A failure leaves the form on its navigation stack, so it is popped back to the picture
        // screen.
        if (auto stack = form->navigationController()) {
            stack->popViewControllerAnimated(false);
            advance(1);
        } else {
            openPictures(); // a success ended the log-in
            ASSERT_TRUE(pictures);
        }
    }
    const QStringList messages = catcher->messages;
    catcher.reset();
    EXPECT_FALSE(markerInDataRoot());
    EXPECT_FALSE(messages.join('\n').contains(kMarker));
    EXPECT_FALSE(presenter->tips.join('\n').contains(kMarker));
    QOVAAccountStore::setStoreOpener({});
    QOVAAccountStore::emptyDefaultStore();
}

TEST_F(RegisterTest, RendersForALook)
{
    auto crop = pickAndCrop(pictures->coverButton);
    ASSERT_TRUE(crop);
    // Compares the window's rendering with the named reference image.
    testsupport::expectLooksRight(*app->window, "account_crop.png");
    tap(crop->sureButton);
    advance(1);
    testsupport::expectLooksRight(*app->window, "account_register_pictures.png");
    auto form = openForm();
    ASSERT_TRUE(form);
    fill(*form, "lu@example.com", "小鹿", "secret1");
    // The birthday is confirmed so that the form is drawn with its date field filled.
    form->birthdayConfirmPressed();
    testsupport::expectLooksRight(*app->window, "account_register_form.png");
}

} // namespace

namespace {

TEST_F(RegisterTest, TheBirthdayPickerLeavesTheNavigationBarOnScreen)
{
    auto form = openForm();
    ASSERT_TRUE(form);
    // The view's top edge before the picker opens, to check that it has not moved.
    const double before = form->view()->top();
    form->userBirthdayTextField->becomeFirstResponder();
    advance(1);
    // The field stays above the 260-point picker on this screen: nothing moves.
    EXPECT_DOUBLE_EQ(form->view()->top(), before);
    // The bar's origin in window coordinates is at or below the top of the screen.
    EXPECT_GE(form->naviBar->convertPointTo({0, 0}, nullptr).y, 0);
    form->birthdayCancelPressed();
    advance(1);
    EXPECT_DOUBLE_EQ(form->view()->top(), before);
}

} // namespace
