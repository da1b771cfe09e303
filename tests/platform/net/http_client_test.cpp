/*
 * Tests net::HttpClient: how it builds GET, POST and multipart requests from a parameter map and
 * default headers, and how it turns a reply into JSON or an Error. Completion must run exactly
 * once, on the main thread and never inside start(). HttpClientTest replaces the wire with a
 * ScriptedTransport whose replies are queued, or held and released. HttpClientWireTest speaks real
 * HTTP to a LoopbackServer. Outcome records what each completion received, and runUntilIdle must
 * run before outcomes are checked.
 */
#include "platform/base/dispatch.h"
#include "platform/base/json.h"
#include "platform/net/http_client.h"
#include "platform/net/scripted_transport.h"
#include "tests/platform/net/loopback_server.h"
#include "tests/support/main_loop_test.h"
#include "tests/support/qt_printers.h"

#include <QRegularExpression>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

namespace {

using net::ScriptedTransport;
using Reply = ScriptedTransport::Reply;

// What reached one completion callback.
struct Outcome {
    // Counts completions, so a test can prove a callback ran exactly once.
    int calls = 0;
    // Starts true and is ANDed with each call's thread, so one call off the main thread leaves it
    // false for good.
    bool onMainThread = true;
    QVariant json;
    std::optional<net::Error> error;

    // The callback captures this, so the Outcome must outlive every request started with it. Every
    // callback() made from one Outcome writes to the same fields.
    net::HttpClient::Completion callback()
    {
        return [this](const QVariant& value, const std::optional<net::Error>& failure) {
            ++calls;
            onMainThread = onMainThread && base::isMainThread();
            // Each call overwrites json and error, so only the last call's values remain; calls
            // shows whether there was more than one.
            json = value;
            error = failure;
        };
    }
};

// Each test gets a fresh ScriptedTransport and a client whose base URL ends in /v2, so "api.php"
// resolves to /v2/api.php.
class HttpClientTest : public testsupport::MainLoopTest {
protected:
    void SetUp() override
    {
        MainLoopTest::SetUp();
        transport = std::make_shared<ScriptedTransport>();
        client = std::make_unique<net::HttpClient>(QUrl("http://service.test/v2"), transport);
    }
    void TearDown() override
    {
        // Clears any reachability a test forced, so the next test sees the real status again.
        net::setSystemReachability(std::nullopt);
        MainLoopTest::TearDown();
    }

    std::shared_ptr<ScriptedTransport> transport;
    std::unique_ptr<net::HttpClient> client;
};

TEST_F(HttpClientTest, GetCarriesTheParametersInTheQuery)
{
    // Parameters go to the query in sorted order, with lists as tags[] and spaces as %20 rather
    // than '+'. A GET carries no body and no Content-Type, and with no parameters the URL gets no
    // '?'.
    const net::HttpRequest request = client->requestWithMethod(
        "GET", "api.php", {{"method", "suit.getList"}, {"deviceType", 1}, {"tags", QVariantList{"夏", "a b"}}});
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.url.toEncoded(),
              "http://service.test/v2/api.php?deviceType=1&method=suit.getList&tags[]=%E5%A4%8F&tags[]=a%20b");
    EXPECT_TRUE(request.body.isEmpty());
    EXPECT_TRUE(request.header("Content-Type").isNull());
    EXPECT_EQ(client->requestWithMethod("GET", "api.php", {}).url.toEncoded(), "http://service.test/v2/api.php");
}

TEST_F(HttpClientTest, PostCarriesAFormBody)
{
    const net::HttpRequest request =
        client->requestWithMethod("POST", "api.php", {{"method", "order.pay"}, {"orderId", qlonglong(9007199254740993)}});
    EXPECT_EQ(request.url.toEncoded(), "http://service.test/v2/api.php");
    EXPECT_EQ(request.body, "method=order.pay&orderId=9007199254740993");
    // Header lookup ignores case: the header is read here as "content-type".
    EXPECT_EQ(request.header("content-type"), "application/x-www-form-urlencoded; charset=utf-8");
}

TEST_F(HttpClientTest, DefaultHeadersGoWithEveryRequest)
{
    const QString agent = QString::fromUtf8(client->defaultHeader("User-Agent"));
    // The default User-Agent has the shape name/version (details; System ...; Scale/n.nn), with
    // two decimals of scale.
    EXPECT_TRUE(QRegularExpression(R"(^\S+/\S+ \(.+; System .+; Scale/\d+\.\d\d\)$)").match(agent).hasMatch())
        << agent.toStdString();
    client->setDefaultHeader("Accept", "text/html");
    // A null value removes the header rather than sending it empty.
    client->setDefaultHeader("User-Agent", QByteArray());
    const net::HttpRequest request = client->requestWithMethod("GET", "api.php", {});
    EXPECT_EQ(request.header("Accept"), "text/html");
    EXPECT_TRUE(request.header("User-Agent").isNull());
    // Multipart requests get the same defaults, and header names match in any case.
    const auto multipart = client->multipartFormRequest("api.php", {}, {});
    EXPECT_EQ(multipart.header("ACCEPT"), "text/html");
}

TEST_F(HttpClientTest, RepliesAreReadAsJsonOrAClearError)
{
    // The type is added in mixed case yet matches "text/html;charset=UTF-8", so types compare
    // without case and ignore parameters after ';'.
    client->addAcceptableContentType("Text/HTML");
    // The 64-byte limit makes "huge" fail: its body is 1 + 70 + 1 = 72 bytes.
    client->setMaxReplyBytes(64);
    struct Case {
        const char* name;
        Reply reply;
        QVariant json;      // expected on success
        QString domain;     // expected error domain, empty for success
        qint64 code = 0;
    };
    const QVariantMap object{{"a", qlonglong(1)}};
    const net::Error refused{net::kNetworkErrorDomain, 1, "refused"};
    // A blank body succeeds with an invalid QVariant even with no content type, while "{}" with no
    // type fails, so the type is checked only when there is content. A 500 or 404 status wins over
    // the body and becomes the error code in the HTTP domain.
    const Case cases[] = {
        {"object", Reply::withBody(R"({"a":1})", 200, "application/json"), object, {}},
        {"charset and case", Reply::withBody(R"({"a":1})", 200, "TEXT/JSON; charset=utf-8"), object, {}},
        {"added type", Reply::withBody(R"({"a":1})", 201, "text/html;charset=UTF-8"), object, {}},
        {"array", Reply::withBody("[1]", 200, "text/javascript"), QVariantList{qlonglong(1)}, {}},
        {"empty", Reply::withBody("", 200, ""), QVariant(), {}},
        {"blank", Reply::withBody(" \r\n", 204, "application/json"), QVariant(), {}},
        {"no content type", Reply::withBody("{}", 200, ""), {}, net::kReplyErrorDomain, net::UnacceptableContentType},
        {"other type", Reply::withBody("{}", 200, "image/png"), {}, net::kReplyErrorDomain, net::UnacceptableContentType},
        {"cut short", Reply::withBody(R"({"a":)", 200, "application/json"), {}, net::kReplyErrorDomain, net::MalformedJson},
        {"not json", Reply::withBody("<html></html>", 200, "text/html"), {}, net::kReplyErrorDomain, net::MalformedJson},
        {"huge", Reply::withBody("[" + QByteArray(70, '1') + "]", 200, "application/json"), {},
         net::kReplyErrorDomain, net::TooLarge},
        {"status 500", Reply::withBody(R"({"result":0})", 500, "application/json"), {}, net::kHttpErrorDomain, 500},
        {"status 404", Reply::withBody("", 404, "text/html"), {}, net::kHttpErrorDomain, 404},
        {"no answer", Reply::failing(refused), {}, net::kNetworkErrorDomain, 1},
    };
    for (const Case& c : cases) {
        // Each case queues one reply for the one request it starts.
        transport->enqueue(c.reply);
        Outcome outcome;
        client->start(client->requestWithMethod("GET", "api.php", {}), outcome.callback());
        EXPECT_EQ(outcome.calls, 0) << c.name << ": never inside start()";
        runUntilIdle();
        EXPECT_EQ(outcome.calls, 1) << c.name;
        if (c.domain.isEmpty()) {
            EXPECT_FALSE(outcome.error.has_value()) << c.name << ": " << outcome.error->message.toStdString();
            EXPECT_EQ(outcome.json, c.json) << c.name;
        } else {
            ASSERT_TRUE(outcome.error.has_value()) << c.name;
            EXPECT_EQ(outcome.error->domain, c.domain) << c.name;
            EXPECT_EQ(outcome.error->code, c.code) << c.name;
            // Every failure carries a message, and no JSON comes with it.
            EXPECT_FALSE(outcome.error->message.isEmpty()) << c.name;
            EXPECT_FALSE(outcome.json.isValid()) << c.name;
        }
    }
}

TEST_F(HttpClientTest, AReplyOfMoreValuesThanItsSizeAllowsIsTooLarge)
{
    net::HttpResponse response;
    response.status = 200;
    response.headers = {{"Content-Type", "application/json"}};
    // Past the minimum budget: sixteen bytes of values a byte of text.
    const qsizetype values = base::kJsonMinMemoryBudget / base::kJsonMemoryPerTextByte / 2 + 1024;
    response.body = "[" + QByteArray("0,").repeated(values) + "0]";
    // readJsonReply is called directly, without the client or a transport.
    const net::JsonReply reply = net::readJsonReply(response, {"application/json"}, 32 * 1024 * 1024);
    ASSERT_TRUE(reply.error.has_value());
    EXPECT_EQ(reply.error->domain, net::kReplyErrorDomain);
    EXPECT_EQ(reply.error->code, net::TooLarge);
    EXPECT_FALSE(reply.json.isValid());
}

TEST_F(HttpClientTest, OverlappingRequestsEachGetTheirOwnReplyOnce)
{
    // Holding keeps each request in the transport until release(i) answers it. The responder
    // echoes the query's n in the body, so each outcome can be matched to its own request.
    transport->setHolding(true);
    transport->setResponder([](const net::HttpRequest& request) {
        const QString n = QUrlQuery(request.url).queryItemValue("n");
        return Reply::withBody(QStringLiteral(R"({"n":%1})").arg(n).toUtf8(), 200, "application/json");
    });
    Outcome outcomes[5];
    for (int i = 0; i < 5; ++i)
        client->start(client->requestWithMethod("GET", "api.php", {{"n", i}}), outcomes[i].callback());
    EXPECT_EQ(transport->heldCount(), 5) << "all five are in flight at once";
    for (int i = 4; i >= 0; --i)
        transport->release(i); // answered in reverse order
    runUntilIdle();
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(outcomes[i].calls, 1);
        EXPECT_TRUE(outcomes[i].onMainThread);
        // JSON integers come back as qlonglong, so the expected value is converted to match.
        EXPECT_EQ(outcomes[i].json.toMap().value("n"), QVariant(qlonglong(i)));
    }
}

// A transport that breaks the rules: answers twice from another thread, or
// drops the request.
class UnrulyTransport : public net::Transport {
public:
    // When set, send returns without ever calling done.
    bool drop = false;
    void send(const net::HttpRequest&, Done done) override
    {
        if (drop)
            return;
        // A detached thread gets its own copy of done and calls it twice with the same 200 reply,
        // off the main thread.
        std::thread([done] {
            net::HttpResponse response;
            response.status = 200;
            response.headers = {{"Content-Type", "application/json"}};
            response.body = "{}";
            done(response);
            done(response);
        }).detach();
    }
};

// The client must reduce the double answer to one completion on the main thread. A dropped request
// must still finish once with the Dropped code and leave no work outstanding on the loop.
TEST_F(HttpClientTest, CompletionRunsOnceOnTheMainThreadWhateverTheTransportDoes)
{
    auto unruly = std::make_shared<UnrulyTransport>();
    client->setTransport(unruly);
    Outcome twice;
    client->start(client->requestWithMethod("GET", "api.php", {}), twice.callback());
    runUntilIdle();
    EXPECT_EQ(twice.calls, 1);
    EXPECT_TRUE(twice.onMainThread);
    EXPECT_FALSE(twice.error.has_value());

    unruly->drop = true;
    Outcome dropped;
    client->start(client->requestWithMethod("GET", "api.php", {}), dropped.callback());
    runUntilIdle();
    EXPECT_EQ(dropped.calls, 1);
    ASSERT_TRUE(dropped.error.has_value());
    EXPECT_EQ(dropped.error->code, net::Dropped);
    EXPECT_EQ(loop().outstandingWork(), 0);
}

TEST_F(HttpClientTest, RequestsMayStartOnAnotherThread)
{
    transport->enqueue(Reply::withBody(R"({"ok":true})", 200, "application/json"));
    Outcome outcome;
    // The request starts on a worker thread that is joined before the loop runs, yet the
    // completion still comes on the main thread. The success and failure callbacks both feed the
    // same Outcome.
    std::thread([&] {
        client->getPath("api.php", {{"x", 1}},
                        [&](const QVariant& json) { outcome.callback()(json, std::nullopt); },
                        [&](const net::Error& error) { outcome.callback()(QVariant(), error); });
    }).join();
    runUntilIdle();
    EXPECT_EQ(outcome.calls, 1);
    EXPECT_TRUE(outcome.onMainThread);
    EXPECT_EQ(outcome.json.toMap().value("ok"), QVariant(true));
    ASSERT_EQ(transport->requestCount(), 1);
    EXPECT_EQ(transport->requests().at(0).url.query(), "x=1");
}

// A new client reports Unknown until the loop delivers its first report, then follows each change
// of the forced status.
TEST_F(HttpClientTest, ReachabilityOfTheHostIsUnknownUntilTheFirstReport)
{
    net::setSystemReachability(net::ReachabilityStatus::ViaWWAN);
    net::HttpClient fresh(QUrl("http://service.test/"), transport);
    EXPECT_EQ(fresh.networkReachabilityStatus(), net::ReachabilityStatus::Unknown);
    runUntilIdle();
    EXPECT_EQ(fresh.networkReachabilityStatus(), net::ReachabilityStatus::ViaWWAN);
    net::setSystemReachability(net::ReachabilityStatus::NotReachable);
    runUntilIdle();
    EXPECT_EQ(fresh.networkReachabilityStatus(), net::ReachabilityStatus::NotReachable);

    // The monitors of the internet, the local Wi-Fi and a loopback host.
    net::setSystemReachability(net::ReachabilityStatus::ViaWWAN);
    EXPECT_EQ(net::Reachability::forInternet()->currentStatus(), net::ReachabilityStatus::ViaWWAN);
    // The local Wi-Fi monitor reports NotReachable while the system is forced to ViaWWAN. With the
    // override cleared, the loopback host reports ViaWiFi.
    EXPECT_EQ(net::Reachability::forLocalWiFi()->currentStatus(), net::ReachabilityStatus::NotReachable);
    net::setSystemReachability(std::nullopt);
    EXPECT_EQ(net::Reachability::forHost("127.0.0.1")->currentStatus(), net::ReachabilityStatus::ViaWiFi);
}

// Real HTTP to a server on 127.0.0.1 ----------------------------------------------

class HttpClientWireTest : public testsupport::MainLoopTest {
protected:
    void SetUp() override
    {
        MainLoopTest::SetUp();
        // The ASSERT ends the test at once if the server isn't listening.
        ASSERT_TRUE(server.isListening());
        // Built without a transport argument, so requests travel as real HTTP. Accept is set to
        // show that defaults reach the wire.
        client = std::make_unique<net::HttpClient>(QUrl(server.baseUrl()));
        client->setDefaultHeader("Accept", "text/html");
    }
    testsupport::LoopbackServer server;
    std::unique_ptr<net::HttpClient> client;
};

TEST_F(HttpClientWireTest, GetPostAndMultipartAsSentOverTheWire)
{
    server.setHandler([](const auto&) {
        return testsupport::LoopbackServer::Response{200, "application/json", R"({"result":0,"data":{"n":1}})"};
    });
    const QVariantMap parameters{{"method", "user.login"}, {"userEmailOrNickname", "花 花@qq.com"},
                                 {"fields", QVariantMap{{"b", 2}, {"A", "x/y"}}}};
    Outcome get, post, multipart;
    // The three requests start together and may arrive in any order, so each is recognised by
    // method and Content-Type rather than by position.
    client->start(client->requestWithMethod("GET", "api.php", parameters), get.callback());
    client->start(client->requestWithMethod("POST", "api.php", parameters), post.callback());
    const QList<net::FormFile> files{{"image", "image", "image/jpeg", QByteArray("\xFF\xD8\xFF\xE0", 4)}};
    client->start(client->multipartFormRequest("api.php", parameters, files), multipart.callback());
    runUntilIdle();

    for (const Outcome* o : {&get, &post, &multipart}) {
        EXPECT_EQ(o->calls, 1);
        EXPECT_FALSE(o->error.has_value());
        EXPECT_EQ(o->json.toMap().value("data").toMap().value("n"), QVariant(qlonglong(1)));
    }
    ASSERT_EQ(server.requests().size(), 3);
    // Nested keys sort without regard to case (fields[A] before fields[b]), and '/' in a value is
    // escaped. The same string serves as the GET query and the POST body.
    const QByteArray encoded = "fields[A]=x%2Fy&fields[b]=2&method=user.login"
                               "&userEmailOrNickname=%E8%8A%B1%20%E8%8A%B1%40qq.com";
    // The client picks the boundary, so it is read back from the multipart request's Content-Type.
    // An empty result stops the test.
    const QByteArray boundary = [&] {
        for (const auto& r : server.requests())
            if (r.header("Content-Type").startsWith("multipart/form-data; boundary="))
                return r.header("Content-Type").mid(QByteArray("multipart/form-data; boundary=").size());
        return QByteArray();
    }();
    ASSERT_FALSE(boundary.isEmpty());
    int seen = 0;
    for (const auto& r : server.requests()) {
        EXPECT_EQ(r.header("Accept"), "text/html");
        EXPECT_EQ(r.header("User-Agent"), client->defaultHeader("User-Agent"));
        if (r.method == "GET") {
            ++seen;
            EXPECT_EQ(r.target, "/api.php?" + encoded);
        } else if (r.header("Content-Type").startsWith("application/x-www-form-urlencoded")) {
            ++seen;
            EXPECT_EQ(r.target, "/api.php");
            EXPECT_EQ(r.header("Content-Type"), "application/x-www-form-urlencoded; charset=utf-8");
            EXPECT_EQ(r.body, encoded);
        } else {
            ++seen;
            EXPECT_EQ(r.method, "POST");
            const QByteArray b = "--" + boundary + "\r\n";
            // Multipart values go raw, with '/' and UTF-8 text unescaped, in the same sorted
            // order. The file part comes last, closed by --boundary--.
            const QByteArray expected = b + "Content-Disposition: form-data; name=\"fields[A]\"\r\n\r\nx/y\r\n" + b
                + "Content-Disposition: form-data; name=\"fields[b]\"\r\n\r\n2\r\n" + b
                + "Content-Disposition: form-data; name=\"method\"\r\n\r\nuser.login\r\n" + b
                + "Content-Disposition: form-data; name=\"userEmailOrNickname\"\r\n\r\n"
                + QString("花 花@qq.com").toUtf8() + "\r\n" + b
                + "Content-Disposition: form-data; name=\"image\"; filename=\"image\"\r\n"
                  "Content-Type: image/jpeg\r\n\r\n"
                + QByteArray("\xFF\xD8\xFF\xE0", 4) + "\r\n--" + boundary + "--\r\n";
            EXPECT_EQ(r.body, expected);
        }
    }
    EXPECT_EQ(seen, 3);
}

TEST_F(HttpClientWireTest, AConnectionResetBeforeAnyAnswerIsOneFailureAndNoSecondSending)
{
    // The server resets every connection before answering.
    server.setHandler([](const auto&) { return testsupport::LoopbackServer::Response{.reset = true}; });
    Outcome get, pay, feedback;
    client->start(client->requestWithMethod("GET", "api.php", {{"method", "goods.getInfo"}}), get.callback());
    client->start(client->requestWithMethod("POST", "api.php", {{"method", "order.pay"}, {"orderId", 7}}),
                  pay.callback());
    const QList<net::FormFile> files{{"image", "image", "image/jpeg", QByteArray("\xFF\xD8\xFF\xE0", 4)}};
    client->start(client->multipartFormRequest("api.php", {{"method", "feedback.send"}}, files), feedback.callback());
    runUntilIdle();

    // Each request fails once in the network domain.
    for (const Outcome* o : {&get, &pay, &feedback}) {
        EXPECT_EQ(o->calls, 1);
        ASSERT_TRUE(o->error.has_value());
        EXPECT_EQ(o->error->domain, net::kNetworkErrorDomain);
        EXPECT_EQ(o->error->code, 2) << "the connection was closed (QNetworkReply::RemoteHostClosedError)";
    }
    QList<QByteArray> received; // method and service method of each request that came
    // A request is named by the service method found in its target or body.
    for (const auto& r : server.requests())
        for (const char* name : {"goods.getInfo", "order.pay", "feedback.send"})
            if (r.target.contains(name) || r.body.contains(name))
                received.append(r.method + " " + name);
    // Arrival order isn't fixed, so the list is sorted. One entry per request means none was sent
    // twice, not even the GET.
    std::sort(received.begin(), received.end());
    EXPECT_EQ(received, (QList<QByteArray>{"GET goods.getInfo", "POST feedback.send", "POST order.pay"}));
}

TEST_F(HttpClientWireTest, RedirectsAreFollowedAndEachPlaceGetsTheRequestOnce)
{
    using Response = testsupport::LoopbackServer::Response;
    // 307 sends an absolute path with a query. 303 sends the relative "here", which resolves
    // against /see to /here, and /loop points at itself.
    server.setHandler([](const testsupport::LoopbackServer::Request& r) -> Response {
        if (r.path() == "/moved")
            return {307, "text/html", "", -1, {"Location: /here?x=1"}};
        if (r.path() == "/see")
            return {303, "text/html", "", -1, {"Location: here"}};
        if (r.path() == "/loop")
            return {302, "text/html", "", -1, {"Location: /loop"}};
        return {200, "application/json", R"({"result":0,"data":{"n":1}})"};
    });
    Outcome moved, see, loop;
    // Each request is followed by runUntilIdle, so the server log is in a known order: 0 and 1
    // belong to moved, 2 and 3 to see, and the rest to loop.
    client->start(client->requestWithMethod("POST", "moved", {{"method", "order.pay"}}), moved.callback());
    runUntilIdle();
    client->start(client->requestWithMethod("POST", "see", {{"method", "order.pay"}}), see.callback());
    runUntilIdle();
    client->start(client->requestWithMethod("GET", "loop", {}), loop.callback());
    runUntilIdle();

    for (const Outcome* o : {&moved, &see}) {
        EXPECT_EQ(o->calls, 1);
        EXPECT_FALSE(o->error.has_value());
        EXPECT_EQ(o->json.toMap().value("data").toMap().value("n"), QVariant(qlonglong(1)));
    }
    ASSERT_GE(server.requests().size(), 4);
    // A temporary redirect repeats the method and the body; See Other fetches.
    EXPECT_EQ(server.requests()[0].method + " " + server.requests()[0].target, "POST /moved");
    EXPECT_EQ(server.requests()[1].method + " " + server.requests()[1].target, "POST /here?x=1");
    EXPECT_EQ(server.requests()[1].body, "method=order.pay");
    EXPECT_EQ(server.requests()[2].method + " " + server.requests()[2].target, "POST /see");
    // See Other turns the POST into a GET with no body and no Content-Type.
    EXPECT_EQ(server.requests()[3].method + " " + server.requests()[3].target, "GET /here");
    EXPECT_TRUE(server.requests()[3].body.isEmpty());
    EXPECT_TRUE(server.requests()[3].header("Content-Type").isEmpty());

    // A redirect that never ends stops with one failure in the network domain.
    EXPECT_EQ(loop.calls, 1);
    ASSERT_TRUE(loop.error.has_value());
    EXPECT_EQ(loop.error->domain, net::kNetworkErrorDomain);
    EXPECT_EQ(server.requests().size(), 4 + 51) << "the first request and fifty redirects";
}

// Failure texts are shown to the user: no part of the request's address
// (host, port, path, query values) may appear in them.
void expectNoAddressIn(const net::Error& error, const QUrl& base, const QString& query)
{
    // Checks the host, the port as text, the path and the given query text against the message.
    for (const QString& part : {base.host(), QString::number(base.port()), QStringLiteral("api.php"), query})
        EXPECT_FALSE(error.message.contains(part)) << error.message.toStdString() << " names " << part.toStdString();
}

TEST_F(HttpClientWireTest, FailuresOnTheWireAreClearErrors)
{
    // With a 1024-byte limit, the "huge" body of 64 KiB plus two brackets must fail as TooLarge.
    // The cut-short case only has to fail; its code isn't checked.
    client->setMaxReplyBytes(1024);
    server.setHandler([](const testsupport::LoopbackServer::Request& r) -> testsupport::LoopbackServer::Response {
        const QByteArray q = r.query();
        if (q == "case=500")
            return {500, "text/html", "<h1>oops</h1>"};
        if (q == "case=huge")
            return {200, "application/json", "[" + QByteArray(64 * 1024, '1') + "]"};
        if (q == "case=cut")
            return {200, "application/json", R"({"result":0,"data":{"a")", 200};
        if (q == "case=type")
            return {200, "image/png", "{}"};
        return {200, "text/json", "{}"};
    });
    const char* cases[] = {"500", "huge", "cut", "type", "ok"};
    Outcome outcomes[5];
    for (int i = 0; i < 5; ++i)
        client->start(client->requestWithMethod("GET", "api.php", {{"case", cases[i]}}), outcomes[i].callback());
    runUntilIdle();
    for (const Outcome& o : outcomes)
        EXPECT_EQ(o.calls, 1);
    ASSERT_TRUE(outcomes[0].error.has_value());
    EXPECT_EQ(outcomes[0].error->domain, net::kHttpErrorDomain);
    EXPECT_EQ(outcomes[0].error->code, 500);
    ASSERT_TRUE(outcomes[1].error.has_value());
    EXPECT_EQ(outcomes[1].error->code, net::TooLarge);
    ASSERT_TRUE(outcomes[2].error.has_value()) << "an answer cut short";
    ASSERT_TRUE(outcomes[3].error.has_value());
    EXPECT_EQ(outcomes[3].error->code, net::UnacceptableContentType);
    EXPECT_FALSE(outcomes[4].error.has_value());
    const QUrl served(server.baseUrl());
    // None of the four messages may name any part of the address, including the case's own query.
    for (int i = 0; i < 4; ++i)
        expectNoAddressIn(*outcomes[i].error, served, QStringLiteral("case=") + cases[i]);

    // Nobody listening.
    QTcpServer closed;
    // Port 0 lets the system pick a free port. Closing the server at once leaves that port with no
    // listener.
    closed.listen(QHostAddress::LocalHost, 0);
    const quint16 port = closed.serverPort();
    closed.close();
    net::HttpClient nowhere(QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(port)));
    Outcome refused;
    // The value "secret" sits in the query, so its absence from the failure message can be
    // checked.
    nowhere.start(nowhere.requestWithMethod("GET", "api.php", {{"password", "secret"}}), refused.callback());
    runUntilIdle();
    EXPECT_EQ(refused.calls, 1);
    ASSERT_TRUE(refused.error.has_value());
    EXPECT_EQ(refused.error->domain, net::kNetworkErrorDomain);
    expectNoAddressIn(*refused.error, QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(port)), "secret");
}

} // namespace
