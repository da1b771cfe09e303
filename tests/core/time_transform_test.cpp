/*
 * Checks the static helpers of TimeTransform against a clock the fixture controls. currentTime
 * cuts the clock to whole seconds, timeToStruct and dateInFormat render local calendar fields,
 * tramsFormToNormal turns a time into a relative or dated label, and transformToIntervalTime turns
 * it into a span of days, weeks, months or years. Both label helpers read the clock, so each test
 * that uses them sets it first. Times are built with cst, so every expectation is a fixed
 * wall-clock value in UTC+8.
 */
#include "core/TimeTransform.h"
#include "tests/support/qt_printers.h"
#include "tests/support/main_loop_test.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <limits>

namespace {

// Seconds since 1970 of a wall-clock time in China Standard Time (UTC+8),
// the zone the tests run in.
long cst(int year, int month, int day, int hour, int minute, int second = 0)
{
    // A fixed offset of 28800 seconds has no daylight saving, so the result depends only on the
    // arguments; for example cst(1970, 1, 1, 8, 0) is 0.
    const QDateTime t(QDate(year, month, day), QTime(hour, minute, second), QTimeZone(8 * 3600));
    return long(t.toSecsSinceEpoch());
}

class TimeTransformTest : public testsupport::MainLoopTest {
protected:
    // Whole seconds only; tests that need a fraction of a second call clock->setNow directly.
    void setNow(long seconds) { clock->setNow(double(seconds)); }
};

// One table row: a label for SCOPED_TRACE, the time to format, and the expected UTF-8 text, which
// is decoded with QString::fromUtf8 before comparing.
struct RelativeCase {
    const char* name;
    long time;
    const char* expected;
};

TEST_F(TimeTransformTest, CurrentTimeIsTheClockInWholeSeconds)
{
    // The 0.75 is dropped, not rounded, so 18:00:00.75 reads as 18:00:00.
    clock->setNow(cst(2026, 3, 15, 18, 0) + 0.75);
    EXPECT_EQ(TimeTransform::currentTime(), cst(2026, 3, 15, 18, 0));
}

TEST_F(TimeTransformTest, TimeToStructIsLocalCalendarTime)
{
    // std::tm counts years from 1900 and months and year-days from 0, so 2026-01-01 gives tm_year
    // 126, tm_mon 0 and tm_yday 0.
    const std::tm parts = TimeTransform::timeToStruct(cst(2026, 1, 1, 0, 30, 5));
    EXPECT_EQ(parts.tm_year, 126);
    EXPECT_EQ(parts.tm_mon, 0);
    EXPECT_EQ(parts.tm_mday, 1);
    EXPECT_EQ(parts.tm_hour, 0);
    EXPECT_EQ(parts.tm_min, 30);
    EXPECT_EQ(parts.tm_sec, 5);
    EXPECT_EQ(parts.tm_yday, 0);
}

TEST_F(TimeTransformTest, DateInFormat)
{
    const long t = cst(2026, 3, 7, 8, 5, 9);
    EXPECT_EQ(TimeTransform::dateInFormat(t, "%H:%M"), "08:05");
    EXPECT_EQ(TimeTransform::dateInFormat(t, "%Y-%m-%d %H:%M:%S"), "2026-03-07 08:05:09");
    EXPECT_EQ(TimeTransform::dateInFormat(t, "%Y年%m月"), QString::fromUtf8("2026年03月"));
    // Longer than a first guess at the room it needs, in plain bytes and in
    // conversions.
    EXPECT_EQ(TimeTransform::dateInFormat(t, QByteArray(100, 'x').constData()), QString(100, 'x'));
    // Each 9-byte "%Y-%m-%d " grows to 11 characters, so the 180-byte format must yield 220
    // characters.
    EXPECT_EQ(TimeTransform::dateInFormat(t, QByteArray("%Y-%m-%d ").repeated(20).constData()),
              QString("2026-03-07 ").repeated(20));
    EXPECT_EQ(TimeTransform::dateInFormat(t, ""), "");
}

TEST_F(TimeTransformTest, RelativeTextsSeenFromAnOrdinaryMorning)
{
    const long now = cst(2026, 3, 15, 10, 0);
    setNow(now);
    // The rows pin the boundaries. Under 60 seconds counts seconds, and under 3600 counts whole
    // minutes rounded down, so 359 seconds reads as 5 minutes. From an hour on, the calendar day
    // chooses between today, yesterday and a month-and-day date. A future time reads as one second
    // ago, and a date a year back shows no year.
    const RelativeCase cases[] = {
        {"this second", now, "现在"},
        {"in the future", now + 30, "1秒前"},
        {"one second ago", now - 1, "1秒前"},
        {"59 seconds ago", now - 59, "59秒前"},
        {"one minute ago", now - 60, "1分钟前"},
        {"five minutes ago", now - 5 * 60 - 59, "5分钟前"},
        {"just under an hour", now - 3599, "59分钟前"},
        {"an hour ago", now - 3600, "今天 09:00"},
        {"midnight today", cst(2026, 3, 15, 0, 0), "今天 00:00"},
        {"late yesterday", cst(2026, 3, 14, 23, 59), "昨天 23:59"},
        {"midnight yesterday", cst(2026, 3, 14, 0, 0), "昨天 00:00"},
        {"two days ago", cst(2026, 3, 13, 23, 59), "3月13日 23:59"},
        {"single-digit day", cst(2026, 3, 7, 8, 0), "3月7日 08:00"},
        {"earlier month", cst(2026, 1, 2, 7, 5), "1月2日 07:05"},
        {"same date last year", cst(2025, 3, 15, 9, 0), "3月15日 09:00"},
        {"day before, last year", cst(2025, 3, 14, 9, 0), "3月14日 09:00"},
    };
    for (const RelativeCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TimeTransform::tramsFormToNormal(c.time), QString::fromUtf8(c.expected));
    }
}

TEST_F(TimeTransformTest, TimesAtTheEdgesOfTheNumberRangeReadAsTheFirstAndLastYears)
{
    setNow(cst(2026, 3, 15, 10, 0));
    const long lowest = std::numeric_limits<long>::min();
    const long highest = std::numeric_limits<long>::max();
    // Both ends of the long range must give a text: the lowest as a date in January, the highest
    // as one second ago, and dateInFormat must stop the highest at 9999-12-31.
    EXPECT_EQ(TimeTransform::tramsFormToNormal(lowest), QString::fromUtf8("1月2日 08:00"));
    EXPECT_EQ(TimeTransform::tramsFormToNormal(highest), QString::fromUtf8("1秒前"));
    EXPECT_EQ(TimeTransform::transformToIntervalTime(lowest), QString::fromUtf8("2025年2个月"));
    EXPECT_EQ(TimeTransform::transformToIntervalTime(highest), QString::fromUtf8("0天"));
    EXPECT_EQ(TimeTransform::dateInFormat(highest, "%Y-%m-%d"), "9999-12-31");
}

TEST_F(TimeTransformTest, RelativeTextsAcrossTheTurnOfTheYear)
{
    // At half past midnight on January 1, December 31 must still read as yesterday though it lies
    // in the previous year, while December 30 falls back to a date.
    setNow(cst(2026, 1, 1, 0, 30));
    const RelativeCase cases[] = {
        {"last evening of the year", cst(2025, 12, 31, 22, 0), "昨天 22:00"},
        {"start of the last day", cst(2025, 12, 31, 0, 0), "昨天 00:00"},
        {"two days ago", cst(2025, 12, 30, 22, 0), "12月30日 22:00"},
        {"half an hour ago", cst(2026, 1, 1, 0, 0), "30分钟前"},
    };
    for (const RelativeCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TimeTransform::tramsFormToNormal(c.time), QString::fromUtf8(c.expected));
    }
}

TEST_F(TimeTransformTest, RelativeTextUsesOnlyWholeSecondsOfNow)
{
    const long now = cst(2026, 3, 15, 10, 0);
    // Only the whole seconds of 10:00:00.9 count, so now reads as this moment and now - 1 as one
    // second, not 1.9.
    clock->setNow(now + 0.9);
    EXPECT_EQ(TimeTransform::tramsFormToNormal(now), QString::fromUtf8("现在"));
    EXPECT_EQ(TimeTransform::tramsFormToNormal(now - 1), QString::fromUtf8("1秒前"));
}

TEST_F(TimeTransformTest, IntervalTexts)
{
    // 2026-03-15 is day 73 of its year.
    setNow(cst(2026, 3, 15, 10, 0));
    // Below a year, spans follow calendar days. 0 to 6 days read as days, so 23:00 yesterday,
    // eleven hours back, is 1 day; 7 to 29 read as whole weeks (29 / 7 = 4); from 30 they read as
    // 30-day months (59 gives 1, 60 gives 2). Across years, the year count is followed by months
    // from the day-of-year gap: 2025-02-14 is tm_yday 44 against 73, a 29-day gap and no month,
    // while 2025-02-13 gives 30 and one month.
    const RelativeCase cases[] = {
        {"same day", cst(2026, 3, 15, 0, 0), "0天"},
        {"yesterday late, only hours ago", cst(2026, 3, 14, 23, 0), "1天"},
        {"three days", cst(2026, 3, 12, 12, 0), "3天"},
        {"six days", cst(2026, 3, 9, 12, 0), "6天"},
        {"seven days", cst(2026, 3, 8, 12, 0), "1个星期"},
        {"two weeks", cst(2026, 3, 1, 12, 0), "2个星期"},
        {"29 days", cst(2026, 2, 14, 12, 0), "4个星期"},
        {"30 days", cst(2026, 2, 13, 12, 0), "1个月"},
        {"59 days", cst(2026, 1, 15, 12, 0), "1个月"},
        {"60 days", cst(2026, 1, 14, 12, 0), "2个月"},
        {"last year, days close", cst(2025, 3, 10, 12, 0), "1年"},
        {"last year, 29 days earlier in the year", cst(2025, 2, 14, 12, 0), "1年"},
        {"last year, 30 days earlier in the year", cst(2025, 2, 13, 12, 0), "1年1个月"},
        {"last year, two months earlier", cst(2025, 1, 10, 12, 0), "1年2个月"},
        {"two years", cst(2024, 2, 10, 12, 0), "2年1个月"},
    };
    for (const RelativeCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TimeTransform::transformToIntervalTime(c.time), QString::fromUtf8(c.expected));
    }
}

} // namespace
