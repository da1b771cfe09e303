/*
 * Reads real wall-clock time from Qt as fractional seconds since 1970.
 */
#include "platform/base/clock.h"

#include <QDateTime>

namespace base {

double SystemClock::now() const
{
    return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
}

} // namespace base
