// Every test executable starts here: Qt runs off-screen, the process gets a
// data root of its own (removed at exit), the main loop runs on a manual clock
// and local time is China Standard Time, the app's home zone. Executables
// that show web pages (built with QOVA_TEST_WEB_ENGINE) set up the engine
// and run a QApplication.

#include "platform/base/clock.h"
#include "platform/base/paths.h"
#include "platform/base/run_loop.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#ifdef QOVA_TEST_WEB_ENGINE
#include "platform/views/web_view.h"

#include <QApplication>
using Application = QApplication;
#else
using Application = QGuiApplication;
#endif

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    setenv("TZ", "CST-8", 1);
    tzset();
    qunsetenv("QOVA_DATA_ROOT");

    QTemporaryDir root;
    if (!root.isValid()) {
        fprintf(stderr, "cannot make a temporary data root\n");
        return 2;
    }
    base::setDataRoot(root.path());
    // Qt's platform plugins want a private runtime folder; keep it inside the root.
    const QString runtime = root.path() + "/runtime";
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", runtime.toUtf8());
    base::RunLoop::main().setClock(std::make_shared<base::ManualClock>());

#ifdef QOVA_TEST_WEB_ENGINE
    // A home of its own, so that a test sees what the engine would write
    // into the user's folders (nothing should go there).
    QTemporaryDir home;
    if (!home.isValid()) {
        fprintf(stderr, "cannot make a temporary home\n");
        return 2;
    }
    qputenv("HOME", QFile::encodeName(home.path()));
    for (const char* name : {"XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME"})
        qunsetenv(name);
    ui::prepareWebEngine();
#endif
    Application app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int code = RUN_ALL_TESTS();
    // Saves still on their way to the disk are written before the data
    // root goes: one written after would make the root again, left behind.
    base::waitForFileSaves();
#ifdef QOVA_TEST_WEB_ENGINE
    base::RunLoop::main().runUntilIdle();
    ui::releaseWebEngine();
#endif
    return code;
}
