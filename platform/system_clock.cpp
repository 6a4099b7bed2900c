/*
 * Reads the wall clock as local calendar time and the steady clock as a millisecond count; the
 * second has an arbitrary start, so only differences between its values mean anything.
 */
#include "platform/system_clock.h"

#include <chrono>
#include <ctime>

namespace tess {

LocalTime SystemClock::Now()
{
    const std::time_t now = std::time(nullptr);
    std::tm tm {};
    LocalTime t;
    // A failed conversion returns the default-constructed LocalTime.
    if (!::localtime_r(&now, &tm))
        return t;
    t.year = tm.tm_year + 1900;
    t.month = tm.tm_mon + 1;
    t.day = tm.tm_mday;
    t.hour = tm.tm_hour;
    t.minute = tm.tm_min;
    t.second = tm.tm_sec > 59 ? 59 : tm.tm_sec;  // a leap second reads as :59
    return t;
}

long long SystemClock::SteadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace tess
