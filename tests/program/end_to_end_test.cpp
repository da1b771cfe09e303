// The app as a user starts it: the qova program, headless, against the local
// demo service over real HTTP on the loopback interface. Skipped when the
// demo service's executable is not named by QOVA_DEMO_SERVICE (ctest names
// it, and the app as QOVA_EXECUTABLE).

#include "tests/support/demo_service.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(EndToEnd, MainTabBarComesUpWithContentFromTheDemoService)
{
    testsupport::DemoService demo;
    QOVA_START_DEMO_SERVICE(demo);
    const QString address = demo.baseUrl();
    const QString program = qEnvironmentVariable("QOVA_EXECUTABLE");
    ASSERT_FALSE(program.isEmpty()) << "QOVA_EXECUTABLE names the app";

    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    const QString tour = work.filePath(QStringLiteral("tour"));
    QProcess app;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QOVA_SERVICE_URL"), address);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.remove(QStringLiteral("QOVA_DATA_ROOT"));
    app.setProcessEnvironment(env);
    app.start(program,
              {QStringLiteral("--tour"), tour, QStringLiteral("--data-root=") + work.filePath(QStringLiteral("root"))});
    ASSERT_TRUE(app.waitForFinished(120000)) << "the app did not finish its tour";
    const QString output = QString::fromUtf8(app.readAllStandardOutput());
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app.exitCode(), 0) << output.toStdString() << app.readAllStandardError().toStdString();

    // A new device registers anonymously and comes up on the main tab bar,
    // showing the start-up reply's unread themes on the discovery tab.
    QFile report(QDir(tour).filePath(QStringLiteral("tour.txt")));
    ASSERT_TRUE(report.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(report.readAll()).split(QLatin1Char('\n'));
    EXPECT_TRUE(lines.contains(QStringLiteral("root: main tab bar"))) << output.toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("unread themes: 4"))) << output.toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("discovery badge: 4"))) << output.toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("service: ") + address)) << output.toStdString();

    for (const char* name : {"1-launch.png", "2-tab-outfits.png", "3-tab-shopping.png", "4-discovery.png", "5-tab-my.png"}) {
        QImage picture(QDir(tour).filePath(QString::fromLatin1(name)));
        EXPECT_EQ(picture.size(), QSize(750, 1334)) << name;
    }
}

} // namespace
