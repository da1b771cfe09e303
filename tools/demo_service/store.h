#pragma once

// The demo service's own state: one SQLite database (through QtSql), in a
// folder that is kept between runs, or in memory. The service creates and
// migrates the schema itself (the table "schema_version" holds the version
// reached). Every change goes through write(): one transaction, committed
// before anything is answered, so a kill loses nothing already answered.

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <functional>

namespace demo {

class Store {
public:
    Store();
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    // Opens "shop.sqlite" in the folder (made if missing), or an in-memory
    // database when `folder` is empty; `reset` deletes the kept database
    // first. Creates or migrates the schema. False with `error` on failure.
    bool open(const QString& folder, bool reset, QString* error);

    QSqlDatabase& db() { return db_; }
    // The schema version this program writes.
    static int schemaVersion();
    // The version the open database holds.
    int storedSchemaVersion();

    // Runs `change` in one transaction: committed when it answers true,
    // rolled back when it answers false or a statement failed.
    bool write(const std::function<bool()>& change);

    // A prepared statement with its values bound in order, executed. On a
    // failure `ok` (when given) is false and the error is kept in lastError().
    QSqlQuery run(const QString& sql, const QVariantList& values = {}, bool* ok = nullptr);
    // The first column of the first row, or an invalid value.
    QVariant value(const QString& sql, const QVariantList& values = {});
    QString lastError() const { return lastError_; }

    // A setting of the "meta" table.
    QString meta(const QString& key);
    void setMeta(const QString& key, const QString& value);

private:
    bool migrate(QString* error);

    QString connection_;
    QSqlDatabase db_;
    QString lastError_;
    bool failed_ = false;
};

} // namespace demo
