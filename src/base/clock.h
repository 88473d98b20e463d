// base/clock.h: the clocks of a run: the monotonic one that every deadline is taken on, and the local time of day.
#pragma once
#include <cstdint>

namespace corvane::base {

// Milliseconds of the monotonic clock: it never steps back, and its zero means nothing. A deadline taken on it
// stays right when the wall clock is set.
std::int64_t monotonic_ms();

// Hundredths of a second since local midnight (0 to 8639999): what "time(" reports.
std::int32_t hundredths_since_midnight();

} // namespace corvane::base
