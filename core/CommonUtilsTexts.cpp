// CommonUtils: texts, dates, codes, bit flags, colours and like state in lists.

#include "core/CommonUtils.h"

#include "core/DateFormatter.h"
#include "core/LinkTextAttributes.h"
#include "core/QOVAGoodsData.h"
#include "core/QOVASuitData.h"
#include "core/ZNExtended.h"
#include "platform/base/run_loop.h"
#include "platform/device/device_info.h"
#include "platform/views/image.h"
#include "platform/views/image_view.h"
#include "platform/views/layer.h"

#include <QDateTime>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <iterator>
#include <limits>

namespace {

QString formatted(const QString& pattern, double time)
{
    // Each call sets the pattern on the shared formatter before formatting, so no call depends on
    // the pattern a previous call left.
    DateFormatter& formatter = CommonUtils::sharedDateFormatter();
    formatter.setDateFormat(pattern);
    return formatter.stringFromDate(time);
}

std::tm localParts(double time)
{
    std::tm parts{};
    // Seconds are floored before conversion, and the fields are those of the local time zone.
    const std::time_t t = std::time_t(std::floor(time));
    localtime_r(&t, &parts);
    return parts;
}

int roundedHalfAway(double value)
{
    const double r = std::round(value); // halves away from zero
    // Values at or above the int maximum are held at that maximum.
    if (r >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    return int(r);
}

QString weekdayName(int weekday /* 1 Sunday ... 7 Saturday */)
{
    static const char* const names[] = {"星期日", "星期一", "星期二", "星期三", "星期四", "星期五", "星期六"};
    if (weekday < 1 || weekday > 7)
        weekday = 1;
    return QString::fromUtf8(names[weekday - 1]);
}

// Sets the like state of a record and counts its likes up or down, never
// below 0. False when the state is already the new one.
template <class Record>
bool applyCollectStatus(Record& record, bool collected)
{
    if (record.isCollected == collected)
        return false;
    record.isCollected = collected;
    record.collectCount += collected ? 1 : -1;
    if (record.collectCount < 0)
        record.collectCount = 0;
    return true;
}

} // namespace

// Dates and times ------------------------------------------------------------------------

DateFormatter& CommonUtils::sharedDateFormatter()
{
    static DateFormatter formatter; // lives for the whole process; main thread only
    return formatter;
}

namespace {

// The relative time: a moment this long ago, or more, shows its date.
constexpr double kShownAsDateAfter = 604800;

// The units the relative time counts in, each while the distance is below
// `upTo` of them; the last one counts days without end.
struct AgeUnit {
    double seconds;
    double upTo;
    const char* pattern;
};
// Example: a distance of 90 s is not below 60 seconds, so minutes are used, giving a count of 1.5.
constexpr AgeUnit kAgeUnits[] = {
    {1, 60, "%1秒前"},
    {60, 60, "%1分钟前"},
    {3600, 24, "%1小时前"},
    {86400, std::numeric_limits<double>::infinity(), "%1天前"},
};

const AgeUnit& ageUnitFor(double distance)
{
    // The first unit whose count is below its bound wins. The last unit's bound is infinite, and
    // the return after the loop falls back to that same unit.
    for (const AgeUnit& unit : kAgeUnits)
        if (distance / unit.seconds < unit.upTo)
            return unit;
    return kAgeUnits[std::size(kAgeUnits) - 1];
}

} // namespace

QString CommonUtils::dateStringFromDateInterval(qint64 time)
{
    const double now = base::now();
    // A time 604800 s or more in the past shows its month and day.
    if (double(time) + kShownAsDateAfter <= now)
        return formatted(QStringLiteral("M月d日"), double(time));
    // The absolute distance is used, so a time ahead of the clock gets the same wording. 90 s ago
    // gives 1.5 minutes, which rounds half away from zero to "2分钟前".
    const double distance = std::fabs(now - double(time));
    const AgeUnit& unit = ageUnitFor(distance);
    return QString::fromUtf8(unit.pattern).arg(roundedHalfAway(distance / unit.seconds));
}

std::optional<double> CommonUtils::dateStringFromDateIntervalChangesAt(qint64 time)
{
    const double now = base::now();
    const double t = double(time);
    // Returns null when the text is already a date, since it stays a date.
    if (t + kShownAsDateAfter <= now)
        return std::nullopt;
    const double distance = std::fabs(now - t);
    const AgeUnit& unit = ageUnitFor(distance);
    // Ahead of the clock the distance shrinks: looked at once a unit.
    if (t > now)
        return now + unit.seconds;
    // Growing: the count goes up at the next half unit (rounded half away
    // from zero), unless the unit ends or the date comes first.
    const double count = std::floor(distance / unit.seconds + 0.5);
    // Example: 90 s ago gives unit minutes and count = floor(1.5 + 0.5) = 2, so the text changes
    // at t + 150 s, when 2.5 minutes round to 3. At 59.5 minutes the count is 60, and the unit
    // bound t + 3600 comes before t + 3630.
    return t + std::min({(count + 0.5) * unit.seconds, unit.seconds * unit.upTo, kShownAsDateAfter});
}

QString CommonUtils::dateDiffFromNowToInterval(int time)
{
    const double left = double(time) - base::now();
    // Less than one second left, or a value that is not a number, gives an empty string. 3725 s
    // left gives "1小时2分".
    if (!(left >= 1))
        return QString();
    const qint64 seconds = qint64(std::floor(left));
    return QStringLiteral("%1小时%2分").arg(seconds / 3600).arg(seconds % 3600 / 60);
}

QString CommonUtils::dateHHMMStringFromDateInterval(int time)
{
    return formatted(QStringLiteral("H:mm"), time);
}

QString CommonUtils::calenderStringFromDateInterval(int time)
{
    return formatted(QStringLiteral("MM月dd日"), time);
}

QString CommonUtils::calenderHalfPriceStringFromDateInterval(int time)
{
    return formatted(QStringLiteral("MM/dd日"), time);
}

QString CommonUtils::dateYYYYHHMMStringFromDateInterval(int time)
{
    return formatted(QStringLiteral("yyyy.MM.dd"), time);
}

QString CommonUtils::dateFullStringFromDateInterval(int time)
{
    return formatted(QStringLiteral("yyyy-M-d  H:mm"), time);
}

QString CommonUtils::getCurrentMMDDString()
{
    return formatted(QStringLiteral("M-d"), base::now());
}

QDateTime CommonUtils::getLocalDate()
{
    const double now = base::now();
    const qint64 ms = qint64(std::floor(now * 1000));
    const QDateTime utc = QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
    // The result is marked UTC but holds local wall time. At UTC+8, 00:00 UTC comes back as 08:00
    // marked UTC.
    const int offset = QDateTime::fromMSecsSinceEpoch(ms).offsetFromUtc(); // the local zone's, at that moment
    return utc.addSecs(offset);
}

QString CommonUtils::getWeekWithDateInterval(int time)
{
    // tm_wday counts Sunday as 0, so adding 1 fits weekdayName's numbering.
    return weekdayName(localParts(time).tm_wday + 1);
}

QString CommonUtils::getCurrentWeekString()
{
    return weekdayName(localParts(base::now()).tm_wday + 1);
}

QString CommonUtils::getAstroWithDateInterval(int time)
{
    // 0 is treated as no date.
    if (time == 0)
        return QString();
    static const QString names = QStringLiteral("魔羯水瓶双鱼白羊金牛双子巨蟹狮子处女天秤天蝎射手魔羯");
    static const char boundaryDigits[] = "102123444543";
    const int month = formatted(QStringLiteral("MM"), time).toInt();
    const int day = formatted(QStringLiteral("dd"), time).toInt();
    // The month and day come from formatting the time; a month outside 1 to 12 gives an empty
    // string.
    if (month < 1 || month > 12)
        return QString();
    // Each month's digit plus 19 is the day on which the month's second name begins. The names
    // string holds 13 two-character names, the last repeating the first, so December's later days
    // reach the end. Example: month 3 has digit 2, giving 21; day 10 gives start 4, and day 25
    // gives start 6.
    const int boundary = (boundaryDigits[month - 1] - '0') + 19;
    const int start = day < boundary ? 2 * month - 2 : 2 * month;
    return names.mid(start, 2);
}

QString CommonUtils::getAstroNameWithDateInterval(qint64 time)
{
    const QString sign = getAstroWithDateInterval(int(time));
    // Empty when no sign is found; otherwise the sign with a suffix.
    return sign.isEmpty() ? QString() : sign + QStringLiteral("座");
}

QString CommonUtils::birthdayStringFromDateInterval(qint64 time)
{
    return time == 0 ? QString() : formatted(QStringLiteral("yyyy年MM月dd日"), double(time));
}

QString CommonUtils::countDownDateStringWithCountDownSeconds(int s)
{
    // Integer division and remainders with the sign of s, as in C.
    const int days = s / 86400;
    // The largest nonzero unit picks the format. 90061 gives 1 day, 1 hour, 1 minute and 1 second,
    // shown as "1天01时01分01秒"; 59 gives "59秒".
    const int hours = s % 86400 / 3600;
    const int minutes = s % 3600 / 60;
    const int seconds = s % 60;
    // s is widened to 64 bits before abs, so the smallest int stays defined.
    if (std::abs(qint64(s)) >= 86400)
        return QString::asprintf("%d天%02d时%02d分%02d秒", days, hours, minutes, seconds);
    if (std::abs(s % 86400) >= 3600)
        return QString::asprintf("%02d时%02d分%02d秒", hours, minutes, seconds);
    if (std::abs(s % 3600) >= 60)
        return QString::asprintf("%02d分%02d秒", minutes, seconds);
    return QString::asprintf("%02d秒", seconds);
}

// Numbers and codes -------------------------------------------------------------------------

QString CommonUtils::significanceNumString(qint64 n)
{
    // Numbers below 10000, negatives included, are shown plainly.
    if (n < 10000)
        return QString::number(n);
    if (n < 100000)
        return QString::asprintf("%lld.%02lld万", n / 10000, n % 10000 / 100);
    if (n < 1000000)
        return QString::asprintf("%lld.%lld万", n / 10000, n % 10000 / 1000);
    if (n < 10000000)
        return QString::asprintf("%lld万", n / 10000);
    return QString::asprintf("%lld.%02lld亿", n / 100000000, n % 100000000 / 1000000);
}

QString CommonUtils::discountWithOriginalPrice(float originalPrice, float price)
{
    // An original price of 0.01 or less, or one that is not a number, gives an empty string.
    if (!(originalPrice > 0.01f))
        return QString(QLatin1String(""));
    // The price as a rounded percentage of the original. 85 of 100 gives "8.5折", 80 gives "8折",
    // and exactly 100 gives an empty string; 120 gives "12折".
    const float ratio = std::round(price / originalPrice * 100.0f);
    // A price that is no number, or one beyond any sensible figure, shows no label.
    if (!std::isfinite(ratio) || std::fabs(ratio) > 1e9f)
        return QString(QLatin1String(""));
    const qint64 r = qint64(ratio);
    if (r == 100)
        return QString(QLatin1String(""));
    if (r % 10 == 0)
        return QString::asprintf("%lld折", r / 10);
    return QString::asprintf("%.1f折", double(r) / 10.0);
}

qint64 CommonUtils::wholeYuan(double price)
{
    // Beyond any price a shop sends the figure is held at the edge, so that
    // the conversion to whole numbers stays defined.
    constexpr double kLimit = 1e15;
    if (!std::isfinite(price))
        return 0;
    const qint64 fen = std::llround(std::clamp(price, -kLimit, kLimit) * 100);
    // Halves up: floor((fen + 50) / 100), also below zero.
    const qint64 shifted = fen + 50;
    // Example: 12.49 gives 1249 fen, then 1299, then 12; 12.50 gives 13. -12.50 gives -1200, then
    // -(1299 / 100) = -12, while -12.51 gives -13. NaN and infinities give 0.
    return shifted >= 0 ? shifted / 100 : -((-shifted + 99) / 100);
}

QString CommonUtils::wholeYuanText(double price)
{
    return QStringLiteral("￥%1").arg(wholeYuan(price));
}

QString CommonUtils::getOrderStatusStringWithStatus(int status)
{
    // Only the listed single values are named; any other number, including combinations of them,
    // gives an empty string.
    switch (status) {
    case 1: return QStringLiteral("未付款");
    case 2: return QStringLiteral("已付款");
    case 4: return QStringLiteral("已发货");
    case 8: return QStringLiteral("已收货");
    case 16: return QStringLiteral("已完成");
    case 32: return QStringLiteral("已取消");
    case 64: return QStringLiteral("已退款");
    case 128: return QStringLiteral("已评价");
    default: return QString(QLatin1String(""));
    }
}

QString CommonUtils::getCategoryNameByCategoryId(int categoryId)
{
    switch (categoryId) {
    case 1: return QStringLiteral("衣服");
    case 2: return QStringLiteral("裤子");
    case 3: return QStringLiteral("裙子");
    case 4: return QStringLiteral("鞋子");
    case 5: return QStringLiteral("包包");
    case 6: return QStringLiteral("配饰");
    default: return QStringLiteral("未知");
    }
}

QString CommonUtils::getBloodType(int code)
{
    switch (code) {
    case 1: return QStringLiteral("A");
    case 2: return QStringLiteral("B");
    case 3: return QStringLiteral("AB");
    // Codes other than 1 to 3 all read as O.
    default: return QStringLiteral("O");
    }
}

QVariant CommonUtils::numberSetBit(const QVariant& number, int mask)
{
    // Example: 5 with mask 2 gives 7, and clearing 2 from 7 gives 5; the result holds an int.
    return QVariant(intFromValue(number) | mask);
}

QVariant CommonUtils::numberClearBit(const QVariant& number, int mask)
{
    return QVariant(intFromValue(number) & ~mask);
}

// Colours and link attributes ---------------------------------------------------------------

ui::Color CommonUtils::colorFromNumberHex(quint32 hex)
{
    // Only the low 24 bits are read, as red, green and blue, with alpha 1. 0xFF8000 gives (1,
    // 0.502, 0).
    return ui::Color(((hex >> 16) & 0xFF) / 255.0, ((hex >> 8) & 0xFF) / 255.0, (hex & 0xFF) / 255.0, 1);
}

ui::Color CommonUtils::colorWithHexString(const QString& text)
{
    QString hex = text.trimmed().toUpper();
    // The length test runs before any prefix is removed, so text shorter than six characters is
    // clear, and a prefixed value must leave exactly six characters.
    if (hex.size() < 6)
        return ui::Color::clear();
    if (hex.startsWith(QLatin1String("0X")))
        hex.remove(0, 2);
    if (hex.startsWith(QLatin1Char('#')))
        hex.remove(0, 1);
    if (hex.size() != 6)
        return ui::Color::clear();
    // Each pair is scanned for its leading hexadecimal digits ("5G" reads 5, "G5" 0).
    const auto pair = [&hex](int at) {
        // Example: "#FF8000" reads as 255, 128 and 0.
        int value = 0;
        for (int i = at; i < at + 2; ++i) {
            const char16_t c = hex.at(i).unicode();
            const int digit = c >= u'0' && c <= u'9' ? c - u'0' : c >= u'A' && c <= u'F' ? c - u'A' + 10 : -1;
            if (digit < 0)
                break;
            value = value * 16 + digit;
        }
        return value;
    };
    return ui::Color(pair(0) / 255.0, pair(2) / 255.0, pair(4) / 255.0, 1);
}

quint32 CommonUtils::numberHexFromColor(const ui::Color& color)
{
    if (color.isPattern())
        return 0;
    // Components are clamped to 0..1, then truncated, so 0.5 gives 127; pattern colours give 0.
    const auto component = [](double value) { return quint32(std::clamp(value, 0.0, 1.0) * 255.0) & 0xFF; };
    return component(color.r()) << 16 | component(color.g()) << 8 | component(color.b());
}

std::shared_ptr<ui::ImageView> CommonUtils::getColorViewWithFrame(const ui::Rect& frame, const QVariantList& colorArray)
{
    // Entries that fail isValidDigital are dropped, and repeats are kept once, in first-seen
    // order.
    QList<quint32> distinct;
    for (const QVariant& value : colorArray) {
        if (!isValidDigital(value))
            continue;
        const quint32 hex = quint32(longLongFromValue(value));
        if (!distinct.contains(hex))
            distinct.append(hex);
    }
    return getColorViewWithFrame(frame, distinct);
}

std::shared_ptr<ui::ImageView> CommonUtils::getColorViewWithFrame(const ui::Rect& frame, const QList<quint32>& colorSet)
{
    if (colorSet.isEmpty())
        return nullptr;
    const ui::Size size = frame.size;
    ui::ImageContext context(size, false, device::info().scale);
    QPainter& painter = context.painter();
    // Stripes are equal across the width and follow list order; 100 wide with three colours gives
    // 33.3 each. An empty list gives no view.
    const double stripe = size.width / double(colorSet.size());
    for (qsizetype i = 0; i < colorSet.size(); ++i)
        painter.fillRect(QRectF(stripe * double(i), 0, stripe, size.height), colorFromNumberHex(colorSet.at(i)).toQColor());
    auto view = std::make_shared<ui::ImageView>(frame);
    view->setImage(context.image());
    // The corners are a fifth of the height, and clipping keeps the stripes inside them.
    view->layer().setCornerRadius(size.height / 5);
    view->setClipsToBounds(true);
    view->layer().setBorderWidth(0.5);
    view->layer().setBorderColor(ui::Color::white(0.8));
    return view;
}

LinkTextAttributes CommonUtils::linkAttributesDictionary()
{
    LinkTextAttributes attributes;
    attributes.foregroundColor = ui::Color::rgb255(239, 113, 127);
    attributes.underline = false;
    return attributes;
}

LinkTextAttributes CommonUtils::activeLinkAttributesDictionary()
{
    LinkTextAttributes attributes;
    attributes.foregroundColor = ui::Color::rgb255(250, 250, 250);
    attributes.underline = false;
    attributes.backgroundFillColor = ui::Color::rgb255(239, 113, 127);
    attributes.backgroundCornerRadius = 4.0;
    return attributes;
}

// Like state in lists -------------------------------------------------------------------------

bool CommonUtils::updateCollectStatus(bool collected, qint64 suitId, qint64 userId, const QList<base::ObjectPtr>& suits)
{
    // Only the first suit matching both ids is updated, and the result says whether its state
    // changed. Entries that are not suits are skipped.
    for (const auto& entry : suits) {
        auto* suit = dynamic_cast<QOVASuitData*>(entry.get());
        if (suit && suit->userId == userId && suit->suitId == suitId)
            return applyCollectStatus(*suit, collected);
    }
    return false;
}

bool CommonUtils::updateCollectStatus(bool collected, qint64 suitId, qint64 userId,
                                           const QList<std::shared_ptr<QOVASuitData>>& suits)
{
    // Null entries are skipped; the first suit matching both ids decides the result.
    for (const auto& suit : suits) {
        if (suit && suit->userId == userId && suit->suitId == suitId)
            return applyCollectStatus(*suit, collected);
    }
    return false;
}

bool CommonUtils::updateCollectStatus(bool collected, qint64 goodsId, const QList<base::ObjectPtr>& goods)
{
    for (const auto& entry : goods) {
        auto* item = dynamic_cast<QOVAGoodsData*>(entry.get());
        if (!item)
            return false; // a list of goods ends at the first entry that is none
        if (item->goodsId == goodsId)
            return applyCollectStatus(*item, collected);
    }
    return false;
}

bool CommonUtils::updateCollectStatus(bool collected, qint64 goodsId, const QList<std::shared_ptr<QOVAGoodsData>>& goods)
{
    for (const auto& item : goods) {
        // A null entry ends the search, just as a non-goods entry does in the overload above.
        if (!item)
            return false;
        if (item->goodsId == goodsId)
            return applyCollectStatus(*item, collected);
    }
    return false;
}
