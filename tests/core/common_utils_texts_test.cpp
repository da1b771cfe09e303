// Relative times, fixed date patterns, countdowns, counts, discounts, codes,
// bit flags, colours and the like state of listed outfits and goods. Times are
// local to the test run's zone, China Standard Time (UTC+8), and "now" is the
// manual clock.

#include "core/CommonUtils.h"
#include "core/DateFormatter.h"
#include "core/LinkTextAttributes.h"
#include "core/QOVAGoodsData.h"
#include "core/QOVASuitData.h"
#include "platform/views/image_view.h"
#include "platform/views/layer.h"
#include "tests/support/main_loop_test.h"
#include "tests/support/qt_printers.h"

#include <QDateTime>
#include <QImage>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using Utils = CommonUtils;

// Seconds since 1970 of a local date and time.
qint64 local(int year, int month, int day, int hour = 0, int minute = 0, int second = 0)
{
    // Qt::LocalTime uses the zone of the test run, so the expected local texts below hold only in
    // the zone the header names.
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second), Qt::LocalTime).toSecsSinceEpoch();
}

class TextHelpersTest : public testsupport::MainLoopTest {
protected:
    // clock comes from MainLoopTest, and setting it moves the "now" the helpers read.
    void setNow(double seconds) { clock->setNow(seconds); }
};

TEST_F(TextHelpersTest, RelativeTimesCountBackFromNow)
{
    const qint64 now = local(2026, 3, 15, 18, 0, 0);
    struct Case {
        double secondsAgo; // negative: in the future
        const char* text;
    };
    const Case cases[] = {
        {0, "0秒前"},
        {30, "30秒前"},
        {-30, "30秒前"},            // the future reads like the past
        {59.4, "59秒前"},
        {59.6, "60秒前"},           // rounded, and still below a minute
        {89, "1分钟前"},
        {90, "2分钟前"},            // halves away from zero
        {3599, "60分钟前"},
        {3600, "1小时前"},
        {5 * 3600 + 1799, "5小时前"},
        {5 * 3600 + 1800, "6小时前"},
        {86399, "24小时前"},
        {86400, "1天前"},
        {6.5 * 86400, "7天前"},
        {604799, "7天前"},
        {604800, "3月8日"},         // exactly seven days: the date
        {-700000, "8天前"},         // far in the future is never a date
        {40 * 86400, "2月3日"},
    };
    for (const Case& c : cases) {
        // now is reset for each case because the previous case moved it.
        setNow(double(now));
        // For 59.4: t is now - 59.4 and whole is now - 60, so now moves back by 0.6. The distance
        // stays 59.4 while the time passed is whole seconds.
        const double t = double(now) - c.secondsAgo;
        // The time is whole seconds: move "now" to get fractional distances.
        const qint64 whole = qint64(std::floor(t));
        setNow(double(now) + (double(whole) - t));
        // Distances are rounded to the unit: 59.6 s gives 60 and still reads in seconds, and 90 s
        // reads as 2 minutes because 1.5 rounds away from zero. Exactly 604800 s back gives the
        // month and day, here those of 2026-03-08.
        EXPECT_EQ(Utils::dateStringFromDateInterval(whole), QString::fromUtf8(c.text)) << c.secondsAgo;
    }

    // Dates across the turn of a year, in the local zone: 2025-12-31 20:00
    // local is 12:00 UTC, and 2026-01-01 07:00 local is still 2025 in UTC.
    setNow(double(local(2026, 1, 20, 12)));
    // The dates are read in the local zone, so a time that is still the previous year in UTC keeps
    // its local day.
    EXPECT_EQ(Utils::dateStringFromDateInterval(local(2025, 12, 31, 20)), "12月31日");
    EXPECT_EQ(Utils::dateStringFromDateInterval(local(2026, 1, 1, 7)), "1月1日");
}

// The moment the relative text of a time next changes: the text is the
// same up to just before it and another from it on, at every step of every
// unit and across the units' edges; a date never changes again.
TEST_F(TextHelpersTest, RelativeTimesSayWhenTheirTextChangesNext)
{
    const qint64 time = local(2026, 3, 15, 12, 0, 0);
    struct Case {
        double secondsAgo;
        double changesAfter; // seconds after `time`
    };
    const Case cases[] = {
        {0, 0.5},          {0.4, 0.5},         {0.5, 1.5},         {30.2, 30.5},
        {59.4, 59.5},      {59.6, 60},         {60, 90},           {89.9, 90},
        {90, 150},         {3599, 3600},       {3600, 5400},       {5 * 3600 + 1800, 6 * 3600 + 1800},
        {86399, 86400},    {86400, 129600},    {6.4 * 86400, 6.5 * 86400}, {6.7 * 86400, 604800},
    };
    // Each case checks the returned moment from both sides: 1 ms before it the text is unchanged,
    // and at it the text differs. For 60 s ago the text reads 1 minute until 90 s, where rounding
    // makes 2. For 86400 s the text reads 1 day until 1.5 days, which is 129600 s.
    for (const Case& c : cases) {
        setNow(double(time) + c.secondsAgo);
        const QString text = Utils::dateStringFromDateInterval(time);
        const std::optional<double> next = Utils::dateStringFromDateIntervalChangesAt(time);
        ASSERT_TRUE(next) << c.secondsAgo;
        EXPECT_DOUBLE_EQ(*next, double(time) + c.changesAfter) << c.secondsAgo;
        setNow(*next - 0.001);
        EXPECT_EQ(Utils::dateStringFromDateInterval(time), text) << c.secondsAgo << ": not before";
        setNow(*next);
        EXPECT_NE(Utils::dateStringFromDateInterval(time), text) << c.secondsAgo << ": from then on";
    }
    setNow(double(time) + 604800);
    EXPECT_FALSE(Utils::dateStringFromDateIntervalChangesAt(time)) << "the date stays";
    // Ahead of the clock the distance shrinks: looked at again one unit on.
    for (const auto& [ahead, unit] : {std::pair{30.0, 1.0}, {600.0, 60.0}, {7200.0, 3600.0}}) {
        // When the time is ahead of the clock, the next look is one unit later, for example 60 s
        // for a time 600 s ahead, rather than at a rounding edge.
        setNow(double(time) - ahead);
        EXPECT_DOUBLE_EQ(*Utils::dateStringFromDateIntervalChangesAt(time), double(time) - ahead + unit) << ahead;
    }
}

TEST_F(TextHelpersTest, TimeLeftInHoursAndMinutes)
{
    const qint64 now = local(2026, 3, 15, 10);
    setNow(double(now));
    // Minutes are cut, not rounded: 3 h 59 s reads as 0 minutes, and one more second gives 1.
    EXPECT_EQ(Utils::dateDiffFromNowToInterval(int(now + 3 * 3600 + 59)), "3小时0分");
    EXPECT_EQ(Utils::dateDiffFromNowToInterval(int(now + 3 * 3600 + 60)), "3小时1分");
    EXPECT_EQ(Utils::dateDiffFromNowToInterval(int(now + 30 * 3600 + 5 * 60)), "30小时5分");
    EXPECT_EQ(Utils::dateDiffFromNowToInterval(int(now + 1)), "0小时0分");
    // A moment that is now or already past gives a null string, not an empty one.
    EXPECT_TRUE(Utils::dateDiffFromNowToInterval(int(now)).isNull());
    EXPECT_TRUE(Utils::dateDiffFromNowToInterval(int(now - 60)).isNull()) << "a past moment";
    setNow(double(now) + 0.5);
    // Half a second before a moment one second away is also null, because less than a second
    // remains.
    EXPECT_TRUE(Utils::dateDiffFromNowToInterval(int(now + 1)).isNull()) << "less than a second away";
}

TEST_F(TextHelpersTest, FixedPatternsInTheLocalZone)
{
    struct Case {
        qint64 time;
        const char* hourMinute;
        const char* calendar;
        const char* halfPrice;
        const char* dotted;
        const char* full;
    };
    const Case cases[] = {
        {local(2026, 1, 5, 9, 7, 3), "9:07", "01月05日", "01/05日", "2026.01.05", "2026-1-5  9:07"},
        {local(2025, 12, 31, 23, 59, 59), "23:59", "12月31日", "12/31日", "2025.12.31", "2025-12-31  23:59"},
        {local(2026, 1, 1, 0, 0, 0), "0:00", "01月01日", "01/01日", "2026.01.01", "2026-1-1  0:00"},
    };
    // Each helper sets its own pattern on the shared formatter. The last call in the loop, the
    // full pattern, is the one that remains afterwards.
    for (const Case& c : cases) {
        EXPECT_EQ(Utils::dateHHMMStringFromDateInterval(int(c.time)), QString::fromUtf8(c.hourMinute));
        EXPECT_EQ(Utils::calenderStringFromDateInterval(int(c.time)), QString::fromUtf8(c.calendar));
        EXPECT_EQ(Utils::calenderHalfPriceStringFromDateInterval(int(c.time)), QString::fromUtf8(c.halfPrice));
        EXPECT_EQ(Utils::dateYYYYHHMMStringFromDateInterval(int(c.time)), QString::fromUtf8(c.dotted));
        EXPECT_EQ(Utils::dateFullStringFromDateInterval(int(c.time)), QString::fromUtf8(c.full));
    }
    EXPECT_EQ(Utils::sharedDateFormatter().dateFormat(), "yyyy-M-d  H:mm") << "the one formatter keeps the last pattern";

    setNow(double(local(2026, 1, 1, 0, 30)));
    EXPECT_EQ(Utils::getCurrentMMDDString(), "1-1") << "local midnight has passed, UTC's has not";
    setNow(double(local(2026, 12, 9, 23, 59)));
    EXPECT_EQ(Utils::getCurrentMMDDString(), "12-9");
}

TEST_F(TextHelpersTest, TheFormatterCopiesQuotedTextAndOtherCharacters)
{
    // Quoted text is copied as it is, two single quotes inside quotes give one, and hh is the
    // 12-hour hour, so 13:04 prints as 01.
    const DateFormatter formatter(QStringLiteral("'yyyy' yy/M 'it''s' hh:mm:ss"));
    EXPECT_EQ(formatter.stringFromDate(double(local(2026, 3, 5, 13, 4, 9))), "yyyy 26/3 it's 01:04:09");
}

TEST_F(TextHelpersTest, TheFormatterGivesNoTextForTimesWithoutADate)
{
    const DateFormatter years(QStringLiteral("yyyy"));
    const double inf = std::numeric_limits<double>::infinity();
    // NaN, the infinities, and times too far from 1970 for any year give an empty string. 0x1p63
    // and -0x1p64 sit at the edges of 64-bit integers.
    for (const double time : {std::nan(""), inf, -inf, 1e300, -1e300, 0x1p63, -0x1p64, 1e17})
        EXPECT_TRUE(years.stringFromDate(time).isEmpty()) << time;
    // Ten days into the year 2^31, the first beyond a 32-bit count of years.
    EXPECT_EQ(years.stringFromDate(67767976233504000.0 + 10 * 86400), "2147483648");
    EXPECT_EQ(years.stringFromDate(-1e15).left(1), "-") << "long before 1970, yet a date";
}

TEST_F(TextHelpersTest, TheLocalDateReadsTheLocalClockInUtc)
{
    setNow(double(local(2026, 3, 15, 9, 30)));
    // The local wall-clock values are kept but labelled UTC: 09:30 local reads as 09:30 UTC, not
    // 01:30.
    const QDateTime date = Utils::getLocalDate();
    EXPECT_EQ(date.timeSpec(), Qt::UTC);
    EXPECT_EQ(date.date(), QDate(2026, 3, 15));
    EXPECT_EQ(date.time(), QTime(9, 30));
}

TEST_F(TextHelpersTest, WeekdaysAndZodiacSigns)
{
    const char* const week[] = {"星期日", "星期一", "星期二", "星期三", "星期四", "星期五", "星期六"};
    for (int day = 0; day < 7; ++day) {
        // 2026-03-15 is a Sunday; 00:30 local is still Saturday in UTC.
        const qint64 time = local(2026, 3, 15 + day, 0, 30);
        // The weekday is the local one, even though UTC is still on the day before.
        EXPECT_EQ(Utils::getWeekWithDateInterval(int(time)), QString::fromUtf8(week[day])) << day;
    }
    setNow(double(local(2026, 3, 18, 12)));
    EXPECT_EQ(Utils::getCurrentWeekString(), "星期三");

    struct Case {
        int month;
        int day;
        const char* sign;
    };
    const Case signs[] = {
        {1, 1, "魔羯"}, {1, 19, "魔羯"}, {1, 20, "水瓶"}, {2, 18, "水瓶"}, {2, 19, "双鱼"},
        {3, 20, "双鱼"}, {3, 21, "白羊"}, {4, 20, "金牛"}, {5, 21, "双子"}, {6, 22, "巨蟹"},
        {7, 23, "狮子"}, {8, 22, "狮子"}, {8, 23, "处女"}, {9, 23, "天秤"}, {10, 23, "天秤"},
        {10, 24, "天蝎"}, {11, 23, "射手"}, {12, 21, "射手"}, {12, 22, "魔羯"}, {12, 31, "魔羯"},
    };
    // Each sign is checked at 00:30 local on its boundary days, so a reading in UTC would give the
    // previous day's sign on a first day.
    for (const Case& c : signs)
        EXPECT_EQ(Utils::getAstroWithDateInterval(int(local(2026, c.month, c.day, 0, 30))), QString::fromUtf8(c.sign))
            << c.month << "-" << c.day;
}

TEST_F(TextHelpersTest, CountdownsInDaysHoursMinutesAndSeconds)
{
    struct Case {
        int seconds;
        const char* text;
    };
    const Case cases[] = {
        {86400, "1天00时00分00秒"}, {90061, "1天01时01分01秒"}, {86399, "23时59分59秒"},
        {3600, "01时00分00秒"},     {3599, "59分59秒"},         {61, "01分01秒"},
        {60, "01分00秒"},           {59, "59秒"},               {5, "05秒"},
        {0, "00秒"},                {-5, "-5秒"},               {-3600, "-1时00分00秒"},
        {-90061, "-1天-1时-1分-1秒"},
    };
    // Leading units that are zero are left out, and each unit after the first is padded to two
    // digits. Negative counts carry a minus on every unit and are not padded, as -5 and -90061
    // show.
    for (const Case& c : cases)
        EXPECT_EQ(Utils::countDownDateStringWithCountDownSeconds(c.seconds), QString::fromUtf8(c.text)) << c.seconds;
}

TEST_F(TextHelpersTest, LargeCountsAreCutNotRounded)
{
    struct Case {
        qint64 count;
        const char* text;
    };
    const Case cases[] = {
        {0, "0"},           {-12345, "-12345"},        {9999, "9999"},          {10000, "1.00万"},
        {12345, "1.23万"},  {99999, "9.99万"},         {100000, "10.0万"},      {123456, "12.3万"},
        {999999, "99.9万"}, {1000000, "100万"},        {9999999, "999万"},      {10000000, "0.10亿"},
        {123456789, "1.23亿"}, {9223372036854775807LL, "92233720368.54亿"},
    };
    // 12345 is cut to 1.23, not rounded. From 100000 on there is one decimal, and from 1000000 on
    // none. 10000000 switches to the next unit as 0.10, and the largest qint64 still formats.
    for (const Case& c : cases)
        EXPECT_EQ(Utils::significanceNumString(c.count), QString::fromUtf8(c.text)) << c.count;
}

TEST_F(TextHelpersTest, DiscountsInTenths)
{
    struct Case {
        float original;
        float price;
        const char* text;
    };
    const Case cases[] = {
        {0, 10, ""},      {0.01f, 1, ""},    {-5, 1, ""},       {100, 99.6f, ""},  {100, 100, ""},
        {100, 50, "5折"}, {100, 75, "7.5折"}, {200, 99, "5折"}, {100, 120, "12折"}, {129, 99, "7.7折"},
        {100, 0, "0折"},  {100, std::nanf(""), ""},
    };
    for (const Case& c : cases) {
        // The expected texts are empty for originals of 0, -5 and 0.01, for a ratio that rounds to
        // ten tenths such as 99.6 of 100, and for a NaN price. 120 of 100 gives 12, and 99 of 200,
        // which is 4.95, gives 5.
        const QString text = Utils::discountWithOriginalPrice(c.original, c.price);
        EXPECT_EQ(text, QString::fromUtf8(c.text)) << c.original << " " << c.price;
        // An empty result is still a non-null string.
        EXPECT_FALSE(text.isNull());
    }
}

TEST_F(TextHelpersTest, WholeYuanRoundsToTheFenThenHalvesUp)
{
    struct Case {
        double price;
        qint64 yuan;
    };
    const Case cases[] = {
        {78.50, 79},  {78.49, 78},  {78.4999, 79}, // a float's 78.4999 is the 78.50 the service sent
        {double(78.5f), 79}, {double(19.95f), 20}, {59.9, 60}, {99.9, 100}, {0.5, 1},   {0.49, 0},
        {0, 0},       {128, 128},   {-0.5, 0},     {-78.5, -78},  {-78.51, -79},
        {std::nan(""), 0}, {HUGE_VAL, 0}, {-HUGE_VAL, 0},
    };
    for (const Case& c : cases) {
        // The price is rounded to the fen first, so 78.4999 becomes 78.50 and then 79. Halves go
        // up, so -0.5 gives 0 and -78.5 gives -78. NaN and the infinities give 0.
        EXPECT_EQ(Utils::wholeYuan(c.price), c.yuan) << c.price;
        EXPECT_EQ(Utils::wholeYuanText(c.price), QStringLiteral("￥%1").arg(c.yuan)) << c.price;
    }
    // Beyond any price the figure stays defined.
    EXPECT_EQ(Utils::wholeYuan(1e300), qint64(1e15));
    EXPECT_EQ(Utils::wholeYuan(-1e300), -qint64(1e15));
}

TEST_F(TextHelpersTest, CodesReadAsTexts)
{
    const char* const states[] = {"未付款", "已付款", "已发货", "已收货", "已完成", "已取消", "已退款", "已评价"};
    for (int bit = 0; bit < 8; ++bit)
        EXPECT_EQ(Utils::getOrderStatusStringWithStatus(1 << bit), QString::fromUtf8(states[bit]));
    for (const int other : {0, 3, 256, -1})
        EXPECT_EQ(Utils::getOrderStatusStringWithStatus(other), QString("")) << other;

    const char* const categories[] = {"未知", "衣服", "裤子", "裙子", "鞋子", "包包", "配饰", "未知"};
    for (int id = 0; id <= 7; ++id)
        EXPECT_EQ(Utils::getCategoryNameByCategoryId(id), QString::fromUtf8(categories[id]));

    const char* const blood[] = {"O", "A", "B", "AB", "O"};
    for (int code = 0; code <= 4; ++code)
        EXPECT_EQ(Utils::getBloodType(code), blood[code]);
}

TEST_F(TextHelpersTest, BitFlagsKeptInNumbers)
{
    // The second argument is a mask that is ORed in, not a bit index, so 1 with 32 gives 33.
    // Setting a bit that is already set, or clearing one that is not, leaves the value unchanged.
    EXPECT_EQ(Utils::numberSetBit(QVariant(1), 32), QVariant(33));
    EXPECT_EQ(Utils::numberSetBit(QVariant(33), 1), QVariant(33));
    EXPECT_EQ(Utils::numberClearBit(QVariant(33), 1), QVariant(32));
    EXPECT_EQ(Utils::numberClearBit(QVariant(32), 4), QVariant(32));
    EXPECT_EQ(Utils::numberSetBit(QVariant("5"), 2), QVariant(7)) << "the integer value of text";
    EXPECT_EQ(Utils::numberSetBit(QVariant(), 4), QVariant(4)) << "a missing number counts as 0";
}

TEST_F(TextHelpersTest, ColoursFromNumbersAndTexts)
{
    const ui::Color pink = Utils::colorFromNumberHex(0xEF717F);
    EXPECT_EQ(pink, ui::Color(0xEF / 255.0, 0x71 / 255.0, 0x7F / 255.0, 1));
    // Each channel is scaled from 0..255 to 0..1 and back again exactly.
    EXPECT_EQ(Utils::numberHexFromColor(pink), 0xEF717Fu);
    EXPECT_EQ(Utils::numberHexFromColor(Utils::colorFromNumberHex(0xFF000001)), 0x000001u) << "bits above 23 are ignored";
    // A pattern colour has no single RGB value and gives 0.
    EXPECT_EQ(Utils::numberHexFromColor(ui::Color::pattern(ui::Image::fromColor(pink, ui::Size{2, 2}))), 0u);

    struct Case {
        const char* text;
        quint32 hex; // 0 with clear: the clear colour
        bool clear;
    };
    const Case cases[] = {
        {"#EF717F", 0xEF717F, false},  {" 0xef717f \n", 0xEF717F, false}, {"ef717f", 0xEF717F, false},
        {"0X#123456", 0x123456, false}, {"#FFF", 0, true},                  {"12345", 0, true},
        {"#1234567", 0, true},          {"", 0, true},                      {"#12345G", 0x123405, false},
        {"#G12345", 0x002345, false},
    };
    // Surrounding space, a 0x or 0X prefix and # are dropped, and anything other than six digits
    // gives clear. The #12345G and #G12345 cases show that each two-digit pair is read on its own,
    // so a bad digit spoils only its own pair.
    for (const Case& c : cases) {
        const ui::Color color = Utils::colorWithHexString(QString::fromUtf8(c.text));
        if (c.clear) {
            EXPECT_TRUE(color.isClear()) << c.text;
        } else {
            EXPECT_EQ(color.a(), 1) << c.text;
            EXPECT_EQ(Utils::numberHexFromColor(color), c.hex) << c.text;
        }
    }
}

TEST_F(TextHelpersTest, AColourViewShowsOneStripePerDistinctColour)
{
    EXPECT_FALSE(Utils::getColorViewWithFrame(ui::Rect{0, 0, 40, 10}, QVariantList{}));
    // An empty list, or one holding only entries that are not numbers, gives no view.
    EXPECT_FALSE(Utils::getColorViewWithFrame(ui::Rect{0, 0, 40, 10}, QVariantList{QVariant(), QVariant::fromValue(nullptr), QVariantMap()}));

    // The four values hold two distinct colours: the number 0xFF0000 written three ways, and the
    // text "255", read as 0x0000FF. Duplicates are dropped.
    const auto view = Utils::getColorViewWithFrame(ui::Rect{5, 6, 40, 10},
                                                   QVariantList{0xFF0000, "255", 0xFF0000, qlonglong(0xFF0000)});
    ASSERT_TRUE(view);
    EXPECT_EQ(view->frame(), (ui::Rect{5, 6, 40, 10}));
    EXPECT_DOUBLE_EQ(view->layer().cornerRadius(), 2);
    EXPECT_TRUE(view->clipsToBounds());
    EXPECT_DOUBLE_EQ(view->layer().borderWidth(), 0.5);
    EXPECT_EQ(view->layer().borderColor(), ui::Color::white(0.8));

    const QImage pixels = view->image().qimage();
    ASSERT_FALSE(pixels.isNull());
    // Each half is sampled at its middle.
    const QColor left = pixels.pixelColor(pixels.width() / 4, pixels.height() / 2);
    const QColor right = pixels.pixelColor(pixels.width() * 3 / 4, pixels.height() / 2);
    EXPECT_EQ(left, QColor(255, 0, 0)) << "two distinct colours, in order of first appearance";
    EXPECT_EQ(right, QColor(0, 0, 255));
}

TEST_F(TextHelpersTest, LinkAttributes)
{
    const LinkTextAttributes link = Utils::linkAttributesDictionary();
    EXPECT_EQ(link.foregroundColor, ui::Color::rgb255(239, 113, 127));
    EXPECT_FALSE(link.underline);
    EXPECT_FALSE(link.backgroundFillColor);

    const LinkTextAttributes pressed = Utils::activeLinkAttributesDictionary();
    EXPECT_EQ(pressed.foregroundColor, ui::Color::rgb255(250, 250, 250));
    EXPECT_FALSE(pressed.underline);
    ASSERT_TRUE(pressed.backgroundFillColor);
    EXPECT_EQ(*pressed.backgroundFillColor, ui::Color::rgb255(239, 113, 127));
    EXPECT_DOUBLE_EQ(pressed.backgroundCornerRadius, 4);
}

std::shared_ptr<QOVASuitData> outfit(qint64 suitId, qint64 userId, bool collected, int count)
{
    auto suit = std::make_shared<QOVASuitData>();
    suit->suitId = suitId;
    suit->userId = userId;
    suit->isCollected = collected;
    suit->collectCount = count;
    return suit;
}

std::shared_ptr<QOVAGoodsData> goods(qint64 goodsId, bool collected, int count)
{
    auto item = std::make_shared<QOVAGoodsData>();
    item->goodsId = goodsId;
    item->isCollected = collected;
    item->collectCount = count;
    return item;
}

TEST_F(TextHelpersTest, LikeStateOfTheFirstMatchingOutfit)
{
    struct Case {
        bool wasLiked;
        int count;
        bool like;
        bool changed;
        int countAfter;
    };
    const Case cases[] = {
        {false, 3, true, true, 4},
        {true, 3, false, true, 2},
        {true, 3, true, false, 3},   // already liked
        {false, 0, false, false, 0}, // already not liked
        {true, 0, false, true, 0},   // never below 0
    };
    for (const Case& c : cases) {
        // An outfit of user 8 and a goods entry with the same id come before the match, so both id
        // and user must match and entries of another type are passed over. The twin after the
        // match shows that only the first match changes.
        const auto match = outfit(7, 9, c.wasLiked, c.count);
        const auto twin = outfit(7, 9, c.wasLiked, c.count);
        const QList<base::ObjectPtr> list{outfit(7, 8, c.wasLiked, c.count), goods(7, false, 0), match, twin};
        EXPECT_EQ(Utils::updateCollectStatus(c.like, 7, 9, list), c.changed);
        // When nothing changes the flag stays as it was. Unliking at count 0 flips the flag but
        // keeps the count at 0.
        EXPECT_EQ(match->isCollected, c.changed ? c.like : c.wasLiked);
        EXPECT_EQ(match->collectCount, c.countAfter);
        EXPECT_EQ(twin->collectCount, c.count) << "only the first match changes";
        EXPECT_EQ(twin->isCollected, c.wasLiked);
    }
    // A typed list behaves the same way, and an outfit of another user gives false.
    EXPECT_FALSE(Utils::updateCollectStatus(true, 7, 9, QList<std::shared_ptr<QOVASuitData>>{outfit(7, 8, false, 0)}));
    const auto typed = outfit(1, 2, false, 5);
    EXPECT_TRUE(Utils::updateCollectStatus(true, 1, 2, QList<std::shared_ptr<QOVASuitData>>{typed}));
    EXPECT_EQ(typed->collectCount, 6);
}

TEST_F(TextHelpersTest, LikeStateOfGoodsStopsAtTheFirstEntryThatIsNoGoods)
{
    const auto item = goods(5, false, 1);
    // An outfit first in the list ends the search at once, so the item after it is untouched and
    // the result is false.
    EXPECT_FALSE(Utils::updateCollectStatus(true, 5, QList<base::ObjectPtr>{outfit(5, 5, false, 0), item}));
    EXPECT_FALSE(item->isCollected);
    EXPECT_EQ(item->collectCount, 1);

    // A goods entry with another id is passed over, and liking adds one to the count.
    EXPECT_TRUE(Utils::updateCollectStatus(true, 5, QList<base::ObjectPtr>{goods(4, false, 0), item}));
    EXPECT_TRUE(item->isCollected);
    EXPECT_EQ(item->collectCount, 2);
    EXPECT_FALSE(Utils::updateCollectStatus(true, 5, QList<std::shared_ptr<QOVAGoodsData>>{item})) << "already liked";

    const auto unliked = goods(6, true, 0);
    EXPECT_TRUE(Utils::updateCollectStatus(false, 6, QList<std::shared_ptr<QOVAGoodsData>>{goods(1, false, 0), unliked}));
    // Unliking at count 0 keeps the count at 0.
    EXPECT_EQ(unliked->collectCount, 0);
    // No entry with id 99 gives false.
    EXPECT_FALSE(Utils::updateCollectStatus(false, 99, QList<std::shared_ptr<QOVAGoodsData>>{unliked}));
}

} // namespace
