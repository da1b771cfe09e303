#pragma once

#include <QByteArrayView>
#include <QString>
#include <QVariant>

namespace base {

// Why a text could not be read as JSON, and where (a byte offset into it).
struct JsonError {
    QString message;
    qsizetype offset = -1;
    // The text holds more values than its memory budget allows (see below).
    bool overBudget = false;
};

// The value of one hexadecimal digit (either case), or -1 for any other byte.
inline int hexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Nesting deeper than this is refused as an error rather than read.
inline constexpr int kJsonMaxDepth = 512;

// The memory a read may give its values, about: this many bytes for each byte
// of text, and at least the minimum. Replies of records take five to seven; a
// text of many tiny values (`[0,0,0,...]`, `{"1":0,"2":0,...}`) would take
// up to twenty-five and is refused beyond the budget.
inline constexpr qint64 kJsonMemoryPerTextByte = 10;
inline constexpr qint64 kJsonMinMemoryBudget = 32 * 1024 * 1024;

inline qint64 jsonMemoryBudget(qint64 textSize)
{
    return textSize > kJsonMinMemoryBudget / kJsonMemoryPerTextByte ? kJsonMemoryPerTextByte * textSize
                                                                     : kJsonMinMemoryBudget;
}

// Reads one JSON value (RFC 8259, UTF-8) in a single pass straight into the
// QVariant tree that the app's readers take:
//   object -> QVariantMap (a repeated key keeps its last value)
//   array  -> QVariantList
//   string -> QString
//   number -> qlonglong when written as an integer that fits 64 bits exactly,
//             double otherwise
//   true / false -> bool
//   null   -> QVariant::fromValue(nullptr)
// Strict: anything but exactly one value with white space around it is an
// error (truncated text, trailing commas, comments, single quotes, leading
// zeros, NaN, control characters or invalid UTF-8 inside strings, numbers
// beyond the range of a double, nesting deeper than `maxDepth`, values that
// would take more memory than the budget above). A UTF-8
// byte order mark before the value is skipped. An escaped lone surrogate
// (\ud800 without its pair) reads as U+FFFD.
//
// On error the result is an invalid QVariant and `error`, when given, says why.
// Safe to call from any thread. Object keys and short texts that repeat (in
// one text and from one call to the next on a thread) share one string; each
// thread that reads keeps them, with other working lists, in at most about
// 370 KB. A shared text met again is copied into memory kept for the life of
// the program (at most 512 KB in all, then texts stay ordinary strings), and
// the strings over it count no references when copied or dropped.
// `memoryBudget`: in bytes; -1 for jsonMemoryBudget() of the text's size.
QVariant parseJson(QByteArrayView text, JsonError* error = nullptr, int maxDepth = kJsonMaxDepth,
                   qint64 memoryBudget = -1);

} // namespace base
