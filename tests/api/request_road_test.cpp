/*
 * Tests the request path of the service client from parameters to callback. Parameters are
 * assembled from common values, the stored session and the operation's own values. They go out as
 * a case-insensitively sorted GET query or a form POST body. Replies and failures come back as
 * data and errors, delivered once on the main thread. The reply-pattern helpers turn keyed
 * dictionaries into records. Each test relies on the ServiceTest fixture: reply() or
 * transport->enqueue() queues an answer, a call sends, and runUntilIdle() delivers it. Shared
 * settings a test changes (reply limit, app hooks, reachability, account store) are put back
 * before it ends.
 */
#include "api/QOVAAccountStore.h"
#include "api/QOVADotNetAPIManager.h"
#include "api/QOVAReplyPatterns.h"
#include "api/QOVAServiceSupport.h"
#include "tests/api/api_test_support.h"

namespace {

using apitest::Outcome;
using Manager = QOVADotNetAPIManager;

class RequestRoadTest : public apitest::ServiceTest {};

TEST_F(RequestRoadTest, CommonParametersAndTheOperationsOwn)
{
    // currentPageId goes out as fromPageId, so setting 14 here shows the value is read from the
    // global instance when the dictionary is built.
    QOVAGlobalInstance::sharedInstance()->currentPageId = 14;
    // Only page and orderId survive in expected: the empty text, the null, the invalid QVariant
    // and the empty list are all dropped. orderId is 9007199254740993, one past 2^53, which a
    // double cannot hold, so the equality shows it stays an exact integer.
    const QVariantMap own{{"page", 2},          {"keyword", ""},       {"tag", QVariant::fromValue(nullptr)},
                          {"absent", QVariant()}, {"ids", QVariantList()}, {"orderId", qlonglong(9007199254740993)}};
    const QVariantMap param = Manager::constructNoneUidParamDictWithMethod("suit.search", own);
    const QVariantMap expected{{"version", "6.9"},  {"method", "suit.search"}, {"deviceType", 1},
                               {"fromPageId", 14},  {"page", 2},               {"orderId", qlonglong(9007199254740993)}};
    EXPECT_EQ(param, expected);
    EXPECT_EQ(param.value("version").typeId(), QMetaType::QString);
    // Besides equal values, the types must match, because QVariant equality alone would accept the
    // text "1" here.
    EXPECT_EQ(param.value("deviceType").typeId(), QMetaType::Int) << "a number, not text";

    // Switching the idiom to Pad changes deviceType from 1 to 8 on the next build, so the device
    // type is read from device info on every call.
    device::Info pad;
    pad.idiom = device::Idiom::Pad;
    device::setInfo(pad);
    EXPECT_EQ(Manager::constructNoneUidParamDictWithMethod("x").value("deviceType"), QVariant(8));
}

TEST_F(RequestRoadTest, TheSessionIsReadWhenEachRequestIsBuilt)
{
    auto& defaults = base::UserDefaults::standard();
    // Nothing is stored yet, so both accessors are empty and a built dictionary carries neither
    // userId nor session.
    EXPECT_TRUE(Manager::selfUId().isNull());
    EXPECT_FALSE(Manager::selfSession().isValid());
    QVariantMap signedOut = Manager::constructParamWithMethod("notify.getList");
    EXPECT_FALSE(signedOut.contains("userId"));
    EXPECT_FALSE(signedOut.contains("session"));

    // The key is spelled "uerId" as the code reads it. The number 42 stored here goes out as the
    // text "42".
    defaults.setObject("uerId", qlonglong(42));
    defaults.setObject("session", "s3cr3t/+=");
    const QVariantMap signedIn = Manager::constructParamWithMethod("notify.getList");
    EXPECT_EQ(signedIn.value("userId"), QVariant(QString("42")));
    EXPECT_EQ(signedIn.value("session"), QVariant(QString("s3cr3t/+=")));
    // The five sessionless methods build without it even when signed in.
    EXPECT_FALSE(Manager::constructNoneUidParamDictWithMethod("user.login").contains("userId"));

    // A 64-bit id stored as text stays exact.
    defaults.setObject("uerId", "9007199254740993");
    EXPECT_EQ(Manager::selfUId(), "9007199254740993");
    // After removal, the next dictionary has no userId, so no earlier value is kept between
    // builds.
    defaults.removeObjectForKey("uerId");
    EXPECT_FALSE(Manager::constructParamWithMethod("x").contains("userId"));
}

TEST_F(RequestRoadTest, AServiceMethodOnTheWireOfTheScript)
{
    base::UserDefaults::standard().setObject("uerId", qlonglong(42));
    base::UserDefaults::standard().setObject("session", "ab c");
    reply(apitest::fixture("statistics_click.json"));
    Outcome outcome;
    Manager::shareStatisticsWithShareType(12, 103, outcome.block());
    runUntilIdle();

    // Exactly one request must go out, as a GET to /api.php that accepts text/html.
    ASSERT_EQ(transport->requestCount(), 1);
    const net::HttpRequest request = transport->requests().at(0);
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.header("Accept"), "text/html");
    EXPECT_EQ(request.url.path(), "/api.php");
    // Sorted by key without regard to case: deviceType, fromPageId, method, session, shareType, type, userId, version.
    EXPECT_EQ(request.url.query(QUrl::FullyEncoded),
              "deviceType=1&fromPageId=0&method=statistics.click&session=ab%20c&shareType=12&type=103&userId=42&version=6.9");
    // The callback runs once without error, with the fixture's data where status arrives as a
    // qlonglong.
    EXPECT_EQ(outcome.calls, 1);
    EXPECT_FALSE(outcome.error.has_value());
    EXPECT_EQ(outcome.data, QVariantMap({{"status", qlonglong(1)}}));

    // Sent also without a completion callback; the reply is dropped.
    reply(apitest::fixture("statistics_click.json"));
    // A null callback still sends the request; the count rising to 2 proves it.
    Manager::shareStatisticsWithShareType(1, 101, nullptr);
    runUntilIdle();
    EXPECT_EQ(transport->requestCount(), 2);
}

TEST_F(RequestRoadTest, SessionlessMethodAndPassThrough)
{
    base::UserDefaults::standard().setObject("uerId", qlonglong(42));
    base::UserDefaults::standard().setObject("session", "abc");
    reply(apitest::fixture("user_preLoginInit.json"));
    Outcome outcome;
    // getVersion sends user.preLoginInit, which leaves out userId and session even though both are
    // stored just above.
    Manager::getVersionWithBlock(outcome.block());
    runUntilIdle();
    EXPECT_FALSE(apitest::hasKey(lastPairs(), "userId"));
    EXPECT_FALSE(apitest::hasKey(lastPairs(), "session"));
    EXPECT_EQ(apitest::pairValue(lastPairs(), "method"), "user.preLoginInit");
    EXPECT_EQ(outcome.calls, 1);
    EXPECT_EQ(outcome.data.value("latestApp").toMap().value("version"), QVariant("7.0"));
}

// Every kind of reply, good and bad: the callback runs once, on the main
// thread, with the data and the error the envelope or the failure gives.
TEST_F(RequestRoadTest, RepliesBecomeDataAndErrors)
{
    // The shared client's limit is lowered so that the 5000-byte body of the "huge" case exceeds
    // it. It is set back at the end so later tests get the usual limit.
    QOVADotNetClient::sharedClient()->setMaxReplyBytes(4096);
    const QString weak = kWeakNetworkText;
    struct Case {
        const char* name;
        QByteArray body;
        int status;
        QByteArray type;
        QVariantMap data;
        QString domain; // empty: no error
        qint64 code;
        QString text;   // null: the error has no text
    };
    const QVariantMap payload{{"a", qlonglong(1)}};
    // Points worth noting in the table: data that is an array or null gives an empty map without
    // error. A text result such as "5 bad" yields code 5. A null or object result yields code -1.
    // An error can still carry data ("msg a text", "result null"). Every failure below the
    // envelope (parse, size, content type, HTTP status) shows the weak-network text.
    const Case cases[] = {
        {"success", R"({"result":0,"msg":"","data":{"a":1}})", 200, "text/html", payload, {}, 0, {}},
        {"data an array", R"({"result":0,"data":[1,2]})", 200, "text/html", {}, {}, 0, {}},
        {"data null", R"({"result":"0","data":null})", 200, "application/json", {}, {}, 0, {}},
        {"no result", R"({"data":{"a":1}})", 200, "text/javascript", payload, {}, 0, {}},
        {"empty body", "", 200, "text/html", {}, {}, 0, {}},
        {"service error", apitest::fixture("service_error.json"), 200, "text/html", {{"retry", qlonglong(1)}},
         kDotNetErrorDomain, 3, QStringLiteral("登录已过期，请重新登录")},
        {"msg a text", R"({"result":7,"msg":"oops","data":{"a":1}})", 200, "text/html", payload, kDotNetErrorDomain, 7,
         kDotNetErrorText},
        {"msg missing", R"({"result":2})", 200, "text/html", {}, kDotNetErrorDomain, 2, kDotNetErrorText},
        {"msg without message", R"({"result":4,"msg":{"code":1}})", 200, "text/html", {}, kDotNetErrorDomain, 4, QString()},
        {"result as text", R"({"result":"5 bad","msg":{"message":"m"}})", 200, "text/html", {}, kDotNetErrorDomain, 5, "m"},
        {"result null", R"({"result":null,"data":{"a":1}})", 200, "text/html", payload, kDotNetErrorDomain, -1,
         kDotNetErrorText},
        {"result an object", R"({"result":{"code":0},"msg":{"message":"m"}})", 200, "text/html", {}, kDotNetErrorDomain,
         -1, "m"},
        {"top level an array", R"([{"result":0}])", 200, "text/html", {}, net::kReplyErrorDomain, net::NotAnObject, weak},
        {"top level a number", "0", 200, "text/html", {}, net::kReplyErrorDomain, net::NotAnObject, weak},
        {"not json", "<html>502 Bad Gateway</html>", 200, "text/html", {}, net::kReplyErrorDomain, net::MalformedJson,
         weak},
        {"truncated", R"({"result":0,"data":{"list":{"0":{"id":1)", 200, "text/html", {}, net::kReplyErrorDomain,
         net::MalformedJson, weak},
        {"huge", "{\"data\":\"" + QByteArray(5000, 'x') + "\"}", 200, "text/html", {}, net::kReplyErrorDomain,
         net::TooLarge, weak},
        {"wrong type", R"({"result":0})", 200, "text/plain", {}, net::kReplyErrorDomain, net::UnacceptableContentType,
         weak},
        {"status 500", R"({"result":0,"data":{"a":1}})", 500, "text/html", {}, net::kHttpErrorDomain, 500, weak},
    };
    for (const Case& c : cases) {
        reply(c.body, c.status, c.type);
        Outcome outcome;
        // Each case goes straight through the shared client with a minimal parameter set, so only
        // the reply handling is exercised.
        QOVADotNetClient::sharedClient()->getWithParam(Manager::constructParamWithMethod("x"), outcome.block());
        runUntilIdle();
        EXPECT_EQ(outcome.calls, 1) << c.name;
        EXPECT_TRUE(outcome.onMainThread) << c.name;
        EXPECT_EQ(outcome.data, c.data) << c.name;
        if (c.domain.isEmpty()) {
            EXPECT_FALSE(outcome.error.has_value()) << c.name;
            continue;
        }
        ASSERT_TRUE(outcome.error.has_value()) << c.name;
        EXPECT_EQ(outcome.error->domain, c.domain) << c.name;
        EXPECT_EQ(outcome.error->code, c.code) << c.name;
        EXPECT_EQ(outcome.error->message, c.text) << c.name;
        // QString equality treats null and empty as equal, so the null-ness is compared
        // separately.
        EXPECT_EQ(outcome.error->message.isNull(), c.text.isNull()) << c.name;
        // displayText falls back to kDotNetErrorText whenever the message is empty or null, as in
        // "msg without message".
        EXPECT_EQ(QOVADotNetClient::displayText(*outcome.error), c.text.isEmpty() ? kDotNetErrorText : c.text) << c.name;
    }
    QOVADotNetClient::sharedClient()->setMaxReplyBytes(32 * 1024 * 1024);
}

TEST_F(RequestRoadTest, TransportFailureIsReworded)
{
    // The scripted failure keeps its domain and code 4. Only its text is expected to become the
    // weak-network wording.
    transport->enqueue(net::ScriptedTransport::Reply::failing({net::kNetworkErrorDomain, 4, "timed out"}));
    Outcome outcome;
    QOVADotNetClient::sharedClient()->getWithParam({}, outcome.block());
    runUntilIdle();
    ASSERT_TRUE(outcome.error.has_value());
    EXPECT_EQ(*outcome.error, net::Error({net::kNetworkErrorDomain, 4, kWeakNetworkText}));
    EXPECT_TRUE(outcome.data.isEmpty());

    // The platform operations reword their failures too.
    transport->enqueue(net::ScriptedTransport::Reply::withBody("", 404));
    std::optional<net::Error> failure;
    // getPath takes a separate failure callback. A 404 with an empty body reaches it as an
    // HTTP-domain error with code 404.
    QOVADotNetClient::sharedClient()->getPath("api.php", {}, nullptr, [&](const net::Error& e) { failure = e; });
    runUntilIdle();
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(*failure, net::Error({net::kHttpErrorDomain, 404, kWeakNetworkText}));
}

TEST_F(RequestRoadTest, PostSendsAFormBody)
{
    reply(R"({"result":0,"data":{"payUrl":"http://pay.test/x"}})");
    Outcome outcome;
    QOVADotNetClient::sharedClient()->postWithParam(
        Manager::constructParamWithMethod("order.pay", {{"orderId", qlonglong(77)}, {"paymentType", 1}}), outcome.block());
    runUntilIdle();
    const net::HttpRequest request = transport->requests().value(0);
    EXPECT_EQ(request.method, "POST");
    // A POST has an empty query. Every parameter is in the body, sorted as for a GET, and no
    // userId or session appears because nothing is stored.
    EXPECT_EQ(request.url.query(), QString());
    EXPECT_EQ(request.header("Content-Type"), "application/x-www-form-urlencoded; charset=utf-8");
    EXPECT_EQ(request.body, "deviceType=1&fromPageId=0&method=order.pay&orderId=77&paymentType=1&version=6.9");
    EXPECT_EQ(outcome.data.value("payUrl"), QVariant("http://pay.test/x"));
}

TEST_F(RequestRoadTest, ManyRequestsAtOnceEachAnsweredOnce)
{
    // Holding keeps every request unanswered until released, so all 20 are in flight at once. The
    // responder echoes each request's page so every outcome can be matched to its own request.
    transport->setHolding(true);
    transport->setResponder([](const net::HttpRequest& r) {
        const QString page = QUrlQuery(r.url).queryItemValue("page");
        return net::ScriptedTransport::Reply::withBody(QStringLiteral(R"({"result":0,"data":{"page":%1}})").arg(page).toUtf8());
    });
    constexpr int kCount = 20;
    Outcome outcomes[kCount];
    for (int i = 0; i < kCount; ++i)
        QOVADotNetClient::sharedClient()->getWithParam(Manager::constructParamWithMethod("suit.getList", {{"page", i}}),
                                                       outcomes[i].block());
    EXPECT_EQ(transport->heldCount(), kCount);
    for (int i = 0; i < kCount; ++i)
        transport->release((i * 7) % transport->heldCount()); // in a scrambled order
    runUntilIdle();
    for (int i = 0; i < kCount; ++i) {
        EXPECT_EQ(outcomes[i].calls, 1) << i;
        EXPECT_EQ(outcomes[i].data.value("page"), QVariant(qlonglong(i))) << i;
    }
}

TEST_F(RequestRoadTest, ReplyCheckOfTheClassAndTheClientAgree)
{
    std::optional<net::Error> a, b;
    const QVariant reply = QVariantMap{{"result", 9}, {"msg", QVariantMap{{"message", "m"}}}};
    // A nonzero result with a message fails in both parsers, and the two produced errors must be
    // identical.
    EXPECT_FALSE(Manager::parseResultJSON(reply, &a));
    EXPECT_FALSE(QOVADotNetClient::sharedClient()->parseResultJSON(reply, &b));
    EXPECT_EQ(a, b);
    EXPECT_TRUE(Manager::parseResultJSON(QVariantMap{{"result", 0}}, &a));
    EXPECT_FALSE(a.has_value());
    // An invalid QVariant, which is what an empty body parses to, counts as a success.
    EXPECT_TRUE(Manager::parseResultJSON(QVariant(), &a)) << "an empty reply";
}

TEST_F(RequestRoadTest, LoginFlagTokenHooksAndNetworkStatus)
{
    // A client built with its own URL and the fixture's transport shows the defaults: not logged
    // in, no device token, text/html accepted, reachability unknown.
    QOVADotNetClient fresh(QUrl("http://service.test/"), transport);
    EXPECT_FALSE(fresh.loginSuccess());
    EXPECT_TRUE(fresh.deviceToken().isNull());
    EXPECT_EQ(fresh.defaultHeader("Accept"), "text/html");
    EXPECT_TRUE(fresh.acceptableContentTypes().contains("text/html"));
    EXPECT_EQ(fresh.networkReachabilityStatus(), net::ReachabilityStatus::Unknown);

    Manager::setLoginSuccess(true);
    EXPECT_TRUE(Manager::getLoginSuccess());
    Manager::setLoginSuccess(false);
    EXPECT_FALSE(Manager::getLoginSuccess());

    // setAppHooks receives an initializer whose first element is the login presenter. It is
    // cleared afterwards so later tests present nothing.
    Manager::presentLogin(); // nothing installed: nothing happens
    int presented = 0;
    Manager::setAppHooks({[&] { ++presented; }});
    Manager::presentLogin();
    EXPECT_EQ(presented, 1);
    Manager::setAppHooks({});

    struct Case {
        net::ReachabilityStatus status;
        bool available, wifi;
    };
    // NotReachable gives neither flag, ViaWWAN gives available without wifi, and ViaWiFi gives
    // both.
    for (const Case c : {Case{net::ReachabilityStatus::NotReachable, false, false},
                         Case{net::ReachabilityStatus::ViaWWAN, true, false},
                         Case{net::ReachabilityStatus::ViaWiFi, true, true}}) {
        net::setSystemReachability(c.status);
        // Pending events are processed before the flags are read.
        runUntilIdle();
        EXPECT_EQ(Manager::isNetworkStatusAvailable(), c.available) << int(c.status);
        EXPECT_EQ(Manager::isNetworkStatusWifi(), c.wifi) << int(c.status);
    }
    // std::nullopt puts the system reachability back for later tests.
    net::setSystemReachability(std::nullopt);
    runUntilIdle();
}

// Reply patterns ------------------------------------------------------------------

class LinkRecord : public base::Object {
public:
    // safeStringForKey leaves a field null when its key is missing, as the defaults record at
    // index 1 shows. builtOnMainThread records where the record was constructed, so a test can
    // tell foreground parsing from background parsing.
    explicit LinkRecord(const QVariantMap& dict = {})
        : linkName(safeStringForKey(dict, "linkName"))
        , linkUrl(safeStringForKey(dict, "linkUrl"))
        , builtOnMainThread(base::isMainThread())
    {
    }
    QString linkName;
    QString linkUrl;
    bool builtOnMainThread;
};

TEST_F(RequestRoadTest, KeyedListPatterns)
{
    // Each pass runs the same fixture, first parsed on the main thread, then with background
    // parsing.
    for (const bool background : {false, true}) {
        reply(apitest::fixture("user_getLinks.json"));
        QList<std::shared_ptr<LinkRecord>> links;
        int calls = 0;
        bool onMain = false;
        QOVADotNetClient::sharedClient()->getWithParam(
            {}, servicesupport::listReply<LinkRecord>("list", servicesupport::StrayEntries::AsEmptyRecords,
                                           [&](const auto& records, const auto& error) {
                                               ++calls;
                                               onMain = base::isMainThread();
                                               links = records;
                                               EXPECT_FALSE(error.has_value());
                                           },
                                           background));
        runUntilIdle();
        EXPECT_EQ(calls, 1);
        // Even with background parsing, the completion is delivered on the main thread.
        EXPECT_TRUE(onMain);
        // Ascending by the keys' numbers: "0", "x" (no number: 0), "2", "10";
        // the entry that is not an object gives a record of defaults.
        ASSERT_EQ(links.size(), 4) << background;
        EXPECT_EQ(links.at(0)->linkName, "衣橱");
        EXPECT_TRUE(links.at(0)->linkUrl.isNull());
        EXPECT_TRUE(links.at(1)->linkName.isNull());
        EXPECT_EQ(links.at(2)->linkName, "美妆课堂");
        EXPECT_EQ(links.at(3)->linkName, "穿搭日记");
        for (const auto& link : links)
            EXPECT_EQ(link->builtOnMainThread, !background);
    }
}

TEST_F(RequestRoadTest, KeyedListOnAnErrorReadsNothing)
{
    // With an error result, the records arrive empty although the data holds an entry, and the
    // error keeps code 5.
    reply(R"({"result":5,"msg":{"message":"m"},"data":{"0":{"linkName":"x"}}})");
    int calls = 0;
    QOVADotNetClient::sharedClient()->getWithParam(
        {}, servicesupport::listReply<LinkRecord>(QString(), servicesupport::StrayEntries::AsEmptyRecords,
                                       [&](const auto& records, const auto& error) {
                                           ++calls;
                                           EXPECT_TRUE(records.isEmpty());
                                           ASSERT_TRUE(error.has_value());
                                           EXPECT_EQ(error->code, 5);
                                       },
                                       true));
    runUntilIdle();
    EXPECT_EQ(calls, 1);

    // The data itself as the list (no key).
    reply(R"({"result":0,"data":{"1":{"linkName":"b"},"0":{"linkName":"a"}}})");
    QStringList names;
    QOVADotNetClient::sharedClient()->getWithParam(
        {}, servicesupport::listReply<LinkRecord>(QString(), servicesupport::StrayEntries::AsEmptyRecords,
                                       [&](const auto& records, const auto&) {
                                           for (const auto& r : records)
                                               names << r->linkName;
                                       },
                                       true));
    runUntilIdle();
    EXPECT_EQ(names, QStringList({"a", "b"}));
}

TEST_F(RequestRoadTest, SingleRecordPattern)
{
    // The record under "app" is delivered together with the error for result 3, unlike the keyed
    // list above.
    reply(R"({"result":3,"msg":{"message":"m"},"data":{"app":{"linkName":"a"}}})");
    std::shared_ptr<LinkRecord> record;
    std::optional<net::Error> error;
    QOVADotNetClient::sharedClient()->getWithParam({}, singleRecordReply<LinkRecord>("app", [&](const auto& r, const auto& e) {
        record = r;
        error = e;
    }));
    runUntilIdle();
    ASSERT_TRUE(record);
    EXPECT_EQ(record->linkName, "a");
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->code, 3);
}

TEST_F(RequestRoadTest, TheRegisteredTestReadsTheStoredUserRecord)
{
    // Clearing the opener and all in-memory accounts makes every case start from no saved account.
    QOVAAccountStore::setStoreOpener(nullptr);
    QOVAInMemoryAccountStore::forgetAll();
    // The default store is emptied both before and after saving, so isUserRegistered must read
    // back what was saved, not a cached record.
    auto signIn = [](qint64 userId, qint64 flags) {
        QOVAAccountStore::emptyDefaultStore();
        base::UserDefaults::standard().setObject("uerId", qlonglong(userId));
        const auto store = QOVAAccountStore::defaultStore();
        store->userInfo()->userFlags = flags;
        store->saveChanges();
        QOVAAccountStore::emptyDefaultStore(); // read back from what was saved
    };
    struct Case {
        const char* name;
        qint64 flags;
        bool registered;
    };
    // Only the Registered bit decides: StyleTalent alone is false, and Registered with StyleTalent
    // is still true.
    for (const Case c : {Case{"anonymous", 0, false}, Case{"registered", UserInfo::Registered, true},
                         Case{"a talent, not registered", UserInfo::StyleTalent, false},
                         Case{"a registered talent", UserInfo::Registered | UserInfo::StyleTalent, true}}) {
        signIn(500, c.flags);
        EXPECT_EQ(Manager::isUserRegistered(), c.registered) << c.name;
    }
    // Nobody signed in: the empty record of account 0.
    base::UserDefaults::standard().removeObjectForKey("uerId");
    QOVAAccountStore::emptyDefaultStore();
    EXPECT_FALSE(Manager::isUserRegistered());
    // Forgetting the saved accounts keeps account 500 from leaking into later tests.
    QOVAInMemoryAccountStore::forgetAll();
}

} // namespace
