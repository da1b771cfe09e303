#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace base {

// The app keeps every file it writes under one data root:
//   <root>/Documents         lists' cache files, per-user stores
//   <root>/Library/Caches    picture cache and other disposable files
//   <root>/Library/Preferences  the user-defaults file
//   <root>/tmp
// The root comes, in order, from setDataRoot(), the command-line option
// "--data-root=PATH", the environment variable QOVA_DATA_ROOT, or the user's
// data folder (~/.local/share/qova). Tests give each run its own root.
void setDataRoot(const QString& path);
QString dataRoot();
QString documentsPath();
QString libraryPath();
QString cachesPath();
QString preferencesPath();
QString tmpPath();

// The app's read-only resources (pictures, emoticon list, region file):
// setResourcesPath(), "--resources=PATH", QOVA_RESOURCES, else the resources/
// folder of the source tree the program was built from.
void setResourcesPath(const QString& path);
QString resourcesPath();
QString resourcePath(const QString& name);

// The pictures drawn at build time (tools/pictures), looked up where the
// resources folder has no picture of a name: setGeneratedResourcesPath(),
// QOVA_GENERATED_RESOURCES, else the folder "pictures" (holding
// "pictures.txt") beside the running program or up to three folders above
// it; empty when there is none (or when set to an empty path).
void setGeneratedResourcesPath(const QString& path);
QString generatedResourcesPath();
// Goes up by one at every setResourcesPath() and setGeneratedResourcesPath():
// what was read from the folders before belongs to the old ones.
int resourceFoldersGeneration();

// The source tree of the build this program belongs to: the content of the
// file "qova-source-tree" in the program's folder or the nearest folder above
// it (the build writes it into its top folder, so that no compiled file
// carries the path); empty for a program outside a build tree.
QString sourceTreePath();

// Reads "--data-root=PATH" and "--resources=PATH"; returns the other arguments.
QStringList applyPathArguments(const QStringList& arguments);

// Joins a file name to a folder as a path component ("a" + "/b" -> "a/b").
// The result never leaves the folder: "." and ".." pieces of the name are dropped.
QString joinPath(const QString& folder, const QString& name);

// Whole files. writeFileAtomically writes a complete new file next to the
// old one and renames it over it, so a reader sees the old or the new bytes,
// never a part; false (the old file untouched) when anything fails, a short
// write on a full disk included. A file holding exactly these bytes already
// is not written again (its date stays). readRegularFile reads a regular file of at
// most maxBytes without ever blocking on what is not a regular file (a FIFO,
// a device); nothing for a missing file, any other kind of file, a larger
// one or a read error.
bool writeFileAtomically(const QString& path, const QByteArray& bytes);
std::optional<QByteArray> readRegularFile(const QString& path, qint64 maxBytes);

// The same write, done on the record thread (in order, the disk synced
// there) so that the caller does not wait for the disk: settings saved while
// the app starts. Until it is written, readRegularFile answers the bytes
// handed over; a later save of the path replaces them, and a
// writeFileAtomically of the path replaces them and is not overwritten by
// them. A failure is only logged.
void saveFileInBackground(const QString& path, const QByteArray& bytes);
// Blocks until the saves handed over so far are written (before the app
// ends).
void waitForFileSaves();

} // namespace base
