/*
 * Resolves an entry function of a module loaded on demand. It searches the configured folder, then
 * the program's folder once an application object exists, then the build's folder. Each result is
 * remembered, null included.
 */
#include "platform/base/modules.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QLibrary>
#include <QStringList>

namespace base {

void* moduleEntry(const QString& name, const char* entry)
{
    // Keyed by module and entry, so a failed lookup is stored too and warned about only once. Not
    // locked, so callers keep to the main thread.
    static QHash<QString, void*> entries;
    const QString key = name + QLatin1Char('/') + QLatin1String(entry);
    if (auto it = entries.constFind(key); it != entries.constEnd())
        return *it;

    const QString file = QStringLiteral("libqova_%1.so").arg(name);
    QStringList folders;
    if (const QString configured = qEnvironmentVariable("QOVA_MODULE_DIR"); !configured.isEmpty())
        folders << configured;
    if (QCoreApplication::instance())
        folders << QCoreApplication::applicationDirPath();
#ifdef QOVA_BUILT_MODULE_DIR
    folders << QStringLiteral(QOVA_BUILT_MODULE_DIR);
#endif
    void* found = nullptr;
    QStringList errors;
    for (const QString& folder : folders) {
        const QString path = folder + QLatin1Char('/') + file;
        if (!QFile::exists(path))
            continue;
        QLibrary library(path);
        // Keeps the library mapped after `library` goes out of scope, so the returned pointer
        // stays callable.
        library.setLoadHints(QLibrary::PreventUnloadHint);
        found = reinterpret_cast<void*>(library.resolve(entry));
        if (found)
            break;
        // A file that exists but lacks the entry or fails to load is noted, and the next folder is
        // tried.
        errors << library.errorString();
    }
    if (!found)
        qWarning("%s could not be loaded: %s", qPrintable(file),
                 qPrintable(errors.isEmpty() ? QStringLiteral("not found") : errors.join(QStringLiteral("; "))));
    entries.insert(key, found);
    return found;
}

} // namespace base
