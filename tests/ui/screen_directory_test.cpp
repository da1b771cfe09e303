/*
 * Tests the screens directory of callable slots. An unfilled slot returns an empty or false result
 * and logs once per slot, even when called repeatedly. A filled slot passes its arguments to the
 * stored callable until resetDirectory empties every slot. Qt messages are captured by swapping
 * the message handler for each test.
 */
#include "ui/ScreenDirectory.h"

#include "platform/views/view_controller.h"

#include <QtGlobal>

#include <gtest/gtest.h>

namespace {

// Collects every Qt log message while the handler is installed.
QStringList logged;

void recordMessage(QtMsgType, const QMessageLogContext&, const QString& message)
{
    logged << message;
}

class ScreenDirectoryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        logged.clear();
        // The previous handler is kept so TearDown can restore it.
        previous = qInstallMessageHandler(recordMessage);
        screens::resetDirectory();
    }
    void TearDown() override
    {
        qInstallMessageHandler(previous);
        screens::resetDirectory();
    }
    QtMessageHandler previous = nullptr;
};

TEST_F(ScreenDirectoryTest, UnfilledSlotsAnswerNothingAndSayItOnce)
{
    auto& d = screens::directory();
    EXPECT_FALSE(d.profile.diary(7));
    EXPECT_FALSE(d.profile.diary(8));
    EXPECT_FALSE(d.appShell.openAppLink(QStringLiteral("qova://subject"), false, false));
    d.outfitDetail.selectImage(ui::Image(), [](const ui::Image&) {});
    // Four calls produce three messages, because both diary calls share the single profile.diary
    // slot.
    EXPECT_EQ(logged.size(), 3) << logged.join('\n').toStdString();
    EXPECT_TRUE(logged.first().contains(QStringLiteral("profile.diary")));
}

TEST_F(ScreenDirectoryTest, FilledSlotsGetTheArgumentsUntilTheDirectoryIsReset)
{
    auto& d = screens::directory();
    std::vector<std::pair<qint64, int>> asked;
    auto page = std::make_shared<ui::ViewController>();
    d.content.star.fill([&](qint64 uid, int type) {
        asked.emplace_back(uid, type);
        return page;
    });
    EXPECT_TRUE(d.content.star.isFilled());
    EXPECT_EQ(d.content.star(5, 4), page);
    EXPECT_EQ(asked, (std::vector<std::pair<qint64, int>>{{5, 4}}));

    // The reference d stays usable after the reset. The emptied slot returns null and never
    // reaches the stored closure, so asked keeps one entry.
    screens::resetDirectory();
    EXPECT_FALSE(d.content.star.isFilled());
    EXPECT_FALSE(d.content.star(5, 4));
    EXPECT_EQ(asked.size(), 1u);
}

} // namespace
