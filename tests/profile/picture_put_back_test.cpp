// The personal pages show what their overlapping cover uploads kept: on the
// "我的" tab and on the own user page, a second cover picked while the first
// one uploads, then both refused, the first refusal answered first.

#include "tests/profile/profile_support.h"

#include "profile/DiaryViewController.h"
#include "profile/HomePageViewController.h"

#include "ui/ProfilePictureUpload.h"
#include "ui/QOVAImageView.h"

#include "api/QOVAAccountStore.h"
#include "core/CommonUtils.h"
#include "core/SignedInUser.h"
#include "platform/base/dispatch.h"
#include "platform/base/paths.h"
#include "platform/base/user_defaults.h"

#include <QFile>

using namespace profiletest;

namespace {

class PicturePutBackTest : public ProfileTest {
protected:
    void SetUp() override
    {
        ProfileTest::SetUp();
        // The store's record and the signed-in id both become kMe, which is the id answerOldest
        // passes to uploadsOut when it counts cover uploads.
        signInAs(kMe);
        registerAccount(true);
        base::UserDefaults::standard().setBool(HomePageViewController::kTipKey, true);
        // The outfit lists answer with empty pages and the profile answers with the signed-in
        // user, so the pages load quietly. user.modifyInfo refuses with one message, so every
        // cover upload in this test fails.
        answerPages("suit.getList", {}, okReply({{"suitList", QVariantMap()}}));
        answerPages("suit.getCollectSuitList", {}, okReply({{"suitList", QVariantMap()}}));
        answers_.insert("user.getUserInfo", okReply({{"userId", kMe}, {"username", QStringLiteral("小鹿")}}));
        answers_.insert("user.modifyInfo", feedstest::serviceError("封面上传失败"));
    }

    // Lets the oldest held upload go and runs the loop until it has taken
    // its reply; the other one stays held, so the loop cannot wait for all
    // outstanding work.
    void answerOldest()
    {
        const auto field = ProfilePictureUpload::Field::Cover;
        // `out` is taken before the release, and the loop below ends as soon as the count for this
        // user and field changes, which is when the released upload has finished.
        const int out = ProfilePictureUpload::uploadsOut(signedInUserId(), field);
        transport->release(0);
        // With a wait limit of 0, each turn returns once its own work is done rather than waiting
        // on the request still held. The 30 put back afterwards is the limit ProfileTest::TearDown
        // also restores.
        loop().setIdleWaitLimit(0);
        while (ProfilePictureUpload::uploadsOut(signedInUserId(), field) == out) {
            // Background work is waited for before each turn, so a reply step that runs off the
            // loop has posted its result before runUntilIdle looks for it.
            base::waitForBackgroundWork();
            runUntilIdle();
        }
        loop().setIdleWaitLimit(30);
    }
};

TEST_F(PicturePutBackTest, TwoRefusedCoversLeaveThePictureHeldBefore)
{
    // `before` is a small dark JPEG written as the account's cover. After both refusals, the
    // stored record and the picture on screen must equal it again.
    const QByteArray before = ui::Image::fromColor(ui::Color::rgb255(10, 20, 30), {8, 8}).jpegData(0.9);
    const QString file = base::joinPath(base::documentsPath(), HomePageViewController::kCoverFile);
    struct Case {
        const char* screen;
        std::function<std::shared_ptr<ui::ViewController>()> open;
        std::function<void(ui::ViewController&, const ui::Image&)> pick;
        std::function<ui::Image(ui::ViewController&)> shown;
    };
    // Each case opens a page and picks a cover by that page's own route: on 我的 with isChangeAvatar
    // false, on the own user page with imageDestination 1. `shown` reads back that page's cover
    // view.
    const Case cases[] = {
        {"我的",
         [] { return screens::directory().profile.homePage(); },
         [](ui::ViewController& screen, const ui::Image& picture) {
             auto& home = dynamic_cast<HomePageViewController&>(screen);
             home.isChangeAvatar = false;
             home.passImageValue(picture);
         },
         [](ui::ViewController& screen) {
             return dynamic_cast<HomePageViewController&>(screen).coverImageView()->image();
         }},
        {"own user page",
         [] { return std::make_shared<DiaryViewController>(0); },
         [](ui::ViewController& screen, const ui::Image& picture) {
             auto& page = dynamic_cast<DiaryViewController&>(screen);
             page.imageDestination = 1;
             page.passImageValue(picture);
         },
         [](ui::ViewController& screen) {
             auto header = dynamic_cast<DiaryViewController&>(screen).userHeaderView();
             auto cover = std::dynamic_pointer_cast<ui::ImageView>(header->viewWithTag(DiaryViewController::kCoverTag));
             // A missing cover view yields an empty image, so the comparison below fails instead
             // of dereferencing null.
             return cover ? cover->image() : ui::Image();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen);
        // Tips are cleared per case because each case compares the list exactly.
        presenter->tips.clear();
        auto screen = c.open();
        show(screen);
        settle();
        // The cover is reset and the file removed after the page has settled, so both cases start
        // from the same stored picture and no file.
        QOVAAccountStore::defaultStore()->userInfo()->userBgPic = before;
        QOVAAccountStore::defaultStore()->saveChanges();
        QFile::remove(file);

        // Holding replies makes the second pick happen while the first upload is still out, and
        // the count check confirms that both requests are waiting.
        transport->setHolding(true);
        c.pick(*screen, ui::Image::fromColor(ui::Color::rgb255(200, 0, 0), {40, 40}));
        c.pick(*screen, ui::Image::fromColor(ui::Color::rgb255(0, 200, 0), {40, 40}));
        ASSERT_EQ(transport->heldCount(), 2);
        // Only the older refusal is answered here. With the newer upload still out, it produces no
        // tip.
        answerOldest();
        EXPECT_TRUE(presenter->tips.isEmpty()) << "the older upload's refusal is not the last word";
        transport->setHolding(false);
        // The newer upload is refused next. The test then expects exactly one tip in total, the
        // stored cover back to `before`, and no cover file.
        transport->releaseAll();
        settle();

        EXPECT_EQ(presenter->tips, QStringList{"封面上传失败"});
        EXPECT_EQ(QOVAAccountStore::defaultStore()->userInfo()->userBgPic, before);
        EXPECT_EQ(c.shown(*screen).qimage(), ui::Image::fromData(before).qimage());
        EXPECT_FALSE(QFile::exists(file)) << "no file before, none after";
    }
}

} // namespace
