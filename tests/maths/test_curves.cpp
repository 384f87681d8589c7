// Sampled curves: derivatives by repeated central differences, extrema, zeros of derivatives,
// the printers of their lists, and the maximum searches.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "platform/array.hpp"
#include "platform/units.hpp"
#include "support/stops.hpp"
#include "toolbox/maths/curves.hpp"

namespace {

using platform::Array;
using platform::ConsoleCapture;
using namespace toolbox_maths;

constexpr double pi = 3.141592653589793;

Array<double> samples(int n, const std::function<double(int)>& f, const char* name = "y") {
  Array<double> y(name, n);
  for (int k = 1; k <= n; ++k) y(k) = f(k);
  return y;
}

Array<double> values(std::initializer_list<double> list, const char* name = "y") {
  Array<double> y(name, static_cast<int>(list.size()));
  int k = 0;
  for (double v : list) y(++k) = v;
  return y;
}

// --- deriv ---------------------------------------------------------------------------------

TEST(Deriv, CentralDifferencesOverTwoStepsOnSquares) {
  const auto y = samples(9, [](int k) { return double(k * k); });
  struct Case {
    int ii, nd;
    double h, expected;
  } cases[] = {
      {3, 1, 1.0, 6.0},                     // 2·ii
      {5, 1, 1.0, 10.0}, {4, 2, 1.0, 2.0},  // (y(6) - 2y(4) + y(2)) / 4
      {4, 2, 0.5, 8.0},  {5, 3, 1.0, 0.0},
  };
  for (const Case& c : cases) {
    ConsoleCapture console;
    EXPECT_DOUBLE_EQ(deriv(c.h, y, c.ii, c.nd), c.expected) << "ii=" << c.ii << " nd=" << c.nd;
  }
}

TEST(Deriv, TheOrderNDerivativeOfTheMonomialOfDegreeNIsNFactorial) {
  // y = x^nd sampled with h = 0.25: every order is exact for a polynomial of that degree.
  const double h = 0.25;
  double factorial = 1.0;
  for (int nd = 1; nd <= 5; ++nd) {
    factorial *= nd;
    const auto y = samples(2 * nd + 6, [&](int k) { return std::pow((k - 1) * h, nd); });
    ConsoleCapture console;
    EXPECT_NEAR(deriv(h, y, nd + 3, nd), factorial, 1e-9 * factorial) << "nd=" << nd;
  }
}

TEST(Deriv, AStencilThatDoesNotFitGivesZero) {
  // ii = nd + 2 on samples 1..ii+nd+1 is the tightest fit.
  struct Case {
    int n, ii, nd;
    bool fits;
  } cases[] = {
      {6, 3, 1, true},  {5, 3, 1, true}, {4, 3, 1, false},  // one sample fewer at the top
      {6, 2, 1, false},                                     // ii = nd + 1
      {9, 4, 2, true},  {7, 4, 2, true}, {6, 4, 2, false}, {9, 3, 2, false},
  };
  for (const Case& c : cases) {
    const auto y = samples(c.n, [](int k) { return double(k * k * k); });
    ConsoleCapture console;
    const double d = deriv(1.0, y, c.ii, c.nd);
    if (c.fits)
      EXPECT_NE(d, 0.0) << "n=" << c.n << " ii=" << c.ii << " nd=" << c.nd;
    else
      EXPECT_EQ(d, 0.0) << "n=" << c.n << " ii=" << c.ii << " nd=" << c.nd;
  }
}

TEST(Deriv, WritesItsDiagnosticRecords) {
  const auto y = samples(7, [](int k) { return double(k * k); });
  ConsoleCapture console;
  EXPECT_EQ(deriv(1.0, y, 3, 1), 6.0);
  EXPECT_EQ(deriv(0.5, y, 4, 2), 8.0);
  EXPECT_EQ(deriv(1.0, y, 2, 1), 0.0);
  EXPECT_EQ(console.text(), R"(           3           1 ii+nd,ii-nd           4           2
 size(y)            7
                     1 un           5           3
                     1 UN   8.0000000000000000     
                     0 un           4           2
                     0 UN   6.0000000000000000     
                    -1 un           3           1
                    -1 UN   4.0000000000000000     
           4           2 ii+nd,ii-nd           6           2
 size(y)            7
                     2 un           7           5
                     2 UN   24.000000000000000     
                     1 un           6           4
                     1 UN   20.000000000000000     
                     0 un           5           3
                     0 UN   16.000000000000000     
                    -1 un           4           2
                    -1 UN   12.000000000000000     
                    -2 un           3           1
                    -2 UN   8.0000000000000000     
                    0           2   8.0000000000000000     
           2           1 ii+nd,ii-nd           3           1
 size(y)            7
)");
}

TEST(Deriv, AnOrderBelowOneStopsNamingIt) {
  const auto y = samples(9, [](int k) { return double(k); });
  ConsoleCapture console;
  EXPECT_STOP(deriv(1.0, y, 5, 0), 2, "deriv: the order nd = 0 is below 1");
  EXPECT_STOP(deriv(1.0, y, 5, -1), 2, "deriv: the order nd = -1 is below 1");
  EXPECT_EQ(console.text(), "");  // refused before any diagnostic record
}

// --- find_xtrema ---------------------------------------------------------------------------

TEST(FindXtrema, MarksTheSampleBeforeEachChangeOfDirection) {
  xtrema_set minf, maxf;
  find_xtrema(0.0, 0.0, 1.0, values({1, 2, 3, 2, 1, 2, 3}), 0.0, 5.0, minf, maxf);
  ASSERT_EQ(maxf.n, 1);
  ASSERT_EQ(minf.n, 1);
  EXPECT_EQ(maxf.x(1), 2.0);
  EXPECT_EQ(maxf.y(1), 3.0);
  EXPECT_EQ(minf.x(1), 4.0);
  EXPECT_EQ(minf.y(1), 1.0);

  // A plateau reports its last sample; a flat start counts as falling.
  find_xtrema(0.0, 0.0, 1.0, values({1, 2, 2, 1}), 0.0, 2.0, minf, maxf);
  ASSERT_EQ(maxf.n, 1);
  EXPECT_EQ(maxf.x(1), 2.0);
  EXPECT_EQ(minf.n, 0);
  find_xtrema(0.0, 0.0, 1.0, values({5, 5, 6, 4}), 0.0, 2.0, minf, maxf);
  ASSERT_EQ(minf.n, 1);
  EXPECT_EQ(minf.x(1), 1.0);
  ASSERT_EQ(maxf.n, 1);
  EXPECT_EQ(maxf.x(1), 2.0);
}

TEST(FindXtrema, AbscissaeAreAccumulatedAndTheWindowIsHonoured) {
  // Peaks at samples 4 and 8 and a trough at sample 6, grid step 0.1: sample 8 lies at the
  // accumulated 0.1 + ... + 0.1 (seven terms), not at 7 × 0.1.
  const auto y = values({0, 1, 2, 3, 2, 1, 2, 3, 2, 1, 0});
  xtrema_set minf, maxf;
  find_xtrema(0.0, 0.0, 0.1, y, 0.0, 0.9, minf, maxf);
  ASSERT_EQ(maxf.n, 2);
  double x = 0.0;
  for (int k = 1; k <= 7; ++k) x += 0.1;
  EXPECT_EQ(maxf.x(2), x);
  EXPECT_NE(maxf.x(2), 7 * 0.1);
  EXPECT_EQ(minf.n, 1);

  // Starting after the first peak and stopping before the second one.
  find_xtrema(0.0, 0.0, 0.1, y, 0.35, 0.55, minf, maxf);
  EXPECT_EQ(maxf.n, 0);
  ASSERT_EQ(minf.n, 1);
  EXPECT_EQ(minf.y(1), 1.0);
}

TEST(FindXtrema, ARangeAtOrBeyondTheEndsIsTakenUpToThem) {
  // 11 samples at x = 0..10 alternating 0, 1: maxima at x = 1, 3, 5, 7, 9, minima at 2, 4, 6, 8;
  // the end samples are no extrema. Every range that covers the grid finds them all.
  const auto y = samples(11, [](int k) { return double(k % 2 == 0); });
  struct Case {
    double x0, xstart, xend;
  } cases[] = {
      {0.0, 0.0, 9.0},      {0.0, 0.0, 10.0},                                          // xend on the last sample
      {0.0, 0.0, 1e300},    {0.0, -3.0, 10.0},                                         // xstart before the grid
      {0.0, -1e300, 1e300}, {0.0, -0.5, 9.5},  {-2.0, -2.0, 8.0}, {-2.0, -1e10, 8.0},  // the same grid shifted
  };
  for (const Case& c : cases) {
    xtrema_set minf, maxf;
    find_xtrema(c.x0, 0.0, 1.0, y, c.xstart, c.xend, minf, maxf);
    ASSERT_EQ(maxf.n, 5) << c.xstart << " " << c.xend;
    ASSERT_EQ(minf.n, 4) << c.xstart << " " << c.xend;
    for (int i = 1; i <= 5; ++i) EXPECT_EQ(maxf.x(i), c.x0 + 2 * i - 1) << i;
    for (int i = 1; i <= 4; ++i) EXPECT_EQ(minf.x(i), c.x0 + 2 * i) << i;
  }
  // A range that lies beyond the grid, or holds no sample with a neighbour on each side.
  for (const auto& [xstart, xend] : {std::pair{9.0, 20.0}, {10.0, 10.0}, {50.0, 60.0}, {-9.0, -5.0}}) {
    xtrema_set minf, maxf;
    minf.n = maxf.n = 3;
    find_xtrema(0.0, 0.0, 1.0, y, xstart, xend, minf, maxf);
    EXPECT_EQ(maxf.n, 0) << xstart;
    EXPECT_EQ(minf.n, 0) << xstart;
  }
  // One or two samples have no inner sample; none has no sample at all.
  for (int n : {0, 1, 2}) {
    xtrema_set minf, maxf;
    find_xtrema(0.0, 0.0, 1.0, samples(n, [](int k) { return double(k); }), -1.0, 5.0, minf, maxf);
    EXPECT_EQ(maxf.n + minf.n, 0) << n;
  }
}

TEST(FindXtrema, FailuresStopTheRun) {
  xtrema_set minf, maxf;
  const auto y = values({1, 2, 3, 2, 1});
  EXPECT_STOP(find_xtrema(0.0, 0.0, 0.0, y, 1.0, 3.0, minf, maxf), 2,
              "find_xtrema: the grid step h = 0 is not positive");
  EXPECT_STOP(find_xtrema(0.0, 0.0, -0.5, y, 1.0, 3.0, minf, maxf), 2, "the grid step h = -0.5 is not positive");
  EXPECT_STOP(find_xtrema(0.0, 0.0, std::nan(""), y, 1.0, 3.0, minf, maxf), 2, "is not positive");

  // 5001 minima: the list is full.
  Array<double> zigzag("y", 10004);
  for (int k = 1; k <= 10004; ++k) zigzag(k) = (k % 2 == 0) ? 1.0 : 0.0;
  EXPECT_STOP(find_xtrema(0.0, 0.0, 1.0, zigzag, 0.0, 10002.0, minf, maxf), 2, "5001");
}

TEST(XtremaSet, IsCopiedAsAWhole) {
  xtrema_set a;
  a.n = 1;
  a.x(1) = 1.5;
  a.y(5000) = 2.5;
  xtrema_set b = a;
  a.x(1) = 9.0;
  a.n = 3;
  EXPECT_EQ(b.n, 1);
  EXPECT_EQ(b.x(1), 1.5);
  EXPECT_EQ(b.y(5000), 2.5);
  b = a;
  EXPECT_EQ(b.x(1), 9.0);
  EXPECT_STOP(b.x(5001), 2, "5001");
}

// --- find_zero_nthderivative ---------------------------------------------------------------

TEST(FindZeroNthDerivative, ZerosOfTheSlopeOfASine) {
  // x0 = 0, h = 0.1, 101 samples, xstart = 0.5, xend = 9.
  const auto y = samples(101, [](int k) { return std::sin((k - 1) * 0.1); });
  zerod_set z;
  {
    ConsoleCapture console;
    find_zero_nthderivative(1, 0.0, 0.1, y, 0.5, 9.0, z);
  }
  ASSERT_EQ(z.n, 3);
  EXPECT_EQ(z.nmax, 2);
  EXPECT_EQ(z.nmin, 1);
  const double expected[] = {pi / 2, 3 * pi / 2, 5 * pi / 2};
  for (int i = 1; i <= 3; ++i) {
    EXPECT_NEAR(z.x(i), expected[i - 1], 5e-3) << i;
    EXPECT_NEAR(std::abs(z.y(i)), 1.0, 5e-3) << i;
    EXPECT_NEAR(z.value(i), 0.0, 0.1) << i;
  }
  EXPECT_LT(z.ddy(1), 0.0);
  EXPECT_GE(z.ddy(2), 0.0);
  EXPECT_EQ(z.xmax(1), z.x(1));
  EXPECT_EQ(z.xmax(2), z.x(3));
  EXPECT_EQ(z.xmin(1), z.x(2));
  EXPECT_EQ(z.ymin(1), z.y(2));
}

// y = -(x - 5.25)²: on the grid x0 = 0, h = 1 every difference is exact, and the slope is
// linear, so its zero is placed exactly at 5.25, a maximum; the curve interpolated linearly
// between x = 5 and x = 6 gives -0.1875 there.
Array<double> parabola(double top) {
  return samples(14, [top](int k) { return -((k - 1) - top) * ((k - 1) - top); });
}

TEST(FindZeroNthDerivative, PlacesAZeroBetweenSamplesByLinearInterpolation) {
  zerod_set z;
  ConsoleCapture console;
  find_zero_nthderivative(1, 0.0, 1.0, parabola(5.25), 1.0, 9.0, z);
  ASSERT_EQ(z.n, 1);
  EXPECT_EQ(z.x(1), 5.25);
  EXPECT_EQ(z.y(1), -0.1875);
  EXPECT_EQ(z.value(1), -1.5);  // the slope at sample 7 (x = 6)
  EXPECT_EQ(z.ddy(1), -2.0);
  EXPECT_EQ(z.nmax, 1);
  EXPECT_EQ(z.nmin, 0);
  EXPECT_EQ(z.ymax(1), -0.1875);
}

// A grid step of 1e200: the second derivative -2/h² underflows to -0, which still says maximum.
TEST(FindZeroNthDerivative, AMaximumStaysAMaximumWhereTheNextDerivativeUnderflows) {
  zerod_set z;
  ConsoleCapture console;
  const auto top = samples(11, [](int k) { return -double((k - 6) * (k - 6)); });
  find_zero_nthderivative(1, 0.0, 1e200, top, 0.0, 9e200, z);
  ASSERT_EQ(z.n, 1);
  EXPECT_TRUE(std::signbit(z.ddy(1)));
  EXPECT_EQ(z.nmax, 1);
  EXPECT_EQ(z.nmin, 0);
}

TEST(FindZeroNthDerivative, AZeroOnASampleIsFoundOnce) {
  // The top of -(x - 5)² lies on sample 6: the slope there is exactly 0, between slopes of
  // opposite signs.
  zerod_set z;
  ConsoleCapture console;
  find_zero_nthderivative(1, 0.0, 1.0, parabola(5.0), 1.0, 9.0, z);
  ASSERT_EQ(z.n, 1);
  EXPECT_EQ(z.x(1), 5.0);
  EXPECT_EQ(z.y(1), 0.0);
  EXPECT_EQ(z.value(1), 0.0);
  EXPECT_EQ(z.ddy(1), -2.0);
  ASSERT_EQ(z.nmax, 1);
  EXPECT_EQ(z.xmax(1), 5.0);
  EXPECT_EQ(z.nmin, 0);

  // y(k) = -(k - 6)², k = 1..11, range 0..9: the maximum at x = 5.
  const auto top = samples(11, [](int k) { return -double((k - 6) * (k - 6)); });
  find_zero_nthderivative(1, 0.0, 1.0, top, 0.0, 9.0, z);
  ASSERT_EQ(z.n, 1);
  EXPECT_EQ(z.x(1), 5.0);
  EXPECT_EQ(z.nmax, 1);

  // A minimum on a sample of a grid that does not start at 0: (x - 1.5)² on x0 = -1, h = 0.25.
  const auto bowl = samples(21, [](int k) { return std::pow(-1.0 + 0.25 * (k - 1) - 1.5, 2); });
  find_zero_nthderivative(1, -1.0, 0.25, bowl, -1.0, 3.5, z);
  ASSERT_EQ(z.n, 1);
  EXPECT_EQ(z.x(1), 1.5);
  EXPECT_EQ(z.y(1), 0.0);
  EXPECT_EQ(z.nmin, 1);
  EXPECT_EQ(z.xmin(1), 1.5);
}

TEST(FindZeroNthDerivative, AGaussianCentredOnASample) {
  // exp(-(x - 3)²) on x = 0, 0.25, ..., 6: the samples are symmetric about sample 13 (x = 3), so
  // the slope there is exactly 0: one maximum, and the two inflection points 3 ± 1/sqrt(2) as
  // zeros of the second derivative (a minimum of the slope, then a maximum).
  const auto y = samples(25, [](int k) { return std::exp(-std::pow(0.25 * (k - 1) - 3.0, 2)); });
  zerod_set z;
  ConsoleCapture console;
  find_zero_nthderivative(1, 0.0, 0.25, y, 0.0, 6.0, z);
  ASSERT_EQ(z.n, 1);
  EXPECT_EQ(z.x(1), 3.0);
  EXPECT_EQ(z.y(1), 1.0);
  EXPECT_EQ(z.nmax, 1);
  find_zero_nthderivative(2, 0.0, 0.25, y, 0.0, 6.0, z);
  ASSERT_EQ(z.n, 2);
  EXPECT_NEAR(z.x(1), 3.0 - std::sqrt(0.5), 0.05);
  EXPECT_NEAR(z.x(2), 3.0 + std::sqrt(0.5), 0.05);
  EXPECT_EQ(z.nmin, 1);
  EXPECT_EQ(z.nmax, 1);
}

TEST(FindZeroNthDerivative, ARunOfZerosCountsOnceAndATouchNotAtAll) {
  struct Case {
    std::initializer_list<double> y;
    int n;
    double x;
    const char* what;
  } cases[] = {
      {{0, 1, 2, 3, 3, 3, 2, 1, 0}, 1, 4.0, "a flat top: one zero"},
      {{0, 1, 2, 3, 3, 3, 3, 2, 1, 0}, 1, 4.0, "slopes 0 on two samples: one zero, at the first"},
      {{0, -1, -2, -3, -3, -3, -3, -3, -2, -1, 0}, 1, 4.0, "three zeros of the slope, a minimum"},
      {{0, 1, 2, 2, 2, 3, 4, 5, 6}, 0, 0.0, "the slope touches 0 and rises again: no zero"},
      {{6, 5, 4, 4, 4, 3, 2, 1, 0}, 0, 0.0, "the slope touches 0 and falls again: no zero"},
  };
  for (const Case& c : cases) {
    zerod_set z;
    ConsoleCapture console;
    find_zero_nthderivative(1, 0.0, 1.0, values(c.y), 0.0, 20.0, z);
    ASSERT_EQ(z.n, c.n) << c.what;
    if (c.n == 1) {
      EXPECT_EQ(z.x(1), c.x) << c.what;
    }
  }
}

TEST(FindZeroNthDerivative, SignsNotProductsSoTinyCurvesKeepTheirZeros) {
  // -s·(x - 5.3)² at s = 1e-170: the slopes are about 1e-170, their products underflow to 0.
  // A power-of-two scale changes no rounding, so the zero is the one of the unscaled curve to
  // the last bit; a decimal scale moves it by rounding only.
  auto curve = [](double scale) {
    return samples(14, [scale](int k) { return -scale * (((k - 1) - 5.3) * ((k - 1) - 5.3)); });
  };
  zerod_set plain, binary, decimal;
  ConsoleCapture console;
  find_zero_nthderivative(1, 0.0, 1.0, curve(1.0), 1.0, 9.0, plain);
  find_zero_nthderivative(1, 0.0, 1.0, curve(0x1p-565), 1.0, 9.0, binary);
  find_zero_nthderivative(1, 0.0, 1.0, curve(1e-170), 1.0, 9.0, decimal);
  ASSERT_EQ(plain.n, 1);
  EXPECT_NEAR(plain.x(1), 5.3, 1e-12);
  ASSERT_EQ(binary.n, 1);
  EXPECT_EQ(binary.x(1), plain.x(1));
  EXPECT_EQ(binary.nmax, 1);
  ASSERT_EQ(decimal.n, 1);
  EXPECT_NEAR(decimal.x(1), 5.3, 1e-12);
  EXPECT_EQ(decimal.nmax, 1);
  EXPECT_LT(decimal.ddy(1), 0.0);
}

TEST(FindZeroNthDerivative, AZeroStaysFiniteWhereTheSlopeOrItsProductsLeaveTheDoubles) {
  // -s·((k - 1) - 5.3)² on the grid x0 + (k - 1)·h: the slope's zero at x0 + 5.3·h, where the
  // curve interpolated between samples 6 and 7 is -0.21·s. At h = 1e200 the slope per unit of x
  // underflows, at h = 1e-200 it overflows, and at x0 = 1e10 with s = 1e298 the product of the
  // abscissa and the slope does.
  struct Case {
    double x0, h, s, x, tol;
  };
  const Case cases[] = {
      {0.0, 1.0, 1.0, 5.3, 1e-12},          {0.0, 1e200, 1.0, 5.3e200, 1e186},    {0.0, 1e300, 1.0, 5.3e300, 1e286},
      {0.0, 1e-200, 1.0, 5.3e-200, 1e-214}, {1e10, 1.0, 1e298, 1e10 + 5.3, 1e-5}, {0.0, 1.0, 1e-300, 5.3, 1e-12},
  };
  ConsoleCapture console;
  for (const Case& c : cases) {
    const auto y = samples(14, [&c](int k) { return -c.s * (((k - 1) - 5.3) * ((k - 1) - 5.3)); });
    zerod_set z;
    find_zero_nthderivative(1, c.x0, c.h, y, c.x0, c.x0 + 13.0 * c.h, z);
    ASSERT_EQ(z.n, 1) << c.h << " " << c.s;
    EXPECT_NEAR(z.x(1), c.x, c.tol) << c.h << " " << c.s;
    EXPECT_NEAR(z.y(1) / c.s, -0.21, 1e-12) << c.h << " " << c.s;
  }
}

TEST(FindZeroNthDerivative, WindowsOffTheGridOrBeforeTheSecondSample) {
  struct Case {
    double xstart;
    const char* what;
  } cases[] = {
      {1.0, "on the grid"},
      {1.5, "off the grid: the zero keeps its grid abscissa"},
      {0.0, "before sample 2: the search starts there"},
      {0.5, "before sample 2, off the grid"},
  };
  for (const Case& c : cases) {
    zerod_set z;
    ConsoleCapture console;
    find_zero_nthderivative(1, 0.0, 1.0, parabola(5.25), c.xstart, 9.0, z);
    ASSERT_EQ(z.n, 1) << c.what;
    EXPECT_EQ(z.x(1), 5.25) << c.what;
    EXPECT_EQ(z.y(1), -0.1875) << c.what;
  }

  // No sample differentiated at all: an empty list.
  zerod_set z;
  ConsoleCapture console;
  find_zero_nthderivative(1, 10.0, 1.0, parabola(5.25), 10.0, 9.0, z);
  EXPECT_EQ(z.n, 0);
  // A window that ends before the zero.
  find_zero_nthderivative(1, 0.0, 1.0, parabola(5.25), 1.0, 6.5, z);
  EXPECT_EQ(z.n, 0);  // the pass ends at xend - nd·h = 5.5, before sample 7
}

TEST(FindZeroNthDerivative, ClearsTheListFirst) {
  zerod_set z;
  z.n = 7;
  z.nmin = 3;
  z.nmax = 4;
  for (int i = 1; i <= 5000; ++i) z.x(i) = z.y(i) = z.xmax(i) = z.xmin(i) = z.ymax(i) = z.ymin(i) = 1.0;
  z.value(2) = 3.0;
  ConsoleCapture console;
  find_zero_nthderivative(1, 0.0, 1.0, parabola(5.25), 1.0, 9.0, z);
  EXPECT_EQ(z.n, 1);
  EXPECT_EQ(z.nmin, 0);
  EXPECT_EQ(z.x(2), 0.0);
  EXPECT_EQ(z.xmin(1), 0.0);
  EXPECT_EQ(z.ymin(5000), 0.0);
  EXPECT_EQ(z.ymax(2), 0.0);
  EXPECT_EQ(z.value(2), 3.0);  // value and ddy are written only for the zeros found
}

TEST(FindZeroNthDerivative, ARangeAtOrBeyondTheLastSampleIsTakenUpToIt) {
  // y(k) = -(k - 6)², k = 1..11 (x = 0..10): xend on the last sample, or far beyond it, and
  // xstart before the grid find the one maximum at x = 5; the samples whose stencil does not fit
  // (derivative 0) make no zero at the ends.
  const auto top = samples(11, [](int k) { return -double((k - 6) * (k - 6)); });
  for (const auto& [xstart, xend] :
       {std::pair{0.0, 10.0}, {0.0, 1e300}, {-1e300, 1e300}, {-5.0, 10.0}, {2.0, 10.5}}) {
    zerod_set z;
    ConsoleCapture console;
    find_zero_nthderivative(1, 0.0, 1.0, top, xstart, xend, z);
    ASSERT_EQ(z.n, 1) << xstart << " " << xend;
    EXPECT_EQ(z.x(1), 5.0) << xstart << " " << xend;
    EXPECT_EQ(z.nmax, 1);
  }
  // A zero between the last two differentiated samples is still found with xend at the end.
  zerod_set z;
  ConsoleCapture console;
  find_zero_nthderivative(1, 0.0, 1.0, parabola(10.5), 1.0, 13.0, z);
  ASSERT_EQ(z.n, 1);
  EXPECT_EQ(z.x(1), 10.5);
  // Ranges beyond the grid, and grids of fewer than two samples, give empty lists.
  find_zero_nthderivative(1, 0.0, 1.0, top, 20.0, 30.0, z);
  EXPECT_EQ(z.n, 0);
  for (int n : {0, 1, 2}) {
    find_zero_nthderivative(1, 0.0, 1.0, samples(n, [](int k) { return double(k); }), -1.0, 9.0, z);
    EXPECT_EQ(z.n, 0) << n;
  }
}

TEST(FindZeroNthDerivative, AnOrderBelowOneOrAStepNotPositiveStops) {
  zerod_set z;
  ConsoleCapture console;
  EXPECT_STOP(find_zero_nthderivative(0, 0.0, 1.0, parabola(5.25), 1.0, 9.0, z), 2,
              "find_zero_nthderivative: the order nd = 0 is below 1");
  EXPECT_STOP(find_zero_nthderivative(1, 0.0, 0.0, parabola(5.25), 1.0, 9.0, z), 2,
              "find_zero_nthderivative: the grid step h = 0 is not positive");
  EXPECT_STOP(find_zero_nthderivative(1, 0.0, -1.0, parabola(5.25), 1.0, 9.0, z), 2, "h = -1 is not positive");
}

TEST(Curves, ARangeThatIsNotANumberStops) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  zerod_set z;
  xtrema_set minf, maxf;
  ConsoleCapture console;
  EXPECT_STOP(find_zero_nthderivative(1, 0.0, 1.0, parabola(5.25), nan, 9.0, z), 2,
              "find_zero_nthderivative: the range nan to 9 is not a range of numbers");
  EXPECT_STOP(find_xtrema(0.0, 0.0, 1.0, parabola(5.25), 1.0, nan, minf, maxf), 2,
              "find_xtrema: the range 1 to nan is not a range of numbers");
  EXPECT_STOP(find_xtrema(nan, 0.0, 1.0, parabola(5.25), 1.0, 9.0, minf, maxf), 2,
              "find_xtrema: the first abscissa x0 = nan is not a finite number");
  EXPECT_STOP(find_zero_nthderivative(1, -std::numeric_limits<double>::infinity(), 1.0, parabola(5.25), 1.0, 9.0, z),
              2, "find_zero_nthderivative: the first abscissa x0 = -inf is not a finite number");
}

// --- printers ------------------------------------------------------------------------------

xtrema_set xtrema(std::initializer_list<std::pair<double, double>> entries) {
  xtrema_set s;
  for (const auto& [x, y] : entries) {
    ++s.n;
    s.x(s.n) = x;
    s.y(s.n) = y;
  }
  return s;
}

TEST(PrintXtrema, ListsMinimaThenMaxima) {
  const auto minf = xtrema({{4.0, 1.0}, {-0.125, 12345.678}});
  const auto maxf = xtrema({{1234.5, -3.0}});
  ConsoleCapture console;
  print_xtrema(minf, maxf, "curve A   ");
  EXPECT_EQ(console.text(), R"(Minima curve A
  1:    4.00        1.00
  2:   -0.12    12345.68
Maxima curve A
  1:  ******       -3.00
)");
}

TEST(PrintXtremaref, OneRowPerCalculatedExtremumCloserThanTheTolerance) {
  // Reference minimum 1 has two calculated ones within 0.2, minimum 2 (at 0.0) none: the one at
  // 0.2 lies exactly at the tolerance. Maxima: the reference list is empty.
  const auto minrf = xtrema({{1.0, -2.5}, {0.0, 7.0}});
  const auto minf = xtrema({{1.1, -2.25}, {0.9, -2.0}, {0.2, 6.0}});
  const auto maxrf = xtrema({});
  const auto maxf = xtrema({{3.0, 1.0}});
  ConsoleCapture console;
  print_xtremaref(minf, maxf, minrf, maxrf);
  EXPECT_EQ(console.text(), R"(Minima ref/calc
  1:    1.00    1.10       -2.50       -2.25
  1:    1.00    0.90       -2.50       -2.00
  2:    0.00   -----        7.00      ------
Maxima ref/calc
)");
}

TEST(PrintXtremarefl, SideBySideUpToTheLongerList) {
  // The shorter lists show their stored entries beyond their counts (zero when never filled).
  const auto minrf = xtrema({{1.0, -2.5}});
  const auto minf = xtrema({{1.1, -2.25}, {3.0, 4.0}});
  const auto maxrf = xtrema({{2.0, 5.0}});
  const auto maxf = xtrema({{2.05, 4.5}});
  ConsoleCapture console;
  print_xtremarefl(minf, maxf, minrf, maxrf);
  EXPECT_EQ(console.text(), R"(Minima ref/calc
  1:    1.00    1.10       -2.50       -2.25
  2:    0.00    3.00        0.00        4.00
Maxima ref/calc
  1:    2.00        2.05        5.00        4.50
)");
}

zerod_set zeros(std::initializer_list<std::pair<double, double>> x_ddy) {
  zerod_set z;
  for (const auto& [x, ddy] : x_ddy) {
    ++z.n;
    z.x(z.n) = x;
    z.ddy(z.n) = ddy;
    z.y(z.n) = std::sin(x);
    if (ddy < 0) {
      ++z.nmax;
      z.xmax(z.nmax) = x;
    } else {
      ++z.nmin;
      z.xmin(z.nmin) = x;
    }
  }
  return z;
}

TEST(PrintZerod, MarksMaximaWithPlus) {
  auto z = zeros({{1.5708, -1.0}, {4.71, 0.0}});
  z.y(1) = 0.99;
  z.y(2) = -0.99;
  ConsoleCapture console;
  print_zerod(z, "1st", "sin x  ");
  EXPECT_EQ(console.text(), R"(Zero of 1st derivative sin x
  1:    1.57  +     y_interpolated:       0.99
  2:    4.71  -     y_interpolated:      -0.99
)");
}

TEST(PrintZerodrefcalc, MatchesFirstDerivativeZerosOfTheSameKind) {
  // Reference zero 1 (a maximum) matches calculated zero 1 (0.03 away, a maximum) but not zero 2
  // (a minimum); reference zero 2 has no calculated zero within 0.1.
  const auto z1r = zeros({{1.57, -1.0}, {4.71, 1.0}});
  const auto z1 = zeros({{1.6, -2.0}, {1.58, 2.0}, {4.85, 1.0}});
  const auto z2r = zeros({{2.0, 1.0}, {5.0, 1.0}});
  const auto z2 = zeros({{2.1, 1.0}});
  const auto z3r = zeros({{3.0, 1.0}});
  const auto z3 = zeros({{3.1, 1.0}});
  const auto z4r = zeros({{4.0, 1.0}});
  const auto z4 = zeros({{4.1, 1.0}});
  ConsoleCapture console;
  print_zerodrefcalc(z1r, z2r, z3r, z4r, z1, z2, z3, z4);
  EXPECT_EQ(console.text(), R"(Ref/Calc 1st Derivative     2nd D=0 at...   3rd D=0 at...   4th D=0 at...
  1:Max    1.57    1.60     2.00/  2.10     3.00/  3.10     4.00/  4.10
  2:    4.71   -----
)");
}

TEST(Printers, ACountAboveTheCapacityStops) {
  xtrema_set minf, maxf;
  minf.n = 5001;
  ConsoleCapture console;
  EXPECT_STOP(print_xtrema(minf, maxf, "t"), 2, "5001");
  zerod_set z;
  z.n = 5001;
  EXPECT_STOP(print_zerod(z, "a", "b"), 2, "5001");
}

// --- maximum searches ----------------------------------------------------------------------

TEST(Searches, Dernum) { EXPECT_EQ(dernum(3.0, 1.0, 0.5), 4.0); }

TEST(Searches, IsmaximumFindsTheFirstFall) {
  // f rises up to sample `peak`, then falls (or stays flat); i = 15 scans k = 6..25.
  struct Case {
    int peak;
    bool flat_after;
    int ismax, imax;
  } cases[] = {
      {10, false, 1, 11},                     // the first sample below its predecessor
      {6, false, 1, 7},   {10, true, 0, -1},  // a zero difference: not a maximum, imax untouched
      {25, false, 0, -1},                     // still rising at i + 10
      {24, false, 1, 25},
  };
  for (const Case& c : cases) {
    Array<double> f("f", 30);
    for (int k = 1; k <= 30; ++k) f(k) = k <= c.peak ? k : (c.flat_after ? c.peak : 2.0 * c.peak - k);
    int ismax = -7, imax = -1;
    ismaximum(f, 0, 15, 0.5, ismax, imax);
    EXPECT_EQ(ismax, c.ismax) << "peak " << c.peak;
    EXPECT_EQ(imax, c.imax) << "peak " << c.peak;
  }
  Array<double> f("f", 30);
  int ismax = 0, imax = 0;
  EXPECT_STOP(ismaximum(f, 0, 10, 1.0, ismax, imax), 2, "'f'");  // f(0)
  for (int k = 1; k <= 30; ++k) f(k) = k;
  EXPECT_STOP(ismaximum(f, 0, 21, 1.0, ismax, imax), 2, "'f'");  // f(31)
}

TEST(Searches, FindmaximumKeepsTheFirstOfEqualMaxima) {
  const auto f = values({1, 5, 3, 5, 2}, "f");
  int imax = 0;
  EXPECT_EQ(findmaximum(f, 5, imax), 5.0);
  EXPECT_EQ(imax, 2);
  EXPECT_EQ(findmaximum(f, 1, imax), 1.0);
  EXPECT_EQ(imax, 1);
  EXPECT_EQ(findmaximum(f, 0, imax), 1.0);
  EXPECT_STOP(findmaximum(f, 6, imax), 2, "'f'");
}

TEST(Searches, Find1stmaximumSkipsSmallAndNonPositivePeaks) {
  // Peak at 2 is negative, at 4 below a tenth of the largest (100), at 6 the first significant.
  const auto f = values({-5, -1, -3, 9, 0, 50, 10, 100, 1}, "f");
  int imax = 0;
  find1stmaximum(f, 9, imax);
  EXPECT_EQ(imax, 6);
  // Exactly a tenth is not enough.
  const auto g = values({0, 10, 0, 100, 0}, "f");
  find1stmaximum(g, 5, imax);
  EXPECT_EQ(imax, 4);
}

TEST(Searches, Find1stmaximumAbortsWithAMessage) {
  const auto rising = values({1, 2, 3, 4}, "f");
  int imax = 0;
  ConsoleCapture console;
  EXPECT_STOP(find1stmaximum(rising, 4, imax), platform::exit_after_message, "");
  EXPECT_STOP(find1stmaximum(rising, 2, imax), platform::exit_after_message, "");
  EXPECT_EQ(console.text(), " Abort. 1st maximum not found\n Abort. 1st maximum not found\n");
}

TEST(Searches, Find1stmaximumaccCountsMaximaBeforeTheLastZero) {
  const auto z = zeros({{1, 1.0}, {2, -1.0}, {3, 1.0}, {4, -1.0}, {5, -1.0}});
  EXPECT_EQ(find1stmaximumacc(z, 0), 2);
  EXPECT_EQ(find1stmaximumacc(z, 1), 4);
  ConsoleCapture console;
  EXPECT_STOP(find1stmaximumacc(z, 2), platform::exit_after_message, "");  // the third maximum is the last zero
  const auto last_only = zeros({{1, 1.0}, {2, -1.0}});
  EXPECT_STOP(find1stmaximumacc(last_only, 0), platform::exit_after_message, "");
  EXPECT_EQ(console.text(), " Abort. 1st maximum not found\n Abort. 1st maximum not found\n");
}

TEST(Searches, Closestmax2LooksAmongTheMaxima) {
  const auto ref = zeros({{1.0, -1.0}, {3.0, 1.0}, {4.6, -1.0}});
  // Maxima of the calculated list at 1.2, 4.0 and 5.0 (xmax 1..3); the minimum at 4.5 is not a
  // candidate.
  const auto calc = zeros({{1.2, -1.0}, {4.0, -1.0}, {4.5, 1.0}, {5.0, -1.0}});
  EXPECT_EQ(closestmax2(ref, 1, calc), 1);
  EXPECT_EQ(closestmax2(ref, 3, calc), 3);
  EXPECT_EQ(closestmax2(ref, 2, calc), 2);  // 4.0 and (not 1.2)
  // Equal distances: the first wins.
  const auto tie = zeros({{0.5, -1.0}, {1.5, -1.0}});
  EXPECT_EQ(closestmax2(ref, 1, tie), 1);
  // No candidate, or none nearer than 1000000: 0, without reading zero i.
  const auto none = zeros({{1.0, 1.0}});
  EXPECT_EQ(closestmax2(ref, 9999, none), 0);
  const auto far = zeros({{2.0e6, -1.0}});
  EXPECT_EQ(closestmax2(ref, 1, far), 0);
  EXPECT_STOP(closestmax2(ref, 5001, calc), 2, "5001");
}

}  // namespace
