// The demo shop: making its whole data set, and the service answering a
// 20-item list page and a goods detail over loopback HTTP with that data set
// (the program started as run-app.sh starts it, its data in a temporary
// folder). Each request is timed on its own; the counters give the median
// and the 99th percentile in milliseconds.
//
// And the shop as it grows: the shop as made beside one whose other
// customers have placed 100,000 orders, both on disk as the service keeps
// them, each request sent to one and then the other in turn; the counters
// give each one's median and their ratio (BM_ShopAtOrders/<method>).

#include "tools/demo_service/payment_sandbox.h"
#include "tools/demo_service/shop.h"
#include "tools/demo_service/store.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTimeZone>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// Each iteration builds a fresh temporary folder and shop, so every open makes the whole data set
// anew. With manual time, only the clock around open counts toward the result. Setting up and
// removing the folder and shop falls outside it.
void BM_GenerateDataSet(benchmark::State& state)
{
    // Argument 0 leaves dataFolder empty, which the label reports as in memory. Argument 1 gives
    // the shop the temporary folder's path.
    const bool onDisk = state.range(0) != 0;
    for (auto _ : state) {
        QTemporaryDir folder;
        demo::Shop shop;
        demo::Shop::Options options;
        options.dataFolder = onDisk ? folder.path() : QString();
        QString error;
        QElapsedTimer clock;
        clock.start();
        // A failed open ends this benchmark with the shop's own error text. The break stops the
        // loop, because no time is recorded after SkipWithError.
        if (!shop.open(options, &error)) {
            state.SkipWithError(qPrintable(error));
            break;
        }
        state.SetIterationTime(clock.nsecsElapsed() / 1e9);
    }
    state.SetLabel(onDisk ? "in a data folder" : "in memory");
}
// Two runs of five iterations each, one for argument 0 and one for argument 1, reported in
// milliseconds from the manually set times.
BENCHMARK(BM_GenerateDataSet)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// The service program, started once for the HTTP benchmarks.
struct Service {
    // Holds both the service's data and its log file. It is declared before the process, so it is
    // destroyed after the process, once the destructor has already stopped it.
    QTemporaryDir folder;
    QProcess process;
    // Stays 0 until start reads a listening line that matches.
    quint16 port = 0;
    // Starts the program on port 0 with the replies, data and log options, then reads only its
    // first full line of standard output. The result is true only when that line announces the
    // loopback address.
    bool start()
    {
        process.start(QStringLiteral(QOVA_DEMO_SERVICE),
                      {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--replies"), QStringLiteral(QOVA_SERVICE_REPLIES),
                       QStringLiteral("--data"), folder.path(), QStringLiteral("--log"), folder.filePath(QStringLiteral("log"))});
        // Waits without a timeout for a whole line. It gives up only when waitForReadyRead fails,
        // for example once the process has ended.
        while (!process.canReadLine())
            if (!process.waitForReadyRead(-1))
                return false;
        static const QRegularExpression listening(QStringLiteral("^listening http://127\\.0\\.0\\.1:(\\d+)/"));
        const QRegularExpressionMatch match = listening.match(QString::fromUtf8(process.readLine()));
        // Without a match the capture is empty, so port becomes 0 and start returns false.
        port = quint16(match.captured(1).toUInt());
        return match.hasMatch();
    }
    ~Service()
    {
        // Asks the process to end, then waits at most five seconds for it.
        process.terminate();
        process.waitForFinished(5000);
    }
};

// Set by main only after a successful start and cleared before that Service is destroyed.
// timeRequests skips every HTTP benchmark while it is null.
Service* service = nullptr;

// One GET on a kept-alive connection; the body, or empty on failure.
QByteArray get(QTcpSocket& socket, const QByteArray& query)
{
    // Sends one HTTP/1.1 request and keeps reading until the headers and Content-Length bytes of
    // body have arrived. For example, with headers ending at offset 100 and a length of 50, it
    // returns once the buffer holds 154 bytes, namely bytes 104 to 153.
    socket.write("GET /api.php?" + query + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: keep-alive\r\n\r\n");
    QByteArray buffer;
    qsizetype headerEnd = -1;
    qint64 length = -1;
    while (true) {
        // Waits without a timeout. A closed connection or socket error gives the empty result that
        // callers treat as a failed reply.
        if (!socket.waitForReadyRead(-1))
            return QByteArray();
        buffer += socket.readAll();
        // The header end is searched for only until it is first found, through the assignment
        // inside the condition. Without a Content-Length header the capture is empty, so the
        // length is 0 and an empty body is returned.
        if (headerEnd < 0 && (headerEnd = buffer.indexOf("\r\n\r\n")) >= 0) {
            static const QRegularExpression contentLength(QStringLiteral("(?i)content-length:\\s*(\\d+)"));
            length = contentLength.match(QString::fromLatin1(buffer.left(headerEnd))).captured(1).toLongLong();
        }
        if (headerEnd >= 0 && buffer.size() >= headerEnd + 4 + length)
            return buffer.mid(headerEnd + 4, length);
    }
}

// The shared loop for the HTTP benchmarks. It uses one connection for every iteration, so each
// request reuses the kept-alive socket. queryOf(n) gives the query of the nth request, and each
// request's time becomes that iteration's manual time.
void timeRequests(benchmark::State& state, const std::function<QByteArray(int)>& queryOf)
{
    if (!service) {
        state.SkipWithError("the demo service did not start");
        return;
    }
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), service->port);
    if (!socket.waitForConnected(-1)) {
        state.SkipWithError("no connection");
        return;
    }
    // Samples in milliseconds, kept for the median and 99th percentile reported after the loop.
    std::vector<double> times;
    int n = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        const QByteArray body = get(socket, queryOf(n++));
        const double seconds = clock.nsecsElapsed() / 1e9;
        // Both an empty body from a failed read and any reply not starting with the data object
        // end the measurement.
        if (!body.startsWith("{\"data\"")) {
            state.SkipWithError("not a shop reply");
            break;
        }
        state.SetIterationTime(seconds);
        times.push_back(seconds * 1000);
    }
    // When the first request already failed, no counters are set.
    if (times.empty())
        return;
    std::sort(times.begin(), times.end());
    // Takes the upper middle sample. With 400 samples that is index 200.
    state.counters["median_ms"] = times[times.size() / 2];
    // With 400 samples, 400*99/100 is index 396. The min keeps small counts in range: with 1
    // sample, 1*99/100 is 0.
    state.counters["p99_ms"] = times[std::min(times.size() - 1, times.size() * 99 / 100)];
}

void BM_ListPageOf20(benchmark::State& state)
{
    // n % 19 cycles pages 1 to 19, so the 400 requests go round them about 21 times.
    timeRequests(state, [](int n) {
        return QByteArray("method=goods.getList&version=6.9&deviceType=1&fromPageId=1&userId=77&pageSize=20&page=")
            + QByteArray::number(1 + n % 19);
    });
}
BENCHMARK(BM_ListPageOf20)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(400);

void BM_OutfitListPageOf20(benchmark::State& state)
{
    // Same as the goods list, but it cycles outfit pages 1 to 15.
    timeRequests(state, [](int n) {
        return QByteArray("method=suit.getList&version=6.9&deviceType=1&fromPageId=1&userId=77&pageSize=20&page=")
            + QByteArray::number(1 + n % 15);
    });
}
BENCHMARK(BM_OutfitListPageOf20)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(400);

void BM_GoodsDetail(benchmark::State& state)
{
    // Steps through the goods 37 ids at a time. n=0 asks for kFirstGoodsId, n=1 for
    // kFirstGoodsId+37, and the id wraps modulo kGoodsCount so it stays in the range starting at
    // kFirstGoodsId.
    timeRequests(state, [](int n) {
        return QByteArray("method=goods.getInfo&version=6.9&deviceType=1&fromPageId=1&userId=77&goodsId=")
            + QByteArray::number(demo::kFirstGoodsId + (n * 37) % demo::kGoodsCount);
    });
}
BENCHMARK(BM_GoodsDetail)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(400);

// The shop at a number of orders ------------------------------------------------

constexpr int kFilledOrders = 100000;
// Returned by the shops' now option, and the end of the year over which addOrdersOfOthers spreads
// its orders.
constexpr qint64 kNow = 1765512000; // 2025-12-12 12:00 in China: the shops' fixed clock

// The shop's sandbox payments, as the service issues them in "order.pay".
class SandboxPayments : public demo::PaymentProvider {
public:
    // Built on the shop's store database, so OpenShop makes it only after the shop has opened.
    // issue hands every call straight to the sandbox.
    explicit SandboxPayments(demo::Shop& shop) : sandbox_(shop.store().db(), QStringLiteral("http://127.0.0.1:8080/")) {}
    QJsonObject issue(const QString& orderId, qint64 amountFen, const QString& title, const QString& payType, bool* alreadyPaid) override
    {
        return sandbox_.issue(orderId, amountFen, title, payType, alreadyPaid);
    }

private:
    demo::PaymentSandbox sandbox_;
};

// One shop in a data folder of its own, with the demo account signed in.
struct OpenShop {
    // Declared before shop, so the shop is destroyed before its data folder is removed.
    QTemporaryDir folder;
    demo::Shop shop;
    // Shared with the shop through setPaymentProvider, and kept here as well.
    std::shared_ptr<SandboxPayments> payments;
    qint64 user = 0;
    QString session;
    QList<QPair<qint64, qint64>> skus; // goods and SKU ids in stock, for "order.pay"
    // Round-robin index into skus, advanced by each payment().
    int nextSku = 0;

    // Opens the shop on the fixed clock and installs the sandbox payments. It then finds the demo
    // account by email, opens a session for it, and collects the SKUs that payment() may order. It
    // fails when the account or the SKUs are missing.
    bool open(QString* error)
    {
        demo::Shop::Options options;
        options.dataFolder = folder.path();
        options.now = [] { return kNow; };
        if (!shop.open(options, error))
            return false;
        payments = std::make_shared<SandboxPayments>(shop);
        shop.setPaymentProvider(payments);
        demo::Store& store = shop.store();
        // A missing row leaves user at 0, which is checked after the SKUs are read.
        user = store.value(QStringLiteral("SELECT id FROM users WHERE email = 'lu@example.test'")).toLongLong();
        // The session is opened inside a store write whose callback reports success.
        store.write([&] {
            session = demo::openSession(shop, user, kNow);
            return true;
        });
        // Sorting by SKU id makes the list the same in both shops, so their payments order the
        // same goods in the same sequence.
        QSqlQuery rows = store.run(QStringLiteral("SELECT s.goods_id, s.id FROM skus s JOIN goods g ON g.id = s.goods_id "
                                                  "WHERE s.stock >= 20 AND g.on_shelf = 1 AND g.presale = 0 ORDER BY s.id"));
        while (rows.next())
            skus.append({rows.value(0).toLongLong(), rows.value(1).toLongLong()});
        if (user == 0 || skus.isEmpty()) {
            *error = QStringLiteral("no demo account or no goods in stock");
            return false;
        }
        return true;
    }

    // The fields every request carries, including the account's id and session, followed by the
    // method's own fields in the order given.
    demo::Fields fields(const QString& method, const QList<demo::Field>& own) const
    {
        demo::Fields out;
        out.fields = {{QStringLiteral("method"), method}, {QStringLiteral("version"), QStringLiteral("6.9")},
                      {QStringLiteral("deviceType"), QStringLiteral("1")}, {QStringLiteral("fromPageId"), QStringLiteral("1")},
                      {QStringLiteral("userId"), QString::number(user)}, {QStringLiteral("session"), session}};
        out.fields += own;
        return out;
    }

    // A new order of one piece of the next SKU, paid by the wallet.
    demo::Fields payment()
    {
        // Post-increment then modulo. With 3 SKUs, successive calls use 0, 1, 2, 0 and so on.
        const auto [goods, sku] = skus.at(nextSku++ % skus.size());
        return fields(QStringLiteral("order.pay"),
                      {{QStringLiteral("goods[0][goodsId]"), QString::number(goods)},
                       {QStringLiteral("goods[0][skuId]"), QString::number(sku)},
                       {QStringLiteral("goods[0][count]"), QStringLiteral("1")},
                       {QStringLiteral("address[name]"), QStringLiteral("林小夏")},
                       {QStringLiteral("address[phone]"), QStringLiteral("13800001234")},
                       {QStringLiteral("address[provinceId]"), QStringLiteral("33")},
                       {QStringLiteral("address[cityId]"), QStringLiteral("3301")},
                       {QStringLiteral("address[countyId]"), QStringLiteral("330106")},
                       {QStringLiteral("address[address]"), QStringLiteral("文三路 90 号")},
                       {QStringLiteral("address[zipCode]"), QStringLiteral("310012")},
                       {QStringLiteral("paymentType"), QStringLiteral("8")}});
    }

    // `count` orders of the shop's other users over the past year (one or
    // two lines each, in the states orders end in), in one write.
    bool addOrdersOfOthers(int count, QString* error)
    {
        // Buyers are every user but the demo account, so its own order lists stay as they are.
        demo::Store& store = shop.store();
        QList<qint64> buyers;
        QSqlQuery users = store.run(QStringLiteral("SELECT id FROM users WHERE id <> ? ORDER BY id"), {user});
        while (users.next())
            buyers.append(users.value(0).toLongLong());
        QList<std::tuple<qint64, qint64, QString, QString, QString, qint64>> lines; // goods, shop, name, colour, size, price
        // Every SKU, with its goods' shop, name and price, taken in SKU id order.
        QSqlQuery goods = store.run(QStringLiteral("SELECT g.id, g.shop_id, g.name, s.colour, s.size, g.price FROM skus s "
                                                   "JOIN goods g ON g.id = s.goods_id ORDER BY s.id"));
        while (goods.next())
            lines.append({goods.value(0).toLongLong(), goods.value(1).toLongLong(), goods.value(2).toString(), goods.value(3).toString(),
                          goods.value(4).toString(), goods.value(5).toLongLong()});
        if (buyers.isEmpty() || lines.isEmpty()) {
            *error = QStringLiteral("no users or goods to order");
            return false;
        }
        // Order i gets states[i % 5], so each of the five states takes a fifth of the orders.
        const int states[] = {demo::OrderStatus::Finished, demo::OrderStatus::Reviewed, demo::OrderStatus::Received,
                              demo::OrderStatus::Cancelled, demo::OrderStatus::Refunded};
        // All inserts happen inside one write. Any failed exec makes the callback return false,
        // and the store's lastError then becomes the error.
        const bool done = store.write([&] {
            QSqlQuery order(store.db()), line(store.db());
            // Prepared once and bound positionally for each row. Postage and benefit are 0 and
            // payment_type is 8 for every order.
            order.prepare(QStringLiteral("INSERT INTO orders (id, user_id, status, price, postage, benefit, payment_type, address, "
                                         "created, paid, shipped, received) VALUES (?, ?, ?, ?, 0, 0, 8, ?, ?, ?, ?, ?)"));
            // sku_id is 0 and count is 1 on every line.
            line.prepare(QStringLiteral("INSERT INTO order_lines (order_id, position, shop_id, goods_id, sku_id, name, colour, size, "
                                        "price, original_price, count) VALUES (?, ?, ?, ?, 0, ?, ?, ?, ?, ?, 1)"));
            // Counts the orders made so far on each day, for the sequence part of the id.
            QHash<QString, int> perDay;
            for (int i = 0; i < count; ++i) {
                // Spread over the year up to now, newest last.
                const qint64 created = kNow - qint64(count - i) * (365 * 86400LL) / count;
                // The day is taken at UTC+8.
                const QString day = QDateTime::fromSecsSinceEpoch(created, QTimeZone(8 * 3600)).toString(QStringLiteral("yyyyMMdd"));
                // The id is the day followed by a six-digit per-day sequence, so the 274th order
                // of a day ends in 000274. With about 274 orders a day, six digits are enough.
                const QString id = day + QStringLiteral("%1").arg(++perDay[day], 6, 10, QLatin1Char('0'));
                const int state = states[i % 5];
                // Even i gets one line and odd i gets two.
                const int lineCount = 1 + i % 2;
                qint64 price = 0;
                for (int n = 0; n < lineCount; ++n) {
                    const auto& [goodsId, shopId, name, colour, size, each] = lines.at((i * 7 + n * 13) % lines.size());
                    price += each;
                    // These values follow the placeholders in order. The price is bound twice,
                    // once as price and once as original_price.
                    for (const QVariant& value : {QVariant(id), QVariant(n), QVariant(shopId), QVariant(goodsId), QVariant(name),
                                                  QVariant(colour), QVariant(size), QVariant(each), QVariant(each)})
                        line.addBindValue(value);
                    if (!line.exec())
                        return false;
                }
                // Cancelled orders keep 0 for paid, shipped and received. All others are paid 60
                // seconds, shipped one hour and received one day after they were created.
                const bool wasPaid = state != demo::OrderStatus::Cancelled;
                // Buyers are taken round-robin, so order i belongs to buyers[i % buyers.size()].
                for (const QVariant& value :
                     {QVariant(id), QVariant(buyers.at(i % buyers.size())), QVariant(state), QVariant(price),
                      QVariant(QStringLiteral("林小夏 13800001234 浙江省杭州市西湖区文三路 90 号")), QVariant(created),
                      QVariant(wasPaid ? created + 60 : 0), QVariant(wasPaid ? created + 3600 : 0), QVariant(wasPaid ? created + 86400 : 0)})
                    order.addBindValue(value);
                if (!order.exec())
                    return false;
            }
            return true;
        });
        if (!done)
            *error = QStringLiteral("cannot add the orders: %1").arg(store.lastError());
        return done;
    }
};

// The shop as made, and the same shop with the others' orders; the demo
// account has placed the same 30 orders in each, so its own lists match.
struct ShopsAtOrders {
    // made is the shop as generated. filled is the same shop plus kFilledOrders orders of others.
    OpenShop made, filled;
    QString error;
    bool ready = false;

    // Readiness depends on each step in turn. The && chain leaves the error of the first step that
    // fails.
    ShopsAtOrders()
    {
        ready = made.open(&error) && filled.open(&error) && filled.addOrdersOfOthers(kFilledOrders, &error);
        // Each round pays once in made and then once in filled. toInt(-1) makes a reply without a
        // result count as refused.
        for (int i = 0; ready && i < 30; ++i)
            for (OpenShop* shop : {&made, &filled})
                ready = (*shop->shop.answer(QStringLiteral("order.pay"), shop->payment()))[QStringLiteral("result")].toInt(-1) == 0;
        // After the 30 own orders in each shop, the filled shop must hold exactly kFilledOrders
        // more orders than made.
        if (ready && made.shop.store().value(QStringLiteral("SELECT COUNT(*) FROM orders")).toLongLong() + kFilledOrders
                != filled.shop.store().value(QStringLiteral("SELECT COUNT(*) FROM orders")).toLongLong()) {
            ready = false;
            error = QStringLiteral("the shops differ by more than the others' orders");
        }
    }
};

// Made at the first benchmark that needs them, gone before the application.
std::unique_ptr<ShopsAtOrders> shopsAtOrders;

// Takes its argument by value, so sorting leaves the caller's samples untouched. It returns the
// upper middle sample, or 0 when there are none.
double median(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return times.empty() ? 0 : times[times.size() / 2];
}

// One request to each shop in turn (which goes first alternates), each timed
// on its own.
void timeAtOrders(benchmark::State& state, const std::function<demo::Fields(OpenShop& shop, int n)>& request)
{
    // Built on first use, before the measuring loop, so the setup time is not timed. Later
    // benchmarks reuse the same shops.
    if (!shopsAtOrders)
        shopsAtOrders = std::make_unique<ShopsAtOrders>();
    ShopsAtOrders& shops = *shopsAtOrders;
    if (!shops.ready) {
        state.SkipWithError(qPrintable(shops.error));
        return;
    }
    std::vector<double> made, filled;
    int n = 0;
    for (auto _ : state) {
        double seconds[2] = {0, 0};
        for (int turn = 0; turn < 2; ++turn) {
            // When n is even, made goes first; when n is odd, filled goes first.
            const int which = (turn + n) % 2;
            OpenShop& shop = which == 0 ? shops.made : shops.filled;
            // The request is built before the clock starts, so only answer is timed.
            const demo::Fields fields = request(shop, n);
            QElapsedTimer clock;
            clock.start();
            const std::optional<QJsonObject> reply = shop.shop.answer(fields.value(QStringLiteral("method")), fields);
            seconds[which] = clock.nsecsElapsed() / 1e9;
            // A refusal returns before any counter is set.
            if (!reply || (*reply)[QStringLiteral("result")].toInt(-1) != 0) {
                state.SkipWithError("the shop refused the request");
                return;
            }
        }
        ++n;
        // The iteration's manual time is the filled shop's time. The made shop's times appear only
        // in the counters.
        state.SetIterationTime(seconds[1]);
        made.push_back(seconds[0] * 1000);
        filled.push_back(seconds[1] * 1000);
    }
    state.counters["made_median_ms"] = median(made);
    state.counters["filled_median_ms"] = median(filled);
    // For example, a made median of 2.0 ms and a filled median of 3.0 ms give a ratio of 1.5. The
    // ratio is 0 when the made median is 0.
    state.counters["ratio"] = median(made) > 0 ? median(filled) / median(made) : 0;
    state.SetLabel(QStringLiteral("%1 orders of others beside none").arg(kFilledOrders).toStdString());
}

void BM_ShopAtOrders_GoodsList(benchmark::State& state)
{
    timeAtOrders(state, [](OpenShop& shop, int n) {
        // n % 19 cycles goods list pages 1 to 19 in both shops.
        return shop.fields(QStringLiteral("goods.getList"),
                           {{QStringLiteral("pageSize"), QStringLiteral("20")}, {QStringLiteral("page"), QString::number(1 + n % 19)}});
    });
}
BENCHMARK(BM_ShopAtOrders_GoodsList)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(300);

void BM_ShopAtOrders_OrderList(benchmark::State& state)
{
    timeAtOrders(state, [](OpenShop& shop, int n) {
        // The account's own 30 orders fill pages 1 and 2 at 20 a page.
        return shop.fields(QStringLiteral("order.getList"), {{QStringLiteral("status"), QStringLiteral("0")},
                                                             {QStringLiteral("pageSize"), QStringLiteral("20")},
                                                             {QStringLiteral("page"), QString::number(1 + n % 2)}});
    });
}
BENCHMARK(BM_ShopAtOrders_OrderList)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(300);

void BM_ShopAtOrders_OrderPay(benchmark::State& state)
{
    // Each iteration places a new order in each shop. Both shops therefore grow by one order per
    // iteration, for 150 iterations.
    timeAtOrders(state, [](OpenShop& shop, int) { return shop.payment(); });
}
BENCHMARK(BM_ShopAtOrders_OrderPay)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(150);

} // namespace

int main(int argc, char** argv)
{
    // Created before any QProcess, socket or shop, and destroyed after all of them at the end of
    // main.
    QCoreApplication app(argc, argv);
    // Consumes the benchmark flags before the service is started.
    benchmark::Initialize(&argc, argv);
    // The service is started whichever benchmarks are selected. If it fails, only the HTTP
    // benchmarks skip.
    Service started;
    if (started.start())
        service = &started;
    else
        fprintf(stderr, "the demo service did not start\n");
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Cleared before started is destroyed at the end of main.
    service = nullptr;
    // Destroyed here, before app, rather than with the other globals after main returns.
    shopsAtOrders.reset();
    return 0;
}
