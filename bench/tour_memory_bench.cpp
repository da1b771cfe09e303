// Memory of the app on its headless tour against the local demo shop: the
// four tabs, a web page, then 40 link screens of many kinds (tourLinks()). The app
// process's resident memory and its own memory (what its memory warning
// counts: device::MemoryPressure::ownBytes(), the pages no other process
// maps) are read from /proc every 20 ms; the counters give the peak and the
// last reading before the tour ended of each, in MB (medians over the runs).
// The resident set holds pages of libraries other programs map too, more
// of them the more programs run: its peak goes with what else runs, the
// own memory's does not.
//
// The demo service is the program QOVA_DEMO_SERVICE names, else the one built
// beside the benchmark; without one the run fails and says so.

#include "bench/demo_service_process.h"
#include "platform/device/memory_pressure.h"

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

// Screens of many kinds, each link opened over the tab bar as another app's
// would be: goods and outfits of the demo shop, lists, people, a web page and
// its closing, the night market, the shake lottery, the runway, the personal
// pages, the planning screen with its intro.
QStringList tourLinks()
{
    const QString pay = QString::fromLatin1(QUrl::toPercentEncoding(serviceAddress + QStringLiteral("pay/1")));
    const QString skirt = QStringLiteral("%E8%A3%99");
    return {QStringLiteral("qova://goods?goodsId=10001"),
            QStringLiteral("qova://suit?suitId=5001"),
            QStringLiteral("qova://cartlist"),
            QStringLiteral("qova://coupon"),
            QStringLiteral("qova://activitylist"),
            QStringLiteral("qova://customsuit"),
            QStringLiteral("qova://howtodress"),
            QStringLiteral("qova://pfeedhot"),
            QStringLiteral("qova://tag?tag=%1&title=%1%E5%AD%90").arg(skirt),
            QStringLiteral("qova://webviewlink?link=") + pay,
            QStringLiteral("qova://closewebview"),
            QStringLiteral("qova://goods?goodsId=10017"),
            QStringLiteral("qova://suit?suitId=5023"),
            QStringLiteral("qova://profile?userId=305&type=16"),
            QStringLiteral("qova://followedlist?userId=305"),
            QStringLiteral("qova://fanslist?userId=305"),
            QStringLiteral("qova://nightmarket?nightMarketId=12"),
            QStringLiteral("qova://shake"),
            QStringLiteral("qova://tstage"),
            QStringLiteral("qova://tstagebrand"),
            QStringLiteral("qova://broadcast"),
            QStringLiteral("qova://broadcast?broadcastId=40001"),
            QStringLiteral("qova://search"),
            QStringLiteral("qova://weeklyhotgoods"),
            QStringLiteral("qova://halfprice"),
            QStringLiteral("qova://dressplanning"),
            QStringLiteral("qova://orderlist"),
            QStringLiteral("qova://feedback"),
            QStringLiteral("qova://shopping"),
            QStringLiteral("qova://discovery"),
            QStringLiteral("qova://media"),
            QStringLiteral("qova://goods?goodsId=10033"),
            QStringLiteral("qova://suit?suitId=5042"),
            QStringLiteral("qova://profilesuitcollect"),
            QStringLiteral("qova://profilegoodscollect"),
            QStringLiteral("qova://profilemediacollect"),
            QStringLiteral("qova://suitlistbytag?tag=") + skirt,
            QStringLiteral("qova://tilesuit"),
            QStringLiteral("qova://realsuit"),
            QStringLiteral("qova://goods?goodsId=10050")};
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
    std::vector<double> peaks, lasts, ownPeaks, ownLasts;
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
            benchservice::failed(state, "the app did not start");
            return;
        }
        double peak = 0, last = 0, ownPeak = 0, ownLast = 0;
        while (!app.waitForFinished(20)) {
            const double now = residentMB(app.processId());
            if (now > 0) {
                peak = std::max(peak, now);
                last = now;
            }
            const double own = double(device::MemoryPressure::ownBytes(app.processId())) / (1024 * 1024);
            if (own > 0) {
                ownPeak = std::max(ownPeak, own);
                ownLast = own;
            }
        }
        if (app.exitStatus() != QProcess::NormalExit || app.exitCode() != 0) {
            benchservice::failed(state, "the tour did not end well");
            return;
        }
        peaks.push_back(peak);
        lasts.push_back(last);
        ownPeaks.push_back(ownPeak);
        ownLasts.push_back(ownLast);
    }
    state.counters["peak_MB"] = median(peaks);
    state.counters["last_MB"] = median(lasts);
    state.counters["worst_peak_MB"] = peaks.empty() ? 0 : *std::max_element(peaks.begin(), peaks.end());
    state.counters["own_peak_MB"] = median(ownPeaks);
    state.counters["own_last_MB"] = median(ownLasts);
    state.counters["worst_own_peak_MB"] = ownPeaks.empty() ? 0 : *std::max_element(ownPeaks.begin(), ownPeaks.end());
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir shopData;
    QProcess demo;
    serviceAddress = benchservice::start(demo,
                                         {QStringLiteral("--replies"), QStringLiteral(QOVA_SERVICE_REPLIES),
                                          QStringLiteral("--replies"), QStringLiteral(QOVA_DEMO_REPLIES),
                                          QStringLiteral("--data"), shopData.path()},
                                         "tour memory");
    if (serviceAddress.isEmpty())
        return 1;

    benchmark::RegisterBenchmark("TourResidentMemory", BM_TourResidentMemory)
        ->Unit(benchmark::kSecond)->Iterations(3);
    return benchservice::runThenStop(demo, argc, argv);
}
