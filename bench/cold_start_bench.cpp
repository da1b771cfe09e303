// Cold start: from starting the process to the first paint of the main tab
// bar, headless, against the local demo service (a fresh data root each
// time, so each start registers its anonymous account), beside a bare Qt
// program that opens a window and paints one frame. Both are timed from
// QProcess::start until the program prints "first-frame".
//
// Needs the demo service's executable in QOVA_DEMO_SERVICE; without it
// nothing is measured.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>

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
    while (process.waitForReadyRead(30000)) {
        if (process.readAllStandardOutput().contains("first-frame")) {
            seconds = clock.nsecsElapsed() / 1e9;
            break;
        }
    }
    if (!process.waitForFinished(30000))
        process.kill();
    return seconds;
}

QProcessEnvironment headless()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return env;
}

void BM_ColdStartToMainTabBar(benchmark::State& state)
{
    QProcessEnvironment env = headless();
    env.insert(QStringLiteral("QOVA_SERVICE_URL"), serviceAddress);
    env.remove(QStringLiteral("QOVA_DATA_ROOT"));
    for (auto _ : state) {
        QTemporaryDir root;
        const double seconds = timeToFirstFrame(QStringLiteral(QOVA_EXECUTABLE),
                                                {QStringLiteral("--first-frame"), QStringLiteral("--data-root=") + root.path()}, env);
        if (seconds < 0) {
            state.SkipWithError("the app painted no main tab bar");
            break;
        }
        state.SetIterationTime(seconds);
    }
}

void BM_BareQtWindowFirstFrame(benchmark::State& state)
{
    const QProcessEnvironment env = headless();
    for (auto _ : state) {
        const double seconds = timeToFirstFrame(QStringLiteral(QOVA_BARE_WINDOW), {}, env);
        if (seconds < 0) {
            state.SkipWithError("the bare window painted nothing");
            break;
        }
        state.SetIterationTime(seconds);
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString service = qEnvironmentVariable("QOVA_DEMO_SERVICE");
    if (service.isEmpty()) {
        std::puts("cold start: QOVA_DEMO_SERVICE names no demo service executable; nothing measured");
        return 0;
    }
    QProcess demo;
    demo.start(service, {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--replies"),
                         QStringLiteral(QOVA_SERVICE_REPLIES)});
    if (!demo.waitForStarted(10000) || !demo.waitForReadyRead(10000)) {
        std::puts("cold start: the demo service did not start");
        return 1;
    }
    const QString line = QString::fromUtf8(demo.readLine()).trimmed();
    serviceAddress = line.section(QLatin1Char(' '), 1);

    benchmark::RegisterBenchmark("ColdStartToMainTabBar", BM_ColdStartToMainTabBar)
        ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
    benchmark::RegisterBenchmark("BareQtWindowFirstFrame", BM_BareQtWindowFirstFrame)
        ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    demo.kill();
    demo.waitForFinished(5000);
    return 0;
}
