// Times from replies shown as dates: a date pattern and a time (the first
// eight bytes, a double), and the app's date helpers on the same time.

#include "core/CommonUtils.h"
#include "core/DateFormatter.h"
#include "core/TimeTransform.h"
#include "tests/fuzz/fuzz_support.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzsupport::setUp();
    if (size < sizeof(double))
        return 0;
    double time = 0;
    std::memcpy(&time, data, sizeof time);
    qint64 whole = 0;
    std::memcpy(&whole, data, sizeof whole);
    const QString pattern = fuzzsupport::text(data + sizeof time, size - sizeof time);

    DateFormatter(pattern).stringFromDate(time);

    const int seconds = int(whole);
    CommonUtils::dateStringFromDateInterval(whole);
    CommonUtils::dateDiffFromNowToInterval(seconds);
    CommonUtils::dateHHMMStringFromDateInterval(seconds);
    CommonUtils::calenderStringFromDateInterval(seconds);
    CommonUtils::dateFullStringFromDateInterval(seconds);
    CommonUtils::getWeekWithDateInterval(seconds);
    CommonUtils::getAstroWithDateInterval(seconds);
    CommonUtils::countDownDateStringWithCountDownSeconds(seconds);
    TimeTransform::tramsFormToNormal(long(whole));
    TimeTransform::transformToIntervalTime(long(whole));
    return 0;
}
