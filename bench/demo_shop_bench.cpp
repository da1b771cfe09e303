// The demo shop: making its whole data set, and the service answering a
// 20-item list page and a goods detail over loopback HTTP with that data set
// (the program started as run-app.sh starts it, its data in a temporary
// folder). Each request is timed on its own; the counters give the median
// and the 99th percentile in milliseconds.

#include "tools/demo_service/shop.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace {

void BM_GenerateDataSet(benchmark::State& state)
{
    const bool onDisk = state.range(0) != 0;
    for (auto _ : state) {
        QTemporaryDir folder;
        demo::Shop shop;
        demo::Shop::Options options;
        options.dataFolder = onDisk ? folder.path() : QString();
        QString error;
        QElapsedTimer clock;
        clock.start();
        if (!shop.open(options, &error)) {
            state.SkipWithError(qPrintable(error));
            break;
        }
        state.SetIterationTime(clock.nsecsElapsed() / 1e9);
    }
    state.SetLabel(onDisk ? "in a data folder" : "in memory");
}
BENCHMARK(BM_GenerateDataSet)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// The service program, started once for the HTTP benchmarks.
struct Service {
    QTemporaryDir folder;
    QProcess process;
    quint16 port = 0;
    bool start()
    {
        process.start(QStringLiteral(QOVA_DEMO_SERVICE),
                      {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--replies"), QStringLiteral(QOVA_SERVICE_REPLIES),
                       QStringLiteral("--data"), folder.path(), QStringLiteral("--log"), folder.filePath(QStringLiteral("log"))});
        while (!process.canReadLine())
            if (!process.waitForReadyRead(-1))
                return false;
        static const QRegularExpression listening(QStringLiteral("^listening http://127\\.0\\.0\\.1:(\\d+)/"));
        const QRegularExpressionMatch match = listening.match(QString::fromUtf8(process.readLine()));
        port = quint16(match.captured(1).toUInt());
        return match.hasMatch();
    }
    ~Service()
    {
        process.terminate();
        process.waitForFinished(5000);
    }
};

Service* service = nullptr;

// One GET on a kept-alive connection; the body, or empty on failure.
QByteArray get(QTcpSocket& socket, const QByteArray& query)
{
    socket.write("GET /api.php?" + query + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: keep-alive\r\n\r\n");
    QByteArray buffer;
    qsizetype headerEnd = -1;
    qint64 length = -1;
    while (true) {
        if (!socket.waitForReadyRead(-1))
            return QByteArray();
        buffer += socket.readAll();
        if (headerEnd < 0 && (headerEnd = buffer.indexOf("\r\n\r\n")) >= 0) {
            static const QRegularExpression contentLength(QStringLiteral("(?i)content-length:\\s*(\\d+)"));
            length = contentLength.match(QString::fromLatin1(buffer.left(headerEnd))).captured(1).toLongLong();
        }
        if (headerEnd >= 0 && buffer.size() >= headerEnd + 4 + length)
            return buffer.mid(headerEnd + 4, length);
    }
}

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
    std::vector<double> times;
    int n = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        const QByteArray body = get(socket, queryOf(n++));
        const double seconds = clock.nsecsElapsed() / 1e9;
        if (!body.startsWith("{\"data\"")) {
            state.SkipWithError("not a shop reply");
            break;
        }
        state.SetIterationTime(seconds);
        times.push_back(seconds * 1000);
    }
    if (times.empty())
        return;
    std::sort(times.begin(), times.end());
    state.counters["median_ms"] = times[times.size() / 2];
    state.counters["p99_ms"] = times[std::min(times.size() - 1, times.size() * 99 / 100)];
}

void BM_ListPageOf20(benchmark::State& state)
{
    timeRequests(state, [](int n) {
        return QByteArray("method=goods.getList&version=6.9&deviceType=1&fromPageId=1&userId=77&pageSize=20&page=")
            + QByteArray::number(1 + n % 19);
    });
}
BENCHMARK(BM_ListPageOf20)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(400);

void BM_OutfitListPageOf20(benchmark::State& state)
{
    timeRequests(state, [](int n) {
        return QByteArray("method=suit.getList&version=6.9&deviceType=1&fromPageId=1&userId=77&pageSize=20&page=")
            + QByteArray::number(1 + n % 15);
    });
}
BENCHMARK(BM_OutfitListPageOf20)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(400);

void BM_GoodsDetail(benchmark::State& state)
{
    timeRequests(state, [](int n) {
        return QByteArray("method=goods.getInfo&version=6.9&deviceType=1&fromPageId=1&userId=77&goodsId=")
            + QByteArray::number(demo::kFirstGoodsId + (n * 37) % demo::kGoodsCount);
    });
}
BENCHMARK(BM_GoodsDetail)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(400);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    Service started;
    if (started.start())
        service = &started;
    else
        fprintf(stderr, "the demo service did not start\n");
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    service = nullptr;
    return 0;
}
