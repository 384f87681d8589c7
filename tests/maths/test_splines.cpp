// Cubic splines: the polynomials each pair must reproduce, the end conditions, agreement between
// the natural splines, the evaluators' behaviour at and beyond the ends, and the bounds failures.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/array.hpp"
#include "platform/units.hpp"
#include "support/stops.hpp"
#include "toolbox/maths/splines.hpp"

namespace {

using platform::Array;
using platform::ConsoleCapture;
using namespace toolbox_maths;

double cubic(double x) { return ((x - 2.0) * x + 0.5) * x + 1.0; }  // x³ - 2x² + x/2 + 1
double cubic_slope(double x) { return (3.0 * x - 4.0) * x + 0.5; }

Array<double> array(const std::vector<double>& v, const char* name) {
  Array<double> a(name, static_cast<int>(v.size()));
  for (std::size_t k = 0; k < v.size(); ++k) a(static_cast<int>(k) + 1) = v[k];
  return a;
}

Array<double> map(const Array<double>& x, double (*f)(double), const char* name) {
  Array<double> y(name, x.size());
  for (int k = 1; k <= x.size(); ++k) y(k) = f(x(k));
  return y;
}

// Evaluation points across [lo, hi], nodes included.
std::vector<double> across(double lo, double hi, int count = 41) {
  std::vector<double> u;
  for (int k = 0; k < count; ++k) u.push_back(lo + (hi - lo) * k / (count - 1));
  return u;
}

// --- splinenew / ispline -------------------------------------------------------------------

TEST(Fmm, ReproducesACubicBetweenTheEndPoints) {
  for (const auto& abscissae :
       {std::vector<double>{0.0, 0.7, 1.5, 3.0}, std::vector<double>{0.0, 0.7, 1.5, 2.2, 3.0},
        std::vector<double>{-1.0, -0.2, 0.0, 0.9, 1.3, 2.0, 3.5}}) {
    const int n = static_cast<int>(abscissae.size());
    const auto x = array(abscissae, "x");
    const auto y = map(x, cubic, "y");
    Array<double> b("b", n), c("c", n), d("d", n);
    splinenew(x, y, b, c, d, n);
    for (double u : across(x(1), x(n))) EXPECT_NEAR(ispline(u, x, y, b, c, d, n), cubic(u), 1e-12) << n << " " << u;
    // The coefficients of the first interval are the cubic's Taylor coefficients there.
    EXPECT_NEAR(b(1), cubic_slope(x(1)), 1e-12);
    EXPECT_NEAR(d(1), 1.0, 1e-12);
  }
}

TEST(Fmm, NoExtrapolationBeyondTheEnds) {
  const auto x = array({0.0, 1.0, 2.0, 4.0}, "x");
  const auto y = map(x, cubic, "y");
  Array<double> b("b", 4), c("c", 4), d("d", 4);
  splinenew(x, y, b, c, d, 4);
  EXPECT_EQ(ispline(-5.0, x, y, b, c, d, 4), y(1));
  EXPECT_EQ(ispline(0.0, x, y, b, c, d, 4), y(1));
  EXPECT_EQ(ispline(4.0, x, y, b, c, d, 4), y(4));
  EXPECT_EQ(ispline(40.0, x, y, b, c, d, 4), y(4));
}

TEST(Fmm, TwoPointsGiveTheLineAndOnePointWritesNothing) {
  const auto x = array({1.0, 3.0}, "x");
  const auto y = array({2.0, 6.0}, "y");
  Array<double> b("b", 2), c("c", 2), d("d", 2);
  splinenew(x, y, b, c, d, 2);
  EXPECT_EQ(b(1), 2.0);
  EXPECT_EQ(b(2), 2.0);
  EXPECT_EQ(c(1), 0.0);
  EXPECT_EQ(d(2), 0.0);
  EXPECT_EQ(ispline(2.5, x, y, b, c, d, 2), 5.0);

  b.fill(7.0), c.fill(7.0), d.fill(7.0);
  splinenew(x, y, b, c, d, 1);
  EXPECT_EQ(b(1), 7.0);
  EXPECT_EQ(c(1), 7.0);
  EXPECT_EQ(d(1), 7.0);
}

TEST(Fmm, ArraysShorterThanNOrNoPointStop) {
  const auto x = array({1.0, 3.0}, "x");
  Array<double> b("b", 2), c("c", 2), d("d", 2);
  EXPECT_STOP(splinenew(x, x, b, c, d, 3), 2, "'x'");
  EXPECT_STOP(ispline(2.0, x, x, b, c, d, 0), 2, "'x'");
}

// --- buildspline / spline ------------------------------------------------------------------

TEST(BuildSpline, ClampedWithTheTrueSlopesReproducesACubic) {
  const auto x = array({-1.0, -0.2, 0.0, 0.9, 1.3, 2.0, 3.5}, "x");
  const auto y = map(x, cubic, "y");
  const int n = 7;
  Array<double> y2("y2", n);
  buildspline(x, y, n, cubic_slope(x(1)), cubic_slope(x(n)), y2);
  for (int k = 1; k <= n; ++k) EXPECT_NEAR(y2(k), 6.0 * x(k) - 4.0, 1e-11) << k;
  for (double u : across(x(1), x(n))) EXPECT_NEAR(spline(x, y, y2, n, u), cubic(u), 1e-12) << u;
  // Outside the table the end cubics continue, here the cubic itself.
  EXPECT_NEAR(spline(x, y, y2, n, -2.0), cubic(-2.0), 1e-10);
  EXPECT_NEAR(spline(x, y, y2, n, 5.0), cubic(5.0), 1e-10);
}

TEST(BuildSpline, NaturalEndsAboveTheThreshold) {
  const auto x = array({0.0, 0.5, 1.7, 2.0, 3.1, 4.0, 5.5}, "x");
  const auto y = map(
      x, [](double v) { return std::sin(v); }, "y");
  Array<double> natural("y2", 7), clamped("y2", 7), mixed("y2", 7);
  buildspline(x, y, 7, 1e30, 1e30, natural);
  EXPECT_EQ(natural(1), 0.0);
  EXPECT_EQ(natural(7), 0.0);
  // 9.9e29 itself is a (very steep) slope.
  buildspline(x, y, 7, 9.9e29, 9.9e29, clamped);
  EXPECT_GT(std::abs(clamped(1)), 1e29);
  EXPECT_GT(std::abs(clamped(7)), 1e29);
  // One natural end, one clamped.
  buildspline(x, y, 7, 1e30, std::cos(5.5), mixed);
  EXPECT_EQ(mixed(1), 0.0);
  EXPECT_NE(mixed(7), 0.0);
}

TEST(BuildSpline, ALineIsReproducedByTheNaturalSpline) {
  const auto x = array({0.0, 0.25, 1.0, 1.5, 3.0}, "x");
  const auto y = map(
      x, [](double v) { return 3.0 * v - 2.0; }, "y");
  Array<double> y2("y2", 5);
  buildspline(x, y, 5, 1e30, 1e30, y2);
  for (int k = 1; k <= 5; ++k) EXPECT_NEAR(y2(k), 0.0, 1e-14);
  for (double u : across(-1.0, 4.0)) EXPECT_NEAR(spline(x, y, y2, 5, u), 3.0 * u - 2.0, 1e-13);
}

TEST(BuildSpline, HoldsAtMost1001Points) {
  for (int n : {1001, 1002}) {
    Array<double> x("x", n), y("y", n), y2("y2", n);
    for (int k = 1; k <= n; ++k) x(k) = k, y(k) = std::sin(0.01 * k);
    if (n == 1001) {
      buildspline(x, y, n, 1e30, 1e30, y2);
      EXPECT_NEAR(spline(x, y, y2, n, 500.5), std::sin(5.005), 1e-6);
    } else {
      EXPECT_STOP(buildspline(x, y, n, 1e30, 1e30, y2), 2, "'u'");
    }
  }
  Array<double> x("x", 4), y2("y2", 4);
  EXPECT_STOP(buildspline(x, x, 5, 1e30, 1e30, y2), 2, "'x'");
}

TEST(Spline, AZeroWidthIntervalIsReportedOncePerCall) {
  // Bisection can end on a pair of equal abscissae only beyond an end of the table.
  const auto x = array({0.0, 0.0, 1.0, 1.0}, "xa");
  const auto y = array({0.0, 0.0, 1.0, 1.0}, "ya");
  Array<double> y2("y2a", 4);
  ConsoleCapture console;
  EXPECT_FALSE(std::isfinite(spline(x, y, y2, 4, -0.5)));
  EXPECT_FALSE(std::isfinite(spline(x, y, y2, 4, 2.0)));
  EXPECT_EQ(spline(x, y, y2, 4, 0.5), 0.5);  // a sound interval: no message
  EXPECT_EQ(console.text(), " bad xa input in spline\n bad xa input in spline\n");
  EXPECT_STOP(spline(x, y, y2, 0, 0.5), 2, "'xa'");
}

// --- spli / interp -------------------------------------------------------------------------

TEST(NaturalSpline, AgreesWithTheNumericalRecipesNaturalSpline) {
  const auto x = array({0.0, 0.5, 1.7, 2.0, 3.1, 4.0, 5.5}, "valx");
  const auto y = map(
      x, [](double v) { return std::sin(v); }, "valy");
  Array<double> taby2("taby2", 7), y2("y2", 7);
  spli(7, x, y, taby2);
  buildspline(x, y, 7, 1e30, 1e30, y2);
  EXPECT_EQ(taby2(1), 0.0);
  EXPECT_EQ(taby2(7), 0.0);
  for (int k = 2; k <= 6; ++k) {
    EXPECT_NEAR(taby2(k), y2(k), 1e-7 * std::abs(y2(k))) << k;
    EXPECT_NE(taby2(k), y2(k)) << k;  // 1/6 is held in single precision
  }
  // And so do the evaluators.
  for (double u : across(0.0, 5.5)) {
    double v = 0.0;
    interp(u, x, y, taby2, v, 7);
    EXPECT_NEAR(v, spline(x, y, y2, 7, u), 1e-7) << u;
  }
}

TEST(NaturalSpline, FewPointsGiveZerosAndALineGivesZeros) {
  for (int n : {1, 2}) {
    const auto x = array({0.0, 1.0}, "valx");
    const auto y = array({3.0, 5.0}, "valy");
    Array<double> taby2("taby2", 2);
    taby2.fill(9.0);
    spli(n, x, y, taby2);
    for (int k = 1; k <= n; ++k) EXPECT_EQ(taby2(k), 0.0) << n;
  }
  const auto x = array({0.0, 0.5, 1.25, 2.0, 4.0}, "valx");
  const auto y = map(
      x, [](double v) { return 2.0 * v + 1.0; }, "valy");
  Array<double> taby2("taby2", 5);
  spli(5, x, y, taby2);
  for (int k = 1; k <= 5; ++k) EXPECT_EQ(taby2(k), 0.0);
  for (double u : across(0.0, 4.0)) {
    double v = 0.0;
    interp(u, x, y, taby2, v, 5);
    EXPECT_NEAR(v, 2.0 * u + 1.0, 1e-14) << u;
  }
}

TEST(Interp, EndsAndNodes) {
  const auto x = array({0.0, 0.5, 1.7, 2.0}, "txi");
  const auto y = array({1.0, 2.0, -1.0, 4.0}, "tyi");
  Array<double> t2("tab2", 4);
  spli(4, x, y, t2);
  struct Case {
    double x, y;
  } cases[] = {{-3.0, 1.0}, {0.0, 1.0}, {0.5, 2.0}, {1.7, -1.0}, {2.0, 4.0}, {2.0000001, 0.0}, {9.0, 0.0}};
  for (const Case& c : cases) {
    double v = 99.0;
    interp(c.x, x, y, t2, v, 4);
    EXPECT_EQ(v, c.y) << c.x;
  }
}

TEST(NaturalSpline, BoundsFailures) {
  const auto x = array({0.0, 1.0, 2.0}, "valx");
  Array<double> t2("taby2", 3);
  EXPECT_STOP(spli(0, x, x, t2), 2, "");
  EXPECT_STOP(spli(4, x, x, t2), 2, "");
  Array<double> empty("txi", 0);
  double v = 0.0;
  EXPECT_STOP(interp(1.0, empty, x, t2, v, 3), 2, "'txi'");
  EXPECT_STOP(interp(1.5, x, x, t2, v, 4), 2, "'valx'");  // n passes the caller's table
}

}  // namespace
