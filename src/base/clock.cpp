// base/clock.cpp: the monotonic clock and the local time of day.
#include "base/clock.h"

#include <algorithm>
#include <ctime>

namespace corvane::base {

std::int64_t monotonic_ms() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return std::int64_t{now.tv_sec} * 1000 + now.tv_nsec / 1000000;
}

std::int32_t hundredths_since_midnight() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    // A leap second counts as the last hundredths of its minute, never as a sixty-first second.
    return local.tm_hour * 360000 + local.tm_min * 6000 + std::min(local.tm_sec, 59) * 100 +
           static_cast<std::int32_t>(now.tv_nsec / 10000000);
}

} // namespace corvane::base
