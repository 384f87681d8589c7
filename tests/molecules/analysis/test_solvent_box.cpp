/*
 * Tests the building of a solvent box: solventgeneration centres a template molecule on its centre
 * of mass, reports the probe radius, volumes, maximum count and density, then either stops when
 * the copies cannot fit or fills the copy arrays and writes solvent1.POSCAR with atoms grouped by
 * symbol. put1solventinthebox, which places one rigid copy with its centre in the box, is tested
 * on its own. A final test fixes the seed clock and checks the Coulomb annealing report and every
 * coordinate number for number. Tests that write files run inside a scratch directory.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/array.hpp"
#include "platform/units.hpp"
#include "support/process.hpp"
#include "support/stops.hpp"
#include "toolbox/maths/random.hpp"
#include "toolbox/molecules/analysis/coulomb_annealing.hpp"
#include "toolbox/molecules/analysis/solvent_box.hpp"

namespace {

using platform::Array;
using namespace toolbox_molecules;

using InScratch = test_support::InScratchDir;

// getline adds no empty last line for a trailing newline, so the line counts checked below are the
// lines actually written.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// A solvent molecule and room for nsolv copies of it.
struct Solvent {
  // The template as given; solventgeneration rewrites it in place, centred on its centre of mass.
  Array<double> xs, ys, zs;
  Array<std::string> symbols;
  // Room for atoms × nsolv copied atoms. These array names appear in the stop messages when sizes
  // disagree.
  Array<double> xsd, ysd, zsd;
  Array<std::string> symbolsd;
  // Starts at -1, a value no successful run leaves; afterwards it is atoms × copies, such as 6 for
  // two waters.
  int ntotal = -1;
  Solvent(const std::vector<std::string>& symb, const std::vector<std::array<double, 3>>& at, int nsolv)
      : xs("xs", size(symb)), ys("ys", size(symb)), zs("zs", size(symb)), symbols("tsymbats", size(symb)),
        xsd("xsd", size(symb) * nsolv), ysd("ysd", size(symb) * nsolv), zsd("zsd", size(symb) * nsolv),
        symbolsd("tsymbatsd", size(symb) * nsolv) {
    // Arrays are 1-based, so atom i comes from vector index i - 1.
    for (int i = 1; i <= size(symb); ++i) {
      symbols(i) = symb[static_cast<std::size_t>(i - 1)];
      xs(i) = at[static_cast<std::size_t>(i - 1)][0];
      ys(i) = at[static_cast<std::size_t>(i - 1)][1];
      zs(i) = at[static_cast<std::size_t>(i - 1)][2];
    }
    // Copy symbols start as four blanks, the width of the symbol fields used throughout, such as
    // "O   ".
    for (std::string& s : symbolsd) s = "    ";
  }
  static int size(const std::vector<std::string>& v) { return static_cast<int>(v.size()); }
  // The atom count passed is the template's size, so asking for more copies than the constructor's
  // nsolv overruns the copy arrays and stops, naming 'xsd'. 60 is the width of the report's rules.
  void generate(int nsolv, double a, double b, double c) {
    solventgeneration(60, 6, xs, ys, zs, symbols, static_cast<int>(xs.size()), nsolv, xsd, ysd, zsd, symbolsd,
                      ntotal, a, b, c);
  }
};

// Only an exact whole line matches, so a number formatted at another width or precision fails.
bool contains_line(const std::string& out, const std::string& line) {
  for (const std::string& l : lines_of(out))
    if (l == line) return true;
  return false;
}

// Box 10 × 12 × 14 = 1680 A3; one O atom gives R = 1.3 + 0.5 × (1.52 + 1.52) = 2.82 and 4/3 pi R^3
// = 93.9 A3, so 1680 / 93.9 = 17.9 is reported as 17.
TEST(SolventBox, OneOxygenAtomInABox) {
  InScratch scratch;
  Solvent s({"O   "}, {{3.0, -2.0, 1.0}}, 1);
  std::string out;
  {
    platform::ConsoleCapture cap;
    s.generate(1, 10.0, 12.0, 14.0);
    out = cap.text();
  }
  EXPECT_EQ(s.ntotal, 1);
  // The molecule comes back centred on its centre of mass
  EXPECT_EQ(s.xs(1), 0.0);
  EXPECT_EQ(s.ys(1), 0.0);
  EXPECT_EQ(s.zs(1), 0.0);
  // The copy sits inside the box (one atom: its centre)
  EXPECT_GE(s.xsd(1), 0.0);
  EXPECT_LT(s.xsd(1), 10.0);
  EXPECT_GE(s.ysd(1), 0.0);
  EXPECT_LT(s.ysd(1), 12.0);
  EXPECT_GE(s.zsd(1), 0.0);
  EXPECT_LT(s.zsd(1), 14.0);
  EXPECT_EQ(s.symbolsd(1), "O   ");

  const std::string rule(60, '-');
  const auto lines = lines_of(out);
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], rule);
  // A title longer than the width is written without leading blanks
  EXPECT_EQ(lines[1], "Generation of solvent molecules in a box  10.00A x  12.00A x  14.00A");
  EXPECT_EQ(lines[2], rule);
  EXPECT_EQ(lines.back(), rule);
  EXPECT_TRUE(contains_line(out, "Solvent radius (hard sphere model) w Rvdw & Probe radius:    2.8 A")) << out;
  EXPECT_TRUE(contains_line(out, "Volume of the box:        1680.0 A3"));
  EXPECT_TRUE(contains_line(out, "Volume occupied by one solvent molecules:          93.9 A3"));
  EXPECT_TRUE(contains_line(out, "Maxium number of solvent molecules that can occupy the current box:   17"));
  // 15.9994 g/mol in 1680 A3
  char density[80];
  // The atomic weight is taken at single precision, then divided by the box volume in litres (1 A3
  // = 1e-27 L) times Avogadro's number, giving g/L.
  std::snprintf(density, sizeof density, "Volumetric mass density: %13.2f g/L",
                static_cast<double>(15.9994f) / (1680.0 * 1e-27 * 6.02214085774e23));
  EXPECT_TRUE(contains_line(out, density)) << out;

  const auto poscar = lines_of(scratch.dir.read("solvent1.POSCAR"));
  // Title, scale, three cell vectors, symbols, counts, "Cartesian" and one coordinate line: 9
  // lines.
  ASSERT_EQ(poscar.size(), 9u);
  EXPECT_EQ(poscar[0], " Generation of solvent molecules in a box  10.00A x  12.00A x  14.00A");
  EXPECT_EQ(poscar[1], "  1.00");
  EXPECT_EQ(poscar[2], "      10.00000000       0.00000000       0.00000000");
  EXPECT_EQ(poscar[3], "       0.00000000      12.00000000       0.00000000");
  EXPECT_EQ(poscar[4], "       0.00000000       0.00000000      14.00000000");
  EXPECT_EQ(poscar[5], "    O   ");
  EXPECT_EQ(poscar[6], "       1");
  EXPECT_EQ(poscar[7], "Cartesian");
  char atom[100];
  // Each coordinate sits in a 19-wide field with 10 decimals after two blanks.
  std::snprintf(atom, sizeof atom, "  %19.10f  %19.10f  %19.10f", s.xsd(1), s.ysd(1), s.zsd(1));
  EXPECT_EQ(poscar[8], atom);
}

// H at the origin and O 1 A away: the farthest pair spans 1 + 1.09 + 1.52 = 3.61 A with both van
// der Waals radii, so R = 1.3 + 3.61 / 2 = 3.105, printed as 3.1.
TEST(SolventBox, RadiusIncludesTheVanDerWaalsRadiiOfTheFarthestPair) {
  InScratch scratch;
  Solvent s({"H   ", "O   "}, {{0, 0, 0}, {1, 0, 0}}, 1);
  std::string out;
  {
    platform::ConsoleCapture cap;
    s.generate(1, 10.0, 10.0, 10.0);
    out = cap.text();
  }
  // rmax = 1 + 1.09 + 1.52 = 3.61, R = 3.105
  EXPECT_TRUE(contains_line(out, "Solvent radius (hard sphere model) w Rvdw & Probe radius:    3.1 A")) << out;
  char volume[80];
  const double r = 1.3 + 0.5 * (1.0 + 1.09 + 1.52);
  std::snprintf(volume, sizeof volume, "Volume occupied by one solvent molecules: %13.1f A3",
                r * r * r * 4.1887902047863905);
  EXPECT_TRUE(contains_line(out, volume)) << out;
  // The copy keeps the bond length
  const double dx = s.xsd(1) - s.xsd(2), dy = s.ysd(1) - s.ysd(2), dz = s.zsd(1) - s.zsd(2);
  EXPECT_NEAR(std::sqrt(dx * dx + dy * dy + dz * dz), 1.0, 1e-12);
  // Centred on the centre of mass: m_H x_H + m_O x_O = 0
  EXPECT_NEAR(1.0079 * s.xs(1) + 15.9994 * s.xs(2), 0.0, 1e-4);
}

// One O atom takes 93.94 A3, so 10 copies (939 A3) fit in 1000 A3 and 11 (1033 A3) do not. The
// routine stops with an empty message after printing its last two lines.
TEST(SolventBox, TooManyMoleculesStopAfterTwoRecords) {
  InScratch scratch;
  // The box of an earlier run must not pass for the result of this one
  std::ofstream("solvent1.POSCAR") << "an earlier box\n";
  // One O atom: 4/3 pi 2.82^3 = 93.94 A3 each; 10 fit in 1000 A3, 11 do not
  Solvent s({"O   "}, {{0, 0, 0}}, 11);
  std::string out;
  {
    platform::ConsoleCapture cap;
    EXPECT_STOP(s.generate(11, 10.0, 10.0, 10.0), platform::exit_after_message, "");
    out = cap.text();
  }
  const auto lines = lines_of(out);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[lines.size() - 2],
            "Volume occupied by the solvent molecules is larger than the volume of the box");
  EXPECT_EQ(lines.back(), "Reduce the density parameter (currently   11) in the \"FillWith\" field");
  // The file written beforehand is gone after the stop, so a stale box cannot be read as this
  // run's result.
  EXPECT_FALSE(scratch.dir.exists("solvent1.POSCAR"));
}

TEST(SolventBox, BoxOfExactlyTheOccupiedVolumeIsAccepted) {
  InScratch scratch;
  // R = 2.82 for an O atom: a cube edge of (4/3 pi R^3)^(1/3) gives Vbox within rounding of Vtot;
  // choose a, b from Vtot so that (a * b) * c equals it exactly.
  const double r = 1.3 + 0.5 * (1.52 + 1.52);
  const double vtot = r * r * r * 4.1887902047863905;
  Solvent s({"O   "}, {{0, 0, 0}}, 1);
  platform::ConsoleCapture cap;
  s.generate(1, vtot, 1.0, 1.0);
  EXPECT_EQ(s.ntotal, 1);
  Solvent t({"O   "}, {{0, 0, 0}}, 1);
  EXPECT_STOP(t.generate(1, std::nextafter(vtot, 0.0), 1.0, 1.0), platform::exit_after_message, "");
}

// Two waters: the arrays keep molecule order O H H O H H, while the file groups by symbol, H
// before O here with counts 4 and 2.
TEST(SolventBox, AtomsAreGroupedBySymbolInTheFileAndKeptByMoleculeInTheArrays) {
  InScratch scratch;
  Solvent s({"O   ", "H   ", "H   "}, {{0, 0, 0}, {0.96, 0, 0}, {-0.24, 0.93, 0}}, 2);
  std::string out;
  {
    platform::ConsoleCapture cap;
    s.generate(2, 12.0, 12.0, 12.0);
    out = cap.text();
  }
  EXPECT_EQ(s.ntotal, 6);
  const char* order[] = {"O   ", "H   ", "H   ", "O   ", "H   ", "H   "};
  for (int i = 1; i <= 6; ++i) EXPECT_EQ(s.symbolsd(i), order[i - 1]) << i;
  // Each copy is rigid: O-H distances of the molecule
  for (int k = 0; k < 2; ++k) {
    const int o = 3 * k + 1;
    for (int h = o + 1; h <= o + 2; ++h) {
      const double dx = s.xsd(o) - s.xsd(h), dy = s.ysd(o) - s.ysd(h), dz = s.zsd(o) - s.zsd(h);
      const double expected = h == o + 1 ? 0.96 : std::sqrt(0.24 * 0.24 + 0.93 * 0.93);
      EXPECT_NEAR(std::sqrt(dx * dx + dy * dy + dz * dz), expected, 1e-12);
    }
  }
  const auto poscar = lines_of(scratch.dir.read("solvent1.POSCAR"));
  ASSERT_EQ(poscar.size(), 14u);
  EXPECT_EQ(poscar[5], "    H       O   ");
  EXPECT_EQ(poscar[6], "       4       2");
  // The file's line order in terms of array atoms: the four H atoms in molecule order (2, 3, 5,
  // 6), then the two O atoms (1, 4).
  const int file_order[] = {2, 3, 5, 6, 1, 4};
  for (int i = 0; i < 6; ++i) {
    const int at = file_order[i];
    char line[100];
    std::snprintf(line, sizeof line, "  %19.10f  %19.10f  %19.10f", s.xsd(at), s.ysd(at), s.zsd(at));
    EXPECT_EQ(poscar[static_cast<std::size_t>(8 + i)], line);
  }
  // The inertia report of the molecule goes to the report unit
  EXPECT_NE(out.find("Momentum of inertia [3M] / mass_unit.dist**2: "), std::string::npos);
  EXPECT_NE(out.find("Dimension of the ellipsoid w/o Rvdw: "), std::string::npos);
}

// A symbol shorter than four characters stops naming 'tsymbats', an unknown symbol stops at the
// atomic-weight lookup ('atwght'), and two copies with room for one stop naming 'xsd'.
TEST(SolventBox, ArgumentFailures) {
  InScratch scratch;
  platform::ConsoleCapture cap;
  Solvent bad_length({"O"}, {{0, 0, 0}}, 1);
  EXPECT_STOP(bad_length.generate(1, 10, 10, 10), 2, "tsymbats");
  Solvent unknown({"Xx  "}, {{0, 0, 0}}, 1);
  EXPECT_STOP(unknown.generate(1, 10, 10, 10), 2, "'atwght'");
  Solvent small({"O   "}, {{0, 0, 0}}, 1);
  EXPECT_STOP(small.generate(2, 10, 10, 10), 2, "'xsd'");
}

// Masses 16, 1, 1 at the origin, (1, 0, 0) and (0, 1, 0). The copy must keep the distances 1, 1
// and sqrt 2 and put its centre inside the 5 × 6 × 7 box.
TEST(SolventBox, OnePlacedCopyIsARigidMotionWithItsCentreInTheBox) {
  Array<double> m("ms", 3), x("xs", 3), y("ys", 3), z("zs", 3);
  m(1) = 16, m(2) = 1, m(3) = 1;
  x(2) = 1.0;
  y(3) = 1.0;
  Array<double> xr("xsr", 3), yr("ysr", 3), zr("zsr", 3);
  double xg = -1, yg = -1, zg = -1;
  put1solventinthebox(m, x, y, z, 3, 5.0, 6.0, 7.0, xr, yr, zr, xg, yg, zg);
  EXPECT_GE(xg, 0.0);
  EXPECT_LT(xg, 5.0);
  EXPECT_GE(yg, 0.0);
  EXPECT_LT(yg, 6.0);
  EXPECT_GE(zg, 0.0);
  EXPECT_LT(zg, 7.0);
  auto dist = [&](int i, int j) {
    return std::sqrt(std::pow(xr(i) - xr(j), 2) + std::pow(yr(i) - yr(j), 2) + std::pow(zr(i) - zr(j), 2));
  };
  EXPECT_NEAR(dist(1, 2), 1.0, 1e-12);
  EXPECT_NEAR(dist(1, 3), 1.0, 1e-12);
  EXPECT_NEAR(dist(2, 3), std::sqrt(2.0), 1e-12);
  // The centre of mass of the copy is the centre returned (before any wrapping it is inside)
  const double cx = (16 * xr(1) + xr(2) + xr(3)) / 18.0;
  EXPECT_NEAR(cx, xg, 1e-12);

  // The output array holds 4 atoms for a 3-atom molecule; the message gives the found and expected
  // sizes as 4/3.
  Array<double> longer("xsr", 4);
  EXPECT_STOP(put1solventinthebox(m, x, y, z, 3, 5.0, 6.0, 7.0, longer, yr, zr, xg, yg, zg), 2,
              "Array bound mismatch for dimension 1 of array 'xsr' (4/3)");
}

// After seeding once, 100 successive placements must all differ in centre and in atom 2's x offset
// from atom 1, so each call draws new numbers for both position and orientation.
TEST(SolventBox, CopiesPlacedOneAfterAnotherEachGetTheirOwnDraws) {
  Array<double> m("ms", 3), x("xs", 3), y("ys", 3), z("zs", 3);
  m(1) = 16, m(2) = 1, m(3) = 1;
  x(2) = 1.0;
  y(3) = 1.0;
  Array<double> xr("xsr", 3), yr("ysr", 3), zr("zsr", 3);
  std::set<std::array<double, 4>> placements;
  toolbox_maths::init_random_seed2();
  for (int k = 0; k < 100; ++k) {
    double xg = 0, yg = 0, zg = 0;
    put1solventinthebox(m, x, y, z, 3, 20.0, 20.0, 20.0, xr, yr, zr, xg, yg, zg);
    placements.insert({xg, yg, zg, xr(2) - xr(1)});
  }
  EXPECT_EQ(placements.size(), 100u);
}

// Water, O first, 0.9572 A and 104.52 degrees.
Solvent water(int nsolv) {
  // 104.52 degrees in radians; the second H lies in the xy plane at that angle from the first O-H
  // bond.
  const double angle = 104.52 * M_PI / 180.0;
  return Solvent({"O   ", "H   ", "H   "},
                 {{0, 0, 0}, {0.9572, 0, 0}, {0.9572 * std::cos(angle), 0.9572 * std::sin(angle), 0}}, nsolv);
}

// Eight waters in a 16 A cube: distinct first O-H bond vectors show distinct orientations, and
// distinct O positions show distinct centres.
TEST(SolventBox, EveryWaterMoleculeOfABoxHasItsOwnOrientationAndCentre) {
  InScratch scratch;
  const int nsolv = 8;
  Solvent s = water(nsolv);
  std::string out;
  {
    platform::ConsoleCapture cap;
    s.generate(nsolv, 16.0, 16.0, 16.0);
    out = cap.text();
  }
  std::set<std::array<double, 3>> bonds, oxygens;
  for (int k = 0; k < nsolv; ++k) {
    const int o = 3 * k + 1;
    bonds.insert({s.xsd(o + 1) - s.xsd(o), s.ysd(o + 1) - s.ysd(o), s.zsd(o + 1) - s.zsd(o)});
    oxygens.insert({s.xsd(o), s.ysd(o), s.zsd(o)});
  }
  EXPECT_EQ(bonds.size(), static_cast<std::size_t>(nsolv));
  EXPECT_EQ(oxygens.size(), static_cast<std::size_t>(nsolv));
  const auto initial = out.find("Initial Coulomb energy: ");
  ASSERT_NE(initial, std::string::npos) << out;
  // The energy is read from the 18 characters after the 24-character label "Initial Coulomb
  // energy: ".
  const double energy = std::stod(out.substr(initial + 24, 18));
  EXPECT_TRUE(std::isfinite(energy)) << out.substr(initial, 60);
}

// A box made with a fixed seed clock: the file and the annealing report are those of the plain
// computation, number for number.
TEST(SolventBox, FixedSeedGivesTheBoxOfThePlainComputation) {
  // The fixed-seed result depends on the annealing step left by earlier calls. A one-point run
  // first resets it to 1.0, so the numbers below do not depend on which tests ran before.
  InScratch scratch;
  {
    // The annealing keeps its step between runs: a run of one point leaves it at 1.0.
    Array<double> px("x", 1), py("y", 1), pz("z", 1), pq("q", 1);
    platform::ConsoleCapture cap;
    maximizesolvent(1, px, py, pz, pq, 10.0, 10.0, 10.0);
  }
  ASSERT_EQ(maximizesolvent_step(), 1.0);
  // Fixes the clock the seed is drawn from; it is cleared right after the run so later tests draw
  // from the real clock again.
  toolbox_maths::random_detail::fix_seed_clock(424242);
  Solvent s = water(4);
  std::string out;
  {
    platform::ConsoleCapture cap;
    s.generate(4, 10.0, 11.0, 12.0);
    out = cap.text();
  }
  toolbox_maths::random_detail::clear_fixed_seed_clock();
  std::string report;
  // Only the Coulomb lines are compared; the rest of the report is covered by the other tests.
  for (const std::string& line : lines_of(out))
    if (line.find("Coulomb") != std::string::npos || line.find("ECoulomb") != std::string::npos)
      report += line + "\n";
  for (int i = 1; i <= s.ntotal; ++i) {
    char line[100];
    // %.17g prints enough digits to round-trip each double, so the comparison is exact.
    std::snprintf(line, sizeof line, "%.17g %.17g %.17g\n", s.xsd(i), s.ysd(i), s.zsd(i));
    report += line;
  }
  EXPECT_EQ(report, R"~(Initial Coulomb energy:          371.70165 kcal/mol
  --      1000.0 K,  1621 accepted MC attempts, ECoulomb:         271.13253 kcal/mol
  --       900.0 K,  1302 accepted MC attempts, ECoulomb:         270.45832 kcal/mol
  --       810.0 K,  1018 accepted MC attempts, ECoulomb:         270.27077 kcal/mol
  --       729.0 K,   781 accepted MC attempts, ECoulomb:         265.96908 kcal/mol
  --       656.1 K,   672 accepted MC attempts, ECoulomb:         266.76183 kcal/mol
  --       590.5 K,   515 accepted MC attempts, ECoulomb:         268.97271 kcal/mol
  --       531.4 K,   384 accepted MC attempts, ECoulomb:         264.67922 kcal/mol
  --       478.3 K,  5010 accepted MC attempts, ECoulomb:         265.98922 kcal/mol
  --       430.5 K,   188 accepted MC attempts, ECoulomb:         262.88547 kcal/mol
  --       387.4 K,  4029 accepted MC attempts, ECoulomb:         261.72542 kcal/mol
  --       348.7 K,    86 accepted MC attempts, ECoulomb:         260.57038 kcal/mol
  --       313.8 K,  3325 accepted MC attempts, ECoulomb:         262.22275 kcal/mol
  --       282.4 K,    47 accepted MC attempts, ECoulomb:         260.97457 kcal/mol
  --       254.2 K,  2567 accepted MC attempts, ECoulomb:         258.75517 kcal/mol
  --       228.8 K,     3 accepted MC attempts, ECoulomb:         258.20428 kcal/mol
  --       205.9 K,  1830 accepted MC attempts, ECoulomb:         260.72014 kcal/mol
  --       185.3 K,    21 accepted MC attempts, ECoulomb:         259.84685 kcal/mol
  --       166.8 K,  1277 accepted MC attempts, ECoulomb:         259.85492 kcal/mol
  --       150.1 K,     6 accepted MC attempts, ECoulomb:         258.26302 kcal/mol
  --       135.1 K,   786 accepted MC attempts, ECoulomb:         256.94571 kcal/mol
  --       121.6 K,     0 accepted MC attempts, ECoulomb:         256.94571 kcal/mol
  --       109.4 K,   381 accepted MC attempts, ECoulomb:         258.68541 kcal/mol
  --        98.5 K,   193 accepted MC attempts, ECoulomb:         257.88882 kcal/mol
  --        88.6 K,   262 accepted MC attempts, ECoulomb:         257.48778 kcal/mol
  --        79.8 K,   167 accepted MC attempts, ECoulomb:         257.57985 kcal/mol
  --        71.8 K,   114 accepted MC attempts, ECoulomb:         256.89424 kcal/mol
  --        64.6 K,    78 accepted MC attempts, ECoulomb:         258.20632 kcal/mol
3.3953634272235647 4.2675115068408314 2.8906862386091539
3.8562141144229694 3.8682105883588411 3.6285258286334865
3.2575454004471789 5.1764366176244216 3.1573192719761773
8.4453162994996731 9.8281870531517104 2.9867551572939934
8.8755727778835958 8.979034436558214 3.0870100152365616
8.5849245089359183 10.061079497868532 2.0688758095299047
8.5139319499088497 4.2263297775772841 8.9155211390911706
7.8824648830307353 3.9661979550722535 9.5862018517768455
8.1295064583755519 5.0051293180795575 8.5131281009147752
3.5475765425428407 9.6621025301744101 8.8386350958449231
2.7170453287590166 9.1914466131632189 8.7684015517714222
3.3097725709610422 10.515842026822622 9.2003117234596772
)~");
  // The same positions rounded to 10 decimals, with the 8 H atoms first and then the 4 O atoms,
  // each group in molecule order.
  EXPECT_EQ(scratch.dir.read("solvent1.POSCAR"),
            R"~( Generation of solvent molecules in a box  10.00A x  11.00A x  12.00A
  1.00
      10.00000000       0.00000000       0.00000000
       0.00000000      11.00000000       0.00000000
       0.00000000       0.00000000      12.00000000
    H       O   
       8       4
Cartesian
         3.8562141144         3.8682105884         3.6285258286
         3.2575454004         5.1764366176         3.1573192720
         8.8755727779         8.9790344366         3.0870100152
         8.5849245089        10.0610794979         2.0688758095
         7.8824648830         3.9661979551         9.5862018518
         8.1295064584         5.0051293181         8.5131281009
         2.7170453288         9.1914466132         8.7684015518
         3.3097725710        10.5158420268         9.2003117235
         3.3953634272         4.2675115068         2.8906862386
         8.4453162995         9.8281870532         2.9867551573
         8.5139319499         4.2263297776         8.9155211391
         3.5475765425         9.6621025302         8.8386350958
)~");
}

}  // namespace
