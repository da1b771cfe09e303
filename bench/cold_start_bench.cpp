// Cold start: from starting the process to the first paint of the main tab
// bar, headless, against the local demo service (a fresh data root each
// time, so each start registers its anonymous account), beside a bare Qt
// program that opens a window and paints one frame, in interleaved pairs.
// Both are timed from QProcess::start until the program prints
// "first-frame"; the counters give both medians and their ratio.
//
// The demo service is the program QOVA_DEMO_SERVICE names, else the one built
// beside the benchmark; without one the run fails and says so.
// QOVA_COLD_START_PAIRS sets the number of pairs (21 without it), and
// QOVA_COLD_START_APP the program started in place of the one built beside
// the benchmark (another build of it, to compare with).

#include "bench/demo_service_process.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace {

QString serviceAddress;

// Seconds until the program prints its first frame; negative on failure.
double timeToFirstFrame(const QString& program, const QStringList& arguments, const QProcessEnvironment& env)
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    QElapsedTimer clock;
    clock.start();
    process.start(program, arguments);
    double seconds = -1;
    while (process.waitForReadyRead(-1)) {
        if (process.readAllStandardOutput().contains("first-frame")) {
            seconds = clock.nsecsElapsed() / 1e9;
            break;
        }
    }
    if (!process.waitForFinished(-1))
        process.kill();
    return seconds;
}

QProcessEnvironment headless()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return env;
}

QString appProgram()
{
    const QString named = qEnvironmentVariable("QOVA_COLD_START_APP");
    return named.isEmpty() ? QStringLiteral(QOVA_EXECUTABLE) : named;
}

QString newDataRootArgument(QTemporaryDir& root)
{
    return QStringLiteral("--data-root=") + root.path();
}

// The app's first tab frame and the bare window's first paint, in pairs, one
// right after the other (so that a busy moment of the machine falls on both
// alike); the medians and their ratio.
void BM_ColdStartOverBareWindow(benchmark::State& state)
{
    QProcessEnvironment appEnv = headless();
    appEnv.insert(QStringLiteral("QOVA_SERVICE_URL"), serviceAddress);
    appEnv.remove(QStringLiteral("QOVA_DATA_ROOT"));
    const QProcessEnvironment bareEnv = headless();
    std::vector<double> app, bare;
    for (auto _ : state) {
        QTemporaryDir root;
        const double appSeconds = timeToFirstFrame(appProgram(),
                                                   {QStringLiteral("--first-frame"), newDataRootArgument(root)}, appEnv);
        const double bareSeconds = timeToFirstFrame(QStringLiteral(QOVA_BARE_WINDOW), {}, bareEnv);
        if (appSeconds < 0 || bareSeconds < 0) {
            benchservice::failed(state, appSeconds < 0 ? "the app painted no main tab bar" : "the bare window painted nothing");
            return;
        }
        app.push_back(appSeconds);
        bare.push_back(bareSeconds);
        state.SetIterationTime(appSeconds);
    }
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    };
    state.counters["app_ms"] = median(app) * 1000;
    state.counters["bare_ms"] = median(bare) * 1000;
    state.counters["ratio"] = median(bare) > 0 ? median(app) / median(bare) : 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QProcess demo;
    serviceAddress = benchservice::start(demo, {QStringLiteral("--replies"), QStringLiteral(QOVA_SERVICE_REPLIES)},
                                         "cold start");
    if (serviceAddress.isEmpty())
        return 1;

    bool counted = false;
    const int pairs = qEnvironmentVariableIntValue("QOVA_COLD_START_PAIRS", &counted);
    benchmark::RegisterBenchmark("ColdStartOverBareWindow", BM_ColdStartOverBareWindow)
        ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(counted && pairs > 0 ? pairs : 21);
    return benchservice::runThenStop(demo, argc, argv);
}
