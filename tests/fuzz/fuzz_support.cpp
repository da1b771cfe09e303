/*
 * Prepares the process for every harness, once. A lambda bound to a function-local static runs
 * only on the first setUp call. It forces Qt's offscreen platform and sets local time to UTC+8. It
 * creates a private temporary data root, which is removed at exit, with an owner-only runtime
 * folder inside it. It gives the main run loop a manual clock and creates a QGuiApplication that
 * is never destroyed.
 */
#include "tests/fuzz/fuzz_support.h"

#include "platform/base/clock.h"
#include "platform/base/paths.h"
#include "platform/base/run_loop.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>

namespace fuzzsupport {

namespace {
// Set once by setUp; removeRoot reads it at process exit.
std::string rootFolder;

void removeRoot()
{
    std::error_code ignored;
    // With the error_code overload, a failed removal does not throw during exit.
    std::filesystem::remove_all(rootFolder, ignored);
}
} // namespace

void setUp()
{
    static const bool done = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        setenv("TZ", "CST-8", 1);
        tzset();
        // mkdtemp replaces the six X characters in place, so this must be a writable array rather
        // than a string literal.
        char folder[] = "/tmp/qova-fuzz-XXXXXX";
        if (!mkdtemp(folder))
            abort();
        rootFolder = folder;
        std::atexit(removeRoot);
        const QString root = QString::fromStdString(rootFolder);
        base::setDataRoot(root);
        const QString runtime = root + "/runtime";
        QDir().mkpath(runtime);
        // Owner-only access, the mode a runtime directory is expected to have.
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", runtime.toUtf8());
        base::RunLoop::main().setClock(std::make_shared<base::ManualClock>());
        // Kept for the whole run: text layout and pictures need the application.
        static int argc = 1;
        static char name[] = "qova-fuzz";
        static char* argv[] = {name, nullptr};
        // argc and argv must stay valid as long as the application lives, which is why they and
        // the never-deleted application are static.
        static QGuiApplication* app = new QGuiApplication(argc, argv);
        (void)app;
        return true;
    }();
    (void)done;
}

} // namespace fuzzsupport
