/*
 * Tests the folder paths, path joining and file writing of paths.h, and the device facts and
 * identifiers of the device headers. The data root is global state: tests that change it put it
 * back, and the DeviceIdentifiers fixture gives each test its own root in a temporary folder. The
 * fixture also waits for background saves before that folder is removed. The file tests check that
 * an atomic write skips bytes already on disk. They also check that background saves read back at
 * once, keep only the latest, and never land over a later direct write.
 */
#include "platform/base/paths.h"
#include "platform/base/plist.h"
#include "platform/device/device_info.h"
#include "platform/device/identifiers.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QVariantMap>

namespace {

TEST(Paths, FoldersLieUnderTheDataRootAndExist)
{
    // Every folder must lie inside the root and already exist, so callers can write into it
    // without first making it.
    const QString root = base::dataRoot();
    for (const QString& folder : {base::documentsPath(), base::cachesPath(), base::tmpPath(), base::preferencesPath()}) {
        // The slash keeps a sibling such as the root followed by "x" from passing as a folder
        // inside it.
        EXPECT_TRUE(folder.startsWith(root + "/")) << folder.toStdString();
        EXPECT_TRUE(QDir(folder).exists()) << folder.toStdString();
    }
    EXPECT_EQ(base::documentsPath(), root + "/Documents");
    EXPECT_EQ(base::cachesPath(), root + "/Library/Caches");
}

TEST(Paths, JoiningNeverLeavesTheFolder)
{
    // No name can lead out of "/d/": a leading slash is joined below it, ".." steps are dropped,
    // "." and doubled slashes fold away, and an empty name gives the folder itself without its
    // trailing slash.
    const struct {
        const char* name;
        const char* joined;
    } cases[] = {
        {"/QOVACache", "/d/QOVACache"},
        {"QOVACache", "/d/QOVACache"},
        {"12/store.data", "/d/12/store.data"},
        {"../../etc/passwd", "/d/etc/passwd"},
        {"a/./b//c", "/d/a/b/c"},
        {"", "/d"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(base::joinPath("/d/", c.name), QString(c.joined)) << c.name;
}

TEST(Paths, CommandLineChoosesTheDataRoot)
{
    const QString before = base::dataRoot();
    // applyPathArguments takes the --data-root= argument out of the list and sets the root from
    // it; the other arguments, the program name among them, come back in order.
    const QStringList rest = base::applyPathArguments({"app", "--data-root=" + before + "/other", "--x"});
    EXPECT_EQ(rest, QStringList({"app", "--x"}));
    EXPECT_EQ(base::dataRoot(), before + "/other");
    // The data root is global, so it is put back for the tests that follow.
    base::setDataRoot(before);
}

TEST(Paths, AnAtomicWriteOfTheBytesAlreadyThereLeavesTheFileAlone)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("settings.plist");
    // A fixed time well in the past; age() stamps it on the file, so any later write shows up as a
    // changed modification time.
    const QDateTime old = QDateTime::fromSecsSinceEpoch(1600000000);
    const auto age = [&] {
        QFile file(path);
        // setFileTime needs the file open.
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(old, QFileDevice::FileModificationTime));
    };
    const auto read = [&] {
        QFile file(path);
        // The marker differs from every byte string written here, so a failed read can never pass
        // as a match.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
    };

    ASSERT_TRUE(base::writeFileAtomically(path, "abcdef"));
    age();
    ASSERT_TRUE(base::writeFileAtomically(path, "abcdef"));
    EXPECT_EQ(QFileInfo(path).lastModified(), old) << "the same bytes: not written again";

    // Other bytes of the same length, fewer bytes, and none at all are written.
    for (const QByteArray& bytes : {QByteArray("abcdeX"), QByteArray("abc"), QByteArray()}) {
        age();
        ASSERT_TRUE(base::writeFileAtomically(path, bytes));
        EXPECT_EQ(read(), bytes);
        EXPECT_NE(QFileInfo(path).lastModified(), old) << bytes.constData();
    }
    // Nothing written yet and nothing to write: the file is made.
    const QString fresh = dir.filePath("empty");
    ASSERT_TRUE(base::writeFileAtomically(fresh, QByteArray()));
    EXPECT_TRUE(QFileInfo(fresh).isFile());
}

// Saves handed to the background: read back as saved at once, on disk once
// waited for, the latest of several kept, and never written over a direct
// write that came after them.
TEST(Paths, BackgroundSavesReadBackAtOnceAndLandInOrder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("Library/settings.plist"); // its folder is made
    const auto onDisk = [&] {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
    };
    // Twenty saves are queued back to back; only the last must reach the disk.
    for (int i = 0; i < 20; ++i)
        base::saveFileInBackground(path, "version " + QByteArray::number(i));
    // readRegularFile answers from the pending save before it is on disk, with a size limit in
    // bytes: "version 19" has 10 bytes, more than the limit of 5 on the next line.
    EXPECT_EQ(base::readRegularFile(path, 100).value_or("<none>"), "version 19");
    EXPECT_FALSE(base::readRegularFile(path, 5)) << "larger than asked for";
    base::waitForFileSaves();
    EXPECT_EQ(onDisk(), "version 19");

    // Each round queues a save and then writes directly. After the wait the direct write must
    // still be on disk and be what is read, so a queued save never lands after a later direct
    // write.
    for (int round = 0; round < 20; ++round) {
        base::saveFileInBackground(path, "saved");
        ASSERT_TRUE(base::writeFileAtomically(path, "written " + QByteArray::number(round)));
        base::waitForFileSaves();
        EXPECT_EQ(onDisk(), "written " + QByteArray::number(round));
        EXPECT_EQ(base::readRegularFile(path, 100).value_or("<none>"), "written " + QByteArray::number(round));
    }

    // A save that cannot be written leaves the other files alone.
    const QString blocked = dir.filePath("file/under-a-file");
    // A regular file named "file" stands where the save needs a folder, so the save cannot be
    // written.
    ASSERT_TRUE(base::writeFileAtomically(dir.filePath("file"), "plain"));
    base::saveFileInBackground(blocked, "lost");
    base::waitForFileSaves();
    EXPECT_FALSE(QFileInfo::exists(blocked));
    EXPECT_FALSE(base::readRegularFile(blocked, 100)) << "not answered once given up";
    // The last direct write from the loop above is untouched.
    EXPECT_EQ(onDisk(), "written 19");
}

TEST(DeviceInfo, DefaultsToAPhoneAndReadsTheEnvironment)
{
    const device::Info phone = device::info();
    EXPECT_EQ(phone.screenWidth, 375);
    EXPECT_EQ(phone.screenHeight, 667);
    EXPECT_EQ(phone.scale, 2);
    EXPECT_FALSE(phone.isPad());

    // The screen is given as width x height @ scale, together with the idiom and the system
    // version; infoFromEnvironment reads them now, where info() above gave the defaults.
    qputenv("QOVA_SCREEN", "768x1024@1");
    qputenv("QOVA_IDIOM", "pad");
    qputenv("QOVA_SYSTEM_VERSION", "7.1.2");
    const device::Info pad = device::infoFromEnvironment();
    // Cleared before the checks so these settings never reach the other tests.
    qunsetenv("QOVA_SCREEN");
    qunsetenv("QOVA_IDIOM");
    qunsetenv("QOVA_SYSTEM_VERSION");
    EXPECT_EQ(pad.screenWidth, 768);
    EXPECT_EQ(pad.screenHeight, 1024);
    EXPECT_EQ(pad.scale, 1);
    EXPECT_TRUE(pad.isPad());
    // The version number keeps the major and minor parts: "7.1.2" gives 7.1.
    EXPECT_DOUBLE_EQ(pad.systemVersionNumber(), 7.1);

    qputenv("QOVA_SCREEN", "wide");
    EXPECT_EQ(device::infoFromEnvironment().screenWidth, 375) << "a malformed setting keeps the default";
    qunsetenv("QOVA_SCREEN");
}

} // namespace

namespace {

// Identifiers are kept in the data root: each test gets its own.
class DeviceIdentifiers : public ::testing::Test {
protected:
    // Each test gets a fresh temporary data root; the previous root is kept so TearDown can
    // restore it.
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        saved = base::dataRoot();
        base::setDataRoot(folder.path());
    }
    void TearDown() override
    {
        // The identifiers are written behind the caller's back: written
        // after the folder went, they would make it again, left behind.
        base::waitForFileSaves();
        base::setDataRoot(saved);
    }
    // The file that holds the identifiers under this test's root.
    QString file() const { return base::joinPath(base::preferencesPath(), "DeviceIdentifiers.plist"); }

    QTemporaryDir folder;
    QString saved;
};

TEST_F(DeviceIdentifiers, MadeOnceInTheirFormAndKeptFromLaunchToLaunch)
{
    // The stable identifier is 40 lowercase hex digits; the advertising and vendor identifiers are
    // upper-case UUIDs.
    const QRegularExpression hex40("^[0-9a-f]{40}$");
    const QRegularExpression uuid("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$");
    const QString stable = device::stableIdentifier();
    const QString advertising = device::advertisingIdentifier();
    const QString vendor = device::vendorIdentifier();
    EXPECT_TRUE(hex40.match(stable).hasMatch()) << stable.toStdString();
    EXPECT_TRUE(uuid.match(advertising).hasMatch()) << advertising.toStdString();
    EXPECT_TRUE(uuid.match(vendor).hasMatch()) << vendor.toStdString();
    EXPECT_NE(advertising, vendor);
    // Asked again, each one gives the same value, so they are made once and then kept.
    EXPECT_EQ(device::stableIdentifier(), stable);
    EXPECT_EQ(device::advertisingIdentifier(), advertising);
    EXPECT_EQ(device::vendorIdentifier(), vendor);

    // Another installation has its own.
    QTemporaryDir other;
    // A fresh root has no stored identifiers, so a new stable one is made there; switching back
    // reads the stored one again.
    base::setDataRoot(other.path());
    EXPECT_NE(device::stableIdentifier(), stable);
    base::waitForFileSaves(); // before `other` goes
    base::setDataRoot(folder.path());
    EXPECT_EQ(device::stableIdentifier(), stable);

    // A value not of its form is replaced; the others stay.
    QVariantMap stored = base::plist::readFile(file()).value_or(QVariant()).toMap();
    stored.insert("stableIdentifier", "../../not-an-id");
    ASSERT_TRUE(base::plist::writeFile(file(), stored, true));
    // Only the spoiled value is made again, and the new value is kept for later calls.
    const QString remade = device::stableIdentifier();
    EXPECT_TRUE(hex40.match(remade).hasMatch());
    EXPECT_NE(remade, stable);
    EXPECT_EQ(device::advertisingIdentifier(), advertising);
    EXPECT_EQ(device::stableIdentifier(), remade);

    // A file that is no property list gives new ones, kept from then on.
    base::waitForFileSaves(); // written behind the identifiers' back
    QFile broken(file());
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // A cut-off document that is no property list, so a new vendor identifier is made and then
    // kept.
    broken.write("<?xml version=\"1.0\"?><plist><dict><key>stab");
    broken.close();
    const QString fresh = device::vendorIdentifier();
    EXPECT_TRUE(uuid.match(fresh).hasMatch());
    EXPECT_NE(fresh, vendor);
    EXPECT_EQ(device::vendorIdentifier(), fresh);
}

TEST(DeviceFacts, HardwareAddressAndIconBadge)
{
    const QString address = device::hardwareAddress();
    // An empty hardware address is accepted; any other must be six upper-case hex pairs joined by
    // colons.
    EXPECT_TRUE(address.isEmpty() || QRegularExpression("^[0-9A-F]{2}(:[0-9A-F]{2}){5}$").match(address).hasMatch())
        << address.toStdString();
    // The badge starts at 0 and is set back to 0 at the end, leaving it as it was found.
    EXPECT_EQ(device::applicationIconBadgeNumber(), 0);
    device::setApplicationIconBadgeNumber(3);
    EXPECT_EQ(device::applicationIconBadgeNumber(), 3);
    device::setApplicationIconBadgeNumber(0);
    EXPECT_EQ(device::applicationIconBadgeNumber(), 0);
}

} // namespace
