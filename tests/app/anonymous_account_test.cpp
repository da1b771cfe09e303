/*
 * Tests the app delegate's anonymous account path from launch onward, with scripted replies for
 * every network call. First launch registers an anonymous user, saves its id and session in user
 * defaults and in the account store, and then starts the main tab bar. A failed registration shows
 * the transition screen in its failure state; the failure flag, the screen's retry button and
 * application activations drive later attempts, with at most one attempt in flight at a time.
 * Further tests cover the name stem taken from the device name, marking old accounts as
 * registered, and the switch to the main tab bar when the anonymous login-done notification is
 * posted.
 */
#include "tests/app/app_test_support.h"

#include "app/TransitionViewController.h"

#include "api/QOVAAccountStore.h"
#include "core/QOVAGlobalInstance.h"
#include "core/QOVAUserData.h"
#include "platform/views/button.h"

namespace {

using apptest::AppTest;

class AnonymousAccountTest : public AppTest {
protected:
    // Null whenever the root screen is not a transition screen, so ASSERT_TRUE(transition()) also
    // checks which screen is showing.
    std::shared_ptr<TransitionViewController> transition() const
    {
        return std::dynamic_pointer_cast<TransitionViewController>(rootScreen());
    }

    // Reads one field of a request's multipart body: the text after the field's header and blank
    // line, up to the next carriage return. It returns an empty string if the field is missing.
    QString sentValue(int requestIndex, const QString& name) const
    {
        const QString body = QString::fromUtf8(transport->requests().at(requestIndex).body);
        const QRegularExpression field(QStringLiteral("name=\"%1\"\\r\\n\\r\\n([^\\r]*)").arg(name));
        return field.match(body).captured(1);
    }
};

TEST_F(AnonymousAccountTest, FirstLaunchRegistersAndStartsTheMainTabBar)
{
    app->didFinishLaunchingWithOptions();
    ASSERT_TRUE(transition());
    runUntilIdle();

    // The register request is the first one sent, which is why the fields below are read from
    // request 0.
    ASSERT_EQ(countSent("user.register"), 1);
    EXPECT_EQ(sentValue(0, "userPassword"), QStringLiteral("740958"));
    // The nickname is QOVA_ani plus four digits; the email is one to four digits, forty hex
    // characters and the fixed domain.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^QOVA_ani\\d{4}$")).match(sentValue(0, "userNickname")).hasMatch())
        << sentValue(0, "userNickname").toStdString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{1,4}[0-9a-f]{40}@anonymous\\.test$"))
                    .match(sentValue(0, "userEmail")).hasMatch())
        << sentValue(0, "userEmail").toStdString();

    // The account is kept as the anonymous one and the main tab bar runs.
    auto& defaults = base::UserDefaults::standard();
    EXPECT_TRUE(defaults.boolForKey(QOVAAppDelegate::kAnonymousHappenedKey));
    EXPECT_FALSE(defaults.contains(QOVAAppDelegate::kAnonymousFailedKey));
    EXPECT_EQ(defaults.stringForKey(QOVAAppDelegate::kAnonymousUserIdKey), QStringLiteral("500"));
    EXPECT_EQ(defaults.stringForKey(QOVAAppDelegate::kAnonymousSessionKey), QStringLiteral("s-anon-500"));
    auto saved = QOVAInMemoryAccountStore::savedUserInfo(500);
    ASSERT_TRUE(saved);
    EXPECT_FALSE(saved->isRegistered());
    EXPECT_TRUE(std::dynamic_pointer_cast<MainTabViewController>(rootScreen()));
    EXPECT_EQ(countSent("user.init"), 1);
    EXPECT_EQ(countSent("notify.getUnreadCount"), 1);
    EXPECT_TRUE(app->noticeTimer());
}

TEST_F(AnonymousAccountTest, FailureShowsTheFailureScreenAndItsRetryRegisters)
{
    failMethod("user.register");
    app->didFinishLaunchingWithOptions();
    runUntilIdle();
    ASSERT_TRUE(transition());
    EXPECT_EQ(transition()->transitionType(), TransitionViewController::Failure);
    EXPECT_TRUE(base::UserDefaults::standard().boolForKey(QOVAAppDelegate::kAnonymousFailedKey));
    EXPECT_FALSE(app->mainTabViewController);

    // A failed retry keeps the failure screen.
    auto failure = transition();
    // The view is loaded before retry because the checks below use retryButton.
    failure->view();
    failure->retry();
    runUntilIdle();
    EXPECT_EQ(countSent("user.register"), 2);
    EXPECT_EQ(transition(), failure);
    EXPECT_TRUE(failure->retryButton->isEnabled());

    // A successful one starts the main tab bar.
    overrides.clear();
    // This retry goes through the button's touch event, which shows the button is wired to the
    // retry.
    failure->retryButton->sendActions(ui::ControlEvent::TouchUpInside);
    runUntilIdle();
    EXPECT_EQ(countSent("user.register"), 3);
    EXPECT_TRUE(std::dynamic_pointer_cast<MainTabViewController>(rootScreen()));
    EXPECT_FALSE(base::UserDefaults::standard().contains(QOVAAppDelegate::kAnonymousFailedKey));
}

TEST_F(AnonymousAccountTest, FailedRegistrationIsRetriedOncePerActivation)
{
    // With the failure flag already set, launch sends nothing and shows the waiting screen.
    base::UserDefaults::standard().setBool(QOVAAppDelegate::kAnonymousFailedKey, true);
    failMethod("user.register");
    app->didFinishLaunchingWithOptions();
    runUntilIdle();
    EXPECT_EQ(countSent("user.register"), 0);
    ASSERT_TRUE(transition()); // the waiting screen, not an empty window

    // Each activation sends it once; an activation while one is on its way
    // sends nothing more.
    transport->setHolding(true);
    app->applicationDidBecomeActive();
    app->applicationDidBecomeActive();
    EXPECT_EQ(countSent("user.register"), 1);
    EXPECT_EQ(transition()->transitionType(), TransitionViewController::Waiting);
    transport->releaseAll();
    runUntilIdle();
    EXPECT_EQ(transition()->transitionType(), TransitionViewController::Failure);
    advance(60);
    EXPECT_EQ(countSent("user.register"), 1); // a failure does not retry by itself

    // The failure screen's retry on its way counts for the activation too.
    transition()->retry();
    app->applicationDidBecomeActive();
    transport->releaseAll();
    runUntilIdle();
    EXPECT_EQ(countSent("user.register"), 2);

    transport->setHolding(false);
    // With no overrides left, the next activation succeeds: 3 requests and the main tab bar.
    overrides.clear();
    app->applicationDidBecomeActive();
    runUntilIdle();
    EXPECT_EQ(countSent("user.register"), 3);
    EXPECT_TRUE(std::dynamic_pointer_cast<MainTabViewController>(rootScreen()));

    // Without a failure an activation registers nothing.
    app->applicationDidBecomeActive();
    runUntilIdle();
    EXPECT_EQ(countSent("user.register"), 3);
}

TEST_F(AnonymousAccountTest, UserNameComesFromTheDeviceName)
{
    const QString id = QStringLiteral("0123456789abcdef0123456789abcdef01234567");
    // From the table: the possessive is cut ("Anna's iPhone" gives "Anna", and "James" gives
    // "Jame"), while a curly apostrophe is kept. A quoted name gives the text inside the quotes,
    // long names are cut to 12 characters, and generic or empty names fall back to the first 12
    // characters of the id.
    struct Case {
        QString deviceName;
        QString stem;
    } cases[] = {
        {QStringLiteral("Anna's iPhone"), QStringLiteral("Anna")},
        {QStringLiteral("Anna\u2019s iPhone"), QStringLiteral("Anna\u2019")},
        {QStringLiteral("James"), QStringLiteral("Jame")},
        {QStringLiteral("iPhone"), id.left(12)},
        {QStringLiteral("Admin's iPad"), id.left(12)},
        {QStringLiteral("apple"), id.left(12)},
        {QStringLiteral("'s iPhone"), id.left(12)},
        {QStringLiteral("abcdefghijklmnopqrst"), QStringLiteral("abcdefghijkl")},
        {QStringLiteral("iPod \u201CLily\u201D"), QStringLiteral("Lily")},
        {QString(), id.left(12)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QOVAAppDelegate::anonymousNameStem(c.deviceName, id), c.stem)
            << c.deviceName.toStdString();

    // The device name feeds getDeviceAnonyName, giving the stem, then "_ani", then four digits.
    device::Info info;
    info.name = QStringLiteral("Anna's iPhone");
    device::setInfo(info);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Anna_ani\\d{4}$")).match(QOVAAppDelegate::getDeviceAnonyName()).hasMatch());
}

TEST_F(AnonymousAccountTest, OldAccountsAreMarkedRegisteredOnce)
{
    // Signing in with no anonymous id stored means launch marks the saved account as registered.
    signIn();
    app->didFinishLaunchingWithOptions();
    runUntilIdle();
    auto saved = QOVAInMemoryAccountStore::savedUserInfo(500);
    ASSERT_TRUE(saved);
    EXPECT_TRUE(saved->isRegistered());

    // With an anonymous id stored nothing changes.
    QOVAInMemoryAccountStore::forgetAll();
    QOVAAccountStore::emptyDefaultStore();
    // With an anonymous id stored, makeOldUserRegisterred saves no account at all.
    base::UserDefaults::standard().setString(QOVAAppDelegate::kAnonymousUserIdKey, QStringLiteral("500"));
    app->makeOldUserRegisterred();
    EXPECT_FALSE(QOVAInMemoryAccountStore::savedUserInfo(500));
}

TEST_F(AnonymousAccountTest, EndOfTheAnonymousSessionShowsTheMainTabBar)
{
    // The anonymous flag makes launch show the login navigation instead of registering again.
    base::UserDefaults::standard().setBool(QOVAAppDelegate::kAnonymousHappenedKey, true);
    base::UserDefaults::standard().setObject(QOVAAppDelegate::kCustomSuitTagsKey, QVariantList{QStringLiteral("通勤")});
    app->didFinishLaunchingWithOptions();
    runUntilIdle();
    ASSERT_TRUE(app->loginNaviController);

    signIn();
    // What the sign-in stored of the account.
    auto store = QOVAAccountStore::defaultStore();
    store->userInfo()->userId = 500;
    // The emoji nickname and the address must reach the global user unchanged.
    store->userInfo()->userNickname = QStringLiteral("钱😀🎉");
    store->userInfo()->userHeadPicUrl = QStringLiteral("http://127.0.0.1:8080/img/a/500.jpg");
    base::NotificationCenter::defaultCenter().post(QOVAAppDelegate::kAnonymousLoginDone);
    runUntilIdle();
    EXPECT_TRUE(std::dynamic_pointer_cast<MainTabViewController>(rootScreen()));
    EXPECT_FALSE(app->loginNaviController);
    EXPECT_FALSE(base::UserDefaults::standard().contains(QOVAAppDelegate::kCustomSuitTagsKey));
    EXPECT_TRUE(QOVAGlobalInstance::sharedInstance()->isAnonymousReLogged);
    // The account signed in is the user at once, whichever tab shows.
    auto user = QOVAGlobalInstance::sharedInstance()->userData();
    ASSERT_TRUE(user);
    EXPECT_EQ(user->userId, 500);
    EXPECT_EQ(user->userNickname, QStringLiteral("钱😀🎉"));
    EXPECT_EQ(user->userHeadPicUrl, QStringLiteral("http://127.0.0.1:8080/img/a/500.jpg"));
    const int asked = countSent("notify.getUnreadCount");
    advance(60);
    EXPECT_EQ(countSent("notify.getUnreadCount"), asked + 1); // one poll timer

    // Observed once: a second post does nothing.
    base::NotificationCenter::defaultCenter().post(QOVAAppDelegate::kAnonymousLoginDone);
    runUntilIdle();
    EXPECT_EQ(countSent("notify.getUnreadCount"), asked + 1);
}

} // namespace
