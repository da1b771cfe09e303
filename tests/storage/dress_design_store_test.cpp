/*
 * Tests the per-account dress design store: how it picks and creates an account folder, keeps the
 * user record in SQLite across openings, migrates a version-10 file into the current file without
 * touching the old one, moves unreadable files aside and falls back to an in-memory account. Small
 * helpers build the store paths, read and write raw bytes, and open separate QSqlDatabase
 * connections so a test can inspect or tamper with a file outside the store. The fixture clears
 * folders 0, 7, 8 and 9, the stored id and the tutorial keys before each test, so no test depends
 * on another's leftovers. The last two tests run this same binary as a child process to check that
 * a process still signed in at exit ends cleanly.
 */
#include "storage/QOVADressDesignStore.h"

#include "api/QOVADotNetAPIManager.h"
#include "core/CommonUtils.h"
#include "core/SignedInUser.h"
#include "platform/base/paths.h"
#include "platform/base/user_defaults.h"
#include "tests/support/main_loop_test.h"
#include "tests/support/qt_printers.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <functional>

namespace {

// After the first opening, the first key is checked as the integer 0 and the other three as true
// booleans.
const QStringList kTutorialKeys = {"TUTORIAL_HAVE_POSTED_IMPRESS", "TUTORIAL_DESIGN_COUNT_is_0",
                                   "TUTORIAL_DESIGN_COUNT_is_1", "TUTORIAL_HAVE_RECORDED_DIARY"};

// Each account has a folder named after its numeric id under the documents path, so id 7 gives
// "<documents>/7"; folder "0" is the one used when no id is stored.
QString accountFolder(qint64 userId)
{
    return base::joinPath(base::documentsPath(), QString::number(userId));
}

QString currentStorePath(qint64 userId)
{
    return base::joinPath(accountFolder(userId), QOVADressDesignStore::currentStoreFileName());
}

QString version10StorePath(qint64 userId)
{
    return base::joinPath(accountFolder(userId), QOVADressDesignStore::version10StoreFileName());
}

// Returns an empty array when the file cannot be opened, so a missing file compares equal to an
// empty one.
QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Parent folders are made first so a path inside a removed account folder can still be written;
// Truncate lets shorter bytes fully replace a longer earlier file.
void writeBytes(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Runs `work` on a direct connection to a database file.
void withDatabase(const QString& path, const std::function<void(QSqlDatabase&)>& work)
{
    // Every call uses a new connection name so connections never collide. The QSqlDatabase handle
    // lives in an inner scope so that it is destroyed before removeDatabase, which Qt needs in
    // order to drop the connection while no handle is left.
    static int counter = 0;
    const QString name = QStringLiteral("dress-store-test-%1").arg(++counter);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        ASSERT_TRUE(db.open()) << db.lastError().text().toStdString();
        work(db);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

// Values are bound by position in list order to the "?" placeholders; a failed prepare or exec
// reports the SQL together with the driver's error.
void run(QSqlDatabase& db, const QString& sql, const QVariantList& values = {})
{
    QSqlQuery q(db);
    ASSERT_TRUE(q.prepare(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, values.at(i));
    ASSERT_TRUE(q.exec()) << sql.toStdString() << ": " << q.lastError().text().toStdString();
}

struct OldDiary {
    qint64 diaryId;
    QString comment;
};
// Each field matches a column of the version-10 DressDesign table, and each entry in diaries
// becomes a DesignDiary row pointing at the design.
struct OldDesign {
    qint64 picId;
    QByteArray imageData;
    QString picUrl;
    double dateUpdated;
    qint64 uId;
    qint64 vId;
    QList<OldDiary> diaries;
};

// A store of the earlier release holding these designs.
void makeVersion10Store(const QString& path, const QList<OldDesign>& designs)
{
    // The account folder must exist before the database file can be created inside it.
    QDir().mkpath(QFileInfo(path).path());
    withDatabase(path, [&](QSqlDatabase& db) {
        for (const char* statement : dressstore_v10::kCreateStatements)
            run(db, QString::fromLatin1(statement));
        // Keys run 1, 2, 3… in list order, and each diary row's design column carries its design's
        // key; for example, the diaries of the second design point at key 2.
        qint64 designKey = 0;
        for (const OldDesign& d : designs) {
            ++designKey;
            run(db, "INSERT INTO DressDesign (Z_PK, picId, imageData, picUrl, dateUpdated, uId, vId) "
                    "VALUES (?, ?, ?, ?, ?, ?, ?)",
                {designKey, qlonglong(d.picId), d.imageData, d.picUrl, d.dateUpdated, qlonglong(d.uId),
                 qlonglong(d.vId)});
            for (const OldDiary& diary : d.diaries)
                run(db, "INSERT INTO DesignDiary (design, diaryId, comment) VALUES (?, ?, ?)",
                    {designKey, qlonglong(diary.diaryId), diary.comment});
        }
    });
}

// The diaries of a current store as "feedId picId created updated uId vId picUrl content bytes".
QStringList storedDiaries(const QString& path)
{
    QStringList out;
    withDatabase(path, [&](QSqlDatabase& db) {
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec("SELECT feedId, picId, created, updated, uId, vId, picUrl, content, picData "
                           "FROM DressDiary ORDER BY Z_PK"));
        while (q.next()) {
            QStringList row;
            // Columns 0–5 are turned straight into text. picUrl and content print "-" when NULL,
            // so an empty value and an absent one read differently. picData is reduced to its byte
            // count, and rows come back in Z_PK order.
            for (int i = 0; i < 6; ++i)
                row << q.value(i).toString();
            row << (q.value(6).isNull() ? "-" : q.value(6).toString());
            row << (q.value(7).isNull() ? "-" : q.value(7).toString());
            row << QString::number(q.value(8).toByteArray().size());
            out << row.join(' ');
        }
    });
    return out;
}

class DressDesignStoreTest : public testsupport::MainLoopTest {
protected:
    void SetUp() override
    {
        MainLoopTest::SetUp();
        // These are the only account ids the tests use; removing the folders means each test
        // starts with no store file on disk.
        for (qint64 id : {0LL, 7LL, 8LL, 9LL})
            QDir(accountFolder(id)).removeRecursively();
        // One test writes a plain file where folder 9 belongs, so that file is removed on its own
        // as well.
        QFile::remove(accountFolder(9));
        QOVADressDesignStore::install();
        QOVAAccountStore::emptyDefaultStore();
        // "uerId" is the stored-id key that defaultStore reads; without it the store opens folder
        // "0", as the first test checks.
        defaults().removeObjectForKey("uerId");
        for (const QString& key : kTutorialKeys)
            defaults().removeObjectForKey(key);
        // Opening a default store publishes its id as the signed-in user, and tests compare
        // against that value, so each test starts from 0.
        setSignedInUserId(0);
    }
    void TearDown() override
    {
        QOVAAccountStore::emptyDefaultStore();
        QOVAAccountStore::setStoreOpener(nullptr);
        defaults().removeObjectForKey("uerId");
        setSignedInUserId(0);
        MainLoopTest::TearDown();
    }
    static base::UserDefaults& defaults() { return base::UserDefaults::standard(); }
};

TEST_F(DressDesignStoreTest, OpensTheFolderOfTheStoredIdAndWritesTheTutorialKeysOnlyOnTheFirstOpening)
{
    // No id stored: folder "0".
    auto store = QOVADressDesignStore::defaultStore();
    ASSERT_TRUE(store);
    EXPECT_EQ(store->uIdString(), "0");
    EXPECT_TRUE(QFileInfo(currentStorePath(0)).isFile());
    // The tutorial keys are written only because folder "0" did not exist before this opening.
    EXPECT_EQ(defaults().objectForKey("TUTORIAL_HAVE_POSTED_IMPRESS").toLongLong(), 0);
    for (const QString& key : kTutorialKeys.mid(1))
        EXPECT_TRUE(defaults().boolForKey(key)) << key.toStdString();

    // The folder exists now: a later opening leaves the keys alone.
    for (const QString& key : kTutorialKeys)
        defaults().removeObjectForKey(key);
    // Both the cached default store and the local reference are dropped, so the next defaultStore
    // call opens the file again instead of returning the cached store.
    QOVAAccountStore::emptyDefaultStore();
    store.reset();
    ASSERT_TRUE(QOVADressDesignStore::defaultStore());
    for (const QString& key : kTutorialKeys)
        EXPECT_FALSE(defaults().objectForKey(key).isValid()) << key.toStdString();
}

TEST_F(DressDesignStoreTest, KeepsTheUserRecordAcrossOpeningsAndDropsUnsavedChanges)
{
    auto store = QOVADressDesignStore::open(7);
    ASSERT_TRUE(store);
    auto user = store->userInfo();
    EXPECT_EQ(store->userInfo(), user); // one record, however often asked
    EXPECT_EQ(user->pfeedCount, 0);
    EXPECT_EQ(user->commentCount, 0);
    EXPECT_EQ(user->oAuthInfo, 0);
    EXPECT_FALSE(user->isRegistered());

    // These values check 64-bit columns, a negative timestamp and the difference between an empty
    // string and a null one, all of which must survive a save and a reopening.
    user->userId = 3000000000LL; // wider than 32 bits
    user->session = "s-1";
    user->userNickname = "小雨";
    user->userSignature = ""; // empty, not absent
    user->userBirthday = -86400;
    user->userQQ = 12345678901LL;
    user->userHeight = 165;
    user->oAuthInfo = UserInfo::BoundMicroblog | UserInfo::BoundMessagingApp;
    user->userFlags = UserInfo::Registered | UserInfo::StyleTalent;
    store->saveChanges();
    EXPECT_TRUE(store->lastSaveSucceeded());
    // This change comes after the save, and dropping the store must discard it; the reopened
    // record still shows "小雨".
    user->userNickname = "not saved";
    store.reset();

    auto reopened = QOVADressDesignStore::open(7);
    ASSERT_TRUE(reopened);
    const UserInfo& back = *reopened->userInfo();
    EXPECT_EQ(back.userId, 3000000000LL);
    EXPECT_EQ(back.session, "s-1");
    EXPECT_EQ(back.userNickname, "小雨");
    EXPECT_TRUE(!back.userSignature.isNull() && back.userSignature.isEmpty());
    // A field that was never set must come back null, not empty.
    EXPECT_TRUE(back.userEmail.isNull());
    EXPECT_EQ(back.userBirthday, -86400);
    EXPECT_EQ(back.userQQ, 12345678901LL);
    EXPECT_EQ(back.userHeight, 165);
    // The two bound flags set above must read back as this combined value.
    EXPECT_EQ(back.oAuthInfo, 0x21);
    EXPECT_TRUE(back.isRegistered());

    // A second save updates the one record rather than adding another.
    reopened->userInfo()->userNickname = "小雪";
    reopened->saveChanges();
    reopened.reset();
    // A direct read confirms a single UserInfo row after two saves, and a user_version equal to
    // the store's schema version.
    withDatabase(currentStorePath(7), [](QSqlDatabase& db) {
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec("SELECT count(*), max(userNickname) FROM UserInfo") && q.next());
        EXPECT_EQ(q.value(0).toInt(), 1);
        EXPECT_EQ(q.value(1).toString(), "小雪");
        ASSERT_TRUE(q.exec("PRAGMA user_version") && q.next());
        EXPECT_EQ(q.value(0).toInt(), QOVADressDesignStore::kSchemaVersion);
    });
}

TEST_F(DressDesignStoreTest, NeverWritesAPasswordAndBlanksOneAnEarlierVersionLeft)
{
    // A distinctive byte string, so that searching the raw file for it cannot match anything else.
    const QByteArray marker = "Pw0rdMarker42";
    auto store = QOVADressDesignStore::open(7);
    ASSERT_TRUE(store);
    store->userInfo()->userId = 7;
    store->userInfo()->userPassword = QString::fromLatin1(marker);
    store->saveChanges();
    store.reset();
    withDatabase(currentStorePath(7), [&](QSqlDatabase& db) {
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec("SELECT userPassword FROM UserInfo") && q.next());
        // The password set in memory must be saved as NULL.
        EXPECT_TRUE(q.value(0).isNull());
        // As an earlier version wrote it (one that set no schema version).
        ASSERT_TRUE(q.exec(QStringLiteral("UPDATE UserInfo SET userPassword = '%1'").arg(QString::fromLatin1(marker))));
        // With user_version at 0 the file looks like one written by an earlier version, so the
        // next opening must blank the password that was written here.
        ASSERT_TRUE(q.exec("PRAGMA user_version = 0"));
    });

    auto reopened = QOVADressDesignStore::open(7);
    ASSERT_TRUE(reopened);
    EXPECT_TRUE(reopened->userInfo()->userPassword.isEmpty());
    EXPECT_EQ(reopened->userInfo()->userId, 7);
    reopened.reset();
    QFile file(currentStorePath(7));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The whole file is searched, not just the column, so a copy of the password left anywhere in
    // the file's bytes also fails the test.
    EXPECT_FALSE(file.readAll().contains(marker));
}

TEST_F(DressDesignStoreTest, OpeningAStoreThisVersionPreparedWritesNothing)
{
    auto store = QOVADressDesignStore::open(7);
    ASSERT_TRUE(store);
    store->userInfo()->userId = 7;
    store->saveChanges();
    store.reset();
    const auto bytes = [] {
        QFile file(currentStorePath(7));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    // The snapshot is taken after a save; reopening with nothing changed must leave the file byte
    // for byte the same.
    const QByteArray before = bytes();
    ASSERT_FALSE(before.isEmpty());

    auto reopened = QOVADressDesignStore::open(7);
    ASSERT_TRUE(reopened);
    EXPECT_EQ(reopened->userInfo()->userId, 7);
    reopened.reset();
    EXPECT_EQ(bytes(), before) << "no schema or version write (each would sync the disk at start)";
}

TEST_F(DressDesignStoreTest, ThePicturesAndTheOtherFieldsOfTheUserRecordAreStored)
{
    QImage avatar(40, 30, QImage::Format_RGB32);
    avatar.fill(Qt::red);
    QImage cover(64, 32, QImage::Format_RGB32);
    cover.fill(Qt::blue);

    auto store = QOVADressDesignStore::open(7);
    ASSERT_TRUE(store);
    const auto user = store->userInfo();
    EXPECT_TRUE(user->userHeadPic.isNull());
    EXPECT_TRUE(user->userBgPic.isNull());
    // On a fresh record, both optional fields are absent rather than empty.
    EXPECT_FALSE(user->deleteArray.has_value());
    EXPECT_FALSE(user->tagsUpdated.has_value());

    user->setUserHeadPicFromImage(ui::Image::fromQImage(avatar));
    user->setUserBgPicFromImage(ui::Image::fromQImage(cover));
    // The setter stores the same compressed bytes that CommonUtils produces for the image.
    EXPECT_EQ(user->userHeadPic, CommonUtils::imageDataCompressedWithPrimitiveImage(ui::Image::fromQImage(avatar)));
    EXPECT_TRUE(user->userHeadPic.startsWith("\xff\xd8")) << "JPEG";
    store.reset(); // the setters do not save

    store = QOVADressDesignStore::open(7);
    // The earlier setter calls were never saved, so the reopened record has no head picture.
    EXPECT_TRUE(store->userInfo()->userHeadPic.isNull());
    store->userInfo()->setUserHeadPicFromImage(ui::Image::fromQImage(avatar));
    store->userInfo()->setUserBgPicFromImage(ui::Image::fromQImage(cover));
    // An empty list is set on purpose: it must come back as present and empty, which is different
    // from absent.
    store->userInfo()->deleteArray = QVariantList();
    store->userInfo()->tagsUpdated = 12;
    store->saveChanges();
    ASSERT_TRUE(store->lastSaveSucceeded());
    store.reset();

    store = QOVADressDesignStore::open(7);
    const UserInfo& back = *store->userInfo();
    const ui::Image head = ui::Image::fromData(back.userHeadPic);
    ASSERT_FALSE(head.isNull());
    EXPECT_EQ(head.pixelWidth(), 40);
    // The colour checks allow a margin of 240 and above, because the pictures were compressed
    // before they were stored.
    EXPECT_GT(head.qimage().pixelColor(20, 15).red(), 240);
    const ui::Image bg = ui::Image::fromData(back.userBgPic);
    ASSERT_FALSE(bg.isNull());
    EXPECT_EQ(bg.pixelWidth(), 64);
    EXPECT_GT(bg.qimage().pixelColor(32, 16).blue(), 240);
    ASSERT_TRUE(back.deleteArray.has_value());
    EXPECT_TRUE(back.deleteArray->isEmpty());
    EXPECT_EQ(back.tagsUpdated, std::optional<qint64>(12));
    store.reset();

    // The columns themselves, as another reader of the file sees them.
    withDatabase(currentStorePath(7), [](QSqlDatabase& db) {
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec("SELECT length(userHeadPic), length(userBgPic), deleteArray, tagsUpdated FROM UserInfo") &&
                    q.next());
        EXPECT_GT(q.value(0).toInt(), 0);
        EXPECT_GT(q.value(1).toInt(), 0);
        // The empty list is stored as the text "[]", and tagsUpdated as a plain integer.
        EXPECT_EQ(q.value(2).toString(), "[]");
        EXPECT_EQ(q.value(3).toLongLong(), 12);
        // A value this store did not write reads as absent, not as a wrong array.
        ASSERT_TRUE(q.exec("UPDATE UserInfo SET deleteArray = 'not an array'"));
    });
    // The store must now read the unparsable text as an absent deleteArray.
    EXPECT_FALSE(QOVADressDesignStore::open(7)->userInfo()->deleteArray.has_value());
}

TEST_F(DressDesignStoreTest, SwitchingAccountsOpensTheOtherFolderAndPublishesItsId)
{
    // defaultStore reads this key to pick folder 7, and it publishes 7 as the signed-in id.
    defaults().setInteger("uerId", 7);
    auto first = QOVADressDesignStore::defaultStore();
    ASSERT_TRUE(first);
    EXPECT_EQ(signedInUserId(), 7);
    first->userInfo()->userNickname = "seven";
    first->saveChanges();
    // This change is never saved; when account 7 is opened again later, userJob must still be
    // null.
    first->userInfo()->userJob = "unsaved";

    defaults().setInteger("uerId", 8);
    // Emptying the cached default store is what makes the next call read the new id from "uerId".
    QOVAAccountStore::emptyDefaultStore();
    auto second = QOVADressDesignStore::defaultStore();
    ASSERT_TRUE(second);
    EXPECT_NE(second, first);
    EXPECT_EQ(second->uIdString(), "8");
    EXPECT_EQ(signedInUserId(), 8);
    EXPECT_TRUE(second->userInfo()->userNickname.isNull());
    first.reset();
    second.reset();

    defaults().setInteger("uerId", 7);
    QOVAAccountStore::emptyDefaultStore();
    // The call goes through the base class accessor, which with the dress store installed gives
    // back account 7's saved record.
    auto again = QOVAAccountStore::defaultStore();
    EXPECT_EQ(again->userInfo()->userNickname, "seven");
    EXPECT_TRUE(again->userInfo()->userJob.isNull());
    EXPECT_EQ(signedInUserId(), 7);
}

TEST_F(DressDesignStoreTest, MigratesAVersion10StoreOnceAndNeverWritesIt)
{
    // Only the byte count of this picture data, 300, is checked in the migrated row.
    const QByteArray jpeg(300, '\xff');
    makeVersion10Store(version10StorePath(7),
                       {
                           // Two linked diaries: the last id wins, the last non-empty comment wins.
                           {1001, jpeg, "p/1001.jpg", 1400000000.9, 7, 2, {{55, "第一篇"}, {66, ""}}},
                           // None linked: the picture id stands for the feed, no content.
                           {1002, QByteArray(), "p/1002.jpg", 1400000100.0, 7, 3, {}},
                           {1003, QByteArray(), QString(), 0, 7, 0, {{77, "a"}, {88, "b"}, {99, QString()}}},
                       });
    const QByteArray before = fileBytes(version10StorePath(7));

    auto store = QOVADressDesignStore::open(7);
    ASSERT_TRUE(store);
    EXPECT_FALSE(store->objectForFeedId(66)); // the in-memory list is never filled
    store.reset();
    // Design 1001 has diaries 55 and 66, which gives feed id 66 and content "第一篇", because the
    // last comment "" is empty; dateUpdated 1400000000.9 loses its fraction. Design 1002 has no
    // diaries, so its feed id is 1002 and its content is NULL ("-"). Design 1003's last diary is
    // 99 with a null comment, so its content is "b" and its NULL picUrl prints "-".
    EXPECT_EQ(storedDiaries(currentStorePath(7)),
              QStringList({"66 1001 1001 1400000000 7 2 p/1001.jpg 第一篇 300",
                           "1002 1002 1002 1400000100 7 3 p/1002.jpg - 0", "99 1003 1003 0 7 0 - b 0"}));
    // Migration only reads the version-10 file; its bytes must not change.
    EXPECT_EQ(fileBytes(version10StorePath(7)), before);
    // The migration's working copy under this name must be gone once it finishes.
    EXPECT_FALSE(QFileInfo::exists(currentStorePath(7) + ".migrating"));

    // Both files there now: opening again migrates nothing more.
    ASSERT_TRUE(QOVADressDesignStore::open(7));
    // Both files exist, so this opening migrates nothing, and the three rows stay three.
    EXPECT_EQ(storedDiaries(currentStorePath(7)).size(), 3);
}

TEST_F(DressDesignStoreTest, RemovingADiaryOrATagDeletesThatRecordOnly)
{
    // Two designs whose diaries share feed id 55.
    makeVersion10Store(version10StorePath(7), {{1001, QByteArray(), "p/1001.jpg", 10, 7, 2, {{55, "一"}}},
                                               {1002, QByteArray(), "p/1002.jpg", 20, 7, 3, {{55, "二"}}}});
    // Opening migrates both designs into two diary rows that share feed id 55.
    auto store = QOVADressDesignStore::open(7);
    ASSERT_TRUE(store);
    store.reset();
    // Two tags are inserted directly, with every column the same except tagName.
    withDatabase(currentStorePath(7), [](QSqlDatabase& db) {
        for (const char* name : {"牛仔", "风衣"})
            run(db, "INSERT INTO DressTag (typeId, typeSort, tagId, tagSort, tagStatus, typeName, tagName) "
                    "VALUES (3, 0, 8, 0, 1, '外套', ?)",
                {QString::fromUtf8(name)});
    });

    store = QOVADressDesignStore::open(7);
    auto second = std::make_shared<DressDiary>();
    second->feedId = 55;
    second->picId = second->created = 1002;
    second->updated = 20;
    second->uId = 7;
    second->vId = 3;
    second->picUrl = "p/1002.jpg";
    second->content = "二";

    // Not in the list: nothing happens.
    store->removeDressDiary(second);
    EXPECT_EQ(storedDiaries(currentStorePath(7)).size(), 2);

    store->allDressDiaries.append(second);
    EXPECT_EQ(store->objectForFeedId(55), second);
    // Only the row for design 1002 is deleted; the row for 1001 shares feed id 55 but is kept.
    store->removeDressDiary(second);
    EXPECT_TRUE(store->allDressDiaries.isEmpty());
    EXPECT_EQ(storedDiaries(currentStorePath(7)), QStringList({"55 1001 1001 10 7 2 p/1001.jpg 一 0"}));

    auto coat = std::make_shared<DressTag>();
    coat->typeId = 3;
    coat->tagId = 8;
    coat->tagStatus = 1;
    coat->typeName = "外套";
    coat->tagName = "风衣";
    store->allDressTags.append(coat);
    // coat has the same typeId and tagId as both tag rows, but only the row named "风衣" is deleted.
    store->removeDressTag(coat);
    EXPECT_TRUE(store->allDressTags.isEmpty());
    withDatabase(currentStorePath(7), [](QSqlDatabase& db) {
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec("SELECT tagName FROM DressTag"));
        QStringList left;
        while (q.next())
            left << q.value(0).toString();
        EXPECT_EQ(left, QStringList({"牛仔"}));
    });
}

TEST_F(DressDesignStoreTest, OldFilesThatCannotBeMigratedLeaveAnEmptyStoreAndTheOldFileUntouched)
{
    struct Case {
        const char* name;
        std::function<void()> makeOldStore;
    };
    const QList<Case> cases = {
        {"not a database", [] { writeBytes(version10StorePath(7), QByteArray("plain text, not SQLite\n").repeated(50)); }},
        {"another layout",
         [] {
             QDir().mkpath(accountFolder(7));
             withDatabase(version10StorePath(7), [](QSqlDatabase& db) { run(db, "CREATE TABLE Other (x)"); });
         }},
        {"a current store already",
         [] {
             QDir().mkpath(accountFolder(7));
             // A file with the current layout is copied under the old file name, so it is not a
             // version-10 store.
             QFile::copy(currentStorePath(8), version10StorePath(7));
         }},
        {"the migrated copy cannot be written",
         [] {
             makeVersion10Store(version10StorePath(7), {{1, QByteArray(), "u", 0, 7, 0, {{2, "c"}}}});
             // A folder placed at the working copy's path makes writing the migrated copy fail.
             QDir().mkpath(currentStorePath(7) + ".migrating");
         }},
        {"next to a current store",
         [] {
             makeVersion10Store(version10StorePath(7), {{1, QByteArray(), "u", 0, 7, 0, {}}});
             // The old file is valid, but a current store already exists, so nothing is migrated.
             QFile::copy(currentStorePath(8), currentStorePath(7));
         }},
    };
    // Folder 8 is never cleared in the loop, so this store stays available as a source for the
    // copies.
    ASSERT_TRUE(QOVADressDesignStore::open(8)); // an empty current store to copy
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(accountFolder(7)).removeRecursively();
        c.makeOldStore();
        const QByteArray before = fileBytes(version10StorePath(7));
        auto store = QOVADressDesignStore::open(7);
        ASSERT_TRUE(store);
        // A userId of 0 shows a fresh, empty user record.
        EXPECT_EQ(store->userInfo()->userId, 0);
        store.reset();
        EXPECT_TRUE(storedDiaries(currentStorePath(7)).isEmpty());
        EXPECT_EQ(fileBytes(version10StorePath(7)), before);
    }
}

TEST_F(DressDesignStoreTest, AnUnusableStoreFileIsMovedAsideAndAFreshStoreOpens)
{
    // A real store cut short, and bytes that are no database at all.
    {
        auto store = QOVADressDesignStore::open(8);
        // 5000 wide characters make the saved file larger than 8192 bytes, so cutting it in half
        // still leaves several pages.
        store->userInfo()->userNickname = QString(5000, QChar(u'长'));
        store->saveChanges();
    }
    const QByteArray full = fileBytes(currentStorePath(8));
    ASSERT_GT(full.size(), 8192);
    const QList<std::pair<const char*, QByteArray>> cases = {
        {"not a database", QByteArray("{\"json\": true}\n").repeated(300)},
        {"cut short", full.left(full.size() / 2)},
        {"damaged pages", full.left(4096) + QByteArray(full.size() - 4096, '\x5a')},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        QDir(accountFolder(7)).removeRecursively();
        writeBytes(currentStorePath(7), bytes);

        auto store = QOVADressDesignStore::open(7);
        ASSERT_TRUE(store);
        EXPECT_TRUE(store->userInfo()->userNickname.isNull());
        store->userInfo()->userNickname = "fresh";
        store->saveChanges();
        EXPECT_TRUE(store->lastSaveSucceeded());
        store.reset();

        // Exactly one file with the damaged suffix must be left beside the fresh store, and it
        // must hold the unusable bytes unchanged.
        const QStringList aside = QDir(accountFolder(7)).entryList({"DressDesignStoreNew.data.damaged-*"});
        ASSERT_EQ(aside.size(), 1);
        EXPECT_EQ(fileBytes(base::joinPath(accountFolder(7), aside.first())), bytes);
        // The fresh store that replaced the damaged file saves and reopens normally.
        EXPECT_EQ(QOVADressDesignStore::open(7)->userInfo()->userNickname, "fresh");
    }
}

TEST_F(DressDesignStoreTest, WithoutAUsableFolderTheAccountIsKeptInMemory)
{
    // A plain file takes the account folder's path, so the folder cannot be created and open
    // returns null.
    writeBytes(accountFolder(9), "a file where the account folder belongs");
    EXPECT_FALSE(QOVADressDesignStore::open(9));

    defaults().setInteger("uerId", 9);
    // defaultStore then falls back to an in-memory account store, and it still publishes id 9 as
    // the signed-in user.
    auto store = QOVAAccountStore::defaultStore();
    ASSERT_TRUE(store);
    EXPECT_TRUE(dynamic_cast<QOVAInMemoryAccountStore*>(store.get()));
    EXPECT_EQ(signedInUserId(), 9);
}

} // namespace

// Signs in and keeps the account's store open (and one extra reference to it)
// until the process returns from main. Run only as the child of the test below.
TEST(DressDesignStoreExit, DISABLED_SignInAndReturnFromMain)
{
    QOVADressDesignStore::install();
    // The login result signs in user 41 with a session, which opens that account's store as the
    // default.
    QOVADotNetAPIManager::createMyselfWithLoginResult({{"userId", 41}, {"session", "s-41"}}, false);
    // A function-local static is destroyed only while the process exits, after main returns, so
    // the store is still alive during exit.
    static std::shared_ptr<QOVAAccountStore> heldElsewhere = QOVAAccountStore::defaultStore();
    ASSERT_TRUE(std::dynamic_pointer_cast<QOVADressDesignStore>(heldElsewhere));
    EXPECT_EQ(heldElsewhere->userInfo()->userId, 41);
}

TEST(DressDesignStoreExit, AProcessSignedInAtExitEndsCleanly)
{
    QProcess child;
    child.setProgram(QCoreApplication::applicationFilePath());
    // These flags make the child run only the disabled test above, which would otherwise be
    // skipped.
    child.setArguments({"--gtest_also_run_disabled_tests", "--gtest_filter=DressDesignStoreExit.DISABLED_*"});
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start();
    // A timeout of -1 waits for as long as the child takes.
    ASSERT_TRUE(child.waitForFinished(-1));
    const QByteArray output = child.readAll();
    // A crash during exit would show as an abnormal exit or a nonzero code, and the merged output
    // is printed to explain the failure.
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << output.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    // The pass line confirms that the child really ran the one test, rather than exiting with code
    // 0 after running nothing.
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
}
