#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <optional>

namespace base::plist {

// Property lists <-> QVariant trees.
//   dictionary <-> QVariantMap      array <-> QVariantList (QStringList is written as an array)
//   string <-> QString   integer <-> qlonglong (above 2^63 - 1: qulonglong)   real <-> double
//   boolean <-> bool     data <-> QByteArray   date <-> QDateTime (UTC, whole seconds in XML)
// Values a property list cannot hold (absent, null, other types, a date whose
// year has no four digits) are left out when writing. A tree nested deeper
// than 256 levels is neither written nor read.

// Parses XML (in any spelling, with or without a byte-order mark) or binary
// property-list bytes. Empty when the bytes are no property list: not
// well-formed XML, a broken or hostile binary list, a value out of range.
std::optional<QVariant> parse(const QByteArray& bytes);
// An XML property list 1.0 in libplist's layout that every XML reader reads
// back as written: a carriage return is written as a reference, a character
// XML cannot carry (NUL and other control characters, a lone surrogate,
// U+FFFE, U+FFFF) as U+FFFD. Empty when the root itself cannot be held or the
// tree is too deep.
QByteArray toXml(const QVariant& root);

// Reads a file whose root must be a dictionary or an array; empty when the
// file is missing, no regular file, larger than 32 MiB, unreadable, not a
// property list or of another root kind.
std::optional<QVariant> readFile(const QString& path);
// Writes the whole file; `atomically` writes a temporary file and renames it.
bool writeFile(const QString& path, const QVariant& root, bool atomically);
// Writes it atomically on the record thread (see base::saveFileInBackground);
// false only when the root cannot be written as a property list.
bool saveFileInBackground(const QString& path, const QVariant& root);

} // namespace base::plist
