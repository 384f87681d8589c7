// Rotations and 3-D geometry: rotation senses and conventions, lengths kept, the report lines,
// fractional coordinates, vector products, bond and dihedral angles, planes.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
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

// Converts degrees to radians for building test geometry.
constexpr double pi = 3.141592653589793;

// Three 1-based coordinate arrays of equal length; the list constructor puts the k-th triple into
// point k.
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
  // The tolerance applies to each coordinate separately; passing 0.0 demands exact equality.
  void expect_point(int k, double px, double py, double pz, double tol = 1e-15) const {
    EXPECT_NEAR(x(k), px, tol) << "point " << k;
    EXPECT_NEAR(y(k), py, tol) << "point " << k;
    EXPECT_NEAR(z(k), pz, tol) << "point " << k;
  }
};

// A cloud of points to check that rotations keep lengths and mutual distances.
Points cloud(int n, unsigned seed) {
  // A fixed seed gives the same cloud on every run, with coordinates drawn from [-5, 5).
  std::mt19937 gen(seed);
  std::uniform_real_distribution<double> u(-5.0, 5.0);
  Points p(n);
  for (int k = 1; k <= n; ++k) p.x(k) = u(gen), p.y(k) = u(gen), p.z(k) = u(gen);
  return p;
}

double distance(const Points& p, int i, int j) {
  return std::sqrt(std::pow(p.x(i) - p.x(j), 2) + std::pow(p.y(i) - p.y(j), 2) + std::pow(p.z(i) - p.z(j), 2));
}

// A rotation about an axis through the origin must keep each point's distance from the origin and
// every pairwise distance; both are checked to 1e-12.
void expect_same_shape(const Points& before, const Points& after) {
  // The count comes from before, so after must have at least as many points.
  const int n = static_cast<int>(before.x.size());
  for (int i = 1; i <= n; ++i) {
    EXPECT_NEAR(modulev(after.x(i), after.y(i), after.z(i)), modulev(before.x(i), before.y(i), before.z(i)), 1e-12);
    for (int j = i + 1; j <= n; ++j) EXPECT_NEAR(distance(after, i, j), distance(before, i, j), 1e-12);
  }
}

// --- rotations -----------------------------------------------------------------------------

TEST(Rotations, SensesOfTheNamedAxisRotations) {
  // Each case turns one point by +90 degrees: Z takes x to y, X takes y to z and Y takes z to x,
  // so the turns are counterclockwise in a right-handed frame. Lower case letters act the same;
  // "zed" shows only the first letter is read, turning (1, 2, 3) into (-2, 1, 3); a point on the Z
  // axis stays put.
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
    // Arguments: report flag, output unit, axis letter, angle in degrees, point count and the
    // coordinate arrays.
    rotationaxis(false, 6, c.axis, 90.0, 1, p.x, p.y, p.z);
    p.expect_point(1, c.to[0], c.to[1], c.to[2]);

    double x = c.from[0], y = c.from[1], z = c.from[2];
    rotationaxis1(false, 6, c.axis, 90.0, 0, x, y, z);
    // Exact equality: the single-point and vector forms must compute the same bits as the array
    // form.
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
    // Only the first character of the given string appears in the expected message.
    const std::string expected = "the axis '" + std::string(letter, 1) + "' is not X, Y or Z";
    EXPECT_STOP(rotationaxis(false, 6, letter, 90.0, 1, p.x, p.y, p.z), 2, "rotationaxis: " + expected);
    double x = 1, y = 2, z = 3;
    EXPECT_STOP(rotationaxis1(false, 6, letter, 90.0, 0, x, y, z), 2, "rotationaxis1: " + expected);
    Array<double> v("v", 3);
    EXPECT_STOP(rotationaxisv(false, 6, letter, 90.0, v), 2, "rotationaxisv: " + expected);
    // Exact comparison: a stop on a bad letter must leave the points untouched.
    p.expect_point(1, 1, 2, 3, 0.0);
  }
}

TEST(Rotations, RotationaxisMovesPointsOneToNOnly) {
  Points p{{1, 0, 0}, {1, 0, 0}, {1, 0, 0}};
  // A half turn about Z with a count of 2 moves points 1 and 2 to (-1, 0, 0); point 3 must stay
  // bit for bit.
  rotationaxis(false, 6, "Z", 180.0, 2, p.x, p.y, p.z);
  p.expect_point(1, -1, 0, 0);
  p.expect_point(2, -1, 0, 0);
  p.expect_point(3, 1, 0, 0, 0.0);
  const Points before = cloud(6, 3);
  Points after = before;
  rotationaxis(false, 6, "Y", 37.5, 6, after.x, after.y, after.z);
  expect_same_shape(before, after);
  // A count of 4 with 3-point arrays stops on the bound of array 'x'; an empty axis string stops
  // with a message containing "xyz".
  EXPECT_STOP(rotationaxis(false, 6, "X", 10.0, 4, p.x, p.y, p.z), 2, "'x'");
  EXPECT_STOP(rotationaxis(false, 6, "", 10.0, 1, p.x, p.y, p.z), 2, "xyz");
}

TEST(Rotations, RodriguesAboutAnArbitraryAxis) {
  Points p{{1, 0, 0}};
  // Arguments: report flag, unit, the three axis components, angle, count and arrays; a quarter
  // turn about +z takes (1, 0, 0) to (0, 1, 0), the same sense as the named Z rotation.
  rotationaxisgen(false, 6, 0, 0, 1, 90.0, 1, p.x, p.y, p.z);
  p.expect_point(1, 0, 1, 0);

  // A unit axis: lengths and distances are kept, points on the axis stay, and the opposite
  // angle turns back.
  const double norm = std::sqrt(1.0 + 4.0 + 9.0);
  const double ux = 1 / norm, uy = -2 / norm, uz = 3 / norm;
  const Points before = cloud(8, 7);
  Points after = before;
  // Point 8 is put on the axis at distance 2, where any rotation about that axis must leave it.
  after.x(8) = 2 * ux, after.y(8) = 2 * uy, after.z(8) = 2 * uz;
  rotationaxisgen(false, 6, ux, uy, uz, 73.0, 8, after.x, after.y, after.z);
  after.expect_point(8, 2 * ux, 2 * uy, 2 * uz, 1e-15);
  // Turning back by -73 degrees must restore points 1..7 to 1e-13; point 8 was already checked
  // after the first turn.
  rotationaxisgen(false, 6, ux, uy, uz, -73.0, 8, after.x, after.y, after.z);
  for (int k = 1; k <= 7; ++k) after.expect_point(k, before.x(k), before.y(k), before.z(k), 1e-13);

  // Rotating about the axis is rotating about the same named axis.
  Points a = cloud(4, 11), b = a;
  // The general form about (1, 0, 0) and the named X rotation must agree to 1e-14.
  rotationaxisgen(false, 6, 1, 0, 0, 30.0, 4, a.x, a.y, a.z);
  rotationaxis(false, 6, "X", 30.0, 4, b.x, b.y, b.z);
  for (int k = 1; k <= 4; ++k) a.expect_point(k, b.x(k), b.y(k), b.z(k), 1e-14);

  // n <= 0 changes nothing; n beyond the arrays stops.
  Points c = cloud(2, 5), d = c;
  // A count of 0 moves nothing, checked exactly.
  rotationaxisgen(false, 6, 0, 0, 1, 45.0, 0, c.x, c.y, c.z);
  c.expect_point(1, d.x(1), d.y(1), d.z(1), 0.0);
  // A count of 3 with 2-point arrays stops on the bound of 'x'.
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
    // Scaling the axis by s from 1e-13 to 1e12 must give the same points as the unit axis, to
    // 1e-14.
    rotationaxisgen(false, 6, s, -2 * s, 3 * s, 50.0, 6, p.x, p.y, p.z);
    for (int k = 1; k <= 6; ++k) p.expect_point(k, unit.x(k), unit.y(k), unit.z(k), 1e-14);
  }
  // Half a turn about (0, 0, 5): z stays, x and y change sign
  Points q{{1, 2, 3}};
  // The axis has length 5, not 1; a half turn about z negates x and y and keeps z.
  rotationaxisgen(false, 6, 0, 0, 5, 180.0, 1, q.x, q.y, q.z);
  q.expect_point(1, -1, -2, 3, 1e-15);
  // An axis without a direction stops, naming it
  Points c = cloud(2, 5), d = c;
  // The message formats the axis components; NaN and infinite components are refused in the same
  // way, and the points must be unchanged after each stop.
  EXPECT_STOP(rotationaxisgen(false, 6, 0, 0, 0, 45.0, 2, c.x, c.y, c.z), 2,
              "rotationaxisgen: the axis (0, 0, 0) has no direction");
  EXPECT_STOP(rotationaxisgen(false, 6, std::nan(""), 0, 1, 45.0, 2, c.x, c.y, c.z), 2, "has no direction");
  EXPECT_STOP(rotationaxisgen(false, 6, HUGE_VAL, 0, 1, 45.0, 2, c.x, c.y, c.z), 2, "has no direction");
  for (int k = 1; k <= 2; ++k) c.expect_point(k, d.x(k), d.y(k), d.z(k), 0.0);
}

TEST(Rotations, AxisLengthsAcrossTheRangeOfDoubles) {
  // A third of a turn about (1, 1, 1) takes (1, 0, 0) to (0, 1, 0), half a turn about (1, 2, 2)
  // to (-7, 4, 4) / 9, at every length of the axis: subnormal ones (whose length keeps only a few
  // bits) included
  const double tiny = std::numeric_limits<double>::denorm_min();
  // Traced for the half turn: with u = (1, 2, 2) / 3 and v = (1, 0, 0), 2 (u . v) u - v = (2/3)(1,
  // 2, 2)/3 - (1, 0, 0) = (-7, 4, 4) / 9. At 1e307, 2 s squared overflows, and at denorm_min all
  // three components are the smallest double, so neither extreme can use the plain squared length.
  for (double s : {1.0, 1e-200, 1e-300, 1e-310, 1e-320, 8 * tiny, tiny, 1e200, 1e307}) {
    Points p{{1, 0, 0}};
    rotationaxisgen(false, 6, s, s, s, 120.0, 1, p.x, p.y, p.z);
    p.expect_point(1, 0.0, 1.0, 0.0, 1e-15);
    Points q{{1, 0, 0}};
    rotationaxisgen(false, 6, s, 2 * s, 2 * s, 180.0, 1, q.x, q.y, q.z);
    q.expect_point(1, -7.0 / 9.0, 4.0 / 9.0, 4.0 / 9.0, 1e-15);
  }
}

TEST(Rotations, Rotation3dIsTheTransposeOfTheActiveZyxProduct) {
  Points p{{1, 0, 0}};
  // Arguments: report flag, unit, three angles in degrees, first and last point and the arrays. A
  // third angle of 90 takes (1, 0, 0) to (0, -1, 0), the opposite sense to the named Z rotation.
  rotation3d(false, 6, 0.0, 0.0, 90.0, 1, 1, p.x, p.y, p.z);
  p.expect_point(1, 0, -1, 0);

  // M = Rx(-a)·Ry(-b)·Rz(-c): the same as turning by -c about Z, then -b about Y, then -a about X.
  const double a = 25.0, b = -40.0, c = 110.0;
  const Points before = cloud(5, 9);
  Points m = before, r = before;
  // The same five points are turned once by the combined matrix and once by three named rotations
  // in sequence, and the results must agree to 1e-13.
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
  // Points 2 to 4 turn; points 1 and 5 must stay bit for bit.
  rotation3d(false, 6, 10, 20, 30, 2, 4, p.x, p.y, p.z);
  p.expect_point(1, before.x(1), before.y(1), before.z(1), 0.0);
  p.expect_point(5, before.x(5), before.y(5), before.z(5), 0.0);
  EXPECT_NE(p.x(3), before.x(3));

  Points q = before;
  ConsoleCapture console;
  // A first point above the last moves nothing, but the report line is still written.
  rotation3d(true, 6, 10, 20, 30, 4, 2, q.x, q.y, q.z);
  for (int k = 1; k <= 5; ++k) q.expect_point(k, before.x(k), before.y(k), before.z(k), 0.0);
  EXPECT_EQ(console.text(), "Rotation of atoms     4 -     2 by   10.0°     20.0°     30.0°   \n");
  // A first point of 0 or a last point beyond the arrays stops on the bound of 'x'.
  EXPECT_STOP(rotation3d(false, 6, 10, 20, 30, 0, 2, q.x, q.y, q.z), 2, "'x'");
  EXPECT_STOP(rotation3d(false, 6, 10, 20, 30, 4, 6, q.x, q.y, q.z), 2, "'x'");
}

TEST(Rotations, ReportLines) {
  Points p{{1, 2, 3}};
  ConsoleCapture console;
  rotationaxisgen(true, 6, 0, 0, 1, 90.0, 1, p.x, p.y, p.z);
  // -7.25 is printed as -7.2 with one decimal.
  rotationaxisgen(true, 6, 0, 0, 1, -7.25, 0, p.x, p.y, p.z);  // written even when nothing moves
  rotation3d(true, 6, 10.0, -20.5, 90.0, 1, 1, p.x, p.y, p.z);
  rotationaxis(true, 6, "Z", 45.0, 1, p.x, p.y, p.z);
  rotationaxis(true, 6, "z", 45.0, 1, p.x, p.y, p.z);  // the letter as given
  double x = 0, y = 0, z = 0;
  // 1234.5 does not fit the five-character field and prints as asterisks; -0.04 below prints as
  // -0.0, keeping its sign.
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
  // With the report flag set, the line goes to the opened unit; the second call has the flag clear
  // and adds nothing, though the point still turns.
  platform::open_unit(41, file, platform::FileStatus::unknown);
  Points p{{1, 0, 0}};
  rotationaxis(true, 41, "Z", 90.0, 1, p.x, p.y, p.z);
  rotationaxis(false, 41, "Z", 90.0, 1, p.x, p.y, p.z);
  platform::close_unit(41);
  EXPECT_EQ(dir.read("rot.txt"), "Rotation around Z axis by  90.0°   \n");
  // Two quarter turns about Z take (1, 0, 0) to (-1, 0, 0).
  p.expect_point(1, -1, 0, 0);
}

// --- coordinates and vectors ---------------------------------------------------------------

TEST(Applytmat2xyz, CellVectorsAreTheRowsOfT) {
  // The rows of t are the cell vectors, so each fractional point maps to f1 * row 1 + f2 * row 2 +
  // f3 * row 3.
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
  // Traced: 0.5 (4, 0, 0) + 0.25 (1, 3, 0) + 0.2 (0.5, 0.5, 5) = (2 + 0.25 + 0.1, 0.75 + 0.1,
  // 1.0).
  cart.expect_point(4, 2.0 + 0.25 + 0.1, 0.75 + 0.1, 1.0);
  cart.expect_point(5, 0.0, 0.0, 0.0, 0.0);  // beyond n
  // A count of 5 exceeds the four fractional points and stops on the bound of 'x'.
  EXPECT_STOP(applytmat2xyz(t, frac.x, frac.y, frac.z, cart.x, cart.y, cart.z, 5), 2, "'x'");
}

TEST(Vectors, LengthsAndProducts) {
  // 4 + 9 + 36 = 49, so the length is exactly 7.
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
  // (1, 2, 2) x (3, -1, 4) = (2*4 - 2*(-1), 2*3 - 1*4, 1*(-1) - 2*3) = (10, 2, -7), which must be
  // orthogonal to both factors; u . v = 3 - 2 + 8 = 9.
  pvec(u, v, w);
  EXPECT_EQ(w(1), 10.0);
  EXPECT_EQ(w(2), 2.0);
  EXPECT_EQ(w(3), -7.0);
  EXPECT_EQ(pscal(w, u), 0.0);
  EXPECT_EQ(pscal(w, v), 0.0);
  EXPECT_EQ(pscal(u, v), 9.0);
  Array<double> short_v("s", 2);
  // vnorm reads three components, so a 2-element array stops on its bound.
  EXPECT_STOP(vnorm(short_v), 2, "");
}

TEST(Angles, BetweenVectors) {
  Array<double> u("u", 3), v("v", 3);
  u(1) = 1, u(2) = 0, u(3) = 0;
  v(1) = 0, v(2) = 2, v(3) = 0;
  // anglev returns degrees, and the length of v does not change the result.
  EXPECT_EQ(anglev(u, v), 90.0);
  v(1) = -3, v(2) = 0;
  EXPECT_EQ(anglev(u, v), 180.0);
  v(1) = 1, v(2) = 1;
  EXPECT_NEAR(anglev(u, v), 45.0, 1e-13);
  // A vector whose computed cosine with itself exceeds 1: exactly 0.
  u(1) = -2.1938145353255925, u(2) = 2.084602421623396, u(3) = 1.582647713859684;
  // The expected result is exactly 0, not the NaN an arccos of a cosine above 1 would give.
  EXPECT_EQ(anglev(u, u), 0.0);
}

TEST(Angles, BondAngle) {
  // Water-like: H at (±sin 52.25°, cos 52.25°, 0) around O at the origin.
  const double half = 52.25 * pi / 180.0;
  Points p{{std::sin(half), std::cos(half), 0}, {0, 0, 0}, {-std::sin(half), std::cos(half), 0}};
  // angle takes the vertex as its middle index. Each H makes 52.25 degrees with the y axis, so the
  // angle at O is 2 * 52.25 = 104.5 in either order.
  EXPECT_NEAR(angle(p.x, p.y, p.z, 1, 2, 3), 104.5, 1e-12);
  EXPECT_NEAR(angle(p.x, p.y, p.z, 3, 2, 1), 104.5, 1e-12);
  // At an H vertex the triangle is isosceles with apex 104.5, so each base angle is (180 - 104.5)
  // / 2 = 37.75.
  EXPECT_NEAR(angle(p.x, p.y, p.z, 2, 1, 3), 37.75, 1e-12);
  // Index 4 is beyond the three points and stops on the bound of 'x'.
  EXPECT_STOP(angle(p.x, p.y, p.z, 1, 2, 4), 2, "'x'");
}

TEST(Angles, DihedralOverAFullTurn) {
  // i = (1, 0, 0), j = 0, k = (0, 0, 1), l = (cos t, sin t, 1): the result is t for t in
  // [0, 180] and 360 + t for t in (-180, 0).
  for (int t = -165; t <= 180; t += 15) {
    const double r = t * pi / 180.0;
    Points p{{1, 0, 0}, {0, 0, 0}, {0, 0, 1}, {std::cos(r), std::sin(r), 1}};
    // Negative torsions come back shifted into [0, 360): t = -15 gives 345.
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
    // Reversing the four atoms must give the same torsion.
    EXPECT_NEAR(diedre(p.x, p.y, p.z, 4, 3, 2, 1), diedre(p.x, p.y, p.z, 1, 2, 3, 4), 1e-9) << t;
  }
  // Index 0 is below the 1-based range and stops on the bound of 'x'.
  EXPECT_STOP(diedre(cis.x, cis.y, cis.z, 0, 2, 3, 4), 2, "'x'");
}

TEST(Angles, AgreeWithAHighPrecisionReference) {
  // The angle of the two double vectors themselves, computed with mpmath at 300 bits as
  // atan2(|u x v|, u . v) in degrees. Near 0 and 180 degrees an arccos of the cosine is off by
  // up to 1e-6 degrees, or gives 0 for 5.7e-8; at 1e±200 the squares overflow or underflow.
  struct Case {
    std::array<double, 3> u, v;
    double degrees;
  } cases[] = {
      {{1.0, 0.0, 0.0}, {1.0, 1e-09, 0.0}, 5.7295779513082324e-08},
      {{1.0, 0.0, 0.0}, {-1.0, 1e-09, 0.0}, 179.99999994270422},
      {{1e+200, 0.0, 0.0}, {1e+200, 0.0, 0.0}, 0.0},
      {{1e-200, 0.0, 0.0}, {0.0, 1e-200, 0.0}, 90.0},
      {{1e+200, 2e+200, -3e+200}, {1e-200, 0.0, 5e-201}, 96.86456633770632},
      {{1.5, -2.25, 0.75}, {1.5, -2.25, 0.7500000001}, 1.9674560761226038e-09},
      {{3.0, 4.0, 5.0}, {-6.0, -8.0, -10.000000001}, 179.9999999971352},
      {{1e-310, 3e-310, 0.0}, {2e+300, -1e+300, 4e+300}, 93.95692908114749},
      {{0.1, 0.2, 0.3}, {0.3, -0.2, 0.1}, 81.78678929826181},
      {{1.977362164767853, -1.8618572777756839, -3.7880290113837267},
       {-1.7640847838587237, 4.312118653756338, 2.8966731326579076},
       151.5808564214931},
      {{-4.899808760396832, -3.010667828135248, -2.068863065637637},
       {4.434157116300515, -0.9656294474872409, -3.181839034319307},
       111.17661886042069},
      {{3.603879123445118, 4.070701468753624, -1.9825202456432445},
       {-1.4480189576101807, 2.5355237616589257, -2.316578867246121},
       63.287965184601745},
      {{2.8942240368119556, -0.49160105654179986, 1.4706731209287218},
       {3.951605162480167, -4.706823865502035, -1.550867574388616},
       56.55556581672268},
      {{2.703772380547753, 1.0120690343517849, -3.886914257512574},
       {3.9016333356236483, 4.700691484026434, -4.861824933391751},
       25.200796254906354},
      {{-0.6431991746932848, -1.511589777269522, 3.9994486133193536},
       {-4.585051144790703, 3.550318502628171, -2.765322307261836},
       119.02466882258061},
  };
  for (const Case& c : cases) {
    Array<double> u("u", 3), v("v", 3);
    for (int k = 1; k <= 3; ++k) u(k) = c.u[k - 1], v(k) = c.v[k - 1];
    // Both argument orders must agree with the reference to 1e-13.
    EXPECT_NEAR(anglev(u, v), c.degrees, 1e-13) << c.degrees;
    EXPECT_NEAR(anglev(v, u), c.degrees, 1e-13) << c.degrees;
  }
  // A zero vector has no angle.
  Array<double> u("u", 3), zero("v", 3);
  u(1) = 1.0;
  // A zero vector gives NaN rather than a number.
  EXPECT_TRUE(std::isnan(anglev(u, zero)));
}

TEST(Angles, DihedralAgreesWithAHighPrecisionReference) {
  // Torsions of 60 degrees with coordinates times 1e160 and 1e-100, torsions within 1e-7 degrees
  // of 0 and 180, and random orientations; references from mpmath at 300 bits on the double
  // coordinates, atan2(|b2|·(b1 . p), m . p) in [0, 360).
  struct Case {
    std::array<std::array<double, 3>, 4> r;
    double degrees;
  } cases[] = {
      {{{{1e+160, 0.0, 0.0},
         {0.0, 0.0, 0.0},
         {0.0, 0.0, 1e+160},
         {5.000000000000001e+159, 8.660254037844387e+159, 1e+160}}},
       60.0},
      {{{{1e-100, 0.0, 0.0},
         {0.0, 0.0, 0.0},
         {0.0, 0.0, 1e-100},
         {5.0000000000000014e-101, 8.660254037844386e-101, 1e-100}}},
       59.99999999999999},
      {{{{-0.38930229654739984, -0.13748258997775464, -0.9107921054532305},
         {0.0, 0.0, 0.0},
         {-0.7352370562724672, -0.5492538829846589, 0.3971733162110356},
         {-0.4493649015315915, -1.3318327169902666, -0.15586147447598075}}},
       59.99999999999999},
      {{{{-0.9040408925045936, -0.07628087156526685, 0.4205844663236404},
         {0.0, 0.0, 0.0},
         {0.37208365159161944, 0.3438637275758072, 0.8621551444351057},
         {-0.5319572405457749, 0.2675828543770586, 1.2827396112517737}}},
       1.0000000117011763e-07},
      {{{{0.9111717925745573, -0.3979459841412928, 0.10679399853121999},
         {0.0, 0.0, 0.0},
         {0.4117110010297359, 0.8895027521906016, -0.19818906497695135},
         {1.3228827935761496, 0.4915567684412269, -0.09139506474520724}}},
       359.9999999},
      {{{{-0.7510216768408735, -0.39384648359914687, 0.529954137894695},
         {0.0, 0.0, 0.0},
         {-0.6558923085528694, 0.5373490916605421, -0.530152085040489},
         {0.09512936842060005, 0.9311955765612658, -1.0601062217799826}}},
       179.9999999},
      {{{{0.8190403012315838, -0.006259433159727601, -0.5737018428199404},
         {0.0, 0.0, 0.0},
         {-0.2714129141297996, -0.8852036385447277, -0.377822112045795},
         {-1.090453216243609, -0.8789442045731399, 0.19587972950578608}}},
       180.0000001},
      {{{{-0.2104317941782514, -0.8666223438528331, 0.45242035004400916},
         {0.0, 0.0, 0.0},
         {-0.5431680129733697, -0.2811335110610721, -0.7911589338691912},
         {-0.7536139936187853, -1.1477486600939257, -0.3387314007802399}}},
       0.0010000000000027459},
      {{{{-8.135870310884094e-301, -1.7334347679545968e-301, -5.550028665666595e-301},
         {0.0, 0.0, 0.0},
         {-5.564115849073885e-301, 5.091660136248695e-301, 6.566247929755678e-301},
         {-8.170486148986201e-301, 1.1525809188636097e-300, -6.315683940606865e-302}}},
       300.0},
      {{{{4.174172192200794e+299, 7.164987120704886e+299, -5.589208000243929e+299},
         {0.0, 0.0, 0.0},
         {8.360179162233795e+299, -5.4384901565281e+299, -7.281683821059577e+298},
         {9.35737064182387e+299, -5.237554282741449e+299, 9.219958774683833e+299}}},
       120.0},
      {{{{-0.637123200553764, -0.47917166802421346, -0.6037122989297316},
         {0.0, 0.0, 0.0},
         {0.7680820767553719, -0.45997303743946305, -0.44550502600517294},
         {1.1731872336725566, -0.649739649408142, 0.44885421100254774}}},
       225.0},
      {{{{4.3723588280802376e-101, 2.244996888755528e-101, -8.70875807724539e-101},
         {0.0, 0.0, 0.0},
         {5.51662261373865e-101, -8.317177384066798e-101, 6.256479038206192e-102},
         {1.363076459764713e-100, -3.1391434775946636e-101, -2.085194166164032e-101}}},
       45.0},
  };
  for (const Case& c : cases) {
    Points p{c.r[0], c.r[1], c.r[2], c.r[3]};
    // Each reference must be matched to 1e-12 degrees, even at coordinates near the ends of the
    // double range.
    EXPECT_NEAR(diedre(p.x, p.y, p.z, 1, 2, 3, 4), c.degrees, 1e-12) << c.degrees;
  }
  // Three collinear atoms have no dihedral angle.
  Points line{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0}};
  // With atoms 1, 2 and 3 on one line, the first plane is undefined and the result is NaN.
  EXPECT_TRUE(std::isnan(diedre(line.x, line.y, line.z, 1, 2, 3, 4)));
}

TEST(Angles, APlanarCisTorsionTurnedAnywhereIsNever360) {
  // A cis torsion turned about random axes: rounding leaves a slightly negative sine in many
  // orientations, which must give 0 or a value just below 360, never 360.
  std::mt19937 gen(27);
  std::normal_distribution<double> normal;
  std::uniform_real_distribution<double> length(0.5, 2.0);
  for (int trial = 0; trial < 20000; ++trial) {
    // A normalised quaternion of four normal deviates gives a uniformly random rotation.
    double q[4] = {normal(gen), normal(gen), normal(gen), normal(gen)};
    const double qn = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
    for (double& e : q) e /= qn;
    const double a = q[0], b = q[1], c = q[2], d = q[3];
    // The rotation matrix of the unit quaternion (a, b, c, d).
    const double r[3][3] = {{a * a + b * b - c * c - d * d, 2 * (b * c - a * d), 2 * (b * d + a * c)},
                            {2 * (b * c + a * d), a * a - b * b + c * c - d * d, 2 * (c * d - a * b)},
                            {2 * (b * d - a * c), 2 * (c * d + a * b), a * a - b * b - c * c + d * d}};
    const double s = length(gen);
    // Atoms 1 and 4 share the x side of the 2-3 bond on the z axis, so the exact torsion is 0; s
    // varies the length of the first bond.
    const double cis[4][3] = {{s, 0, 0}, {0, 0, 0}, {0, 0, 1.5}, {0.7 * s, 0, 1.5}};
    Points p(4);
    for (int k = 0; k < 4; ++k) {
      p.x(k + 1) = r[0][0] * cis[k][0] + r[0][1] * cis[k][1] + r[0][2] * cis[k][2];
      p.y(k + 1) = r[1][0] * cis[k][0] + r[1][1] * cis[k][1] + r[1][2] * cis[k][2];
      p.z(k + 1) = r[2][0] * cis[k][0] + r[2][1] * cis[k][1] + r[2][2] * cis[k][2];
    }
    const double t = diedre(p.x, p.y, p.z, 1, 2, 3, 4);
    ASSERT_GE(t, 0.0) << trial;
    ASSERT_LT(t, 360.0) << trial;
    // The result must be within 1e-12 of 0 or of 360, but never 360 itself, as the bound just
    // above requires.
    ASSERT_LT(std::min(t, 360.0 - t), 1e-12) << trial;
  }
}

TEST(Vectors, LengthsAcrossTheRangeOfDoubles) {
  // References: mpmath at 300 bits on the double components.
  struct Case {
    double x, y, z, length;
  } cases[] = {
      {1e+200, 0.0, 0.0, 1e+200},
      {1e-200, 0.0, 0.0, 1e-200},
      {3e+200, 4e+200, 1.2e+201, 1.3e+201},
      {1e+308, 1e+308, 1e+308, 1.7320508075688772e+308},
      {5e-324, 0.0, 0.0, 5e-324},
      {3e-320, -4e-320, 0.0, 5e-320},
      {1e-300, 1e+300, 0.0, 1e+300},
      {2.5e-160, -1.5e-160, 7e-161, 2.99833287011299e-160},
      {1.7e+154, 1.7e+154, -1.7e+154, 2.944486372867091e+154},
  };
  for (const Case& c : cases) {
    Array<double> v("v", 3);
    v(1) = c.x, v(2) = c.y, v(3) = c.z;
    EXPECT_NEAR(vnorm(v), c.length, 4e-16 * c.length) << c.length;  // within one rounding
    EXPECT_NEAR(modulev(c.x, c.y, c.z), c.length, 4e-16 * c.length) << c.length;
  }
  // A zero vector has length 0, an infinite component gives infinity and a NaN component gives
  // NaN.
  EXPECT_EQ(modulev(0.0, 0.0, 0.0), 0.0);
  EXPECT_EQ(modulev(HUGE_VAL, 1.0, 0.0), HUGE_VAL);
  EXPECT_TRUE(std::isnan(modulev(std::nan(""), 1.0, 0.0)));
}

TEST(Vectors, OrdinaryLengthsAndDistancesAreThePlainFormulas) {
  // Within the safe range nothing is scaled: the results are the plain formulas to the bit.
  std::mt19937 gen(5);
  std::uniform_real_distribution<double> mantissa(-1.0, 1.0);
  std::uniform_int_distribution<int> exponent(-400, 400);
  // The mantissa in [-1, 1) is scaled by 2 to a power in [-100, 100], so no square overflows or
  // underflows.
  auto draw = [&] { return std::ldexp(mantissa(gen), exponent(gen) / 4); };
  for (int trial = 0; trial < 20000; ++trial) {
    const double x = draw(), y = draw(), z = draw(), a = draw(), b = draw(), c = draw(), d = draw();
    // Exact equality with this grouping, (x*x + y*y) + z*z, so the order of the sums must stay as
    // written.
    ASSERT_EQ(modulev(x, y, z), std::sqrt((x * x + y * y) + z * z));
    Array<double> v("v", 3);
    v(1) = x, v(2) = y, v(3) = z;
    ASSERT_EQ(vnorm(v), std::sqrt((x * x + y * y) + z * z));
    // The signed distance is the plane function divided by the length of the normal, bit for bit.
    ASSERT_EQ(distpt2plan(a, b, c, d, x, y, z), (a * x + b * y + c * z + d) / std::sqrt(a * a + b * b + c * c));
  }
}

TEST(Rotations, LargeAnglesAreReducedInDegreesFirst) {
  // (1, 0, 0) about z: by 360·10^9 + 90, by 10^15 + 90 (10 modulo 360) and by 1e300 (a multiple of
  // 360) the turn is the one of 90, 10 and 0 degrees, to the last bit.
  struct Case {
    double angle, reduced;
  } cases[] = {
      {360e9 + 90.0, 90.0}, {1e15 + 90.0, 10.0}, {1e300, 0.0}, {-720.0 - 45.0, -45.0}, {360.0 * 7 + 30.5, 30.5},
  };
  for (const Case& c : cases) {
    // fmod is exact for doubles, so these reductions are exact. For 1e15 + 90: 10^15 mod 360 is
    // 280, and 280 + 90 = 370 reduces to 10.
    EXPECT_EQ(std::fmod(c.angle, 360.0), c.reduced);
    Points big{{1, 0, 0}}, small{{1, 0, 0}};
    // Exact equality between the large and the reduced angle, so each routine must reduce in
    // degrees before converting to radians.
    rotationaxis(false, 6, "Z", c.angle, 1, big.x, big.y, big.z);
    rotationaxis(false, 6, "Z", c.reduced, 1, small.x, small.y, small.z);
    big.expect_point(1, small.x(1), small.y(1), small.z(1), 0.0);
    Points gen_big{{1, 0, 0}}, gen_small{{1, 0, 0}};
    rotationaxisgen(false, 6, 0, 0, 1, c.angle, 1, gen_big.x, gen_big.y, gen_big.z);
    rotationaxisgen(false, 6, 0, 0, 1, c.reduced, 1, gen_small.x, gen_small.y, gen_small.z);
    gen_big.expect_point(1, gen_small.x(1), gen_small.y(1), gen_small.z(1), 0.0);
    Points r3_big{{1, 0, 0}}, r3_small{{1, 0, 0}};
    // rotation3d gets the same angle in all three places.
    rotation3d(false, 6, c.angle, c.angle, c.angle, 1, 1, r3_big.x, r3_big.y, r3_big.z);
    rotation3d(false, 6, c.reduced, c.reduced, c.reduced, 1, 1, r3_small.x, r3_small.y, r3_small.z);
    r3_big.expect_point(1, r3_small.x(1), r3_small.y(1), r3_small.z(1), 0.0);
  }
  // The values themselves (mpmath): cos and sin of the reduced angles.
  Points p{{1, 0, 0}, {1, 0, 0}, {1, 0, 0}};
  rotationaxis(false, 6, "Z", 360e9 + 90.0, 1, p.x, p.y, p.z);
  // After reduction to 90 degrees, the cosine is a rounding residue below 1e-16, while the sine is
  // exactly 1.
  EXPECT_NEAR(p.x(1), 0.0, 1e-16);
  EXPECT_EQ(p.y(1), 1.0);
  Points q{{1, 0, 0}};
  rotationaxis(false, 6, "Z", 1e15 + 90.0, 1, q.x, q.y, q.z);
  // 1e15 + 90 reduces to 10 degrees: the references are cos 10 and sin 10 degrees.
  q.expect_point(1, 0.98480775301220805936, 0.17364817766693034885, 0.0, 2e-16);
  Points r{{1, 0, 0}};
  rotation3d(false, 6, 0.0, 0.0, 1e300, 1, 1, r.x, r.y, r.z);
  r.expect_point(1, 1.0, 0.0, 0.0, 0.0);
  Points g{{1, 0, 0}};
  rotationaxisgen(false, 6, 0, 0, 1, 1e15 + 90.0, 1, g.x, g.y, g.z);
  g.expect_point(1, 0.98480775301220805936, 0.17364817766693034885, 0.0, 2e-16);
  double x = 1, y = 0, z = 0;
  // 1e300 is a multiple of 360, so the point stays exactly at (1, 0, 0).
  rotationaxis1(false, 6, "Z", 1e300, 0, x, y, z);
  EXPECT_EQ(x, 1.0);
  Array<double> v("v", 3);
  v(1) = 1;
  rotationaxisv(false, 6, "Z", 360e9 + 90.0, v);
  EXPECT_EQ(v(2), 1.0);
}

// --- planes --------------------------------------------------------------------------------

TEST(Planes, SignedDistanceAndSideTest) {
  // The plane 2z - 4 = 0, that is z = 2, with a non-unit normal.
  EXPECT_EQ(distpt2plan(0, 0, 2, -4, 7, -3, 5), 3.0);
  EXPECT_EQ(distpt2plan(0, 0, 2, -4, 7, -3, 1), -1.0);
  // The plane x + y = 0 and the point (1, 1, 0): 2 / sqrt(2) = sqrt(2).
  EXPECT_NEAR(distpt2plan(1, 1, 0, 0, 1, 1, 0), std::sqrt(2.0), 1e-15);

  // The first point is the reference and the second the tested one. The result is true on opposite
  // sides, when either point is on the plane, or when the reference is within 0.2 of the plane;
  // 0.3 away on the same side is false.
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

TEST(Planes, DistancesAcrossTheRangeOfDoubles) {
  // References: mpmath at 300 bits on the double arguments; a distance beyond the doubles is an
  // infinity of its sign.
  struct Case {
    double a, b, c, d, x, y, z, distance;
  } cases[] = {
      {1e+200, 1e+200, 1e+200, 0.0, 1.0, 1.0, 1.0, 1.7320508075688772},
      {1e-200, 0.0, 0.0, -1e-200, 2.0, 0.0, 0.0, 1.0},
      {1.0, 1.0, 1.0, 0.0, 1e+300, 1e+300, 1e+300, 1.7320508075688774e+300},
      {1.0, 1.0, 1.0, 0.0, 1e+308, 1e+308, 1e+308, 1.7320508075688772e+308},
      {1e-300, 2e-300, -2e-300, 3e+300, 0.0, 0.0, 0.0, HUGE_VAL},
      {3e-310, 0.0, 4e-310, -1.0, 5.0, 7.0, 0.0, -HUGE_VAL},
      {2.0, -1.0, 2.0, -9.0, 1e-320, 0.0, 3e-320, -3.0},
      {1e+300, 0.0, 0.0, -1e+300, 1e-05, 4.0, 5.0, -0.99999},
      {0.0, 1e-160, 0.0, 1e-160, 0.0, -3.0, 0.0, -2.0},
  };
  for (const Case& c : cases) {
    const double got = distpt2plan(c.a, c.b, c.c, c.d, c.x, c.y, c.z);
    // An infinite reference is compared exactly, since a relative tolerance of infinity would
    // accept anything.
    if (std::isinf(c.distance))
      EXPECT_EQ(got, c.distance);
    else
      EXPECT_NEAR(got, c.distance, 4e-16 * std::abs(c.distance)) << c.distance;
  }
  // The side test measures with the same distances and compares their signs, not their product:
  // 0.5 times the smallest double rounds to 0.
  struct Side {
    double c, d, z1, z2;
    bool expected;
  } sides[] = {
      {1e200, -1e200, 3.0, 1.5, false},  // the plane z = 1 with a large normal
      {1e200, -1e200, 3.0, 0.5, true},
      {1e-200, -1e-200, 3.0, 1.5, false},
      {1e-200, -1e-200, 1.1, 1.5, true},  // within 0.2
      {1.0, 0.0, 0.5, 4.9406564584124654e-324, false},
      {1.0, 0.0, 0.5, -4.9406564584124654e-324, true},
      {1.0, 0.0, 1e200, 1e200, false},
      {1.0, 0.0, 1e200, -1e-300, true},
  };
  for (const Side& c : sides)
    EXPECT_EQ(i_oppose_ref_planm(0, 0, c.c, c.d, 0, 0, c.z1, 0, 0, c.z2), c.expected) << c.c << " " << c.z2;
}

TEST(Planes, MeanPlaneOfASquareAndOfATiltedCloud) {
  Points square{{0, 0, 5}, {1, 0, 5}, {1, 1, 5}, {0, 1, 5}};
  double a = 0, b = 0, c = 0, d = 0;
  // Arguments: the arrays, the point count, then the unit normal and offset as outputs. A square
  // at z = 5 gives exactly (0, 0, 1) and d = -5.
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
    // z is solved from 2x - y + 2z = 3, so every point lies on the plane; dividing by the normal
    // length 3 gives d = -1.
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
  // A count of 3 leaves out (9, 9, 9), so the fitted plane is z = 1; the test fixes only |c|, and
  // d = -c makes c z + d vanish at z = 1.
  recherche_planmoyenm(extra.x, extra.y, extra.z, 3, a, b, c, d);
  EXPECT_NEAR(std::abs(c), 1.0, 1e-12);
  EXPECT_NEAR(d, -c, 1e-12);
  // A count of 5 exceeds the four points and stops on the bound of 'x'.
  EXPECT_STOP(recherche_planmoyenm(extra.x, extra.y, extra.z, 5, a, b, c, d), 2, "'x'");
}

TEST(Planes, MeanPlaneAcrossTheRangeOfDoubles) {
  // Six points of the plane z = x/2 + y/4 + s, times s; the unit normal and d/s from numpy
  // (np.array([0.5, 0.25, -1]) / its norm; d = -n . (0, 0, s)), the normal's first component
  // not negative.
  const double px[6] = {0, 1, 0, 1, 2, -1};
  const double py[6] = {0, 0, 1, 1, -1, 2};
  const double normal[3] = {0.43643578047198478, 0.21821789023599239, -0.87287156094396956};
  const double d_per_s = 0.87287156094396956;
  // The scales reach 8e307, where coordinates of 2s overflow if squared, and 1e-300, where squares
  // underflow.
  for (double s : {1e-300, 1e-200, 1e-160, 1e-150, 1.0, 1e150, 1e155, 1e200, 1e300, 8e307}) {
    Points p(6);
    for (int k = 1; k <= 6; ++k) {
      p.x(k) = px[k - 1] * s, p.y(k) = py[k - 1] * s;
      p.z(k) = (0.5 * px[k - 1] + 0.25 * py[k - 1] + 1.0) * s;
    }
    double a = 0, b = 0, c = 0, d = 0;
    recherche_planmoyenm(p.x, p.y, p.z, 6, a, b, c, d);
    EXPECT_NEAR(a, normal[0], 1e-9) << s;
    EXPECT_NEAR(b, normal[1], 1e-9) << s;
    EXPECT_NEAR(c, normal[2], 1e-9) << s;
    // d grows with s, so it is compared as d / s.
    EXPECT_NEAR(d / s, d_per_s, 1e-9) << s;
    if (s == 1.0) {
      // Ordinary coordinates keep the plain sums to the bit
      EXPECT_EQ(a, 0.43643578043419218);
      EXPECT_EQ(b, 0.21821789027300947);
      EXPECT_EQ(c, -0.87287156095361151);
      EXPECT_EQ(d, 0.87287156095761487);
    }
  }
}

}  // namespace
