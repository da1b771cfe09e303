#pragma once

// The service's log: one line per request, with the method and the check of
// the parameters every request of the app carries.

#include "form_reader.h"

#include <QFile>
#include <QString>
#include <QStringList>

namespace demo {

// The parameters every service request carries; "userId" and "session"
// come with every request made for a user (empty before the first sign-in).
inline const QStringList kCommonParameters{QStringLiteral("method"), QStringLiteral("version"),
                                           QStringLiteral("deviceType"), QStringLiteral("fromPageId")};

// The text as one log line shows it: line breaks, tabs and other control
// characters (and the backslash) written as escapes ("\n", "\x1b"), so a
// request cannot start a line of its own in the log.
QString escapedForLog(const QString& text);

// What is wrong with the common parameters of a request: one text per
// missing or unusable one; empty when they are all right.
QStringList checkCommonParameters(const Fields& fields);

// The parameters as a log shows them: in their order, values cut at 40
// characters, secrets (passwords, sessions, tokens) masked, files by name,
// type and size; names and values escaped.
QString describeParameters(const Fields& fields);

class RequestLog {
public:
    // Appends to the file, or writes to stderr when `path` is empty. False
    // when the file cannot be opened.
    bool open(const QString& path);
    // One line, with the time, flushed at once (line breaks in it escaped).
    void write(const QString& line);

private:
    QFile file_;
};

} // namespace demo
