#pragma once

// Shared by the fuzz harnesses: the process set-up that the readers expect
// (Qt off-screen, a data root of its own, local time UTC+8, a manual main-loop
// clock), done once on the first input.

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

namespace fuzzsupport {

void setUp();

// The input as bytes (no copy; valid during the call).
inline QByteArray bytes(const uint8_t* data, size_t size)
{
    return QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
}

// The input read as UTF-8 text.
inline QString text(const uint8_t* data, size_t size)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
}

} // namespace fuzzsupport
