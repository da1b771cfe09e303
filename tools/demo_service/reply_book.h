#pragma once

// The recorded replies the service answers with: one JSON file per service
// method, named "<method>.json", holding the whole reply
// ({"result":0,"msg":"","data":{...}}).

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <functional>

namespace demo {

// The address the recorded replies name for the service and its pictures;
// the service answers with its own address in its place.
inline constexpr const char* kRecordedBase = "http://127.0.0.1:8080/";

class ReplyBook {
public:
    // Reads every "<method>.json" of the folders, in order: a later folder's
    // reply for a method replaces an earlier one's (demo replies over the
    // recorded ones). A file that is not a JSON object is skipped with a line
    // in `warnings`. False with `error` when a folder cannot be read.
    bool load(const QStringList& folders, QString* error, QStringList* warnings);

    // Every text in every reply with `from` replaced by `to`.
    void replaceAddresses(const QString& from, const QString& to);

    bool contains(const QString& method) const { return replies_.contains(method); }

    // The name of the reply that answers a request of the method: a reply
    // recorded for one value of one parameter ("<method>@<name>=<value>.json",
    // say "suit.getTagListByCategory@categoryId=3.json") when the request's
    // `parameter(name)` has that value, else the method's own name.
    QString chooseReply(const QString& method, const std::function<QString(const QString& name)>& parameter) const;
    qsizetype size() const { return replies_.size(); }

    // The reply that answers a request of the method (see chooseReply); for a
    // page after the last, the method's own reply with every list in its
    // "data" emptied (a reply recorded for one value is answered as
    // recorded). Empty when the method has no reply.
    QJsonObject answer(const QString& method, const std::function<QString(const QString& name)>& parameter,
                       bool afterLastPage = false) const;

    // The reply of the method as sent; for a page after the last, with every
    // list in its "data" emptied, so that paging ends. Empty when the method
    // has no reply.
    QByteArray reply(const QString& method, bool afterLastPage) const;

    // Calls `visit` with every text of every reply, the key it is under
    // (empty inside an array) and the object that holds it.
    void forEachText(const std::function<void(const QString& key, const QString& text, const QJsonObject& owner)>& visit) const;
    // Calls `visit` with every reply and its name ("<method>" or
    // "<method>@<name>=<value>"), in the order of the names.
    void forEachReply(const std::function<void(const QString& name, const QJsonObject& reply)>& visit) const;

    // The same reply with its lists emptied (see reply()).
    static QJsonObject withListsEmptied(const QJsonObject& reply);

private:
    QHash<QString, QJsonObject> replies_;
};

} // namespace demo
