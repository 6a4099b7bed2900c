#pragma once

#include "platform/clock.h"

namespace tess {

// The machine's local time.
class SystemClock : public Clock {
public:
    LocalTime Now() override;
    long long SteadyMs() override;
};

}  // namespace tess
