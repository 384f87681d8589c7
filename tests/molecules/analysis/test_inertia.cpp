#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "platform/array.hpp"
#include "platform/units.hpp"
#include "support/stops.hpp"
#include "toolbox/molecules/analysis/inertia.hpp"

namespace {

using platform::Array;
using platform::ConsoleCapture;
using namespace toolbox_molecules;

struct Atoms {
  int n;
  Array<double> x, y, z, m;
  Atoms(std::initializer_list<std::array<double, 3>> pos) : Atoms(std::vector<std::array<double, 3>>(pos)) {}
  explicit Atoms(const std::vector<std::array<double, 3>>& pos)
      : n(static_cast<int>(pos.size())), x("xa", n), y("ya", n), z("za", n), m("ma", n) {
    int i = 0;
    for (const auto& p : pos) {
      ++i;
      x(i) = p[0];
      y(i) = p[1];
      z(i) = p[2];
      m(i) = 1.0;
    }
  }
  // Rotation about the axis (1, 2, 3) by 0.7 rad, then a shift: changes no principal value.
  void rotate_and_shift() {
    const double ax[3] = {1.0 / std::sqrt(14.0), 2.0 / std::sqrt(14.0), 3.0 / std::sqrt(14.0)};
    const double c = std::cos(0.7), s = std::sin(0.7);
    for (int i = 1; i <= n; ++i) {
      const double p[3] = {x(i), y(i), z(i)};
      const double d = ax[0] * p[0] + ax[1] * p[1] + ax[2] * p[2];
      const double cr[3] = {ax[1] * p[2] - ax[2] * p[1], ax[2] * p[0] - ax[0] * p[2], ax[0] * p[1] - ax[1] * p[0]};
      double q[3];
      for (int k = 0; k < 3; ++k) q[k] = p[k] * c + cr[k] * s + ax[k] * d * (1.0 - c);
      x(i) = q[0] + 3.0;
      y(i) = q[1] - 1.5;
      z(i) = q[2] + 0.25;
    }
  }
};

Atoms on_x_axis() { return Atoms({{-1.0, 0.0, 0.0}, {0.0, 0.0, 0.0}, {1.0, 0.0, 0.0}}); }
Atoms tetrahedron() { return Atoms({{1.0, 1.0, 1.0}, {1.0, -1.0, -1.0}, {-1.0, 1.0, -1.0}, {-1.0, -1.0, 1.0}}); }
// A planar rectangle of four atoms, 2 by 4 A
Atoms rectangle() { return Atoms({{1.0, 2.0, 0.0}, {-1.0, 2.0, 0.0}, {-1.0, -2.0, 0.0}, {1.0, -2.0, 0.0}}); }

Array<std::string> labels() {
  Array<std::string> lab("lab", 3);
  for (int k = 1; k <= 3; ++k) lab(k) = "  ";
  return lab;
}

std::array<double, 3> sorted(const Array<double>& e) {
  std::array<double, 3> s{e(1), e(2), e(3)};
  std::sort(s.begin(), s.end());
  return s;
}

TEST(Inertia, AtomsOnALine) {
  Atoms a = on_x_axis();
  Array<double> eig("eig", 3);
  inertie3(a.n, a.x, a.y, a.z, eig, false);
  EXPECT_NEAR(eig(1), 0.0, 1e-15);
  EXPECT_NEAR(eig(2), 2.0 / 3.0, 1e-15);
  EXPECT_NEAR(eig(3), 2.0 / 3.0, 1e-15);

  Array<std::string> lab = labels();
  inertie4(a.n, a.x, a.y, a.z, eig, false, lab);
  EXPECT_NEAR(eig(1), 2.0 / 3.0, 1e-15);
  EXPECT_NEAR(eig(2), 0.0, 1e-15);
  EXPECT_NEAR(eig(3), 0.0, 1e-15);
  EXPECT_EQ(lab(1), "Ix");
  EXPECT_EQ(lab(2), "Iy");
  EXPECT_EQ(lab(3), "Iz");

  // About the origin, divided by n: 0, 2/3, 2/3
  Array<double> ratio("ratio", 2);
  ConsoleCapture cap;
  inertie1(a.n, a.x, a.y, a.z, ratio, 6);
  EXPECT_NEAR(ratio(1), 0.0, 1e-14);
  EXPECT_NEAR(ratio(2), 1.0, 1e-14);

  // Shape factors: two eigenvalues are zero, so the eigenvalues come back as they are
  Array<double> r("r", 3);
  inertie2(a.n, a.x, a.y, a.z, r, 6);
  EXPECT_NEAR(r(1), 0.0, 1e-15);
  EXPECT_NEAR(r(2), 0.0, 1e-15);
  EXPECT_NEAR(r(3), 2.0, 1e-15);
}

TEST(Inertia, MomentsAboutTheOrigin) {
  // Rectangle centred on the origin, divided by 4: 1, 4, 5; shifted, the moments grow (no centring)
  Atoms a = rectangle();
  Array<double> ratio("ratio", 2);
  {
    ConsoleCapture cap;
    inertie1(a.n, a.x, a.y, a.z, ratio, 6);
    EXPECT_NEAR(ratio(1), 0.25, 1e-14);
    EXPECT_NEAR(ratio(2), 1.25, 1e-14);
    EXPECT_EQ(cap.text(),
              " *** Moments d'inertie [1] :    0.25   1.25\n"
              " *** Moments d'inertie     :         1.00        4.00        5.00\n");
  }
  for (int i = 1; i <= a.n; ++i) a.z(i) += 1.0;
  ConsoleCapture cap;
  inertie1(a.n, a.x, a.y, a.z, ratio, 6);
  EXPECT_EQ(cap.text(),
            " *** Moments d'inertie [1] :    0.40   1.00\n"
            " *** Moments d'inertie     :         2.00        5.00        5.00\n");
}

TEST(Inertia, ShapeFactorsOfATetrahedronAreOne) {
  Atoms a = tetrahedron();
  a.rotate_and_shift();
  Array<double> r("r", 3);
  ConsoleCapture cap;
  inertie2(a.n, a.x, a.y, a.z, r, 6);
  for (int k = 1; k <= 3; ++k) EXPECT_NEAR(r(k), 1.0, 1e-6);
  EXPECT_EQ(cap.text(), " *** Moments d'inertie [2] :    1.00   1.00   1.00\n");
}

TEST(Inertia, ShapeFactorsOfAnElongatedBodyHaveAProductOfOne) {
  Atoms a = Atoms({{0.0, 0.0, 0.0}, {3.0, 0.1, 0.0}, {6.0, -0.1, 0.5}, {9.0, 0.3, -0.4}, {1.0, 1.0, 1.0}});
  Array<double> r("r", 3);
  ConsoleCapture cap;
  inertie2(a.n, a.x, a.y, a.z, r, 6);
  EXPECT_NEAR(r(1) * r(2) * r(3), 1.0, 1e-6);
  EXPECT_LT(r(1), r(2));
  EXPECT_LT(r(2), r(3));
}

TEST(Inertia, PrincipalMomentsOfARotatedRectangle) {
  // About the centroid, divided by 4: Ixx = 4, Iyy = 1, Izz = 5 (perpendicular axes: 5 = 4 + 1)
  Atoms a = rectangle();
  a.rotate_and_shift();
  Array<double> eig("eig", 3);
  inertie3(a.n, a.x, a.y, a.z, eig, false);
  EXPECT_NEAR(eig(1), 1.0, 1e-12);
  EXPECT_NEAR(eig(2), 4.0, 1e-12);
  EXPECT_NEAR(eig(3), 5.0, 1e-12);

  // Mass-weighted, not divided: with masses 2 everything is 2 n times larger; the centre of mass
  // is the centroid
  for (int i = 1; i <= a.n; ++i) a.m(i) = 2.0;
  double xcm = 0, ycm = 0, zcm = 0;
  Array<double> eigm("eigm", 3);
  inertie3m(a.n, a.m, a.x, a.y, a.z, xcm, ycm, zcm, eigm, false, 6);
  EXPECT_NEAR(xcm, 3.0, 1e-14);
  EXPECT_NEAR(ycm, -1.5, 1e-14);
  EXPECT_NEAR(zcm, 0.25, 1e-14);
  const auto s = sorted(eigm);
  EXPECT_NEAR(s[0], 8.0, 1e-11);
  EXPECT_NEAR(s[1], 32.0, 1e-11);
  EXPECT_NEAR(s[2], 40.0, 1e-11);

  // Second moments (rotated: no axis matches, so the labels keep their start)
  Array<std::string> lab = labels();
  inertie4(a.n, a.x, a.y, a.z, eig, false, lab);
  EXPECT_NEAR(eig(1), 0.0, 1e-12);
  EXPECT_NEAR(eig(2), 1.0, 1e-12);
  EXPECT_NEAR(eig(3), 4.0, 1e-12);
  EXPECT_EQ(lab(1), "Ia");
  EXPECT_EQ(lab(2), "Ib");
  EXPECT_EQ(lab(3), "Ic");
}

TEST(Inertia, CentreOfMassWeightsTheAtoms) {
  // Masses 3 and 1 on the x axis, 4 A apart: centre at x = 1, moments 3*1 + 1*9 = 12 about y and z
  Atoms a = Atoms({{0.0, 0.0, 0.0}, {4.0, 0.0, 0.0}});
  a.m(1) = 3.0;
  double xcm = 0, ycm = 0, zcm = 0;
  Array<double> eig("eig", 3);
  inertie3m(a.n, a.m, a.x, a.y, a.z, xcm, ycm, zcm, eig, false, 6);
  EXPECT_DOUBLE_EQ(xcm, 1.0);
  EXPECT_EQ(ycm, 0.0);
  const auto s = sorted(eig);
  EXPECT_NEAR(s[0], 0.0, 1e-14);
  EXPECT_NEAR(s[1], 12.0, 1e-14);
  EXPECT_NEAR(s[2], 12.0, 1e-14);

  // Second moments divided by the total mass: 12 / 4 = 3 along x
  Array<std::string> lab = labels();
  inertie4m(a.n, a.x, a.y, a.z, a.m, eig, false, lab);
  EXPECT_NEAR(eig(1), 3.0, 1e-14);
  EXPECT_EQ(lab(1), "Ix");
}

TEST(Inertia, UnitMassesAgreeWithTheUnweightedVariants) {
  Atoms a = Atoms({{0.3, 1.2, -0.4}, {2.2, 0.1, 0.9}, {-1.0, -0.8, 0.2}, {0.5, 0.4, 1.7}, {1.1, -1.3, -0.6}});
  Array<double> e3("e3", 3), e3m("e3m", 3), e4("e4", 3), e4m("e4m", 3);
  inertie3(a.n, a.x, a.y, a.z, e3, false);
  double xcm = 0, ycm = 0, zcm = 0;
  inertie3m(a.n, a.m, a.x, a.y, a.z, xcm, ycm, zcm, e3m, false, 6);
  const auto s = sorted(e3m);
  for (int k = 1; k <= 3; ++k) EXPECT_NEAR(s[static_cast<std::size_t>(k - 1)], a.n * e3(k), 1e-12);
  EXPECT_NEAR(xcm, (0.3 + 2.2 - 1.0 + 0.5 + 1.1) / 5.0, 1e-15);

  Array<std::string> lab4 = labels(), lab4m = labels();
  inertie4(a.n, a.x, a.y, a.z, e4, false, lab4);
  inertie4m(a.n, a.x, a.y, a.z, a.m, e4m, false, lab4m);
  for (int k = 1; k <= 3; ++k) {
    EXPECT_NEAR(e4(k), e4m(k), 1e-14);
    EXPECT_EQ(lab4(k), lab4m(k));
  }
}

TEST(Inertia, PartialAxisMatchGivesEachEigenvalueOnce) {
  // The cloud is aligned with z only; x and y take the two eigenvalues left over, ascending.
  Atoms a = rectangle();
  // Rotate about z by 30 degrees and lift atoms 1 and 3 out of the plane to spread along z
  const double c = std::cos(M_PI / 6.0), s = std::sin(M_PI / 6.0);
  for (int i = 1; i <= a.n; ++i) {
    const double xi = a.x(i), yi = a.y(i);
    a.x(i) = c * xi - s * yi;
    a.y(i) = s * xi + c * yi;
  }
  a.z(1) = a.z(3) = 3.0;
  a.z(2) = a.z(4) = -3.0;
  Array<double> eig("eig", 3);
  Array<std::string> lab = labels();
  inertie4(a.n, a.x, a.y, a.z, eig, false, lab);
  EXPECT_EQ(lab(1), "Ia");
  EXPECT_EQ(lab(2), "Ib");
  EXPECT_EQ(lab(3), "Iz");
  EXPECT_NEAR(eig(3), 9.0, 1e-12);  // sum z^2 / 4
  // In-plane moments of the 2 x 4 rectangle: 1 and 4 (sum x^2 / 4, sum y^2 / 4)
  EXPECT_NEAR(eig(1), 1.0, 1e-12);
  EXPECT_NEAR(eig(2), 4.0, 1e-12);
}

TEST(Inertia, StretchedParticleMatchedOnItsLongAxisKeepsAllThreeMoments) {
  // A box of points stretched along x, turned about x by 40 degrees: only x matches, and the
  // largest second moment belongs to it; y and z share the two others.
  std::vector<std::array<double, 3>> points;
  const double c = std::cos(40.0 * M_PI / 180.0), s = std::sin(40.0 * M_PI / 180.0);
  for (int i = -4; i <= 4; ++i)
    for (int j = -1; j <= 1; ++j)
      for (int k = -1; k <= 1; ++k) {
        const double y = 1.5 * j, z = 1.0 * k;
        points.push_back({2.0 * i, c * y - s * z, s * y + c * z});
      }
  Atoms a(points);
  Array<double> eig("eig", 3);
  Array<std::string> lab = labels();
  inertie4(a.n, a.x, a.y, a.z, eig, false, lab);
  EXPECT_EQ(lab(1), "Ix");
  EXPECT_EQ(lab(2), "Ib");
  EXPECT_EQ(lab(3), "Ic");
  // Per-axis second moments of the unturned box: x 80/3 (sum of 4 i^2 over 9 values), y 1.5,
  // z 2/3
  EXPECT_NEAR(eig(1), 4.0 * 60.0 / 9.0, 1e-9);
  EXPECT_NEAR(eig(2), 2.0 / 3.0, 1e-9);
  EXPECT_NEAR(eig(3), 1.5, 1e-9);
  Array<double> m("m", a.n);
  m.fill(1.0);
  Array<double> eigm("eigm", 3);
  Array<std::string> labm = labels();
  inertie4m(a.n, a.x, a.y, a.z, m, eigm, false, labm);
  for (int k = 1; k <= 3; ++k) {
    EXPECT_NEAR(eigm(k), eig(k), 1e-9) << k;
    EXPECT_EQ(labm(k), lab(k)) << k;
  }
}

TEST(Inertia, PrintedEigenvaluesAndVectors) {
  Atoms a = on_x_axis();
  Array<double> eig("eig", 3);
  {
    ConsoleCapture cap;
    inertie3(a.n, a.x, a.y, a.z, eig, true);
    EXPECT_EQ(cap.text(),
              "      0.0     0.7     0.7\n"
              "x     1.0     0.0     0.0\n"
              "y     0.0     1.0     0.0\n"
              "z     0.0     0.0     1.0\n");
  }
  {
    ConsoleCapture cap;
    Array<std::string> lab = labels();
    inertie4(a.n, a.x, a.y, a.z, eig, true, lab);
    EXPECT_EQ(cap.text(),
              "       0.000      0.000      0.667\n"
              "x      0.000      0.000      1.000\n"
              "y      1.000      0.000      0.000\n"
              "z      0.000      1.000      0.000\n");
  }
  {
    ConsoleCapture cap;
    double xcm = 0, ycm = 0, zcm = 0;
    inertie3m(a.n, a.m, a.x, a.y, a.z, xcm, ycm, zcm, eig, true, 6);
    EXPECT_EQ(cap.text(),
              "Momentum of inertia [3M] / mass_unit.dist**2:      0.000       2.000       2.000\n"
              "x      1.000      0.000      0.000\n"
              "y      0.000      1.000      0.000\n"
              "z      0.000      0.000      1.000\n");
  }
}

TEST(Inertia, EllipsoidAxes) {
  Array<double> eig("eig", 3), abc("abc", 3);
  eig.fill(0.2);
  inertie2abc1(eig, abc);
  for (int k = 1; k <= 3; ++k) EXPECT_DOUBLE_EQ(abc(k), 2.0);
  // A homogeneous sphere of radius 1 and unit mass has moments 2/5
  eig.fill(0.4);
  inertie2abc2(eig, abc);
  for (int k = 1; k <= 3; ++k) EXPECT_DOUBLE_EQ(abc(k), 2.0);
  eig(1) = 5.0;
  eig(2) = 1.0;
  eig(3) = 1.0;
  inertie2abc2(eig, abc);
  EXPECT_TRUE(std::isnan(abc(1)));  // (I3 + I2) - I1 < 0: no input test
  eig(1) = 1.0;
  eig(2) = 2.0;
  eig(3) = 2.6;
  inertie2abc2(eig, abc);
  EXPECT_NEAR(abc(1), 6.0, 1e-12);
  EXPECT_NEAR(abc(2), 4.0, 1e-12);
  EXPECT_NEAR(abc(3), 2.0, 1e-12);
}

// Planar and linear molecules have a moment combination that is 0 exactly: water, benzene and
// CO2 in many orientations and at several sizes, through inertie3m (as the solvent box calls it).
// Each full axis is 2 sqrt(5 S) with S the second moment along a principal axis, taken here from
// the molecule's own frame, where its plane is xy and its axes are those of the frame.
TEST(Inertia, EllipsoidAxesOfPlanarAndLinearMolecules) {
  struct Molecule {
    const char* name;
    std::vector<std::array<double, 4>> atoms;  // x, y, z, mass in the molecule's frame
  };
  std::vector<std::array<double, 4>> benzene;
  for (int k = 0; k < 6; ++k) {
    const double t = k * M_PI / 3.0;
    benzene.push_back({1.39 * std::cos(t), 1.39 * std::sin(t), 0.0, 12.0107});
    benzene.push_back({2.47 * std::cos(t), 2.47 * std::sin(t), 0.0, 1.0079});
  }
  // Water with its centre of mass at the origin: the oxygen 0.0656 A above it along y
  const double oy = 0.586 * 2.0 * 1.0079 / (15.9994 + 2.0 * 1.0079);
  const Molecule molecules[] = {
      {"water", {{0.0, oy, 0.0, 15.9994}, {0.757, oy - 0.586, 0.0, 1.0079}, {-0.757, oy - 0.586, 0.0, 1.0079}}},
      {"benzene", benzene},
      {"CO2", {{-1.16, 0.0, 0.0, 15.9994}, {0.0, 0.0, 0.0, 12.0107}, {1.16, 0.0, 0.0, 15.9994}}},
  };
  std::mt19937 gen(7);
  std::normal_distribution<double> normal(0.0, 1.0);
  for (const Molecule& mol : molecules) {
    std::array<double, 3> second{};
    for (const auto& a : mol.atoms)
      for (std::size_t k = 0; k < 3; ++k) second[k] += a[3] * a[k] * a[k];
    for (int orientation = 0; orientation < 40; ++orientation) {
      // A random rotation from a unit quaternion; the first orientation is the frame itself
      double q[4] = {1.0, 0.0, 0.0, 0.0};
      if (orientation > 0) {
        double len = 0.0;
        for (double& c : q) {
          c = normal(gen);
          len += c * c;
        }
        for (double& c : q) c /= std::sqrt(len);
      }
      const double w = q[0], i = q[1], j = q[2], k = q[3];
      const double r[3][3] = {{1 - 2 * (j * j + k * k), 2 * (i * j - k * w), 2 * (i * k + j * w)},
                              {2 * (i * j + k * w), 1 - 2 * (i * i + k * k), 2 * (j * k - i * w)},
                              {2 * (i * k - j * w), 2 * (j * k + i * w), 1 - 2 * (i * i + j * j)}};
      for (const double size : {1e-4, 1.0, 1e4}) {
        const int n = static_cast<int>(mol.atoms.size());
        Array<double> x("x", n), y("y", n), z("z", n), m("m", n), eig("eig", 3), abc("abc", 3);
        for (int a = 1; a <= n; ++a) {
          const auto& p = mol.atoms[static_cast<std::size_t>(a - 1)];
          x(a) = size * (r[0][0] * p[0] + r[0][1] * p[1] + r[0][2] * p[2]) + 2.0 * size;
          y(a) = size * (r[1][0] * p[0] + r[1][1] * p[1] + r[1][2] * p[2]) - size;
          z(a) = size * (r[2][0] * p[0] + r[2][1] * p[1] + r[2][2] * p[2]);
          m(a) = p[3];
        }
        double xcm = 0, ycm = 0, zcm = 0;
        inertie3m(n, m, x, y, z, xcm, ycm, zcm, eig, false, 6);
        inertie2abc2(eig, abc);
        std::vector<double> got(abc.begin(), abc.end()), expected;
        for (double sk : second) expected.push_back(2.0 * std::sqrt(5.0 * sk) * size);
        std::sort(got.begin(), got.end());
        std::sort(expected.begin(), expected.end());
        for (std::size_t a = 0; a < 3; ++a)
          EXPECT_NEAR(got[a], expected[a], 1e-6 * size)
              << mol.name << " orientation " << orientation << " size " << size << " axis " << a + 1;
      }
    }
  }
}

TEST(Inertia, ShortArraysStopTheRun) {
  Atoms a = on_x_axis();
  Array<double> eig("eig", 3), eig2("e2", 2);
  Array<double> m2("mm", 2);
  EXPECT_STOP(inertie3(4, a.x, a.y, a.z, eig, false), 2, "'x'");
  EXPECT_STOP(inertie3(3, a.x, a.y, a.z, eig2, false), 2, "eig");
  double c = 0;
  EXPECT_STOP(inertie3m(3, m2, a.x, a.y, a.z, c, c, c, eig, false, 6), 2, "'m'");
  Array<std::string> lab("lab", 3);
  lab.fill("I");
  EXPECT_STOP(inertie4(3, a.x, a.y, a.z, eig, false, lab), 2, "lab");
}

}  // namespace
