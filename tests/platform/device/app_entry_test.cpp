// How the outside reaches the app: the application's state and its steps,
// the push service stand-in and the hand-over of links from a later start.

#include "platform/base/paths.h"
#include "platform/device/application_state.h"
#include "platform/device/identifiers.h"
#include "platform/device/remote_notifications.h"
#include "platform/device/single_instance.h"
#include "platform/host/window.h"
#include "platform/net/scripted_transport.h"
#include "tests/support/main_loop_test.h"
#include "tests/support/stranger_socket.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <map>
#include <optional>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

namespace {

using device::ApplicationState;

class ApplicationStateTest : public testsupport::MainLoopTest {
protected:
    void SetUp() override
    {
        MainLoopTest::SetUp();
        device::setApplicationStateListener({});
        device::setApplicationState(ApplicationState::Inactive);
        device::ApplicationStateListener listener;
        listener.willResignActive = [this] { steps << QStringLiteral("resign") + now(); };
        listener.didEnterBackground = [this] { steps << QStringLiteral("background") + now(); };
        listener.willEnterForeground = [this] { steps << QStringLiteral("foreground") + now(); };
        listener.didBecomeActive = [this] { steps << QStringLiteral("active") + now(); };
        device::setApplicationStateListener(listener);
    }
    void TearDown() override
    {
        device::setApplicationStateListener({});
        device::setApplicationState(ApplicationState::Inactive);
        MainLoopTest::TearDown();
    }
    // The state each step sees.
    static QString now()
    {
        switch (device::applicationState()) {
        case ApplicationState::Active: return QStringLiteral("(A)");
        case ApplicationState::Inactive: return QStringLiteral("(I)");
        case ApplicationState::Background: return QStringLiteral("(B)");
        }
        return {};
    }
    QStringList steps;
};

TEST_F(ApplicationStateTest, StateChangesGoThroughThePlatformsSteps)
{
    struct Row {
        ApplicationState from, to;
        QStringList steps;
    } rows[] = {
        {ApplicationState::Inactive, ApplicationState::Active, {"active(A)"}},
        {ApplicationState::Active, ApplicationState::Inactive, {"resign(A)"}},
        {ApplicationState::Active, ApplicationState::Background, {"resign(A)", "background(B)"}},
        {ApplicationState::Background, ApplicationState::Active, {"foreground(B)", "active(A)"}},
        {ApplicationState::Background, ApplicationState::Inactive, {"foreground(B)"}},
        {ApplicationState::Inactive, ApplicationState::Background, {"background(B)"}},
        {ApplicationState::Active, ApplicationState::Active, {}},
    };
    for (const Row& row : rows) {
        device::setApplicationState(row.from);
        steps.clear();
        device::setApplicationState(row.to);
        EXPECT_EQ(steps, row.steps) << int(row.from) << "->" << int(row.to);
        EXPECT_EQ(device::applicationState(), row.to);
    }
}

TEST_F(ApplicationStateTest, TheWindowDrivesTheState)
{
    host::Window window;
    window.driveApplicationState();
    window.show();
    window.requestActivate();
    QElapsedTimer clock;
    clock.start();
    while (!window.isActive() && clock.elapsed() < 2000)
        QCoreApplication::processEvents();
    EXPECT_EQ(device::applicationState(), window.isActive() ? ApplicationState::Active : ApplicationState::Inactive);
    window.showMinimized();
    QCoreApplication::processEvents();
    EXPECT_EQ(device::applicationState(), ApplicationState::Background);
    window.showNormal();
    QCoreApplication::processEvents();
    EXPECT_NE(device::applicationState(), ApplicationState::Background);
    window.hide();
    QCoreApplication::processEvents();
    EXPECT_EQ(device::applicationState(), ApplicationState::Background);
    EXPECT_TRUE(steps.contains(QStringLiteral("background(B)")));
}

class RemoteNotificationsTest : public testsupport::MainLoopTest {
protected:
    void TearDown() override
    {
        device::RemoteNotifications::shared().reset();
        MainLoopTest::TearDown();
    }
};

TEST_F(RemoteNotificationsTest, TheTokenIsMadeOnceAndPayloadsReachTheAppAfterRegistering)
{
    auto& pushes = device::RemoteNotifications::shared();
    QList<QVariantMap> received;
    pushes.setReceiver([&received](const QVariantMap& payload) { received << payload; });
    pushes.deliver({{"acme1", "qova://shopping"}}); // the service does not know the device yet
    runUntilIdle();
    EXPECT_TRUE(received.isEmpty());

    QList<QByteArray> tokens;
    pushes.registerForRemoteNotifications([&tokens](const QByteArray& token) { tokens << token; });
    EXPECT_TRUE(tokens.isEmpty()); // reported later
    runUntilIdle();
    pushes.registerForRemoteNotifications([&tokens](const QByteArray& token) { tokens << token; });
    runUntilIdle();
    ASSERT_EQ(tokens.size(), 2);
    EXPECT_EQ(tokens[0].size(), 32);
    EXPECT_EQ(tokens[0], tokens[1]);
    EXPECT_EQ(QString::fromLatin1(tokens[0].toHex()), device::pushDeviceToken());

    const QVariantMap payload{{"acme1", "qova://goods?goodsId=1"}, {"pt", 1}};
    pushes.deliver(payload);
    EXPECT_TRUE(received.isEmpty()); // on a later turn
    runUntilIdle();
    EXPECT_EQ(received, QList<QVariantMap>{payload});
    EXPECT_EQ(pushes.deliveredPayloads().size(), 2);
}

TEST_F(RemoteNotificationsTest, PayloadsWaitingAtALocalPushHostAreFetchedWhileRegistered)
{
    auto& pushes = device::RemoteNotifications::shared();
    QList<QVariantMap> received;
    pushes.setReceiver([&received](const QVariantMap& payload) { received << payload; });
    auto host = std::make_shared<net::ScriptedTransport>();
    QList<QByteArray> answers = {R"([{"acme1":"qova://shopping"},7,{"pt":1}])", "not json", R"({"acme1":"x"})", "[]"};
    host->setResponder([&answers](const net::HttpRequest&) -> std::optional<net::ScriptedTransport::Reply> {
        return net::ScriptedTransport::Reply::withBody(answers.isEmpty() ? QByteArray("[]") : answers.takeFirst(), 200,
                                                       "application/json");
    });
    pushes.fetchPushesFrom(QUrl(QStringLiteral("http://127.0.0.1:1/push")), 2, host);
    advance(5);
    EXPECT_TRUE(host->requests().isEmpty()); // not registered: nobody to deliver to

    pushes.registerForRemoteNotifications({});
    advance(2);
    ASSERT_EQ(host->requests().size(), 1);
    EXPECT_EQ(host->requests().front().url, QUrl(QStringLiteral("http://127.0.0.1:1/push")));
    EXPECT_EQ(received, (QList<QVariantMap>{{{"acme1", "qova://shopping"}}, {{"pt", 1}}}));
    advance(6); // answers that are no list of payloads are skipped
    EXPECT_EQ(host->requests().size(), 4);
    EXPECT_EQ(received.size(), 2);

    pushes.fetchPushesFrom(QUrl());
    advance(10);
    EXPECT_EQ(host->requests().size(), 4);
}

// Waits, processing Qt's events, until `done` or two minutes (long past
// anything a loaded machine takes: a fault ends the wait, not the run).
template <class Done>
bool waitFor(Done done)
{
    const QDeadlineTimer deadline(120000);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// Starts on another thread (a start that hands over waits for the running
// app's answer, which this thread's events give) and answers how it ended.
device::SingleInstance::Start startOnAnotherThread(const QString& root, const QStringList& links)
{
    std::atomic<int> result{-1};
    std::thread start([&] {
        device::SingleInstance instance;
        result = static_cast<int>(instance.start(root, links));
    });
    EXPECT_TRUE(waitFor([&] { return result >= 0; }));
    start.join();
    return static_cast<device::SingleInstance::Start>(result.load());
}

TEST(SingleInstance, ALaterStartHandsItsLinksToTheRunningOne)
{
    QTemporaryDir rootA, rootB;
    const QString name = device::SingleInstance::channelName(rootA.path());
    EXPECT_NE(name, device::SingleInstance::channelName(rootB.path()));
    EXPECT_EQ(name, device::SingleInstance::channelName(rootA.path() + QStringLiteral("/.")));
    EXPECT_FALSE(device::SingleInstance::handOver(name, {QStringLiteral("qova://shopping")}, 500)); // none runs

    device::SingleInstance running;
    QList<QStringList> received;
    ASSERT_TRUE(running.listen(name, [&received](const QStringList& links) { received << links; }));
    device::SingleInstance second;
    EXPECT_FALSE(second.listen(name, {})); // one per data root

    const QStringList links = {QStringLiteral("qova://goods?goodsId=4294967297"),
                               QStringLiteral("qova://tag?tag=%E8%A3%99&title=裙子")};
    std::atomic<int> handed{-1};
    std::thread later([&] { handed = device::SingleInstance::handOver(name, links) ? 1 : 0; });
    EXPECT_TRUE(waitFor([&] { return handed >= 0; }));
    later.join();
    EXPECT_EQ(handed, 1);
    EXPECT_TRUE(waitFor([&] { return !received.isEmpty(); }));
    EXPECT_EQ(received, QList<QStringList>{links.mid(0, 1)}); // the first link only

    // A start without links only wants the app.
    std::thread bare([&] { handed = device::SingleInstance::handOver(name, {}) ? 1 : 0; });
    EXPECT_TRUE(waitFor([&] { return received.size() == 2; }));
    bare.join();
    EXPECT_EQ(received.value(1), QStringList());

    // Another program sending 2,000 links by hand hands over its first one.
    QByteArray flood;
    for (int i = 0; i < 2000; ++i)
        flood += "qova://goods?goodsId=" + QByteArray::number(i + 1) + '\n';
    std::atomic<int> acknowledged{-1};
    std::thread raw([&] {
        QLocalSocket socket;
        socket.connectToServer(name);
        bool ok = socket.waitForConnected(-1);
        socket.write(flood + '\n');
        ok = ok && socket.waitForBytesWritten(-1);
        QByteArray answer;
        while (ok && !answer.contains('\n') && socket.waitForReadyRead(-1))
            answer += socket.readAll();
        acknowledged = answer == "ok\n" ? 1 : 0;
    });
    EXPECT_TRUE(waitFor([&] { return received.size() == 3; }));
    raw.join();
    EXPECT_EQ(acknowledged, 1);
    EXPECT_EQ(received.value(2), QStringList{QStringLiteral("qova://goods?goodsId=1")});
}

TEST(SingleInstance, TheDataRootStaysLockedForAsLongAsItsAppRuns)
{
    using Start = device::SingleInstance::Start;
    QTemporaryDir root;
    const QString link = QStringLiteral("qova://shopping");
    auto running = std::make_unique<device::SingleInstance>();
    ASSERT_EQ(running->start(root.path(), {}), Start::First);
    QList<QStringList> received;
    running->setReceiver([&received](const QStringList& links) { received << links; });

    device::SingleInstance headless;
    EXPECT_EQ(headless.start(root.path(), {}, false), Start::Refused);
    const Start later = startOnAnotherThread(root.path(), {link});
    ASSERT_EQ(later, Start::HandedOver);
    EXPECT_TRUE(waitFor([&] { return !received.isEmpty(); }));
    EXPECT_EQ(received, QList<QStringList>{{link}});

    // Once it has ended, the next start has the data root.
    running.reset();
    device::SingleInstance next;
    EXPECT_EQ(next.start(root.path(), {link}), Start::First);
}

// A file of the user's outside the data root, and what it holds.
struct OutsideFile {
    QTemporaryDir folder;
    QString path = folder.filePath(QStringLiteral("notes.txt"));
    const QByteArray content = "the user's own notes\n";

    OutsideFile()
    {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(content);
    }
    QByteArray read() const
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(gone)");
    }
};

// Whatever has the lock's name, a start writes through nothing: a link (to a
// file of the user's, or dangling), a folder or a pipe is refused, window or
// headless; a second name of a file of the user's is locked but not written.
TEST(SingleInstance, ALockThatIsNoFileOfTheDataRootsOwnIsNeverWrittenThrough)
{
    using Start = device::SingleInstance::Start;
    struct Row {
        const char* what;
        std::function<bool(const QString& lock, const QString& outside)> make;
        Start start;
    } rows[] = {
        {"a link to a file outside", [](const QString& lock, const QString& outside) { return QFile::link(outside, lock); },
         Start::Refused},
        {"a dangling link",
         [](const QString& lock, const QString& outside) { return QFile::link(outside + QStringLiteral(".new"), lock); },
         Start::Refused},
        {"a folder", [](const QString& lock, const QString&) { return QDir().mkdir(lock); }, Start::Refused},
        {"a pipe", [](const QString& lock, const QString&) { return ::mkfifo(QFile::encodeName(lock).constData(), 0600) == 0; },
         Start::Refused},
        {"a second name of a file outside",
         [](const QString& lock, const QString& outside) {
             return ::link(QFile::encodeName(outside).constData(), QFile::encodeName(lock).constData()) == 0;
         },
         Start::First},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        OutsideFile outside;
        QTemporaryDir root;
        const QString lock = QDir(root.path()).filePath(QStringLiteral("qova.lock"));
        ASSERT_TRUE(row.make(lock, outside.path));
        struct stat before {};
        ASSERT_EQ(::lstat(QFile::encodeName(lock).constData(), &before), 0);

        for (bool takesLinks : {true, false}) {
            device::SingleInstance instance;
            EXPECT_EQ(instance.start(root.path(), {QStringLiteral("qova://shopping")}, takesLinks), row.start) << takesLinks;
            if (row.start == Start::Refused)
                EXPECT_TRUE(instance.errorString().contains(lock)) << instance.errorString().toStdString();
        }
        EXPECT_EQ(outside.read(), outside.content);
        EXPECT_FALSE(QFile::exists(outside.path + QStringLiteral(".new"))) << "the link's target was made";
        struct stat after {};
        ASSERT_EQ(::lstat(QFile::encodeName(lock).constData(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_mode, before.st_mode);
    }
}

// The running app's lock file removed, replaced by another file, by a link
// or by a folder: a later start still finds the app (on its socket) and
// hands over to it, or gives up; it never runs beside it, and writes through
// nothing. A headless app takes no links: a later start gives up at once.
TEST(SingleInstance, ALockRemovedOrReplacedUnderTheAppNeverLetsASecondOneRun)
{
    using Start = device::SingleInstance::Start;
    struct Change {
        const char* what;
        std::function<bool(const QString& lock, const QString& outside)> make;
    } changes[] = {
        {"removed", [](const QString& lock, const QString&) { return QFile::remove(lock); }},
        {"replaced by another file",
         [](const QString& lock, const QString&) {
             QFile other(lock + QStringLiteral(".other"));
             return other.open(QIODevice::WriteOnly) && other.write("12345\n") == 6 && (other.close(), true)
                 && ::rename(QFile::encodeName(other.fileName()).constData(), QFile::encodeName(lock).constData()) == 0;
         }},
        {"replaced by a link to a file outside",
         [](const QString& lock, const QString& outside) { return QFile::remove(lock) && QFile::link(outside, lock); }},
        {"replaced by a folder", [](const QString& lock, const QString&) { return QFile::remove(lock) && QDir().mkdir(lock); }},
    };
    const QString link = QStringLiteral("qova://cartlist");
    for (const Change& change : changes) {
        for (bool runningTakesLinks : {true, false}) {
            SCOPED_TRACE(std::string(change.what) + (runningTakesLinks ? ", under a window app" : ", under a headless app"));
            OutsideFile outside;
            QTemporaryDir root;
            const QString lock = QDir(root.path()).filePath(QStringLiteral("qova.lock"));
            device::SingleInstance running;
            ASSERT_EQ(running.start(root.path(), {}, runningTakesLinks), Start::First);
            QList<QStringList> received;
            if (runningTakesLinks)
                running.setReceiver([&received](const QStringList& links) { received << links; });
            ASSERT_TRUE(change.make(lock, outside.path));

            device::SingleInstance headless;
            EXPECT_EQ(headless.start(root.path(), {}, false), Start::Refused);
            EXPECT_TRUE(headless.errorString().contains(QStringLiteral("running"))) << headless.errorString().toStdString();
            const Start later = startOnAnotherThread(root.path(), {link});
            if (runningTakesLinks) {
                ASSERT_EQ(later, Start::HandedOver);
                EXPECT_TRUE(waitFor([&] { return !received.isEmpty(); }));
                EXPECT_EQ(received, QList<QStringList>{{link}});
            } else {
                EXPECT_EQ(later, Start::Refused);
            }
            EXPECT_EQ(outside.read(), outside.content);
        }
    }
}

// The running app's lock file and its socket both removed: the lock on the
// data root stays with the app, so a later start, finding no one to hand
// over to, gives up; it never runs beside the app nor leaves a lock file of
// its own.
TEST(SingleInstance, WithItsLockAndSocketRemovedTheAppStaysTheOnlyOne)
{
    using Start = device::SingleInstance::Start;
    QTemporaryDir root;
    const QString lock = QDir(root.path()).filePath(QStringLiteral("qova.lock"));
    device::SingleInstance running;
    ASSERT_EQ(running.start(root.path(), {}), Start::First);
    QList<QStringList> received;
    running.setReceiver([&received](const QStringList& links) { received << links; });
    ASSERT_TRUE(QFile::remove(lock));
    ASSERT_TRUE(QFile::remove(device::SingleInstance::channelName(root.path())));

    device::SingleInstance headless;
    EXPECT_EQ(headless.start(root.path(), {}, false), Start::Refused);
    EXPECT_EQ(startOnAnotherThread(root.path(), {QStringLiteral("qova://cartlist")}), Start::Refused);
    EXPECT_FALSE(QFile::exists(lock));
    EXPECT_TRUE(received.isEmpty());
}

// Sets environment variables for a scope (a null value unsets one).
class ScopedEnvironment {
public:
    void set(const char* name, const QString& value)
    {
        if (!saved_.count(name))
            saved_[name] = qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt;
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, QFile::encodeName(value));
    }
    ~ScopedEnvironment()
    {
        for (const auto& [name, value] : saved_)
            value ? qputenv(name.c_str(), *value) : qunsetenv(name.c_str());
    }

private:
    std::map<std::string, std::optional<QByteArray>> saved_;
};

// Another user's process on the data root's channel, wherever it got to
// first: the start takes the data root and tells it nothing, and a later
// start hands over to the app, never to the stranger. When the stranger
// holds the folder the app would listen in, the app listens in a private
// folder of its own (gone once it ends) and later starts find it there.
TEST(SingleInstance, AStrangersSocketIsToldNothingAndStopsNoStart)
{
    using Start = device::SingleInstance::Start;
    struct Row {
        const char* what;
        bool needsAnotherUser;
        // Where the stranger listens, given the temporary folder, the
        // runtime folder and the channel's file name; sets up the folders.
        std::function<QString(ScopedEnvironment&, const QString& temporary, const QString& runtime, const QString& file)> place;
    } rows[] = {
        {"the data root's name in the shared temporary folder", false,
         [](ScopedEnvironment&, const QString& temporary, const QString&, const QString& file) {
             return temporary + QLatin1Char('/') + file;
         }},
        {"a runtime folder not the user's own", false,
         [](ScopedEnvironment& env, const QString& temporary, const QString&, const QString& file) {
             const QString folder = temporary + QStringLiteral("/others-runtime");
             env.set("XDG_RUNTIME_DIR", folder);
             return testsupport::StrangerSocket::makeStrangersFolder(folder) ? folder + QLatin1Char('/') + file : QString();
         }},
        {"the user's folder in the temporary folder, made by the stranger", false,
         [](ScopedEnvironment& env, const QString& temporary, const QString&, const QString& file) {
             env.set("XDG_RUNTIME_DIR", QString());
             const QString folder = temporary + QStringLiteral("/qova-%1").arg(::geteuid());
             return testsupport::StrangerSocket::makeStrangersFolder(folder) ? folder + QLatin1Char('/') + file : QString();
         }},
        {"the user's channel itself, another user's socket", true,
         [](ScopedEnvironment&, const QString&, const QString& runtime, const QString& file) {
             return runtime + QLatin1Char('/') + file;
         }},
    };
    const QString link = QStringLiteral("qova://goods?goodsId=7"), laterLink = QStringLiteral("qova://cartlist");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        if (row.needsAnotherUser && !testsupport::StrangerSocket::anotherUserAvailable())
            continue; // only root can be another user
        QTemporaryDir temporary, runtime, root;
        ScopedEnvironment env;
        env.set("TMPDIR", temporary.path());
        env.set("XDG_RUNTIME_DIR", runtime.path());
        const QString file = QFileInfo(device::SingleInstance::channelName(root.path())).fileName();
        ASSERT_TRUE(file.startsWith(QStringLiteral("qova-")));
        const QString path = row.place(env, temporary.path(), runtime.path(), file);
        ASSERT_FALSE(path.isEmpty());
        testsupport::StrangerSocket stranger(path, true);
        ASSERT_TRUE(stranger.listening());
        if (stranger.uid() != ::geteuid())
            EXPECT_FALSE(device::SingleInstance::handOver(path, {link}));

        auto app = std::make_unique<device::SingleInstance>();
        ASSERT_EQ(app->start(root.path(), {link}), Start::First);
        EXPECT_TRUE(app->takesHandOvers());
        const QString folder = QFileInfo(app->channel()).path();
        QList<QStringList> received;
        app->setReceiver([&received](const QStringList& links) { received << links; });
        for (int i = 0; i < 2; ++i) { // every later start, not only the first
            const QString later = laterLink + QStringLiteral("?n=%1").arg(i);
            EXPECT_EQ(startOnAnotherThread(root.path(), {later}), Start::HandedOver);
            EXPECT_TRUE(waitFor([&] { return received.size() == i + 1; }));
            EXPECT_EQ(received.value(i), QStringList{later});
        }
        EXPECT_EQ(stranger.heard(), QByteArray());
        app.reset();
        if (folder.startsWith(temporary.path() + QStringLiteral("/qova-%1-").arg(::geteuid())))
            EXPECT_FALSE(QFileInfo::exists(folder)) << "the app's private folder stays after it";
    }
}

// The channel's folder comes from the environment, and a later start's may
// not be the running app's (a desktop login and a shell without
// XDG_RUNTIME_DIR, su, ssh, another TMPDIR): it finds the app all the same,
// at once, through the data root.
TEST(SingleInstance, AStartFromAnotherEnvironmentFindsTheRunningApp)
{
    using Start = device::SingleInstance::Start;
    struct Environment {
        bool runtime;     // a runtime folder of its own
        int temporary;    // which of two temporary folders
        bool strangersTemporaryFolder = false; // "qova-<uid>" there is another user's
    };
    struct Row {
        const char* what;
        Environment app, later;
    } rows[] = {
        {"two runtime folders", {true, 0}, {true, 1}},
        {"the app's runtime folder, none for the start", {true, 0}, {false, 0}},
        {"no runtime folder, two temporary folders", {false, 0}, {false, 1}},
        {"the start's runtime folder, none for the app", {false, 0}, {true, 1}},
        {"the app in a private folder, the start elsewhere", {false, 0, true}, {false, 1}},
    };
    const QString link = QStringLiteral("qova://goods?goodsId=12");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        QTemporaryDir temporaries[2], runtimes[2], root;
        ScopedEnvironment env;
        auto enter = [&](const Environment& e, int which) {
            env.set("TMPDIR", temporaries[e.temporary].path());
            env.set("XDG_RUNTIME_DIR", e.runtime ? runtimes[which].path() : QString());
            if (e.strangersTemporaryFolder)
                ASSERT_TRUE(testsupport::StrangerSocket::makeStrangersFolder(
                    temporaries[e.temporary].filePath(QStringLiteral("qova-%1").arg(::geteuid()))));
        };
        enter(row.app, 0);
        device::SingleInstance app;
        ASSERT_EQ(app.start(root.path(), {}), Start::First);
        ASSERT_TRUE(app.takesHandOvers());
        QList<QStringList> received;
        app.setReceiver([&received](const QStringList& links) { received << links; });

        enter(row.later, 1);
        EXPECT_NE(device::SingleInstance::channelName(root.path()), app.channel());
        QElapsedTimer took;
        took.start();
        EXPECT_EQ(startOnAnotherThread(root.path(), {link}), Start::HandedOver);
        EXPECT_TRUE(waitFor([&] { return !received.isEmpty(); }));
        EXPECT_EQ(received, QList<QStringList>{{link}});
        // Not after the wait for an app that does not listen.
        EXPECT_LT(took.elapsed(), device::SingleInstance::kNoListenerPatienceMs);
    }
}

// An app that ends stops taking hand-overs first: the ones it took but did
// not give on are answered "closing", never "ok", and their starts try
// again: each one becomes the next app, or hands over to it. Every link
// answered "ok" reaches the receiver, once, and none after the stop: whether
// the app stops once the turn its window closed in is over, or the receiver
// stops it itself (the link it opens closes the window).
TEST(SingleInstance, AnAppThatEndsAnswersOkOnlyToTheLinksItOpens)
{
    using Start = device::SingleInstance::Start;
    for (const bool stoppedByTheReceiver : {false, true}) {
        SCOPED_TRACE(stoppedByTheReceiver ? "stopped by the receiver" : "stopped after the turn");
        QTemporaryDir root;
        auto app = std::make_unique<device::SingleInstance>();
        ASSERT_EQ(app->start(root.path(), {}), Start::First);

        constexpr int kStarts = 6;
        std::atomic<int> results[kStarts];
        std::vector<std::thread> starts;
        // Every link made before any start runs: the starts read the list from
        // their threads while it is no longer changed.
        QStringList links;
        for (int i = 0; i < kStarts; ++i) {
            results[i] = -1;
            links << QStringLiteral("qova://goods?goodsId=%1").arg(i + 1);
        }
        for (int i = 0; i < kStarts; ++i) {
            starts.emplace_back([&, i] {
                device::SingleInstance start;
                results[i] = static_cast<int>(start.start(root.path(), {links.at(i)}));
                // One that becomes the next app ends at once: the starts still
                // trying take the data root after it.
            });
        }
        // All six hand-overs came in before the app gives any on.
        EXPECT_TRUE(waitFor([&] { return app->handOversWaiting() == kStarts; }));
        // The first link given on closes the app (its user closed the window).
        QStringList received;
        bool closing = false;
        app->setReceiver([&](const QStringList& messages) {
            received << messages;
            closing = true;
            if (stoppedByTheReceiver) {
                app->stopTakingHandOvers();
                EXPECT_EQ(app->handOversWaiting(), 0);
            }
        });
        // One turn of the loop at a time, as the app's loop ends after the turn
        // its window closed in: the other five are still waiting then.
        while (!closing)
            QCoreApplication::processEvents();
        if (!stoppedByTheReceiver) {
            EXPECT_GT(app->handOversWaiting(), 0);
            app->stopTakingHandOvers();
        }
        EXPECT_EQ(app->handOversWaiting(), 0);
        EXPECT_FALSE(app->takesHandOvers());
        app.reset();
        EXPECT_TRUE(waitFor([&] {
            return std::all_of(std::begin(results), std::end(results), [](const std::atomic<int>& r) { return r >= 0; });
        }));
        for (std::thread& start : starts)
            start.join();
        EXPECT_EQ(received.size(), 1) << "nothing given on after the stop";

        for (int i = 0; i < kStarts; ++i) {
            SCOPED_TRACE(links[i].toStdString());
            const auto result = static_cast<Start>(results[i].load());
            EXPECT_NE(result, Start::Refused);
            // Handed over: opened by the app; the next app: opened by itself.
            EXPECT_EQ(received.count(links[i]), result == Start::HandedOver ? 1 : 0);
        }
    }
}

// The user's folder in `temporary` made another user's (or open to all):
// an app started there listens in a private folder of its own.
void enterPrivateFolders(ScopedEnvironment& env, const QTemporaryDir& temporary)
{
    env.set("TMPDIR", temporary.path());
    env.set("XDG_RUNTIME_DIR", QString());
    ASSERT_TRUE(testsupport::StrangerSocket::makeStrangersFolder(temporary.filePath(QStringLiteral("qova-%1").arg(::geteuid()))));
}

// The name of `root`'s channel socket, wherever its folder is.
QString channelFileOf(const QString& root)
{
    QTemporaryDir runtime;
    ScopedEnvironment env;
    env.set("XDG_RUNTIME_DIR", runtime.path());
    return QFileInfo(device::SingleInstance::channelName(root)).fileName();
}

// An app killed while it listened in a private folder of its own leaves the
// folder and its socket: the next app on the data root removes them (and
// nothing of the user's that only looks like them, nor what an app of
// another data root left: a copy of a data root names the original's).
TEST(SingleInstance, APrivateFolderLeftBehindGoesWithTheNextApp)
{
    using Start = device::SingleInstance::Start;
    QTemporaryDir temporary, root, other;
    const QString own = channelFileOf(root.path()), others = channelFileOf(other.path());
    ASSERT_NE(own, others);
    ScopedEnvironment env;
    enterPrivateFolders(env, temporary);
    struct Row {
        const char* what;
        QString folder;
        QString socket;
        bool withOtherFile;
        bool removed;
    } rows[] = {
        {"the app's own", QStringLiteral("qova-%1-a1B2c3").arg(::geteuid()), own, false, true},
        {"holding a file of the user's", QStringLiteral("qova-%1-d4E5f6").arg(::geteuid()), own, true, false},
        {"a folder of another name", QStringLiteral("notes"), own, false, false},
        {"another data root's app's", QStringLiteral("qova-%1-g7H8i9").arg(::geteuid()), others, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const QString folder = temporary.filePath(row.folder);
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0700), 0);
        const QString socket = folder + QLatin1Char('/') + row.socket;
        {
            // Bound and closed, as by a process that was killed: the file stays.
            sockaddr_un address {};
            address.sun_family = AF_UNIX;
            const QByteArray path = QFile::encodeName(socket);
            std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
            ::close(fd);
        }
        if (row.withOtherFile) {
            QFile other(folder + QStringLiteral("/notes.txt"));
            ASSERT_TRUE(other.open(QIODevice::WriteOnly));
        }
        {
            QFile record(root.filePath(QStringLiteral("qova.channel")));
            ASSERT_TRUE(record.open(QIODevice::WriteOnly));
            record.write(QFile::encodeName(socket) + '\n');
        }
        device::SingleInstance next;
        ASSERT_EQ(next.start(root.path(), {}), Start::First);
        EXPECT_EQ(QFileInfo::exists(folder), !row.removed);
        EXPECT_NE(next.channel(), socket);
    }
}

// A data root copied while its app runs carries that app's channel record.
// An app started on the copy leaves the first one's channel alone (its
// private folder, its socket): each app takes the hand-overs of its own data
// root, and the first one's folder goes only with it.
TEST(SingleInstance, AnAppOnACopyOfTheDataRootLeavesTheFirstOneReachable)
{
    using Start = device::SingleInstance::Start;
    QTemporaryDir temporary, work;
    ScopedEnvironment env;
    enterPrivateFolders(env, temporary);
    const QString root = work.filePath(QStringLiteral("root")), copy = work.filePath(QStringLiteral("copy"));
    auto first = std::make_unique<device::SingleInstance>();
    ASSERT_EQ(first->start(root, {}), Start::First);
    const QString folder = QFileInfo(first->channel()).path();
    ASSERT_TRUE(folder.startsWith(temporary.filePath(QStringLiteral("qova-%1-").arg(::geteuid())))) << folder.toStdString();
    QStringList firstReceived, secondReceived;
    first->setReceiver([&](const QStringList& links) { firstReceived << links; });

    ASSERT_TRUE(QDir().mkpath(copy));
    for (const QString& file : QDir(root).entryList(QDir::Files | QDir::Hidden))
        ASSERT_TRUE(QFile::copy(QDir(root).filePath(file), QDir(copy).filePath(file))) << file.toStdString();
    ASSERT_TRUE(QFile::exists(QDir(copy).filePath(QStringLiteral("qova.channel"))));
    {
        // While the copy's app starts (it holds the copy's lock and has not
        // recorded its channel yet) a start on the copy hands nothing to the
        // first app: it waits for the copy's own, here in vain.
        const int held = ::open(QFile::encodeName(copy).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(held, 0);
        ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
        EXPECT_EQ(startOnAnotherThread(copy, {QStringLiteral("qova://orderlist")}), Start::Refused);
        ::close(held);
        QCoreApplication::processEvents();
        EXPECT_TRUE(firstReceived.isEmpty()) << "the copy's link went to the first app";
    }
    auto second = std::make_unique<device::SingleInstance>();
    ASSERT_EQ(second->start(copy, {}), Start::First);
    second->setReceiver([&](const QStringList& links) { secondReceived << links; });
    EXPECT_TRUE(QFileInfo::exists(first->channel())) << "the first app's socket was removed";
    EXPECT_NE(second->channel(), first->channel());

    ASSERT_EQ(startOnAnotherThread(root, {QStringLiteral("qova://shopping")}), Start::HandedOver);
    EXPECT_TRUE(waitFor([&] { return !firstReceived.isEmpty(); }));
    EXPECT_EQ(firstReceived, QStringList{QStringLiteral("qova://shopping")});
    ASSERT_EQ(startOnAnotherThread(copy, {QStringLiteral("qova://cartlist")}), Start::HandedOver);
    EXPECT_TRUE(waitFor([&] { return !secondReceived.isEmpty(); }));
    EXPECT_EQ(secondReceived, QStringList{QStringLiteral("qova://cartlist")});

    second.reset();
    EXPECT_TRUE(QFileInfo::exists(folder));
    first.reset();
    EXPECT_FALSE(QFileInfo::exists(folder)) << "the first app's private folder stays after it";
}

TEST(SingleInstance, ASocketLeftBehindIsTakenOver)
{
    QTemporaryDir root;
    const QString name = device::SingleInstance::channelName(root.path());
    {
        // A server whose socket file stays, as after a crash.
        QLocalServer dead;
        dead.setSocketOptions(QLocalServer::UserAccessOption);
        ASSERT_TRUE(dead.listen(name));
        const QString path = dead.fullServerName();
        dead.close();
        QFile file(path);
        if (!file.exists()) { // close() removed it: leave a stale file of our own
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.close();
        }
    }
    device::SingleInstance running;
    EXPECT_TRUE(running.listen(name, {}));
}

} // namespace
