/*
 * Tests the account and session operations of the service manager: log-in, registration, social
 * sign-in, log-out, expiry of a session, profile fetches and the merge of a remembered anonymous
 * account into a new one. Each test drives an operation against the scripted transport of the
 * table fixture, answers it by method from the recorded fixtures or from bodies given inline, then
 * checks the parameters sent, the defaults keys, the in-memory account store, the signed-in id and
 * the global flags. SetUp wipes the anonymous keys, the account stores, the signed-in id, the
 * device token and the log-in flag, and installs account hooks that return fixed device
 * identifiers and record badge numbers. TearDown undoes the hooks and the store state, so that no
 * test sees another's account.
 */
#include "api/QOVAAccountStore.h"
#include "core/QOVAUserData.h"
#include "core/SignedInUser.h"
#include "tests/api/service_table.h"

#include <QCoreApplication>
#include <QImage>

namespace {

using Manager = QOVADotNetAPIManager;
using servicetest::Calls;
using servicetest::Row;
using servicetest::serviceFixture;

// The value is 2^53 + 1, which a double cannot hold exactly, so every check against it shows the
// id travels as a whole 64-bit integer through reply parsing, storage and request text.
constexpr qint64 kAccount = 9007199254740993LL; // the account of user.login.json, beyond 2^53

// Adds account-level setup to the table fixture and helpers that answer and inspect chains of
// requests set off by a single operation.
class SessionServiceTest : public servicetest::ServiceTableTest {
protected:
    void SetUp() override
    {
        ServiceTableTest::SetUp();
        // The base fixture sets only "uerId" and "session"; these keys are removed too, so a
        // remembered anonymous account, credentials, tags or the anonymous-failure flag from one
        // test cannot steer the next.
        for (const char* key : {"uerIdAnonymous", "sessionAnonymous", "email", "password", "custom_suit_tag_array",
                                "USER_DEFAULTS_KEY_ANONYMOUS_FAILED"})
            defaults().removeObjectForKey(key);
        // Drops any opener a test installed and the open default store, so the next defaultStore()
        // is opened afresh; forgetAll empties the saved records that saved() reads.
        QOVAAccountStore::setStoreOpener(nullptr);
        QOVAAccountStore::emptyDefaultStore();
        QOVAInMemoryAccountStore::forgetAll();
        // Each test starts with no signed-in id, no push token (so no user.setDevice is sent
        // unless a test sets one) and the log-in flag down.
        setSignedInUserId(0);
        QOVADotNetClient::sharedClient()->setDeviceToken(QString());
        Manager::setLoginSuccess(false);
        badges.clear();
        // The first three hooks give the device identifiers that registration sends as openUDID
        // and idfa, the third going as idfa on older systems; the fourth records each badge number
        // into badges.
        Manager::setAccountHooks({[] { return QStringLiteral("udid-0f1e2d"); },
                                  [] { return QStringLiteral("6D92078A-8246-4BA4-AE5B-76104861E7DC"); },
                                  [] { return QStringLiteral("02:00:00:00:00:00"); },
                                  [this](int n) { badges << n; }});
        // Registration sends this as clientVersion, which the anonymous registration test checks
        // as "clientVersion=6.9.1".
        QCoreApplication::setApplicationVersion("6.9.1");
    }
    // The hooks are cleared first because the badge hook captures this fixture, which is destroyed
    // after TearDown.
    void TearDown() override
    {
        Manager::setAccountHooks({});
        QOVAAccountStore::emptyDefaultStore();
        setSignedInUserId(0);
        Manager::setLoginSuccess(false);
        QOVADotNetClient::sharedClient()->setDeviceToken(QString());
        ServiceTableTest::TearDown();
    }

    static base::UserDefaults& defaults() { return base::UserDefaults::standard(); }

    // Answers every request by its service method: the given body, else the
    // method's recorded reply.
    void answerByMethod(const QMap<QString, QByteArray>& bodies = {})
    {
        // The responder reads the method parameter from the query, the form body or the multipart
        // text fields, so each request of a chain gets its own reply; a method not in bodies falls
        // back to its recorded fixture file.
        transport->setResponder([bodies](const net::HttpRequest& r) -> std::optional<net::ScriptedTransport::Reply> {
            const QString method = apitest::pairValue(servicetest::requestPairs(r), "method");
            return net::ScriptedTransport::Reply::withBody(bodies.contains(method) ? bodies.value(method)
                                                                                   : serviceFixture(method));
        });
    }

    // The service methods sent so far, in order.
    QStringList methodsSent() const
    {
        // Reads every request since the last clearRequests, so it also lists requests of earlier
        // calls in the same test.
        QStringList methods;
        for (const auto& r : transport->requests())
            methods << apitest::pairValue(servicetest::requestPairs(r), "method");
        return methods;
    }

    // Returns the pairs of the first request with that method; a later one of the same method,
    // such as the second user.setDevice of a log-in, is never reached.
    QList<QPair<QString, QString>> pairsOf(const QString& method) const
    {
        for (const auto& r : transport->requests()) {
            const auto pairs = servicetest::requestPairs(r);
            if (apitest::pairValue(pairs, "method") == method)
                return pairs;
        }
        // A method not sent adds a non-fatal failure and returns empty pairs, so the checks after
        // it fail instead of the test aborting.
        ADD_FAILURE() << "not sent: " << method.toStdString();
        return {};
    }

    // Null when the in-memory store holds no saved record for the account since the last
    // forgetAll.
    static std::shared_ptr<const UserInfo> saved(qint64 account) { return QOVAInMemoryAccountStore::savedUserInfo(account); }

    // Filled by the badge hook installed in SetUp, in call order.
    QList<int> badges;
};

// The calls that only send and pass the reply on, or read one value of it.
TEST_F(SessionServiceTest, PasswordNicknameAndBindingOperations)
{
    // Shared by every row: keep records the call and keeps the data handed over, so each row's
    // check can read it.
    Calls calls;
    QVariantMap data;
    bool flag = false;
    auto keep = [&](const QVariantMap& d, const auto& e) {
        calls(e);
        data = d;
    };
    // Each row gives the call, the method it must send, its own parameters, the reply and a check;
    // rows with no session flag set to false must carry the stored session.
    const QList<Row> rows{
        {"change password",
         [&] { Manager::changePasswordFromOld("740958", "n3w&pass", keep); },
         "user.changeUserPassword",
         {"oldUserPassword=740958", "newUserPassword=n3w&pass"},
         serviceFixture("user.changeUserPassword"),
         [&] {
             // The service issues a new session with it.
             EXPECT_EQ(defaults().stringForKey("session"), "s-renewed-78");
             // The renewed session reaches three places: the defaults key, the open default store
             // and the saved record of user 42 from the base SetUp.
             EXPECT_EQ(QOVAAccountStore::defaultStore()->userInfo()->session, "s-renewed-78");
             ASSERT_TRUE(saved(42));
             EXPECT_EQ(saved(42)->session, "s-renewed-78");
         }},
        {"password by mail, without the session",
         [&] { Manager::sendPasswordToEmail("lu@example.test", keep); },
         "user.sendPasswordToEmail",
         {"userEmail=lu@example.test"},
         serviceFixture("user.sendPasswordToEmail"),
         [&] { EXPECT_EQ(data.value("status"), QVariant(qlonglong(1))); },
         false},
        {"no password of its own",
         [&] {
             // This operation hands over a bool instead of data, so its callback records into
             // calls and keeps the flag itself.
             Manager::isUserNonPasswordWithBlock([&](bool yes, const auto& e) {
                 calls(e);
                 flag = yes;
             });
         },
         "user.checkNonPassword",
         {},
         serviceFixture("user.checkNonPassword"),
         [&] { EXPECT_TRUE(flag); }},
        {"nickname check",
         [&] { Manager::checkUserNickname("穿搭小鹿", keep); },
         "user.checkNickname",
         {"userNickname=穿搭小鹿"},
         serviceFixture("user.checkNickname"),
         [&] { EXPECT_EQ(data.value("result"), QVariant(qlonglong(1))); }},
        {"unbind",
         [&] { Manager::unbindThirdPartyWithPlatform(Manager::PlatformMessagingApp, keep); },
         "user.unbindThirdParty",
         {"platformIds[]=6"},
         serviceFixture("user.unbindThirdParty"),
         [&] { EXPECT_TRUE(data.contains("oauthInfo")); }},
    };
    // Rows run one at a time so calls can be reset before each; runRows alone checks neither the
    // callback count nor the absence of an error.
    for (const Row& row : rows) {
        calls.reset();
        runRows({row});
        EXPECT_EQ(calls.count, 1) << row.name;
        EXPECT_FALSE(calls.error.has_value()) << row.name;
    }
}

TEST_F(SessionServiceTest, FailedCallsChangeNothingAndAnswerOnce)
{
    // An anonymous id is remembered so the final checks show that no failed call merged it or
    // dropped it.
    defaults().setObject("uerIdAnonymous", "500");
    struct Case {
        const char* name;
        std::function<void(Calls&)> send;
    };
    // Shadows the shared noData helper: besides an empty map it also accepts one holding "retry",
    // so an operation may hand over such a map with its error.
    auto noData = [](Calls& calls) {
        return [&calls](const QVariantMap& d, const auto& e) {
            calls(e);
            EXPECT_TRUE(d.isEmpty() || d.contains("retry"));
        };
    };
    // Eight operations, each with a callback that records into the calls it is given and checks
    // what it received.
    const Case cases[] = {
        {"login", [&](Calls& c) { Manager::loginWithName("lu", "pw", noData(c)); }},
        {"register", [&](Calls& c) { Manager::registerWithMail("a@b.test", "pw", "lu", 0, {}, {}, false, noData(c)); }},
        {"change password", [&](Calls& c) { Manager::changePasswordFromOld("a", "b", noData(c)); }},
        {"own account", [&](Calls& c) { Manager::getUserInfoWithShouleMerge(true, noData(c)); }},
        {"any account", [](Calls& c) {
             // A failed profile fetch must hand over no user.
             Manager::getUserInfoWithUserId(42, [&c](const auto& user, const auto& e) {
                 c(e);
                 EXPECT_FALSE(user);
             });
         }},
        {"social sign-in", [](Calls& c) { Manager::loginBySSOWithAccessToken("t", "r", "u", 1, 1, "", [&c](const auto& e) { c(e); }); }},
        {"password check", [](Calls& c) {
             // A failed check must report false, not true.
             Manager::isUserNonPasswordWithBlock([&c](bool yes, const auto& e) {
                 c(e);
                 EXPECT_FALSE(yes);
             });
         }},
        {"unbind", [](Calls& c) {
             Manager::unbindThirdPartyWithPlatform(1, [&c](const QVariantMap& d, const auto& e) {
                 c(e);
                 EXPECT_TRUE(d.isEmpty());
             });
         }},
    };
    // Each case runs twice: first against the service error fixture, then against a transport
    // failure in the network domain with code 4, for sixteen sends in all.
    for (const bool transportFailure : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << (transportFailure ? " (transport)" : " (service)"));
            if (transportFailure)
                transport->enqueue(net::ScriptedTransport::Reply::failing({net::kNetworkErrorDomain, 4, "timed out"}));
            else
                reply(servicetest::serviceError());
            Calls calls;
            c.send(calls);
            runUntilIdle();
            EXPECT_EQ(calls.count, 1);
            ASSERT_TRUE(calls.error.has_value());
            if (transportFailure) {
                // Only the registration passes the platform's own error on.
                EXPECT_EQ(calls.error->message, std::string(c.name) == "register" ? QString("timed out") : kWeakNetworkText);
            } else {
                // A service error reaches the caller as it came: domain kDotNetErrorDomain, result
                // 3 and the fixture's message.
                EXPECT_EQ(*calls.error, net::Error({kDotNetErrorDomain, 3, "登录已过期，请重新登录"}));
            }
        }
    }
    // After all sixteen failures the signed-in id, session and anonymous id are as set at the
    // start, nothing was saved, no change bit is set and the log-in flag is still down.
    EXPECT_EQ(defaults().integerForKey("uerId"), 42);
    EXPECT_EQ(defaults().stringForKey("session"), "abc");
    EXPECT_EQ(defaults().stringForKey("uerIdAnonymous"), "500");
    EXPECT_FALSE(saved(42)) << "nothing was saved";
    EXPECT_EQ(QOVAGlobalInstance::sharedInstance()->userInfoChanged, 0u);
    EXPECT_FALSE(Manager::getLoginSuccess());
}

// Log-in with a remembered anonymous account: the account is stored, its
// session taken, the device tied to it and the anonymous account merged.
TEST_F(SessionServiceTest, LogInStoresTheAccountAndMergesTheAnonymousOne)
{
    // The signed-in account is the anonymous 500 itself, remembered as the anonymous account, with
    // the failure flag that a successful log-in clears.
    defaults().setObject("uerId", qlonglong(500));
    defaults().setObject("session", "s-anon-500");
    defaults().setObject("uerIdAnonymous", "500");
    defaults().setObject("sessionAnonymous", "s-anon-500");
    defaults().setBool("USER_DEFAULTS_KEY_ANONYMOUS_FAILED", true);
    // A push token makes each store of the account send user.setDevice with it.
    QOVADotNetClient::sharedClient()->setDeviceToken("push-token-1");
    // user.setDevice gets an empty success; every other method is answered from its recorded
    // fixture.
    answerByMethod({{"user.setDevice", R"({"result":0,"data":{}})"}});

    Calls calls;
    QVariantMap data;
    std::optional<UserInfo> stored;
    Manager::loginWithName("lu@example.test", "s3cret", [&](const QVariantMap& d, const auto& e) {
        calls(e);
        data = d;
        // The account is stored before the block runs.
        if (const auto info = saved(kAccount))
            stored = *info;
    });
    // Runs the whole chain: log-in, device, merge, the profile fetch the merge sets off, and a
    // second device.
    runUntilIdle();
    ASSERT_EQ(calls.count, 1);
    EXPECT_EQ(data.value("username"), QVariant("穿搭小鹿"));

    // The log-in itself: sessionless, name and password.
    const auto login = pairsOf("user.login");
    // Compared in the order sent, not sorted.
    EXPECT_EQ(servicetest::ownPairs(login), QStringList({"userEmailOrNickname=lu@example.test", "userPassword=s3cret"}));
    EXPECT_FALSE(apitest::hasKey(login, "userId"));
    EXPECT_FALSE(apitest::hasKey(login, "session"));

    // What is stored.
    EXPECT_EQ(defaults().objectForKey("uerId"), QVariant(qlonglong(kAccount)));
    // The session comes from the log-in reply and replaces the anonymous one.
    EXPECT_EQ(defaults().stringForKey("session"), "s-login-77");
    EXPECT_FALSE(defaults().contains("USER_DEFAULTS_KEY_ANONYMOUS_FAILED"));
    // stored was filled inside the callback, so its presence shows the account was saved before
    // the callback ran.
    ASSERT_TRUE(stored.has_value());
    const UserInfo* info = &*stored;
    EXPECT_EQ(info->userId, kAccount);
    EXPECT_EQ(info->session, "s-login-77");
    EXPECT_EQ(info->userNickname, "穿搭小鹿");
    EXPECT_EQ(info->userSignature, "每天都要美美的");
    EXPECT_EQ(info->userEmail, "lu@example.test");
    EXPECT_EQ(info->userHeadPicUrl, "http://127.0.0.1:8080/img/a77.jpg");
    EXPECT_EQ(info->userBgPicUrl, "http://127.0.0.1:8080/img/b77.jpg");
    EXPECT_EQ(info->userHomePage, "http://lu.example.test");
    EXPECT_EQ(info->userLocation, "上海 徐汇");
    EXPECT_EQ(info->userJob, "设计师");
    // The fixture has no password, and the field stays a null string rather than an empty one.
    EXPECT_TRUE(info->userPassword.isNull()) << "absent text stays absent";
    EXPECT_EQ(info->userHeight, 165);
    EXPECT_EQ(info->userWeight, 48);
    EXPECT_EQ(info->userGender, 2);
    EXPECT_EQ(info->userBirthday, 631152000);
    // Another value beyond 2^53 (2^53 + 3), so it too must be read as an integer.
    EXPECT_EQ(info->userQQ, 9007199254740995LL);
    EXPECT_EQ(info->pfeedCount, 12);
    EXPECT_EQ(info->commentCount, 34);
    EXPECT_EQ(info->oAuthInfo, 33) << "microblog 1 and messaging app 32; platform 5 and a broken entry add nothing";
    EXPECT_EQ(info->userFlags, UserInfo::Registered | UserInfo::StyleTalent);
    EXPECT_TRUE(info->isRegistered());
    EXPECT_EQ(signedInUserId(), kAccount);
    EXPECT_TRUE(Manager::getLoginSuccess());
    // The base SetUp zeroed these bits, so the log-in sets exactly these two.
    EXPECT_EQ(QOVAGlobalInstance::sharedInstance()->userInfoChanged, 0x1000u | 0x2000u);

    // The device is tied to the new account, and the anonymous one merged into it.
    // (Every store of the account ties the device again, the merge's one too.)
    EXPECT_EQ(methodsSent(),
              QStringList({"user.login", "user.setDevice", "user.dataMergeIn", "user.getUserInfo", "user.setDevice"}));
    // The first user.setDevice, the one right after the log-in, carries the push token.
    EXPECT_EQ(apitest::pairValue(pairsOf("user.setDevice"), "device"), "push-token-1");
    const auto merge = pairsOf("user.dataMergeIn");
    EXPECT_EQ(servicetest::ownPairs(merge), QStringList({"fromUserId=500", "fromUserSession=s-anon-500"}));
    // The merge is sent as the new account with the log-in session, while its own parameters name
    // the anonymous account and session it takes from.
    EXPECT_EQ(apitest::pairValue(merge, "userId"), "9007199254740993");
    EXPECT_EQ(apitest::pairValue(merge, "session"), "s-login-77");
    // What is dropped: the anonymous account, at once.
    EXPECT_FALSE(defaults().contains("uerIdAnonymous"));
    EXPECT_FALSE(defaults().contains("sessionAnonymous"));

    // The merge's reply fetches the signed-in user again; being the signed-in
    // user, it is stored once more (without merging) and becomes the global user.
    EXPECT_EQ(servicetest::ownPairs(pairsOf("user.getUserInfo")), QStringList({"fuserId=9007199254740993"}));
    // The global user comes from the reply to the profile fetch the merge set off, not from the
    // log-in reply.
    const auto user = QOVAGlobalInstance::sharedInstance()->userData();
    ASSERT_TRUE(user);
    EXPECT_EQ(user->userId, kAccount);
    EXPECT_EQ(user->followCount, 8);
    // The profile reply's counts replace those of the log-in: 13 feeds instead of 12 and binding
    // bits 2 instead of 33, while the flags set by the log-in stay.
    EXPECT_EQ(saved(kAccount)->pfeedCount, 13);
    EXPECT_EQ(saved(kAccount)->oAuthInfo, 2);
    EXPECT_EQ(saved(kAccount)->userFlags, UserInfo::Registered | UserInfo::StyleTalent) << "flags are never cleared";
}

TEST_F(SessionServiceTest, AMergeIsSentOnlyForAnotherAccountAndForgottenInAnyCase)
{
    struct Case {
        const char* name;
        QVariant anonymousId;
        bool merged;
    };
    // The remembered id is given as text equal to the new account, as an integer of another
    // account, or not at all, so both value types are compared with the account.
    const Case cases[] = {
        {"the same account", QString("9007199254740993"), false},
        {"another account", qlonglong(500), true},
        {"none remembered", QVariant(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        transport->clearRequests();
        defaults().setObject("uerIdAnonymous", c.anonymousId);
        defaults().setObject("sessionAnonymous", "s-anon");
        answerByMethod();
        // No callback is given; the chain runs anyway.
        Manager::loginWithName("lu", "pw", nullptr);
        runUntilIdle();
        EXPECT_EQ(methodsSent().contains("user.dataMergeIn"), c.merged);
        EXPECT_FALSE(defaults().contains("uerIdAnonymous"));
        // The anonymous session is dropped with the id whenever an id was remembered, even for the
        // same account with no merge, and is kept only when none was.
        EXPECT_EQ(defaults().contains("sessionAnonymous"), !c.anonymousId.isValid());
        // Cleared so the next case starts with only what it sets.
        defaults().removeObjectForKey("sessionAnonymous");
    }

    // A failed merge changes nothing more and is not retried.
    defaults().setObject("uerIdAnonymous", "500");
    transport->clearRequests();
    // The merge gets a service error while every other method is answered from its fixture.
    answerByMethod({{"user.dataMergeIn", servicetest::serviceError()}});
    // Cleared so the check below shows the failed merge set no global user.
    QOVAGlobalInstance::sharedInstance()->setUserData(nullptr);
    Manager::loginWithName("lu", "pw", nullptr);
    runUntilIdle();
    // No profile fetch follows the failed merge, and no user.setDevice is sent because the push
    // token is empty from SetUp.
    EXPECT_EQ(methodsSent(), QStringList({"user.login", "user.dataMergeIn"}));
    EXPECT_FALSE(QOVAGlobalInstance::sharedInstance()->userData());
    EXPECT_FALSE(defaults().contains("uerIdAnonymous"));
}

TEST_F(SessionServiceTest, AnonymousRegistrationStoresTheAccountWithoutMerging)
{
    // With no signed-in account the registration request carries no userId.
    defaults().removeObjectForKey("uerId");
    defaults().removeObjectForKey("session");
    answerByMethod();
    // An 8x8 image given as the avatar becomes the single file part of the multipart request.
    QImage pixels(8, 8, QImage::Format_RGB32);
    pixels.fill(Qt::red);
    Calls calls;
    Manager::registerWithMail("a1b2c3@anonymous.test", "740958", "QOVA Phone的衣橱", 0, ui::Image::fromQImage(pixels), {},
                              true, [&](const QVariantMap&, const auto& e) { calls(e); });
    runUntilIdle();
    EXPECT_EQ(calls.count, 1);

    // One request only: no merge, and no user.setDevice because the push token is empty.
    ASSERT_EQ(transport->requestCount(), 1) << "no merge";
    const net::HttpRequest request = transport->requests().at(0);
    EXPECT_EQ(request.method, "POST");
    const auto pairs = servicetest::requestPairs(request);
    // Own parameters in the order sent, including the hooks' device identifiers and
    // isAutoRegister=1 for an anonymous registration.
    EXPECT_EQ(servicetest::ownPairs(pairs),
              QStringList({"clientVersion=6.9.1", "idfa=6D92078A-8246-4BA4-AE5B-76104861E7DC", "isAutoRegister=1",
                           "openUDID=udid-0f1e2d", "userEmail=a1b2c3@anonymous.test",
                           "userNickname=QOVA Phone的衣橱", "userPassword=740958"}));
    EXPECT_FALSE(apitest::hasKey(pairs, "userId"));
    EXPECT_FALSE(apitest::hasKey(pairs, "userBirthday")) << "no birthday chosen, none sent";
    EXPECT_EQ(servicetest::multipartFileParts(request), QStringList({"userAvatar"})) << "no part for the absent cover";

    // Stored with the registered bit (no anonymous account remembered yet);
    // the anonymous start-up clears it itself.
    EXPECT_EQ(defaults().objectForKey("uerId"), QVariant(qlonglong(500)));
    // Id 500 and its session come from the recorded user.register reply.
    EXPECT_EQ(defaults().stringForKey("session"), "s-anon-500");
    ASSERT_TRUE(saved(500));
    // No anonymous account was remembered, so the new account is stored with the registered bit
    // only.
    EXPECT_EQ(saved(500)->userFlags, UserInfo::Registered);
    EXPECT_EQ(saved(500)->userNickname, "QOVA Phone的衣橱");

    // On a system older than 6.0 the hardware address goes as "idfa".
    device::Info old;
    // A system version below 6.0 makes registration send the hardware address hook's value as
    // idfa.
    old.systemVersion = "5.1";
    device::setInfo(old);
    // A failing reply, so the checks can read the request while nothing is stored.
    reply(servicetest::serviceError());
    // A birthday other than 0 is sent as userBirthday, and no image means no file parts.
    Manager::registerWithMail("x@y.test", "pw", "x", 631152000, {}, {}, false, nullptr);
    runUntilIdle();
    const auto second = servicetest::requestPairs(transport->requests().last());
    EXPECT_EQ(apitest::pairValue(second, "idfa"), "02:00:00:00:00:00");
    EXPECT_EQ(apitest::pairValue(second, "isAutoRegister"), "0");
    EXPECT_EQ(apitest::pairValue(second, "userBirthday"), "631152000");
    EXPECT_TRUE(servicetest::multipartFileParts(transport->requests().last()).isEmpty());
    EXPECT_EQ(defaults().objectForKey("uerId"), QVariant(qlonglong(500))) << "the failed registration stored nothing";
    // A birthday before 1970 (1965-01-01) is a date too.
    reply(servicetest::serviceError());
    // A negative birthday is sent as a signed number, not dropped like 0.
    Manager::registerWithMail("x@y.test", "pw", "x", -157795200, {}, {}, false, nullptr);
    runUntilIdle();
    EXPECT_EQ(apitest::pairValue(servicetest::requestPairs(transport->requests().last()), "userBirthday"), "-157795200");
}

TEST_F(SessionServiceTest, AnAccountStoredWhileAnAnonymousOneIsRememberedIsRegisteredOnlyWhenMerging)
{
    defaults().setObject("uerIdAnonymous", "500");
    // With an anonymous id remembered and false as the second argument, the account is saved
    // without the registered bit, the anonymous id is kept and nothing is sent.
    Manager::createMyselfWithLoginResult({{"userId", 700}, {"session", "s"}}, false);
    ASSERT_TRUE(saved(700));
    EXPECT_FALSE(saved(700)->isRegistered());
    EXPECT_TRUE(defaults().contains("uerIdAnonymous")) << "kept without merging";
    EXPECT_EQ(transport->requestCount(), 0);

    // "isTalent" false keeps an earlier talent bit; true sets it.
    Manager::createMyselfWithLoginResult({{"userId", 700}, {"isTalent", true}}, false);
    // "isTalent" true sets the talent bit; the registered bit is still not set.
    EXPECT_EQ(saved(700)->userFlags, UserInfo::StyleTalent);
    Manager::createMyselfWithLoginResult({{"userId", 700}, {"isTalent", false}, {"session", ""}}, false);
    // The talent bit survives a later false.
    EXPECT_EQ(saved(700)->userFlags, UserInfo::StyleTalent);
    // An empty session text removes the key instead of storing an empty string.
    EXPECT_FALSE(defaults().contains("session")) << "no session text forgets the stored one";
    EXPECT_TRUE(saved(700)->session.isEmpty());
    // A reply with no binding data leaves the binding bits at 0.
    EXPECT_EQ(saved(700)->oAuthInfo, 0) << "no bindings";
}

TEST_F(SessionServiceTest, ALogInReplyWithoutSessionForgetsTheStoredOne)
{
    // The log-in reply has an id but no session.
    answerByMethod({{"user.login", R"({"result":0,"data":{"userId":77,"username":"x"}})"}});
    Manager::loginWithName("x", "pw", nullptr);
    runUntilIdle();
    EXPECT_EQ(defaults().integerForKey("uerId"), 77);
    EXPECT_FALSE(defaults().contains("session"));
    // The store's session is a null string, not an empty one.
    EXPECT_TRUE(QOVAAccountStore::defaultStore()->userInfo()->session.isNull());
}

TEST_F(SessionServiceTest, ASignInReplyWithoutAnAccountIsAnErrorAndStoresNothing)
{
    // A broken reply (no user id, or 0) must neither replace the signed-in
    // account nor reach the caller as a sign-in that worked.
    struct Case {
        const char* name;
        const char* method;
        QByteArray body;
        std::function<void(Calls&)> call;
    };
    // Records only the error, since the data handed over is not checked.
    auto passOn = [](Calls& c) { return [&c](const QVariantMap&, const auto& e) { c(e); }; };
    // Every reply has result 0 but no usable account; the anonymous registration's data is an
    // array instead of an object, and the social sign-in reply has no userId.
    const Case cases[] = {
        {"log-in without an id", "user.login", R"({"result":0,"data":{"session":"x"}})",
         [&](Calls& c) { Manager::loginWithName("x", "pw", passOn(c)); }},
        {"log-in with id 0", "user.login", R"({"result":0,"data":{"userId":0,"session":"x"}})",
         [&](Calls& c) { Manager::loginWithName("x", "pw", passOn(c)); }},
        {"registration", "user.register", R"({"result":0,"data":{"username":"lu"}})",
         [&](Calls& c) { Manager::registerWithMail("a@b.test", "pw", "lu", 0, {}, {}, false, passOn(c)); }},
        {"anonymous registration", "user.register", R"({"result":0,"data":[]})",
         [&](Calls& c) { Manager::registerWithMail("a@b.test", "pw", "lu", 0, {}, {}, true, passOn(c)); }},
        {"social sign-in", "user.initByAccessToken", R"({"result":0,"data":{"result":1,"session":"s9"}})",
         [&](Calls& c) {
             Manager::loginBySSOWithAccessToken("at", "rt", "wb-1", 7200, Manager::PlatformMicroblog, "",
                                                [&c](const auto& e) { c(e); });
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Restored before every case, so a change by one case cannot pass unseen in the next.
        defaults().setObject("uerId", qlonglong(42));
        defaults().setObject("session", "abc");
        Manager::setLoginSuccess(false);
        QOVAGlobalInstance::sharedInstance()->userInfoChanged = 0;
        answerByMethod({{c.method, c.body}});
        Calls calls;
        c.call(calls);
        runUntilIdle();
        EXPECT_EQ(calls.count, 1);
        ASSERT_TRUE(calls.error.has_value());
        // Each is turned into a reply error of kind NotAnObject with a message, not passed on as a
        // success.
        EXPECT_EQ(calls.error->domain, net::kReplyErrorDomain);
        EXPECT_EQ(calls.error->code, net::NotAnObject);
        EXPECT_FALSE(calls.error->message.isEmpty());
        EXPECT_EQ(defaults().integerForKey("uerId"), 42);
        EXPECT_EQ(defaults().stringForKey("session"), "abc");
        EXPECT_FALSE(Manager::getLoginSuccess());
        EXPECT_EQ(QOVAGlobalInstance::sharedInstance()->userInfoChanged, 0u);
    }

    // Fetching the own profile is no sign-in: a reply without an id stores
    // nothing and is passed on as it came.
    answerByMethod({{"user.getUserInfo", R"({"result":0,"data":[]})"}});
    Calls calls;
    Manager::getUserInfoWithShouleMerge(true, [&](const auto&, const auto& e) { calls(e); });
    runUntilIdle();
    EXPECT_EQ(calls.count, 1);
    EXPECT_FALSE(calls.error.has_value());
    EXPECT_EQ(defaults().integerForKey("uerId"), 42);
}

TEST_F(SessionServiceTest, LogOutForgetsTheAccountWithItsSessionAtOnce)
{
    defaults().setObject("uerId", qlonglong(kAccount));
    defaults().setObject("session", "s-login-77");
    defaults().setObject("uerIdAnonymous", "500");
    defaults().setObject("sessionAnonymous", "s-anon-500");
    defaults().setObject("email", "lu@example.test");
    defaults().setObject("password", "s3cret");
    defaults().setObject("custom_suit_tag_array", QVariantList{"通勤", "约会"});
    // Saves the account with its session so the check below can show its own store is left
    // untouched by the log-out.
    Manager::createMyselfWithLoginResult({{"userId", qlonglong(kAccount)}, {"session", "s-login-77"}}, false);
    EXPECT_EQ(signedInUserId(), kAccount);
    QOVADotNetClient::sharedClient()->setDeviceToken("push-token-1");
    // Holding keeps the log-out unanswered, so the state after sending but before any reply can be
    // checked.
    transport->setHolding(true);
    transport->clearRequests();

    Calls calls;
    Manager::logoutWithBlock([&](const QVariantMap&, const auto& e) { calls(e); });

    // The request carries the session it ends and the push token.
    ASSERT_EQ(transport->requestCount(), 1);
    const auto pairs = servicetest::requestPairs(transport->requests().at(0));
    EXPECT_EQ(apitest::pairValue(pairs, "method"), "user.logout");
    EXPECT_EQ(apitest::pairValue(pairs, "userId"), "9007199254740993");
    EXPECT_EQ(apitest::pairValue(pairs, "session"), "s-login-77");
    // The push token goes as device; the session is the one being ended.
    EXPECT_EQ(servicetest::ownPairs(pairs), QStringList({"device=push-token-1"}));

    // Dropped before any reply.
    for (const char* key : {"uerId", "session", "email", "password", "uerIdAnonymous", "custom_suit_tag_array"})
        EXPECT_FALSE(defaults().contains(key)) << key;
    // The common parameters the next request would get no longer hold a session.
    EXPECT_FALSE(Manager::constructParamWithMethod("suit.getList").contains("session"));
    // Kept.
    EXPECT_EQ(defaults().stringForKey("sessionAnonymous"), "s-anon-500");
    EXPECT_FALSE(Manager::getLoginSuccess());
    EXPECT_EQ(signedInUserId(), 0);
    // The badge hook was called twice during the log-out, first with 1 and then with 0.
    EXPECT_EQ(badges, QList<int>({1, 0}));
    // The next store opened is nobody's.
    EXPECT_EQ(QOVAAccountStore::defaultStore()->userInfo()->userId, 0);
    EXPECT_EQ(saved(kAccount)->session, "s-login-77") << "the account's own store is left as it was";
    // The callback waits for the reply.
    EXPECT_EQ(calls.count, 0);

    // The reply, when it comes, is passed on; even a failure changes nothing.
    transport->setHolding(false);
    // The held log-out request is let go and answered with a timeout; the callback still runs once
    // and nothing comes back.
    transport->enqueue(net::ScriptedTransport::Reply::failing({net::kNetworkErrorDomain, 4, "timed out"}));
    transport->releaseAll();
    runUntilIdle();
    EXPECT_EQ(calls.count, 1);
    EXPECT_FALSE(defaults().contains("uerId"));

    // Without a push token no "device".
    QOVADotNetClient::sharedClient()->setDeviceToken(QString());
    // A second log-out with no push token, answered by its recorded reply.
    reply(serviceFixture("user.logout"));
    Manager::logoutWithBlock(nullptr);
    runUntilIdle();
    EXPECT_TRUE(servicetest::ownPairs(servicetest::requestPairs(transport->requests().last())).isEmpty());
}

TEST_F(SessionServiceTest, AnExpiredSessionIsForgottenWithTheAccount)
{
    defaults().setObject("email", "lu@example.test");
    defaults().setObject("password", "s3cret");
    defaults().setObject("uerIdAnonymous", "500");
    defaults().setObject("custom_suit_tag_array", QVariantList{"通勤"});
    Manager::createMyselfWithLoginResult({{"userId", qlonglong(kAccount)}, {"session", "s-login-77"}}, false);
    ASSERT_EQ(defaults().stringForKey("session"), "s-login-77");
    transport->clearRequests();

    // Runs at once and sends nothing, unlike a log-out.
    Manager::forgetExpiredSession();

    for (const char* key : {"uerId", "session", "email", "password", "uerIdAnonymous"})
        EXPECT_FALSE(defaults().contains(key)) << key;
    // Unlike a log-out, the tag list is kept.
    EXPECT_TRUE(defaults().contains("custom_suit_tag_array")) << "only log-out drops the own tags";
    EXPECT_EQ(signedInUserId(), 0);
    EXPECT_EQ(transport->requestCount(), 0) << "nothing is sent";
    const QVariantMap next = Manager::constructParamWithMethod("suit.getList");
    EXPECT_FALSE(next.contains("session"));
    // The next request goes without both the user id and the session.
    EXPECT_FALSE(next.contains("userId"));
    EXPECT_EQ(QOVAAccountStore::defaultStore()->userInfo()->userId, 0) << "the next store opened is nobody's";
    EXPECT_EQ(saved(kAccount)->session, "s-login-77") << "the account's own store is left as it was";
}

TEST_F(SessionServiceTest, SocialSignIn)
{
    struct Case {
        const char* name;
        QByteArray body;
        bool anonymousRemembered;
        QString error; // null: success
    };
    // Data result 1 is a success; result 2 succeeds only when an anonymous id is remembered, else
    // it is an error; any other result is an error.
    const Case cases[] = {
        {"result 1", serviceFixture("user.initByAccessToken"), false, QString()},
        {"result 2 with an anonymous account", R"({"result":0,"data":{"result":2,"userId":601,"session":"s2"}})", true,
         QString()},
        {"result 2 without one", R"({"result":0,"data":{"result":2,"userId":601,"session":"s2"}})", false,
         "微博账号已绑定其他账号"},
        {"any other result", R"({"result":0,"data":{"result":0,"userId":601}})", true, "绑定失败"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        defaults().setObject("uerId", qlonglong(42));
        defaults().setObject("session", "abc");
        // The remembered anonymous id is the signed-in 42 as text, or absent.
        defaults().setObject("uerIdAnonymous", c.anonymousRemembered ? QVariant("42") : QVariant());
        transport->clearRequests();
        answerByMethod({{"user.initByAccessToken", c.body}});
        Calls calls;
        Manager::loginBySSOWithAccessToken("at", "rt", "wb-1", 7200, Manager::PlatformMicroblog, "ignored",
                                           [&](const auto& e) { calls(e); });
        runUntilIdle();
        EXPECT_EQ(calls.count, 1);
        if (c.error.isNull()) {
            EXPECT_FALSE(calls.error.has_value());
            EXPECT_EQ(defaults().integerForKey("uerId"), 601);
            // The expected session is the fixture's when the body holds it, else "s2" from the
            // inline body.
            EXPECT_EQ(defaults().stringForKey("session"), c.body.contains("s-sso-601") ? "s-sso-601" : "s2");
            EXPECT_TRUE(saved(601)->isRegistered());
        } else {
            ASSERT_TRUE(calls.error.has_value());
            // The failure arrives in the network domain with code -1 and the case's message.
            EXPECT_EQ(*calls.error, net::Error({net::kNetworkErrorDomain, -1, c.error}));
            EXPECT_EQ(defaults().integerForKey("uerId"), 42) << "nothing stored";
        }
    }

    // The request: bound to the signed-in account, sessionless otherwise.
    defaults().setObject("uerId", qlonglong(42));
    defaults().setObject("session", "abc");
    transport->clearRequests();
    reply(servicetest::serviceError());
    Manager::loginBySSOWithAccessToken("at", "rt", "wb-1", 7200, Manager::PlatformMicroblog, "ignored", nullptr);
    runUntilIdle();
    auto pairs = servicetest::requestPairs(transport->requests().last());
    EXPECT_EQ(servicetest::ownPairs(pairs),
              QStringList({"accessToken=at", "expireTime=7200", "platform=1", "refreshToken=rt", "thirdPartyUserId=wb-1"}));
    // The request carries the signed-in id and session; the code argument is not sent for the
    // microblog platform.
    EXPECT_EQ(apitest::pairValue(pairs, "userId"), "42");
    EXPECT_EQ(apitest::pairValue(pairs, "session"), "abc");

    // The messaging app sends its code only; with the stored id 0, no session.
    defaults().setObject("uerId", qlonglong(0));
    // A stored id of 0 counts as signed out, so neither userId nor session is sent, and the
    // messaging app sends only its code and platform.
    reply(servicetest::serviceError());
    Manager::loginBySSOWithAccessToken("at", "rt", "wx-1", 7200, Manager::PlatformMessagingApp, "c0de", nullptr);
    runUntilIdle();
    pairs = servicetest::requestPairs(transport->requests().last());
    EXPECT_EQ(servicetest::ownPairs(pairs), QStringList({"code=c0de", "platform=6"}));
    EXPECT_FALSE(apitest::hasKey(pairs, "userId"));
    EXPECT_FALSE(apitest::hasKey(pairs, "session"));

    // Without a block the reply is ignored and nothing stored.
    QOVAInMemoryAccountStore::forgetAll();
    // The stored id is still 0 from the step before, so the check below shows nothing was stored.
    reply(serviceFixture("user.initByAccessToken"));
    Manager::loginBySSOWithAccessToken("at", "rt", "wb-1", 7200, 1, "", nullptr);
    runUntilIdle();
    EXPECT_EQ(defaults().integerForKey("uerId"), 0);
    EXPECT_FALSE(saved(601));
}

TEST_F(SessionServiceTest, FetchingAProfileStoresOnlyTheSignedInUsers)
{
    // Signs in as kAccount so its profile counts as the signed-in user's.
    Manager::createMyselfWithLoginResult({{"userId", qlonglong(kAccount)}, {"session", "s-login-77"}}, false);
    answerByMethod();
    struct Case {
        qint64 asked;
        QByteArray body;
        bool stored;
        QString fuserId; // null: not sent
    };
    // Asking for 0 means the own profile, sent without fuserId; asking for kAccount sends it
    // explicitly; another user's profile is never saved.
    const Case cases[] = {
        {0, serviceFixture("user.getUserInfo"), true, QString()},
        {kAccount, serviceFixture("user.getUserInfo"), true, "9007199254740993"},
        {43, R"({"result":0,"data":{"userId":43,"username":"别人","suitCount":99}})", false, "43"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked);
        QOVAInMemoryAccountStore::forgetAll();
        transport->clearRequests();
        answerByMethod({{"user.getUserInfo", c.body}});
        std::shared_ptr<QOVAUserData> user;
        // Each case must hand over a user, stored or not.
        Manager::getUserInfoWithUserId(c.asked, [&](const auto& u, const auto&) { user = u; });
        runUntilIdle();
        ASSERT_TRUE(user);
        EXPECT_EQ(bool(saved(kAccount)), c.stored);
        const auto pairs = servicetest::requestPairs(transport->requests().at(0));
        EXPECT_EQ(apitest::hasKey(pairs, "fuserId"), !c.fuserId.isNull());
        EXPECT_EQ(apitest::pairValue(pairs, "fuserId"), c.fuserId.isNull() ? QString() : c.fuserId);
        EXPECT_FALSE(saved(43));
    }

    // Without a block nothing is stored.
    QOVAInMemoryAccountStore::forgetAll();
    // No callback, so the reply is not stored.
    Manager::getUserInfoWithUserId(kAccount, nullptr);
    runUntilIdle();
    EXPECT_FALSE(saved(kAccount));

    // The own account, merging as told.
    defaults().setObject("uerIdAnonymous", "500");
    transport->clearRequests();
    // With false no merge is sent and the remembered anonymous id is kept, and the request has no
    // own parameters.
    Manager::getUserInfoWithShouleMerge(false, nullptr);
    runUntilIdle();
    EXPECT_EQ(methodsSent(), QStringList({"user.getUserInfo"}));
    EXPECT_TRUE(servicetest::ownPairs(servicetest::requestPairs(transport->requests().at(0))).isEmpty());
    EXPECT_TRUE(defaults().contains("uerIdAnonymous"));
    // With true the remembered account is merged.
    Manager::getUserInfoWithShouleMerge(true, nullptr);
    runUntilIdle();
    EXPECT_TRUE(methodsSent().contains("user.dataMergeIn"));
}

TEST_F(SessionServiceTest, TheStoreOfEachAccountIsOpenedForTheStoredId)
{
    // An installed opener is asked for the account stored at that moment.
    QList<qint64> opened;
    // Records each id the opener is asked for and hands back a fresh in-memory store.
    QOVAAccountStore::setStoreOpener([&](qint64 id) {
        opened << id;
        return std::make_shared<QOVAInMemoryAccountStore>(id);
    });
    // The default store is emptied so the first open goes through the opener.
    QOVAAccountStore::emptyDefaultStore();
    // Storing each new account opens a store for its id, one per account.
    Manager::createMyselfWithLoginResult({{"userId", 700}}, true);
    Manager::createMyselfWithLoginResult({{"userId", 701}}, true);
    EXPECT_EQ(opened, QList<qint64>({700, 701}));
    // Asking twice returns the same store without opening again, so the opener was still called
    // only twice.
    EXPECT_EQ(QOVAAccountStore::defaultStore(), QOVAAccountStore::defaultStore()) << "kept once open";
    EXPECT_EQ(opened.size(), 2);
    // Without an opener the stores opened after this come from the in-memory store, as the checks
    // below show.
    QOVAAccountStore::setStoreOpener(nullptr);

    // Changes not saved are lost with the store; saved ones come back.
    auto store = QOVAAccountStore::defaultStore();
    // Changed on the open store but never saved.
    store->userInfo()->userJob = "unsaved";
    QOVAAccountStore::emptyDefaultStore();
    EXPECT_TRUE(QOVAAccountStore::defaultStore()->userInfo()->userJob.isNull());
    // The store reopened for the stored id 701 brings back what was saved, without the unsaved
    // job.
    EXPECT_EQ(QOVAAccountStore::defaultStore()->userInfo()->userId, 701);
}

} // namespace
