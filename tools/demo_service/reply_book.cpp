/*
 * Holds canned JSON replies read from folders of *.json files, keyed by file name without ".json".
 * answer and reply pick a reply for a method. A file named "method@name=value" is chosen when the
 * request's parameter name equals value; otherwise the plain "method" file is used. For a request
 * past the last page, the plain reply is returned with every list under "data" emptied.
 * replaceAddresses rewrites text in all stored replies, and forEachText and forEachReply walk them
 * for inspection.
 */
#include "reply_book.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

namespace demo {

namespace {

// A list as the service writes it: an object keyed "0", "1", ... (or any
// non-empty set of decimal keys).
bool isKeyedList(const QJsonObject& object)
{
    // An empty object is not treated as a list, so emptied() recurses into it and returns it as it
    // is.
    if (object.isEmpty())
        return false;
    for (auto it = object.begin(); it != object.end(); ++it) {
        const QString key = it.key();
        if (key.isEmpty())
            return false;
        // Every key must be all decimal digits: {"0":…, "10":…} is a list, {"0":…, "a":…} is not.
        for (const QChar c : key)
            if (c < u'0' || c > u'9')
                return false;
    }
    return true;
}

QJsonValue emptied(const QJsonValue& value)
{
    // Lists become empty in either form while scalars such as totals and page numbers are kept, so
    // the reply keeps its shape.
    if (value.isArray())
        return QJsonArray();
    if (!value.isObject())
        return value;
    const QJsonObject object = value.toObject();
    if (isKeyedList(object))
        return QJsonObject();
    QJsonObject out;
    for (auto it = object.begin(); it != object.end(); ++it)
        out.insert(it.key(), emptied(it.value()));
    return out;
}

QJsonValue replaced(const QJsonValue& value, const QString& from, const QString& to)
{
    // Every occurrence in each string value is replaced; object keys stay as they are.
    if (value.isString())
        return QString(value.toString()).replace(from, to);
    if (value.isArray()) {
        QJsonArray out;
        for (const QJsonValue& item : value.toArray())
            out.append(replaced(item, from, to));
        return out;
    }
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        QJsonObject out;
        for (auto it = object.begin(); it != object.end(); ++it)
            out.insert(it.key(), replaced(it.value(), from, to));
        return out;
    }
    return value;
}

using TextVisitor = std::function<void(const QString& key, const QString& text, const QJsonObject& owner)>;

void visitTexts(const QJsonValue& value, const QString& key, const QJsonObject& owner, const TextVisitor& visit)
{
    if (value.isString()) {
        visit(key, value.toString(), owner);
    } else if (value.isArray()) {
        // Array items are reported with an empty key and the object that holds the array as their
        // owner.
        for (const QJsonValue& item : value.toArray())
            visitTexts(item, QString(), owner, visit);
    } else if (value.isObject()) {
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            visitTexts(it.value(), it.key(), object, visit);
    }
}

} // namespace

bool ReplyBook::load(const QStringList& folders, QString* error, QStringList* warnings)
{
    for (const QString& folder : folders) {
        const QDir dir(folder);
        if (!dir.exists() || !dir.isReadable()) {
            if (error)
                *error = QStringLiteral("cannot read the replies folder %1").arg(folder);
            return false;
        }
        // Only readable regular files ending in .json, in name order. A folder that cannot be read
        // stops the load with an error, and replies from earlier folders stay loaded.
        const QStringList names = dir.entryList({QStringLiteral("*.json")}, QDir::Files | QDir::Readable, QDir::Name);
        for (const QString& name : names) {
            QFile file(dir.filePath(name));
            QJsonParseError parseError{};
            const QJsonDocument doc =
                file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll(), &parseError) : QJsonDocument();
            // Files that fail to open, fail to parse or hold a top-level array are skipped with a
            // warning rather than failing the load.
            if (!doc.isObject()) {
                if (warnings)
                    warnings->append(QStringLiteral("skipped %1: not a JSON object (%2)")
                                         .arg(file.fileName(), parseError.errorString()));
                continue;
            }
            // chopped(5) drops ".json", so "goods.list.json" is stored as "goods.list".
            replies_.insert(name.chopped(5), doc.object());
        }
    }
    return true;
}

void ReplyBook::replaceAddresses(const QString& from, const QString& to)
{
    if (from == to)
        return;
    // Each reply is rebuilt through replaced(), so every string anywhere in it is rewritten.
    for (auto it = replies_.begin(); it != replies_.end(); ++it)
        it.value() = replaced(it.value(), from, to).toObject();
}

void ReplyBook::forEachText(const TextVisitor& visit) const
{
    for (const QJsonObject& reply : replies_)
        visitTexts(reply, QString(), QJsonObject(), visit);
}

void ReplyBook::forEachReply(const std::function<void(const QString& name, const QJsonObject& reply)>& visit) const
{
    // Sorting the names gives the visitor a stable order.
    QStringList names = replies_.keys();
    names.sort();
    for (const QString& name : names)
        visit(name, replies_.value(name));
}

QJsonObject ReplyBook::withListsEmptied(const QJsonObject& reply)
{
    QJsonObject out = reply;
    if (out.contains(QLatin1String("data")))
        out.insert(QLatin1String("data"), emptied(out.value(QLatin1String("data"))));
    return out;
}

QString ReplyBook::chooseReply(const QString& method, const std::function<QString(const QString& name)>& parameter) const
{
    // Conditional replies are named "method@name=value", e.g. "goods.list@page=2" for a method
    // "goods.list".
    const QString prefix = method + QLatin1Char('@');
    for (auto it = replies_.constBegin(); it != replies_.constEnd(); ++it) {
        if (!it.key().startsWith(prefix))
            continue;
        const QString condition = it.key().mid(prefix.size());
        const qsizetype equals = condition.indexOf(QLatin1Char('='));
        // A condition with no "=" or an empty name ("=2") never matches.
        if (equals <= 0)
            continue;
        // The first matching entry met in iteration wins; the parameter callback returns the
        // request's value for the name.
        if (parameter(condition.left(equals)) == condition.mid(equals + 1))
            return it.key();
    }
    return method;
}

QJsonObject ReplyBook::answer(const QString& method, const std::function<QString(const QString& name)>& parameter,
                              bool afterLastPage) const
{
    if (!contains(method))
        return QJsonObject();
    const QString chosen = chooseReply(method, parameter);
    const QJsonObject found = replies_.value(chosen);
    // Only the plain reply is emptied past the last page; a reply chosen by a condition is
    // returned unchanged.
    return afterLastPage && chosen == method ? withListsEmptied(found) : found;
}

QByteArray ReplyBook::reply(const QString& method, bool afterLastPage) const
{
    const auto it = replies_.constFind(method);
    if (it == replies_.constEnd())
        return QByteArray();
    // A method with no reply gives an empty byte array; otherwise the reply is returned as compact
    // JSON.
    return QJsonDocument(afterLastPage ? withListsEmptied(it.value()) : it.value()).toJson(QJsonDocument::Compact);
}

} // namespace demo
