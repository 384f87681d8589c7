// Clock-tick timers and elapsed-time read-outs.
//
// Timing convention of the toolbox's timed routines: on entry t0 from mtpsi (its rate and maximum
// unused); on exit the caller's 8-byte tick counter grows by mtpsfi() - t0, without any
// wrap-around correction.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace toolbox_time {

// rate and tmax of the monotonic clock (10^9 ticks per second, the largest 8-byte integer), asked
// first, then t0 = the current count.
void mtpsi(std::int64_t& t0, std::int64_t& rate, std::int64_t& tmax);
// The current count.
std::int64_t mtpsfi();
// ticks / rate computed in single precision, widened: mtpsff(3, 2) is 1.5.
double mtpsff(std::int64_t ticks, std::int64_t rate);
// Seconds since t0, with three free-form lines on unit 6 (the final count, the ticks, the
// seconds); a count below t0 is taken as wrapped once past tmax.
double mtpsf(std::int64_t t0, std::int64_t rate, std::int64_t tmax);

// One read-out line on the unit: "  ## ", the first 35 characters of `whichsub` (at least 35
// given), ": ", the time as hhh:mm:ss.t, seven blanks, " (", the ticks in 16 columns, ")".
void elapsed_time(std::int64_t ticks, double seconds, int unit, std::string_view whichsub);

}  // namespace toolbox_time

namespace toolbox_abc {

// Splits a number of seconds into hours, minutes, seconds and tenths, each truncated toward zero
// (a negative number gives negative parts): 3725.46 gives 1, 2, 5, 4.
void cv_sss_hhmmss(double sec, int& hh, int& mm, int& ss, int& tenths);
// The 11 characters hhh:mm:ss.t: car_hhmmss(1, 2, 5, 4) is "001:02:05.4". A part outside the
// range of its digits (hours above 999, any negative part) shows as asterisks.
std::string car_hhmmss(int hh, int mm, int ss, int t);

}  // namespace toolbox_abc
