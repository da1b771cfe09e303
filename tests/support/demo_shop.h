#pragma once

// The demo shop (tools/demo_service) in a test's own process: requests
// made as the app sends them, and the recorded replies the demo service
// answers with where the shop models no method.

#include "tests/support/demo_service.h"

#include "tools/demo_service/form_reader.h"
#include "tools/demo_service/reply_book.h"

#include <QJsonObject>
#include <QVariantMap>

#include <functional>
#include <memory>

namespace testsupport {

// Request parameters as the app sends them (nested maps as "a[b][c]"), with
// the signed-in user and session when given.
inline demo::Fields demoFields(const QString& method, const QVariantMap& own = {}, qint64 userId = 0,
                               const QString& session = QString())
{
    demo::Fields fields;
    fields.fields.append({QStringLiteral("method"), method});
    if (userId != 0)
        fields.fields.append({QStringLiteral("userId"), QString::number(userId)});
    if (!session.isEmpty())
        fields.fields.append({QStringLiteral("session"), session});
    std::function<void(const QString&, const QVariant&)> add = [&](const QString& key, const QVariant& value) {
        if (value.typeId() == QMetaType::QVariantMap) {
            const QVariantMap map = value.toMap();
            for (auto it = map.begin(); it != map.end(); ++it)
                add(key + u'[' + it.key() + u']', it.value());
        } else {
            fields.fields.append({key, value.toString()});
        }
    };
    for (auto it = own.begin(); it != own.end(); ++it)
        add(it.key(), it.value());
    return fields;
}

// The recorded replies and the demo replies over them, chosen as the demo
// service chooses them, naming `baseUrl` where they name the recorded
// service's address (for demo::Shop::setRecordedReplies).
inline std::shared_ptr<demo::ReplyBook> demoReplyBook(const QString& baseUrl)
{
    auto book = std::make_shared<demo::ReplyBook>();
    QString error;
    QStringList warnings;
    if (!book->load({recordedRepliesFolder(), demoRepliesFolder()}, &error, &warnings))
        ADD_FAILURE() << error.toStdString();
    book->replaceAddresses(QString::fromLatin1(demo::kRecordedBase), baseUrl);
    return book;
}

inline std::function<QJsonObject(const QString& method, const demo::Fields& fields)> demoRecordedReplies(
    const QString& baseUrl)
{
    auto book = demoReplyBook(baseUrl);
    return [book](const QString& method, const demo::Fields& fields) {
        return book->answer(method, [&fields](const QString& name) { return fields.value(name); });
    };
}

} // namespace testsupport
