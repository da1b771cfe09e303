#pragma once

// Runs the local demo service (tools/demo_service) for a test: the program
// named by the environment variable QOVA_DEMO_SERVICE (ctest sets it), on a
// free port of 127.0.0.1, answering from the recorded replies of
// tests/fixtures/service and the demo replies over them.
//
//     testsupport::DemoService service;
//     QOVA_START_DEMO_SERVICE(service); // skips when QOVA_DEMO_SERVICE is unset
//     QUrl base(service.baseUrl());     // "http://127.0.0.1:PORT/"
//
// The service stops when the object goes away.

#include "tests/support/fixtures.h"
#include "tools/demo_service/first_line.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>

namespace testsupport {

// The demo service program, or an empty string when QOVA_DEMO_SERVICE is unset.
inline QString demoServiceProgram()
{
    return qEnvironmentVariable("QOVA_DEMO_SERVICE");
}

// The recorded replies and the demo replies that take precedence over them.
inline QString recordedRepliesFolder()
{
    return fixturesFolder() + QStringLiteral("/service");
}
inline QString demoRepliesFolder()
{
    return QDir::cleanPath(fixturesFolder() + QStringLiteral("/../../tools/demo_service/replies"));
}

class DemoService {
public:
    DemoService() = default;
    DemoService(const DemoService&) = delete;
    DemoService& operator=(const DemoService&) = delete;
    ~DemoService() { stop(); }

    // Starts the service with the reply folders, in order of precedence
    // (lowest first); by default the recorded replies, then the demo ones;
    // `options` are more of the program's options ("--head-timeout", "500").
    // Waits for its first line. False with error() when it does not start.
    bool start(QStringList replyFolders = {recordedRepliesFolder(), demoRepliesFolder()}, const QStringList& options = {})
    {
        error_.clear();
        const QString program = demoServiceProgram();
        if (program.isEmpty())
            return fail(QStringLiteral("QOVA_DEMO_SERVICE is not set"));
        if (!logDir_.isValid())
            return fail(QStringLiteral("no temporary folder for the log"));
        QStringList arguments{QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--log"), logPath()};
        for (const QString& folder : replyFolders)
            arguments << QStringLiteral("--replies") << folder;
        arguments += options;
        process_ = std::make_unique<QProcess>();
        process_->setProgram(program);
        process_->setArguments(arguments);
        process_->start();
        // No time limit of its own: the test run's own limit stays over it.
        QString why;
        baseUrl_ = demo::waitForListening(*process_, &firstLine_, &why);
        if (baseUrl_.isEmpty())
            return fail(why);
        port_ = quint16(QUrl(baseUrl_).port());
        return true;
    }

    void stop()
    {
        if (!process_)
            return;
        if (process_->state() != QProcess::NotRunning) {
            process_->terminate();
            if (!process_->waitForFinished(5000)) {
                process_->kill();
                process_->waitForFinished(5000);
            }
        }
        process_.reset();
    }

    QString baseUrl() const { return baseUrl_; }
    quint16 port() const { return port_; }
    QString firstLine() const { return firstLine_; }
    QString error() const { return error_; }
    QString logPath() const { return logDir_.filePath(QStringLiteral("demo-service.log")); }
    // What the service has logged so far.
    QString log() const
    {
        QFile file(logPath());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

private:
    bool fail(const QString& why)
    {
        error_ = why;
        stop();
        return false;
    }

    QTemporaryDir logDir_;
    std::unique_ptr<QProcess> process_;
    QString firstLine_, baseUrl_, error_;
    quint16 port_ = 0;
};

} // namespace testsupport

// Starts the service for the test (in a test body or SetUp()): skips the test
// when QOVA_DEMO_SERVICE is unset, fails it when the service does not start.
#define QOVA_START_DEMO_SERVICE(service, ...)                                                      \
    do {                                                                                           \
        if (testsupport::demoServiceProgram().isEmpty())                                           \
            GTEST_SKIP() << "QOVA_DEMO_SERVICE is not set (ctest sets it)";                        \
        ASSERT_TRUE((service).start(__VA_ARGS__)) << (service).error().toStdString();              \
    } while (0)
