// The network transport against a server on 127.0.0.1 that resets the
// connections of some requests while others wait for a connection.

#include "platform/base/run_loop.h"
#include "platform/net/form_encoding.h"
#include "platform/net/network_transport.h"
#include "tests/platform/net/loopback_server.h"
#include "tests/support/main_loop_test.h"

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

class NetworkTransportTest : public testsupport::MainLoopTest {};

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

} // namespace
