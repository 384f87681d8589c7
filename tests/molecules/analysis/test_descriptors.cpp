/*
 * Checks the molecular descriptors against small clusters whose answers can be worked by hand:
 * effective valence electrons per symbol, electron counts, effective coordination numbers, and
 * coordination numbers with their generalised and reference-difference variants. Each test builds
 * 1-based coordinate arrays through Atoms and calls a descriptor inside a scratch directory. It
 * then compares the .dat files written there, and the console report caught by ConsoleCapture,
 * with exact text. EXPECT_STOP cases cover bad arguments, coincident atoms and non-finite
 * coordinates. The largest tests run 50,000 and 2240 atoms and check that long jmol select lists
 * are split.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "platform/array.hpp"
#include "platform/units.hpp"
#include "support/process.hpp"
#include "support/stops.hpp"
#include "toolbox/molecules/analysis/descriptors.hpp"

namespace {

using platform::Array;
using namespace toolbox_molecules;

// Runs a test in a scratch directory, where the descriptor files land.
using InScratch = test_support::InScratchDir;

// Fills 1-based coordinate and symbol arrays from a list of points, so each test can state a
// cluster as plain triples.
struct Atoms {
  Array<double> x, y, z;
  Array<std::string> symbols;
  // Any atom past the end of symb gets four blanks, so every symbol keeps the four-character width
  // that cn_nps and assigneffvale insist on.
  Atoms(const std::vector<std::array<double, 3>>& points, const std::vector<std::string>& symb = {})
      : x("x", static_cast<int>(points.size())), y("y", static_cast<int>(points.size())),
        z("z", static_cast<int>(points.size())), symbols("symbat", static_cast<int>(points.size())) {
    for (std::size_t i = 0; i < points.size(); ++i) {
      // The Array elements are indexed from 1, so point i goes to element i + 1.
      const int k = static_cast<int>(i) + 1;
      x(k) = points[i][0];
      y(k) = points[i][1];
      z(k) = points[i][2];
      symbols(k) = i < symb.size() ? symb[i] : std::string(4, ' ');
    }
  }
  // The atom count is taken from x, which the constructor sizes to the point list.
  int n() const { return static_cast<int>(x.size()); }
};

// Builds the expected jmol colour-scheme line, with each colour bracketed and followed by a blank;
// {"a", "b"} gives "set usercolorscheme [a] [b] \n".
std::string colours_line(const std::vector<std::string>& colours) {
  std::string line = "set usercolorscheme ";
  for (const std::string& c : colours) line += "[" + c + "] ";
  return line + "\n";
}

// Thirteen colours, one for each legend row of the electron count report, from Nel 8 up to Nel 20.
const std::vector<std::string> elcount_scale{"x730213", "x990003", "xc60006", "xF30004", "xF87D6A",
                                             "xFFD0D0", "xFFFFFF", "xD2D6F8", "x7E7AF8", "x0212FF",
                                             "x0003B6", "x000073", "x000000"};
// Thirteen colours, shared by the CN groups, the CNref and gCNref legends and the gCN legend; a CN
// of k is shown with entry k - 1, and any CN above 12 with the last entry.
const std::vector<std::string> cn_scale{"xFFFFFF", "xEDEEF7", "xDBDDEF", "xC9CCE8", "xB7BBE0", "xA5AAD9", "x9399D1",
                                        "x8188C9", "x6F77C2", "x5D66BA", "x4B55B3", "x3944AB", "x2833A4"};

// The table shows that lower, mixed and upper case forms of a symbol give the same value.
TEST(Descriptors, EffectiveValenceElectronsByUpperCasedSymbol) {
  const std::vector<std::pair<std::string, double>> cases{
      {"au  ", 1}, {"Au  ", 1}, {"AU  ", 1}, {"Pr3 ", 2}, {"ag  ", 10}, {"C   ", 4}, {"co  ", 2},
      {"H   ", 1}, {"Ir  ", 7}, {"Os  ", 6}, {"Pd  ", 9}, {"PT  ", 8},  {"rh  ", 8}, {"Ru  ", 7},
  };
  Array<std::string> symbl("symbl", static_cast<int>(cases.size()));
  for (std::size_t i = 0; i < cases.size(); ++i) symbl(static_cast<int>(i) + 1) = cases[i].first;
  Array<double> effvale("effvale", symbl.size());
  std::string out;
  {
    // The block ends the capture before the checks, so only the output of assigneffvale is
    // compared.
    platform::ConsoleCapture cap;
    assigneffvale(symbl, effvale, static_cast<int>(cases.size()));
    out = cap.text();
  }
  // Known symbols print no warning at all.
  EXPECT_EQ(out, "");
  for (std::size_t i = 0; i < cases.size(); ++i)
    EXPECT_EQ(effvale(static_cast<int>(i) + 1), cases[i].second) << cases[i].first;
}

// An unknown symbol prints one warning with its 1-based index and the symbol as given, and leaves
// that element as it was, which the -1.5 fill makes visible.
TEST(Descriptors, UnknownSymbolWarnsAndKeepsTheValue) {
  Array<std::string> symbl("s", 3);
  symbl(1) = "Pt  ", symbl(2) = "Fe  ", symbl(3) = " Pt ";  // a leading blank is no key
  Array<double> effvale("e", 3);
  effvale.fill(-1.5);
  std::string out;
  {
    platform::ConsoleCapture cap;
    assigneffvale(symbl, effvale, 3);
    out = cap.text();
  }
  EXPECT_EQ(out,
            " Warning !! Effective Number of Valence Electrons not defined for atom:            2 Fe  \n"
            " Warning !! Effective Number of Valence Electrons not defined for atom:            3  Pt \n");
  // Only the exact four-character key "Pt  " is matched and set.
  EXPECT_EQ(effvale(1), 8.0);
  EXPECT_EQ(effvale(2), -1.5);
  EXPECT_EQ(effvale(3), -1.5);
}

// Each failure is checked through EXPECT_STOP with the value 2 and a piece of the expected
// message.
TEST(Descriptors, EffectiveValenceArgumentFailures) {
  Array<std::string> symbl("s", 2);
  symbl(1) = "Pt  ", symbl(2) = "Pt";
  Array<double> effvale("e", 2);
  // With n = 1 the short symbol in element 2 still stops, so the four-character check covers the
  // whole array and not just the first n entries.
  EXPECT_STOP(assigneffvale(symbl, effvale, 1), 2, "symbl");
  symbl(2) = "Pt  ";
  // n larger than the symbol array stops with a message naming 'symbl'.
  EXPECT_STOP(assigneffvale(symbl, effvale, 3), 2, "'symbl'");
  Array<double> short_effvale("e", 1);
  // An effvale array shorter than n stops with a message naming it.
  EXPECT_STOP(assigneffvale(symbl, short_effvale, 2), 2, "'effvale'");
}

TEST(Descriptors, ElectronCountFileAndReport) {
  InScratch scratch;
  // Atoms 1 and 2 are 2.5 apart (exactly rmax); atom 3 has no neighbour; atom 4 is a neighbour of
  // atom 2 only (distance 2): atom 2 has two neighbours.
  const Atoms atoms({{0, 0, 0}, {2.5, 0, 0}, {20, 0, 0}, {2.5, 2, 0}});
  Array<double> eff("eff", 4);
  eff(1) = 8, eff(2) = 8, eff(3) = 4, eff(4) = 6;
  Array<double> elcnt("elcnt", 4);
  std::string out;
  {
    platform::ConsoleCapture cap;
    elcount_nps(6, 4, atoms.x, atoms.y, atoms.z, 2.5, eff, elcnt);
    out = cap.text();
  }
  // Each count is the atom's own value plus, for every neighbour within rmax, that neighbour's
  // value divided by the neighbour's own neighbour count: atom 1 gets 8 + 8/2 because atom 2 has
  // two neighbours, so the 2.5 cut-off includes its boundary.
  EXPECT_EQ(elcnt(1), 8.0 + 8.0 / 2.0);
  EXPECT_EQ(elcnt(2), 8.0 + 8.0 / 1.0 + 6.0 / 1.0);
  // Atom 3 has no neighbours and keeps only its own 4; atom 4 is 3.2 from atom 1, beyond rmax, so
  // it sees only atom 2.
  EXPECT_EQ(elcnt(3), 4.0);
  EXPECT_EQ(elcnt(4), 6.0 + 8.0 / 2.0);
  // elcnt.dat holds one value per line in a fixed-width format, in atom order.
  EXPECT_EQ(scratch.dir.read("elcnt.dat"),
            "   12.000000000000000     \n   22.000000000000000     \n   4.0000000000000000     \n"
            "   10.000000000000000     \n");

  // The range and legend run from 8 to 20 even though the counts here span 4 to 22, one legend row
  // per colour of elcount_scale.
  std::string expected = std::string(80, '=') + "\n" +
                         "Electron Count\n"
                         "--------------\n"
                         "Electron Count values written in elcnt.dat\n"
                         "--------------\n"
                         "jmol commands:\n"
                         "--------------\n"
                         "elc=load(\"elcnt.dat\")\n"
                         "select all\n" +
                         colours_line(elcount_scale) +
                         "color atoms variable elc \"user\" range   8.00   20.00\n"
                         "frank off\n"
                         "\n"
                         "Color scale:\n"
                         "Nel:  8.   [x730213]\n"
                         "Nel:  9.   [x990003]\n"
                         "Nel: 10.   [xc60006]\n"
                         "Nel: 11.   [xF30004]\n"
                         "Nel: 12.   [xF87D6A]\n"
                         "Nel: 13.   [xFFD0D0]\n"
                         "Nel: 14.   [xFFFFFF]\n"
                         "Nel: 15.   [xD2D6F8]\n"
                         "Nel: 16.   [x7E7AF8]\n"
                         "Nel: 17.   [x0212FF]\n"
                         "Nel: 18.   [x0003B6]\n"
                         "Nel: 19.   [x000073]\n"
                         "Nel: 20.   [x000000]\n";
  EXPECT_EQ(out, expected);
}

TEST(Descriptors, ElectronCountRoundsTheAtomsOwnValueToSinglePrecision) {
  InScratch scratch;
  const Atoms atoms({{0, 0, 0}, {1, 0, 0}});
  Array<double> eff("eff", 2);
  eff(1) = 0.1, eff(2) = 0.1;
  Array<double> elcnt("elcnt", 2);
  // The capture stays open to the end of the test, so the reports and stops print nothing to the
  // console.
  platform::ConsoleCapture cap;
  elcount_nps(6, 2, atoms.x, atoms.y, atoms.z, 2.0, eff, elcnt);
  // Only the atom's own value goes through single precision; the neighbour's share 0.1/1 stays a
  // double, which is why the sum is not 0.2.
  EXPECT_EQ(elcnt(1), static_cast<double>(0.1f) + 0.1);
  Array<double> short_elcnt("elcnt", 1);
  // An output array shorter than n stops with a message naming 'elcnt'.
  EXPECT_STOP(elcount_nps(6, 2, atoms.x, atoms.y, atoms.z, 2.0, eff, short_elcnt), 2, "'elcnt'");
  // n beyond the coordinate arrays stops in the distance kernel, whose array is named 'xloc'.
  EXPECT_STOP(elcount_nps(6, 3, atoms.x, atoms.y, atoms.z, 2.0, eff, elcnt), 2, "'xloc'");
}

TEST(Descriptors, EffectiveCoordinationNumbers) {
  InScratch scratch;
  // Two atoms alone: ECN 1 each
  const Atoms pair({{0, 0, 0}, {0, 0, 2.7}});
  ecn_nps(0, 2, pair.x, pair.y, pair.z);
  // Each call rewrites ECN.dat, so the later reads see only the latest cluster.
  EXPECT_EQ(scratch.dir.read("ECN.dat"), "   1.0000000000000000     \n   1.0000000000000000     \n");

  // A lone atom: 0
  const Atoms lone({{1, 2, 3}});
  ecn_nps(0, 1, lone.x, lone.y, lone.z);
  EXPECT_EQ(scratch.dir.read("ECN.dat"), "   0.0000000000000000     \n");

  // An equilateral triangle: two equal bonds of weight 1 each
  const Atoms triangle({{0, 0, 0}, {2, 0, 0}, {1, std::sqrt(3.0), 0}});
  ecn_nps(0, 3, triangle.x, triangle.y, triangle.z);
  std::string text = scratch.dir.read("ECN.dat");
  double v1 = 0, v2 = 0, v3 = 0;
  ASSERT_EQ(std::sscanf(text.c_str(), "%lf %lf %lf", &v1, &v2, &v3), 3);
  EXPECT_NEAR(v1, 2.0, 1e-12);
  EXPECT_NEAR(v2, 2.0, 1e-12);
  EXPECT_NEAR(v3, 2.0, 1e-12);
}

TEST(Descriptors, EffectiveCoordinationWithAFarNeighbour) {
  InScratch scratch;
  // Atom 1: neighbours at 2 and 4. The mean bond length l solves
  // l = (2 w(2) + 4 w(4)) / (w(2) + w(4)), w(r) = exp(1 - (r/l)^6); the far atom barely counts.
  const Atoms atoms({{0, 0, 0}, {2, 0, 0}, {-4, 0, 0}});
  // With l near 2 the far weight is about exp(1 - 64), so the ECN is w(2) plus almost nothing.
  ecn_nps(0, 3, atoms.x, atoms.y, atoms.z);
  double e1 = 0;
  ASSERT_EQ(std::sscanf(scratch.dir.read("ECN.dat").c_str(), "%lf", &e1), 1);
  // A self-consistent l slightly above 2 gives an ECN slightly below 1 plus a tiny share of atom 3
  EXPECT_GT(e1, 0.95);
  EXPECT_LT(e1, 1.05);
}

// A 13-atom cuboctahedron (centre and its 12 nearest fcc neighbours, a = 3.92).
std::vector<std::array<double, 3>> cuboctahedron() {
  // Atom 1 is the centre; each of the four sign pairs of (u, v) adds one point in each coordinate
  // plane, 4 x 3 = 12 neighbours at 1.96 * sqrt(2) from it.
  std::vector<std::array<double, 3>> points{{0, 0, 0}};
  for (const double u : {-1.96, 1.96})
    for (const double v : {-1.96, 1.96}) {
      points.push_back({u, v, 0});
      points.push_back({u, 0, v});
      points.push_back({0, u, v});
    }
  return points;
}

TEST(Descriptors, EffectiveCoordinationOfTwoAtomsAtOnePlaceStopsNamingThem) {
  struct Row {
    std::vector<std::array<double, 3>> points;
    std::string message;
  };
  std::vector<std::array<double, 3>> extra = cuboctahedron();
  // extra[1] is (-1.96, -1.96, 0), atom 2, so the copy becomes atom 14 at the same place.
  extra.push_back(extra[1]);  // a 14th atom on atom 2
  std::vector<std::array<double, 3>> later = cuboctahedron();
  // later[9] is (0, 1.96, -1.96); inserted at position 5 it becomes atom 6, and its own copy moves
  // from atom 10 to atom 11.
  later.insert(later.begin() + 5, later[9]);  // atoms 6 and 11 together, 10 atoms after them
  const std::vector<Row> rows{
      {extra,
       "ecn_nps: atoms 2 and 14 are at distance 0 from each other (-1.96 -1.96 0 and -1.96 -1.96 0): the "
       "mean bond length of atom 2 would be 0 and its effective coordination number not a number"},
      {{{1.5, 2, 3}, {1.5, 2, 3}}, "ecn_nps: atoms 1 and 2 are at distance 0 from each other (1.5 2 3 and 1.5 2 3)"},
      {later, "ecn_nps: atoms 6 and 11 are at distance 0"},
      {{{0, 0, 0}, {0, 0, 2}, {0, 0, 2}, {0, 0, 2}}, "ecn_nps: atoms 2 and 3 are at distance 0"},
  };
  for (const Row& row : rows) {
    InScratch scratch;
    const Atoms atoms(row.points);
    // The messages are matched as fragments; the first row shows the full text with the
    // coordinates of both atoms.
    EXPECT_STOP(ecn_nps(0, atoms.n(), atoms.x, atoms.y, atoms.z), 2, row.message);
    EXPECT_FALSE(scratch.dir.exists("ECN.dat"));  // no file of numbers that are not numbers
  }
}

TEST(Descriptors, CoordinatesThatAreNotFiniteStopEveryDescriptor) {
  InScratch scratch;
  // The not-a-number sits in x of atom 2, and each message prints the three coordinates as given.
  const Atoms atoms({{0, 0, 0}, {std::nan(""), 0, 0}, {0, 1, 0}}, {"Pt  ", "Pt  ", "Pt  "});
  Array<double> eff("eff", 3), elcnt("elcnt", 3);
  eff.fill(8.0);
  platform::ConsoleCapture cap;
  EXPECT_STOP(ecn_nps(0, 3, atoms.x, atoms.y, atoms.z), 2, "ecn_nps: the coordinates of atom 2 (nan 0 0)");
  EXPECT_STOP(elcount_nps(6, 3, atoms.x, atoms.y, atoms.z, 2.0, eff, elcnt), 2,
              "elcount_nps: the coordinates of atom 2 (nan 0 0) are not all finite numbers");
  // cn_nps takes rmax, CNmax, CNref and gCNref after the coordinates, then the metal symbol and
  // the symbol array; a reference of 0 means none was given.
  EXPECT_STOP(cn_nps(6, 3, atoms.x, atoms.y, atoms.z, 2.0, 12.0, 0.0, 0.0, "Pt  ", atoms.symbols), 2,
              "cn_nps: the coordinates of atom 2");
}

TEST(Descriptors, FiftyThousandAtomsNeedNoTableOfEveryPair) {
  InScratch scratch;
  // A chain of 50,000 atoms 2.5 apart: an n x n table of neighbours would take 10 GB
  const int n = 50000;
  std::vector<std::array<double, 3>> points;
  for (int k = 0; k < n; ++k) points.push_back({2.5 * k, 0, 0});
  const Atoms atoms(points, std::vector<std::string>(n, "Pt  "));
  Array<double> eff("eff", n), elcnt("elcnt", n);
  eff.fill(8.0);
  platform::ConsoleCapture cap;
  // With rmax 3 and a spacing of 2.5 each atom sees only its nearest neighbours: the two end atoms
  // get CN 1 and all others CN 2.
  cn_nps(6, n, atoms.x, atoms.y, atoms.z, 3.0, 12.0, 0.0, 0.0, "Pt  ", atoms.symbols);
  const std::string cn = scratch.dir.read("CN.dat");
  const std::string two = "           2\n";
  // Each CN.dat line is 11 blanks, one digit and a newline, so the file size is exactly n times
  // that line.
  ASSERT_EQ(cn.size(), n * two.size());
  EXPECT_EQ(cn.substr(0, 2 * two.size()), "           1\n" + two);
  EXPECT_EQ(cn.substr((n - 1) * two.size()), "           1\n");
  elcount_nps(6, n, atoms.x, atoms.y, atoms.z, 3.0, eff, elcnt);
  // Atom 1 gets 8 + 8/2 because atom 2 has two neighbours; atom 2 gets 8 + 8/1 from end atom 1
  // plus 8/2 from atom 3.
  EXPECT_EQ(elcnt(1), 8.0 + 4.0);
  EXPECT_EQ(elcnt(2), 8.0 + 8.0 + 4.0);
  EXPECT_EQ(elcnt(n / 2), 16.0);
  ecn_nps(0, n, atoms.x, atoms.y, atoms.z);
  std::istringstream ecn(scratch.dir.read("ECN.dat"));
  int records = 0;
  // The end atoms have one bond of length l and so an ECN of 1; every inner atom has two equal
  // bonds of weight 1.
  for (double v = 0; ecn >> v; ++records) EXPECT_NEAR(v, records == 0 || records == n - 1 ? 1.0 : 2.0, 1e-6);
  EXPECT_EQ(records, n);
}

TEST(Descriptors, CoordinationNumbersReportWithACnReference) {
  InScratch scratch;
  // Three Pt atoms on a triangle of side 2.7 (CN 2 each), an O atom close to them (no CN), rmax 3
  const Atoms atoms({{0, 0, 0}, {2.7, 0, 0}, {1.35, 2.338268590217984, 0}, {1.35, 0.8, 0}},
                    {"Pt  ", "PT  ", "pt  ", "O   "});
  std::string out;
  {
    platform::ConsoleCapture cap;
    cn_nps(6, 4, atoms.x, atoms.y, atoms.z, 3.0, 12.0, 12.0, 0.0, "Pt  ", atoms.symbols);
    out = cap.text();
  }
  // The three case variants of Pt all match the metal symbol.
  EXPECT_EQ(scratch.dir.read("CN.dat"), "           2\n           2\n           2\n           0\n");
  // CNref.dat holds CN - CNref: 2 - 12 = -10 for each Pt and 0 - 12 = -12 for the O atom.
  EXPECT_EQ(scratch.dir.read("CNref.dat"), "         -10\n         -10\n         -10\n         -12\n");
  // gCN is the sum of the neighbours' CNs divided by CNmax: (2 + 2) / 12 = 0.333...; with gCNref 0
  // no gCNref.dat is written.
  EXPECT_EQ(scratch.dir.read("gCN.dat"),
            "  0.33333333333333331     \n  0.33333333333333331     \n  0.33333333333333331     \n"
            "   0.0000000000000000     \n");
  EXPECT_FALSE(scratch.dir.exists("gCNref.dat"));

  const std::string jmol = "--------------\njmol commands:\n--------------\n";
  // The metal is printed upper-cased; the average CN is (2 + 2 + 2 + 0) / 4 = 1.50 and the average
  // gCN (3 * 1/3 + 0) / 4 = 0.25. Only the CN present among metal atoms gets a group line, and the
  // O atom is selected nowhere. The CNref legend runs from CNref - 1 to CNref + 1 in twelve steps
  // of 1/6, while the gCN legend runs from 1 to 13.
  const std::string expected =
      "Rmax used for CN calculation:  3.00    Metal: PT\n"
      "-----------------------------\n"
      "Standard Coordination numbers\n"
      "-----------------------------\n"
      "CN  2:     3 atoms [xEDEEF7]\n"
      "CN written in CN.dat\n"
      "Average CN:  1.50\n" +
      jmol +
      "select (atomno=[ 1 2 3])\n"
      "color atoms [xEDEEF7]\n"
      "Reference coordination number (CNref): 12\n"
      "(CN - CNref) written in CNref.dat\n" +
      jmol +
      "CN=load(\"CNref.dat\")\n"
      "set isosurfacePropertySmoothing false\n"
      "isosurface s1 vdw resolution 10.0 map variable CN\n"
      "color isosurface range  -1.00    1.00\n" +
      colours_line(cn_scale) +
      "color isosurface \"user\"\n"
      "frank off\n"
      "\n"
      "or\n"
      "CN=load(\"CNref.dat\")\n"
      "select all\n" +
      colours_line(cn_scale) +
      "color atoms variable CN \"user\" range  -1.00    1.00\n"
      "frank off\n"
      "\n"
      "Color scale:\n"
      "CN: 11.00   [xFFFFFF]\n"
      "CN: 11.17   [xEDEEF7]\n"
      "CN: 11.33   [xDBDDEF]\n"
      "CN: 11.50   [xC9CCE8]\n"
      "CN: 11.67   [xB7BBE0]\n"
      "CN: 11.83   [xA5AAD9]\n"
      "CN: 12.00   [x9399D1]\n"
      "CN: 12.17   [x8188C9]\n"
      "CN: 12.33   [x6F77C2]\n"
      "CN: 12.50   [x5D66BA]\n"
      "CN: 12.67   [x4B55B3]\n"
      "CN: 12.83   [x3944AB]\n"
      "CN: 13.00   [x2833A4]\n"
      "\n"
      "--------------------------------\n"
      "Generalized Coordination numbers\n"
      "--------------------------------\n"
      "Maximum coordination number (CNmax): 12\n"
      "gCN written in gCN.dat\n"
      "Average gCN:  0.25\n" +
      jmol +
      "gCN=load(\"gCN.dat\")\n"
      "select all\n" +
      colours_line(cn_scale) +
      "color atoms variable gCN \"user\" range   1.00   13.00\n"
      "frank off\n"
      "\n"
      "Color scale:\n"
      "gCN:  1.00   [xFFFFFF]\n"
      "gCN:  2.00   [xEDEEF7]\n"
      "gCN:  3.00   [xDBDDEF]\n"
      "gCN:  4.00   [xC9CCE8]\n"
      "gCN:  5.00   [xB7BBE0]\n"
      "gCN:  6.00   [xA5AAD9]\n"
      "gCN:  7.00   [x9399D1]\n"
      "gCN:  8.00   [x8188C9]\n"
      "gCN:  9.00   [x6F77C2]\n"
      "gCN: 10.00   [x5D66BA]\n"
      "gCN: 11.00   [x4B55B3]\n"
      "gCN: 12.00   [x3944AB]\n"
      "gCN: 13.00   [x2833A4]\n"
      "No reference coordination value (gCNref) given as input\n"
      "Unable to calculate (gCN-gCNref)\n";
  EXPECT_EQ(out, expected);
}

TEST(Descriptors, CoordinationNumbersWithAGcnReferenceOnly) {
  InScratch scratch;
  const Atoms atoms({{0, 0, 0}, {2.7, 0, 0}}, {"Au  ", "Au  "});
  std::string out;
  {
    platform::ConsoleCapture cap;
    // The metal symbol is longer than four characters and matches on its first four; here 2.0 is
    // CNmax and 7.0 is gCNref.
    cn_nps(6, 2, atoms.x, atoms.y, atoms.z, 3.0, 2.0, 0.0, 7.0, "AU      ", atoms.symbols);
    out = cap.text();
  }
  EXPECT_FALSE(scratch.dir.exists("CNref.dat"));
  // Each Au has one neighbour with CN 1, so gCN = 1 / 2 = 0.5 and gCNref.dat holds 0.5 - 7 = -6.5.
  EXPECT_EQ(scratch.dir.read("gCN.dat"), "  0.50000000000000000     \n  0.50000000000000000     \n");
  EXPECT_EQ(scratch.dir.read("gCNref.dat"), "  -6.5000000000000000     \n  -6.5000000000000000     \n");
  auto has = [&](const std::string& line) { return out.find(line) != std::string::npos; };
  EXPECT_TRUE(has("Metal: AU\n"));
  EXPECT_TRUE(has("CN  1:     2 atoms [xFFFFFF]\nCN written in CN.dat\nAverage CN:  1.00\n"));
  EXPECT_TRUE(has("No reference coordination value (CNref) given as input\nUnable to calculate (CN-CNref)\n"));
  EXPECT_TRUE(has("Maximum coordination number (CNmax):  2\n"));
  EXPECT_TRUE(
      has("Reference coordination number (gCNref):  7.00\n"
          "(generalized CN - gCNref) written in gCNref.dat\n"
          "--------------\njmol commands:\n--------------\n"
          "CN=load(\"gCNref.dat\")\n"));
  // With a gCNref the difference range is -6 to 6, against -1 to 1 with a CNref.
  EXPECT_TRUE(has("color isosurface range  -6.00    6.00\n"));
  EXPECT_TRUE(has("color atoms variable CN \"user\" range  -6.00    6.00\n"));
  std::string legend = "Color scale:\n";
  // The legend rows run from gCNref - 6 = 1 to gCNref + 6 = 13, one per colour of cn_scale.
  for (int k = 1; k <= 13; ++k) {
    char line[40];
    std::snprintf(line, sizeof line, "CN: %5.2f   [%s]\n", static_cast<double>(k), cn_scale[k - 1].c_str());
    legend += line;
  }
  // The legend has to be the very end of the report.
  EXPECT_TRUE(out.size() >= legend.size() && out.compare(out.size() - legend.size(), legend.size(), legend) == 0)
      << out;
}

TEST(Descriptors, CoordinationWithoutReferencesWritesNoDifferenceFiles) {
  InScratch scratch;
  const Atoms atoms({{0, 0, 0}, {2, 0, 0}}, {"Pd  ", "Pd  "});
  std::string out;
  {
    platform::ConsoleCapture cap;
    cn_nps(6, 2, atoms.x, atoms.y, atoms.z, 3.0, 12.0, 0.0, 0.0, "Pd  ", atoms.symbols);
    out = cap.text();
  }
  // With both references 0, only the two files that need no reference are written.
  EXPECT_EQ(scratch.dir.files(), (std::vector<std::string>{"CN.dat", "gCN.dat"}));
  EXPECT_NE(out.find("No reference coordination value (CNref) given as input\nUnable to calculate (CN-CNref)\n"),
            std::string::npos);
  EXPECT_NE(out.find("No reference coordination value (gCNref) given as input\nUnable to calculate (gCN-gCNref)\n"),
            std::string::npos);
}

TEST(Descriptors, MetalSymbolMatchesOnFourCharactersWhateverTheCase) {
  InScratch scratch;
  // Atom 3 (" Pt ") differs in its first four characters, atom 4 is another element
  const Atoms atoms({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}},
                    {"pT  ", "Pt  ", " Pt ", "Pd  ", "PT  "});
  platform::ConsoleCapture cap;
  // Only the first four characters, "pt  ", are compared with each symbol, case aside.
  cn_nps(6, 5, atoms.x, atoms.y, atoms.z, 1.0, 12.0, 0.0, 0.0, "pt   extra", atoms.symbols);
  // 1-2 (1.0), 2-5 (1.0) within rmax; 1-5 is sqrt(2) apart
  EXPECT_EQ(scratch.dir.read("CN.dat"), "           1\n           2\n           0\n           0\n           1\n");
}

TEST(Descriptors, CoordinationGroupsAboveTwelveAndTheSelectLines) {
  InScratch scratch;
  // Fourteen coincident Pt atoms (CN 13 each) and two more with CN 1
  std::vector<std::array<double, 3>> points(14, {0, 0, 0});
  points.push_back({10, 0, 0});
  points.push_back({11, 0, 0});
  const Atoms atoms(points, std::vector<std::string>(16, "Pt  "));
  std::string out;
  {
    platform::ConsoleCapture cap;
    cn_nps(6, 16, atoms.x, atoms.y, atoms.z, 1.0, 12.0, 0.0, 0.0, "Pt  ", atoms.symbols);
    out = cap.text();
  }
  // Groups come in increasing CN order, and any CN above 12 is reported as CN>12 with the last
  // colour.
  EXPECT_NE(out.find("CN  1:     2 atoms [xFFFFFF]\nCN>12:    14 atoms [x2833A4]\n"), std::string::npos) << out;
  // Each index in a select list is preceded by one blank.
  EXPECT_NE(out.find("select (atomno=[ 15 16])\ncolor atoms [xFFFFFF]\n"
                     "select (atomno=[ 1 2 3 4 5 6 7 8 9 10 11 12 13 14])\ncolor atoms [x2833A4]\n"),
            std::string::npos)
      << out;
}

TEST(Descriptors, LongGroupGoesOnWithFurtherSelectLinesWithEveryIndexWhole) {
  InScratch scratch;
  // 2240 atoms in pairs 1 apart, pairs 10 apart: every atom has CN 1, and the list of the group
  // (10093 characters) does not fit one bounded select line
  const int n = 2240;
  std::vector<std::array<double, 3>> points;
  for (int k = 0; k < n / 2; ++k) {
    points.push_back({10.0 * k, 0, 0});
    points.push_back({10.0 * k + 1.0, 0, 0});
  }
  const Atoms atoms(points, std::vector<std::string>(n, "Ag  "));
  std::string out;
  {
    platform::ConsoleCapture cap;
    cn_nps(6, n, atoms.x, atoms.y, atoms.z, 1.0, 12.0, 0.0, 0.0, "Ag  ", atoms.symbols);
    out = cap.text();
  }
  // Every select line is followed by the group's colour, holds at most 10000 characters of
  // indices, and together they name atoms 1..n once each, in order
  std::istringstream lines(out);
  std::vector<int> selected;
  int select_lines = 0;
  const std::string head = "select (atomno=[", tail = "])";
  for (std::string line; std::getline(lines, line);) {
    // Lines that do not start with the select head are skipped.
    if (line.rfind(head, 0) != 0) continue;
    ++select_lines;
    ASSERT_GE(line.size(), head.size() + tail.size());
    const std::string list = line.substr(head.size(), line.size() - head.size() - tail.size());
    EXPECT_LE(list.size(), 10000u);
    std::string next;
    ASSERT_TRUE(std::getline(lines, next));
    // The colour line that follows shows that each part of a split group is coloured on its own.
    EXPECT_EQ(next, "color atoms [xFFFFFF]");
    std::istringstream numbers(list);
    // Reading the list as whole numbers shows that no index is cut across two lines.
    for (int i = 0; numbers >> i;) selected.push_back(i);
  }
  EXPECT_EQ(select_lines, 2);
  ASSERT_EQ(selected.size(), static_cast<std::size_t>(n));
  for (int i = 1; i <= n; ++i) EXPECT_EQ(selected[static_cast<std::size_t>(i - 1)], i);
}

TEST(Descriptors, CoordinationArgumentFailures) {
  InScratch scratch;
  const Atoms atoms({{0, 0, 0}, {1, 0, 0}}, {"Pt  ", "Pt  "});
  platform::ConsoleCapture cap;
  // A three-character metal symbol stops; the message is matched on "mm".
  EXPECT_STOP(cn_nps(6, 2, atoms.x, atoms.y, atoms.z, 1.0, 12.0, 0.0, 0.0, "Pt ", atoms.symbols), 2, "mm");
  Array<std::string> bad("symbat", 2);
  bad(1) = "Pt  ", bad(2) = "Pt";
  // A symbol shorter than four characters stops with a message naming symbat.
  EXPECT_STOP(cn_nps(6, 2, atoms.x, atoms.y, atoms.z, 1.0, 12.0, 0.0, 0.0, "Pt  ", bad), 2, "symbat");
  // n beyond the arrays stops with a message naming 'symbat'.
  EXPECT_STOP(cn_nps(6, 3, atoms.x, atoms.y, atoms.z, 1.0, 12.0, 0.0, 0.0, "Pt  ", atoms.symbols), 2, "'symbat'");
}

}  // namespace
