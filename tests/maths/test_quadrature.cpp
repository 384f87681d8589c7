// Trapezoid rule, norm, peak shapes, volumes and Euclid's algorithm.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "platform/array.hpp"
#include "support/stops.hpp"
#include "toolbox/maths/quadrature.hpp"

namespace {

using platform::Array;
using namespace toolbox_maths;

constexpr double pi = 3.141592653589793;

Array<double> array(std::initializer_list<double> list, const char* name = "f") {
  Array<double> a(name, static_cast<int>(list.size()));
  int k = 0;
  for (double v : list) a(++k) = v;
  return a;
}

TEST(Trapezoid, SmallCases) {
  const auto f = array({1, 2, 3});
  EXPECT_EQ(trapezoidruleuniformgrid(f, 3, 0.0, 2.0), 4.0);
  EXPECT_EQ(trapezoidruleuniformgrid(f, 2, 1.0, 4.0), 4.5);  // (b - a)(f(1) + f(2)) / 2
  EXPECT_EQ(trapezoidruleuniformgridbis(f, 3), 2.0);
  // A single sample spans no interval: a stop naming the routine and n, not a division by zero
  EXPECT_STOP(trapezoidruleuniformgrid(f, 1, 0.0, 1.0), 2,
              "trapezoidruleuniformgrid: the trapezoid rule needs at least 2 samples, n = 1");
  EXPECT_STOP(trapezoidruleuniformgridbis(f, 1), 2,
              "trapezoidruleuniformgridbis: the trapezoid rule needs at least 2 samples, n = 1");
  EXPECT_STOP(trapezoidruleuniformgrid(f, 0, 0.0, 1.0), 2, "n = 0");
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
  EXPECT_NEAR(trapezoidruleuniformgrid(line, n, 0.0, pi), pi * pi + pi, 1e-12);
  const double h = pi / (n - 1);
  const double with_error = 2.0 - h * h / 6.0;  // leading error term -(b - a) h² f''/12 summed
  EXPECT_NEAR(trapezoidruleuniformgrid(wave, n, 0.0, pi), with_error, 1e-7);
}

TEST(NormGradient, SumsSquares) {
  const auto v = array({3, 4, 12}, "v");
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
  EXPECT_DOUBLE_EQ(gaussiannotnorm(2.0, 0.5, 1.0), std::exp(-2.0));
  EXPECT_DOUBLE_EQ(gaussian(1.0, 2.0, 1.0), 0.5 / std::sqrt(2.0 * pi));
  // The normal density integrates to 1.
  double area = 0.0;
  for (int k = -8000; k <= 8000; ++k) area += gaussian(k * 1e-3, 0.7, 0.0) * 1e-3;
  EXPECT_NEAR(area, 1.0, 1e-9);
  // The Lorentzian: 1 at x0, 1/2 at x0 ± w/2.
  EXPECT_EQ(deltaa(0.5, 3.0, 3.0), 1.0);
  EXPECT_EQ(deltaa(0.5, 3.0, 3.25), 0.5);
  EXPECT_EQ(deltaa(0.5, 3.0, 2.75), 0.5);
  EXPECT_NEAR(deltaa(0.4, 3.0, 3.2), 0.5, 1e-15);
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

TEST(Euclid, DivisorInAAndZeroInB) {
  struct Case {
    int a, b, divisor;
  } cases[] = {
      {12, 18, 6}, {18, 12, 6},     {0, 7, 7},  {5, 0, 5},   {7, 7, 7},         {17, 5, 1},
      {0, 0, 0},   {1071, 462, 21}, {-4, 6, 2}, {5, -3, -1}, {INT_MIN, -1, -1},
  };
  for (const Case& c : cases) {
    int a = c.a, b = c.b;
    lcm(a, b);
    EXPECT_EQ(a, c.divisor) << c.a << ", " << c.b;
    EXPECT_EQ(b, 0) << c.a << ", " << c.b;
    a = c.a, b = c.b;
    EXPECT_EQ(pgcd(a, b), c.divisor) << c.a << ", " << c.b;
    EXPECT_EQ(a, c.divisor);
    EXPECT_EQ(b, 0);
  }
}

}  // namespace
