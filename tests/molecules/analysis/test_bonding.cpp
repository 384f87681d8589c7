#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "platform/array.hpp"
#include "platform/units.hpp"
#include "support/stops.hpp"
#include "toolbox/molecules/analysis/bonding.hpp"

namespace {

using platform::Array;
using platform::ConsoleCapture;
using namespace toolbox_molecules;

// The H-H bonding threshold as the rule computes it: (0.64) * 1.3f.
const double hh_threshold = ((32.0 + 32.0) / 100.0) * 1.2999999523162842;

// Atoms on the x axis with their symbols.
struct Line {
  int n;
  Array<std::string> s;
  Array<double> x, y, z;
  Array<int, 2> bound;
  Line(std::initializer_list<std::pair<const char*, double>> atoms)
      : n(static_cast<int>(atoms.size())), s("sym", n), x("xs", n), y("ys", n), z("zs", n), bound("bd", n, n) {
    int i = 0;
    for (const auto& [sym, pos] : atoms) {
      ++i;
      s(i) = sym;
      x(i) = pos;
    }
  }
};

TEST(BondingRule, HydrogenPairsAroundTheThreshold) {
  EXPECT_TRUE(ywarningij(0, "H   ", "H   ", 0.80));
  EXPECT_FALSE(ywarningij(0, "H   ", "H   ", 0.84));
  EXPECT_FALSE(ywarningij(0, "H   ", "H   ", hh_threshold));  // strictly below
  EXPECT_TRUE(ywarningij(0, "h", "H", std::nextafter(hh_threshold, 0.0)));
  // A marked pair is never looked up, even with a symbol the table does not hold
  EXPECT_FALSE(ywarningij(1, "Xx  ", "H   ", 0.1));
  EXPECT_FALSE(ywarningij(-3, "H   ", "H   ", 0.1));
  EXPECT_STOP(ywarningij(0, "Xx  ", "H   ", 0.1), 2, "'covradsb'");
}

TEST(BondingRule, TopologygMarksBondedPairsOfTheBlockOnly) {
  // 1 and 2 bonded, 3 and 4 bonded, 2 and 3 apart; an exact-threshold pair 4-5
  Line m({{"H   ", 0.0}, {"H   ", 0.75}, {"H   ", 5.0}, {"H   ", 5.7}, {"H   ", 5.7 + hh_threshold}});
  m.bound.fill(7);
  for (int i = 1; i <= 5; ++i)
    for (int j = 1; j <= 5; ++j) m.bound(i, j) = (i == j) ? 7 : 0;
  Array<int> natm("nz", 5);
  std::int64_t ticks = 0;
  // Block of atoms 2..4
  topologyg(m.bound, natm, m.s, m.x, m.y, m.z, 1, 3, true, ticks);
  Array<int, 2> expected("ex", 5, 5);
  for (int i = 1; i <= 5; ++i) expected(i, i) = 7;
  expected(3, 4) = expected(4, 3) = 1;
  for (int i = 1; i <= 5; ++i)
    for (int j = 1; j <= 5; ++j) EXPECT_EQ(m.bound(i, j), expected(i, j)) << i << "," << j;
  EXPECT_GE(ticks, 0);

  // The whole set by atomic numbers; a second call changes nothing
  for (int i = 1; i <= 5; ++i) natm(i) = 1;
  topologyg(m.bound, natm, m.s, m.x, m.y, m.z, 0, 5, false, ticks);
  topologyg(m.bound, natm, m.s, m.x, m.y, m.z, 0, 5, false, ticks);
  expected(1, 2) = expected(2, 1) = 1;
  for (int i = 1; i <= 5; ++i)
    for (int j = 1; j <= 5; ++j) EXPECT_EQ(m.bound(i, j), expected(i, j)) << i << "," << j;
}

TEST(BondingRule, TopologygFailures) {
  Line m({{"H   ", 0.0}, {"Qq  ", 3.0}});
  Array<int> natm("natm_caller", 2);
  std::int64_t ticks = 0;
  EXPECT_STOP(topologyg(m.bound, natm, m.s, m.x, m.y, m.z, 0, 2, true, ticks), 2, "'covradsb'");
  natm(1) = 1;
  natm(2) = 122;
  EXPECT_STOP(topologyg(m.bound, natm, m.s, m.x, m.y, m.z, 0, 2, false, ticks), 2, "'covradsb'");
  natm(2) = 121;  // deuterium: accepted by number
  topologyg(m.bound, natm, m.s, m.x, m.y, m.z, 0, 2, false, ticks);
  EXPECT_EQ(m.bound(1, 2), 0);
  EXPECT_STOP(topologyg(m.bound, natm, m.s, m.x, m.y, m.z, -1, 3, false, ticks), 2, "'natm'");
  EXPECT_STOP(topologyg(m.bound, natm, m.s, m.x, m.y, m.z, 0, 3, false, ticks), 2, "'natm'");
}

TEST(BondingRule, YwarningWritesUnmarkedClosePairs) {
  // 1-2 at 0.80 unmarked: warned; 2-3 at 0.5 marked in (3, 2): ignored; 1-3 at 1.3: too far
  Line m({{"H   ", 0.0}, {"H   ", 0.80}, {"H   ", 1.30}});
  m.bound(3, 2) = 1;
  m.bound(1, 2) = 1;  // the upper triangle is not read
  ConsoleCapture cap;
  EXPECT_TRUE(ywarning(m.bound, m.s, m.x, m.y, m.z, 3));
  EXPECT_EQ(cap.text(), "  !! (H       2) - (H       1)  : 0.80(covalent threshold: 0.83)\n");
}

TEST(BondingRule, YwarningShowsFourCharactersOfEachSymbol) {
  // Uranium (170 pm) and cobalt (111 pm): threshold 3.653 A; only the first two characters name
  // the element, the first four are shown, a short symbol is right-aligned
  Line m({{"U", 0.0}, {"Cobalt", 3.5}});
  ConsoleCapture cap;
  EXPECT_TRUE(ywarning(m.bound, m.s, m.x, m.y, m.z, 2));
  EXPECT_EQ(cap.text(), "  !! (Coba    2) - (   U    1)  : 3.50(covalent threshold: 3.65)\n");
}

TEST(BondingRule, YwarningQuietCases) {
  Line m({{"H   ", 0.0}, {"H   ", 3.0}, {"Xx  ", 0.1}});
  ConsoleCapture cap;
  EXPECT_FALSE(ywarning(m.bound, m.s, m.x, m.y, m.z, 0));
  EXPECT_FALSE(ywarning(m.bound, m.s, m.x, m.y, m.z, 1));
  EXPECT_FALSE(ywarning(m.bound, m.s, m.x, m.y, m.z, 2));
  EXPECT_EQ(cap.text(), "");
  // The unknown symbol in an unmarked pair stops the run; marked, it is never looked up
  EXPECT_STOP(ywarning(m.bound, m.s, m.x, m.y, m.z, 3), 2, "'covradsb'");
  m.bound(3, 1) = 1;
  m.bound(3, 2) = 1;
  EXPECT_FALSE(ywarning(m.bound, m.s, m.x, m.y, m.z, 3));
}

TEST(BondingRule, LessCoordinatedAtoms) {
  // 1-2-3 a chain of 1 A steps, 4 alone
  Line m({{"C   ", 0.0}, {"C   ", 1.0}, {"C   ", 2.0}, {"C   ", 10.0}});
  Array<int> table("tl", 4);
  int nlc = -9;
  identify_less_coordinated_atoms(m.x, m.y, m.z, 4, nlc, table, 0, 1.5);
  ASSERT_EQ(nlc, 1);
  EXPECT_EQ(table(1), 4);
  identify_less_coordinated_atoms(m.x, m.y, m.z, 4, nlc, table, 1, 1.5);
  ASSERT_EQ(nlc, 3);
  EXPECT_EQ(table(1), 1);
  EXPECT_EQ(table(2), 3);
  EXPECT_EQ(table(3), 4);
  // The bound is strict: at exactly 1 A the neighbours are not counted
  identify_less_coordinated_atoms(m.x, m.y, m.z, 4, nlc, table, 0, 1.0);
  EXPECT_EQ(nlc, 4);
  // A cut-off of zero or less: every count is -1
  identify_less_coordinated_atoms(m.x, m.y, m.z, 4, nlc, table, -1, 0.0);
  EXPECT_EQ(nlc, 4);
  identify_less_coordinated_atoms(m.x, m.y, m.z, 4, nlc, table, -2, 0.0);
  EXPECT_EQ(nlc, 0);
  identify_less_coordinated_atoms(m.x, m.y, m.z, 0, nlc, table, 5, 3.0);
  EXPECT_EQ(nlc, 0);
  Array<int> small("ts", 2);
  EXPECT_STOP(identify_less_coordinated_atoms(m.x, m.y, m.z, 4, nlc, small, 1, 1.5), 2, "'tablelc'");
}

TEST(BondingRule, TableConnectivity) {
  constexpr int nat = 6, maxc = 4;
  Array<int, 2> top("top", nat, nat);
  // Atom 1 bonded to 2..5; atom 6 to nothing; atom 3 to itself
  for (int j = 2; j <= 5; ++j) top(1, j) = top(j, 1) = 1;
  top(3, 3) = 2;
  Array<int, 2> tab("tab", nat, maxc + 1);
  tab.fill(-5);
  table_connectivity(tab, top, nat, maxc);
  for (int c = 1; c <= 4; ++c) EXPECT_EQ(tab(1, c), c + 1);
  EXPECT_EQ(tab(1, 5), 4);
  EXPECT_EQ(tab(3, 1), 1);
  EXPECT_EQ(tab(3, 2), 3);
  EXPECT_EQ(tab(3, 5), 2);
  EXPECT_EQ(tab(3, 3), -5);  // columns past the count keep what they held
  EXPECT_EQ(tab(6, 5), 0);
  EXPECT_EQ(tab(6, 1), -5);

  // A fifth partner
  top(1, 6) = 1;
  ConsoleCapture cap;
  EXPECT_STOP(table_connectivity(tab, top, nat, maxc), platform::exit_after_message, "");
  EXPECT_EQ(cap.text(),
            " !!! Error in table_connectivity\n"
            " The connectivity of atom            1  exceeds the maximum coordination number (           5"
            "           5 )\n"
            " STOP !!!\n");
}

TEST(BondingRule, TableConnectivityShapes) {
  Array<int, 2> top("top", 2, 2);
  Array<int, 2> tab("tab", 2, 2);
  EXPECT_STOP(table_connectivity(tab, top, 2, -1), 2, "'tabc'");
  EXPECT_STOP(table_connectivity(tab, top, 2, 2), 2, "'tabc'");
  EXPECT_STOP(table_connectivity(tab, top, 3, 1), 2, "'ytopol'");
  table_connectivity(tab, top, 0, 1);
}

}  // namespace
