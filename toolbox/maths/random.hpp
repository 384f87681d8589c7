// Random numbers. Thin wrappers around the platform's uniform generator (u in [0, 1)), which
// init_random_seed2 reseeds from the millisecond clock; and three generators that keep their own
// state between calls: ran1 (three congruential sequences with a shuffle table), ranr (Knuth's
// subtractive method) with gasdev (Box-Muller normal deviates from ranr), and random (one
// congruential step on the caller's integer). Messages are free-form records on unit 6.
// The arguments marked "not read" stand where callers pass a seed that these routines ignore.
#pragma once

#include <cstdint>

#include "platform/array.hpp"

namespace toolbox_maths {

// The clock's 4-byte millisecond count mod 255; seeds nothing.
int init_random_seed();
// Reseeds the platform generator: seed(i) = clock + 37·(i - 1), i = 1..random_seed_size().
void init_random_seed2();

// (high - low)·u + low.
double spread(int unused, double low, double high);
// 1 - u, in (0, 1].
double ran1inc();
// mmin + floor((mmax + 1 - mmin)·u): for mmin <= mmax an integer in [mmin, mmax], each equally
// likely, over any range of 4-byte integers. For mmax < mmin it writes
// "pas de chance, ispread > mmax (cf toolbox_maths)" and gives mmax.
int ispread(int unused, int mmin, int mmax);
// aispread(1..n) receives n distinct integers of [mmin, mmax], drawn by ispread's rule. A request
// for more values than the range holds writes two records and stops the run.
void array_ispread(int unused, int n, int mmin, int mmax, platform::ArrayView<int> aispread);
// The same, none equal to one of x(1..nx); the excluded values that lie in the range count
// against the values the drawing can reach.
void array_ispreadx(int unused, int n, int mmin, int mmax, platform::ArrayView<const int> x, int nx,
                    platform::ArrayView<int> aispread);

// A value in [0, 1). With iseed (negative, or at the first call) the generator is initialised
// and iseed set to 1; without it the generator continues from its kept state.
double ran1(int& iseed);
double ran1();
// iseed = mod(8121·iseed + 28411, 134456); the result is iseed / 134456 in single precision.
double random(int& iseed);
// A value in [0, 1), for every seed; a negative iseed (or the first call) initialises the table
// and sets iseed to 1, so that the same variable passed again continues the table; a non-negative
// iseed is left as it is.
double ranr(int& iseed);
// A standard normal deviate, always finite, from two successive draws u1, u2 of ranr(iseed) (a u1
// of exactly 0 is drawn again); every second call returns the deviate kept from the call before.
double gasdev(int& iseed);

namespace random_detail {
// Puts the kept state of ran1, ranr and gasdev back to its start-of-run zeros (for tests).
void reset_kept_state();
// From now on init_random_seed2 takes `clock` in place of the millisecond clock, so that a run
// repeats its draws (for tests and benchmarks); clear_fixed_seed_clock gives the clock back.
void fix_seed_clock(std::int32_t clock);
void clear_fixed_seed_clock();
}  // namespace random_detail

}  // namespace toolbox_maths
