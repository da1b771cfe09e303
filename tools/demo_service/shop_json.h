#pragma once

// Building the replies of the shop's methods as the app reads them: lists
// as objects keyed "0", "1", ... in order, money in yuan.

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

namespace demo::json {

inline QJsonObject keyed(const QJsonArray& items)
{
    QJsonObject out;
    for (qsizetype i = 0; i < items.size(); ++i)
        out.insert(QString::number(i), items[i]);
    return out;
}

inline QJsonObject keyedTexts(const QStringList& texts)
{
    QJsonObject out;
    for (qsizetype i = 0; i < texts.size(); ++i)
        out.insert(QString::number(i), texts[i]);
    return out;
}

inline QJsonObject ok(const QJsonValue& data = QJsonObject())
{
    return QJsonObject{{QStringLiteral("result"), 0}, {QStringLiteral("msg"), QString()}, {QStringLiteral("data"), data}};
}

// A refusal the app shows: its text is read from "msg"."message".
inline QJsonObject failure(const QString& message, int code = 1)
{
    return QJsonObject{{QStringLiteral("result"), code},
                       {QStringLiteral("msg"), QJsonObject{{QStringLiteral("message"), message}}},
                       {QStringLiteral("data"), QJsonObject()}};
}

// The result code the app reads as a session that is no longer valid (its
// start-up reply signs it out on 2 to 5).
inline constexpr int kSessionExpired = 3;

inline double yuan(qint64 fen)
{
    return double(fen) / 100.0;
}

inline qint64 fenOf(double yuanAmount)
{
    return qint64(yuanAmount * 100.0 + (yuanAmount >= 0 ? 0.5 : -0.5));
}

// The page a list request asks for: "page" from 1 with "pageSize" (or
// "limit", "count"); pages by the last id seen when "last…Id" is given.
struct Paging {
    int page = 1;
    int size = 20;
    qint64 lastId = 0;
    bool byLastId = false;
    int offset() const { return (page - 1) * size; }
};

} // namespace demo::json
