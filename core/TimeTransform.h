#pragma once

#include <QString>

#include <ctime>

// Relative-time texts for times given in whole seconds since 1970, in the
// local time zone.
class TimeTransform {
public:
    static long currentTime();
    static std::tm timeToStruct(long time);
    // strftime-style pattern ("%H:%M"); the whole result, however long.
    static QString dateInFormat(long time, const char* format);
    // "现在", "12秒前", "5分钟前", "今天 09:30", "昨天 23:10", "3月7日 08:00".
    static QString tramsFormToNormal(long time);
    // "3天", "2个星期", "4个月", "1年", "1年2个月".
    static QString transformToIntervalTime(long time);
};
