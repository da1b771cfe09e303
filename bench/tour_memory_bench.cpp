// Memory of the app on its headless tour against the local demo shop: the
// four tabs, a web page, then 40 link screens (goods, outfits, lists, a
// second web page and its closing, people, night market, runway...). The app
// process's resident memory is read from /proc every 20 ms; the counters give
// the peak and the last reading before the tour ended, in MB (medians over
// the runs).
//
// Needs the demo service's executable in QOVA_DEMO_SERVICE; without it
// nothing is measured.

#include "bench/demo_service_process.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QUrl>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace {

QString serviceAddress;

QStringList tourLinks()
{
    const QString pay = QString::fromLatin1(QUrl::toPercentEncoding(serviceAddress + QStringLiteral("pay/1")));
    const QStringList links = {
        "qova://home", "qova://shopping", "qova://discovery", "qova://goods?goodsId=1", "qova://goods?goodsId=3",
        "qova://goods?goodsId=5", "qova://suit?suitId=1", "qova://suit?suitId=7", "qova://cartlist", "qova://coupon",
        "qova://activitylist", "qova://customsuit", "qova://howtodress", "qova://pfeedhot", "qova://subject",
        "qova://tag?tag=%E8%A3%99&title=%E8%A3%99%E5%AD%90", "qova://webviewlink?link=" + pay, "qova://closewebview",
        "qova://goods?goodsId=9", "qova://goods?goodsId=11", "qova://suit?suitId=12",
        "qova://profile?userId=801&type=16", "qova://nightmarket?nightMarketId=12", "qova://runway", "qova://stars",
        "qova://talents", "qova://goods?goodsId=20", "qova://goods?goodsId=21", "qova://suit?suitId=20",
        "qova://suit?suitId=21", "qova://home", "qova://shopping", "qova://discovery", "qova://goods?goodsId=30",
        "qova://goods?goodsId=31", "qova://suit?suitId=30", "qova://suit?suitId=31", "qova://coupon",
        "qova://cartlist", "qova://activitylist"};
    return links;
}

// The process's resident memory in MB; negative when it cannot be read.
double residentMB(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024;
    }
    return -1;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

void BM_TourResidentMemory(benchmark::State& state)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QOVA_SERVICE_URL"), serviceAddress);
    env.insert(QStringLiteral("QOVA_IMAGE_URL"), serviceAddress);
    env.insert(QStringLiteral("QOVA_PUSH_URL"), serviceAddress + QStringLiteral("push"));
    env.remove(QStringLiteral("QOVA_DATA_ROOT"));
    std::vector<double> peaks, lasts;
    for (auto _ : state) {
        QTemporaryDir root, pictures;
        QProcess app;
        app.setProcessEnvironment(env);
        app.setStandardOutputFile(QProcess::nullDevice());
        app.setStandardErrorFile(QProcess::nullDevice());
        QStringList arguments{QStringLiteral("--data-root=") + root.path(), QStringLiteral("--tour"), pictures.path()};
        arguments += tourLinks();
        app.start(QStringLiteral(QOVA_EXECUTABLE), arguments);
        if (!app.waitForStarted(-1)) {
            state.SkipWithError("the app did not start");
            return;
        }
        double peak = 0, last = 0;
        while (!app.waitForFinished(20)) {
            const double now = residentMB(app.processId());
            if (now > 0) {
                peak = std::max(peak, now);
                last = now;
            }
        }
        if (app.exitStatus() != QProcess::NormalExit || app.exitCode() != 0) {
            state.SkipWithError("the tour did not end well");
            return;
        }
        peaks.push_back(peak);
        lasts.push_back(last);
    }
    state.counters["peak_MB"] = median(peaks);
    state.counters["last_MB"] = median(lasts);
    state.counters["worst_peak_MB"] = peaks.empty() ? 0 : *std::max_element(peaks.begin(), peaks.end());
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir shopData;
    QProcess demo;
    bool named = false;
    serviceAddress = benchservice::start(demo,
                                         {QStringLiteral("--replies"), QStringLiteral(QOVA_SERVICE_REPLIES),
                                          QStringLiteral("--replies"), QStringLiteral(QOVA_DEMO_REPLIES),
                                          QStringLiteral("--data"), shopData.path()},
                                         "tour memory", named);
    if (serviceAddress.isEmpty())
        return named ? 1 : 0;

    benchmark::RegisterBenchmark("TourResidentMemory", BM_TourResidentMemory)
        ->Unit(benchmark::kSecond)->Iterations(3);
    return benchservice::runThenStop(demo, argc, argv);
}
