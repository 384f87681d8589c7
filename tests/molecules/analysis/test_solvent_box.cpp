#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "platform/array.hpp"
#include "platform/units.hpp"
#include "support/process.hpp"
#include "support/stops.hpp"
#include "toolbox/molecules/analysis/solvent_box.hpp"

namespace {

using platform::Array;
using namespace toolbox_molecules;

using InScratch = test_support::InScratchDir;

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// A solvent molecule and room for nsolv copies of it.
struct Solvent {
  Array<double> xs, ys, zs;
  Array<std::string> symbols;
  Array<double> xsd, ysd, zsd;
  Array<std::string> symbolsd;
  int ntotal = -1;
  Solvent(const std::vector<std::string>& symb, const std::vector<std::array<double, 3>>& at, int nsolv)
      : xs("xs", size(symb)), ys("ys", size(symb)), zs("zs", size(symb)), symbols("tsymbats", size(symb)),
        xsd("xsd", size(symb) * nsolv), ysd("ysd", size(symb) * nsolv), zsd("zsd", size(symb) * nsolv),
        symbolsd("tsymbatsd", size(symb) * nsolv) {
    for (int i = 1; i <= size(symb); ++i) {
      symbols(i) = symb[static_cast<std::size_t>(i - 1)];
      xs(i) = at[static_cast<std::size_t>(i - 1)][0];
      ys(i) = at[static_cast<std::size_t>(i - 1)][1];
      zs(i) = at[static_cast<std::size_t>(i - 1)][2];
    }
    for (std::string& s : symbolsd) s = "    ";
  }
  static int size(const std::vector<std::string>& v) { return static_cast<int>(v.size()); }
  void generate(int nsolv, double a, double b, double c) {
    solventgeneration(60, 6, xs, ys, zs, symbols, static_cast<int>(xs.size()), nsolv, xsd, ysd, zsd, symbolsd,
                      ntotal, a, b, c);
  }
};

bool contains_line(const std::string& out, const std::string& line) {
  for (const std::string& l : lines_of(out))
    if (l == line) return true;
  return false;
}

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
  std::snprintf(density, sizeof density, "Volumetric mass density: %13.2f g/L",
                static_cast<double>(15.9994f) / (1680.0 * 1e-27 * 6.02214085774e23));
  EXPECT_TRUE(contains_line(out, density)) << out;

  const auto poscar = lines_of(scratch.dir.read("solvent1.POSCAR"));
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
  std::snprintf(atom, sizeof atom, "  %19.10f  %19.10f  %19.10f", s.xsd(1), s.ysd(1), s.zsd(1));
  EXPECT_EQ(poscar[8], atom);
}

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

TEST(SolventBox, TooManyMoleculesStopAfterTwoRecords) {
  InScratch scratch;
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
  EXPECT_EQ(lines[lines.size() - 2], "Volume occupied by the solvent molecules is larger than the volume of the box");
  EXPECT_EQ(lines.back(), "Reduce the density parameter (currently   11) in the \"FillWith\" field");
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

  Array<double> longer("xsr", 4);
  EXPECT_STOP(put1solventinthebox(m, x, y, z, 3, 5.0, 6.0, 7.0, longer, yr, zr, xg, yg, zg), 2,
              "Array bound mismatch for dimension 1 of array 'xsr' (4/3)");
}

}  // namespace
