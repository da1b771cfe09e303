#pragma once

// The local demo service as a child process of a benchmark that starts the
// app (cold start, tour memory).

#include <QProcess>
#include <QString>
#include <QStringList>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace benchservice {

// Starts the executable named by QOVA_DEMO_SERVICE on a free port with the
// given further arguments and answers its address ("http://127.0.0.1:PORT/").
// Empty when no executable is named (`named` false) or it did not start
// (said on stdout, after `what`).
inline QString start(QProcess& demo, const QStringList& arguments, const char* what, bool& named)
{
    const QString service = qEnvironmentVariable("QOVA_DEMO_SERVICE");
    named = !service.isEmpty();
    if (!named) {
        std::printf("%s: QOVA_DEMO_SERVICE names no demo service executable; nothing measured\n", what);
        return {};
    }
    demo.start(service, QStringList{QStringLiteral("--port"), QStringLiteral("0")} + arguments);
    // Its first line, once it answers: "listening http://127.0.0.1:PORT/" (a
    // new shop's data is made first).
    if (!demo.waitForStarted(-1) || !demo.waitForReadyRead(-1)) {
        std::printf("%s: the demo service did not start\n", what);
        return {};
    }
    return QString::fromUtf8(demo.readLine()).trimmed().section(QLatin1Char(' '), 1);
}

// Runs the registered benchmarks, then stops the demo service.
inline int runThenStop(QProcess& demo, int& argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    demo.kill();
    demo.waitForFinished(5000);
    return 0;
}

} // namespace benchservice
