// The publish form's share toggles where a binding page can show (the real
// web engine): an account not bound yet gets the binding page, and the form
// listens for the first outcome for as long as it lives.

#include "outfits/detail/DiaryInfoViewController.h"
#include "outfits/detail/OutfitDetailInstall.h"
#include "tests/ui/paging_support.h"

#include "api/QOVAAccountStore.h"
#include "api/QOVADotNetAPIManager.h"
#include "app/SocialNotifications.h"
#include "platform/base/notification_center.h"
#include "platform/base/user_defaults.h"
#include "ui/QOVAWebViewController.h"
#include "ui/ScreenDirectory.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

// The web view install runs before the first web view of the process, as
// at the program's start.
struct InstallFirst : ::testing::Environment {
    void SetUp() override { QOVAWebViewController::install(); }
};
// AddGlobalTestEnvironment takes ownership of the environment, and registering it in a static
// initializer makes it run before any test starts.
[[maybe_unused]] const auto* const installFirst = ::testing::AddGlobalTestEnvironment(new InstallFirst);

class ShareBindingTest : public uitest::ListScreenTest {
protected:
    void SetUp() override
    {
        ListScreenTest::SetUp();
        // The directory is reset before the installs refill it, and the modal hook is filled after
        // them, so each page the form presents lands in presented.
        screens::resetDirectory();
        QOVAWebViewController::install();
        installOutfitDetail();
        screens::directory().appShell.presentModalNavi.fill([this](const screens::Screen& page) { presented << page; });
        // The login hook only counts calls, so a test can tell a login prompt apart from a binding
        // page.
        QOVADotNetAPIManager::setAppHooks({[this] { ++logins; }});
        auto user = QOVAAccountStore::defaultStore()->userInfo();
        // A registered account with no bound bits is the unbound case: a share press should open
        // the binding page, not the login hook.
        user->userFlags = UserInfo::Registered;
        user->oAuthInfo = 0;
        // Clearing the stored vote status keeps a value saved by an earlier test from changing the
        // new form's start state.
        base::UserDefaults::standard().removeObjectForKey(DiaryInfoViewController::kLastVoteStatusKey);
    }
    void TearDown() override
    {
        // The hooks capture this, so they are cleared before the fixture goes away.
        QOVADotNetAPIManager::setAppHooks({});
        // The account store is shared by every test, so its bound bits are reset here as well as
        // in SetUp.
        QOVAAccountStore::defaultStore()->userInfo()->oAuthInfo = 0;
        presented.clear();
        screens::resetDirectory();
        ListScreenTest::TearDown();
    }
    std::shared_ptr<DiaryInfoViewController> open()
    {
        QImage photo(60, 70, QImage::Format_RGB32);
        photo.fill(Qt::magenta);
        auto form = std::dynamic_pointer_cast<DiaryInfoViewController>(
            screens::directory().outfitDetail.diaryInfo(ui::Image::fromQImage(photo), 0, 0, false, QString()));
        show(form);
        // Idling lets the shown form finish loading before a test presses anything.
        runUntilIdle();
        return form;
    }
    static void post(const QString& name) { base::NotificationCenter::defaultCenter().post(name); }

    QList<screens::Screen> presented;
    int logins = 0;
};

TEST_F(ShareBindingTest, AnUnboundAccountBindsFirstAndTheFirstOutcomeDecides)
{
    const struct {
        const char* name;
        bool microblog;
        QString outcome;
        bool on;
        qint64 bits;
        QString tip;
    } cases[] = {
        {"microblog bound", true, socialnotify::kBindAppSuccess, true, UserInfo::BoundMicroblog, "绑定成功"},
        {"social network bound", false, socialnotify::kBindAppSuccess, true, UserInfo::BoundSocialNetwork, "绑定成功"},
        {"used by another account", true, socialnotify::kBindAppExisted, false, 0, "该账号已经和朵拉百搭的另外一个账号绑定过"},
        {"failed", false, socialnotify::kBindAppFailed, false, 0, "绑定失败，请稍后再试"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The store and the presenter outlive each form, so each case clears bits, tips and pages
        // first.
        QOVAAccountStore::defaultStore()->userInfo()->oAuthInfo = 0;
        presenter->tips.clear();
        presented.clear();
        auto form = open();
        c.microblog ? form->sinaPressed() : form->qZonePressed();
        ASSERT_EQ(presented.size(), 1) << "the binding page";
        EXPECT_TRUE(form->isListeningForBinding());
        // The toggle stays off while the binding page is up; only the posted outcome may turn it
        // on.
        EXPECT_FALSE(c.microblog ? form->isShareWeibo() : form->isShareQQ());
        post(c.outcome);
        // For example, "microblog bound": sinaPressed, then kBindAppSuccess, turns isShareWeibo on
        // and sets oAuthInfo to BoundMicroblog, with one tip.
        EXPECT_EQ(c.microblog ? form->isShareWeibo() : form->isShareQQ(), c.on);
        EXPECT_EQ(QOVAAccountStore::defaultStore()->userInfo()->oAuthInfo, c.bits);
        EXPECT_EQ(presenter->tips, QStringList{c.tip});
        EXPECT_FALSE(form->isListeningForBinding());
        // Once the first outcome has been handled the form stops listening, so this success adds
        // no tip and no bits.
        post(socialnotify::kBindAppSuccess); // a later outcome is not this form's
        EXPECT_EQ(presenter->tips.size(), 1);
        EXPECT_EQ(QOVAAccountStore::defaultStore()->userInfo()->oAuthInfo, c.bits);
    }
}

TEST_F(ShareBindingTest, BoundOrAnonymousAccountsNeedNoBindingPage)
{
    auto user = QOVAAccountStore::defaultStore()->userInfo();
    // An already bound microblog turns the toggle on directly, with no page.
    user->oAuthInfo = UserInfo::BoundMicroblog;
    auto form = open();
    form->sinaPressed();
    EXPECT_TRUE(form->isShareWeibo());
    EXPECT_TRUE(presented.isEmpty());

    // Clearing userFlags makes the account anonymous: the press calls the login hook once and
    // leaves the toggle off.
    user->userFlags = 0;
    form->qZonePressed();
    EXPECT_EQ(logins, 1);
    EXPECT_FALSE(form->isShareQQ());
    EXPECT_TRUE(presented.isEmpty());
}

TEST_F(ShareBindingTest, AFormGoneBeforeTheOutcomeHearsNothing)
{
    auto form = open();
    form->sinaPressed();
    ASSERT_EQ(presented.size(), 1);
    std::weak_ptr<DiaryInfoViewController> gone = form;
    form.reset();
    // Showing another controller and idling drops the presenter's hold, so the form is destroyed.
    show(std::make_shared<QOVAViewController>());
    runUntilIdle();
    ASSERT_TRUE(gone.expired());
    // A destroyed form must neither show a tip nor set account bits.
    post(socialnotify::kBindAppSuccess);
    EXPECT_TRUE(presenter->tips.isEmpty());
    EXPECT_EQ(QOVAAccountStore::defaultStore()->userInfo()->oAuthInfo, 0);
}

} // namespace
