// The network transport against a server on 127.0.0.1 that resets the
// connections of some requests while others wait for a connection, or that
// never answers some of them.

#include "platform/base/run_loop.h"
#include "platform/net/form_encoding.h"
#include "platform/net/network_transport.h"
#include "tests/platform/net/loopback_server.h"
#include "tests/support/main_loop_test.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <map>

namespace {

using testsupport::LoopbackServer;

// Collects Qt's warnings while it lives.
class WarningCatcher {
public:
    WarningCatcher()
    {
        caught().clear();
        previous_ = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
            if (type != QtDebugMsg && type != QtInfoMsg)
                caught().append(text);
        });
    }
    ~WarningCatcher() { qInstallMessageHandler(previous_); }
    static QStringList& caught()
    {
        static QStringList texts;
        return texts;
    }

private:
    QtMessageHandler previous_;
};

class NetworkTransportTest : public testsupport::MainLoopTest {
protected:
    struct Outcome {
        int calls = 0;
        double sentAt = 0;  // on the main loop's clock
        double endedAt = 0;
        net::HttpResponse response;
    };

    // Sends a request numbered `n` (in its query, and in the body of a POST)
    // without holding the main loop: the requests here end only when the
    // test moves the clock.
    void send(const QString& url, int n, QByteArray method = "GET", bool safeToRepeat = false)
    {
        const QByteArray form = net::formEncoded({{"n", n}});
        net::HttpRequest request;
        request.method = method;
        request.url = QUrl(url + "?" + form);
        request.safeToRepeat = safeToRepeat;
        if (method == "POST") {
            request.body = form;
            request.headers = {{"Content-Type", "application/x-www-form-urlencoded; charset=utf-8"}};
        }
        (*outcomes_)[n].sentAt = base::now();
        // (A request a failed test leaves behind may end after the test.)
        net::networkTransport()->send(request, [outcomes = outcomes_, n](net::HttpResponse response) {
            Outcome& outcome = (*outcomes)[n];
            ++outcome.calls;
            outcome.endedAt = base::now();
            outcome.response = std::move(response);
        });
    }
    int ended() const
    {
        int count = 0;
        for (const auto& [n, outcome] : *outcomes_)
            count += outcome.calls > 0;
        return count;
    }
    // Moves the manual clock, running what falls due (the transport's
    // time-outs), without waiting for the requests in flight. A millisecond
    // more: the clock's sums round, and what is due at the very moment runs.
    static void advanceClock(double seconds) { loop().advanceWithoutWaiting(seconds + 0.001); }
    // Runs Qt's events (the server's, the replies') until `done` holds, for
    // at most a minute of real time.
    template <class Condition>
    static bool waitFor(Condition done)
    {
        const QDeadlineTimer deadline(60 * 1000);
        while (!done() && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(1);
        }
        return done();
    }
    static void expectTimedOut(const net::HttpResponse& response)
    {
        ASSERT_TRUE(response.failure.has_value());
        EXPECT_EQ(response.failure->domain, net::kNetworkErrorDomain);
        EXPECT_EQ(response.failure->code, 4) << "QNetworkReply::TimeoutError";
        EXPECT_EQ(response.failure->message, QStringLiteral("请求超时。"));
    }
    static std::map<int, int> arrivals(const LoopbackServer& server)
    {
        std::map<int, int> count; // how often each request reached the server
        for (const auto& r : server.requests())
            ++count[QUrlQuery(QString::fromUtf8(r.query())).queryItemValue("n").toInt()];
        return count;
    }

    std::shared_ptr<std::map<int, Outcome>> outcomes_ = std::make_shared<std::map<int, Outcome>>();
    std::map<int, Outcome>& outcomes = *outcomes_;
};

// Three service methods whose connection the server resets once it has read
// the request (a read, a write sent as a GET, and the payment, a POST), among
// other reads and writes, all sent at once: more than go out together, so
// most wait for a connection while others are reset.
TEST_F(NetworkTransportTest, ResetConnectionsFailOnlyTheirOwnRequestsAndTheWaitingOnesReachTheServiceOnce)
{
    struct Call {
        QByteArray method; // HTTP
        const char* service;
        bool reset;
    };
    const Call calls[] = {
        {"GET", "goods.getInfo", true}, {"GET", "cart.add", true},       {"POST", "order.pay", true},
        {"GET", "goods.getList", false}, {"GET", "address.save", false}, {"POST", "feedback.send", false},
    };
    for (const bool keepAlive : {false, true}) {
        SCOPED_TRACE(keepAlive ? "connections kept open" : "one request a connection");
        LoopbackServer server;
        ASSERT_TRUE(server.isListening());
        server.setKeepAlive(keepAlive);
        server.setHandler([&](const LoopbackServer::Request& r) {
            const QByteArray form = r.method == "GET" ? r.query() : r.body;
            const QString service = QUrlQuery(QString::fromUtf8(form)).queryItemValue("method");
            for (const Call& call : calls)
                if (service == QLatin1String(call.service) && call.reset)
                    return LoopbackServer::Response{.reset = true};
            return LoopbackServer::Response{200, "application/json", R"({"result":0})"};
        });
        WarningCatcher warnings;

        constexpr int kRequests = 24;
        struct Outcome {
            int calls = 0;
            net::HttpResponse response;
        };
        std::map<int, Outcome> outcomes;
        for (int i = 0; i < kRequests; ++i) {
            const Call& call = calls[i % std::size(calls)];
            const QByteArray form = net::formEncoded({{"method", call.service}, {"n", i}});
            net::HttpRequest request;
            request.method = call.method;
            request.url = QUrl(server.baseUrl() + "api.php" + (call.method == "GET" ? "?" + form : QByteArray()));
            if (call.method == "POST") {
                request.body = form;
                request.headers = {{"Content-Type", "application/x-www-form-urlencoded; charset=utf-8"}};
            }
            loop().beginWork();
            net::networkTransport()->send(request, [&outcomes, i](net::HttpResponse response) {
                ++outcomes[i].calls;
                outcomes[i].response = std::move(response);
                base::RunLoop::main().endWork();
            });
        }
        runUntilIdle();

        std::map<int, int> arrivals; // how often each request reached the server
        for (const auto& r : server.requests()) {
            const QByteArray form = r.method == "GET" ? r.query() : r.body;
            ++arrivals[QUrlQuery(QString::fromUtf8(form)).queryItemValue("n").toInt()];
        }
        for (int i = 0; i < kRequests; ++i) {
            const Call& call = calls[i % std::size(calls)];
            SCOPED_TRACE(std::string(call.service) + " #" + std::to_string(i));
            EXPECT_EQ(outcomes[i].calls, 1);
            EXPECT_EQ(arrivals[i], 1) << "every request reaches the service, and only once";
            const net::HttpResponse& response = outcomes[i].response;
            if (call.reset) {
                ASSERT_TRUE(response.failure.has_value());
                EXPECT_EQ(response.failure->domain, net::kNetworkErrorDomain);
                EXPECT_EQ(response.failure->code, 2) << "the connection was closed (QNetworkReply::RemoteHostClosedError)";
            } else {
                EXPECT_FALSE(response.failure.has_value()) << response.failure->message.toStdString();
                EXPECT_EQ(response.status, 200);
                EXPECT_EQ(response.body, R"({"result":0})");
            }
        }
        EXPECT_EQ(WarningCatcher::caught(), QStringList());
    }
}

// A server that reads every request and never answers. Twelve requests are
// sent, and twelve more half the limit later: each fails the limit after its
// own send, whether it waited for a connection or not, and each reaches the
// server once. (Six go out at once, the other six once the first have
// stalled; the later twelve at once, beside the stalled ones.)
TEST_F(NetworkTransportTest, RequestsToAServerThatNeverAnswersFailTheLimitAfterTheirSendWaitingIncluded)
{
    using net::kNoProgressLimitSeconds;
    using net::kStalledAfterSeconds;
    LoopbackServer server;
    ASSERT_TRUE(server.isListening());
    server.setHandler([](const LoopbackServer::Request&) { return LoopbackServer::Response{.hold = true}; });
    const QString url = server.baseUrl() + "api.php";
    WarningCatcher warnings;
    const double start = base::now();
    for (int n = 0; n < 12; ++n)
        send(url, n);
    ASSERT_TRUE(waitFor([&] { return server.requests().size() == 6; }));
    advanceClock(kStalledAfterSeconds);
    ASSERT_TRUE(waitFor([&] { return server.requests().size() == 12; }));

    advanceClock(kNoProgressLimitSeconds / 2 - kStalledAfterSeconds);
    for (int n = 12; n < 24; ++n)
        send(url, n);
    ASSERT_TRUE(waitFor([&] { return server.requests().size() == 24; }));
    advanceClock(kNoProgressLimitSeconds / 2 - 0.1);
    EXPECT_EQ(ended(), 0);
    advanceClock(0.1);
    ASSERT_TRUE(waitFor([&] { return ended() == 12; }));
    advanceClock(kNoProgressLimitSeconds / 2 - 0.1);
    EXPECT_EQ(ended(), 12);
    advanceClock(0.1);
    ASSERT_TRUE(waitFor([&] { return ended() == 24; }));

    const std::map<int, int> arrived = arrivals(server);
    for (int n = 0; n < 24; ++n) {
        SCOPED_TRACE("request #" + std::to_string(n));
        const Outcome& outcome = outcomes[n];
        EXPECT_EQ(outcome.calls, 1);
        EXPECT_NEAR(outcome.sentAt, start + (n < 12 ? 0 : kNoProgressLimitSeconds / 2), 0.01);
        EXPECT_NEAR(outcome.endedAt - outcome.sentAt, kNoProgressLimitSeconds, 0.01);
        expectTimedOut(outcome.response);
        EXPECT_EQ(arrived.count(n) ? arrived.at(n) : 0, 1) << "sent once, never again";
    }
    EXPECT_EQ(WarningCatcher::caught(), QStringList());
}

// A host whose every connection the transport may open holds a request the
// server never answers; one more request to it, which the server would
// answer, waits. When it would have less than kLeastTimeToAnswerSeconds of
// its limit left, it fails as timed out, never sent: also when that moment
// is the very one the held requests time out and free their connections.
// Sent later, it goes out on a freed connection and is answered.
TEST_F(NetworkTransportTest, ARequestThatWaitsTooLongForAConnectionFailsUnsent)
{
    using net::kLeastTimeToAnswerSeconds;
    using net::kNoProgressLimitSeconds;
    struct Case {
        const char* name;
        double sentAfter; // the held ones' send
        bool answered;
    };
    const Case cases[] = {
        {"sent with the held ones: fails once too little time is left", 0, false},
        {"too little time left as the held ones time out", kLeastTimeToAnswerSeconds, false},
        {"time left as the held ones time out: sent then", 2 * kLeastTimeToAnswerSeconds, true},
    };
    constexpr int kHeld = net::kMostConnectionsPerHost;
    constexpr int kLate = kHeld;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        outcomes.clear();
        LoopbackServer server;
        ASSERT_TRUE(server.isListening());
        server.setHandler([](const LoopbackServer::Request& r) {
            if (r.path() == "/held")
                return LoopbackServer::Response{.hold = true};
            return LoopbackServer::Response{200, "application/json", R"({"result":0})"};
        });
        WarningCatcher warnings;
        const double start = base::now();
        for (int n = 0; n < kHeld; ++n)
            send(server.baseUrl() + "held", n);
        if (c.sentAfter == 0)
            send(server.baseUrl() + "ok", kLate, "POST");
        ASSERT_TRUE(waitFor([&] { return server.requests().size() == 6; }));
        // The held requests stall, and all of them go out.
        advanceClock(net::kStalledAfterSeconds);
        ASSERT_TRUE(waitFor([&] { return server.requests().size() == kHeld; }));
        if (c.sentAfter > 0) {
            advanceClock(start + c.sentAfter - base::now());
            send(server.baseUrl() + "ok", kLate, "POST");
        }

        const double lastStart = start + c.sentAfter + kNoProgressLimitSeconds - kLeastTimeToAnswerSeconds;
        advanceClock(std::min(lastStart, start + kNoProgressLimitSeconds) - base::now() - 0.1);
        EXPECT_EQ(ended(), 0);
        advanceClock(0.1);
        if (!c.answered)
            ASSERT_TRUE(waitFor([&] { return outcomes[kLate].calls == 1; }));
        ASSERT_TRUE(waitFor([&] { return ended() == (c.answered ? kHeld + 1 : 1 + (c.sentAfter > 0 ? kHeld : 0)); }));
        advanceClock(std::max(0.0, start + kNoProgressLimitSeconds - base::now()));
        ASSERT_TRUE(waitFor([&] { return ended() == kHeld + 1; }));
        // Whatever reached the server before this marker is counted.
        const QByteArray marker = server.newMarker();
        send(server.baseUrl() + QString::fromUtf8(marker.mid(1)), kLate + 1);
        ASSERT_TRUE(waitFor([&] { return server.hasMarker(marker) && outcomes[kLate + 1].calls == 1; }));

        const Outcome& late = outcomes[kLate];
        EXPECT_EQ(late.calls, 1);
        EXPECT_NEAR(late.endedAt, c.answered ? start + kNoProgressLimitSeconds : lastStart, 0.01);
        std::map<int, int> arrived = arrivals(server);
        if (c.answered) {
            EXPECT_FALSE(late.response.failure.has_value());
            EXPECT_EQ(late.response.status, 200);
            EXPECT_EQ(arrived[kLate], 1);
        } else {
            expectTimedOut(late.response);
            EXPECT_EQ(arrived[kLate], 0) << "a request reported timed out never reached the server";
        }
        for (int n = 0; n < kHeld; ++n) {
            SCOPED_TRACE("held request #" + std::to_string(n));
            EXPECT_NEAR(outcomes[n].endedAt, start + kNoProgressLimitSeconds, 0.01);
            expectTimedOut(outcomes[n].response);
            EXPECT_EQ(arrived[n], 1);
        }
        EXPECT_EQ(WarningCatcher::caught(), QStringList());
    }
}

// Requests a server answers at once, sent behind some it never answers: on
// another host they end at once; on the same host (a silent endpoint of the
// service) they end once the silent ones have stalled, however many of them
// there are (even with more requests than the host may have on connections),
// and at once when the silent ones had stalled before. The silent ones still
// fail at their limit.
TEST_F(NetworkTransportTest, AnsweredRequestsBesideUnansweredOnesEndWithoutWaitingForTheLimit)
{
    using net::kStalledAfterSeconds;
    struct Case {
        const char* name;
        bool sameHost;
        int silentCount;
        bool sentOnceStalled;   // the answered ones sent once the silent ones have stalled
        double answeredWithin;  // seconds after their send
    };
    const Case cases[] = {
        {"the answering server on another host", false, 10, false, 0},
        {"ten to a silent endpoint of the same server", true, 10, false, kStalledAfterSeconds},
        {"twenty-four to a silent endpoint of the same server", true, 24, false, kStalledAfterSeconds},
        {"twenty-four that have stalled on the same server", true, 24, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        outcomes.clear();
        LoopbackServer silent;
        LoopbackServer answering;
        ASSERT_TRUE(silent.isListening() && answering.isListening());
        const auto handler = [](const LoopbackServer::Request& r) {
            if (r.path() == "/silent")
                return LoopbackServer::Response{.hold = true};
            return LoopbackServer::Response{200, "application/json", R"({"result":0})"};
        };
        silent.setHandler(handler);
        answering.setHandler(handler);
        LoopbackServer& healthyServer = c.sameHost ? silent : answering;
        const auto silentArrived = [&] {
            int count = 0;
            for (const auto& r : silent.requests())
                count += r.path() == "/silent";
            return count;
        };

        const double start = base::now();
        const int kSilent = c.silentCount;
        constexpr int kAnswered = 16;
        const auto sendAnswered = [&] {
            for (int n = kSilent; n < kSilent + kAnswered; ++n)
                send(healthyServer.baseUrl() + "ok", n, n % 2 ? "POST" : "GET");
        };
        for (int n = 0; n < kSilent; ++n)
            send(silent.baseUrl() + "silent", n);
        if (!c.sentOnceStalled)
            sendAnswered();
        ASSERT_TRUE(waitFor([&] { return silentArrived() >= 6; }));
        if (!c.sameHost)
            ASSERT_TRUE(waitFor([&] { return ended() == kAnswered; }));
        // The silent requests stall; the others to the host go out.
        advanceClock(kStalledAfterSeconds);
        if (c.sentOnceStalled) {
            ASSERT_TRUE(waitFor([&] { return silentArrived() == kSilent; }));
            sendAnswered();
        }
        ASSERT_TRUE(waitFor([&] { return ended() == kAnswered; }));
        ASSERT_TRUE(waitFor([&] { return silentArrived() == kSilent; }));
        for (int n = kSilent; n < kSilent + kAnswered; ++n) {
            SCOPED_TRACE("answered request #" + std::to_string(n));
            EXPECT_EQ(outcomes[n].calls, 1);
            EXPECT_LE(outcomes[n].endedAt - outcomes[n].sentAt, c.answeredWithin + 0.01);
            EXPECT_FALSE(outcomes[n].response.failure.has_value());
            EXPECT_EQ(outcomes[n].response.status, 200);
        }

        advanceClock(start + net::kNoProgressLimitSeconds - base::now());
        ASSERT_TRUE(waitFor([&] { return ended() == kSilent + kAnswered; }));
        for (int n = 0; n < kSilent; ++n) {
            SCOPED_TRACE("unanswered request #" + std::to_string(n));
            EXPECT_EQ(outcomes[n].calls, 1);
            EXPECT_NEAR(outcomes[n].endedAt, start + net::kNoProgressLimitSeconds, 0.01);
            expectTimedOut(outcomes[n].response);
        }
        std::map<int, int> arrived = arrivals(silent);
        if (!c.sameHost)
            arrived.merge(arrivals(answering));
        for (int n = 0; n < kSilent + kAnswered; ++n)
            EXPECT_EQ(arrived[n], 1) << "request #" << n << " reached the server once";
    }
}

// A server that keeps connections open after an answer and closes the idle
// ones as soon as a request comes on another (as one at its limit of
// connections does): a request the client puts on a connection it closes at
// that moment never reaches the service. Each round sends six requests at
// once over the connections the round before left open. Requests that change
// nothing at the service are each answered at once, and reach it once; any
// other request reaches it at most once (it may have been acted on, so it is
// never sent again).
TEST_F(NetworkTransportTest, AServerClosingIdleConnectionsAsRequestsComeAnswersEveryRequestThatMayBeRepeated)
{
    struct Case {
        const char* name;
        QByteArray method;
        bool safeToRepeat;
    };
    const Case cases[] = {
        {"pictures", "GET", true},
        {"a search form", "POST", true},
        {"service calls that may change something", "POST", false},
    };
    constexpr int kRounds = 6;
    constexpr int kPerRound = 6;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        outcomes.clear();
        LoopbackServer server;
        ASSERT_TRUE(server.isListening());
        server.setKeepAlive(true);
        const QString url = server.baseUrl() + "api.php";
        WarningCatcher warnings;
        int n = 0;
        for (int round = 0; round < kRounds; ++round) {
            SCOPED_TRACE("round " + std::to_string(round));
            for (int i = 0; i < kPerRound; ++i)
                send(url, n++, c.method, c.safeToRepeat);
            // The first round opens the connections the others find open.
            server.setClosesIdleConnections(round > 0);
            ASSERT_TRUE(waitFor([&] { return ended() == n; }));
        }
        // The second round found the first round's connections open; the
        // first of its requests to come closed the others.
        EXPECT_GE(server.idleClosed(), kPerRound - 1);
        RecordProperty(std::string("idle connections closed with a request come: ") + c.name,
                       server.idleClosedWithRequest());
        // (The marker changes nothing, and may be sent again should the last
        // round's closing catch it.)
        server.setClosesIdleConnections(false);
        const QByteArray marker = server.newMarker();
        send(server.baseUrl() + QString::fromUtf8(marker.mid(1)), n, "GET", true);
        ASSERT_TRUE(waitFor([&] { return server.hasMarker(marker) && outcomes[n].calls == 1; }));

        const std::map<int, int> arrived = arrivals(server);
        for (int i = 0; i < n; ++i) {
            SCOPED_TRACE("request #" + std::to_string(i));
            const Outcome& outcome = outcomes[i];
            const int times = arrived.count(i) ? arrived.at(i) : 0;
            EXPECT_EQ(outcome.calls, 1);
            EXPECT_NEAR(outcome.endedAt, outcome.sentAt, 0.01) << "the clock never moved";
            if (c.safeToRepeat || i < kPerRound) {
                EXPECT_FALSE(outcome.response.failure.has_value()) << outcome.response.failure->message.toStdString();
                EXPECT_EQ(outcome.response.status, 200);
                EXPECT_EQ(times, 1);
            } else if (outcome.response.failure) {
                EXPECT_EQ(outcome.response.failure->code, 2) << "the connection was closed (QNetworkReply::RemoteHostClosedError)";
                EXPECT_LE(times, 1) << "never sent twice";
            } else {
                EXPECT_EQ(outcome.response.status, 200);
                EXPECT_EQ(times, 1);
            }
        }
        EXPECT_EQ(WarningCatcher::caught(), QStringList());
    }
}

} // namespace

