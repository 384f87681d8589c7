// The clock: monotonic nanosecond ticks, and a 4-byte millisecond count for seeding generators.
#pragma once

#include <cstdint>

namespace platform {

struct ClockReading {
  std::int64_t count;  // ticks since an arbitrary origin
  std::int64_t rate;   // ticks per second (10^9)
  std::int64_t max;    // largest count (the largest 8-byte integer)
};

// The 8-byte monotonic clock.
ClockReading system_clock_ticks();
// The 4-byte clock: milliseconds, wrapping within the 4-byte range.
std::int32_t system_clock_ms();

}  // namespace platform
