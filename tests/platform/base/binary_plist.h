#pragma once

// Binary property lists put together by hand, for files no writer makes.

#include <QByteArray>
#include <QList>

namespace testsupport {

inline QByteArray bigEndian(quint64 v, int width)
{
    QByteArray out(width, '\0');
    for (int i = width - 1; i >= 0; --i, v >>= 8)
        out[i] = char(v & 0xff);
    return out;
}

// The objects in order, each as its encoded bytes, with four-byte offsets,
// references `refWidth` bytes wide and the object `top` as the root.
inline QByteArray binaryPlist(const QList<QByteArray>& objects, int refWidth = 1, quint64 top = 0)
{
    QByteArray out("bplist00");
    QList<qsizetype> offsets;
    for (const QByteArray& object : objects) {
        offsets << out.size();
        out += object;
    }
    const qsizetype table = out.size();
    for (const qsizetype at : offsets)
        out += bigEndian(quint64(at), 4);
    out += QByteArray(6, '\0');
    out += char(4);
    out += char(refWidth);
    out += bigEndian(quint64(objects.size()), 8);
    out += bigEndian(top, 8);
    out += bigEndian(quint64(table), 8);
    return out;
}

// `levels` arrays, each holding the next, the last one empty.
inline QByteArray nestedBinaryArrays(int levels)
{
    QList<QByteArray> objects;
    for (int i = 0; i + 1 < levels; ++i)
        objects << QByteArray("\xa1", 1) + bigEndian(quint64(i + 1), 4);
    objects << QByteArray("\xa0", 1);
    return binaryPlist(objects, 4);
}

} // namespace testsupport
