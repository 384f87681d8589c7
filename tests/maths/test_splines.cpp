// Cubic splines: the polynomials each pair must reproduce, the end conditions, agreement between
// the natural splines, the evaluators' behaviour at and beyond the ends, and the bounds failures.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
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

TEST(Evaluators, AbscissaeFarApart) {
  // A straight line through x = 0, 1e200, 2e200: h² is beyond the doubles, the curvature term 0.
  const auto x = array({0.0, 1e200, 2e200}, "x");
  const auto y = array({0.0, 1.0, 2.0}, "y");
  Array<double> y2("y2", 3), t2("tab2", 3);
  buildspline(x, y, 3, 1e30, 1e30, y2);
  spli(3, x, y, t2);
  for (const auto& [u, expected] : {std::pair{0.5e200, 0.5}, {1.5e200, 1.5}, {0.25e200, 0.25}}) {
    EXPECT_DOUBLE_EQ(spline(x, y, y2, 3, u), expected) << u;
    double v = 0.0;
    interp(u, x, y, t2, v, 3);
    EXPECT_DOUBLE_EQ(v, expected) << u;
  }
}

TEST(Evaluators, ScaledByPowersOfTwoTheSplineScalesExactly) {
  // Abscissae times 2^520 and ordinates times 2^30: every step of the builders and the evaluators
  // scales exactly (the second derivatives by 2^-1010, still normal numbers), but h² is beyond the
  // doubles. The scaled splines are the unscaled ones times 2^30, to the bit.
  const std::vector<double> xs = {0.0, 1.0, 2.5, 3.0, 4.5};
  const std::vector<double> ys = {1.0, -0.5, 2.0, 1.25, -1.0};
  std::vector<double> xb, yb;
  for (double v : xs) xb.push_back(std::ldexp(v, 520));
  for (double v : ys) yb.push_back(std::ldexp(v, 30));
  const auto x = array(xs, "x"), y = array(ys, "y"), xbig = array(xb, "x"), ybig = array(yb, "y");
  Array<double> y2("y2", 5), y2big("y2", 5), t2("tab2", 5), t2big("tab2", 5);
  buildspline(x, y, 5, 1e30, 1e30, y2);
  buildspline(xbig, ybig, 5, 1e30, 1e30, y2big);
  spli(5, x, y, t2);
  spli(5, xbig, ybig, t2big);
  for (double u : across(0.0, 4.5, 37)) {
    const double ubig = std::ldexp(u, 520);
    EXPECT_EQ(spline(xbig, ybig, y2big, 5, ubig), std::ldexp(spline(x, y, y2, 5, u), 30)) << u;
    double v = 0.0, vbig = 0.0;
    interp(u, x, y, t2, v, 5);
    interp(ubig, xbig, ybig, t2big, vbig, 5);
    EXPECT_EQ(vbig, std::ldexp(v, 30)) << u;
    EXPECT_TRUE(std::isfinite(vbig)) << u;
  }
}

TEST(Fmm, AbscissaeFarApartScaleExactly) {
  // The end conditions of four points or more multiply by the square of the end widths: at
  // abscissae times 2^520 that square is beyond the doubles. With ordinates times 2^1000 every
  // coefficient stays a normal number, so the spline is the unscaled one times 2^1000, to the bit.
  const std::vector<double> xs = {0.0, 1.0, 2.5, 3.0, 4.5};
  const std::vector<double> ys = {1.0, -0.5, 2.0, 1.25, -1.0};
  std::vector<double> xb, yb;
  for (double v : xs) xb.push_back(std::ldexp(v, 520));
  for (double v : ys) yb.push_back(std::ldexp(v, 1000));
  const auto x = array(xs, "x"), y = array(ys, "y"), xbig = array(xb, "x"), ybig = array(yb, "y");
  Array<double> b("b", 5), c("c", 5), d("d", 5), bbig("b", 5), cbig("c", 5), dbig("d", 5);
  splinenew(x, y, b, c, d, 5);
  splinenew(xbig, ybig, bbig, cbig, dbig, 5);
  for (double u : across(0.0, 4.5, 37))
    EXPECT_EQ(ispline(std::ldexp(u, 520), xbig, ybig, bbig, cbig, dbig, 5),
              std::ldexp(ispline(u, x, y, b, c, d, 5), 1000))
        << u;

  // A straight line through abscissae 1e200 apart: the curvature terms are 0.
  const auto xl = array({0.0, 1e200, 2e200, 3e200, 4e200}, "x");
  const auto yl = array({1.0, 4.0, 7.0, 10.0, 13.0}, "y");
  splinenew(xl, yl, b, c, d, 5);
  for (const auto& [u, expected] : {std::pair{0.5e200, 2.5}, {1.7e200, 6.1}, {3.25e200, 10.75}})
    EXPECT_DOUBLE_EQ(ispline(u, xl, yl, b, c, d, 5), expected) << u;
}

TEST(Evaluators, OrdinaryResultsAreThePlainFormulas) {
  // Wherever the plain product with h² neither overflows nor underflows, the evaluators give the
  // plain formulas to the bit.
  std::mt19937 gen(17);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::uniform_real_distribution<double> value(-3.0, 3.0);
  for (int trial = 0; trial < 5000; ++trial) {
    const double scale = std::ldexp(1.0, static_cast<int>(unit(gen) * 200.0) - 100);
    const double x1 = value(gen) * scale, x2 = x1 + (0.1 + unit(gen)) * scale;
    const auto x = array({x1, x2}, "x");
    const auto y = array({value(gen), value(gen)}, "y");
    const auto y2 = array({value(gen) / (scale * scale), value(gen) / (scale * scale)}, "y2");
    const double u = x1 + (x2 - x1) * unit(gen);
    const double h = x2 - x1;
    const double a = (x2 - u) / h;
    const double b = (u - x1) / h;
    const double plain_nr =
        ((a * a * a - a) * y2(1) + (b * b * b - b) * y2(2)) * (h * h) / 6.0 + (a * y(1) + b * y(2));
    ASSERT_EQ(spline(x, y, y2, 2, u), plain_nr) << trial;
    if (u == x1 || u == x2) continue;  // nodes give the ordinates
    const double an = (x2 - u) / h;
    const double bn = 1.0 - an;
    const double c6 = static_cast<double>(1.0f / 6.0f);
    const double linear = y(1) * an + y(2) * bn;
    const double plain_natural = ((an * an * an - an) * y2(1) + (bn * bn * bn - bn) * y2(2)) * c6 * (h * h) + linear;
    double v = 0.0;
    interp(u, x, y, y2, v, 2);
    ASSERT_EQ(v, plain_natural) << trial;
  }
}

TEST(Interp, AnAbscissaThatIsNotANumberStops) {
  const auto x = array({0.0, 0.5, 1.7}, "txi");
  const auto y = array({1.0, 2.0, -1.0}, "tyi");
  Array<double> t2("tab2", 3);
  double v = 7.0;
  EXPECT_STOP(interp(std::nan(""), x, y, t2, v, 3), 2, "interp: the abscissa x = nan is not a number");
  EXPECT_EQ(v, 7.0);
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
