/*
 * Builds the one-line text the service logs for each request. It escapes control characters so
 * that no value can break the line, checks the common parameters, and lists the parameters with
 * secret values masked and long values cut. RequestLog stamps each line with the UTC time of day
 * and writes it unbuffered, flushed at once, either appended to a file or to stderr.
 */
#include "request_log.h"

#include <QDateTime>

#include <cstdio>

namespace demo {

namespace {

bool isSecret(const QString& name)
{
    // Matches any part of the lowercased name, so "userPassword" or "sessionId" count as secrets
    // too.
    const QString lower = name.toLower();
    return lower.contains(u"password") || lower.contains(u"pwd") || lower.contains(u"session")
        || lower.contains(u"token") || lower.contains(u"secret");
}

QString shortened(const QString& value)
{
    // A value over 40 characters keeps 39 and gets an ellipsis, so a 41-character value shows as
    // 39 plus "…". Escaping comes after the cut, so escapes can make the shown text longer than
    // 40.
    return escapedForLog(value.size() > 40 ? value.left(39) + QChar(0x2026) : value);
}

} // namespace

QString escapedForLog(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // The control characters, DEL, NEL and the Unicode line and paragraph separators become
        // "\x" with at least two hex digits: ESC gives "\x1b", U+2028 gives "\x2028".
        if (u == u'\\')
            out += QStringLiteral("\\\\");
        else if (u == u'\n')
            out += QStringLiteral("\\n");
        else if (u == u'\r')
            out += QStringLiteral("\\r");
        else if (u == u'\t')
            out += QStringLiteral("\\t");
        else if (u < 0x20 || u == 0x7F || u == 0x85 || u == 0x2028 || u == 0x2029)
            out += QStringLiteral("\\x%1").arg(int(u), 2, 16, QChar(u'0'));
        else
            out += c;
    }
    return out;
}

QStringList checkCommonParameters(const Fields& fields)
{
    QStringList problems;
    // Gives at most one problem per common parameter: "missing" when absent, "empty" when only
    // whitespace.
    for (const QString& name : kCommonParameters) {
        if (!fields.has(name))
            problems.append(QStringLiteral("missing %1").arg(name));
        else if (fields.value(name).trimmed().isEmpty())
            problems.append(QStringLiteral("empty %1").arg(name));
    }
    const QString deviceType = fields.value(QStringLiteral("deviceType"));
    // An empty deviceType was already reported above, so only a non-empty value other than 1 or 8
    // is reported here.
    if (!deviceType.isEmpty() && deviceType != u"1" && deviceType != u"8")
        problems.append(QStringLiteral("deviceType %1 is neither 1 nor 8").arg(shortened(deviceType)));
    const QString page = fields.value(QStringLiteral("fromPageId"));
    bool number = false;
    page.toLongLong(&number);
    if (!page.isEmpty() && !number)
        problems.append(QStringLiteral("fromPageId %1 is not a number").arg(shortened(page)));
    return problems;
}

QString describeParameters(const Fields& fields)
{
    QStringList parts;
    for (const Field& field : fields.fields) {
        if (field.name == u"method")
            continue;
        // An empty secret stays empty rather than masked, so the log still shows that none was
        // sent. Names are cut at 40 without an ellipsis.
        const QString value = isSecret(field.name) && !field.value.isEmpty() ? QStringLiteral("***") : shortened(field.value);
        parts.append(escapedForLog(field.name.left(40)) + u'=' + value);
    }
    for (const FilePart& file : fields.files)
        parts.append(QStringLiteral("%1=<%2, %3, %4 bytes>")
                         .arg(shortened(file.name), shortened(file.fileName), shortened(QString::fromLatin1(file.mimeType)),
                              QString::number(file.data.size())));
    return parts.join(u' ');
}

bool RequestLog::open(const QString& path)
{
    if (path.isEmpty())
        return file_.open(stderr, QIODevice::WriteOnly | QIODevice::Unbuffered);
    file_.setFileName(path);
    return file_.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered);
}

void RequestLog::write(const QString& line)
{
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("hh:mm:ss.zzz"));
    QString oneLine = line;
    // Only the line breaks are escaped here, so every entry stays on one line whatever the caller
    // passes.
    oneLine.replace(u'\n', QStringLiteral("\\n")).replace(u'\r', QStringLiteral("\\r"));
    file_.write((stamp + u' ' + oneLine + u'\n').toUtf8());
    file_.flush();
}

} // namespace demo
