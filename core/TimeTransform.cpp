#include "core/TimeTransform.h"

#include "platform/base/run_loop.h"

#include <QByteArray>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Times from replies are taken within the years 1 to 9999 (in every time
// zone): beyond them the calendar's answer means nothing and the
// arithmetic would overflow.
constexpr long kEarliest = -62135510400L; // 0001-01-02 00:00:00 UTC
constexpr long kLatest = 253402214399L;   // 9999-12-30 23:59:59 UTC

long clamped(long time)
{
    return std::clamp(time, kEarliest, kLatest);
}

} // namespace

long TimeTransform::currentTime()
{
    return long(std::floor(base::now()));
}

std::tm TimeTransform::timeToStruct(long time)
{
    std::tm out{};
    const std::time_t t = std::time_t(clamped(time));
    localtime_r(&t, &out);
    return out;
}

QString TimeTransform::dateInFormat(long time, const char* format)
{
    if (!format || !*format)
        return QString();
    const std::tm parts = timeToStruct(time);
    // strftime answers 0 both when the text does not fit and when it is
    // empty: grow the buffer until it fits, up to far more than any pattern
    // of this length can write.
    const size_t ceiling = 1024 + 128 * std::strlen(format);
    QByteArray buffer(80, Qt::Uninitialized);
    for (;;) {
        const size_t n = std::strftime(buffer.data(), size_t(buffer.size()), format, &parts);
        if (n > 0 || size_t(buffer.size()) >= ceiling)
            return QString::fromUtf8(buffer.constData(), qsizetype(n));
        buffer.resize(buffer.size() * 2);
    }
}

QString TimeTransform::tramsFormToNormal(long time)
{
    time = clamped(time);
    const long now = clamped(currentTime());
    const long ago = now - time;
    if (ago == 0)
        return QStringLiteral("现在");
    if (ago < 0)
        return QStringLiteral("1秒前");
    if (ago < 60)
        return QStringLiteral("%1秒前").arg(ago);
    if (ago < 3600)
        return QStringLiteral("%1分钟前").arg(ago / 60);

    const std::tm then = timeToStruct(time);
    const std::tm today = timeToStruct(now);
    const QString clock = dateInFormat(time, "%H:%M");
    if (then.tm_year == today.tm_year && then.tm_yday == today.tm_yday)
        return QStringLiteral("今天 ") + clock;
    const std::tm yesterday = timeToStruct(now - 24 * 3600);
    // The day before, across the turn of a year too. Stepping back a whole day
    // of seconds is right except across a daylight-saving change, which the
    // local zones of the app's users do not have.
    if (then.tm_year == yesterday.tm_year && then.tm_yday == yesterday.tm_yday)
        return QStringLiteral("昨天 ") + clock;
    return QStringLiteral("%1月%2日 %3").arg(then.tm_mon + 1).arg(then.tm_mday).arg(clock);
}

QString TimeTransform::transformToIntervalTime(long time)
{
    time = clamped(time);
    const long current = clamped(currentTime());
    if (time > current) // a time in the future (a clock that ran ahead) is no distance at all
        return QStringLiteral("0天");
    const std::tm then = timeToStruct(time);
    const std::tm now = timeToStruct(current);
    const int days = now.tm_yday - then.tm_yday;
    if (now.tm_year == then.tm_year) {
        if (days <= 6)
            return QStringLiteral("%1天").arg(days);
        if (days < 30)
            return QStringLiteral("%1个星期").arg(days / 7);
        return QStringLiteral("%1个月").arg(days / 30);
    }
    const int years = now.tm_year - then.tm_year;
    if (days >= 30)
        return QStringLiteral("%1年%2个月").arg(years).arg(days / 30);
    return QStringLiteral("%1年").arg(years);
}
