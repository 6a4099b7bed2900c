#pragma once

namespace tess {

struct LocalTime {
    int year = 1970;
    int month = 1;   // 1..12
    int day = 1;     // 1..31
    int hour = 0;    // 0..23
    int minute = 0;  // 0..59
    int second = 0;  // 0..59
};

class Clock {
public:
    virtual ~Clock() = default;
    virtual LocalTime Now() = 0;
    // Milliseconds from an arbitrary start that never goes back (setting the clock does not move
    // it): for pauses and other spans of time.
    virtual long long SteadyMs() = 0;
};

}  // namespace tess
