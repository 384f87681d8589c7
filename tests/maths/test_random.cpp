// Random numbers: clock seeding of the platform generator, draws in ranges, sets of distinct
// integers, and the generators with kept state (ran1, ranr, gasdev, random).
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <map>
#include <random>
#include <utility>
#include <set>
#include <vector>

#include "platform/array.hpp"
#include "platform/clock.hpp"
#include "platform/random.hpp"
#include "platform/units.hpp"
#include "support/stops.hpp"
#include "toolbox/maths/random.hpp"

namespace {

using platform::Array;
using platform::ConsoleCapture;
using namespace toolbox_maths;

// A fixed seed of the platform generator, so that the draws of a test repeat.
void seed_platform(std::int32_t base) {
  std::vector<std::int32_t> seed(static_cast<std::size_t>(platform::random_seed_size()));
  for (std::size_t i = 0; i < seed.size(); ++i) seed[i] = base + static_cast<std::int32_t>(i);
  platform::random_seed_put(seed);
}

std::vector<double> draws(int n) {
  std::vector<double> v;
  for (int k = 0; k < n; ++k) v.push_back(platform::random_number());
  return v;
}

// --- clock seeding -------------------------------------------------------------------------

TEST(ClockSeeding, Seed2DependsOnlyOnTheClockReading) {
  // Retry until no millisecond boundary falls between the two clock reads around the call.
  for (int attempt = 0; attempt < 1000; ++attempt) {
    const std::int32_t before = platform::system_clock_ms();
    init_random_seed2();
    const std::int32_t after = platform::system_clock_ms();
    if (before != after) continue;
    const auto first = draws(4);
    // The documented seed: clock + 37·(i - 1).
    std::vector<std::int32_t> seed(static_cast<std::size_t>(platform::random_seed_size()));
    for (std::size_t i = 0; i < seed.size(); ++i) seed[i] = before + 37 * static_cast<std::int32_t>(i);
    platform::random_seed_put(seed);
    EXPECT_EQ(draws(4), first);
    return;
  }
  FAIL() << "the clock never held still";
}

TEST(ClockSeeding, TwoCallsWithinOneMillisecondRepeatTheDraws) {
  for (int attempt = 0; attempt < 1000; ++attempt) {
    const std::int32_t before = platform::system_clock_ms();
    init_random_seed2();
    const auto first = draws(3);
    init_random_seed2();
    const auto second = draws(3);
    if (platform::system_clock_ms() != before) continue;
    EXPECT_EQ(first, second);
    return;
  }
  FAIL() << "the clock never held still";
}

TEST(ClockSeeding, InitRandomSeedIsTheClockMod255) {
  for (int attempt = 0; attempt < 1000; ++attempt) {
    const std::int32_t before = platform::system_clock_ms();
    const int value = init_random_seed();
    if (platform::system_clock_ms() != before) continue;
    EXPECT_EQ(value, before % 255);
    EXPECT_GE(value, 0);
    EXPECT_LT(value, 255);
    return;
  }
  FAIL() << "the clock never held still";
}

// --- draws in ranges -----------------------------------------------------------------------

TEST(Ranges, SpreadAndRan1inc) {
  seed_platform(11);
  for (int k = 0; k < 2000; ++k) {
    const double s = spread(0, -2.5, 4.0);
    EXPECT_GE(s, -2.5);
    EXPECT_LT(s, 4.0);
    const double r = ran1inc();
    EXPECT_GT(r, 0.0);
    EXPECT_LE(r, 1.0);
  }
  EXPECT_EQ(spread(0, 3.0, 3.0), 3.0);
  // spread is (high - low)·u + low on the platform's draw.
  seed_platform(12);
  const double u = platform::random_number();
  seed_platform(12);
  EXPECT_EQ(spread(99, 10.0, 30.0), 20.0 * u + 10.0);
}

TEST(Ranges, IspreadCoversTheRangeOfADie) {
  seed_platform(21);
  std::map<int, int> counts;
  for (int k = 0; k < 6000; ++k) ++counts[ispread(0, 1, 6)];
  ASSERT_EQ(counts.size(), 6u);
  EXPECT_EQ(counts.begin()->first, 1);
  EXPECT_EQ(counts.rbegin()->first, 6);
  for (const auto& [value, count] : counts) EXPECT_GT(count, 800) << value;
}

TEST(Ranges, IspreadIsUniformOnARangeAcrossZero) {
  // v = 7u - 3 lies in [-3, 4) and is rounded down: each of -3..3 comes as often, without the
  // message of a value above mmax.
  seed_platform(31);
  ConsoleCapture console;
  std::map<int, int> counts;
  const int n = 70000;
  for (int k = 0; k < n; ++k) ++counts[ispread(0, -3, 3)];
  ASSERT_EQ(counts.size(), 7u);
  for (int v = -3; v <= 3; ++v) EXPECT_NEAR(counts[v], 1.0 * n / 7, 0.05 * n / 7) << v;
  EXPECT_EQ(console.text(), "");
}

TEST(Ranges, IspreadStaysInRangesOfAnySize) {
  // Ranges beyond the 24 bits of a single-precision value, up to the ends of the integers: every
  // draw in [mmin, mmax], and for a non-negative mmin every value of a short range drawn, without
  // the message of a value above mmax
  struct Case {
    int mmin, mmax;
  };
  constexpr int top = std::numeric_limits<int>::max();
  constexpr int bottom = std::numeric_limits<int>::min();
  // clang-format off
  const Case cases[] = {{16777217, 16777219}, {16777216, 16777216}, {33554431, 33554433},
                        {1 << 30, (1 << 30) + 5}, {top - 2, top}, {top, top},
                        {0, top}, {bottom, top}, {bottom, bottom + 2}, {-16777219, -16777217}};
  // clang-format on
  seed_platform(51);
  for (const Case& c : cases) {
    ConsoleCapture console;
    std::map<int, int> counts;
    for (int k = 0; k < 3000; ++k) ++counts[ispread(0, c.mmin, c.mmax)];
    EXPECT_GE(counts.begin()->first, c.mmin) << c.mmin << ".." << c.mmax;
    EXPECT_LE(counts.rbegin()->first, c.mmax) << c.mmin << ".." << c.mmax;
    if (c.mmin >= 0 && static_cast<std::int64_t>(c.mmax) - c.mmin < 10) {
      EXPECT_EQ(counts.size(), static_cast<std::size_t>(c.mmax - c.mmin + 1)) << c.mmin << ".." << c.mmax;
      EXPECT_EQ(console.text(), "") << c.mmin << ".." << c.mmax;
    }
  }
}

TEST(Ranges, IspreadNeverPassesMmax) {
  seed_platform(41);
  ConsoleCapture console;
  EXPECT_EQ(ispread(0, 5, 3), 3);
  EXPECT_EQ(ispread(0, 4, 3), 3);
  EXPECT_EQ(console.text(),
            " pas de chance, ispread > mmax (cf toolbox_maths)\n"
            " pas de chance, ispread > mmax (cf toolbox_maths)\n");
  EXPECT_EQ(ispread(0, 7, 7), 7);
}

TEST(Ranges, IspreadKeepsADrawNear1WithinRangesFarFromZero) {
  // The first draw after seed_platform(194474) is u = 1 - 3.25e-8: w·u + mmin rounds up to
  // mmax + 1 in double precision for these ranges (spacing 2^-22 .. 2^-23 near 2^29 .. 2^31),
  // while mmin + floor(w·u) is mmax; the last two ranges are held exactly either way
  seed_platform(194474);
  const double u = platform::random_number();
  ASSERT_GT(u, 1.0 - 0x1p-24);
  ASSERT_LT(u, 1.0 - 0x1p-25);
  constexpr int top = std::numeric_limits<int>::max();
  constexpr int bottom = std::numeric_limits<int>::min();
  const std::pair<int, int> ranges[] = {
      {1 << 30, (1 << 30) + 1}, {1 << 30, 1 << 30}, {1 << 29, 1 << 29},       {top - 1, top}, {top, top},
      {bottom, bottom + 1},     {bottom, bottom},   {1 << 24, (1 << 24) + 1}, {0, 1}};
  for (const auto& [mmin, mmax] : ranges) {
    seed_platform(194474);
    ConsoleCapture console;
    EXPECT_EQ(ispread(0, mmin, mmax), mmax) << mmin << ".." << mmax;
    EXPECT_EQ(console.text(), "") << mmin << ".." << mmax;
  }
}

TEST(Ranges, IspreadKeepsTheDrawOfEightSeeds12345) {
  // Seeded with eight 12345s, the 39,930,955th draw is u = 0.99999999158116226
  platform::random_seed_put(std::vector<std::int32_t>(8, 12345));
  for (long k = 1; k < 39930955; ++k) (void)platform::random_number();
  ConsoleCapture console;
  EXPECT_EQ(ispread(0, 1 << 30, (1 << 30) + 1), (1 << 30) + 1);
  EXPECT_EQ(console.text(), "");
}

// --- distinct integers ---------------------------------------------------------------------

TEST(DistinctDraws, AFullRangeIsAPermutation) {
  seed_platform(51);
  Array<int> a("aispread", 9);
  array_ispread(0, 9, 0, 8, a);
  std::vector<int> v(a.begin(), a.end());
  std::sort(v.begin(), v.end());
  EXPECT_EQ(v, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
  // A range below zero is reached whole too.
  array_ispread(0, 9, -4, 4, a);
  v.assign(a.begin(), a.end());
  std::sort(v.begin(), v.end());
  EXPECT_EQ(v, (std::vector<int>{-4, -3, -2, -1, 0, 1, 2, 3, 4}));

  Array<int> few("aispread", 5);
  array_ispread(0, 3, 10, 20, few);
  EXPECT_EQ(few(4), 0);  // beyond n: untouched
  EXPECT_EQ(std::set<int>(few.begin(), few.begin() + 3).size(), 3u);
  for (int k = 1; k <= 3; ++k) EXPECT_TRUE(few(k) >= 10 && few(k) <= 20);
}

TEST(DistinctDraws, ExcludedValuesAreSkipped) {
  seed_platform(61);
  Array<int> x("x", 2);
  x(1) = 2, x(2) = 4;
  for (int repeat = 0; repeat < 20; ++repeat) {
    Array<int> a("aispread", 3);
    array_ispreadx(0, 3, 1, 5, x, 2, a);
    std::vector<int> v(a.begin(), a.end());
    std::sort(v.begin(), v.end());
    EXPECT_EQ(v, (std::vector<int>{1, 3, 5}));
  }
  // A count of zero or less excludes nothing.
  Array<int> all("aispread", 5);
  array_ispreadx(0, 5, 1, 5, x, 0, all);
  std::vector<int> v(all.begin(), all.end());
  std::sort(v.begin(), v.end());
  EXPECT_EQ(v, (std::vector<int>{1, 2, 3, 4, 5}));
  EXPECT_STOP(array_ispreadx(0, 2, 1, 5, x, 3, all), 2, "'x'");
}

TEST(DistinctDraws, AnImpossibleRequestStops) {
  Array<int> a("aispread", 10);
  ConsoleCapture console;
  EXPECT_STOP(array_ispread(0, 7, 1, 6, a), platform::exit_after_message, "");
  EXPECT_STOP(array_ispreadx(0, 4, 0, 2, a, 0, a), platform::exit_after_message, "");
  EXPECT_EQ(console.text(), R"( Problem with the input parameters of "array_ispread"
 n, mmin, mmax :            7           1           6
 Problem with the input parameters of "array_ispreadx"
 n, mmin, mmax :            4           0           2
)");
  EXPECT_STOP(array_ispread(0, 11, 1, 20, a), 2, "'aispread'");
}

TEST(DistinctDraws, ARequestThatCouldNeverBeMetStopsInsteadOfDrawingForEver) {
  Array<int> a("aispread", 10);
  Array<int> x("x", 3);
  x(1) = 2, x(2) = 4, x(3) = 4;  // 1, 3 and 5 are left
  ConsoleCapture console;
  EXPECT_STOP(array_ispreadx(0, 4, 1, 5, x, 3, a), platform::exit_after_message, "");
  EXPECT_EQ(console.text(), R"( Problem with the input parameters of "array_ispreadx"
 n, mmin, mmax :            4           1           5
)");
  // A single negative value is drawn as any other.
  {
    ConsoleCapture inner;
    array_ispread(0, 1, -2, -2, a);
    EXPECT_EQ(a(1), -2);
    EXPECT_EQ(inner.text(), "");
  }
  // The widest range is measured without wrapping round: a few distinct draws from all the integers.
  array_ispread(0, 3, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), a);
  EXPECT_EQ(std::set<int>(a.begin(), a.begin() + 3).size(), 3u);
  array_ispreadx(0, 3, 1, 5, x, 3, a);
  std::vector<int> v(a.begin(), a.begin() + 3);
  std::sort(v.begin(), v.end());
  EXPECT_EQ(v, (std::vector<int>{1, 3, 5}));
}

// --- generators with kept state ------------------------------------------------------------

struct KeptState : testing::Test {
  void SetUp() override { random_detail::reset_kept_state(); }
  void TearDown() override { random_detail::reset_kept_state(); }
};

TEST_F(KeptState, Ran1WithoutSeedOnTheZeroStateGivesZero) {
  for (int k = 0; k < 5; ++k) EXPECT_EQ(ran1(), 0.0);
}

std::vector<double> ran1_sequence(int start, int count) {
  int seed = start;
  std::vector<double> v{ran1(seed)};
  EXPECT_EQ(seed, 1);
  for (int k = 1; k < count; ++k) v.push_back(ran1());
  return v;
}

TEST_F(KeptState, Ran1InitialisesWithASeedAndContinuesWithout) {
  for (int start : {-1, 0, 5, -123456}) {
    random_detail::reset_kept_state();
    const auto a = ran1_sequence(start, 200);
    for (double v : a) {
      EXPECT_GE(v, 0.0);
      EXPECT_LT(v, 1.0);
    }
    EXPECT_GT(std::set<double>(a.begin(), a.end()).size(), 190u) << start;
    // A negative seed initialises again, whatever the state; the same seed repeats the sequence.
    if (start < 0) {
      EXPECT_EQ(ran1_sequence(start, 200), a) << start;
    }
  }
  random_detail::reset_kept_state();
  EXPECT_NE(ran1_sequence(-1, 5), ran1_sequence(-2, 5));
}

TEST_F(KeptState, Ran1WithAPositiveSeedOnceInitialisedContinues) {
  int seed = -1;
  ran1(seed);
  const double next_with_seed = ran1(seed);  // seed is now 1: no initialisation
  random_detail::reset_kept_state();
  seed = -1;
  ran1(seed);
  EXPECT_EQ(ran1(), next_with_seed);
}

TEST_F(KeptState, Ran1WithALargeSeedStopsOnTheSlotIndex) {
  int seed = 100000;
  ConsoleCapture console;
  EXPECT_STOP(ran1(seed), platform::exit_after_message, "");
  EXPECT_EQ(console.text(), "  error in ran1 j=         -74\n");
}

TEST(Random, OneCongruentialStep) {
  int seed = 0;
  EXPECT_EQ(random(seed), static_cast<double>(28411.0f / 134456.0f));
  EXPECT_EQ(seed, 28411);
  EXPECT_EQ(random(seed), static_cast<double>(static_cast<float>((8121 * 28411 + 28411) % 134456) / 134456.0f));
  // 8121 × 1000000 wraps around in 4 bytes; the remainder keeps the sign of the dividend.
  seed = 1000000;
  const double r = random(seed);
  EXPECT_EQ(seed, -58109);
  EXPECT_EQ(r, static_cast<double>(-58109.0f / 134456.0f));
}

// The first draws of the seeds -1 and -12345, by an independent transcription of Knuth's
// subtractive method as published (real arithmetic, MBIG 4000000, MSEED 161803392).
TEST_F(KeptState, RanrRunsOnAfterItsInitialisation) {
  struct Case {
    int seed;
    double draws[6];
  };
  const Case cases[] = {
      {-1, {0.012084, 0.9453395, 0.13097024999999998, 0.2995395, 0.435845, 0.7338137499999999}},
      {-12345, {0.606912, 0.5317295, 0.39106425, 0.1105375, 0.448881, 0.24026175}},
  };
  for (const Case& c : cases) {
    int seed = c.seed;
    EXPECT_EQ(ranr(seed), c.draws[0]);
    EXPECT_EQ(seed, 1);  // initialised: the same variable passed again continues the table
    for (int k = 1; k < 6; ++k) EXPECT_EQ(ranr(seed), c.draws[k]) << c.seed << " draw " << k + 1;
    EXPECT_EQ(seed, 1);
  }
  // A negative seed stored afresh before each call initialises every time.
  int seed = -1;
  EXPECT_EQ(ranr(seed), 0.012084);
  seed = -1;
  EXPECT_EQ(ranr(seed), 0.012084);
}

// Brent's cycle search on the window of the last `window` values of `draw`, compared through a
// rolling hash and then value by value: the number of draws after which the window first comes
// back, or 0 if it does not within `count` draws.
template <class Draw>
long first_repeat(Draw draw, long count, std::size_t window) {
  constexpr std::uint64_t base = 0x100000001b3ULL;
  std::uint64_t base_w = 1;
  for (std::size_t k = 0; k < window; ++k) base_w *= base;
  std::vector<std::uint64_t> ring(window, 0), saved(window, 0), current(window);
  std::uint64_t hash = 0, saved_hash = 0;
  long power = 1, lambda = 0;
  for (long i = 0; i < count; ++i) {
    const std::uint64_t v = draw();
    const std::size_t at = static_cast<std::size_t>(i) % window;
    hash = hash * base + v - ring[at] * base_w;
    ring[at] = v;
    if (i + 1 < static_cast<long>(window)) continue;
    ++lambda;
    if (hash == saved_hash) {
      for (std::size_t k = 0; k < window; ++k) current[k] = ring[(at + 1 + k) % window];
      if (current == saved) return i + 1;
    }
    if (lambda == power) {
      for (std::size_t k = 0; k < window; ++k) saved[k] = ring[(at + 1 + k) % window];
      saved_hash = hash;
      power *= 2;
      lambda = 0;
    }
  }
  return 0;
}

TEST_F(KeptState, RanrAndGasdevDoNotRepeatInTenMillionDraws) {
  // Called the documented way, with one variable: neither sequence comes back to an earlier
  // window of draws (55 values of ranr fix its whole table); other seeds over 100000 draws
  for (int start : {-1, -7, -123456}) {
    const long count = start == -1 ? 10000000 : 100000;
    random_detail::reset_kept_state();
    int seed = start;
    const auto uniform = [&seed] { return static_cast<std::uint64_t>(std::llround(ranr(seed) * 4e6)); };
    EXPECT_EQ(first_repeat(uniform, count, 55), 0) << "ranr from " << start;
    random_detail::reset_kept_state();
    seed = start;
    const auto normal = [&seed] { return std::bit_cast<std::uint64_t>(gasdev(seed)); };
    EXPECT_EQ(first_repeat(normal, count, 16), 0) << "gasdev from " << start;
  }
  // The search finds a cycle where there is one, within a few of its lengths
  long k = 0;
  const long found = first_repeat([&k] { return static_cast<std::uint64_t>(k++ % 509); }, 100000, 16);
  EXPECT_GT(found, 509);
  EXPECT_LE(found, 3 * 509);
}

TEST_F(KeptState, RanrContinuesItsTableWithANonNegativeSeed) {
  int seed = -1;
  std::vector<double> v{ranr(seed)};
  for (int k = 0; k < 300; ++k) {
    int zero = 0;
    v.push_back(ranr(zero));
  }
  for (double d : v) {
    EXPECT_GE(d, 0.0);
    EXPECT_LT(d, 1.0);
  }
  EXPECT_GT(std::set<double>(v.begin(), v.end()).size(), 295u);
  double mean = 0.0;
  for (double d : v) mean += d / static_cast<double>(v.size());
  EXPECT_NEAR(mean, 0.5, 0.06);
  // The first call of a run initialises whatever its seed.
  random_detail::reset_kept_state();
  int positive = 5;
  const double a = ranr(positive);
  random_detail::reset_kept_state();
  int negative = -5;
  EXPECT_EQ(ranr(negative), a);
}

TEST_F(KeptState, GasdevReturnsAPairOverTwoCalls) {
  // The pairs come from consecutive draws of ranr: (u1, u2), then (u3, u4); the deviates of the
  // seed -1 by the same independent transcription as the draws of ranr
  int seed = -1;
  const double g1 = gasdev(seed);
  int other = 12345;
  const double g2 = gasdev(other);
  EXPECT_EQ(other, 12345);  // the kept deviate uses no seed
  const double u1 = 0.012084, u2 = 0.9453395;
  const double f = std::sqrt(-2.0 * std::log(u1));
  EXPECT_EQ(g1, f * std::cos(6.283185307 * u2));
  EXPECT_EQ(g2, f * std::sin(6.283185307 * u2));
  EXPECT_NEAR(g1, 2.798274345443897, 1e-15);
  EXPECT_NEAR(g2, -1.0007031120896712, 1e-15);
  // The third call computes a new pair from the next two draws.
  EXPECT_NEAR(gasdev(seed), -0.6175278584604753, 1e-15);
  EXPECT_NEAR(gasdev(seed), 1.9194346838697969, 1e-15);
}

// Knuth's subtractive method in integers, seeded from |seed| with the remainder of
// MSEED - |seed| taken in [0, MBIG): the reference for ranr (its draws mj·2.5e-7, mj an integer).
class SubtractiveReference {
 public:
  explicit SubtractiveReference(int seed) {
    constexpr std::int64_t mseed = 161803392;
    std::int64_t mj = (mseed - std::llabs(static_cast<long long>(seed))) % mbig;
    if (mj < 0) mj += mbig;
    ma_[55] = mj;
    std::int64_t mk = 1;
    for (int i = 1; i <= 54; ++i) {
      const int ii = (21 * i) % 55;
      ma_[ii] = mk;
      mk = mj - mk;
      if (mk < 0) mk += mbig;
      mj = ma_[ii];
    }
    for (int pass = 1; pass <= 4; ++pass)
      for (int i = 1; i <= 55; ++i) {
        ma_[i] -= ma_[1 + (i + 30) % 55];
        if (ma_[i] < 0) ma_[i] += mbig;
      }
  }
  double next() {
    if (++inext_ == 56) inext_ = 1;
    if (++inextp_ == 56) inextp_ = 1;
    std::int64_t mj = ma_[inext_] - ma_[inextp_];
    if (mj < 0) mj += mbig;
    ma_[inext_] = mj;
    return static_cast<double>(mj) * 2.5e-7;
  }

 private:
  static constexpr std::int64_t mbig = 4000000;
  std::int64_t ma_[56] = {};
  int inext_ = 0;
  int inextp_ = 31;
};

TEST_F(KeptState, RanrStaysInTheUnitIntervalForEverySeed) {
  // The ends of the integers, the seeds around MSEED = 161803392, and 100000 seeds spread over
  // the whole range: 60 draws of each (more than the 55 of the table) in [0, 1) and equal to
  // those of the reference (the seeds up to MSEED in magnitude draw what they always drew)
  constexpr int top = std::numeric_limits<int>::max();
  std::vector<int> seeds = {top,       -top,       top - 1,   -(top - 1), 161803392, -161803392,
                            161803393, -161803393, 161991143, -161991143, 165803392, -165803392,
                            0,         1,          -1,        4000000,    -4000000};
  std::mt19937 gen(161803);
  std::uniform_int_distribution<int> any(-top, top);
  for (int k = 0; k < 100000; ++k) seeds.push_back(any(gen));
  long outside = 0, different = 0;
  int first_bad = 0;
  for (int seed0 : seeds) {
    SubtractiveReference reference(seed0);
    // A negative seed initialises, as its magnitude does at the first call of a run
    int seed = seed0 < 0 ? seed0 : -seed0;
    if (seed0 == 0) random_detail::reset_kept_state();
    bool bad = false;
    for (int k = 1; k <= 60; ++k) {
      const double r = ranr(seed);
      if (!(r >= 0.0 && r < 1.0)) ++outside, bad = true;
      if (r != reference.next()) ++different, bad = true;
    }
    if (bad && first_bad == 0) first_bad = seed0;
  }
  EXPECT_EQ(outside, 0) << "first failing seed " << first_bad;
  EXPECT_EQ(different, 0) << "first failing seed " << first_bad;
  // The most negative integer too draws values in [0, 1)
  int seed = std::numeric_limits<int>::min();
  for (int k = 1; k <= 60; ++k) {
    const double r = ranr(seed);
    ASSERT_TRUE(r >= 0.0 && r < 1.0) << "draw " << k << ": " << r;
  }
}

TEST_F(KeptState, RanrOfTheLargestSeedsStaysInTheUnitIntervalForAMillionDraws) {
  for (int seed0 : {std::numeric_limits<int>::max(), -std::numeric_limits<int>::max()}) {
    random_detail::reset_kept_state();
    int seed = seed0;
    long outside = 0;
    for (long k = 0; k < 1000000; ++k) {
      const double r = ranr(seed);
      if (!(r >= 0.0 && r < 1.0)) ++outside;
    }
    EXPECT_EQ(outside, 0) << seed0;
  }
}

TEST_F(KeptState, GasdevDrawsAgainOnAUniformZero) {
  // Seed -12345: the first draw of the pair of call 3,007,165 is exactly 0. Every deviate is
  // finite, and each is the Box-Muller pair of the reference's draws with a first draw of 0
  // drawn again: the calls before it unchanged, the pair after it from the next two draws
  SubtractiveReference reference(-12345);
  int seed = -12345;
  long zeros = 0;
  for (long call = 1; call <= 3007200; call += 2) {
    double u1 = reference.next();
    if (u1 == 0.0) {
      ++zeros;
      EXPECT_EQ(call, 3007165);
      u1 = reference.next();
    }
    const double u2 = reference.next();
    const double f = std::sqrt(-2.0 * std::log(u1));
    const double g1 = gasdev(seed);
    const double g2 = gasdev(seed);
    ASSERT_TRUE(std::isfinite(g1) && std::isfinite(g2)) << "call " << call;
    ASSERT_EQ(g1, f * std::cos(6.283185307 * u2)) << "call " << call;
    ASSERT_EQ(g2, f * std::sin(6.283185307 * u2)) << "call " << call + 1;
  }
  EXPECT_EQ(zeros, 1);
}

TEST_F(KeptState, GasdevIsFiniteForSeveralSeeds) {
  // 4 million deviates of each (the uniform zero of seed -12345 above is the fixture of a draw of
  // 0, which comes about once in 4 million)
  for (int seed0 : {-1, -7, -123456, -2147483647}) {
    random_detail::reset_kept_state();
    int seed = seed0;
    long infinite = 0;
    for (long k = 0; k < 4000000; ++k)
      if (!std::isfinite(gasdev(seed))) ++infinite;
    EXPECT_EQ(infinite, 0) << seed0;
  }
}

}  // namespace
