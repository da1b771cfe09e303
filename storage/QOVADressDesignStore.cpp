/*
 * Keeps one account's user record, diaries and tags in a SQLite file inside a folder named by the
 * user id, reached through Qt's named database connections. open creates the folder on first use,
 * migrates a version 1.0 store when no current store exists yet, and then calls openDatabase.
 * openDatabase opens the file with a write-ahead log and lets prepareSchema check it and make the
 * tables; a file that fails is moved aside and a fresh one is tried once. Every store holding a
 * connection sits in a process-wide list, which a termination handler empties by closing each
 * store. The user record is read once, by userInfo, and written back by saveChanges.
 */
#include "storage/QOVADressDesignStore.h"

#include "platform/base/dispatch.h"
#include "platform/base/lifecycle.h"
#include "platform/base/paths.h"
#include "platform/base/user_defaults.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <atomic>
#include <cmath>
#include <optional>

namespace {
namespace dressstore {

// The user record's columns, in the order userColumnValues() binds them.
const QStringList& userColumns()
{
    // saveChanges binds values by position, so this list, kSchema's UserInfo columns,
    // userColumnValues and the indexes in userFromQuery must change together.
    static const QStringList columns = {
        "userId", "session", "userEmail", "userPassword", "userNickname", "userSignature", "userLocation",
        "userHeadPicUrl", "userBgPicUrl", "userJob", "userHomePage", "userHeight", "userWeight", "userGender",
        "userBirthday", "userQQ", "pfeedCount", "commentCount", "oAuthInfo", "userFlags", "userHeadPic",
        "userBgPic", "deleteArray", "tagsUpdated",
    };
    return columns;
}

// These statements only create tables that are missing, so a column added here never reaches a
// table that an existing store already has.
const char* const kSchema[] = {
    "CREATE TABLE IF NOT EXISTS UserInfo (Z_PK INTEGER PRIMARY KEY, userId INTEGER, session TEXT,"
    " userEmail TEXT, userPassword TEXT, userNickname TEXT, userSignature TEXT, userLocation TEXT,"
    " userHeadPicUrl TEXT, userBgPicUrl TEXT, userJob TEXT, userHomePage TEXT, userHeight INTEGER,"
    " userWeight INTEGER, userGender INTEGER, userBirthday INTEGER, userQQ INTEGER, pfeedCount INTEGER,"
    " commentCount INTEGER, oAuthInfo INTEGER, userFlags INTEGER, userHeadPic BLOB, userBgPic BLOB,"
    " deleteArray TEXT, tagsUpdated INTEGER)",
    "CREATE TABLE IF NOT EXISTS DressDiary (Z_PK INTEGER PRIMARY KEY, feedId INTEGER, picId INTEGER,"
    " uId INTEGER, vId INTEGER, created INTEGER, updated INTEGER, picWidth INTEGER, picHeight INTEGER,"
    " moodId INTEGER, status INTEGER, feedFlags INTEGER, picUrl TEXT, content TEXT, tags TEXT,"
    " colorIds TEXT, style TEXT, picData BLOB)",
    "CREATE TABLE IF NOT EXISTS DressTag (Z_PK INTEGER PRIMARY KEY, typeId INTEGER, typeSort INTEGER,"
    " tagId INTEGER, tagSort INTEGER, tagStatus INTEGER, typeName TEXT, typePicUrl TEXT, tagName TEXT,"
    " tagPicUrl TEXT, tagPicData BLOB)",
};

QVariant textValue(const QString& text)
{
    // A null QString becomes a typed NULL and an empty one becomes empty text. userFromQuery reads
    // them back the same way, so the two stay apart.
    return text.isNull() ? QVariant(QMetaType::fromType<QString>()) : QVariant(text);
}

QVariant dataValue(const QByteArray& data)
{
    return data.isNull() ? QVariant(QMetaType::fromType<QByteArray>()) : QVariant(data);
}

// An array is kept as its JSON text; absent as NULL.
QVariant arrayValue(const std::optional<QVariantList>& array)
{
    // Absent and empty differ on disk: std::nullopt is stored as NULL, while an empty list is
    // stored as "[]" and reads back as a present, empty list.
    if (!array)
        return QVariant(QMetaType::fromType<QString>());
    return QString::fromUtf8(QJsonDocument(QJsonArray::fromVariantList(*array)).toJson(QJsonDocument::Compact));
}

std::optional<QVariantList> arrayFromValue(const QVariant& value)
{
    if (value.isNull())
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(value.toString().toUtf8());
    if (!document.isArray())
        return std::nullopt; // not written by this store: read as absent
    return document.array().toVariantList();
}

QVariantList userColumnValues(const UserInfo& u)
{
    // An unset tagsUpdated is written as NULL and a set 0 as 0, so userFromQuery can tell the two
    // apart.
    return {
        qlonglong(u.userId), textValue(u.session), textValue(u.userEmail),
        QVariant(QMetaType::fromType<QString>()), // no password is written to disk
        textValue(u.userNickname), textValue(u.userSignature), textValue(u.userLocation),
        textValue(u.userHeadPicUrl), textValue(u.userBgPicUrl), textValue(u.userJob), textValue(u.userHomePage),
        u.userHeight, u.userWeight, u.userGender, qlonglong(u.userBirthday), qlonglong(u.userQQ),
        qlonglong(u.pfeedCount), qlonglong(u.commentCount), qlonglong(u.oAuthInfo), qlonglong(u.userFlags),
        dataValue(u.userHeadPic), dataValue(u.userBgPic), arrayValue(u.deleteArray),
        u.tagsUpdated ? QVariant(qlonglong(*u.tagsUpdated)) : QVariant(QMetaType::fromType<qlonglong>()),
    };
}

UserInfo userFromQuery(const QSqlQuery& q)
{
    // Column 0 is Z_PK; the user columns follow in userColumns() order.
    auto text = [&](int i) { return q.value(i + 1).isNull() ? QString() : q.value(i + 1).toString(); };
    auto number = [&](int i) { return q.value(i + 1).toLongLong(); };
    UserInfo u;
    u.userId = number(0);
    u.session = text(1);
    u.userEmail = text(2);
    u.userPassword = text(3);
    u.userNickname = text(4);
    u.userSignature = text(5);
    u.userLocation = text(6);
    u.userHeadPicUrl = text(7);
    u.userBgPicUrl = text(8);
    u.userJob = text(9);
    u.userHomePage = text(10);
    u.userHeight = int(number(11));
    u.userWeight = int(number(12));
    u.userGender = int(number(13));
    u.userBirthday = number(14);
    u.userQQ = number(15);
    u.pfeedCount = number(16);
    u.commentCount = number(17);
    u.oAuthInfo = number(18);
    u.userFlags = number(19);
    auto data = [&](int i) { return q.value(i + 1).isNull() ? QByteArray() : q.value(i + 1).toByteArray(); };
    u.userHeadPic = data(20);
    u.userBgPic = data(21);
    u.deleteArray = arrayFromValue(q.value(22 + 1));
    if (!q.value(23 + 1).isNull())
        u.tagsUpdated = number(23);
    return u;
}

QString newConnectionName(const char* what)
{
    // The atomic counter keeps every connection name unique within the process, whichever thread
    // asks. Qt's registry keys connections by name, so a repeated name would be mixed up with
    // another connection.
    static std::atomic<int> counter{0};
    return QStringLiteral("QOVADressDesignStore-%1-%2").arg(QLatin1String(what)).arg(++counter);
}

QString describe(const QSqlError& error)
{
    const QString text = error.text().trimmed();
    // This never returns empty text, which the reason.isEmpty() tests in prepareSchema and
    // openDatabase rely on to tell whether an earlier step already gave a reason.
    return text.isEmpty() ? QStringLiteral("unknown error") : text;
}

void reportFailure(const QString& name, const QString& reason)
{
    qWarning().noquote() << name << QStringLiteral("Reason: %1").arg(reason);
}

// Runs one statement; false with the reason set when it fails.
bool exec(QSqlDatabase& db, const QString& sql, QString* reason)
{
    QSqlQuery q(db);
    if (q.exec(sql))
        return true;
    if (reason)
        *reason = describe(q.lastError());
    return false;
}

// Checks that the database can be read and holds a sound file, then makes the
// tables that are missing and writes the schema version.
bool prepareSchema(QSqlDatabase& db, QString* reason)
{
    {
        QSqlQuery check(db);
        // quick_check answers "ok" in its first row for a sound file, and otherwise describes the
        // first problem, which becomes the reason.
        if (!check.exec(QStringLiteral("PRAGMA quick_check")) || !check.next()) {
            *reason = describe(check.lastError());
            return false;
        }
        if (check.value(0).toString() != QLatin1String("ok")) {
            *reason = QStringLiteral("damaged store: ") + check.value(0).toString();
            return false;
        }
    }
    {
        // A store this version prepared already has its tables and no
        // password: nothing to write (a write would sync the disk at every
        // start).
        QSqlQuery version(db);
        if (version.exec(QStringLiteral("PRAGMA user_version")) && version.next()
            && version.value(0).toInt() == QOVADressDesignStore::kSchemaVersion)
            return true;
    }
    // The tables, the password blanking and the version number are committed together. On any
    // failure the rollback leaves user_version as it was, so the next open repeats the whole
    // preparation.
    if (!db.transaction()) {
        *reason = describe(db.lastError());
        return false;
    }
    for (const char* statement : kSchema) {
        if (!exec(db, QString::fromLatin1(statement), reason)) {
            db.rollback();
            return false;
        }
    }
    // Stores written by earlier versions may hold a password in plain text:
    // blank it, with the freed pages overwritten.
    if (!exec(db, QStringLiteral("PRAGMA secure_delete = ON"), reason) ||
        !exec(db, QStringLiteral("UPDATE UserInfo SET userPassword = NULL WHERE userPassword IS NOT NULL"), reason)) {
        db.rollback();
        return false;
    }
    if (!exec(db, QStringLiteral("PRAGMA user_version = %1").arg(QOVADressDesignStore::kSchemaVersion), reason) ||
        !db.commit()) {
        // The reason is still empty here only when the commit itself failed, since a failed
        // statement has already set one.
        if (reason->isEmpty())
            *reason = describe(db.lastError());
        db.rollback();
        return false;
    }
    return true;
}

// Commits go into a write-ahead log that is not synced at each commit (a
// crash of the machine may lose the latest commits, never the store's
// soundness), so that saving a record does not wait for the disk. A store
// made just now has nothing to lose: it is prepared without waiting at all.
bool useWriteAheadLog(QSqlDatabase& db, bool fresh, QString* reason)
{
    // Example: for a new file, synchronous is OFF through prepareSchema and set to NORMAL by
    // waitForDiskOnCheckpoints right after; an existing file stays NORMAL throughout.
    return exec(db, QStringLiteral("PRAGMA synchronous = %1").arg(fresh ? QStringLiteral("OFF") : QStringLiteral("NORMAL")),
                reason)
        && exec(db, QStringLiteral("PRAGMA journal_mode = WAL"), reason);
}

// From then on the log is synced when it is copied into the store.
bool waitForDiskOnCheckpoints(QSqlDatabase& db, QString* reason)
{
    return exec(db, QStringLiteral("PRAGMA synchronous = NORMAL"), reason);
}

// Moves a store that cannot be used out of the way, with its journal files,
// keeping the bytes for inspection.
void moveAside(const QString& path)
{
    // One stamp for all four files, placed before the suffix, keeps a store and its journals
    // matched: <path>.damaged-<ms>-wal sits beside <path>.damaged-<ms>.
    const QString stamp = QString::number(QDateTime::currentMSecsSinceEpoch());
    for (const QString& suffix : {QString(), QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm")}) {
        const QString file = path + suffix;
        if (!QFileInfo::exists(file))
            continue;
        const QString aside = path + ".damaged-" + stamp + suffix;
        // A file that cannot be renamed is deleted instead, so the second attempt in openDatabase
        // can start without it.
        if (QFile::rename(file, aside))
            qWarning().noquote() << "DressDesignStore: unusable store moved to" << aside;
        else if (!QFile::remove(file))
            qWarning().noquote() << "DressDesignStore: cannot move aside" << file;
    }
}

// One database connection, removed from Qt's registry when it goes.
class Connection {
public:
    Connection(const QString& path, const QString& name, const QString& options) : name_(name)
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
        db.setDatabaseName(path);
        db.setConnectOptions(options);
    }
    ~Connection()
    {
        {
            // The handle is confined to this block because removeDatabase must not run while a
            // QSqlDatabase copy of the connection is still alive.
            QSqlDatabase db = QSqlDatabase::database(name_, false);
            if (db.isOpen())
                db.close();
        }
        QSqlDatabase::removeDatabase(name_);
    }
    QSqlDatabase db() const { return QSqlDatabase::database(name_, false); }

private:
    QString name_;
};

// A version 1.0 store's designs, as diaries of the current store.
std::optional<QList<DressDiary>> readVersion10(const QString& path, QString* reason)
{
    // The file is opened read-only, so it is never changed and stays as it was if the migration
    // fails.
    Connection connection(path, newConnectionName("v10"), QStringLiteral("QSQLITE_OPEN_READONLY"));
    QSqlDatabase db = connection.db();
    if (!db.open()) {
        *reason = describe(db.lastError());
        return std::nullopt;
    }
    QList<DressDiary> out;
    {
        QSqlQuery tables(db);
        if (!tables.exec(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name IN "
                                        "('DressDesign', 'DesignDiary')")) ||
            !tables.next()) {
            *reason = describe(tables.lastError());
            return std::nullopt;
        }
        // Returning an empty list together with a reason is how migrate tells "nothing to migrate"
        // apart from a failure, which returns no list.
        if (tables.value(0).toInt() != 2) {
            // Not the version 1.0 layout (already current, or unknown): nothing to migrate.
            *reason = QStringLiteral("not a version 1.0 store");
            return QList<DressDiary>();
        }
        QSqlQuery designs(db);
        if (!designs.exec(QStringLiteral(
                "SELECT Z_PK, picId, imageData, picUrl, dateUpdated, uId, vId FROM DressDesign ORDER BY Z_PK"))) {
            *reason = describe(designs.lastError());
            return std::nullopt;
        }
        QSqlQuery diaries(db);
        diaries.prepare(QStringLiteral("SELECT diaryId, comment FROM DesignDiary WHERE design = ? ORDER BY Z_PK"));
        while (designs.next()) {
            DressDiary d;
            d.picId = designs.value(1).toLongLong();
            // feedId and created start as picId. feedId then takes the diaryId of the design's
            // last diary row, and content takes its last non-empty comment. Example: rows (7, "a")
            // and (9, "") give feedId 9 and content "a"; no rows leave feedId equal to picId.
            d.feedId = d.picId;
            d.created = d.picId;
            d.picData = designs.value(2).toByteArray();
            d.picUrl = designs.value(3).isNull() ? QString() : designs.value(3).toString();
            const double updated = designs.value(4).toDouble();
            // The stored time may be fractional, so it is cut toward zero: 12.9 becomes 12 and
            // -1.5 becomes -1, while a NaN or infinity becomes 0.
            d.updated = std::isfinite(updated) ? qint64(std::trunc(updated)) : 0;
            d.uId = designs.value(5).toLongLong();
            d.vId = designs.value(6).toLongLong();
            diaries.bindValue(0, designs.value(0));
            if (!diaries.exec()) {
                *reason = describe(diaries.lastError());
                return std::nullopt;
            }
            while (diaries.next()) {
                d.feedId = diaries.value(0).toLongLong();
                const QString comment = diaries.value(1).toString();
                if (!comment.isEmpty())
                    d.content = comment;
            }
            out.append(d);
        }
    }
    return out;
}

const QStringList& diaryColumns()
{
    static const QStringList columns = {
        "feedId", "picId", "uId", "vId", "created", "updated", "picWidth", "picHeight", "moodId",
        "status", "feedFlags", "picUrl", "content", "tags", "colorIds", "style", "picData",
    };
    return columns;
}

QVariantList diaryValues(const DressDiary& d)
{
    return {
        qlonglong(d.feedId), qlonglong(d.picId), qlonglong(d.uId), qlonglong(d.vId), qlonglong(d.created),
        qlonglong(d.updated), d.picWidth, d.picHeight, d.moodId, d.status, qlonglong(d.feedFlags),
        textValue(d.picUrl), textValue(d.content), textValue(d.tags), textValue(d.colorIds), textValue(d.style),
        dataValue(d.picData),
    };
}

const QStringList& tagColumns()
{
    static const QStringList columns = {
        "typeId", "typeSort", "tagId", "tagSort", "tagStatus", "typeName", "typePicUrl", "tagName", "tagPicUrl",
        "tagPicData",
    };
    return columns;
}

QVariantList tagValues(const DressTag& t)
{
    return {
        qlonglong(t.typeId), t.typeSort, qlonglong(t.tagId), t.tagSort, t.tagStatus, textValue(t.typeName),
        textValue(t.typePicUrl), textValue(t.tagName), textValue(t.tagPicUrl), dataValue(t.tagPicData),
    };
}

bool bindAndRun(QSqlQuery& q, const QString& sql, const QVariantList& values, QString* reason)
{
    q.prepare(sql);
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, values.at(i));
    if (q.exec())
        return true;
    *reason = describe(q.lastError());
    return false;
}

bool insertDiary(QSqlDatabase& db, const DressDiary& d, QString* reason)
{
    QSqlQuery q(db);
    return bindAndRun(q,
                      QStringLiteral("INSERT INTO DressDiary (%1) VALUES (%2)")
                          .arg(diaryColumns().join(QStringLiteral(", ")),
                               QStringList(diaryColumns().size(), QStringLiteral("?")).join(QStringLiteral(", "))),
                      diaryValues(d), reason);
}

// Deletes one stored row equal to the record in every column (the record
// carries no row of its own), leaving other rows that share its ids alone.
bool deleteOneRow(QSqlDatabase& db, const QString& table, const QStringList& columns, const QVariantList& values,
                  QString* reason)
{
    QStringList tests;
    // IS rather than = lets a NULL column match a NULL value. The subquery picks the lowest
    // matching Z_PK, so of two identical rows exactly one is removed.
    for (const QString& c : columns)
        tests << c + QStringLiteral(" IS ?");
    QSqlQuery q(db);
    return bindAndRun(q,
                      QStringLiteral("DELETE FROM %1 WHERE Z_PK = (SELECT Z_PK FROM %1 WHERE %2 ORDER BY Z_PK LIMIT 1)")
                          .arg(table, tests.join(QStringLiteral(" AND "))),
                      values, reason);
}

// Writes the diaries into a new current store, built under a temporary name
// and put in place only when complete. The version 1.0 file is only read.
bool writeMigrated(const QString& target, const QList<DressDiary>& diaries, QString* reason)
{
    const QString building = target + ".migrating";
    // A leftover from an interrupted earlier migration is removed first, so the build starts from
    // an empty file.
    QFile::remove(building);
    bool ok = false;
    {
        // The connection lives only in this block, so the file is closed and Qt's connection
        // removed before the rename below.
        Connection connection(building, newConnectionName("migrate"), QString());
        QSqlDatabase db = connection.db();
        if (!db.open()) {
            *reason = describe(db.lastError());
        } else if (prepareSchema(db, reason) && db.transaction()) {
            ok = true;
            for (const DressDiary& d : diaries) {
                if (!insertDiary(db, d, reason)) {
                    ok = false;
                    break;
                }
            }
            if (ok && !db.commit()) {
                *reason = describe(db.lastError());
                ok = false;
            }
            if (!ok)
                db.rollback();
        }
    }
    // QFile::rename does not overwrite. If a current store has appeared meanwhile it is kept, and
    // the built file is removed.
    if (ok && !QFile::rename(building, target)) {
        *reason = QStringLiteral("cannot put the migrated store in place");
        ok = false;
    }
    if (!ok)
        QFile::remove(building);
    return ok;
}

// A version 1.0 store directly in the folder, and no current store yet.
bool needsMigration(const QString& folder)
{
    // isFile ignores a folder with the version 1.0 name, while exists lets anything at the current
    // name, even a folder, stop the migration.
    return QFileInfo(base::joinPath(folder, QOVADressDesignStore::version10StoreFileName())).isFile() &&
           !QFileInfo::exists(base::joinPath(folder, QOVADressDesignStore::currentStoreFileName()));
}

void migrate(const QString& folder)
{
    QString reason;
    const auto diaries = readVersion10(base::joinPath(folder, QOVADressDesignStore::version10StoreFileName()), &reason);
    if (!diaries) {
        qWarning().noquote() << "DressDesignStore: version 1.0 store not migrated:" << reason;
        return;
    }
    // The cases: no list is a failure, logged above; a list with a reason is another layout; a
    // list with no reason, possibly empty, is written.
    if (!reason.isEmpty())
        return; // nothing of the version 1.0 layout to migrate
    // A failed migration leaves no current store, so openDatabase then creates an empty one, and
    // later opens no longer find a migration to do.
    if (!writeMigrated(base::joinPath(folder, QOVADressDesignStore::currentStoreFileName()), *diaries, &reason))
        qWarning().noquote() << "DressDesignStore: migration failed:" << reason;
}

// The stores holding a connection. Never destroyed, and emptied on the
// process's termination road: a connection must be closed while Qt's
// database registry is still there, whoever still holds the store.
struct OpenStores {
    QList<QOVADressDesignStore*> stores;
    // This is set while a termination handler is registered, so closeAllOnTermination registers
    // only one at a time.
    bool closesOnTermination = false;
};

OpenStores& openStores()
{
    static OpenStores* stores = new OpenStores;
    return *stores;
}

} // namespace dressstore
} // namespace

void QOVADressDesignStore::install()
{
    QOVAAccountStore::setStoreOpener([](qint64 userId) -> std::shared_ptr<QOVAAccountStore> { return open(userId); });
}

void QOVADressDesignStore::loadDriverAhead()
{
    // The driver is a plugin that maps the SQLite library when first asked
    // for: a few milliseconds the first store opened would otherwise wait.
    base::onBackground([] {
        // The throwaway connection is added and removed at once, with no QSqlDatabase handle kept,
        // only to make Qt load the driver on a background thread.
        const QString name = dressstore::newConnectionName("driver");
        QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        QSqlDatabase::removeDatabase(name);
    });
}

std::shared_ptr<QOVADressDesignStore> QOVADressDesignStore::defaultStore()
{
    // The result is null when there is no default store or when it is some other kind of account
    // store.
    return std::dynamic_pointer_cast<QOVADressDesignStore>(QOVAAccountStore::defaultStore());
}

std::shared_ptr<QOVADressDesignStore> QOVADressDesignStore::open(qint64 userId)
{
    std::shared_ptr<QOVADressDesignStore> store(
        new QOVADressDesignStore(userId, dressstore::newConnectionName("store")));
    const QString folder = store->folderPath();
    // A missing folder marks this account's first use on the device, and only then are the four
    // tutorial values in user defaults set.
    if (!QFileInfo::exists(folder)) {
        QDir().mkpath(folder);
        auto& defaults = base::UserDefaults::standard();
        defaults.setInteger(QStringLiteral("TUTORIAL_HAVE_POSTED_IMPRESS"), 0);
        defaults.setBool(QStringLiteral("TUTORIAL_DESIGN_COUNT_is_0"), true);
        defaults.setBool(QStringLiteral("TUTORIAL_DESIGN_COUNT_is_1"), true);
        defaults.setBool(QStringLiteral("TUTORIAL_HAVE_RECORDED_DIARY"), true);
        defaults.synchronize();
    }
    // Migration must come before openDatabase, which creates the current file and would make
    // needsMigration false.
    if (dressstore::needsMigration(folder))
        dressstore::migrate(folder);
    if (!store->openDatabase())
        return nullptr;
    // The user record is loaded while opening, so later userInfo calls return the cached object.
    store->userInfo();
    return store;
}

QOVADressDesignStore::QOVADressDesignStore(qint64 userId, QString connectionName)
    : userId_(userId), uIdString_(QString::number(userId)), connectionName_(std::move(connectionName))
{
}

QOVADressDesignStore::~QOVADressDesignStore()
{
    close();
}

void QOVADressDesignStore::close()
{
    // A second close, including the destructor's call after an explicit close, does nothing.
    if (!connected_)
        return;
    connected_ = false;
    dressstore::openStores().stores.removeAll(this);
    {
        QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(connectionName_);
}

void QOVADressDesignStore::closeAllOnTermination()
{
    dressstore::OpenStores& open = dressstore::openStores();
    if (open.closesOnTermination)
        return;
    open.closesOnTermination = true;
    base::addTerminationHandler([] {
        dressstore::OpenStores& open = dressstore::openStores();
        // The flag is cleared so that a store opened after this handler has run registers a new
        // one.
        open.closesOnTermination = false;
        // close removes the store it is called on from the list, so each pass shortens the list
        // and the loop ends once every store is closed.
        while (!open.stores.isEmpty())
            open.stores.constLast()->close();
    });
}

QString QOVADressDesignStore::folderPath() const
{
    return base::joinPath(base::documentsPath(), uIdString_);
}

bool QOVADressDesignStore::openDatabase()
{
    const QString path = base::joinPath(folderPath(), currentStoreFileName());
    QString reason;
    // The named connection is added once per store; the retry below and later calls reuse it.
    if (!connected_) {
        QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName_);
        connected_ = true;
        dressstore::openStores().stores.append(this);
        closeAllOnTermination();
    }
    for (int attempt = 0; attempt < 2; ++attempt) {
        {
            QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
            db.setDatabaseName(path);
            db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=1000"));
            reason.clear();
            // Whether the file existed is taken before open, since open creates it.
            const bool fresh = !QFileInfo::exists(path);
            if (db.open() && dressstore::useWriteAheadLog(db, fresh, &reason)
                && dressstore::prepareSchema(db, &reason) && dressstore::waitForDiskOnCheckpoints(db, &reason))
                return true;
            if (reason.isEmpty())
                reason = dressstore::describe(db.lastError());
            // The connection is closed before moveAside so the files being renamed are no longer
            // held by it.
            db.close();
        }
        // Example: the first attempt fails on a damaged file, which is moved aside, and the second
        // opens a new file at the same path and prepares it as fresh. A second failure gives up.
        if (attempt == 0)
            dressstore::moveAside(path);
    }
    // The store stays connected and listed after a failure; open drops it, and its destructor
    // closes the connection.
    dressstore::reportFailure(QStringLiteral("DressDesignStore open failed"), reason);
    return false;
}

std::shared_ptr<UserInfo> QOVADressDesignStore::userInfo()
{
    // There is one record object per store: every caller shares it, and saveChanges writes
    // whatever was changed through it.
    if (userInfo_)
        return userInfo_;
    if (!connected_) {
        userInfo_ = std::make_shared<UserInfo>(); // closed: a record in memory only
        return userInfo_;
    }
    QSqlQuery q(QSqlDatabase::database(connectionName_, false));
    // Only the lowest-numbered row is used, and saveChanges updates only that row, whatever other
    // rows the table holds.
    const QString sql = QStringLiteral("SELECT Z_PK, %1 FROM UserInfo ORDER BY Z_PK LIMIT 1")
                            .arg(dressstore::userColumns().join(QStringLiteral(", ")));
    if (!q.exec(sql)) {
        // Go on with a record in memory; the next saveChanges() stores it.
        dressstore::reportFailure(QStringLiteral("Fetch failed"), dressstore::describe(q.lastError()));
        userInfo_ = std::make_shared<UserInfo>();
        return userInfo_;
    }
    if (q.next()) {
        userInfoRow_ = q.value(0).toLongLong();
        userInfo_ = std::make_shared<UserInfo>(dressstore::userFromQuery(q));
    } else {
        userInfo_ = std::make_shared<UserInfo>(); // counts and bindings 0; stored with the next save
    }
    return userInfo_;
}

void QOVADressDesignStore::saveChanges()
{
    // With no record loaded there is nothing to write, and that counts as a successful save.
    lastSaveSucceeded_ = true;
    if (!userInfo_)
        return;
    if (!connected_) {
        lastSaveSucceeded_ = false;
        qWarning().noquote() << "DressDesignStore: save after the store was closed";
        return;
    }
    QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
    const QStringList& columns = dressstore::userColumns();
    QSqlQuery q(db);
    if (userInfoRow_ != 0) {
        QStringList sets;
        for (const QString& c : columns)
            sets << c + QStringLiteral(" = ?");
        q.prepare(QStringLiteral("UPDATE UserInfo SET %1 WHERE Z_PK = ?").arg(sets.join(QStringLiteral(", "))));
    } else {
        q.prepare(QStringLiteral("INSERT INTO UserInfo (%1) VALUES (%2)")
                      .arg(columns.join(QStringLiteral(", ")),
                           QStringList(columns.size(), QStringLiteral("?")).join(QStringLiteral(", "))));
    }
    const QVariantList values = dressstore::userColumnValues(*userInfo_);
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, values.at(i));
    // The row id fills the last placeholder, in the WHERE clause, right after the column values.
    if (userInfoRow_ != 0)
        q.bindValue(values.size(), qlonglong(userInfoRow_));
    if (!q.exec()) {
        lastSaveSucceeded_ = false;
        qWarning().noquote() << "DressDesignStore: save failed:" << dressstore::describe(q.lastError());
        return;
    }
    if (userInfoRow_ == 0)
        userInfoRow_ = q.lastInsertId().toLongLong();
}

std::shared_ptr<DressDiary> QOVADressDesignStore::objectForFeedId(qint64 feedId) const
{
    // If several diaries share the feedId, the first one in the list wins.
    for (const auto& diary : allDressDiaries) {
        if (diary && diary->feedId == feedId)
            return diary;
    }
    return nullptr;
}

void QOVADressDesignStore::removeDressDiary(const std::shared_ptr<DressDiary>& diary)
{
    if (!diary || !objectForFeedId(diary->feedId))
        return;
    if (connected_) {
        QString reason;
        QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
        // The row is matched on every column of the object passed in, so a diary changed since it
        // was stored matches no row and is only removed from memory.
        if (!dressstore::deleteOneRow(db, QStringLiteral("DressDiary"), dressstore::diaryColumns(), dressstore::diaryValues(*diary),
                                      &reason))
            qWarning().noquote() << "DressDesignStore: cannot delete a diary:" << reason;
    }
    // removeAll compares pointers, so only entries holding this very object are dropped, not other
    // diaries with the same feedId.
    allDressDiaries.removeAll(diary);
    // saveChanges writes only the user record; the row deletion above has already taken effect on
    // its own.
    saveChanges();
}

void QOVADressDesignStore::removeDressTag(const std::shared_ptr<DressTag>& tag)
{
    // Unlike removeDressDiary there is no membership check, so a tag that is not in allDressTags
    // still has its matching row deleted.
    if (!tag)
        return;
    if (connected_) {
        QString reason;
        QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
        if (!dressstore::deleteOneRow(db, QStringLiteral("DressTag"), dressstore::tagColumns(), dressstore::tagValues(*tag),
                                      &reason))
            qWarning().noquote() << "DressDesignStore: cannot delete a tag:" << reason;
    }
    allDressTags.removeAll(tag);
    saveChanges();
}
