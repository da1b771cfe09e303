// Profile editing: the page for an ordinary user and a shopkeeper, and each
// field's save (one "user.modifyInfo" per field, sent when the field is
// left), with the checks and what a refusal leaves behind.

#include "tests/account/account_test_support.h"
#include "tests/support/layout_checks.h"

#include "account/ModifyUserSignatureViewController.h"
#include "account/NewModifyUserInfoViewController.h"

#include "core/QOVAUserData.h"
#include "platform/host/renderer.h"
#include "platform/views/alert_view.h"
#include "platform/views/button.h"
#include "platform/views/label.h"
#include "platform/views/picker_view.h"
#include "ui/QOVAImageView.h"
#include "ui/TouchAbleTableView.h"

#include "tests/support/screen_size.h"

#include <QElapsedTimer>

namespace {

using Screen = NewModifyUserInfoViewController;

// Every test starts from the same stored account record, saved so the stored copy matches the live
// one. The global user data is an ordinary user (type 1) with messaging id and style. The default
// nickname check answers "free".
class ProfileEditingTest : public accounttest::LoginTest {
protected:
    void SetUp() override
    {
        LoginTest::SetUp();
        auto user = QOVAAccountStore::defaultStore()->userInfo();
        user->userNickname = QStringLiteral("小鹿");
        user->userGender = 2;
        user->userBirthday = 0;
        user->userHeight = 165;
        user->userWeight = 0;
        user->userQQ = 0;
        user->userHomePage.clear();
        user->userJob = QStringLiteral("设计师");
        QOVAAccountStore::defaultStore()->saveChanges();
        global = std::make_shared<QOVAUserData>();
        global->userType = 1;
        global->userWeixin = QStringLiteral("lu_wx");
        global->userstyle = QStringLiteral("甜美");
        QOVAGlobalInstance::sharedInstance()->setUserData(global);
        reply(QStringLiteral("user.checkNickname"), R"({"result":0,"msg":"","data":{"result":0}})");
    }
    // Global user data is cleared before the base teardown.
    void TearDown() override
    {
        QOVAGlobalInstance::sharedInstance()->setUserData(nullptr);
        LoginTest::TearDown();
    }

    // user() is the live record. saved() is the copy last saved for account 500, which changes
    // only when the store saves.
    std::shared_ptr<UserInfo> user() const { return QOVAAccountStore::defaultStore()->userInfo(); }
    std::shared_ptr<const UserInfo> saved() const { return QOVAInMemoryAccountStore::savedUserInfo(500); }

    // Requests, tips and alerts are cleared after the push, so anything sent while opening is not
    // seen by the test.
    void open()
    {
        screen = std::make_shared<Screen>();
        screens::directory().appShell.pushViewController(screen);
        advance(1);
        ASSERT_TRUE(screen->isViewLoaded());
        transport->clearRequests();
        presenter->tips.clear();
        presenter->alerts.clear();
    }

    // Edits a field as the user would: begin, type, leave.
    void edit(const std::shared_ptr<ui::TextField>& field, const QString& text)
    {
        ASSERT_TRUE(field->becomeFirstResponder());
        field->setText(text);
        field->resignFirstResponder();
        advance(1);
    }

    // The "fields" each "user.modifyInfo" carried, as "key=value" ("-" when
    // the request held none).
    QStringList fieldsSent() const
    {
        QStringList out;
        for (const auto& pairs : sent(QStringLiteral("user.modifyInfo"))) {
            QString one = QStringLiteral("-");
            for (auto it = pairs.begin(); it != pairs.end(); ++it)
                if (it.key().startsWith(QLatin1String("fields[")))
                    one = it.key().mid(7, it.key().size() - 8) + QLatin1Char('=') + it.value();
            out << one;
        }
        return out;
    }

    std::shared_ptr<ui::View> tagged(int tag) const { return screen->view()->viewWithTag(tag); }

    std::shared_ptr<QOVAUserData> global;
    std::shared_ptr<Screen> screen;
};

TEST_F(ProfileEditingTest, OrdinaryPageShowsTheStoredValuesAndDefaults)
{
    open();
    EXPECT_EQ(screen->userNameTextField->text(), QStringLiteral("小鹿"));
    EXPECT_EQ(screen->userLocateTextField->text(), QStringLiteral("中国"));
    EXPECT_EQ(screen->userHomePage->text(), QStringLiteral("http://"));
    EXPECT_EQ(screen->homepageTitleLabel->text(), QStringLiteral("主页"));
    EXPECT_EQ(screen->userQQTextField->text(), QString());
    EXPECT_EQ(screen->userProfessionTextField->text(), QStringLiteral("设计师"));
    EXPECT_FALSE(screen->userStyleTextField);
    EXPECT_EQ(screen->section2->height(), 180);
    EXPECT_EQ(screen->userHeightTextField->text(), QStringLiteral("165"));
    EXPECT_FALSE(tagged(Screen::kHeightUnitTag)->isHidden());
    EXPECT_EQ(screen->userWeightTextField->text(), QString());
    EXPECT_TRUE(tagged(Screen::kWeightUnitTag)->isHidden());
    // Opening with female gender (2) stored sends nothing.
    EXPECT_TRUE(fieldsSent().isEmpty()) << "a stored female gender sends nothing";
}

// A birthday never given (0, as the service and the stored record keep it)
// shows as none, not as 1970-01-01, and nothing the user does short of
// choosing a date sends one.
TEST_F(ProfileEditingTest, AnUnsetBirthdayShowsAsNoneAndIsNotSentUntilChosen)
{
    // The sign sits in a label found by kZodiacTag. "None" means empty text, the placeholder and
    // an empty sign.
    open();
    const auto zodiac = std::dynamic_pointer_cast<ui::Label>(tagged(Screen::kZodiacTag));
    const auto showsNoBirthday = [&] {
        EXPECT_EQ(screen->userBirthdayTextField->text(), QString());
        EXPECT_EQ(screen->userBirthdayTextField->placeholder(), Screen::kBirthdayPlaceholder);
        EXPECT_EQ(zodiac->text(), QString());
    };
    showsNoBirthday();
    EXPECT_EQ(screen->birthdayPickerView->date().date(), QDate(1990, 1, 1)) << "the wheels start at a likely date";

    // Other fields saved; the birthday panel opened and cancelled, opened and left.
    edit(screen->userHeightTextField, QStringLiteral("160"));
    ASSERT_TRUE(screen->userBirthdayTextField->becomeFirstResponder());
    advance(1);
    screen->birthdayCancelPressed();
    advance(1);
    ASSERT_TRUE(screen->userBirthdayTextField->becomeFirstResponder());
    screen->userBirthdayTextField->resignFirstResponder();
    advance(1);
    // Only the height edit was sent. Cancelling or just leaving the birthday panel keeps the
    // stored 0.
    EXPECT_EQ(fieldsSent(), QStringList{"height=160"});
    EXPECT_EQ(user()->userBirthday, 0);
    showsNoBirthday();

    // Opened again on a stored birthday: its date and its sign.
    const qint64 given = QDateTime(QDate(1995, 6, 18), QTime(0, 0)).toSecsSinceEpoch();
    user()->userBirthday = given;
    open();
    EXPECT_EQ(screen->userBirthdayTextField->text(), QStringLiteral("1995年06月18日"));
    EXPECT_EQ(std::dynamic_pointer_cast<ui::Label>(tagged(Screen::kZodiacTag))->text(),
              QStringLiteral("%1座").arg(CommonUtils::getAstroWithDateInterval(int(given))));
    EXPECT_TRUE(fieldsSent().isEmpty());
}

// The header grows with the screen's width: on every screen the page
// scrolls far enough to show the birthday row, the last one, whole.
TEST_F(ProfileEditingTest, ThePageScrollsToItsLastRowOnEveryScreen)
{
    // A height of 0 means only the two lower bounds are checked. At 320×568, the shopkeeper's 765
    // is 45 more than 720, the same as section2 growing from 180 to 225.
    struct Case {
        double w, h;
        int userType;
        double height; // the content's height
    };
    for (const Case c : {Case{320, 568, 1, 720}, Case{320, 568, 16, 765}, Case{375, 667, 1, 0}, Case{414, 736, 1, 0},
                         Case{414, 736, 16, 0}}) {
        SCOPED_TRACE(QStringLiteral("%1x%2 type %3").arg(c.w).arg(c.h).arg(c.userType).toStdString());
        testsupport::ScreenSize size(c.w, c.h);
        global->userType = c.userType;
        open();
        const auto& scroll = *screen->userInfoScrollView;
        // The bottom of the birthday row, converted into the scroll view's content coordinates.
        const double lastRowBottom =
            screen->userBirthdayTextField->superview()->convertRectTo(screen->userBirthdayTextField->superview()->bounds(),
                                                                      screen->userInfoScrollView.get())
                .maxY();
        // The content must reach at least 15 points past that bottom, and be taller than the
        // scroll view so it can scroll.
        EXPECT_GE(scroll.contentSize().height, lastRowBottom + 15);
        EXPECT_GT(scroll.contentSize().height, scroll.height());
        if (c.height > 0)
            EXPECT_DOUBLE_EQ(scroll.contentSize().height, c.height);
    }
}

// A row's field takes a tap anywhere right of the row's title, on every
// width.
TEST_F(ProfileEditingTest, EveryRowsFieldTakesTapsAcrossTheRow)
{
    // Type 16 adds the style row, so all six fields exist.
    global->userType = 16; // with the style row
    for (const double width : {320.0, 375.0, 414.0}) {
        SCOPED_TRACE(width);
        testsupport::ScreenSize size(width, 667);
        open();
        const std::pair<const char*, std::shared_ptr<ui::TextField>> fields[] = {
            {"nickname", screen->userNameTextField}, {"region", screen->userLocateTextField},
            {"homepage", screen->userHomePage},      {"QQ", screen->userQQTextField},
            {"messaging id", screen->userProfessionTextField}, {"style", screen->userStyleTextField}};
        for (const auto& [name, field] : fields) {
            SCOPED_TRACE(name);
            ASSERT_TRUE(field);
            // The row's section, as wide as the screen.
            const auto section = field->superview();
            EXPECT_DOUBLE_EQ(section->width(), width);
            const ui::Rect frame = field->frame();
            EXPECT_DOUBLE_EQ(frame.height(), Screen::kRowHeight);
            // Tap points run from just past kFieldLeft to 20 points from the right edge. Each is
            // tried 3 points from the row's top, in the middle and 3 points from the bottom. Every
            // hit must land in the field or inside it.
            for (const double x : {Screen::kFieldLeft + 5, 120.0, 160.0, 250.0, 300.0, width - 20})
                for (const double dy : {3.0, Screen::kRowHeight / 2, Screen::kRowHeight - 3}) {
                    const auto hit = section->hitTest({x, frame.minY() + dy}, nullptr);
                    EXPECT_TRUE(hit && hit->isDescendantOf(field.get())) << "x " << x << ", " << dy << " into the row";
                }
        }
    }
}

// A shopkeeper gets a 225-point section2. The homepage title changes, and the profession field
// shows the global messaging id instead of the job.
TEST_F(ProfileEditingTest, ShopkeeperGetsFiveRowsAndTheMessagingId)
{
    global->userType = 16;
    user()->userHomePage = QStringLiteral("http://shop.taobao.com/x");
    open();
    EXPECT_EQ(screen->section2->height(), 225);
    EXPECT_GE(screen->userInfoScrollView->contentSize().height, 766);
    EXPECT_EQ(screen->homepageTitleLabel->text(), QStringLiteral("淘宝店"));
    EXPECT_EQ(screen->userProfessionTextField->text(), QStringLiteral("lu_wx"));
    ASSERT_TRUE(screen->userStyleTextField);
    EXPECT_EQ(screen->userStyleTextField->text(), QStringLiteral("甜美"));

    // The messaging-app id goes every time; an unchanged style never.
    edit(screen->userProfessionTextField, QStringLiteral("lu_wx"));
    edit(screen->userStyleTextField, QStringLiteral("甜美"));
    edit(screen->userStyleTextField, QStringLiteral("简约"));
    EXPECT_EQ(fieldsSent(), (QStringList{"weixin=lu_wx", "style=简约"}));
    EXPECT_EQ(global->userstyle, QStringLiteral("简约"));
}

// Pushes the screen directly instead of calling open(), which would clear the request that opening
// sends for a stored male gender.
TEST_F(ProfileEditingTest, StoredMaleGenderIsSentAgainOnOpen)
{
    user()->userGender = 1;
    screen = std::make_shared<Screen>();
    screens::directory().appShell.pushViewController(screen);
    advance(1);
    EXPECT_EQ(fieldsSent(), QStringList{"userSex=1"});
}

// Checks nickname length first, then asks the service, and saves only a free name. The cases fit a
// length where each Han character counts 2 and each Latin letter 1, allowed from 4 to 20. For
// example, nine Han characters plus "ab" make 18 + 2 = 20, which passes, while plus "abc" make 21,
// which is refused.
TEST_F(ProfileEditingTest, NicknameChecksLengthThenTheServiceThenSaves)
{
    struct Case {
        QString typed;
        QString checkReply; // empty: no check expected
        QStringList saved;
        QString shownAfter;
        QString tip;
    } cases[] = {
        {"鹿", {}, {}, "小鹿", Screen::kShortNickname},
        {"abc", {}, {}, "小鹿", Screen::kShortNickname},
        {"abcdefghijklmnopqrstuvwxyz", {}, {}, "小鹿", Screen::kLongNickname},
        {"abcdefghijklmnopqrstu", {}, {}, "小鹿", Screen::kLongNickname},
        {"一二三四五六七八九十一", {}, {}, "小鹿", Screen::kLongNickname},
        {"一二三四五六七八九abc", {}, {}, "小鹿", Screen::kLongNickname},
        {"abcdefghijklmnopqrst", R"({"result":0,"data":{"result":0}})", {"userNickname=abcdefghijklmnopqrst"}, "abcdefghijklmnopqrst", {}},
        {"一二三四五六七八九ab", R"({"result":0,"data":{"result":0}})", {"userNickname=一二三四五六七八九ab"}, "一二三四五六七八九ab", {}},
        {"一二三四五六七八九十", R"({"result":0,"data":{"result":0}})", {"userNickname=一二三四五六七八九十"}, "一二三四五六七八九十", {}},
        {"abcd", R"({"result":0,"data":{"result":0}})", {"userNickname=abcd"}, "abcd", {}},
        {"小白", R"({"result":1,"msg":{"message":"昵称检查失败"},"data":{}})", {}, "小鹿", "昵称检查失败"},
        {"小红", R"({"result":0,"data":{"result":1}})", {}, "小鹿", Screen::kNicknameTaken},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        user()->userNickname = QStringLiteral("小鹿");
        // Cases that expect a check install their own reply. The others keep the fixture's "free"
        // reply, which must go unused.
        if (!c.checkReply.isEmpty())
            reply(QStringLiteral("user.checkNickname"), c.checkReply.toUtf8());
        open();
        edit(screen->userNameTextField, c.typed);
        EXPECT_EQ(countSent(QStringLiteral("user.checkNickname")), c.checkReply.isEmpty() ? 0 : 1);
        // Anything refused leaves both the field and the record on "小鹿".
        EXPECT_EQ(fieldsSent(), c.saved);
        EXPECT_EQ(screen->userNameTextField->text(), c.shownAfter);
        EXPECT_EQ(user()->userNickname, c.shownAfter);
        if (!c.tip.isEmpty())
            EXPECT_TRUE(presenter->tips.contains(c.tip));
    }
}

// When the save itself is refused, the field and the record go back to the stored name and the
// service's message is shown.
TEST_F(ProfileEditingTest, RefusedNicknameSaveShowsTheStoredNameAgain)
{
    open();
    refuse(QStringLiteral("user.modifyInfo"), QStringLiteral("昵称含有敏感词"));
    edit(screen->userNameTextField, QStringLiteral("新名字"));
    EXPECT_EQ(fieldsSent(), QStringList{"userNickname=新名字"});
    EXPECT_EQ(screen->userNameTextField->text(), QStringLiteral("小鹿"));
    EXPECT_EQ(user()->userNickname, QStringLiteral("小鹿"));
    EXPECT_TRUE(presenter->tips.contains(QStringLiteral("昵称含有敏感词")));
}

// A nickname typed just before going back: the check's and the save's
// replies come after the screen was left and still save it, into the
// account that sent it only; a refusal is told where the user is.
TEST_F(ProfileEditingTest, ANicknameTypedJustBeforeBackIsSavedAndARefusalIsToldWhereTheUserIs)
{
    struct Case {
        const char* name;
        bool leave;        // back before the replies
        QString check;     // "user.checkNickname" reply
        QString refusal;   // the save's refusal (empty: accepted)
        bool otherAccount; // another account signs in before the check's reply
        QStringList saved;
        QString kept;      // the first account's stored nickname
        QString tip;       // shown in the window when the screen was left, else in its view
    };
    // A check reply that says the name is free.
    const QString free = R"({"result":0,"data":{"result":0}})";
    const Case cases[] = {
        {"accepted after back", true, free, {}, false, {"userNickname=新名字"}, "新名字", {}},
        {"taken after back", true, R"({"result":0,"data":{"result":1}})", {}, false, {}, "小鹿", Screen::kNicknameTaken},
        {"refused after back", true, free, "昵称含有敏感词", false, {"userNickname=新名字"}, "小鹿", "昵称含有敏感词"},
        {"refused on the open screen", false, free, "昵称含有敏感词", false, {"userNickname=新名字"}, "小鹿", "昵称含有敏感词"},
        {"another account signed in meanwhile", true, free, {}, true, {}, "小鹿", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case restores and saves the stored name, then sets or clears the save's refusal.
        user()->userNickname = QStringLiteral("小鹿");
        QOVAAccountStore::defaultStore()->saveChanges();
        reply(QStringLiteral("user.checkNickname"), c.check.toUtf8());
        if (c.refusal.isEmpty())
            overrides.remove(QStringLiteral("user.modifyInfo"));
        else
            refuse(QStringLiteral("user.modifyInfo"), c.refusal);
        open();
        // Tips and where they appear are recorded after opening. Holding keeps the check request
        // unanswered.
        auto tips = recordTipPlaces();
        transport->setHolding(true);
        ASSERT_TRUE(screen->userNameTextField->becomeFirstResponder());
        screen->userNameTextField->setText(QStringLiteral("新名字"));
        screen->userNameTextField->resignFirstResponder();
        // A tip for a screen already left is expected in the window; otherwise it is expected in
        // the screen's own view.
        const ui::View* place = app->window.get();
        if (c.leave) {
            screen->naviBarLeftPressed(*screen->naviBar->leftButton);
            // Ticks while keeping requests held, so the pop finishes before any reply.
            advanceHolding(1);
            std::weak_ptr<Screen> left = screen;
            screen.reset();
            // A weak pointer that has expired shows nothing keeps the screen alive while its
            // requests wait.
            ASSERT_TRUE(left.expired()) << "the screen is gone before the replies";
        } else {
            place = screen->view().get();
        }
        // Account 501 signs in before the replies. The save must then neither be sent nor touch
        // either account's name.
        if (c.otherAccount)
            switchAccount(501);
        transport->setHolding(false);
        transport->releaseAll();
        advance(1);
        EXPECT_EQ(fieldsSent(), c.saved);
        // The record saved for account 500, the account that typed the name.
        const auto first = QOVAInMemoryAccountStore::savedUserInfo(500);
        ASSERT_TRUE(first);
        EXPECT_EQ(first->userNickname, c.kept);
        if (c.otherAccount)
            EXPECT_NE(user()->userNickname, QStringLiteral("新名字")) << "nothing written into the other account";
        if (c.tip.isEmpty()) {
            EXPECT_TRUE(tips->places.isEmpty());
        } else {
            ASSERT_EQ(tips->places.size(), 1);
            // Exactly one tip, with the expected text, placed in the window or the view chosen
            // above.
            EXPECT_EQ(tips->places.front(), std::make_pair(c.tip, place));
        }
        // Switches back to account 500 and pops the screen if it is still open, so the next case
        // starts the same way.
        if (c.otherAccount)
            switchAccount(500);
        if (screen) {
            screen->naviBarLeftPressed(*screen->naviBar->leftButton);
            advance(1);
        }
    }
}

// Shows which homepage texts are sent, with what prefix, and which are refused with kBadHomepage.
// The field keeps whatever was typed.
TEST_F(ProfileEditingTest, HomepageRulesAndWhatIsSent)
{
    struct Case {
        QString stored;
        QString typed;
        QStringList sentFields;
        bool rejected;
    } cases[] = {
        // Shown "http://" while nothing is stored: leaving it sends "" (no field).
        {"", "http://", {"-"}, false},
        {"", "", {}, false},
        {"", "www.example.cn", {"homepage=http://www.example.cn"}, false},
        {"", "https://shop.tmall.com/a_b-c", {"homepage=https://shop.tmall.com/a_b-c"}, false},
        {"", "http://店铺.中国/首页", {"homepage=http://店铺.中国/首页"}, false},
        {"", "nodots", {}, true},
        {"", "http://a b.com", {}, true},
        {"", "javascript:alert(1)", {}, true},
        {"http://www.example.cn", "http://www.example.cn", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        user()->userHomePage = c.stored;
        open();
        edit(screen->userHomePage, c.typed);
        EXPECT_EQ(fieldsSent(), c.sentFields);
        EXPECT_EQ(presenter->tips.contains(Screen::kBadHomepage), c.rejected);
        EXPECT_EQ(screen->userHomePage->text(), c.typed) << "the field keeps what was typed";
    }
}

TEST_F(ProfileEditingTest, HomepageCheckIsLinearOnLongText)
{
    // A long run of word characters with no separator: the backtracking
    // pattern takes exponential time on it; the check must answer at once.
    const QString longText = QString(5000, u'a') + QLatin1Char('!');
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(Screen::isValidUrl(longText));
    EXPECT_TRUE(Screen::isValidUrl(QString(5000, u'a') + QStringLiteral(".cn")));
    EXPECT_FALSE(Screen::isValidUrl(QStringLiteral("https://")));
    EXPECT_TRUE(Screen::isValidUrl(QStringLiteral("a|b")));
    open();
    edit(screen->userHomePage, QString(5000, u'a') + QStringLiteral(".cn"));
    ASSERT_EQ(fieldsSent().size(), 1);
    EXPECT_TRUE(fieldsSent().front().startsWith(QStringLiteral("homepage=http://aaaa")));
}

TEST_F(ProfileEditingTest, QQJobHeightAndWeight)
{
    open();
    // QQ: sent when it differs from the stored one, as a 64-bit number.
    edit(screen->userQQTextField, QString());
    edit(screen->userQQTextField, QStringLiteral("9876543210123"));
    EXPECT_EQ(user()->userQQ, 9876543210123);
    edit(screen->userQQTextField, QString());
    EXPECT_EQ(fieldsSent(), (QStringList{"qq=9876543210123", "qq=0"}));
    transport->clearRequests();

    // Job: unchanged sends nothing; emptied becomes " " and is sent.
    edit(screen->userProfessionTextField, QStringLiteral("设计师"));
    // An emptied job is replaced by a single space in the field, the record and the request.
    edit(screen->userProfessionTextField, QString());
    EXPECT_EQ(screen->userProfessionTextField->text(), QStringLiteral(" "));
    EXPECT_EQ(fieldsSent(), QStringList{"job= "});
    EXPECT_EQ(user()->userJob, QStringLiteral(" "));
    transport->clearRequests();

    // Height and weight go every time; 255 is kept, 256 is refused.
    edit(screen->userHeightTextField, QStringLiteral("165"));
    edit(screen->userHeightTextField, QStringLiteral("255"));
    edit(screen->userHeightTextField, QStringLiteral("256"));
    EXPECT_EQ(presenter->alerts, QStringList{Screen::kBadHeight});
    EXPECT_EQ(screen->userHeightTextField->text(), QStringLiteral("255")) << "the stored value comes back";
    EXPECT_EQ(user()->userHeight, 255);
    // A weight of 300 is dropped: the field goes empty and its unit stays hidden.
    edit(screen->userWeightTextField, QStringLiteral("300"));
    EXPECT_EQ(screen->userWeightTextField->text(), QString());
    EXPECT_TRUE(tagged(Screen::kWeightUnitTag)->isHidden());
    edit(screen->userWeightTextField, QStringLiteral("48"));
    EXPECT_FALSE(tagged(Screen::kWeightUnitTag)->isHidden());
    // An emptied height is sent as 0 and hides the unit.
    edit(screen->userHeightTextField, QString());
    EXPECT_TRUE(tagged(Screen::kHeightUnitTag)->isHidden());
    EXPECT_EQ(fieldsSent(), (QStringList{"height=165", "height=255", "weight=48", "height=0"}));
    EXPECT_EQ(user()->userWeight, 48);
    EXPECT_EQ(user()->userHeight, 0);
}

// Worked numbers: from 667 to 480, the nickname's target rises by 90 and the birthday and weight
// targets by 70. A shopkeeper adds 45 to the birthday and weight targets but not to the
// nickname's.
TEST_F(ProfileEditingTest, ScrollTargetsFollowTheScreenHeightAndShopkeeperRow)
{
    struct Case {
        double height;
        int type;
        int nickname, birthday, weight;
    } cases[] = {{480, 1, 240, 700, 560}, {667, 1, 150, 630, 490}, {667, 16, 150, 675, 535}, {480, 16, 240, 745, 605}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        device::Info info;
        info.screenHeight = c.height;
        device::setInfo(info);
        global->userType = c.type;
        open();
        EXPECT_EQ(screen->scrollTargetFor(*screen->userNameTextField), c.nickname);
        EXPECT_EQ(screen->scrollTargetFor(*screen->userBirthdayTextField), c.birthday);
        EXPECT_EQ(screen->scrollTargetFor(*screen->userWeightTextField), c.weight);
    }
    // A default Info puts back the normal screen before checking behaviour while editing.
    device::setInfo(device::Info());
    open();
    ASSERT_TRUE(screen->userNameTextField->becomeFirstResponder());
    // The scroll view refuses touches while a field is being edited and takes them again once
    // editing ends.
    EXPECT_FALSE(screen->userInfoScrollView->isUserInteractionEnabled()) << "no touches while editing";
    advance(1);
    EXPECT_DOUBLE_EQ(screen->userInfoScrollView->contentOffset().y, 0);
    screen->userNameTextField->resignFirstResponder();
    EXPECT_TRUE(screen->userInfoScrollView->isUserInteractionEnabled());
}

TEST_F(ProfileEditingTest, BirthdayGoesOnlyWhenChangedAndRegionAlways)
{
    open();
    // The picker starts at 1990-01-01, which differs from the stored 0, so the first press sends
    // and stores those seconds. The second press changes nothing and sends nothing.
    screen->birthdaySurelPressed(); // 1990-01-01 differs from 0: sent
    const qint64 chosen = QDateTime(QDate(1990, 1, 1), QTime(0, 0)).toSecsSinceEpoch();
    advance(1);
    EXPECT_EQ(user()->userBirthday, chosen);
    EXPECT_EQ(screen->userBirthdayTextField->text(), QStringLiteral("1990年01月01日"));
    screen->birthdaySurelPressed(); // unchanged
    advance(1);
    EXPECT_EQ(fieldsSent(), QStringList{QStringLiteral("userBirth=%1").arg(chosen)});
    transport->clearRequests();

    // The region is sent every time, even when unchanged. A "直辖市" province sends the city alone;
    // any other sends "province city".
    screen->locateView->setLocate({{}, QStringLiteral("直辖市"), QStringLiteral("上海")});
    screen->chooseLocate();
    advance(1);
    screen->chooseLocate();
    advance(1);
    screen->locateView->setLocate({{}, QStringLiteral("浙江"), QStringLiteral("杭州")});
    screen->chooseLocate();
    advance(1);
    EXPECT_EQ(fieldsSent(), (QStringList{"location=上海", "location=上海", "location=浙江 杭州"}));
    EXPECT_EQ(user()->userLocation, QStringLiteral("浙江 杭州"));
}

TEST_F(ProfileEditingTest, PictureRoadUploadsAndARefusalPutsBackThePicture)
{
    std::function<void(const ui::Image&)> picked;
    // The picker hook keeps the completion callback, so the test can hand over an image as if it
    // had been chosen.
    screens::directory().uiKit.imagePicker.fill(
        [&](int, std::function<void(const ui::Image&)> p, std::function<void()>) -> screens::Screen {
            picked = std::move(p);
            return std::make_shared<ui::ViewController>();
        });
    const QByteArray before = QByteArrayLiteral("old-avatar");
    user()->userHeadPic = before;
    open();
    screen->settingPic(*screen->avatarButton);
    ASSERT_TRUE(screen->pictureSheet);
    EXPECT_EQ(screen->pictureSheet->title(), QStringLiteral("请选择头像来源"));
    // The library button is found by its title, so the sheet's button order doesn't matter. When
    // no title matches, the index ends at numberOfButtons.
    int library = 0;
    while (library < screen->pictureSheet->numberOfButtons()
           && screen->pictureSheet->buttonTitleAtIndex(library) != QStringLiteral("从相册选取"))
        ++library;
    screen->clickedButtonAtIndex(*screen->pictureSheet, library);
    advance(1);
    ASSERT_TRUE(picked);
    picked(ui::Image::fromColor(ui::Color::rgb255(200, 10, 10), {40, 40}));
    advance(1);
    refuse(QStringLiteral("user.modifyInfo"), QStringLiteral("上传失败"));
    transport->setHolding(true);
    // With the upload held, the new picture is stored at once and the avatar-changed flag is set.
    // Exactly one request carries a "file:userAvatar" part.
    screen->passImageValue(ui::Image::fromColor(ui::Color::rgb255(200, 10, 10), {40, 40}));
    EXPECT_NE(user()->userHeadPic, before) << "kept at once";
    EXPECT_TRUE(QOVAGlobalInstance::sharedInstance()->userInfoChanged & QOVAGlobalInstance::ChangedAvatar);
    ASSERT_EQ(transport->requests().size(), 1);
    EXPECT_TRUE(accounttest::partNames(transport->requests().front()).contains(QStringLiteral("file:userAvatar")));
    transport->releaseAll();
    advance(1);
    // The refusal puts back the picture that was stored before.
    EXPECT_EQ(user()->userHeadPic, before);
    EXPECT_TRUE(presenter->tips.contains(QStringLiteral("上传失败")));
}

// The record is changed while the signature editor is on top. Popping it must make the page read
// the signature again.
TEST_F(ProfileEditingTest, SignatureIsReadAgainAfterTheEditor)
{
    user()->userSignature = QStringLiteral("旧的");
    open();
    EXPECT_EQ(screen->userSignatureContent->text(), QStringLiteral("旧的"));
    screen->gotoModifyUserSignature();
    advance(1);
    user()->userSignature = QStringLiteral("新的");
    auto stack = std::dynamic_pointer_cast<ui::NavigationController>(app->window->rootViewController());
    ASSERT_TRUE(std::dynamic_pointer_cast<ModifyUserSignatureViewController>(stack->topViewController()));
    stack->popViewControllerAnimated(false);
    advance(1);
    EXPECT_EQ(screen->userSignatureContent->text(), QStringLiteral("新的"));
}

// Photographs the ordinary page, the shopkeeper page, and the shopkeeper page with the birthday
// panel open.
TEST_F(ProfileEditingTest, RendersForALook)
{
    user()->userSignature = QStringLiteral("每天都要美美的");
    user()->userBirthday = QDateTime(QDate(1995, 6, 18), QTime(0, 0)).toSecsSinceEpoch();
    open();
    testsupport::expectLooksRight(*app->window, "account_profile.png");
    global->userType = 16;
    open();
    testsupport::expectLooksRight(*app->window, "account_profile_shopkeeper.png");
    ASSERT_TRUE(screen->userBirthdayTextField->becomeFirstResponder());
    advance(1);
    testsupport::expectLooksRight(*app->window, "account_profile_birthday.png");
}

} // namespace
