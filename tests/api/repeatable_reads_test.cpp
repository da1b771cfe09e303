// Which service requests the transport may send again when a kept-alive
// connection closes under them: those of methods that only read.

#include "api/QOVADotNetAPIManager.h"
#include "core/QOVAOrderData.h"
#include "platform/net/network_transport.h"
#include "tests/api/api_test_support.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QImage>
#include <QThread>

#include <map>

namespace {

using apitest::Outcome;
using Manager = QOVADotNetAPIManager;
using testsupport::LoopbackServer;

class RepeatableReadsTest : public apitest::ServiceTest {};

// The operations as the screens call them, read or write, and the mark
// their request goes out with.
TEST_F(RepeatableReadsTest, OnlyRequestsOfMethodsThatReadAreMarked)
{
    base::UserDefaults::standard().setObject("uerId", qlonglong(42));
    base::UserDefaults::standard().setObject("session", "s");
    QImage pixels(4, 4, QImage::Format_RGB32);
    pixels.fill(qRgb(10, 20, 30));
    const ui::Image picture = ui::Image::fromQImage(pixels);
    auto cartLine = std::make_shared<OrderGoodsData>();

    struct Case {
        const char* method;
        QByteArray verb;
        bool marked;
        std::function<void()> send;
    };
    const Case cases[] = {
        // Reads: lists, details, the cart, orders.
        {"goods.getList", "GET", true, [] { Manager::getGoodsListWithPage(1, 20, false, nullptr); }},
        {"goods.getInfo", "GET", true, [] { Manager::getGoodsInfoByGoodsId(7, nullptr); }},
        {"cart.get", "GET", true, [] { Manager::getCartListWithBlock(nullptr); }},
        {"order.getList", "GET", true, [] { Manager::getOrderListWithStatus(0, 1, 20, nullptr); }},
        // Writes sent as GET.
        {"cart.add", "GET", false, [&] { Manager::addGoodsToCartWithGoods(cartLine, nullptr); }},
        {"goods.collect", "GET", false, [] { Manager::collectGoodsWithGoodsId(7, nullptr); }},
        {"coupon.getCoupon", "GET", false, [] { Manager::getCouponWithDefinitionId(3, nullptr); }},
        {"user.login", "GET", false, [] { Manager::loginWithName("a@b.c", "pw", nullptr); }},
        // Named as reads, yet the service marks the notices read and may
        // issue the user's coupon page token.
        {"notify.getList", "GET", false, [] { Manager::getNotifyListWithPage(1, 20, nullptr); }},
        {"coupon.getList", "GET", false, [] { Manager::getCouponListWithType(0, 1, 20, nullptr); }},
        // A form POST and a multipart upload.
        {"order.pay", "POST", false, [] { Manager::orderPayWithOrder(std::make_shared<QOVAOrderData>(), 1, nullptr); }},
        {"feedback.send", "POST", false, [&] { Manager::sendFeedBackWithContent("好", picture, "", nullptr); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        const qsizetype before = transport->requestCount();
        reply(R"({"result":0,"data":{}})");
        c.send();
        runUntilIdle();
        ASSERT_EQ(transport->requestCount(), before + 1);
        const net::HttpRequest request = transport->requests().last();
        EXPECT_EQ(request.method, c.verb);
        const QByteArray fields = c.verb == "GET" ? request.url.query(QUrl::FullyEncoded).toLatin1() : request.body;
        const bool named = fields.contains("method=" + QByteArray(c.method))
            || fields.contains("name=\"method\"\r\n\r\n" + QByteArray(c.method)); // a multipart field
        EXPECT_TRUE(named) << fields.left(300).toStdString();
        EXPECT_EQ(request.safeToRepeat, c.marked);
    }
}

// A server that keeps connections open after an answer and closes the idle
// ones as soon as a request comes on another (as one at its limit of
// connections does). Each round sends six requests at once through the
// service client over the connections the round before left open. Reads
// are each answered, and reach the service once; a write reaches it at most
// once, and when its connection closed under it fails with the words of a
// weak network.
TEST_F(RepeatableReadsTest, AReadIsAnsweredWhenTheServerClosesItsConnectionAndAWriteIsNeverSentTwice)
{
    struct Case {
        const char* name;
        const char* method;
        bool read;
    };
    const Case cases[] = {
        {"a goods list", "goods.getList", true},
        {"adding to the cart", "cart.add", false},
    };
    constexpr int kRounds = 6;
    constexpr int kPerRound = 6;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackServer server;
        ASSERT_TRUE(server.isListening());
        server.setKeepAlive(true);
        server.setHandler([](const LoopbackServer::Request& r) {
            const QString n = QUrlQuery(QString::fromLatin1(r.query())).queryItemValue("n");
            const QByteArray body = R"({"result":0,"data":{"n":)" + n.toLatin1() + "}}";
            return LoopbackServer::Response{200, "text/html; charset=utf-8", body};
        });
        const QOVADotNetClient client(QUrl(server.baseUrl())); // on the network
        std::map<int, Outcome> outcomes;
        int n = 0;
        for (int round = 0; round < kRounds; ++round) {
            SCOPED_TRACE("round " + std::to_string(round));
            for (int i = 0; i < kPerRound; ++i, ++n)
                client.getWithParam(Manager::constructParamWithMethod(c.method, {{"n", n}}), outcomes[n].block());
            // The first round opens the connections the others find open.
            server.setClosesIdleConnections(round > 0);
            runUntilIdle();
            for (int i = n - kPerRound; i < n; ++i)
                ASSERT_EQ(outcomes[i].calls, 1) << "request #" << i;
        }
        EXPECT_GE(server.idleClosed(), kPerRound - 1) << "the second round found the first round's connections open";
        RecordProperty(std::string("idle connections closed with a request come: ") + c.name,
                       server.idleClosedWithRequest());

        // Every request sent before the marker has reached the server once
        // the marker has: the counts below are final.
        server.setClosesIdleConnections(false);
        const QByteArray marker = server.newMarker();
        net::HttpRequest markerRequest;
        markerRequest.url = QUrl(server.baseUrl() + QString::fromLatin1(marker.mid(1)));
        markerRequest.safeToRepeat = true;
        auto markerAnswered = std::make_shared<bool>(false); // (may be answered after a failed test)
        net::networkTransport()->send(markerRequest, [markerAnswered](net::HttpResponse) { *markerAnswered = true; });
        const QDeadlineTimer deadline(60 * 1000);
        while (!(*markerAnswered && server.hasMarker(marker)) && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(1);
        }
        ASSERT_TRUE(*markerAnswered && server.hasMarker(marker));

        int failed = 0;
        std::map<int, int> arrived;
        for (const auto& r : server.requests())
            ++arrived[QUrlQuery(QString::fromLatin1(r.query())).queryItemValue("n").toInt()];
        for (int i = 0; i < n; ++i) {
            SCOPED_TRACE("request #" + std::to_string(i));
            const Outcome& outcome = outcomes[i];
            const int times = arrived.count(i) ? arrived.at(i) : 0;
            if (c.read || !outcome.error) {
                EXPECT_FALSE(outcome.error.has_value()) << outcome.error->message.toStdString();
                EXPECT_EQ(outcome.data.value("n"), QVariant(qlonglong(i)));
                EXPECT_EQ(times, 1);
            } else {
                EXPECT_EQ(outcome.error->domain, net::kNetworkErrorDomain);
                EXPECT_EQ(outcome.error->message, kWeakNetworkText);
                EXPECT_LE(times, 1) << "never sent twice";
                ++failed;
            }
        }
        // A request on a connection the server closed with it unread is sent
        // again only when it reads.
        if (!c.read)
            EXPECT_GE(failed, server.idleClosedWithRequest());
    }
}

} // namespace
