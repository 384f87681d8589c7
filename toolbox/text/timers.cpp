#include "toolbox/text/timers.hpp"

#include <cmath>
#include <limits>

#include "platform/clock.hpp"
#include "platform/io.hpp"
#include "platform/text.hpp"
#include "platform/units.hpp"
#include "toolbox/text/conversions.hpp"

namespace toolbox_time {

namespace {

// 8-byte differences and sums that wrap as the machine's integers do, without undefined
// behaviour for counts from the far ends of the range.
std::int64_t wrapping_sub(std::int64_t a, std::int64_t b) {
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) - static_cast<std::uint64_t>(b));
}
std::int64_t wrapping_add(std::int64_t a, std::int64_t b) {
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) + static_cast<std::uint64_t>(b));
}

}  // namespace

void mtpsi(std::int64_t& t0, std::int64_t& rate, std::int64_t& tmax) {
  const platform::ClockReading clock = platform::system_clock_ticks();
  rate = clock.rate;
  tmax = clock.max;
  t0 = platform::system_clock_ticks().count;
}

std::int64_t mtpsfi() { return platform::system_clock_ticks().count; }

double mtpsff(std::int64_t ticks, std::int64_t rate) {
  return static_cast<double>(static_cast<float>(ticks) / static_cast<float>(rate));
}

double mtpsf(std::int64_t t0, std::int64_t rate, std::int64_t tmax) {
  const std::int64_t now = mtpsfi();
  std::int64_t d = wrapping_sub(now, t0);
  platform::write_free(platform::stdout_unit, "nb_periodes_final", now);
  platform::write_free(platform::stdout_unit, "mtpsf: nb_periodes ", d);
  if (now < t0) d = wrapping_add(d, tmax);
  const double seconds = mtpsff(d, rate);
  platform::write_free(platform::stdout_unit, "mtpsf", seconds);
  return seconds;
}

void elapsed_time(std::int64_t ticks, double seconds, int unit, std::string_view whichsub) {
  platform::require_min_length(whichsub, 35, "whichsub");
  int hh = 0, mm = 0, ss = 0, tenths = 0;
  toolbox_abc::cv_sss_hhmmss(seconds, hh, mm, ss, tenths);
  platform::write_fmt(unit, R"x(("  ## ",a35,": ",a11, 7x," (",i16,")"))x", whichsub.substr(0, 35),
                      toolbox_abc::car_hhmmss(hh, mm, ss, tenths), ticks);
}

}  // namespace toolbox_time

namespace toolbox_abc {

namespace {

// Truncation toward zero; a value that no 4-byte integer holds (or not a number) gives the
// smallest integer, as the machine's own conversion does, instead of undefined behaviour.
int truncated(double x) {
  if (!(x > -2147483649.0 && x < 2147483648.0)) return std::numeric_limits<int>::min();
  return static_cast<int>(x);
}

}  // namespace

void cv_sss_hhmmss(double sec, int& hh, int& mm, int& ss, int& tenths) {
  hh = truncated(sec / 3600.0);
  const double r = std::fmod(sec, 3600.0);
  mm = truncated(r / 60.0);
  const double r2 = std::fmod(r, 60.0);
  ss = truncated(r2);
  tenths = truncated((r2 - static_cast<double>(static_cast<float>(ss))) * 10.0);
}

std::string car_hhmmss(int hh, int mm, int ss, int t) {
  return i2c(3, hh) + ":" + i2c(2, mm) + ":" + i2c(2, ss) + "." + i2c(1, t);
}

}  // namespace toolbox_abc
