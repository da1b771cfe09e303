// The account as a new user makes and uses it, with the app's own screens
// against the demo shop: the registration form makes a real account (from
// the anonymous one, or afresh) that signs in again by its mail on the mail
// log-in, with the birthday it was given shown by the profile editor; a
// person followed from "找到你感兴趣的人" is in "我关注的"; an outfit
// published with the publish form is in "我发布的搭配", which holds the
// user's own outfits only.

#include "tests/road/road_support.h"

#include "account/ExistedMailLoginViewController.h"
#include "account/NewModifyUserInfoViewController.h"
#include "account/RegisterAddInfoViewController.h"
#include "community/people/InterestedPersonsViewController.h"
#include "community/people/PeopleCells.h"
#include "outfits/detail/DiaryInfoViewController.h"
#include "outfits/detail/OutfitDetailInstall.h"
#include "profile/DiaryViewController.h"
#include "profile/FollowedOrFansListViewController.h"

#include "app/QOVAAppDelegate.h"
#include "core/QOVASuitData.h"
#include "core/QOVAUserData.h"
#include "platform/base/notification_center.h"
#include "platform/base/user_defaults.h"
#include "platform/net/reachability.h"
#include "platform/views/button.h"
#include "platform/views/picker_view.h"
#include "platform/views/label.h"
#include "platform/views/text_field.h"
#include "ui/NaviBarView.h"
#include "ui/QOVAFollowButton.h"
#include "ui/QOVAPlaceholderTextView.h"
#include "ui/TouchAbleTableView.h"
#include "tests/support/qt_printers.h"

#include <QImage>
#include <QSqlQuery>

#include <gtest/gtest.h>

namespace {

class AccountRoadTest : public roadtest::RoadTest {
protected:
    void SetUp() override
    {
        RoadTest::SetUp();
        if (HasFatalFailure())
            return;
        net::setSystemReachability(net::ReachabilityStatus::ViaWiFi);
        base::NotificationCenter::defaultCenter().addObserver(
            QOVAAppDelegate::kAnonymousLoginDone, [this](const base::Notification&) { ++signedIn; }, this);
        show(std::make_shared<QOVAViewController>());
    }
    void TearDown() override
    {
        base::NotificationCenter::defaultCenter().removeObservers(this);
        RoadTest::TearDown();
    }

    // The anonymous account of a first start, recorded as the app delegate
    // records it.
    void startAnonymously()
    {
        std::optional<net::Error> failure;
        QOVADotNetAPIManager::registerWithMail(QStringLiteral("1234device@anonymous.example.test"), QOVAAppDelegate::kAnonymousPassword,
                                               QStringLiteral("演示机_ani0001"), 0, ui::Image(), ui::Image(), true,
                                               [&](const QVariantMap&, const std::optional<net::Error>& error) { failure = error; });
        settle();
        ASSERT_FALSE(failure) << failure->message.toStdString();
        auto store = QOVAAccountStore::defaultStore();
        store->userInfo()->userFlags &= ~qint64(UserInfo::Registered);
        store->saveChanges();
        auto& defaults = base::UserDefaults::standard();
        defaults.setString(QOVAAppDelegate::kAnonymousUserIdKey, QString::number(store->userInfo()->userId));
        defaults.setString(QOVAAppDelegate::kAnonymousSessionKey, store->userInfo()->session);
    }
    // Fills the registration form and confirms it.
    void registerWith(const QString& mail, const QString& nickname, const QString& password, const QDate& birthday)
    {
        auto form = std::make_shared<RegisterAddInfoViewController>(ui::Image(), ui::Image());
        nav->pushViewController(form, false);
        settle();
        form->userEmailTextField->setText(mail);
        form->userNicknameTextField->setText(nickname);
        form->userPasswordTextField->setText(password);
        form->birthdayDatePicker->setDate(QDateTime(birthday, QTime(0, 0)));
        form->birthdayConfirmPressed();
        presenter->tips.clear();
        tap(*form->naviBar->rightButton);
        nav->popToRootViewControllerAnimated(false);
        settle();
    }
    // Signs in on the mail log-in as the user types it.
    void signInByMail(const QString& name, const QString& password)
    {
        auto login = std::make_shared<ExistedMailLoginViewController>();
        nav->pushViewController(login, false);
        settle();
        login->userEmailTextField.lock()->setText(name);
        login->userPasswordTextField.lock()->setText(password);
        presenter->tips.clear();
        tap(*login->loginButton);
        nav->popToRootViewControllerAnimated(false);
        settle();
    }
    template <class Screen>
    std::shared_ptr<Screen> open(const std::shared_ptr<Screen>& screen)
    {
        nav->pushViewController(screen, false);
        settle();
        return screen;
    }
    qint64 me() const { return QOVAAccountStore::defaultStore()->userInfo()->userId; }

    int signedIn = 0; // "ANONYMOUS_LOGIN_DONE" posted
};

TEST_F(AccountRoadTest, ARegisteredAccountSignsInAgainByItsMailAndTheProfileEditorShowsItsBirthday)
{
    startAnonymously();
    const struct {
        const char* what;
        QString mail, nickname;
        QDate birthday;
    } roads[] = {
        // A new device has its anonymous account: registration turns it into the real one.
        {"the anonymous account registered", "newbie1@example.test", QStringLiteral("新人一号"), QDate(1990, 1, 4)},
        // After a log-out no anonymous account is left: a new account is made.
        {"registered afresh", "newbie2@example.test", QStringLiteral("新人二号"), QDate(1988, 11, 23)},
    };
    for (const auto& road : roads) {
        SCOPED_TRACE(road.what);
        const int before = signedIn;
        registerWith(road.mail, road.nickname, QStringLiteral("secret-1"), road.birthday);
        ASSERT_EQ(signedIn, before + 1) << presenter->tips.join(u',').toStdString();
        const qint64 account = me();
        ASSERT_NE(account, 0);
        EXPECT_TRUE(QOVAAccountStore::defaultStore()->userInfo()->isRegistered());

        QOVADotNetAPIManager::logoutWithBlock({});
        settle();
        ASSERT_EQ(me(), 0) << "signed out";

        signInByMail(road.mail, QStringLiteral("secret-1"));
        ASSERT_EQ(signedIn, before + 2) << "signed in by mail: " << presenter->tips.join(u',').toStdString();
        EXPECT_EQ(me(), account);
        EXPECT_EQ(QOVAAccountStore::defaultStore()->userInfo()->userEmail, road.mail);

        auto editor = open(std::make_shared<NewModifyUserInfoViewController>());
        EXPECT_EQ(editor->userBirthdayTextField->text(), road.birthday.toString(QStringLiteral("yyyy年MM月dd日")));
        EXPECT_EQ(editor->userNameTextField->text(), road.nickname);
        nav->popToRootViewControllerAnimated(false);
        settle();
        QOVADotNetAPIManager::logoutWithBlock({});
        settle();
    }
}

TEST_F(AccountRoadTest, APersonFollowedFromTheRecommendedPeopleIsInTheFollowedList)
{
    signIn();
    auto people = open(std::make_shared<InterestedPersonsViewController>());
    auto table = people->interestedTableView();
    ASSERT_TRUE(table);
    ASSERT_GT(table->numberOfRowsInSection(3), 0) << "recommended people";
    auto card = std::dynamic_pointer_cast<QOVAFindInterestCell>(table->cellForRowAtIndexPath({3, 0}));
    ASSERT_TRUE(card);
    const QString name = card->nameLabel->text();
    presenter->tips.clear();
    tap(*card->followButton);
    // The list is drawn again with the person as the service counts them now.
    card = std::dynamic_pointer_cast<QOVAFindInterestCell>(table->cellForRowAtIndexPath({3, 0}));
    ASSERT_TRUE(card);
    EXPECT_EQ(card->nameLabel->text(), name);
    EXPECT_EQ(card->followButton->currentTitle(), QStringLiteral("取消关注")) << presenter->tips.join(u',').toStdString();

    // A theme's author, followed as the theme's follow button does.
    std::optional<net::Error> failure = net::Error{};
    QOVADotNetAPIManager::followWithUserId(9101, [&](const QVariantMap&, const std::optional<net::Error>& error) { failure = error; });
    settle();
    EXPECT_FALSE(failure) << failure->message.toStdString();

    auto followed = std::make_shared<FollowedOrFansListViewController>();
    followed->listType = 0;
    followed->userId = me();
    open(followed);
    EXPECT_EQ(followed->title(), QStringLiteral("我关注的"));
    QStringList names;
    for (const auto& person : followed->userListArray)
        names << person->userNickname;
    names.sort();
    QStringList expected{name, QStringLiteral("搭配师安娜")};
    expected.sort();
    EXPECT_EQ(names, expected);
}

TEST_F(AccountRoadTest, APublishedOutfitIsInMyOutfitsWhichHoldOnlyTheUsersOwn)
{
    installOutfitDetail();
    signIn();
    QImage photo(600, 700, QImage::Format_RGB32);
    photo.fill(QColor(200, 120, 160));
    auto form = std::dynamic_pointer_cast<DiaryInfoViewController>(
        screens::directory().outfitDetail.diaryInfo(ui::Image::fromQImage(photo), 0, 0, false, QString()));
    ASSERT_TRUE(form);
    open(form);
    form->textView.lock()->setText(QStringLiteral("周末的碎花裙"));
    tap(*form->navBar.lock()->rightButton);
    const qint64 published = form->suitData()->suitId;
    ASSERT_GT(published, 0) << presenter->tips.join(u',').toStdString();
    nav->popToRootViewControllerAnimated(false);
    settle();

    QList<qint64> own;
    QSqlQuery rows = shop.store().run(QStringLiteral("SELECT id FROM suits WHERE owner_id = ? ORDER BY created DESC, id DESC"), {me()});
    while (rows.next())
        own << rows.value(0).toLongLong();
    ASSERT_TRUE(own.contains(published));

    auto diary = std::make_shared<DiaryViewController>(0);
    diary->isDiary = true;
    open(diary);
    QList<qint64> listed;
    for (const auto& item : diary->dataSource->listArray())
        if (auto suit = std::dynamic_pointer_cast<QOVASuitData>(item))
            listed << suit->suitId;
    EXPECT_EQ(listed, own) << "我发布的搭配";
}

} // namespace
