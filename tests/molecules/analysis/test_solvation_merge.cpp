#include <gtest/gtest.h>

#include <string>

#include "platform/array.hpp"
#include "platform/units.hpp"
#include "support/stops.hpp"
#include "toolbox/molecules/analysis/solvation_merge.hpp"

namespace {

using platform::Array;
using platform::ConsoleCapture;
using toolbox_molecules::solvation;

// A solute with room for `room` atoms.
struct Solute {
  int nat = 0;
  Array<double> x, y, z;
  Array<std::string> s;
  Array<int> numat;
  explicit Solute(int room) : x("sx", room), y("sy", room), z("sz", room), s("ss", room), numat("sn", room) {
    s.fill("    ");
  }
  void add(const char* sym, int znum, double px, double py, double pz) {
    ++nat;
    s(nat) = sym;
    numat(nat) = znum;
    x(nat) = px;
    y(nat) = py;
    z(nat) = pz;
  }
};

// Water molecules: oxygen at the given point, hydrogens 0.96 A away along +x and +y.
struct WaterBox {
  int nsolv = 0;
  static constexpr int natsolv = 3;
  Array<double> x{"wx", 30}, y{"wy", 30}, z{"wz", 30};
  Array<std::string> s{"ws", 30};
  Array<int> numat{"wn", 30};
  WaterBox() { s.fill("    "); }
  void add(double ox, double oy, double oz) {
    const int base = nsolv * natsolv;
    ++nsolv;
    const double dx[3] = {0.0, 0.96, 0.0}, dy[3] = {0.0, 0.0, 0.96};
    for (int j = 1; j <= 3; ++j) {
      s(base + j) = j == 1 ? "O   " : "H   ";
      numat(base + j) = j == 1 ? 8 : 1;
      x(base + j) = ox + dx[j - 1];
      y(base + j) = oy + dy[j - 1];
      z(base + j) = oz;
    }
  }
};

void merge(Solute& u, const WaterBox& w, double tol) {
  solvation(u.x, u.y, u.z, u.nat, u.s, u.numat, tol, w.nsolv, w.natsolv, w.x, w.y, w.z, 0, w.s, w.numat);
}

TEST(Solvation, OxygenContactDecidesAlthoughHydrogensAreFar) {
  // Carbon (170 pm) at the origin; water oxygen 2.0 A away along -x (limit 3.22 A), its hydrogens
  // pointing away; a second water with every atom at least 3.3 A from the carbon
  Solute u(10);
  u.add("C   ", 6, 0.0, 0.0, 0.0);
  WaterBox w;
  w.add(-2.0, 0.0, 0.0);
  w.add(0.0, 0.0, 3.3);
  ConsoleCapture cap;
  merge(u, w, 0.0);
  EXPECT_EQ(u.nat, 4);
  EXPECT_EQ(u.s(2), "O   ");
  EXPECT_EQ(u.numat(3), 1);
  EXPECT_EQ(u.z(2), 3.3);
  EXPECT_EQ(u.x(3), 0.96);
  EXPECT_EQ(u.s(5), "    ");
  EXPECT_EQ(cap.text(), "Solvation process is completed\nNew number of atoms in the box:     4\n");
}

TEST(Solvation, ContactLimitAndTolerance) {
  // Oxygen-oxygen limit 3.04 A: equal to the limit is no clash
  const double limit = 152.0 / 100.0 + 152.0 / 100.0;
  struct Case {
    double distance, tol;
    int kept;
  };
  const Case cases[] = {
      {limit, 0.0, 1},
      {limit - 1e-9, 0.0, 0},
      {limit + 0.5, 0.6, 0},   // a larger tolerance removes molecules
      {limit - 0.5, -0.6, 1},  // a negative one lets them come closer
  };
  for (const Case& c : cases) {
    Solute u(4);
    u.add("O   ", 8, 0.0, 0.0, 0.0);
    WaterBox w;
    w.add(0.0, 0.0, c.distance);
    ConsoleCapture cap;
    merge(u, w, c.tol);
    EXPECT_EQ(u.nat, 1 + 3 * c.kept) << c.distance << " tol " << c.tol;
  }
}

TEST(Solvation, HeavyMetalsUseTheirOwnRadii) {
  // A water oxygen 3.40 A from the metal: the limit is the metal's radius plus 1.52 A, so Pt
  // (1.75, limit 3.27) and Au (1.66) keep it, Gd (2.00, limit 3.52) and Pb (2.02) remove it
  struct Case {
    const char* sym;
    int znum;
    int kept;
  };
  const Case cases[] = {{"PT  ", 78, 1}, {"AU  ", 79, 1}, {"HG  ", 80, 1}, {"GD  ", 64, 0}, {"PB  ", 82, 0}};
  for (const Case& c : cases) {
    Solute u(4);
    u.add(c.sym, c.znum, 0.0, 0.0, 0.0);
    WaterBox w;
    w.add(0.0, 0.0, -3.40);
    ConsoleCapture cap;
    merge(u, w, 0.0);
    EXPECT_EQ(u.nat, 1 + 3 * c.kept) << c.sym;
  }
}

TEST(Solvation, OnlySoluteAtomsPresentOnEntryAreTested) {
  // Two overlapping molecules far from the solute are both kept; with no solute, everything
  Solute u(10);
  u.add("C   ", 6, 0.0, 0.0, 0.0);
  WaterBox w;
  w.add(10.0, 0.0, 0.0);
  w.add(10.1, 0.0, 0.0);
  w.add(0.5, 0.0, 0.0);
  ConsoleCapture cap;
  merge(u, w, 0.0);
  EXPECT_EQ(u.nat, 7);
  EXPECT_EQ(u.x(5), 10.1);

  Solute empty(9);
  merge(empty, w, 0.0);
  EXPECT_EQ(empty.nat, 9);

  WaterBox none;
  merge(u, none, 0.0);
  EXPECT_EQ(u.nat, 7);
  EXPECT_NE(cap.text().find("New number of atoms in the box:     7\n"), std::string::npos);
}

TEST(Solvation, Failures) {
  WaterBox w;
  w.add(10.0, 0.0, 0.0);
  {
    Solute u(3);  // no room for the appended molecule
    u.add("C   ", 6, 0.0, 0.0, 0.0);
    EXPECT_STOP(merge(u, w, 0.0), 2, "'x'");
  }
  {
    Solute u(4);
    u.add("C   ", 0, 0.0, 0.0, 0.0);
    EXPECT_STOP(merge(u, w, 0.0), 2, "'vdwradsb'");
    u.numat(1) = 6;
    u.s(1) = "C";
    EXPECT_STOP(merge(u, w, 0.0), 2, "tsymbat");
    u.s(1) = "C   ";
    w.s(2) = "H";
    EXPECT_STOP(merge(u, w, 0.0), 2, "tsymbatsd");
    w.s(2) = "H   ";
    w.numat(3) = 122;
    EXPECT_STOP(merge(u, w, 0.0), 2, "'vdwradsb'");
    w.numat.fill(1);
    w.nsolv = 11;  // beyond the 30 entries of the solvent arrays
    EXPECT_STOP(solvation(u.x, u.y, u.z, u.nat, u.s, u.numat, 0.0, 11, 3, w.x, w.y, w.z, 0, w.s, w.numat), 2,
                "'xsd'");
  }
}

}  // namespace
