#pragma once

#include <QString>
#include <QStringList>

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

} // namespace base
