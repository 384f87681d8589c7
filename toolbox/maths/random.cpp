// Random numbers: wrappers around the platform's uniform generator, and the generators ran1,
// ranr (with gasdev) and random with their kept state. Integer arithmetic is 4-byte and wraps
// around on overflow; mod is the remainder truncated toward zero (the sign of the dividend).
#include "toolbox/maths/random.hpp"

#include <cmath>
#include <cstdint>
#include <set>
#include <span>

#include "platform/array.hpp"
#include "platform/clock.hpp"
#include "platform/io.hpp"
#include "platform/random.hpp"
#include "platform/stop.hpp"
#include "platform/units.hpp"

namespace toolbox_maths {

using platform::Array;
using platform::ArrayView;
using platform::stdout_unit;

namespace {

// 4-byte wrapping arithmetic.
std::int32_t wrap(std::uint32_t v) { return static_cast<std::int32_t>(v); }
std::int32_t add(std::int32_t a, std::int32_t b) {
  return wrap(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}
std::int32_t sub(std::int32_t a, std::int32_t b) {
  return wrap(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}
std::int32_t mul(std::int32_t a, std::int32_t b) {
  return wrap(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b));
}
// a mod m for m > 0, truncated toward zero.
std::int32_t mod(std::int32_t a, std::int32_t m) { return a % m; }

// Kept state of ran1.
struct Ran1State {
  int iff = 0;
  std::int32_t ix1 = 0;
  std::int32_t ix2 = 0;
  std::int32_t ix3 = 0;
  Array<double> r{"r", 97};
  double rm1 = 0.0;
  double rm2 = 0.0;
  int j = 0;
};

// Kept state of ranr.
struct RanrState {
  int iff = 0;
  Array<double> ma{"ma", 55};
  int inext = 0;
  int inextp = 0;
};

// The data block gascom of gasdev: the second deviate of the last pair and its flag.
struct Gascom {
  double gset = 0.0;
  int iset = 0;
};

Ran1State& ran1_state() {
  static Ran1State state;
  return state;
}
RanrState& ranr_state() {
  static RanrState state;
  return state;
}
Gascom& gascom() {
  static Gascom block;
  return block;
}

// The rule of ispread on one draw u: mmin + floor(w·u) with the width w = mmax + 1 - mmin. The
// width is exact in double precision for every pair of 4-byte integers, and w·u < w for u < 1, so
// the offset lies in [0, w - 1] for w > 0; it is added to mmin in integers, where no rounding can
// carry the sum past mmax. Only mmax < mmin gives a value above mmax.
int ispread_draw(int mmin, int mmax) {
  const double u = platform::random_number();
  const double w = (static_cast<double>(mmax) + 1.0) - static_cast<double>(mmin);
  const std::int64_t v = mmin + static_cast<std::int64_t>(std::floor(w * u));
  if (v > mmax) {
    platform::write_free(stdout_unit, "pas de chance, ispread > mmax (cf toolbox_maths)");
    return mmax;
  }
  return static_cast<int>(v);
}

bool among(int m, ArrayView<const int> values, int count) {
  for (int k = 1; k <= count; ++k)
    if (values(k) == m) return true;
  return false;
}

// The number of distinct values that the drawing can reach: the range less the excluded values
// that lie in it. Asking for more values than that would draw for ever; it is refused like a
// request larger than the range.
std::int64_t reachable_values(int mmin, int mmax, ArrayView<const int> x, int nx) {
  const std::int64_t count = static_cast<std::int64_t>(mmax) - mmin + 1;
  if (count <= 0) return 0;
  std::set<int> excluded;
  for (int k = 1; k <= nx; ++k)
    if (x(k) >= mmin && x(k) <= mmax) excluded.insert(x(k));
  return count - static_cast<std::int64_t>(excluded.size());
}

// Distinct draws into aispread(1..n), none among x(1..nx).
void distinct_draws(const char* name, int n, int mmin, int mmax, ArrayView<const int> x, int nx,
                    ArrayView<int> aispread) {
  const std::int64_t range = static_cast<std::int64_t>(mmax) - mmin + 1;  // no wrap for the widest ranges
  if (n > range || (n > 0 && n > reachable_values(mmin, mmax, x, nx))) {
    platform::write_free(stdout_unit, "Problem with the input parameters of ", name);
    platform::write_free(stdout_unit, "n, mmin, mmax : ", n, mmin, mmax);
    platform::program_stop();
  }
  const ArrayView<const int> drawn = aispread;
  for (int i = 1; i <= n; ++i) {
    int m = ispread_draw(mmin, mmax);
    while (among(m, drawn, i - 1) || among(m, x, nx)) m = ispread_draw(mmin, mmax);
    aispread(i) = m;
  }
}

// The three congruential sequences of ran1.
std::int32_t s1(std::int32_t s) { return mod(add(mul(7141, s), 54773), 259200); }
std::int32_t s2(std::int32_t s) { return mod(add(mul(8121, s), 28411), 134456); }
std::int32_t s3(std::int32_t s) { return mod(add(mul(4561, s), 51349), 243000); }

// One draw of ran1 from its state, initialised or not.
double ran1_draw(Ran1State& st) {
  st.ix1 = s1(st.ix1);
  st.ix2 = s2(st.ix2);
  st.ix3 = s3(st.ix3);
  st.j = 1 + (97 * st.ix3) / 243000;
  if (st.j > 97 || st.j < 1) {
    platform::write_free(stdout_unit, " error in ran1 j=", st.j);
    platform::program_stop();
  }
  const double result = st.r(st.j);
  st.r(st.j) = (static_cast<double>(st.ix1) + static_cast<double>(st.ix2) * st.rm2) * st.rm1;
  return result;
}

}  // namespace

int init_random_seed() { return mod(platform::system_clock_ms(), 255); }

namespace {
bool seed_clock_fixed = false;
std::int32_t fixed_seed_clock = 0;
}  // namespace

void init_random_seed2() {
  const int n = platform::random_seed_size();
  const std::int32_t clock = seed_clock_fixed ? fixed_seed_clock : platform::system_clock_ms();
  Array<std::int32_t> seed("seed", n);
  for (int i = 1; i <= n; ++i) seed(i) = add(clock, mul(37, i - 1));
  platform::random_seed_put(std::span<const std::int32_t>(seed.data(), static_cast<std::size_t>(seed.size())));
}

double spread(int /*unused*/, double low, double high) { return (high - low) * platform::random_number() + low; }

double ran1inc() { return 1.0 - platform::random_number(); }

int ispread(int /*unused*/, int mmin, int mmax) { return ispread_draw(mmin, mmax); }

void array_ispread(int /*unused*/, int n, int mmin, int mmax, ArrayView<int> aispread) {
  distinct_draws("\"array_ispread\"", n, mmin, mmax, ArrayView<const int>(), 0, aispread);
}

void array_ispreadx(int /*unused*/, int n, int mmin, int mmax, ArrayView<const int> x, int nx,
                    ArrayView<int> aispread) {
  distinct_draws("\"array_ispreadx\"", n, mmin, mmax, x, nx, aispread);
}

// Method: three linear congruential sequences (Numerical Recipes, first edition, RAN1): the first
// two fill a shuffle table of 97 values, the third picks the slot to return and refill.
double ran1(int& iseed) {
  Ran1State& st = ran1_state();
  if (iseed < 0 || st.iff == 0) {
    // Initialisation: seed the sequences and fill the table.
    st.iff = 1;
    st.rm1 = 1.0 / 259200.0;
    st.rm2 = 1.0 / 134456.0;
    st.ix1 = mod(sub(54773, iseed), 259200);
    st.ix1 = s1(st.ix1);
    st.ix2 = mod(st.ix1, 134456);
    st.ix1 = s1(st.ix1);
    st.ix3 = mod(st.ix1, 243000);
    for (int k = 1; k <= 97; ++k) {
      st.ix1 = s1(st.ix1);
      st.ix2 = s2(st.ix2);
      st.r(k) = (static_cast<double>(st.ix1) + static_cast<double>(st.ix2) * st.rm2) * st.rm1;
    }
    iseed = 1;
  }
  return ran1_draw(st);
}

double ran1() { return ran1_draw(ran1_state()); }

double random(int& iseed) {
  iseed = mod(add(mul(8121, iseed), 28411), 134456);
  return static_cast<double>(static_cast<float>(iseed) / 134456.0f);
}

// Method: Knuth's subtractive generator in real arithmetic (Numerical Recipes, RAN3), lags 55
// and 24 (cursors 31 apart).
double ranr(int& iseed) {
  constexpr double mbig = 4000000.0;
  constexpr double mseed = 161803392.0;
  constexpr double fac = 2.5e-7;
  RanrState& st = ranr_state();
  if (iseed < 0 || st.iff == 0) {
    // Initialisation: ma(55) from the seed, the others spread through the table in steps of 21.
    st.iff = 1;
    const std::int32_t seed_abs = iseed < 0 ? sub(0, iseed) : iseed;
    // The seed's magnitude beyond MSEED leaves a negative remainder, brought into [0, MBIG).
    double mj = std::fmod(mseed - static_cast<double>(seed_abs), mbig);
    if (mj < 0.0) mj = mj + mbig;
    st.ma(55) = mj;
    double mk = 1.0;
    for (int i = 1; i <= 54; ++i) {
      const int ii = (21 * i) % 55;
      st.ma(ii) = mk;
      mk = mj - mk;
      if (mk < 0.0) mk = mk + mbig;
      mj = st.ma(ii);
    }
    // Warming up: four passes over the table.
    for (int pass = 1; pass <= 4; ++pass) {
      for (int i = 1; i <= 55; ++i) {
        st.ma(i) = st.ma(i) - st.ma(1 + (i + 30) % 55);
        if (st.ma(i) < 0.0) st.ma(i) = st.ma(i) + mbig;
      }
    }
    st.inext = 0;
    st.inextp = 31;
    // The same variable passed again continues the table.
    iseed = 1;
  }

  // One step of the subtractive recurrence.
  st.inext = st.inext + 1;
  if (st.inext == 56) st.inext = 1;
  st.inextp = st.inextp + 1;
  if (st.inextp == 56) st.inextp = 1;
  double mj = st.ma(st.inext) - st.ma(st.inextp);
  if (mj < 0.0) mj = mj + mbig;
  st.ma(st.inext) = mj;
  return mj * fac;
}

// Method: the Box-Muller transform in its trigonometric form; the pair's second deviate is kept
// for the next call.
double gasdev(int& iseed) {
  Gascom& g = gascom();
  if (g.iset == 1) {
    g.iset = 0;
    return g.gset;
  }
  // A first draw of exactly 0 (whose logarithm is -inf) is drawn again.
  double u1 = ranr(iseed);
  while (u1 == 0.0) u1 = ranr(iseed);
  const double f = std::sqrt(-2.0 * std::log(u1));
  const double u2 = ranr(iseed);
  const double theta = 6.283185307 * u2;
  g.gset = f * std::sin(theta);
  g.iset = 1;
  return f * std::cos(theta);
}

namespace random_detail {

void fix_seed_clock(std::int32_t clock) {
  seed_clock_fixed = true;
  fixed_seed_clock = clock;
}

void clear_fixed_seed_clock() { seed_clock_fixed = false; }

void reset_kept_state() {
  Ran1State& r1 = ran1_state();
  r1.iff = 0;
  r1.ix1 = r1.ix2 = r1.ix3 = 0;
  r1.r.fill(0.0);
  r1.rm1 = r1.rm2 = 0.0;
  r1.j = 0;
  RanrState& rr = ranr_state();
  rr.iff = 0;
  rr.ma.fill(0.0);
  rr.inext = rr.inextp = 0;
  gascom() = Gascom{};
}

}  // namespace random_detail

}  // namespace toolbox_maths
