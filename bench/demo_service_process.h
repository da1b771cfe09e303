#pragma once

// The local demo service as a child process of a benchmark that starts the
// app (cold start, tour memory). The program is the one named by
// QOVA_DEMO_SERVICE, as for the tests, else the one built beside the
// benchmarks (QOVA_BUILT_DEMO_SERVICE, compiled in). A benchmark that cannot
// start it, or that measured nothing, ends with a failure and says why.

#include "tools/demo_service/first_line.h"

#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace benchservice {

// The program built beside the benchmarks; empty when none is compiled in.
inline QString builtProgram()
{
#ifdef QOVA_BUILT_DEMO_SERVICE
    return QStringLiteral(QOVA_BUILT_DEMO_SERVICE);
#else
    return {};
#endif
}

// The program named: QOVA_DEMO_SERVICE when set, else the built one.
inline QString namedProgram()
{
    const QString named = qEnvironmentVariable("QOVA_DEMO_SERVICE");
    return named.isEmpty() ? builtProgram() : named;
}

// The demo service's program; empty when what is named is no executable file.
inline QString program()
{
    const QString service = namedProgram();
    return QFileInfo(service).isExecutable() ? service : QString();
}

// Set by failed(): the run then ends with exit code 1.
inline bool& anyFailed()
{
    static bool failed = false;
    return failed;
}

// Ends the benchmark's measurement with an error that fails the run.
inline void failed(benchmark::State& state, const char* why)
{
    anyFailed() = true;
    std::fprintf(stderr, "%s\n", why);
    state.SkipWithError(why);
}

// Starts the demo service on a free port with the given further arguments
// and answers its address ("http://127.0.0.1:PORT/"). Empty, said on stderr
// after `what`, when there is no program or it did not come up.
inline QString start(QProcess& demo, const QStringList& arguments, const char* what)
{
    const QString service = program();
    if (service.isEmpty()) {
        std::fprintf(stderr,
                     "%s: no demo service program at \"%s\": set QOVA_DEMO_SERVICE to the qova-demo-service "
                     "executable, or build the target qova-demo-service; nothing measured\n",
                     what, qPrintable(namedProgram()));
        return {};
    }
    demo.setProcessChannelMode(QProcess::SeparateChannels);
    demo.start(service, QStringList{QStringLiteral("--port"), QStringLiteral("0")} + arguments);
    QString line, why;
    const QString address = demo::waitForListening(demo, &line, &why);
    if (address.isEmpty()) {
        std::fprintf(stderr, "%s: %s\n", what, qPrintable(why));
        if (demo.state() != QProcess::NotRunning) {
            demo.kill();
            demo.waitForFinished(-1);
        }
    }
    return address;
}

// Runs the registered benchmarks, then stops the demo service. 1 when a
// benchmark failed (failed()), else 0.
inline int runThenStop(QProcess& demo, int& argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    demo.kill();
    demo.waitForFinished(-1);
    return anyFailed() ? 1 : 0;
}

} // namespace benchservice
