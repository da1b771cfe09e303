// The app as a user starts it: the qova program, headless, against the local
// demo service over real HTTP on the loopback interface. Skipped when the
// demo service's executable is not named by QOVA_DEMO_SERVICE (ctest names
// it, and the app as QOVA_EXECUTABLE).

#include "platform/device/single_instance.h"
#include "tests/support/demo_service.h"
#include "tests/support/stranger_socket.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLocalSocket>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include <sys/stat.h>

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
    ASSERT_TRUE(app.waitForFinished(-1)) << "the app did not finish its tour";
    const QString output = QString::fromUtf8(app.readAllStandardOutput());
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app.exitCode(), 0) << output.toStdString() << app.readAllStandardError().toStdString();

    // A new device registers anonymously and comes up on the main tab bar,
    // showing the start-up reply's unread themes on the discovery tab.
    QFile report(QDir(tour).filePath(QStringLiteral("tour.txt")));
    ASSERT_TRUE(report.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(report.readAll()).split(QLatin1Char('\n'));
    EXPECT_TRUE(lines.contains(QStringLiteral("root: main tab bar"))) << output.toStdString();
    // The count is the shop's (the themes published in the last week); the
    // badge shows it, or is hidden for none.
    const QStringList unread = lines.filter(QRegularExpression(QStringLiteral("^unread themes: \\d+$")));
    ASSERT_EQ(unread.size(), 1) << output.toStdString();
    const int themes = unread.first().section(u' ', 2).toInt();
    EXPECT_TRUE(lines.contains(QStringLiteral("discovery badge: ") + (themes > 0 ? QString::number(themes) : QStringLiteral("none"))))
        << output.toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("service: ") + address)) << output.toStdString();

    for (const char* name : {"1-launch.png", "2-tab-outfits.png", "3-tab-shopping.png", "4-discovery.png", "5-tab-my.png",
                             "6-web-page.png"}) {
        QImage picture(QDir(tour).filePath(QString::fromLatin1(name)));
        EXPECT_EQ(picture.size(), QSize(750, 1334)) << name;
    }
}

TEST(EndToEnd, TheTourPaintsTheScreensOfTheLinksItIsGiven)
{
    testsupport::DemoService demo;
    QOVA_START_DEMO_SERVICE(demo);
    const QString program = qEnvironmentVariable("QOVA_EXECUTABLE");
    ASSERT_FALSE(program.isEmpty()) << "QOVA_EXECUTABLE names the app";

    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    const QString tour = work.filePath(QStringLiteral("tour"));
    QProcess app;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QOVA_SERVICE_URL"), demo.baseUrl());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.remove(QStringLiteral("QOVA_DATA_ROOT"));
    app.setProcessEnvironment(env);
    // The links come after the in-app browser has been shown and closed:
    // the app goes on after its web page has gone.
    app.start(program, {QStringLiteral("--tour"), tour, QStringLiteral("--data-root=") + work.filePath(QStringLiteral("root")),
                        QStringLiteral("qova://howtodress")});
    ASSERT_TRUE(app.waitForFinished(-1)) << "the app did not finish its tour";
    const QString output = QString::fromUtf8(app.readAllStandardOutput());
    EXPECT_EQ(app.exitCode(), 0) << output.toStdString() << app.readAllStandardError().toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("link qova://howtodress: opened"))) << output.toStdString();
    QImage picture(QDir(tour).filePath(QStringLiteral("7-link-1.png")));
    EXPECT_EQ(picture.size(), QSize(750, 1334));
    // The in-app browser's screen was up (its tool bar, whose first button
    // is a red cross, where the tab bar would be), not the tab below an
    // empty screen. How far the engine had drawn the page by then is its
    // own affair.
    const QImage page(QDir(tour).filePath(QStringLiteral("6-web-page.png")));
    ASSERT_EQ(page.size(), QSize(750, 1334));
    const QColor cross = page.pixelColor(74, 1284);
    EXPECT_TRUE(cross.red() > 200 && cross.green() < 150) << cross.name().toStdString() << "\n" << output.toStdString();
}

TEST(EndToEnd, WithTheServiceDownTheTourReportsTheFailedRegistration)
{
    const QString program = qEnvironmentVariable("QOVA_EXECUTABLE");
    ASSERT_FALSE(program.isEmpty()) << "QOVA_EXECUTABLE names the app";
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    const QString tour = work.filePath(QStringLiteral("tour"));
    QProcess app;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QOVA_SERVICE_URL"), QStringLiteral("http://127.0.0.1:1/")); // nothing listens there
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.remove(QStringLiteral("QOVA_DATA_ROOT"));
    app.setProcessEnvironment(env);
    app.start(program, {QStringLiteral("--tour"), tour, QStringLiteral("--data-root=") + work.filePath(QStringLiteral("root"))});
    ASSERT_TRUE(app.waitForFinished(-1)) << "the app did not finish its tour";
    const QString output = QString::fromUtf8(app.readAllStandardOutput());
    EXPECT_EQ(app.exitCode(), 3) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("root: registration failed"))) << output.toStdString();
    // The failure screen fills the window: no band of black at the bottom.
    const QImage root(QDir(tour).filePath(QStringLiteral("root.png")));
    ASSERT_EQ(root.size(), QSize(750, 1334));
    EXPECT_NE(QColor(root.pixel(375, 1330)), QColor(Qt::black));
}

// A signed-in data root: the main tab bar is the root at launch.
void writeSignedInSettings(const QString& root)
{
    QDir().mkpath(root + QStringLiteral("/Library/Preferences"));
    QFile file(root + QStringLiteral("/Library/Preferences/defaults.plist"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
	<key>uerId</key>
	<integer>500</integer>
	<key>session</key>
	<string>s-500</string>
</dict>
</plist>
)");
}

// Reads the process's output until it holds `text` or the process ended
// (however long that takes: the test run's own limit is the only one).
bool waitForOutput(QProcess& process, QString& seen, const QString& text)
{
    while (!seen.contains(text) && process.state() != QProcess::NotRunning) {
        process.waitForReadyRead(-1);
        seen += QString::fromUtf8(process.readAll());
    }
    seen += QString::fromUtf8(process.readAll());
    return seen.contains(text);
}

TEST(EndToEnd, LinksOnTheCommandLineAndFromALaterStartOpenInTheRunningApp)
{
    testsupport::DemoService demo;
    QOVA_START_DEMO_SERVICE(demo);
    const QString program = qEnvironmentVariable("QOVA_EXECUTABLE");
    ASSERT_FALSE(program.isEmpty()) << "QOVA_EXECUTABLE names the app";

    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    const QString root = work.filePath(QStringLiteral("root"));
    writeSignedInSettings(root);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QOVA_SERVICE_URL"), demo.baseUrl());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.remove(QStringLiteral("QOVA_DATA_ROOT"));
    const QString dataRoot = QStringLiteral("--data-root=") + root;

    QProcess running;
    running.setProcessChannelMode(QProcess::MergedChannels);
    running.setProcessEnvironment(env);
    running.start(program, {dataRoot, QStringLiteral("qova://discovery")});
    QString seen;
    EXPECT_TRUE(waitForOutput(running, seen, QStringLiteral("link qova://discovery: opened"))) << seen.toStdString();

    QProcess later;
    later.setProcessEnvironment(env);
    later.start(program, {dataRoot, QStringLiteral("qova://shopping")});
    ASSERT_TRUE(later.waitForFinished(-1));
    EXPECT_EQ(later.exitCode(), 0) << later.readAllStandardError().toStdString();
    EXPECT_TRUE(QString::fromUtf8(later.readAllStandardOutput()).contains(QStringLiteral("handed over")));
    EXPECT_TRUE(waitForOutput(running, seen, QStringLiteral("link qova://shopping: opened"))) << seen.toStdString();

    running.kill();
    running.waitForFinished(10000);
}

// The windowed app's environment on a signed-in data root, off screen.
QProcessEnvironment windowedAppEnvironment(const QString& serviceUrl)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QOVA_SERVICE_URL"), serviceUrl);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.remove(QStringLiteral("QOVA_DATA_ROOT"));
    return env;
}

// The option naming a data root in `work` that holds a signed-in account.
QString signedInDataRootArgument(const QTemporaryDir& work)
{
    const QString root = work.filePath(QStringLiteral("root"));
    writeSignedInSettings(root);
    return QStringLiteral("--data-root=") + root;
}

// Starts the program with `arguments`, its output merged.
std::unique_ptr<QProcess> startApp(const QProcessEnvironment& env, const QStringList& arguments)
{
    auto process = std::make_unique<QProcess>();
    process->setProcessChannelMode(QProcess::MergedChannels);
    process->setProcessEnvironment(env);
    process->start(qEnvironmentVariable("QOVA_EXECUTABLE"), arguments);
    return process;
}

// Waits for a start beside the running app to end, `link` being its link.
// A start that opens its link itself runs on as a second app on the data
// root: that is a failure, and it is stopped (false). `out` gets what it said.
bool waitForLaterStart(QProcess& later, const QString& link, QString& out)
{
    waitForOutput(later, out, QStringLiteral("link %1: ").arg(link));
    if (later.state() == QProcess::NotRunning)
        return true;
    ADD_FAILURE() << "a second app: " << out.toStdString();
    later.kill();
    later.waitForFinished(-1);
    return false;
}

// A start with `link` on `dataRoot` beside the running app hands the link
// over (it ends with 0 saying so) and the running app opens it.
void expectHandedOver(const QProcessEnvironment& env, const QString& dataRoot, QProcess& running, QString& seen, const QString& link)
{
    auto later = startApp(env, {dataRoot, link});
    QString out;
    if (!waitForLaterStart(*later, link, out))
        return;
    EXPECT_EQ(later->exitCode(), 0) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("handed over"))) << out.toStdString();
    EXPECT_TRUE(waitForOutput(running, seen, QStringLiteral("link %1: opened").arg(link))) << seen.toStdString();
}

// The windowed app on a signed-in data root in a folder of the test's own,
// against a demo service of the test's own.
class WindowedApp : public ::testing::Test {
protected:
    void SetUp() override
    {
        QOVA_START_DEMO_SERVICE(demo);
        ASSERT_FALSE(qEnvironmentVariable("QOVA_EXECUTABLE").isEmpty()) << "QOVA_EXECUTABLE names the app";
        ASSERT_TRUE(work.isValid());
        dataRoot = signedInDataRootArgument(work);
        env = windowedAppEnvironment(demo.baseUrl());
    }

    testsupport::DemoService demo;
    QTemporaryDir work;
    QString dataRoot; // the option naming it
    QProcessEnvironment env;
};

TEST_F(WindowedApp, TwentyStartsAtOnceHandTheirLinksToTheBusyAppAndEachOpensOnce)
{
    // The app's first screen holds its main thread for seconds; the starts
    // come meanwhile and it answers them after that, between the screens of
    // their links.
    env.insert(QStringLiteral("QOVA_SLOW_LINK"), QStringLiteral("qova://discovery"));
    auto running = startApp(env, {dataRoot, QStringLiteral("qova://discovery")});
    QString seen;
    ASSERT_TRUE(waitForOutput(*running, seen, QStringLiteral("link qova://discovery: building slowly"))) << seen.toStdString();

    QStringList links;
    std::vector<std::unique_ptr<QProcess>> starts;
    for (int i = 1; i <= 20; ++i) {
        links << QStringLiteral("qova://goods?goodsId=%1").arg(i);
        starts.push_back(startApp(env, {dataRoot, links.last()}));
    }
    // Each start ends having handed its link over; one that opens its link
    // itself runs as a second app on the data root.
    for (int i = 0; i < 20; ++i) {
        QProcess& start = *starts[i];
        QString out;
        if (!waitForLaterStart(start, links[i], out))
            continue;
        EXPECT_EQ(start.exitCode(), 0) << out.toStdString();
        EXPECT_TRUE(out.contains(QStringLiteral("handed over"))) << out.toStdString();
    }
    // A last link handed over after them all opens after theirs.
    auto last = startApp(env, {dataRoot, QStringLiteral("qova://shopping")});
    ASSERT_TRUE(last->waitForFinished(-1));
    EXPECT_TRUE(last->readAll().contains("handed over"));
    ASSERT_TRUE(waitForOutput(*running, seen, QStringLiteral("link qova://shopping: opened"))) << seen.toStdString();
    for (const QString& link : links)
        EXPECT_EQ(seen.count(QStringLiteral("link %1: opened").arg(link)), 1) << link.toStdString() << "\n" << seen.toStdString();

    running->kill();
    running->waitForFinished(-1);
}

TEST_F(WindowedApp, AnAppKilledOnItsDataRootDoesNotStopTheNextStart)
{
    auto killed = startApp(env, {dataRoot, QStringLiteral("qova://discovery")});
    QString seen;
    ASSERT_TRUE(waitForOutput(*killed, seen, QStringLiteral("link qova://discovery: opened"))) << seen.toStdString();
    killed->kill();
    killed->waitForFinished(-1);
    ASSERT_TRUE(QFile::exists(work.filePath(QStringLiteral("root/qova.lock")))) << "the killed app left its lock behind";

    // The next start becomes the app, and takes the links of the one after.
    auto next = startApp(env, {dataRoot, QStringLiteral("qova://shopping")});
    seen.clear();
    EXPECT_TRUE(waitForOutput(*next, seen, QStringLiteral("link qova://shopping: opened"))) << seen.toStdString();
    auto after = startApp(env, {dataRoot, QStringLiteral("qova://cartlist")});
    ASSERT_TRUE(after->waitForFinished(-1));
    EXPECT_TRUE(after->readAll().contains("handed over"));
    EXPECT_TRUE(waitForOutput(*next, seen, QStringLiteral("link qova://cartlist: opened"))) << seen.toStdString();

    next->kill();
    next->waitForFinished(-1);
}

// The data root's lock, removed or replaced while the app runs: later starts
// still find the app, a headless one gives up (status 2), one with a link
// hands it over; none runs beside it, and a file of the user's the lock was
// made a link to keeps what it held. A lock that is a link before any start
// is refused.
TEST_F(WindowedApp, ALockRemovedOrReplacedUnderTheAppLetsNoSecondAppRun)
{
    const QString lock = work.filePath(QStringLiteral("root/qova.lock"));
    const QString notes = work.filePath(QStringLiteral("notes.txt"));
    const QByteArray content = "the user's own notes\n";
    {
        QFile file(notes);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    auto notesNow = [&notes] {
        QFile file(notes);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(gone)");
    };

    // Before any start, a link to the user's file.
    ASSERT_TRUE(QFile::link(notes, lock));
    auto refused = startApp(env, {dataRoot, QStringLiteral("qova://discovery")});
    ASSERT_TRUE(refused->waitForFinished(-1));
    EXPECT_EQ(refused->exitCode(), 2);
    EXPECT_TRUE(refused->readAll().contains("not started"));
    EXPECT_EQ(notesNow(), content);
    ASSERT_TRUE(QFile::remove(lock));

    auto running = startApp(env, {dataRoot, QStringLiteral("qova://discovery")});
    QString seen;
    ASSERT_TRUE(waitForOutput(*running, seen, QStringLiteral("link qova://discovery: opened"))) << seen.toStdString();
    struct Change {
        const char* what;
        std::function<bool()> make;
        QString link;
    } changes[] = {
        {"removed", [&] { return QFile::remove(lock); }, QStringLiteral("qova://shopping")},
        {"replaced by another file",
         [&] {
             QFile other(lock + QStringLiteral(".new"));
             if (!other.open(QIODevice::WriteOnly) || other.write("1\n") != 2)
                 return false;
             other.close();
             return std::rename(QFile::encodeName(other.fileName()).constData(), QFile::encodeName(lock).constData()) == 0;
         },
         QStringLiteral("qova://cartlist")},
        {"replaced by a link to the user's file", [&] { return QFile::remove(lock) && QFile::link(notes, lock); },
         QStringLiteral("qova://coupon")},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        ASSERT_TRUE(change.make());
        auto headless = startApp(env, {dataRoot, QStringLiteral("--first-frame")});
        ASSERT_TRUE(headless->waitForFinished(-1));
        const QString headlessOut = QString::fromUtf8(headless->readAll());
        EXPECT_EQ(headless->exitCode(), 2) << headlessOut.toStdString();
        EXPECT_TRUE(headlessOut.contains(QStringLiteral("not started"))) << headlessOut.toStdString();

        expectHandedOver(env, dataRoot, *running, seen, change.link);
        EXPECT_EQ(notesNow(), content);
    }
    running->kill();
    running->waitForFinished(-1);
}

// A later start where no display is (from a terminal without one, or a
// service): it hands its link over before it would need one.
TEST_F(WindowedApp, ALaterStartWithNoDisplayHandsOverItsLink)
{
    auto running = startApp(env, {dataRoot, QStringLiteral("qova://discovery")});
    QString seen;
    ASSERT_TRUE(waitForOutput(*running, seen, QStringLiteral("link qova://discovery: opened"))) << seen.toStdString();

    // The desktop's platform, with no display to open: a start that made its
    // application object first would end there.
    QProcessEnvironment noDisplay = env;
    noDisplay.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    noDisplay.remove(QStringLiteral("DISPLAY"));
    noDisplay.remove(QStringLiteral("WAYLAND_DISPLAY"));
    auto later = startApp(noDisplay, {dataRoot, QStringLiteral("qova://shopping")});
    ASSERT_TRUE(later->waitForFinished(-1));
    const QString out = QString::fromUtf8(later->readAll());
    EXPECT_EQ(later->exitStatus(), QProcess::NormalExit) << out.toStdString();
    EXPECT_EQ(later->exitCode(), 0) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("handed over"))) << out.toStdString();
    EXPECT_TRUE(waitForOutput(*running, seen, QStringLiteral("link qova://shopping: opened"))) << seen.toStdString();

    running->kill();
    running->waitForFinished(-1);
}

// The lock file holds the pid of the app that holds the data root, and no
// other's; removing it, and then the app's socket as well, lets no second
// app run: a later start hands over while it can reach the app, then gives
// up (status 2).
TEST_F(WindowedApp, TheLockAloneDecidesWhoRunsWhateverIsRemovedUnderTheApp)
{
    const QString lock = work.filePath(QStringLiteral("root/qova.lock"));
    // The test's environment is the app's: the same channel.
    const QString channel = device::SingleInstance::channelName(work.filePath(QStringLiteral("root")));
    ASSERT_FALSE(channel.isEmpty());
    auto running = startApp(env, {dataRoot, QStringLiteral("qova://discovery")});
    QString seen;
    ASSERT_TRUE(waitForOutput(*running, seen, QStringLiteral("link qova://discovery: opened"))) << seen.toStdString();
    auto lockNow = [&lock] {
        QFile file(lock);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(none)");
    };
    EXPECT_EQ(lockNow(), QByteArray::number(running->processId()) + '\n');

    struct Step {
        const char* what;
        QString remove;
        QString link;
        int exitCode;
    } steps[] = {
        {"the lock removed", lock, QStringLiteral("qova://shopping"), 0},
        {"the socket removed too", channel, QStringLiteral("qova://cartlist"), 2},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        ASSERT_TRUE(QFile::remove(step.remove));
        auto later = startApp(env, {dataRoot, step.link});
        QString laterOut;
        if (!waitForLaterStart(*later, step.link, laterOut))
            continue;
        EXPECT_EQ(later->exitCode(), step.exitCode) << laterOut.toStdString();
        if (step.exitCode == 0)
            EXPECT_TRUE(waitForOutput(*running, seen, QStringLiteral("link %1: opened").arg(step.link))) << seen.toStdString();
        else
            EXPECT_TRUE(laterOut.contains(QStringLiteral("not started"))) << laterOut.toStdString();
        EXPECT_EQ(lockNow(), QByteArray("(none)")) << "a start that does not hold the data root named itself in its lock";
    }
    EXPECT_EQ(running->state(), QProcess::Running) << seen.toStdString();
    EXPECT_FALSE(seen.contains(QStringLiteral("qova://cartlist"))) << seen.toStdString();
    running->kill();
    running->waitForFinished(-1);
}

// Another user's process listening where the app's channel could be looked
// for, before the app starts: the app starts all the same and the stranger
// is told nothing. Its socket on the data root's name in the shared
// temporary folder is not the app's channel; a folder of the stranger's
// where the user's channel folder would be sends the app to a private
// folder of its own. Either way every later start hands over to the app.
TEST(EndToEnd, AStrangersSocketIsToldNoLinkAndStopsNoStart)
{
    testsupport::DemoService demo;
    QOVA_START_DEMO_SERVICE(demo);
    ASSERT_FALSE(qEnvironmentVariable("QOVA_EXECUTABLE").isEmpty()) << "QOVA_EXECUTABLE names the app";
    struct Row {
        const char* what;
        bool withRuntimeFolder;
        QString folder; // in the temporary folder, where the stranger listens
    } rows[] = {
        {"the data root's name in the shared temporary folder", true, QString()},
        {"the user's channel folder in the temporary folder, the stranger's", false, QStringLiteral("qova-%1").arg(::geteuid())},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        QTemporaryDir work, temporary, runtime;
        ASSERT_TRUE(work.isValid() && temporary.isValid() && runtime.isValid());
        const QString dataRoot = signedInDataRootArgument(work);
        QProcessEnvironment env = windowedAppEnvironment(demo.baseUrl());
        env.insert(QStringLiteral("TMPDIR"), temporary.path());
        if (row.withRuntimeFolder)
            env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        else
            env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        const QString file = QFileInfo(device::SingleInstance::channelName(work.filePath(QStringLiteral("root")))).fileName();
        QString folder = temporary.path();
        if (!row.folder.isEmpty()) {
            folder += QLatin1Char('/') + row.folder;
            ASSERT_TRUE(testsupport::StrangerSocket::makeStrangersFolder(folder));
        }
        testsupport::StrangerSocket stranger(folder + QLatin1Char('/') + file, true);
        ASSERT_TRUE(stranger.listening());

        auto running = startApp(env, {dataRoot, QStringLiteral("qova://discovery")});
        QString seen;
        ASSERT_TRUE(waitForOutput(*running, seen, QStringLiteral("link qova://discovery: opened"))) << seen.toStdString();
        for (const QString& link : {QStringLiteral("qova://shopping"), QStringLiteral("qova://cartlist")})
            expectHandedOver(env, dataRoot, *running, seen, link);
        EXPECT_EQ(stranger.heard(), QByteArray());
        running->kill();
        running->waitForFinished(-1);
    }
}

// Copies the folder `from` to `to` as a person would while the app runs in
// it: a file that goes on the way is left out.
void copyFolder(const QString& from, const QString& to)
{
    QDirIterator entries(from, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    QDir().mkpath(to);
    while (entries.hasNext()) {
        const QString path = entries.next();
        const QString target = to + path.mid(from.size());
        if (entries.fileInfo().isDir()) {
            QDir().mkpath(target);
        } else if (entries.fileInfo().isFile()) {
            QDir().mkpath(QFileInfo(target).path());
            QFile::copy(path, target);
        }
    }
}

// A data root copied while its app runs carries that app's channel record,
// here naming the private folder the app listens in (the user's channel
// folder open to others). An app started on the copy leaves the first app's
// channel alone: each app takes the links of its own data root.
TEST_F(WindowedApp, AnAppOnACopyOfTheDataRootLeavesTheFirstAppReachable)
{
    QTemporaryDir temporary;
    ASSERT_TRUE(temporary.isValid());
    env.insert(QStringLiteral("TMPDIR"), temporary.path());
    env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    ASSERT_TRUE(testsupport::StrangerSocket::makeStrangersFolder(temporary.filePath(QStringLiteral("qova-%1").arg(::geteuid()))));
    auto running = startApp(env, {dataRoot, QStringLiteral("qova://discovery")});
    QString seen;
    ASSERT_TRUE(waitForOutput(*running, seen, QStringLiteral("link qova://discovery: opened"))) << seen.toStdString();

    const QString copy = work.filePath(QStringLiteral("copy"));
    copyFolder(work.filePath(QStringLiteral("root")), copy);
    ASSERT_TRUE(QFile::exists(copy + QStringLiteral("/qova.channel")));
    const QString copyRoot = QStringLiteral("--data-root=") + copy;
    auto onCopy = startApp(env, {copyRoot, QStringLiteral("qova://shopping")});
    QString copySeen;
    ASSERT_TRUE(waitForOutput(*onCopy, copySeen, QStringLiteral("link qova://shopping: opened"))) << copySeen.toStdString();

    expectHandedOver(env, dataRoot, *running, seen, QStringLiteral("qova://cartlist"));
    expectHandedOver(env, copyRoot, *onCopy, copySeen, QStringLiteral("qova://goods?goodsId=3"));
    EXPECT_FALSE(seen.contains(QStringLiteral("goodsId=3"))) << seen.toStdString();
    EXPECT_FALSE(copySeen.contains(QStringLiteral("qova://cartlist"))) << copySeen.toStdString();
    for (QProcess* app : {running.get(), onCopy.get()}) {
        app->kill();
        app->waitForFinished(-1);
    }
}

// The channel's folder comes from the environment (XDG_RUNTIME_DIR, else the
// temporary folder): a start from a shell whose environment is not the
// running app's (no runtime folder, another TMPDIR: su, ssh) hands its link
// over all the same.
TEST(EndToEnd, StartsFromAnotherEnvironmentHandTheirLinksToTheRunningApp)
{
    testsupport::DemoService demo;
    QOVA_START_DEMO_SERVICE(demo);
    ASSERT_FALSE(qEnvironmentVariable("QOVA_EXECUTABLE").isEmpty()) << "QOVA_EXECUTABLE names the app";
    struct Environment {
        bool runtime;  // a runtime folder (each start its own)
        int temporary; // which of two temporary folders
    };
    struct Row {
        const char* what;
        Environment app, later;
    } rows[] = {
        {"a runtime folder for the app, none for the start", {true, 0}, {false, 1}},
        {"no runtime folder, two temporary folders", {false, 0}, {false, 1}},
        {"two runtime folders", {true, 0}, {true, 0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        QTemporaryDir work, temporaries[2], runtimes[2];
        ASSERT_TRUE(work.isValid());
        const QString dataRoot = signedInDataRootArgument(work);
        auto environment = [&](const Environment& e, int which) {
            QProcessEnvironment env = windowedAppEnvironment(demo.baseUrl());
            env.insert(QStringLiteral("TMPDIR"), temporaries[e.temporary].path());
            if (e.runtime)
                env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimes[which].path());
            else
                env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
            return env;
        };
        auto running = startApp(environment(row.app, 0), {dataRoot, QStringLiteral("qova://discovery")});
        QString seen;
        ASSERT_TRUE(waitForOutput(*running, seen, QStringLiteral("link qova://discovery: opened"))) << seen.toStdString();

        expectHandedOver(environment(row.later, 1), dataRoot, *running, seen, QStringLiteral("qova://shopping"));
        running->kill();
        running->waitForFinished(-1);
    }
}

// The starts of `links` (in that order) made around the app's end: each
// ends having handed its link over, or runs as the next app on the data
// root (one only) with its own link opened; every link handed over is
// opened once, by the app that ended (`opened`: all it said) or by the next
// one. The next app is stopped.
void expectEachLinkOpenedOnce(std::vector<std::unique_ptr<QProcess>>& starts, const QStringList& links, QString opened)
{
    std::vector<QProcess*> nextApps;
    std::vector<QString> outputs(starts.size());
    for (size_t i = 0; i < starts.size(); ++i) {
        QProcess& start = *starts[i];
        waitForOutput(start, outputs[i], QStringLiteral("link %1: ").arg(links[i]));
        if (start.state() == QProcess::NotRunning) {
            outputs[i] += QString::fromUtf8(start.readAll());
            EXPECT_EQ(start.exitCode(), 0) << outputs[i].toStdString();
            EXPECT_TRUE(outputs[i].contains(QStringLiteral("handed over"))) << outputs[i].toStdString();
        } else {
            nextApps.push_back(&start);
        }
    }
    EXPECT_EQ(nextApps.size(), 1u) << "one next app on the data root";
    for (size_t i = 0; i < starts.size(); ++i) {
        if (std::find(nextApps.begin(), nextApps.end(), starts[i].get()) != nextApps.end())
            continue;
        // Handed over: to the app that ended or to the next one.
        const QString line = QStringLiteral("link %1: opened").arg(links[i]);
        if (opened.contains(line))
            continue;
        bool found = false;
        for (size_t j = 0; j < nextApps.size() && !found; ++j) {
            const size_t at = size_t(std::find_if(starts.begin(), starts.end(), [&](const auto& p) { return p.get() == nextApps[j]; })
                                     - starts.begin());
            found = waitForOutput(*nextApps[j], outputs[at], line);
        }
        EXPECT_TRUE(found) << links[i].toStdString() << " was answered but never opened\n" << opened.toStdString();
    }
    for (const QString& output : outputs)
        opened += output;
    for (const QString& link : links)
        EXPECT_EQ(opened.count(QStringLiteral("link %1: opened").arg(link)), 1) << link.toStdString() << "\n" << opened.toStdString();
    for (QProcess* next : nextApps) {
        next->kill();
        next->waitForFinished(-1);
    }
}

// Starts for `count` goods links on `dataRoot`, all at once.
std::vector<std::unique_ptr<QProcess>> startGoodsLinks(const QProcessEnvironment& env, const QString& dataRoot, int count,
                                                       QStringList& links)
{
    std::vector<std::unique_ptr<QProcess>> starts;
    for (int i = 1; i <= count; ++i) {
        links << QStringLiteral("qova://goods?goodsId=%1").arg(i);
        starts.push_back(startApp(env, {dataRoot, links.last()}));
    }
    return starts;
}

// Waits for the app whose window was closed to end by itself (a minute
// and more: long past any close on a loaded machine); all it said goes
// into `out`.
bool waitForTheAppToEnd(QProcess& app, QString& out)
{
    const bool ended = app.waitForFinished(120000);
    out += QString::fromUtf8(app.readAll());
    return ended;
}

// Starts around the app's window being closed: a start answered "handed
// over" has its link opened, by the closing app or by the next one (a start
// the closing app did not open for tries again and becomes that app, or
// hands over to it); no link is opened twice.
TEST_F(WindowedApp, StartsWhileTheAppClosesHaveEveryLinkTheyHandedOverOpened)
{
    // The link that closes the window holds the app for seconds first: the
    // starts after it come in meanwhile and wait for their answers.
    const QString closing = QStringLiteral("qova://cartlist");
    env.insert(QStringLiteral("QOVA_SLOW_LINK"), closing);
    env.insert(QStringLiteral("QOVA_CLOSING_LINK"), closing);
    auto first = startApp(env, {dataRoot, QStringLiteral("qova://discovery")});
    QString firstOut;
    ASSERT_TRUE(waitForOutput(*first, firstOut, QStringLiteral("link qova://discovery: opened"))) << firstOut.toStdString();

    auto closer = startApp(env, {dataRoot, closing});
    ASSERT_TRUE(waitForOutput(*first, firstOut, QStringLiteral("link %1: building slowly").arg(closing))) << firstOut.toStdString();
    QStringList links;
    auto starts = startGoodsLinks(env, dataRoot, 5, links);
    ASSERT_TRUE(closer->waitForFinished(-1));
    EXPECT_TRUE(closer->readAll().contains("handed over"));
    // The closing app ends by itself.
    ASSERT_TRUE(waitForTheAppToEnd(*first, firstOut)) << "the app ran on after its window closed\n" << firstOut.toStdString();
    EXPECT_TRUE(firstOut.contains(QStringLiteral("link %1: opened").arg(closing))) << firstOut.toStdString();

    expectEachLinkOpenedOnce(starts, links, firstOut);
}

// The window closed while hand-overs wait to be opened (the screen of the
// app's own link held it while they came in; its user closes the window as
// the first of them opens): the close holds. The app opens no link after it
// and shows no window again, it ends, and the starts it did not open go to
// the next app.
TEST_F(WindowedApp, AWindowClosedWhileLinksWaitStaysClosedAndLosesNoLink)
{
    const QString slow = QStringLiteral("qova://discovery"), closing = QStringLiteral("qova://cartlist");
    env.insert(QStringLiteral("QOVA_SLOW_LINK"), slow);
    env.insert(QStringLiteral("QOVA_CLOSING_LINK"), closing);
    auto first = startApp(env, {dataRoot, slow});
    QString firstOut;
    ASSERT_TRUE(waitForOutput(*first, firstOut, QStringLiteral("link %1: building slowly").arg(slow))) << firstOut.toStdString();

    // The closing link's hand-over waits first (this test's own, as a start
    // makes it, on the channel the app recorded), the starts' after it.
    QFile record(work.filePath(QStringLiteral("root/qova.channel")));
    ASSERT_TRUE(record.open(QIODevice::ReadOnly));
    QLocalSocket closer;
    closer.connectToServer(QString::fromUtf8(record.readAll().trimmed()));
    ASSERT_TRUE(closer.waitForConnected(-1)) << closer.errorString().toStdString();
    closer.write(closing.toUtf8() + "\n\n");
    ASSERT_TRUE(closer.waitForBytesWritten(-1));
    QStringList links;
    auto starts = startGoodsLinks(env, dataRoot, 5, links);
    QByteArray answer;
    while (!answer.contains('\n') && closer.waitForReadyRead(-1))
        answer += closer.readAll();
    EXPECT_EQ(answer, QByteArray("ok\n"));

    ASSERT_TRUE(waitForTheAppToEnd(*first, firstOut)) << "the app ran on after its window closed\n" << firstOut.toStdString();
    EXPECT_EQ(first->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first->exitCode(), 0) << firstOut.toStdString();
    const qsizetype closedAt = firstOut.indexOf(QStringLiteral("link %1: closing the window").arg(closing));
    ASSERT_GE(closedAt, 0) << firstOut.toStdString();
    EXPECT_FALSE(firstOut.mid(closedAt).contains(QStringLiteral(": opened"))) << "a link opened after the close\n"
                                                                              << firstOut.toStdString();

    expectEachLinkOpenedOnce(starts, links, firstOut);
}

// A window start whose display cannot be opened (none named, or no X server
// there) with no app running says so in its own words and ends with status
// 2: no abort in Qt's platform.
TEST(EndToEnd, AWindowStartWithoutItsDisplaySaysSoAndEnds)
{
    ASSERT_FALSE(qEnvironmentVariable("QOVA_EXECUTABLE").isEmpty()) << "QOVA_EXECUTABLE names the app";
    // A display number no X server has.
    int unused = 900;
    while (QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(unused))
           || QFileInfo::exists(QStringLiteral("/tmp/.X%1-lock").arg(unused)))
        ++unused;
    struct Row {
        const char* what;
        QString display; // null: unset
        QString said;
    } rows[] = {
        {"a display with no X server", QStringLiteral(":%1").arg(unused), QStringLiteral("cannot open the display :%1").arg(unused)},
        {"no display named", QString(), QStringLiteral("no display")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        QTemporaryDir work;
        ASSERT_TRUE(work.isValid());
        QProcessEnvironment env = windowedAppEnvironment(QStringLiteral("http://127.0.0.1:9/"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        if (row.display.isNull())
            env.remove(QStringLiteral("DISPLAY"));
        else
            env.insert(QStringLiteral("DISPLAY"), row.display);
        QProcess start;
        start.setProcessEnvironment(env);
        start.start(qEnvironmentVariable("QOVA_EXECUTABLE"),
                    {QStringLiteral("--data-root=") + work.filePath(QStringLiteral("root")), QStringLiteral("qova://shopping")});
        ASSERT_TRUE(start.waitForFinished(-1));
        const QString errors = QString::fromUtf8(start.readAllStandardError());
        EXPECT_EQ(start.exitStatus(), QProcess::NormalExit) << errors.toStdString();
        EXPECT_EQ(start.exitCode(), 2) << errors.toStdString();
        EXPECT_TRUE(errors.contains(QStringLiteral("not started: ") + row.said)) << errors.toStdString();
        EXPECT_FALSE(errors.contains(QStringLiteral("could not connect to display"))) << "Qt's platform was loaded";
    }
}

TEST(EndToEnd, UnderADisplayALaterStartHandsOverItsLinkAndExitsCleanly)
{
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty())
        GTEST_SKIP() << "no Xvfb to give the app a display";
    testsupport::DemoService demo;
    QOVA_START_DEMO_SERVICE(demo);
    const QString program = qEnvironmentVariable("QOVA_EXECUTABLE");
    ASSERT_FALSE(program.isEmpty()) << "QOVA_EXECUTABLE names the app";

    // A bare X server of its own (no window manager, no session bus).
    QProcess server;
    server.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                        QStringLiteral("640x800x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    QString display;
    ASSERT_TRUE(waitForOutput(server, display, QStringLiteral("\n"))) << "Xvfb did not start";
    display = QLatin1Char(':') + display.trimmed();

    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    const QString root = work.filePath(QStringLiteral("root"));
    writeSignedInSettings(root);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QOVA_SERVICE_URL"), demo.baseUrl());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("DISPLAY"), display);
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    env.remove(QStringLiteral("QOVA_DATA_ROOT"));
    const QString dataRoot = QStringLiteral("--data-root=") + root;

    QProcess running;
    running.setProcessChannelMode(QProcess::MergedChannels);
    running.setProcessEnvironment(env);
    running.start(program, {dataRoot, QStringLiteral("qova://discovery")});
    QString seen;
    EXPECT_TRUE(waitForOutput(running, seen, QStringLiteral("link qova://discovery: opened"))) << seen.toStdString();

    // The later start's whole run, sanitizers included, ends cleanly.
    QProcess later;
    later.setProcessEnvironment(env);
    later.start(program, {dataRoot, QStringLiteral("qova://shopping"), QStringLiteral("qova://cartlist")});
    ASSERT_TRUE(later.waitForFinished(-1));
    const QString laterErrors = QString::fromUtf8(later.readAllStandardError());
    EXPECT_EQ(later.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(later.exitCode(), 0) << laterErrors.toStdString();
    EXPECT_TRUE(QString::fromUtf8(later.readAllStandardOutput()).contains(QStringLiteral("handed over"))) << laterErrors.toStdString();
    EXPECT_TRUE(waitForOutput(running, seen, QStringLiteral("link qova://shopping: opened"))) << seen.toStdString();
    EXPECT_FALSE(seen.contains(QStringLiteral("qova://cartlist"))) << "a hand-over opens its first link only";

    running.kill();
    running.waitForFinished(10000);
    server.kill();
    server.waitForFinished(10000);
}

TEST(EndToEnd, TheDesktopEntryMakesTheProgramTheHandlerOfItsLinks)
{
    const QString path = qEnvironmentVariable("QOVA_DESKTOP_ENTRY");
    if (path.isEmpty())
        GTEST_SKIP() << "QOVA_DESKTOP_ENTRY names the generated entry";
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString entry = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(entry.startsWith(QStringLiteral("[Desktop Entry]\n")));
    EXPECT_TRUE(entry.contains(QStringLiteral("\nMimeType=x-scheme-handler/qova;\n")));
    EXPECT_TRUE(entry.contains(QStringLiteral("\nExec=\"%1\" %u\n").arg(qEnvironmentVariable("QOVA_EXECUTABLE"))));
}

} // namespace
