#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <optional>

namespace base::plist {

// Property lists <-> QVariant trees.
//   dictionary <-> QVariantMap      array <-> QVariantList (QStringList is written as an array)
//   string <-> QString   integer <-> qlonglong   real <-> double   boolean <-> bool
//   data <-> QByteArray  date <-> QDateTime (UTC)
// Values a property list cannot hold (absent, null, other types) are left out
// when writing.

// Parses XML or binary property-list bytes. Empty when the bytes are not a
// property list (XML holding a NUL character is not one).
std::optional<QVariant> parse(const QByteArray& bytes);
// An XML property list 1.0, byte for byte as libplist writes the same tree;
// empty when the root itself cannot be held.
QByteArray toXml(const QVariant& root);

// Reads a file whose root must be a dictionary or an array; empty when the
// file is missing, unreadable, not a property list or of another root kind.
std::optional<QVariant> readFile(const QString& path);
// Writes the whole file; `atomically` writes a temporary file and renames it.
bool writeFile(const QString& path, const QVariant& root, bool atomically);

} // namespace base::plist
