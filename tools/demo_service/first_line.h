#pragma once

// Reading the demo service's first line from the program that started it
// (the tests, the benchmarks): "listening http://127.0.0.1:PORT/" once it
// answers, after making a new shop's data first.

#include <QProcess>
#include <QRegularExpression>
#include <QString>

namespace demo {

// Waits for the started program's first line, with no time limit of its own
// (a loaded machine makes the shop slowly): the wait ends with the line, or
// when the program could not start or ended. Answers the address it listens
// on ("http://127.0.0.1:PORT/") and keeps the line in `firstLine`; empty,
// with `why`, when there is none.
inline QString waitForListening(QProcess& process, QString* firstLine, QString* why)
{
    if (!process.waitForStarted(-1)) {
        *why = QStringLiteral("%1 does not start: %2").arg(process.program(), process.errorString());
        return {};
    }
    while (!process.canReadLine()) {
        if (!process.waitForReadyRead(-1)) {
            *why = QStringLiteral("no first line from %1: %2")
                       .arg(process.program(), QString::fromUtf8(process.readAllStandardError()));
            return {};
        }
    }
    *firstLine = QString::fromUtf8(process.readLine()).trimmed();
    static const QRegularExpression listening(QStringLiteral("^listening (http://127\\.0\\.0\\.1:\\d+/)$"));
    const QRegularExpressionMatch match = listening.match(*firstLine);
    if (!match.hasMatch()) {
        *why = QStringLiteral("unexpected first line from %1: %2").arg(process.program(), *firstLine);
        return {};
    }
    return match.captured(1);
}

} // namespace demo
