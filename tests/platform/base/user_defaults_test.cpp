/*
 * Tests a store of typed key–value settings kept in a plist file inside a fresh temporary folder,
 * checking each behaviour by reopening the same file with a new UserDefaults. The tests cover
 * values read back after a reopen, saves that happen on a later main-loop turn without
 * synchronize, zero values for missing or mistyped keys, registered defaults that are never
 * written, and unreadable files moved aside. The last tests cover use from several threads and the
 * standard store's location. The fixture's writeRaw waits for pending saves first, so bytes
 * planted by a test are not overwritten by a save still queued.
 */
#include "platform/base/paths.h"
#include "platform/base/plist.h"
#include "platform/base/user_defaults.h"
#include "tests/platform/base/binary_plist.h"
#include "tests/support/main_loop_test.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <thread>

namespace {

using base::UserDefaults;

class UserDefaultsTest : public testsupport::MainLoopTest {
protected:
    QString file() const { return dir.filePath("prefs.plist"); }
    // Written behind the store's back, once what it handed over is on disk.
    void writeRaw(const QByteArray& bytes) const
    {
        // Without this wait, a save still queued from an earlier store could land after the raw
        // write and replace the planted bytes.
        base::waitForFileSaves();
        QFile f(file());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QTemporaryDir dir;
};

TEST_F(UserDefaultsTest, TypedValuesSurviveAReopen)
{
    {
        UserDefaults d(file());
        // 9007199254740993 is 2^53 + 1, the first integer a double cannot hold exactly, so the
        // check on reopen fails if the value passes through a floating type anywhere.
        d.setInteger("uerId", 9007199254740993LL);
        d.setString("session", "abc");
        d.setBool("flag", true);
        d.setDouble("ratio", 1.5);
        d.setObject("tags", QStringList({"a", "b"}));
        d.setObject("dict", QVariantMap{{"n", 3}});
        d.setObject("blob", QByteArray("\x00\x01", 2));
        d.setInteger("negative", -12);
        EXPECT_TRUE(d.synchronize());
    }
    UserDefaults d(file());
    EXPECT_EQ(d.integerForKey("uerId"), 9007199254740993LL) << "64-bit ids stay exact";
    EXPECT_EQ(d.stringForKey("session"), "abc");
    EXPECT_TRUE(d.boolForKey("flag"));
    EXPECT_DOUBLE_EQ(d.doubleForKey("ratio"), 1.5);
    EXPECT_EQ(d.stringArrayForKey("tags"), QStringList({"a", "b"}));
    EXPECT_EQ(d.dictionaryForKey("dict").value("n").toLongLong(), 3);
    EXPECT_EQ(d.objectForKey("blob").toByteArray(), QByteArray("\x00\x01", 2));
    EXPECT_EQ(d.integerForKey("negative"), -12);
}

TEST_F(UserDefaultsTest, ChangesAreSavedOnTheNextTurnWithoutSynchronize)
{
    {
        UserDefaults d(file());
        d.setString("k", "v");
        // setString only schedules the save: before the loop turns nothing is on disk, and
        // runUntilIdle lets the save run.
        EXPECT_FALSE(QFile::exists(file()));
        runUntilIdle();
        EXPECT_TRUE(QFile::exists(file()));
        // Removing a key that was never stored is accepted; the reopen below shows it left "k"
        // untouched.
        d.removeObjectForKey("gone");
    }
    EXPECT_EQ(UserDefaults(file()).stringForKey("k"), "v");
}

TEST_F(UserDefaultsTest, MissingKeysAndWrongTypesReadAsZeroValues)
{
    UserDefaults d(file());
    d.setString("text", "12abc");
    d.setObject("list", QVariantList{1, "x"});
    struct Case {
        const char* key;
        qint64 integer;
        bool boolean;
        QString string;
    };
    // Worked cases: "12abc" reads as integer 12 and as true from its leading digits, and keeps its
    // text. A list or a missing key reads as 0, false and a null string; the isNull check tells a
    // null string from an empty one.
    const Case cases[] = {
        {"missing", 0, false, QString()},
        {"text", 12, true, "12abc"},
        {"list", 0, false, QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(d.integerForKey(c.key), c.integer);
        EXPECT_EQ(d.boolForKey(c.key), c.boolean);
        EXPECT_EQ(d.stringForKey(c.key), c.string);
        EXPECT_EQ(d.stringForKey(c.key).isNull(), c.string.isNull());
    }
    // The list holds 1 and "x", so it is not all text: the whole answer is empty rather than just
    // the strings.
    EXPECT_TRUE(d.stringArrayForKey("list").isEmpty()) << "not all text";
    EXPECT_TRUE(d.dictionaryForKey("text").isEmpty());
}

TEST_F(UserDefaultsTest, RegisteredDefaultsAnswerUntilAValueIsStoredAndAreNeverWritten)
{
    UserDefaults d(file());
    d.registerDefaults({{"UserAgent", "ua"}});
    EXPECT_EQ(d.stringForKey("UserAgent"), "ua");
    EXPECT_FALSE(d.contains("UserAgent"));
    d.setString("UserAgent", "mine");
    EXPECT_EQ(d.stringForKey("UserAgent"), "mine");
    // An invalid QVariant removes the stored value, so the registered default answers again; a
    // null-pointer value below removes it too.
    d.setObject("UserAgent", QVariant());
    EXPECT_EQ(d.stringForKey("UserAgent"), "ua") << "an absent value removes the stored one";
    d.setObject("UserAgent", QVariant::fromValue(nullptr));
    EXPECT_FALSE(d.contains("UserAgent"));
    d.synchronize();
    EXPECT_FALSE(UserDefaults(file()).contains("UserAgent"));
}

TEST_F(UserDefaultsTest, UnreadableFilesAreMovedAsideAndTheStoreStartsEmpty)
{
    // A good file, then broken in each of the ways a disk or a crash breaks one.
    QByteArray good;
    {
        UserDefaults d(file());
        d.setString("a", "1");
        d.synchronize();
        base::waitForFileSaves();
        QFile f(file());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        good = f.readAll();
    }
    // The six cases are a file cut in half, bytes of another format, an empty file, an XML plist
    // whose root is a list, a binary plist whose root is a string, and arrays nested 100,000 deep.
    const QList<QPair<const char*, QByteArray>> broken = {
        {"truncated", good.left(good.size() / 2)},
        {"garbage", QByteArray("\x89PNG\r\n\x1a\n not a plist")},
        {"empty", QByteArray()},
        {"array root", base::plist::toXml(QVariantList{1, 2})},
        // A binary string root holding a NUL, and 100,000 nested binary arrays.
        {"binary string root",
         QByteArray::fromHex("62706c6973743030624e2d0000080000000000000101000000000000000100000000000000000000"
                             "00000000000d")},
        {"nested too deep", testsupport::nestedBinaryArrays(100000)},
    };
    for (const auto& [label, bytes] : broken) {
        SCOPED_TRACE(label);
        // Clearing earlier moved-aside files lets the count below expect exactly one per case.
        for (const QString& name : QDir(dir.path()).entryList({"prefs.plist.corrupt*"}))
            QFile::remove(dir.filePath(name));
        writeRaw(bytes);
        UserDefaults d(file());
        EXPECT_FALSE(d.contains("a"));
        EXPECT_FALSE(QFile::exists(file())) << "moved aside";
        EXPECT_EQ(QDir(dir.path()).entryList({"prefs.plist.corrupt*"}).size(), 1);
        d.setString("b", "2");
        EXPECT_TRUE(d.synchronize());
        EXPECT_EQ(UserDefaults(file()).stringForKey("b"), "2") << "the store works afresh";
        base::waitForFileSaves();
        // Removing the good file leaves the next case starting from its own raw bytes only.
        QFile::remove(file());
    }
}

TEST_F(UserDefaultsTest, UsableFromSeveralThreadsAtOnce)
{
    UserDefaults d(file());
    std::vector<std::thread> threads;
    // Each of four threads writes its own key k0–k3 with 0 to 199 while reading a neighbour's key;
    // the last write per key is 199, which the reopened store must show after runUntilIdle saves.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 200; ++i) {
                d.setInteger(QString("k%1").arg(t), i);
                (void)d.integerForKey(QString("k%1").arg((t + 1) % 4));
            }
        });
    for (auto& th : threads)
        th.join();
    runUntilIdle();
    UserDefaults reopened(file());
    for (int t = 0; t < 4; ++t)
        EXPECT_EQ(reopened.integerForKey(QString("k%1").arg(t)), 199);
}

TEST(StandardUserDefaults, LivesInsideTheDataRoot)
{
    // The trailing "/" keeps a sibling folder whose name merely begins with the data root's from
    // passing.
    EXPECT_TRUE(UserDefaults::standard().filePath().startsWith(base::dataRoot() + "/"));
}

} // namespace
