// Rotations and 3-D geometry: rotation senses and conventions, lengths kept, the report lines,
// fractional coordinates, vector products, bond and dihedral angles, planes.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "platform/array.hpp"
#include "platform/units.hpp"
#include "support/process.hpp"
#include "support/stops.hpp"
#include "toolbox/maths/geometry.hpp"

namespace {

using platform::Array;
using platform::ConsoleCapture;
using namespace toolbox_maths;

constexpr double pi = 3.141592653589793;

struct Points {
  Array<double> x, y, z;
  explicit Points(int n) : x("x", n), y("y", n), z("z", n) {}
  Points(std::initializer_list<std::array<double, 3>> list) : Points(static_cast<int>(list.size())) {
    int k = 0;
    for (const auto& p : list) {
      ++k;
      x(k) = p[0], y(k) = p[1], z(k) = p[2];
    }
  }
  void expect_point(int k, double px, double py, double pz, double tol = 1e-15) const {
    EXPECT_NEAR(x(k), px, tol) << "point " << k;
    EXPECT_NEAR(y(k), py, tol) << "point " << k;
    EXPECT_NEAR(z(k), pz, tol) << "point " << k;
  }
};

// A cloud of points to check that rotations keep lengths and mutual distances.
Points cloud(int n, unsigned seed) {
  std::mt19937 gen(seed);
  std::uniform_real_distribution<double> u(-5.0, 5.0);
  Points p(n);
  for (int k = 1; k <= n; ++k) p.x(k) = u(gen), p.y(k) = u(gen), p.z(k) = u(gen);
  return p;
}

double distance(const Points& p, int i, int j) {
  return std::sqrt(std::pow(p.x(i) - p.x(j), 2) + std::pow(p.y(i) - p.y(j), 2) + std::pow(p.z(i) - p.z(j), 2));
}

void expect_same_shape(const Points& before, const Points& after) {
  const int n = static_cast<int>(before.x.size());
  for (int i = 1; i <= n; ++i) {
    EXPECT_NEAR(modulev(after.x(i), after.y(i), after.z(i)), modulev(before.x(i), before.y(i), before.z(i)), 1e-12);
    for (int j = i + 1; j <= n; ++j) EXPECT_NEAR(distance(after, i, j), distance(before, i, j), 1e-12);
  }
}

// --- rotations -----------------------------------------------------------------------------

TEST(Rotations, SensesOfTheNamedAxisRotations) {
  struct Case {
    const char* axis;
    std::array<double, 3> from, to;
  } cases[] = {
      {"Z", {1, 0, 0}, {0, 1, 0}}, {"X", {0, 1, 0}, {0, 0, 1}},    {"Y", {0, 0, 1}, {1, 0, 0}},
      {"Z", {0, 0, 2}, {0, 0, 2}}, {"z", {1, 0, 0}, {0, 1, 0}},    {"x", {0, 1, 0}, {0, 0, 1}},
      {"y", {0, 0, 1}, {1, 0, 0}}, {"zed", {1, 2, 3}, {-2, 1, 3}},
  };
  for (const Case& c : cases) {
    Points p{c.from};
    rotationaxis(false, 6, c.axis, 90.0, 1, p.x, p.y, p.z);
    p.expect_point(1, c.to[0], c.to[1], c.to[2]);

    double x = c.from[0], y = c.from[1], z = c.from[2];
    rotationaxis1(false, 6, c.axis, 90.0, 0, x, y, z);
    EXPECT_EQ(x, p.x(1));
    EXPECT_EQ(y, p.y(1));
    EXPECT_EQ(z, p.z(1));

    Array<double> v("v", 3);
    v(1) = c.from[0], v(2) = c.from[1], v(3) = c.from[2];
    rotationaxisv(false, 6, c.axis, 90.0, v);
    EXPECT_EQ(v(1), p.x(1));
    EXPECT_EQ(v(2), p.y(1));
    EXPECT_EQ(v(3), p.z(1));
  }
}

TEST(Rotations, AnyOtherAxisLetterStops) {
  for (const char* letter : {"Q", "q", "W", " ", "1", "\t"}) {
    Points p{{1, 2, 3}};
    const std::string expected = "the axis '" + std::string(letter, 1) + "' is not X, Y or Z";
    EXPECT_STOP(rotationaxis(false, 6, letter, 90.0, 1, p.x, p.y, p.z), 2, "rotationaxis: " + expected);
    double x = 1, y = 2, z = 3;
    EXPECT_STOP(rotationaxis1(false, 6, letter, 90.0, 0, x, y, z), 2, "rotationaxis1: " + expected);
    Array<double> v("v", 3);
    EXPECT_STOP(rotationaxisv(false, 6, letter, 90.0, v), 2, "rotationaxisv: " + expected);
    p.expect_point(1, 1, 2, 3, 0.0);
  }
}

TEST(Rotations, RotationaxisMovesPointsOneToNOnly) {
  Points p{{1, 0, 0}, {1, 0, 0}, {1, 0, 0}};
  rotationaxis(false, 6, "Z", 180.0, 2, p.x, p.y, p.z);
  p.expect_point(1, -1, 0, 0);
  p.expect_point(2, -1, 0, 0);
  p.expect_point(3, 1, 0, 0, 0.0);
  const Points before = cloud(6, 3);
  Points after = before;
  rotationaxis(false, 6, "Y", 37.5, 6, after.x, after.y, after.z);
  expect_same_shape(before, after);
  EXPECT_STOP(rotationaxis(false, 6, "X", 10.0, 4, p.x, p.y, p.z), 2, "'x'");
  EXPECT_STOP(rotationaxis(false, 6, "", 10.0, 1, p.x, p.y, p.z), 2, "xyz");
}

TEST(Rotations, RodriguesAboutAnArbitraryAxis) {
  Points p{{1, 0, 0}};
  rotationaxisgen(false, 6, 0, 0, 1, 90.0, 1, p.x, p.y, p.z);
  p.expect_point(1, 0, 1, 0);

  // A unit axis: lengths and distances are kept, points on the axis stay, and the opposite
  // angle turns back.
  const double norm = std::sqrt(1.0 + 4.0 + 9.0);
  const double ux = 1 / norm, uy = -2 / norm, uz = 3 / norm;
  const Points before = cloud(8, 7);
  Points after = before;
  after.x(8) = 2 * ux, after.y(8) = 2 * uy, after.z(8) = 2 * uz;
  rotationaxisgen(false, 6, ux, uy, uz, 73.0, 8, after.x, after.y, after.z);
  after.expect_point(8, 2 * ux, 2 * uy, 2 * uz, 1e-15);
  rotationaxisgen(false, 6, ux, uy, uz, -73.0, 8, after.x, after.y, after.z);
  for (int k = 1; k <= 7; ++k) after.expect_point(k, before.x(k), before.y(k), before.z(k), 1e-13);

  // Rotating about the axis is rotating about the same named axis.
  Points a = cloud(4, 11), b = a;
  rotationaxisgen(false, 6, 1, 0, 0, 30.0, 4, a.x, a.y, a.z);
  rotationaxis(false, 6, "X", 30.0, 4, b.x, b.y, b.z);
  for (int k = 1; k <= 4; ++k) a.expect_point(k, b.x(k), b.y(k), b.z(k), 1e-14);

  // n <= 0 changes nothing; n beyond the arrays stops.
  Points c = cloud(2, 5), d = c;
  rotationaxisgen(false, 6, 0, 0, 1, 45.0, 0, c.x, c.y, c.z);
  c.expect_point(1, d.x(1), d.y(1), d.z(1), 0.0);
  EXPECT_STOP(rotationaxisgen(false, 6, 0, 0, 1, 45.0, 3, c.x, c.y, c.z), 2, "'x'");
}

TEST(Rotations, RodriguesNormalisesTheAxis) {
  // The axis (1, -2, 3) at any length, from 1e-13 to 1e12, turns the points as its unit vector does
  const double norm = std::sqrt(14.0);
  const Points before = cloud(6, 13);
  Points unit = before;
  rotationaxisgen(false, 6, 1 / norm, -2 / norm, 3 / norm, 50.0, 6, unit.x, unit.y, unit.z);
  expect_same_shape(before, unit);
  for (double s : {1e-13, 1e-6, 2.0, 1e5, 1e12}) {
    Points p = before;
    rotationaxisgen(false, 6, s, -2 * s, 3 * s, 50.0, 6, p.x, p.y, p.z);
    for (int k = 1; k <= 6; ++k) p.expect_point(k, unit.x(k), unit.y(k), unit.z(k), 1e-14);
  }
  // Half a turn about (0, 0, 5): z stays, x and y change sign
  Points q{{1, 2, 3}};
  rotationaxisgen(false, 6, 0, 0, 5, 180.0, 1, q.x, q.y, q.z);
  q.expect_point(1, -1, -2, 3, 1e-15);
  // An axis without a direction stops, naming it
  Points c = cloud(2, 5), d = c;
  EXPECT_STOP(rotationaxisgen(false, 6, 0, 0, 0, 45.0, 2, c.x, c.y, c.z), 2,
              "rotationaxisgen: the axis (0, 0, 0) has no direction");
  EXPECT_STOP(rotationaxisgen(false, 6, std::nan(""), 0, 1, 45.0, 2, c.x, c.y, c.z), 2, "has no direction");
  EXPECT_STOP(rotationaxisgen(false, 6, HUGE_VAL, 0, 1, 45.0, 2, c.x, c.y, c.z), 2, "has no direction");
  for (int k = 1; k <= 2; ++k) c.expect_point(k, d.x(k), d.y(k), d.z(k), 0.0);
}

TEST(Rotations, Rotation3dIsTheTransposeOfTheActiveZyxProduct) {
  Points p{{1, 0, 0}};
  rotation3d(false, 6, 0.0, 0.0, 90.0, 1, 1, p.x, p.y, p.z);
  p.expect_point(1, 0, -1, 0);

  // M = Rx(-a)·Ry(-b)·Rz(-c): the same as turning by -c about Z, then -b about Y, then -a about X.
  const double a = 25.0, b = -40.0, c = 110.0;
  const Points before = cloud(5, 9);
  Points m = before, r = before;
  rotation3d(false, 6, a, b, c, 1, 5, m.x, m.y, m.z);
  rotationaxis(false, 6, "Z", -c, 5, r.x, r.y, r.z);
  rotationaxis(false, 6, "Y", -b, 5, r.x, r.y, r.z);
  rotationaxis(false, 6, "X", -a, 5, r.x, r.y, r.z);
  for (int k = 1; k <= 5; ++k) m.expect_point(k, r.x(k), r.y(k), r.z(k), 1e-13);
  expect_same_shape(before, m);
}

TEST(Rotations, Rotation3dTouchesPointsI1ToI2Only) {
  const Points before = cloud(5, 2);
  Points p = before;
  rotation3d(false, 6, 10, 20, 30, 2, 4, p.x, p.y, p.z);
  p.expect_point(1, before.x(1), before.y(1), before.z(1), 0.0);
  p.expect_point(5, before.x(5), before.y(5), before.z(5), 0.0);
  EXPECT_NE(p.x(3), before.x(3));

  Points q = before;
  ConsoleCapture console;
  rotation3d(true, 6, 10, 20, 30, 4, 2, q.x, q.y, q.z);
  for (int k = 1; k <= 5; ++k) q.expect_point(k, before.x(k), before.y(k), before.z(k), 0.0);
  EXPECT_EQ(console.text(), "Rotation of atoms     4 -     2 by   10.0°     20.0°     30.0°   \n");
  EXPECT_STOP(rotation3d(false, 6, 10, 20, 30, 0, 2, q.x, q.y, q.z), 2, "'x'");
  EXPECT_STOP(rotation3d(false, 6, 10, 20, 30, 4, 6, q.x, q.y, q.z), 2, "'x'");
}

TEST(Rotations, ReportLines) {
  Points p{{1, 2, 3}};
  ConsoleCapture console;
  rotationaxisgen(true, 6, 0, 0, 1, 90.0, 1, p.x, p.y, p.z);
  rotationaxisgen(true, 6, 0, 0, 1, -7.25, 0, p.x, p.y, p.z);  // written even when nothing moves
  rotation3d(true, 6, 10.0, -20.5, 90.0, 1, 1, p.x, p.y, p.z);
  rotationaxis(true, 6, "Z", 45.0, 1, p.x, p.y, p.z);
  rotationaxis(true, 6, "z", 45.0, 1, p.x, p.y, p.z);  // the letter as given
  double x = 0, y = 0, z = 0;
  rotationaxis1(true, 6, "X", 1234.5, 0, x, y, z);
  Array<double> v("v", 3);
  rotationaxisv(true, 6, "Y", -0.04, v);
  EXPECT_EQ(console.text(),
            "Rotation by  90.0\xC2\xB0   \n"
            "Rotation by  -7.2\xC2\xB0   \n"
            "Rotation of atoms     1 -     1 by   10.0\xC2\xB0    -20.5\xC2\xB0     90.0\xC2\xB0   \n"
            "Rotation around Z axis by  45.0\xC2\xB0   \n"
            "Rotation around z axis by  45.0\xC2\xB0   \n"
            "Rotation around X axis by *****\xC2\xB0   \n"
            "Rotation around Y axis by  -0.0\xC2\xB0   \n");
}

TEST(Rotations, ReportLineOnAFileUnit) {
  test_support::ScratchDir dir;
  const std::string file = (dir.path() / "rot.txt").string();
  platform::open_unit(41, file, platform::FileStatus::unknown);
  Points p{{1, 0, 0}};
  rotationaxis(true, 41, "Z", 90.0, 1, p.x, p.y, p.z);
  rotationaxis(false, 41, "Z", 90.0, 1, p.x, p.y, p.z);
  platform::close_unit(41);
  EXPECT_EQ(dir.read("rot.txt"), "Rotation around Z axis by  90.0°   \n");
  p.expect_point(1, -1, 0, 0);
}

// --- coordinates and vectors ---------------------------------------------------------------

TEST(Applytmat2xyz, CellVectorsAreTheRowsOfT) {
  Array<double, 2> t("t", 3, 3);
  const double cell[3][3] = {{4.0, 0.0, 0.0}, {1.0, 3.0, 0.0}, {0.5, 0.5, 5.0}};
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) t(i, j) = cell[i - 1][j - 1];
  Points frac{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0.5, 0.25, 0.2}};
  Points cart(5);
  applytmat2xyz(t, frac.x, frac.y, frac.z, cart.x, cart.y, cart.z, 4);
  cart.expect_point(1, 4.0, 0.0, 0.0, 0.0);
  cart.expect_point(2, 1.0, 3.0, 0.0, 0.0);
  cart.expect_point(3, 0.5, 0.5, 5.0, 0.0);
  cart.expect_point(4, 2.0 + 0.25 + 0.1, 0.75 + 0.1, 1.0);
  cart.expect_point(5, 0.0, 0.0, 0.0, 0.0);  // beyond n
  EXPECT_STOP(applytmat2xyz(t, frac.x, frac.y, frac.z, cart.x, cart.y, cart.z, 5), 2, "'x'");
}

TEST(Vectors, LengthsAndProducts) {
  EXPECT_EQ(modulev(2, 3, 6), 7.0);
  Array<double> u("u", 3), v("v", 3), w("w", 3);
  u(1) = 1, u(2) = 2, u(3) = 2;
  EXPECT_EQ(vnorm(u), 3.0);
  v(1) = 1, v(2) = 0, v(3) = 0;
  w(1) = 0, w(2) = 1, w(3) = 0;
  Array<double> z("z", 3);
  pvec(v, w, z);  // x × y = z
  EXPECT_EQ(z(1), 0.0);
  EXPECT_EQ(z(2), 0.0);
  EXPECT_EQ(z(3), 1.0);
  v(1) = 3, v(2) = -1, v(3) = 4;
  pvec(u, v, w);
  EXPECT_EQ(w(1), 10.0);
  EXPECT_EQ(w(2), 2.0);
  EXPECT_EQ(w(3), -7.0);
  EXPECT_EQ(pscal(w, u), 0.0);
  EXPECT_EQ(pscal(w, v), 0.0);
  EXPECT_EQ(pscal(u, v), 9.0);
  Array<double> short_v("s", 2);
  EXPECT_STOP(vnorm(short_v), 2, "");
}

TEST(Angles, BetweenVectors) {
  Array<double> u("u", 3), v("v", 3);
  u(1) = 1, u(2) = 0, u(3) = 0;
  v(1) = 0, v(2) = 2, v(3) = 0;
  EXPECT_EQ(anglev(u, v), 90.0);
  v(1) = -3, v(2) = 0;
  EXPECT_EQ(anglev(u, v), 180.0);
  v(1) = 1, v(2) = 1;
  EXPECT_NEAR(anglev(u, v), 45.0, 1e-13);
  // A vector whose computed cosine with itself exceeds 1: exactly 0.
  u(1) = -2.1938145353255925, u(2) = 2.084602421623396, u(3) = 1.582647713859684;
  EXPECT_EQ(anglev(u, u), 0.0);
}

TEST(Angles, BondAngle) {
  // Water-like: H at (±sin 52.25°, cos 52.25°, 0) around O at the origin.
  const double half = 52.25 * pi / 180.0;
  Points p{{std::sin(half), std::cos(half), 0}, {0, 0, 0}, {-std::sin(half), std::cos(half), 0}};
  EXPECT_NEAR(angle(p.x, p.y, p.z, 1, 2, 3), 104.5, 1e-12);
  EXPECT_NEAR(angle(p.x, p.y, p.z, 3, 2, 1), 104.5, 1e-12);
  EXPECT_NEAR(angle(p.x, p.y, p.z, 2, 1, 3), 37.75, 1e-12);
  EXPECT_STOP(angle(p.x, p.y, p.z, 1, 2, 4), 2, "'x'");
}

TEST(Angles, DihedralOverAFullTurn) {
  // i = (1, 0, 0), j = 0, k = (0, 0, 1), l = (cos t, sin t, 1): the result is t for t in
  // [0, 180] and 360 + t for t in (-180, 0).
  for (int t = -165; t <= 180; t += 15) {
    const double r = t * pi / 180.0;
    Points p{{1, 0, 0}, {0, 0, 0}, {0, 0, 1}, {std::cos(r), std::sin(r), 1}};
    const double expected = t < 0 ? 360.0 + t : t;
    EXPECT_NEAR(diedre(p.x, p.y, p.z, 1, 2, 3, 4), expected, 1e-9) << t;
  }
  // Cis is exactly 0, trans 180, a slightly negative torsion just below 360.
  Points cis{{1, 0, 0}, {0, 0, 0}, {0, 0, 1}, {1, 0, 1}};
  EXPECT_EQ(diedre(cis.x, cis.y, cis.z, 1, 2, 3, 4), 0.0);
  Points trans{{1, 0, 0}, {0, 0, 0}, {0, 0, 1}, {-1, 0, 1}};
  EXPECT_EQ(diedre(trans.x, trans.y, trans.z, 1, 2, 3, 4), 180.0);
  Points slight{{1, 0, 0}, {0, 0, 0}, {0, 0, 1}, {1, -1e-3, 1}};
  const double d = diedre(slight.x, slight.y, slight.z, 1, 2, 3, 4);
  EXPECT_LT(d, 360.0);
  EXPECT_GT(d, 359.9);
  // The same torsion seen from the other end.
  for (int t : {-60, 30, 100}) {
    const double r = t * pi / 180.0;
    Points p{{1, 0, 0}, {0, 0, 0}, {0, 0, 1}, {std::cos(r), std::sin(r), 1}};
    EXPECT_NEAR(diedre(p.x, p.y, p.z, 4, 3, 2, 1), diedre(p.x, p.y, p.z, 1, 2, 3, 4), 1e-9) << t;
  }
  EXPECT_STOP(diedre(cis.x, cis.y, cis.z, 0, 2, 3, 4), 2, "'x'");
}

// --- planes --------------------------------------------------------------------------------

TEST(Planes, SignedDistanceAndSideTest) {
  // The plane 2z - 4 = 0, that is z = 2, with a non-unit normal.
  EXPECT_EQ(distpt2plan(0, 0, 2, -4, 7, -3, 5), 3.0);
  EXPECT_EQ(distpt2plan(0, 0, 2, -4, 7, -3, 1), -1.0);
  EXPECT_NEAR(distpt2plan(1, 1, 0, 0, 1, 1, 0), std::sqrt(2.0), 1e-15);

  struct Case {
    double z1, z2;
    bool expected;
  } cases[] = {
      {3.0, 1.0, true},                      // opposite sides
      {3.0, 2.0, true},                      // tested point on the plane
      {2.0, 5.0, true},                      // reference point on the plane
      {2.1, 5.0, true},                      // reference within 0.2, same side
      {1.9, 0.0, true},  {2.3, 5.0, false},  // 0.3 away, same side
      {1.7, 0.0, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(i_oppose_ref_planm(0, 0, 2, -4, 0, 0, c.z1, 1, 1, c.z2), c.expected) << c.z1 << " " << c.z2;
}

TEST(Planes, MeanPlaneOfASquareAndOfATiltedCloud) {
  Points square{{0, 0, 5}, {1, 0, 5}, {1, 1, 5}, {0, 1, 5}};
  double a = 0, b = 0, c = 0, d = 0;
  recherche_planmoyenm(square.x, square.y, square.z, 4, a, b, c, d);
  EXPECT_EQ(a, 0.0);
  EXPECT_EQ(b, 0.0);
  EXPECT_EQ(c, 1.0);
  EXPECT_EQ(d, -5.0);

  // Points on the plane 2x - y + 2z = 3 (unit normal (2, -1, 2) / 3): every point at distance 0.
  Points tilted(7);
  std::mt19937 gen(4);
  std::uniform_real_distribution<double> u(-3.0, 3.0);
  for (int k = 1; k <= 7; ++k) {
    tilted.x(k) = u(gen), tilted.y(k) = u(gen);
    tilted.z(k) = (3.0 - 2.0 * tilted.x(k) + tilted.y(k)) / 2.0;
  }
  recherche_planmoyenm(tilted.x, tilted.y, tilted.z, 7, a, b, c, d);
  EXPECT_NEAR(a, 2.0 / 3.0, 1e-9);  // the first component is not negative
  EXPECT_NEAR(b, -1.0 / 3.0, 1e-9);
  EXPECT_NEAR(c, 2.0 / 3.0, 1e-9);
  EXPECT_NEAR(d, -1.0, 1e-9);
  for (int k = 1; k <= 7; ++k)
    EXPECT_NEAR(distpt2plan(a, b, c, d, tilted.x(k), tilted.y(k), tilted.z(k)), 0.0, 1e-9);

  // Only points 1..n count; n beyond the arrays stops.
  Points extra{{0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {9, 9, 9}};
  recherche_planmoyenm(extra.x, extra.y, extra.z, 3, a, b, c, d);
  EXPECT_NEAR(std::abs(c), 1.0, 1e-12);
  EXPECT_NEAR(d, -c, 1e-12);
  EXPECT_STOP(recherche_planmoyenm(extra.x, extra.y, extra.z, 5, a, b, c, d), 2, "'x'");
}

}  // namespace
