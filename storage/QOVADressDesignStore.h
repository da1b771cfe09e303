#pragma once

// The per-user object store: one SQLite database per account, in the folder
// of the Documents folder named by the account's user id ("%lld"), file
// "DressDesignStoreNew.data". It keeps the signed-in user's record
// (UserInfo, see api/QOVAAccountStore.h) and the outfit diaries and tags into
// which the outfit designs of a version 1.0 store ("DressDesignStore.data" in
// the same folder) are migrated once, on the first opening.
//
// Everything reaches the shared store through QOVAAccountStore::defaultStore()
// once install() has put this store behind the api's opener; the opener
// publishes the account's id for other threads (core/SignedInUser.h).
//
// A store file that cannot be used (not a database, corrupt, locked) is moved
// aside and a fresh store made in its place; the user's record comes back
// with the next sign-in. When not even a fresh store can be made, the opener
// answers none and the api keeps the account in memory.
//
// Main thread only.

#include "api/QOVAAccountStore.h"
#include "core/DressDiary.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>

// An outfit tag. Nothing makes them; the store keeps the table.
struct DressTag {
    qint64 typeId = 0;
    int typeSort = 0;
    qint64 tagId = 0;
    int tagSort = 0;
    int tagStatus = 0;
    QString typeName;
    QString typePicUrl;
    QString tagName;
    QString tagPicUrl;
    QByteArray tagPicData;
};

class QOVADressDesignStore final : public QOVAAccountStore {
public:
    // File names inside an account folder.
    static QString currentStoreFileName() { return QStringLiteral("DressDesignStoreNew.data"); }
    static QString version10StoreFileName() { return QStringLiteral("DressDesignStore.data"); }
    // The schema version written into the store (SQLite user_version).
    static constexpr int kSchemaVersion = 1;

    // Puts this store behind QOVAAccountStore::defaultStore().
    static void install();
    // Loads the database driver on a background thread, for a program about
    // to open its first store.
    static void loadDriverAhead();

    // The shared store (QOVAAccountStore::defaultStore()) when it is one of
    // these; absent while the in-memory stores are in use.
    static std::shared_ptr<QOVADressDesignStore> defaultStore();
    static void emptyDefaultStore() { QOVAAccountStore::emptyDefaultStore(); }

    // Opens the store of an account: makes its folder (writing the tutorial
    // keys on the account's first opening on this device), migrates a
    // version 1.0 store when one is there alone, opens the database and
    // fetches or makes the user record. Absent when no store can be opened.
    static std::shared_ptr<QOVADressDesignStore> open(qint64 userId);

    ~QOVADressDesignStore() override;
    QOVADressDesignStore(const QOVADressDesignStore&) = delete;
    QOVADressDesignStore& operator=(const QOVADressDesignStore&) = delete;

    // The store's one user record: the first one stored, else a new one
    // (counts and bindings 0) that the next saveChanges() stores.
    std::shared_ptr<UserInfo> userInfo() override;
    // Writes the user record; changes not saved are lost with the store.
    void saveChanges() override;
    // Whether the last saveChanges() stored everything.
    bool lastSaveSucceeded() const { return lastSaveSucceeded_; }
    // Closes the database; the record stays in memory and later saves fail.
    // Every open store is closed on the process's termination road
    // (platform/base/lifecycle.h), so none is left to static destruction.
    void close();
    bool isOpen() const { return connected_; }

    // The account folder's name: the user id in decimal.
    const QString& uIdString() const { return uIdString_; }
    QString folderPath() const;

    // Diaries and tags kept in memory; nothing fills these lists, so the
    // look-up answers none.
    QList<std::shared_ptr<DressDiary>> allDressDiaries;
    QList<std::shared_ptr<DressTag>> allDressTags;
    std::shared_ptr<DressDiary> objectForFeedId(qint64 feedId) const;
    // Delete the record from the store and the list, and save. A diary is
    // removed only when the list holds one with its feed id.
    void removeDressDiary(const std::shared_ptr<DressDiary>& diary);
    void removeDressTag(const std::shared_ptr<DressTag>& tag);

private:
    QOVADressDesignStore(qint64 userId, QString connectionName);
    bool openDatabase();
    static void closeAllOnTermination();

    qint64 userId_;
    QString uIdString_;
    QString connectionName_;
    std::shared_ptr<UserInfo> userInfo_;
    qint64 userInfoRow_ = 0; // 0 until the record is stored
    bool lastSaveSucceeded_ = true;
    bool connected_ = false; // the connection is in Qt's registry
};

// The version 1.0 store as the earlier release wrote it: one row per outfit
// design, each with its linked diaries in the order they were linked. The
// migration reads it and never writes it. Tests build such stores from
// these statements.
namespace dressstore_v10 {
inline const char* const kCreateStatements[] = {
    "CREATE TABLE DressDesign (Z_PK INTEGER PRIMARY KEY, picId INTEGER, imageData BLOB, picUrl TEXT,"
    " dateUpdated REAL, uId INTEGER, vId INTEGER)",
    "CREATE TABLE DesignDiary (Z_PK INTEGER PRIMARY KEY, design INTEGER REFERENCES DressDesign(Z_PK),"
    " diaryId INTEGER, comment TEXT)",
    "CREATE TABLE Z_METADATA (Z_VERSION TEXT)",
    "INSERT INTO Z_METADATA (Z_VERSION) VALUES ('1.0')",
};
} // namespace dressstore_v10
