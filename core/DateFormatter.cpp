/*
 * Converts seconds since 1970 to local broken-down time with localtime_r, then walks the pattern
 * once from left to right. Quoted text is copied as it stands, a run of one field letter becomes
 * one zero-padded number from field(), and every other character is copied. A time that is NaN,
 * infinite or outside time_t's range gives an empty string, as does a failed conversion.
 */
#include "core/DateFormatter.h"

#include <cmath>
#include <ctime>

namespace {

QString padded(qint64 value, qsizetype width)
{
    // Pads with zeros on the left but never cuts: 7 at width 2 gives "07", while 2024 at width 2
    // stays "2024".
    return QString::number(value).rightJustified(width, QLatin1Char('0'));
}

QString field(QChar letter, qsizetype count, const std::tm& t)
{
    const qint64 year = qint64(t.tm_year) + 1900;
    switch (letter.unicode()) {
    case 'y':
        // yy keeps the last two digits (2024 gives "24", 2005 gives "05"); a run of any other
        // length pads the full year to that length.
        if (count == 2)
            return padded(year % 100, 2);
        return padded(year, count);
    case 'M': return padded(t.tm_mon + 1, count);
    case 'd': return padded(t.tm_mday, count);
    case 'H': return padded(t.tm_hour, count);
    // Hours 0 and 12 both show as 12, and 13 shows as 1.
    case 'h': return padded(t.tm_hour % 12 == 0 ? 12 : t.tm_hour % 12, count);
    case 'm': return padded(t.tm_min, count);
    case 's': return padded(t.tm_sec, count);
    default: return QString(count, letter);
    }
}

} // namespace

QString DateFormatter::stringFromDate(double secondsSince1970) const
{
    // A time that is no number or lies beyond what time_t holds has no date.
    constexpr double kTimeLimit = 0x1p63; // 2^63: time_t is a signed 64-bit count
    static_assert(sizeof(std::time_t) == 8);
    // Flooring sends -0.5 to -1, so a time before 1970 falls in the earlier second instead of
    // rounding toward zero.
    const double whole = std::floor(secondsSince1970);
    // The test is negated so that NaN, which fails every comparison, is rejected as well.
    if (!(whole >= -kTimeLimit && whole < kTimeLimit))
        return QString();
    std::tm t{};
    const std::time_t time = std::time_t(whole);
    if (!localtime_r(&time, &t))
        return QString();

    QString out;
    const qsizetype n = pattern_.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = pattern_.at(i);
        if (c == u'\'') {
            if (i + 1 < n && pattern_.at(i + 1) == u'\'') {
                out += c;
                i += 2;
                continue;
            }
            qsizetype j = i + 1;
            while (j < n) {
                if (pattern_.at(j) == u'\'') {
                    if (j + 1 < n && pattern_.at(j + 1) == u'\'') {
                        out += u'\'';
                        j += 2;
                        continue;
                    }
                    break;
                }
                out += pattern_.at(j++);
            }
            // Steps past the closing quote; an unclosed quote copies up to the end and leaves i at
            // n + 1, which ends the loop.
            i = j + 1;
            continue;
        }
        if (QStringLiteral("yMdHhms").contains(c)) {
            qsizetype j = i;
            // The run length becomes the field width: "yyyy-MM" calls field('y', 4), copies '-',
            // then calls field('M', 2).
            while (j < n && pattern_.at(j) == c)
                ++j;
            out += field(c, j - i, t);
            i = j;
            continue;
        }
        out += c;
        ++i;
    }
    return out;
}
