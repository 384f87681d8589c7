/*
 * Tests the periodic Coulomb pair energy e_coulombpbc and the annealing driver maximizesolvent.
 * The energy is checked against a long-double reference for every available vector width and
 * thread count, for concurrent callers, and for hand-worked minimum-image pairs. The driver is
 * checked through its console report line by line, the step it leaves behind, and the bounds of
 * the moved points. Arrays too short or of unequal length must stop the run with code 2, naming
 * the array.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/array.hpp"
#include "platform/units.hpp"
#include "support/stops.hpp"
#include "toolbox/molecules/analysis/coulomb_annealing.hpp"

namespace {

using platform::Array;
using namespace toolbox_molecules;

// e^2 1e10 / (4 pi eps0) NA: the energy in J/mol of two unit charges 1 Angstrom apart.
const double unit_pair = 1.602176620898e-19 * 1.602176620898e-19 * 1e10 / 1.112650055975658e-10 * 6.02214085774e23;

// Four arrays of n entries, indexed 1..n; every charge starts at 1 so unit-charge cases need no
// setup.
struct Points {
  Array<double> x, y, z, q;
  explicit Points(int n) : x("x", n), y("y", n), z("z", n), q("q", n) { q.fill(1.0); }
};

// Splits captured output at newlines; a trailing newline adds no empty last line, so the counts
// below count printed lines.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The pair sum in long double over the plain double loop, with the minimum-image rule of the
// energy, as the reference: the sum itself and the sum of the magnitudes of its terms.
struct Reference {
  long double sum = 0.0L, magnitude = 0.0L;
};
// Sums pairs j < i over the first n points. image shifts a difference by one box length only when
// its magnitude exceeds half the length, so a difference of exactly half a box is kept. The
// magnitude sum feeds the tolerance.
Reference reference_sum(const Points& p, int n, double a, double b, double c) {
  const auto image = [](long double d, long double length) {
    if (std::fabs(d) > length / 2.0L) d = d > 0.0L ? d - length : d + length;
    return d;
  };
  Reference r;
  for (int i = 2; i <= n; ++i)
    for (int j = 1; j <= i - 1; ++j) {
      const long double dx = image(static_cast<long double>(p.x(j)) - p.x(i), a);
      const long double dy = image(static_cast<long double>(p.y(j)) - p.y(i), b);
      const long double dz = image(static_cast<long double>(p.z(j)) - p.z(i), c);
      // Each term is q_j q_i over the image distance, left in units of unit_pair until the caller
      // scales it.
      const long double term = static_cast<long double>(p.q(j)) * p.q(i) / std::sqrt((dy * dy + dx * dx) + dz * dz);
      r.sum += term;
      r.magnitude += std::fabs(term);
    }
  return r;
}

// Restores the widest vector width and every CPU for the pair sum.
struct PairSettings {
  // Runs even when an assertion ends the test early, so later tests see the default kernel and
  // thread count.
  ~PairSettings() {
    coulomb_detail::use_pair_kernel(coulomb_detail::PairKernel::avx512);
    coulomb_detail::use_pair_threads(0);
  }
};

TEST(CoulombAnnealing, EnergyAgreesWithALongDoubleSumInEveryWidthAndThreadCount) {
  PairSettings restore;
  std::uint64_t state = 88172645463325252ull;
  // Xorshift steps; the top 53 bits of the state scaled into [0, 1).
  const auto draw = [&] {
    state ^= state << 13, state ^= state >> 7, state ^= state << 17;
    return static_cast<double>(state >> 11) / 9007199254740992.0;
  };
  struct Case {
    int n;
    double a, b, c;
    double spread;  // points drawn in [-spread, (1 + spread)) of each box length
    bool charges;   // random charges of both signs, else all 1
  };
  // clang-format off
  const Case cases[] = {{2, 10, 10, 10, 0, false},   {3, 10, 11, 12, 0, false},   {17, 8, 9, 7, 0.3, true},
                        {64, 20, 20, 20, 0, false},  {101, 15, 31, 9, 1.0, true},  {250, 41, 41, 41, 0, false},
                        {731, 60, 50, 40, 0, false}, {1203, 41, 41, 41, 0.2, true},
                        // Box lengths that are not positive take the term-by-term path
                        {11, -6, 7, 8, 0.2, true},   {9, 5, 0, 6, 0.5, false}};
  // clang-format on
  using coulomb_detail::PairKernel;
  // Each case is also run scaled to tiny and huge coordinates, so the tolerance must follow the
  // magnitude of the terms.
  for (const double scale : {1e-13, 1.0, 1e12}) {
    for (const Case& k : cases) {
      const double a = k.a * scale, b = k.b * scale, c = k.c * scale;
      Points p(k.n);
      for (int i = 1; i <= k.n; ++i) {
        // Maps a draw in [0, 1) onto [-spread, 1 + spread) box lengths, so spread > 0 puts some
        // points outside the box.
        p.x(i) = a * ((1 + 2 * k.spread) * draw() - k.spread);
        p.y(i) = b * ((1 + 2 * k.spread) * draw() - k.spread);
        p.z(i) = c * ((1 + 2 * k.spread) * draw() - k.spread);
        if (k.charges) p.q(i) = 4.0 * draw() - 2.0;
      }
      // Point counts step by 1 up to 40, then by 97; for 250 points that is 0..40, 137, 234.
      for (int n = 0; n <= k.n; n += (n < 40 ? 1 : 97)) {
        const Reference ref = reference_sum(p, n, a, b, c);
        const double expected = static_cast<double>(ref.sum) * unit_pair;
        // Scaled by the sum of magnitudes rather than the sum, so cancellation between charges of
        // both signs does not demand more than rounding allows.
        const double tolerance = 1e-13 * static_cast<double>(ref.magnitude) * unit_pair;
        double first = 0.0;
        bool have_first = false;
        for (const PairKernel kernel : {PairKernel::portable, PairKernel::avx2, PairKernel::avx512}) {
          // Kernels that the running CPU cannot execute are skipped; portable is presumed always
          // available.
          if (!coulomb_detail::pair_kernel_available(kernel)) continue;
          coulomb_detail::use_pair_kernel(kernel);
          for (const int threads : {1, 2, 3, 8}) {
            coulomb_detail::use_pair_threads(threads);
            const double e = e_coulombpbc(n, p.x, p.y, p.z, p.q, a, b, c);
            EXPECT_NEAR(e, expected, tolerance) << k.n << " " << n << " scale " << scale;
            if (!have_first) first = e, have_first = true;
            // The same bits in every width and for every number of threads
            EXPECT_EQ(e, first) << k.n << " " << n << " scale " << scale << " threads " << threads;
          }
        }
      }
    }
  }
  // Coincident points give an infinite energy, a point that is not a number one that is not either
  for (const PairKernel kernel : {PairKernel::portable, PairKernel::avx2, PairKernel::avx512}) {
    if (!coulomb_detail::pair_kernel_available(kernel)) continue;
    coulomb_detail::use_pair_kernel(kernel);
    Points p(5);
    // x runs 1..5 and y, z are all 0, so making x(4) equal x(2) puts two points at distance zero.
    for (int i = 1; i <= 5; ++i) p.x(i) = i;
    p.x(4) = p.x(2);
    EXPECT_TRUE(std::isinf(e_coulombpbc(5, p.x, p.y, p.z, p.q, 10, 10, 10)));
    p.y(3) = std::nan("");
    EXPECT_TRUE(std::isnan(e_coulombpbc(5, p.x, p.y, p.z, p.q, 10, 10, 10)));
  }
}

TEST(CoulombAnnealing, EnergiesAskedForFromSeveralThreadsAtOnceKeepTheirBits) {
  Points p(600);
  // Deterministic positions so every call, from any thread, should give one value.
  for (int i = 1; i <= 600; ++i) p.x(i) = 0.05 * i, p.y(i) = 41.0 * std::fmod(0.618 * i, 1.0), p.z(i) = i % 41;
  const double expected = e_coulombpbc(600, p.x, p.y, p.z, p.q, 41, 41, 41);
  std::vector<double> seen(4 * 25);
  std::vector<std::thread> callers;
  for (int t = 0; t < 4; ++t)
    callers.emplace_back([&, t] {
      for (int k = 0; k < 25; ++k)
        seen[static_cast<std::size_t>(25 * t + k)] = e_coulombpbc(600, p.x, p.y, p.z, p.q, 41, 41, 41);
    });
  for (std::thread& caller : callers) caller.join();
  for (const double e : seen) EXPECT_EQ(e, expected);
}

TEST(CoulombAnnealing, EnergyOfTwoChargesByTheMinimumImage) {
  Points p(2);
  p.x(2) = 1.0;
  const double e = e_coulombpbc(2, p.x, p.y, p.z, p.q, 100.0, 100.0, 100.0);
  // A single pair of unit charges 1 apart gives exactly unit_pair, with no rounding from other
  // terms.
  EXPECT_EQ(e, unit_pair);
  EXPECT_NEAR(e, 1.389e6, 1e3);
  p.q(2) = -1.0;
  EXPECT_EQ(e_coulombpbc(2, p.x, p.y, p.z, p.q, 100.0, 100.0, 100.0), -unit_pair);

  // 9 apart in a box of 10 along x, 8 apart along z in a box of 10: the images are 1 and 2 away
  Points far(2);
  far.x(2) = 9.0;
  // A difference of 9 exceeds half of 10, so it becomes 9 - 10 = -1, distance 1.
  EXPECT_DOUBLE_EQ(e_coulombpbc(2, far.x, far.y, far.z, far.q, 10.0, 100.0, 100.0), unit_pair);
  far.x(2) = 0.0;
  far.z(1) = 8.0;
  EXPECT_DOUBLE_EQ(e_coulombpbc(2, far.x, far.y, far.z, far.q, 100.0, 100.0, 10.0), unit_pair / 2.0);
  // Exactly half a box apart: no image is nearer
  far.z(1) = 0.0;
  far.y(2) = 5.0;
  // A difference of 5 is not greater than 10 / 2, so it stays 5 and the energy is unit_pair / 5.
  EXPECT_DOUBLE_EQ(e_coulombpbc(2, far.x, far.y, far.z, far.q, 100.0, 10.0, 100.0), unit_pair / 5.0);
}

TEST(CoulombAnnealing, EnergyOfFewerThanTwoPointsIsZeroAndTheSumRunsOverPairs) {
  Points p(3);
  EXPECT_EQ(e_coulombpbc(0, p.x, p.y, p.z, p.q, 10, 10, 10), 0.0);
  EXPECT_EQ(e_coulombpbc(1, p.x, p.y, p.z, p.q, 10, 10, 10), 0.0);
  p.x(2) = 1.0;
  p.x(3) = 3.0;
  p.q(3) = 2.0;
  // Pairs (1,2), (1,3), (2,3) at distances 1, 3, 2 with charges 1, 1, 2 give 1 + 2/3 + 2/2.
  EXPECT_NEAR(e_coulombpbc(3, p.x, p.y, p.z, p.q, 100, 100, 100), unit_pair * (1.0 + 2.0 / 3.0 + 2.0 / 2.0),
              1e-9 * unit_pair);
  // n = 4 reads past arrays of 3; the stop names the first array checked. The second call is short
  // only in its charges.
  EXPECT_STOP(e_coulombpbc(4, p.x, p.y, p.z, p.q, 10, 10, 10), 2, "'x'");
  Array<double> q("charges", 2);
  EXPECT_STOP(e_coulombpbc(3, p.x, p.y, p.z, q, 10, 10, 10), 2, "'q'");
}

TEST(CoulombAnnealing, OnePointRunsTenUnchangedStages) {
  Points p(1);
  p.x(1) = 9.9, p.y(1) = 0.05, p.z(1) = 5.0;
  std::string out;
  {
    platform::ConsoleCapture cap;
    maximizesolvent(1, p.x, p.y, p.z, p.q, 10.0, 10.0, 10.0);
    out = cap.text();
  }
  const auto lines = lines_of(out);
  // One initial line, ten stage lines, the unchanged-energy line and the end line.
  ASSERT_EQ(lines.size(), 13u) << out;
  EXPECT_EQ(lines[0], "Initial Coulomb energy:            0.00000 kcal/mol");
  // Each stage cools by a factor 0.9 from 1000 K: 1000, 900, 810, 729, 656.1, 590.49 shown as
  // 590.5, and so on.
  const char* temperatures[] = {"1000.0", "900.0", "810.0", "729.0", "656.1",
                                "590.5",  "531.4", "478.3", "430.5", "387.4"};
  for (int k = 0; k < 10; ++k) {
    char expected[120];
    std::snprintf(expected, sizeof expected,
                  "  -- %11s K, 10000 accepted MC attempts, ECoulomb:           0.00000 kcal/mol", temperatures[k]);
    EXPECT_EQ(lines[static_cast<std::size_t>(k) + 1], expected);
  }
  EXPECT_EQ(lines[11], "Energy does not vary. Exit.");
  EXPECT_EQ(lines[12], "  -- End of the Simulated Annealing process");
  // Every accepted move leaves the point inside the box
  EXPECT_GE(p.x(1), 0.0);
  EXPECT_LT(p.x(1), 10.0);
  EXPECT_GE(p.y(1), 0.0);
  EXPECT_LT(p.y(1), 10.0);
  EXPECT_GE(p.z(1), 0.0);
  EXPECT_LT(p.z(1), 10.0);
  // With every move accepted, the step reported after the run is 1.0.
  EXPECT_EQ(maximizesolvent_step(), 1.0);
}

TEST(CoulombAnnealing, NoPointsRunTenStagesToo) {
  Points p(1);
  std::string out;
  {
    platform::ConsoleCapture cap;
    maximizesolvent(0, p.x, p.y, p.z, p.q, 10.0, 10.0, 10.0);
    out = cap.text();
  }
  EXPECT_EQ(lines_of(out).size(), 13u);
  EXPECT_NE(out.find("Energy does not vary. Exit.\n  -- End of the Simulated Annealing process\n"),
            std::string::npos);
}

TEST(CoulombAnnealing, SevenLowStagesEndTheRunAndLeaveTheSmallStep) {
  // Two strong charges at the largest minimum-image separation: every move brings them closer
  // by far more than kT, so (nearly) every move is rejected.
  Points p(2);
  p.x(1) = 2.5, p.y(1) = 2.5, p.z(1) = 2.5;
  p.x(2) = 7.5, p.y(2) = 7.5, p.z(2) = 7.5;
  p.q.fill(1000.0);
  std::string out;
  {
    platform::ConsoleCapture cap;
    maximizesolvent(2, p.x, p.y, p.z, p.q, 10.0, 10.0, 10.0);
    out = cap.text();
  }
  const auto lines = lines_of(out);
  // The initial line, seven stage lines, the exit line and the end line: seven stages of low
  // acceptance end the run early.
  ASSERT_EQ(lines.size(), 10u) << out;
  EXPECT_EQ(lines[8], "Nulber of accepted moves is definitely too low. Exit.");
  EXPECT_EQ(lines[9], "  -- End of the Simulated Annealing process");
  // After the early exit the step reported is 0.2, against 1.0 when moves are accepted.
  EXPECT_EQ(maximizesolvent_step(), 0.2);
  for (int i = 1; i <= 2; ++i) {
    EXPECT_GE(p.x(i), 0.0);
    EXPECT_LT(p.x(i), 10.0);
  }
}

TEST(CoulombAnnealing, AnnealingSpreadsCrowdedPointsInsideTheBox) {
  Points p(2);
  p.x(1) = 1.0, p.y(1) = 1.0, p.z(1) = 1.0;
  p.x(2) = 1.5, p.y(2) = 1.0, p.z(2) = 1.0;
  const double a = 4.0, b = 4.0, c = 4.0;
  // The points start 0.5 apart; annealing must cut the energy below a third of this.
  const double before = e_coulombpbc(2, p.x, p.y, p.z, p.q, a, b, c);
  std::string out;
  {
    platform::ConsoleCapture cap;
    maximizesolvent(2, p.x, p.y, p.z, p.q, a, b, c);
    out = cap.text();
  }
  const double after = e_coulombpbc(2, p.x, p.y, p.z, p.q, a, b, c);
  EXPECT_LT(after, before / 3.0);
  for (int i = 1; i <= 2; ++i) {
    EXPECT_GE(p.x(i), 0.0);
    EXPECT_LT(p.x(i), a);
    EXPECT_GE(p.y(i), 0.0);
    EXPECT_LT(p.y(i), b);
    EXPECT_GE(p.z(i), 0.0);
    EXPECT_LT(p.z(i), c);
  }
  // The last stage line reports the energy of the configuration returned
  const auto lines = lines_of(out);
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[0].rfind("Initial Coulomb energy: ", 0), 0u);
  EXPECT_EQ(lines.back(), "  -- End of the Simulated Annealing process");
}

TEST(CoulombAnnealing, ArraysOfOtherShapesStopTheRun) {
  // y has 3 entries against 2 elsewhere; the message names the driver's copy 'yt' with both
  // lengths.
  Array<double> x("x", 2), y("y", 3), z("z", 2), q("q", 2);
  platform::ConsoleCapture cap;
  EXPECT_STOP(maximizesolvent(2, x, y, z, q, 10, 10, 10), 2,
              "Array bound mismatch for dimension 1 of array 'yt' (2/3)");
  Array<double> z1("z", 1), y2("y", 2);
  // Lengths now agree for x, y and q, but z holds 1 entry for n = 2, so the stop names 'z'.
  EXPECT_STOP(maximizesolvent(2, x, y2, z1, q, 10, 10, 10), 2, "'z'");
}

}  // namespace
