/*
 * Tests for the routines that move a molecule's centre of mass or centroid, write pair distances
 * to "Distances.dat", order atoms by symbol and compute an RMSD. The helpers Coords, dimer and
 * Water build 1-based coordinate arrays. Each test checks exact results, worked out by hand, and
 * the stops raised when a count runs past an array. The file tests run inside a scratch directory,
 * so every call to histogram_rij writes its own copy of "Distances.dat" there.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/array.hpp"
#include "platform/units.hpp"
#include "support/process.hpp"
#include "support/stops.hpp"
#include "toolbox/molecules/analysis/centring.hpp"

namespace {

using platform::Array;
using platform::ConsoleCapture;
using namespace toolbox_molecules;

struct Coords {
  int n;
  Array<double> x, y, z, m;
  // Every mass starts at 1, so only dimer changes a mass and weights its centre.
  explicit Coords(int count) : n(count), x("cx", n), y("cy", n), z("cz", n), m("cm", n) { m.fill(1.0); }
};

// Two atoms: mass 2 at (1, 1, 1) and mass 1 at (4, 1, 1); the mass-weighted centre is (2, 1, 1).
Coords dimer() {
  Coords c(2);
  c.m(1) = 2.0;
  c.x(1) = 1.0;
  c.x(2) = 4.0;
  c.y.fill(1.0);
  c.z.fill(1.0);
  return c;
}

// The mass-weighted centre x is (2·1 + 1·4)/3 = 2, so moving it to 0 shifts every x by -2: atom 1
// goes to -1 and atom 2 to 2. y and z are shifted by -1.
TEST(Centring, MassWeightedCentreOnTheOrigin) {
  Coords c = dimer();
  centermolecgm(c.n, c.x, c.y, c.z, c.m, 0.0, 0.0, 0.0);
  EXPECT_EQ(c.x(1), -1.0);
  EXPECT_EQ(c.x(2), 2.0);
  EXPECT_EQ(c.y(1), 0.0);
  EXPECT_EQ(c.z(2), 0.0);
}

TEST(Centring, MassWeightedCentreMovesOnlyAxesWithNonNegativeTargets) {
  struct Case {
    double xc, yc, zc;
    double x1, y1, z1;  // expected position of atom 1
  };
  // A negative target leaves its axis alone, and -1e-300 counts as negative. With xc = 3 the
  // centre moves from 2 to 3, so atom 1 goes from 1 to 2. With zc = 0, z moves from 1 to 0.
  const Case cases[] = {
      {-1.0, -1.0, 5.0, 1.0, 1.0, 5.0},      // z only
      {-0.5, -2.0, -1e-300, 1.0, 1.0, 1.0},  // nothing
      {3.0, -1.0, 0.0, 2.0, 1.0, 0.0},
      {-1.0, 2.5, -1.0, 1.0, 2.5, 1.0},
  };
  for (const Case& t : cases) {
    Coords c = dimer();
    centermolecgm(c.n, c.x, c.y, c.z, c.m, t.xc, t.yc, t.zc);
    EXPECT_EQ(c.x(1), t.x1) << t.xc << " " << t.yc << " " << t.zc;
    EXPECT_EQ(c.y(1), t.y1) << t.xc << " " << t.yc << " " << t.zc;
    EXPECT_EQ(c.z(1), t.z1) << t.xc << " " << t.yc << " " << t.zc;
  }
  Coords c = dimer();
  // A count of 0 moves nothing, and a mass array shorter than the count stops with the name 'm'.
  centermolecgm(0, c.x, c.y, c.z, c.m, 0.0, 0.0, 0.0);
  EXPECT_EQ(c.x(1), 1.0);
  Array<double> m1("mshort", 1);
  EXPECT_STOP(centermolecgm(2, c.x, c.y, c.z, m1, 0.0, 0.0, 0.0), 2, "'m'");
}

// centermolecg applies negative targets too. The centroid x is 2.5, and the shift of -3.5 gives
// -2.5 and 0.5. centermoleco then moves the new centroid x, -1, by +1, giving -1.5 and 1.5.
TEST(Centring, CentroidOnATargetAndOnTheOrigin) {
  Coords c = dimer();
  // Centroid (2.5, 1, 1), moved onto (-1, 0.5, 2) along every axis, negative components included
  centermolecg(c.n, c.x, c.y, c.z, -1.0, 0.5, 2.0);
  EXPECT_EQ(c.x(1), -2.5);
  EXPECT_EQ(c.x(2), 0.5);
  EXPECT_EQ(c.y(1), 0.5);
  EXPECT_EQ(c.z(2), 2.0);
  centermoleco(c.n, c.x, c.y, c.z);
  EXPECT_EQ(c.x(1), -1.5);
  EXPECT_EQ(c.x(2), 1.5);
  EXPECT_EQ(c.y(1), 0.0);
  EXPECT_EQ(c.z(1), 0.0);
  // Counts of -1 and 0 leave the coordinates as they were. A count of 3 on arrays of 2 stops with
  // the name 'x'.
  centermoleco(-1, c.x, c.y, c.z);
  centermolecg(0, c.x, c.y, c.z, 9.0, 9.0, 9.0);
  EXPECT_EQ(c.x(1), -1.5);
  EXPECT_STOP(centermoleco(3, c.x, c.y, c.z), 2, "'x'");
}

// Runs in a directory of its own, so that "Distances.dat" lands there.
// The histogram file lands in the working directory.
struct InTempDir : test_support::InScratchDir {
  // The name is not used. The base class provides the scratch directory.
  explicit InTempDir(const std::string& /*name*/) {}
  std::string read(const std::string& file) const { return dir.read(file); }
};

// O sits at the origin, one H at (0.95, 0, 0) and the other at (0, 0.95, 0). The H-H distance is
// therefore 0.95·√2 ≈ 1.3435.
struct Water {
  Array<std::string> symb{"sy", 3};
  Coords c{3};
  Water() {
    symb(1) = "O   ";
    symb(2) = "H   ";
    symb(3) = "H   ";
    c.x(2) = 0.95;
    c.y(3) = 0.95;
  }
};

TEST(Centring, PairDistancesFile) {
  InTempDir tmp("centring_histogram");
  Water w;
  Array<int> ndex("ndex", 3), listatoms("listatoms", 3);
  for (int i = 1; i <= 3; ++i) {
    ndex(i) = i;
    listatoms(i) = i;
  }
  // Stale and longer content checks that the file is rewritten from the start and not overwritten
  // in place.
  std::ofstream(tmp.dir.path() / "Distances.dat") << "old contents that are much longer than the new ones\n"
                                                  << std::string(400, 'x') << "\n";
  histogram_rij(w.symb, w.c.x, w.c.y, w.c.z, 0, ndex, listatoms, 3);
  // Pairs (2,1), (3,1), (3,2) of ndex; expected records as a gfortran list-directed write gives them
  EXPECT_EQ(tmp.read("Distances.dat"),
            " H-O,000002-000001,  0.94999999999999996     \n"
            " H-O,000003-000001,  0.94999999999999996     \n"
            " H-H,000003-000002,   1.3435028842544403     \n");

  // Selection through both index lists: ndex picks positions in listatoms
  ndex(1) = 3;
  // ndex(1) = 3 picks listatoms(3) = 1, the O. ndex(2) = 1 picks listatoms(1) = 2, the first H.
  // With n = 2 this gives the single H-O pair.
  ndex(2) = 1;
  listatoms(1) = 2;
  listatoms(3) = 1;
  histogram_rij(w.symb, w.c.x, w.c.y, w.c.z, 0, ndex, listatoms, 2);
  EXPECT_EQ(tmp.read("Distances.dat"), " H-O,000002-000001,  0.94999999999999996     \n");
}

TEST(Centring, PairDistancesOfFewerThanTwoAtoms) {
  InTempDir tmp("centring_histogram_empty");
  std::filesystem::remove(tmp.dir.path() / "Distances.dat");
  Water w;
  Array<int> ndex("ndex", 1), listatoms("listatoms", 1);
  ndex(1) = listatoms(1) = 1;
  // With fewer than two atoms the file is still created, but it is left empty.
  histogram_rij(w.symb, w.c.x, w.c.y, w.c.z, 0, ndex, listatoms, 1);
  ASSERT_TRUE(std::filesystem::exists(tmp.dir.path() / "Distances.dat"));
  EXPECT_EQ(tmp.read("Distances.dat"), "");
  // The distances of an earlier run do not survive a run without pairs
  std::ofstream(tmp.dir.path() / "Distances.dat") << " H-O,000002-000001,  0.94999999999999996     \n";
  for (const int n : {1, 0}) {
    histogram_rij(w.symb, w.c.x, w.c.y, w.c.z, 0, ndex, listatoms, n);
    EXPECT_EQ(tmp.read("Distances.dat"), "") << n;
  }
}

TEST(Centring, PairDistancesFailures) {
  InTempDir tmp("centring_histogram_failures");
  Water w;
  Array<int> ndex("ndex_caller", 3), listatoms("listatoms_caller", 3);
  for (int i = 1; i <= 3; ++i) ndex(i) = listatoms(i) = i;
  // After each stopped call, unit 101 is closed so that the next call starts with it closed.
  EXPECT_STOP(histogram_rij(w.symb, w.c.x, w.c.y, w.c.z, 0, ndex, listatoms, 4), 2, "'ndex'");
  platform::close_unit(101);
  ndex(2) = 4;
  // ndex(2) = 4 points past the three entries of listatoms.
  EXPECT_STOP(histogram_rij(w.symb, w.c.x, w.c.y, w.c.z, 0, ndex, listatoms, 3), 2, "'listatoms'");
  platform::close_unit(101);
  ndex(2) = 2;
  listatoms(1) = 0;
  EXPECT_STOP(histogram_rij(w.symb, w.c.x, w.c.y, w.c.z, 0, ndex, listatoms, 3), 2, "'symb'");
  platform::close_unit(101);
  listatoms(1) = 1;
  // A symbol shorter than the four-character form makes the call stop with a message naming symb.
  w.symb(2) = "H";
  EXPECT_STOP(histogram_rij(w.symb, w.c.x, w.c.y, w.c.z, 0, ndex, listatoms, 3), 2, "symb");
  platform::close_unit(101);
}

TEST(Centring, OrderBySymbol) {
  struct Case {
    std::vector<std::string> symbols;
    std::vector<int> order;
  };
  // list receives atom indices grouped by symbol in alphabetical order, keeping input order within
  // a group. For example, Au(4), C(2, 5), Si(1, 3) gives 4 2 5 1 3.
  const Case cases[] = {
      {{"O   ", "H   ", "H   ", "O   "}, {2, 3, 1, 4}},
      {{"Si", "C ", "Si", "Au", "C "}, {4, 2, 5, 1, 3}},
      {{"H   "}, {1}},
  };
  for (const Case& t : cases) {
    const int nat = static_cast<int>(t.symbols.size());
    Array<std::string> s("s", nat);
    for (int i = 1; i <= nat; ++i) s(i) = t.symbols[static_cast<std::size_t>(i - 1)];
    Array<int> list("list", nat);
    reclass_poscar(nat, s, list);
    for (int i = 1; i <= nat; ++i) EXPECT_EQ(list(i), t.order[static_cast<std::size_t>(i - 1)]) << i;
  }
  Array<std::string> s("s", 2);
  Array<int> list("lst", 1);
  EXPECT_STOP(reclass_poscar(2, s, list), 2, "'list'");
}

TEST(Centring, RmsdOfCopies) {
  Coords a(4), b(4);
  const double p[4][3] = {{0.0, 0.0, 0.0}, {1.5, 0.2, -0.3}, {-0.7, 2.0, 0.4}, {0.9, -1.1, 1.6}};
  for (int i = 1; i <= 4; ++i) {
    a.x(i) = p[i - 1][0];
    a.y(i) = p[i - 1][1];
    a.z(i) = p[i - 1][2];
  }
  EXPECT_EQ(rmsd(a.x, a.y, a.z, a.x, a.y, a.z, 4, 4), 0.0);

  // A translated copy: every atom moved by (1, 2, 2), so the deviation is 3
  for (int i = 1; i <= 4; ++i) {
    b.x(i) = a.x(i) + 1.0;
    b.y(i) = a.y(i) + 2.0;
    b.z(i) = a.z(i) + 2.0;
  }
  // Each displacement has length √(1 + 4 + 4) = 3, so the root mean square is 3.
  EXPECT_NEAR(rmsd(a.x, a.y, a.z, b.x, b.y, b.z, 4, 4), 3.0, 1e-14);

  // A copy rotated by 90 degrees about z: no superposition, so the deviation is that of the
  // displacements, sqrt(2) times the distance from the axis in the mean-square sense
  double sum = 0.0;
  // Rotating (x, y) to (-y, x) displaces each atom by a squared length of 2(x² + y²).
  for (int i = 1; i <= 4; ++i) {
    b.x(i) = -a.y(i);
    b.y(i) = a.x(i);
    b.z(i) = a.z(i);
    sum += 2.0 * (a.x(i) * a.x(i) + a.y(i) * a.y(i));
  }
  EXPECT_NEAR(rmsd(a.x, a.y, a.z, b.x, b.y, b.z, 4, 4), std::sqrt(sum / 4.0), 1e-14);
  EXPECT_NEAR(rmsd(b.x, b.y, b.z, a.x, a.y, a.z, 4, 4), std::sqrt(sum / 4.0), 1e-14);
}

TEST(Centring, RmsdCountMismatchAndEmpty) {
  Coords a(3), b(3);
  b.x(1) = 2.0;
  b.x(3) = 100.0;  // not used with nat1 = 2
  ConsoleCapture cap;
  // Only the first nat1 = 2 atoms count. Atom 1 is off by 2 and atom 2 by 0, so the result is
  // √(4/2) = √2.
  EXPECT_DOUBLE_EQ(rmsd(a.x, a.y, a.z, b.x, b.y, b.z, 2, 3), std::sqrt(2.0));
  EXPECT_EQ(cap.text(), " Warning in RMSD: nat1 .ne. nat2\n RMSD calculated for nat1 atoms only\n");
  // With no atoms the mean is 0/0, which is NaN.
  EXPECT_TRUE(std::isnan(rmsd(a.x, a.y, a.z, b.x, b.y, b.z, 0, 0)));
  Array<double> z2("zz", 2);
  EXPECT_STOP(rmsd(a.x, a.y, a.z, b.x, b.y, z2, 3, 3), 2, "'z2'");
}

}  // namespace
