/*
 * Both readings come from std::chrono's steady clock. The tick reading is nanoseconds at rate
 * 10^9, capped by the int64 maximum. The millisecond count is taken modulo INT32_MAX to fit 32
 * bits.
 */
#include "platform/clock.hpp"

#include <chrono>
#include <limits>

namespace platform {

ClockReading system_clock_ticks() {
  using namespace std::chrono;
  const auto now = duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
  return {static_cast<std::int64_t>(now), 1'000'000'000, std::numeric_limits<std::int64_t>::max()};
}

std::int32_t system_clock_ms() {
  using namespace std::chrono;
  const auto ms = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
  return static_cast<std::int32_t>(ms % std::numeric_limits<std::int32_t>::max());
}

}  // namespace platform
