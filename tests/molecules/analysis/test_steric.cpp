#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "platform/array.hpp"
#include "support/stops.hpp"
#include "toolbox/molecules/analysis/steric.hpp"

namespace {

using platform::Array;
using namespace toolbox_molecules;

constexpr double kb = 8.617330385998041e-05;

// Carbon atoms (covalent radius 75 pm) on the x axis.
struct Carbons {
  int n;
  Array<double> x, y, z;
  Array<int> numat;
  Array<int, 2> top;
  std::int64_t ticks = 0;
  Carbons(std::initializer_list<double> pos)
      : n(static_cast<int>(pos.size())), x("xc", n), y("yc", n), z("zc", n), numat("nc", n), top("tc", n, n) {
    int i = 0;
    for (double p : pos) x(++i) = p;
    numat.fill(6);
  }
  double score(double s = 1.0) { return fhs(x, y, z, numat, top, n, s, ticks); }
};

TEST(StericScore, PairTermsOfTwoCarbons) {
  struct Case {
    double distance, scale, expected;
  };
  const Case cases[] = {
      {1.5, 1.0, 1.0},
      {3.0, 1.0, 1.0 / 4096.0},
      {3.0, 2.0, 1.0},
      {0.75, 1.0, 4096.0},
  };
  for (const Case& c : cases) {
    Carbons m({0.0, c.distance});
    EXPECT_DOUBLE_EQ(m.score(c.scale), c.expected) << c.distance << " " << c.scale;
  }
  Carbons m({0.0, 1.5});
  m.top(2, 1) = 1;
  EXPECT_TRUE(std::isnan(m.score()));  // no counted pair: 0 / 0
  m.top(2, 1) = 0;
  m.top(1, 2) = 1;  // only the lower triangle is read
  EXPECT_DOUBLE_EQ(m.score(), 1.0);
}

TEST(StericScore, BondedPairsAreLeftOut) {
  // Pairs: (2,1) at 1.5 -> 1, (3,1) at 3.0 -> 1/4096, (3,2) at 1.5 -> 1
  Carbons m({0.0, 1.5, 3.0});
  EXPECT_DOUBLE_EQ(m.score(), (2.0 + 1.0 / 4096.0) / 3.0);
  m.top(3, 2) = 1;
  EXPECT_DOUBLE_EQ(m.score(), (1.0 + 1.0 / 4096.0) / 2.0);
  EXPECT_GE(m.ticks, 0);
}

TEST(StericScore, CoincidentAtoms) {
  Carbons m({0.0, 0.0});
  EXPECT_EQ(m.score(), INFINITY);
  m.top(2, 1) = 1;
  EXPECT_TRUE(std::isnan(m.score()));  // zero weight times an infinite term
}

TEST(StericScore, SelectionScoresEveryPair) {
  Carbons m({0.0, 7.0, 1.5, 0.2});
  m.numat(2) = 1;
  Array<int> sel("sel", 2);
  sel(1) = 3;
  sel(2) = 1;
  const double forward = fhs_select(m.x, m.y, m.z, m.numat, sel, 2, 1.0, m.ticks);
  sel(1) = 1;
  sel(2) = 3;
  EXPECT_EQ(fhs_select(m.x, m.y, m.z, m.numat, sel, 2, 1.0, m.ticks), forward);
  EXPECT_DOUBLE_EQ(forward, 1.0);
  Carbons pair({0.0, 1.5});
  EXPECT_EQ(pair.score(), forward);

  // Three selected atoms with different elements: the mean of the three pair terms, and the
  // same as fhs on the selected atoms copied out in the selection's order
  Array<int> sel3("sel3", 3);
  sel3(1) = 4;
  sel3(2) = 2;
  sel3(3) = 3;
  Carbons copy({0.2, 7.0, 1.5});
  copy.numat(2) = 1;
  EXPECT_DOUBLE_EQ(fhs_select(m.x, m.y, m.z, m.numat, sel3, 3, 1.3, m.ticks), copy.score(1.3));
  EXPECT_TRUE(std::isnan(fhs_select(m.x, m.y, m.z, m.numat, sel3, 1, 1.0, m.ticks)));
}

TEST(StericScore, Failures) {
  Carbons m({0.0, 1.5, 3.0});
  m.numat(3) = 0;
  EXPECT_STOP(m.score(), 2, "'covradsb'");
  m.numat(3) = 122;
  EXPECT_STOP(m.score(), 2, "'covradsb'");
  m.numat(3) = 121;  // deuterium is a row of the table
  EXPECT_TRUE(std::isfinite(m.score()));
  EXPECT_STOP(fhs(m.x, m.y, m.z, m.numat, m.top, 4, 1.0, m.ticks), 2, "'xloc'");
  Array<int, 2> narrow("narrow", 3, 1);
  EXPECT_STOP(fhs(m.x, m.y, m.z, m.numat, narrow, 3, 1.0, m.ticks), 2, "'ytopol'");

  Array<int> sel("sel", 2);
  sel(1) = 1;
  sel(2) = 0;
  EXPECT_STOP(fhs_select(m.x, m.y, m.z, m.numat, sel, 2, 1.0, m.ticks), 2, "'x'");
  sel(2) = 2;
  EXPECT_STOP(fhs_select(m.x, m.y, m.z, m.numat, sel, 3, 1.0, m.ticks), 2, "'selection'");
  Array<int> many("many", 4);
  many.fill(1);
  EXPECT_STOP(fhs_select(m.x, m.y, m.z, m.numat, many, 4, 1.0, m.ticks), 2, "'xsel'");
}

TEST(Metropolis, AcceptanceCases) {
  const double t = 300.0;
  const double one = kb * t;  // an energy step of x = 1
  struct Case {
    double e1, e2, temperature, rnd;
    bool accepted;
  };
  const Case cases[] = {
      {0.0, -1.0, t, 0.999999, true},           // downhill, whatever rnd
      {5.0, 4.0, 0.0, 0.5, true},               // downhill at zero temperature
      {1.0, 1.0, t, 0.9999999999, true},        // level: exp(0) = 1 > rnd
      {1.0, 1.0, 0.0, 0.0, false},              // 0 / 0
      {0.0, 200.0000001 * one, t, 0.0, false},  // beyond 200: not even rnd = 0
      {0.0, 199.0 * one, t, 0.0, true},         // exp(-199) > 0
      {0.0, one, t, std::exp(-1.0) - 1e-12, true},
      {0.0, one, t, std::exp(-1.0) + 1e-12, false},
      {0.0, 1.0, 0.0, 0.0, false},  // uphill at zero temperature: infinite x
  };
  for (const Case& c : cases)
    EXPECT_EQ(metropolis(c.e1, c.e2, c.temperature, c.rnd), c.accepted)
        << c.e1 << " -> " << c.e2 << " at " << c.temperature << " rnd " << c.rnd;
}

}  // namespace
