#include "platform/base/paths.h"
#include "platform/device/device_info.h"

#include <gtest/gtest.h>

#include <QDir>

namespace {

TEST(Paths, FoldersLieUnderTheDataRootAndExist)
{
    const QString root = base::dataRoot();
    for (const QString& folder : {base::documentsPath(), base::cachesPath(), base::tmpPath(), base::preferencesPath()}) {
        EXPECT_TRUE(folder.startsWith(root + "/")) << folder.toStdString();
        EXPECT_TRUE(QDir(folder).exists()) << folder.toStdString();
    }
    EXPECT_EQ(base::documentsPath(), root + "/Documents");
    EXPECT_EQ(base::cachesPath(), root + "/Library/Caches");
}

TEST(Paths, JoiningNeverLeavesTheFolder)
{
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
    const QStringList rest = base::applyPathArguments({"app", "--data-root=" + before + "/other", "--x"});
    EXPECT_EQ(rest, QStringList({"app", "--x"}));
    EXPECT_EQ(base::dataRoot(), before + "/other");
    base::setDataRoot(before);
}

TEST(DeviceInfo, DefaultsToAPhoneAndReadsTheEnvironment)
{
    const device::Info phone = device::info();
    EXPECT_EQ(phone.screenWidth, 375);
    EXPECT_EQ(phone.screenHeight, 667);
    EXPECT_EQ(phone.scale, 2);
    EXPECT_FALSE(phone.isPad());

    qputenv("QOVA_SCREEN", "768x1024@1");
    qputenv("QOVA_IDIOM", "pad");
    qputenv("QOVA_SYSTEM_VERSION", "7.1.2");
    const device::Info pad = device::infoFromEnvironment();
    qunsetenv("QOVA_SCREEN");
    qunsetenv("QOVA_IDIOM");
    qunsetenv("QOVA_SYSTEM_VERSION");
    EXPECT_EQ(pad.screenWidth, 768);
    EXPECT_EQ(pad.screenHeight, 1024);
    EXPECT_EQ(pad.scale, 1);
    EXPECT_TRUE(pad.isPad());
    EXPECT_DOUBLE_EQ(pad.systemVersionNumber(), 7.1);

    qputenv("QOVA_SCREEN", "wide");
    EXPECT_EQ(device::infoFromEnvironment().screenWidth, 375) << "a malformed setting keeps the default";
    qunsetenv("QOVA_SCREEN");
}

} // namespace
