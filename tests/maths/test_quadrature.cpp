// Trapezoid rule, norm, peak shapes, volumes and Euclid's algorithm.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <random>
#include <vector>

#include "platform/array.hpp"
#include "support/stops.hpp"
#include "toolbox/maths/quadrature.hpp"

namespace {

using platform::Array;
using namespace toolbox_maths;

// The double nearest π; the volume and density expectations below are written against this same
// constant.
constexpr double pi = 3.141592653589793;

// Builds a 1-based array named `name` holding the values in list order; the pre-increment puts the
// first value at index 1.
Array<double> array(std::initializer_list<double> list, const char* name = "f") {
  Array<double> a(name, static_cast<int>(list.size()));
  int k = 0;
  for (double v : list) a(++k) = v;
  return a;
}

TEST(Trapezoid, SmallCases) {
  const auto f = array({1, 2, 3});
  // With n = 3 on [0, 2] the step is 1: (1 + 3)/2 + 2 = 4. The bis variant at 682 gives (1 + 2·2 +
  // 3)/4 = 2, the same rule taken over a unit interval.
  EXPECT_EQ(trapezoidruleuniformgrid(f, 3, 0.0, 2.0), 4.0);
  EXPECT_EQ(trapezoidruleuniformgrid(f, 2, 1.0, 4.0), 4.5);  // (b - a)(f(1) + f(2)) / 2
  EXPECT_EQ(trapezoidruleuniformgridbis(f, 3), 2.0);
  // A single sample spans no interval: a stop naming the routine and n, not a division by zero
  EXPECT_STOP(trapezoidruleuniformgrid(f, 1, 0.0, 1.0), 2,
              "trapezoidruleuniformgrid: the trapezoid rule needs at least 2 samples, n = 1");
  EXPECT_STOP(trapezoidruleuniformgridbis(f, 1), 2,
              "trapezoidruleuniformgridbis: the trapezoid rule needs at least 2 samples, n = 1");
  EXPECT_STOP(trapezoidruleuniformgrid(f, 0, 0.0, 1.0), 2, "n = 0");
  // Asking for 4 samples from a 3-element array stops on the bounds of 'f' instead of reading past
  // it.
  EXPECT_STOP(trapezoidruleuniformgridbis(f, 4), 2, "'f'");
}

TEST(Trapezoid, IntegratesALineExactlyAndASineToSecondOrder) {
  const int n = 101;
  Array<double> line("f", n), wave("f", n);
  for (int k = 1; k <= n; ++k) {
    const double x = pi * (k - 1) / (n - 1);
    line(k) = 2.0 * x + 1.0;
    wave(k) = std::sin(x);
  }
  // The trapezoid rule is exact for a straight line: the integral of 2x + 1 over [0, π] is π² + π.
  EXPECT_NEAR(trapezoidruleuniformgrid(line, n, 0.0, pi), pi * pi + pi, 1e-12);
  const double h = pi / (n - 1);
  // Here f'(π) − f'(0) = −2. The next term of the error expansion is a few 1e-9 for h = π/100,
  // well inside the 1e-7 tolerance.
  const double with_error = 2.0 - h * h / 6.0;  // leading error term -(b - a) h² f''/12 summed
  EXPECT_NEAR(trapezoidruleuniformgrid(wave, n, 0.0, pi), with_error, 1e-7);
}

TEST(NormGradient, SumsSquares) {
  const auto v = array({3, 4, 12}, "v");
  // The results are 5 for (3, 4) and 13 for (3, 4, 12). A count of zero or below returns 0 without
  // reading any element.
  EXPECT_EQ(norm_gradient(v, 2), 5.0);
  EXPECT_EQ(norm_gradient(v, 3), 13.0);
  Array<double> empty("v", 0);
  EXPECT_EQ(norm_gradient(empty, 0), 0.0);
  EXPECT_EQ(norm_gradient(empty, -3), 0.0);
  EXPECT_STOP(norm_gradient(v, 4), 2, "'v'");
}

TEST(PeakShapes, HeightsWidthsAndArea) {
  EXPECT_EQ(gaussiannotnorm(1.5, 0.3, 1.5), 1.0);
  EXPECT_DOUBLE_EQ(gaussian(2.0, 1.0, 2.0), 1.0 / std::sqrt(2.0 * pi));
  // The middle argument acts as the width: (2 − 1)²/(2·0.5²) = 2, so the unnormalised peak is
  // exp(−2).
  EXPECT_DOUBLE_EQ(gaussiannotnorm(2.0, 0.5, 1.0), std::exp(-2.0));
  EXPECT_DOUBLE_EQ(gaussian(1.0, 2.0, 1.0), 0.5 / std::sqrt(2.0 * pi));
  // The normal density integrates to 1.
  double area = 0.0;
  // The range ±8 is over 11 widths of 0.7, so the cut tails are negligible. A 1e-3 sum of this
  // smooth density matches the integral to about 1e-9.
  for (int k = -8000; k <= 8000; ++k) area += gaussian(k * 1e-3, 0.7, 0.0) * 1e-3;
  EXPECT_NEAR(area, 1.0, 1e-9);
  // The Lorentzian: 1 at x0, 1/2 at x0 ± w/2.
  EXPECT_EQ(deltaa(0.5, 3.0, 3.0), 1.0);
  // deltaa(w, x0, x) is 1/((2/w)²(x − x0)² + 1). For w = 0.5 and x − x0 = 0.25 this is
  // 1/(16·0.0625 + 1) = 0.5.
  EXPECT_EQ(deltaa(0.5, 3.0, 3.25), 0.5);
  EXPECT_EQ(deltaa(0.5, 3.0, 2.75), 0.5);
  // 3.2 − 3.0 is not exactly 0.2 in binary, so this check needs a tolerance.
  EXPECT_NEAR(deltaa(0.4, 3.0, 3.2), 0.5, 1e-15);
  // With w = 2 the factor is 1, so the result is 1/(9 + 1) = 0.1.
  EXPECT_DOUBLE_EQ(deltaa(2.0, 0.0, 3.0), 0.1);
}

TEST(Volumes, ClosedForms) {
  EXPECT_DOUBLE_EQ(volcyl(2.0, 3.0), 12.0 * pi);
  EXPECT_DOUBLE_EQ(volsph(1.0), 4.0 * pi / 3.0);
  EXPECT_DOUBLE_EQ(volellipsoid(1.0, 2.0, 3.0), 8.0 * pi);
  EXPECT_DOUBLE_EQ(volellipsoid(2.0, 2.0, 2.0), volsph(2.0));
  EXPECT_EQ(volcube(2.0, 3.0, 4.0), 24.0);
  EXPECT_DOUBLE_EQ(voltd(1.0), std::sqrt(2.0) / 12.0);
  EXPECT_DOUBLE_EQ(voltd(3.0), 27.0 * std::sqrt(2.0) / 12.0);
}

// References below: mpmath at 300 bits on the double arguments (with the double constants π and
// 4π/3 of the routines), rounded to the nearest double; a result beyond the doubles is an infinity.
// "Within one rounding" allows 4e-16 relatively, or one step of the subnormal numbers.
void expect_within_one_rounding(double got, double expected, const char* what) {
  // Infinities and zeros must match exactly, since a relative tolerance around them is either zero
  // or not a finite bound.
  if (std::isinf(expected) || expected == 0.0) {
    EXPECT_EQ(got, expected) << what;
    return;
  }
  // 4.94e-324 is the smallest subnormal double, so tiny expected values may differ by one step.
  EXPECT_NEAR(got, expected, std::max(4e-16 * std::abs(expected), 4.9406564584124654e-324))
      << what << " " << expected;
}

// The squares of 1e200 overflow and those of 3e-320 vanish, yet the expected norms are finite and
// exact. The four values of 1e308 give 2e308, which is beyond the doubles.
TEST(NormGradient, AcrossTheRangeOfDoubles) {
  struct Case {
    std::vector<double> v;
    double norm;
  } cases[] = {
      {{1e+200, 1e+200}, 1.414213562373095e+200},
      {{1e-200, 1e-200, 1e-200}, 1.7320508075688772e-200},
      {{3e-320, 4e-320}, 5e-320},
      {{1e+308, 1e+308, 1e+308, 1e+308}, HUGE_VAL},
      {{5e-324}, 5e-324},
      {{1e-160, 2e-160, -2e-160}, 3e-160},
      {{1e+154, -1e+154, 1e+154, 1e+154}, 2e+154},
      {{1e-300, 1e+300}, 1e+300},
  };
  for (const Case& c : cases) {
    const int n = static_cast<int>(c.v.size());
    Array<double> v("v", n);
    for (int k = 1; k <= n; ++k) v(k) = c.v[k - 1];
    expect_within_one_rounding(norm_gradient(v, n), c.norm, "norm_gradient");
  }
  const auto inf = array({1.0, HUGE_VAL}, "v");
  // An infinite component gives an infinite norm, and a NaN propagates even beside 1e300.
  EXPECT_EQ(norm_gradient(inf, 2), HUGE_VAL);
  const auto nan = array({1e300, std::nan("")}, "v");
  EXPECT_TRUE(std::isnan(norm_gradient(nan, 2)));
}

TEST(PeakShapes, TheLorentzianAcrossTheRangeOfDoubles) {
  struct Case {
    double w, x0, x, value;
  } cases[] = {
      {1e-200, 0.0, 0.0, 1.0},  // height 1 at the centre
      {1e+200, 0.0, 1e+200, 0.2},
      {1e-200, 0.0, 1e-200, 0.2},
      {1e-300, 1e-300, 2e-300, 0.2},
      {1e+300, -1e+300, 1e+300, 0.058823529411764705},
      {1e+308, -1e+308, 1e+308, 0.058823529411764705},  // x - x0 beyond the doubles
      {1e-10, 0.0, 1e+300, 0.0},
      {1e-300, 0.0, 10000000000.0, 0.0},
      {2e-160, 5e-161, 0.0, 0.8},
      {1e+154, 0.0, 3e+154, 0.027027027027027025},
      {1e+160, 1.0, 2.0, 1.0},
      {5e-324, 0.0, 1e-320, 6.102657066373414e-08},
  };
  for (const Case& c : cases) expect_within_one_rounding(deltaa(c.w, c.x0, c.x), c.value, "deltaa");
}

TEST(Volumes, AcrossTheRangeOfDoubles) {
  expect_within_one_rounding(volcyl(1e+200, 1e-200), 3.141592653589793e+200, "volcyl");
  expect_within_one_rounding(volcyl(1e-200, 1e+200), 3.141592653589793e-200, "volcyl");
  // For this cylinder r²·π·h is about 3e462, beyond the doubles, so the result is an infinity.
  expect_within_one_rounding(volcyl(1e+154, 1e+154), HUGE_VAL, "volcyl");
  expect_within_one_rounding(volcyl(1e-110, 1e-100), 3.142e-320, "volcyl");
  expect_within_one_rounding(volcube(1e+200, 1e+200, 1e-300), 1e+100, "volcube");
  expect_within_one_rounding(volcube(1e-200, 1e-200, 1e+300), 1e-100, "volcube");
  expect_within_one_rounding(volcube(1e-110, 1e-110, 1e-100), 1e-320, "volcube");
  expect_within_one_rounding(volellipsoid(1e+200, 1e+200, 1e-300), 4.1887902047863906e+100, "volellipsoid");
  expect_within_one_rounding(volellipsoid(1e-200, 1e-200, 1e+300), 4.1887902047863906e-100, "volellipsoid");
  expect_within_one_rounding(volellipsoid(1e-110, 1e-110, 1e-100), 4.1887e-320, "volellipsoid");
  expect_within_one_rounding(volsph(1e-110), 0.0, "volsph");
  expect_within_one_rounding(volsph(5.5e+102), HUGE_VAL, "volsph");
  expect_within_one_rounding(volsph(1e-105), 4.188790204e-315, "volsph");
  // The plain cube 1.331e309 overflows, but after the factor √2/12 ≈ 0.118 the volume 1.57e308
  // still fits.
  expect_within_one_rounding(voltd(1.1e+103), 1.568598542932158e+308, "voltd");
  expect_within_one_rounding(voltd(1e-110), 0.0, "voltd");
  // A zero side gives zero even though the other two sides multiply past the largest double. Zero
  // times infinity at 818 is NaN.
  EXPECT_EQ(volcube(0.0, 1e300, 1e300), 0.0);
  EXPECT_TRUE(std::isnan(volcube(0.0, HUGE_VAL, 1.0)));
}

TEST(Trapezoid, AcrossTheRangeOfDoubles) {
  struct Case {
    std::vector<double> f;
    double value;
  } cases[] = {
      {{1e+308, 1e+308}, 1e+308},
      {{1e+308, 1e+308, 1e+308}, 1e+308},
      {{1.7e+308, -1.7e+308, 1.7e+308, 1e+308}, 4.5e+307},
      {{1e+308, 1.5e+308, 1e+308, 1.5e+308, 1e+308}, 1.25e+308},
  };
  for (const Case& c : cases) {
    const int n = static_cast<int>(c.f.size());
    Array<double> f("f", n);
    for (int k = 1; k <= n; ++k) f(k) = c.f[k - 1];
    expect_within_one_rounding(trapezoidruleuniformgridbis(f, n), c.value, "trapezoidruleuniformgridbis");
    expect_within_one_rounding(trapezoidruleuniformgrid(f, n, 2.0, 3.0), c.value, "trapezoidruleuniformgrid");
  }
  expect_within_one_rounding(trapezoidruleuniformgrid(array({1e300, 1e300}), 2, 0.0, 1e8), 1e308, "(b - a)·S");
  // Here b − a = 2e308 overflows, but scaled by the mean 1e-10 the result is 2e298.
  expect_within_one_rounding(trapezoidruleuniformgrid(array({1e-10, 1e-10}), 2, -1e308, 1e308),
                             2.0000000000000002e+298, "b - a beyond the doubles");
  // The weighted sum is 4.7e307, and divided by 4 and scaled by 2e10 it exceeds the doubles.
  expect_within_one_rounding(trapezoidruleuniformgrid(array({1.5e307, 1e307, 1.2e307}), 3, -1e10, 1e10), HUGE_VAL,
                             "a result beyond the doubles");
  EXPECT_EQ(trapezoidruleuniformgridbis(array({1e308, HUGE_VAL}), 2), HUGE_VAL);
}

TEST(Quadrature, OrdinaryResultsAreThePlainFormulas) {
  // Wherever the plain formulas neither overflow nor underflow, the results are theirs to the bit.
  std::mt19937 gen(31);
  std::uniform_real_distribution<double> mantissa(-1.0, 1.0);
  std::uniform_int_distribution<int> exponent(-200, 200);
  auto draw = [&] { return std::ldexp(mantissa(gen), exponent(gen)); };
  // Exponents within ±200 keep every square, cube and product of four inside the normal range. Bit
  // equality also fixes the order of the operations, for example s at 863 and the rounded 4π/3
  // constant.
  for (int trial = 0; trial < 20000; ++trial) {
    const double a = draw(), b = draw(), c = draw(), d = draw();
    ASSERT_EQ(volcyl(a, b), a * a * pi * b);
    ASSERT_EQ(volellipsoid(a, b, c), a * b * c * 4.1887902047863905);
    ASSERT_EQ(volsph(a), a * a * a * 4.1887902047863905);
    ASSERT_EQ(volcube(a, b, c), a * b * c);
    ASSERT_EQ(voltd(a), a * a * a * 1.4142135623730951 / 12.0);
    const double k = (2.0 / a) * (2.0 / a);
    ASSERT_EQ(deltaa(a, b, c), 1.0 / (k * ((c - b) * (c - b)) + 1.0));
    const auto f = array({a, b, c, d});
    ASSERT_EQ(norm_gradient(f, 4), std::sqrt(a * a + b * b + c * c + d * d));
    const double s = d + a + (b + b) + (c + c);
    ASSERT_EQ(trapezoidruleuniformgridbis(f, 4), s / 6.0);
    ASSERT_EQ(trapezoidruleuniformgrid(f, 4, c, d), (d - c) * s / 6.0);
  }
}

TEST(Euclid, DivisorInAAndZeroInB) {
  struct Case {
    int a, b, divisor;
  } cases[] = {
      {12, 18, 6}, {18, 12, 6},     {0, 7, 7},  {5, 0, 5},   {7, 7, 7},         {17, 5, 1},
      {0, 0, 0},   {1071, 462, 21}, {-4, 6, 2}, {5, -3, -1}, {INT_MIN, -1, -1},
  };
  for (const Case& c : cases) {
    int a = c.a, b = c.b;
    // Only the effect of lcm on a and b is checked here, not any result it returns.
    lcm(a, b);
    EXPECT_EQ(a, c.divisor) << c.a << ", " << c.b;
    EXPECT_EQ(b, 0) << c.a << ", " << c.b;
    a = c.a, b = c.b;
    // pgcd returns the same divisor it leaves in a, with b cleared to zero.
    EXPECT_EQ(pgcd(a, b), c.divisor) << c.a << ", " << c.b;
    EXPECT_EQ(a, c.divisor);
    EXPECT_EQ(b, 0);
  }
}

}  // namespace
