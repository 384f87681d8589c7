// Cubic splines: Forsythe-Malcolm-Moler, Numerical Recipes, and the natural spline by the Thomas
// algorithm.
#include "toolbox/maths/splines.hpp"

#include <charconv>
#include <cmath>
#include <string>

#include "platform/array.hpp"
#include "platform/io.hpp"
#include "platform/stop.hpp"
#include "platform/units.hpp"
#include "toolbox/maths/maths_detail.hpp"

namespace toolbox_maths {

using platform::Array;
using platform::ArrayView;

namespace {

using detail::shortest;

// The constant 1/6 of spli and interp, held in single precision.
constexpr double c6 = static_cast<double>(1.0f / 6.0f);

// A natural end is asked for by a slope above this.
constexpr double natural_slope = 9.9e29;

// The curvature terms below multiply by h² an interval width h that may be near the ends of the
// doubles: they are formed on the mantissas (maths_detail.hpp).
using detail::Split;
using detail::split;

// t·(h·h) / 6, the evaluator of buildspline's spline.
double curvature_nr(double t, double h) {
  if (!std::isfinite(t) || !std::isfinite(h)) return t * (h * h) / 6.0;
  const Split ts = split(t);
  const Split hs = split(h);
  return std::scalbn(ts.m * (hs.m * hs.m) / 6.0, ts.e + 2 * hs.e);
}

// (t·c6)·(h·h), the evaluator of the natural spline.
double curvature_natural(double t, double h) {
  if (!std::isfinite(t) || !std::isfinite(h)) return t * c6 * (h * h);
  const Split ts = split(t);
  const Split cs = split(c6);
  const Split hs = split(h);
  return std::scalbn(ts.m * cs.m * (hs.m * hs.m), ts.e + cs.e + 2 * hs.e);
}

// c·(h·h) / w, the end conditions of splinenew, whose width h may be near the ends of the doubles.
double times_square_over(double c, double h, double w) {
  if (!std::isfinite(c) || !std::isfinite(h) || !std::isfinite(w) || w == 0.0) return c * (h * h) / w;
  const Split cs = split(c);
  const Split hs = split(h);
  const Split ws = split(w);
  return std::scalbn(cs.m * (hs.m * hs.m) / ws.m, cs.e + 2 * hs.e - ws.e);
}

}  // namespace

// Method: Forsythe, Malcolm and Moler, "Computer Methods for Mathematical Computations", routine
// SPLINE: a tridiagonal system for the c's with end conditions matching the third divided
// differences at each end, solved by elimination; then b, c, d per interval.
void splinenew(ArrayView<const double> xs, ArrayView<const double> ys, ArrayView<double> bs, ArrayView<double> cs,
               ArrayView<double> ds, int n) {
  if (n < 2) return;
  const auto x = xs.reshaped("x", n);
  const auto y = ys.reshaped("y", n);
  const auto b = bs.reshaped("b", n);
  const auto c = cs.reshaped("c", n);
  const auto d = ds.reshaped("d", n);
  const int nm1 = n - 1;

  // Two points: the straight line.
  if (n < 3) {
    b(1) = (y(2) - y(1)) / (x(2) - x(1));
    c(1) = 0.0;
    d(1) = 0.0;
    b(2) = b(1);
    c(2) = 0.0;
    d(2) = 0.0;
    return;
  }

  // Tridiagonal system: b = diagonal, d = off-diagonal, c = right-hand side.
  d(1) = x(2) - x(1);
  c(2) = (y(2) - y(1)) / d(1);
  for (int i = 2; i <= nm1; ++i) {
    d(i) = x(i + 1) - x(i);
    b(i) = 2.0 * (d(i - 1) + d(i));
    c(i + 1) = (y(i + 1) - y(i)) / d(i);
    c(i) = c(i + 1) - c(i);
  }

  // End conditions: third derivatives at x(1) and x(n) from third divided differences.
  b(1) = -d(1);
  b(n) = -d(n - 1);
  c(1) = 0.0;
  c(n) = 0.0;
  if (n > 3) {
    c(1) = c(3) / (x(4) - x(2)) - c(2) / (x(3) - x(1));
    c(n) = c(n - 1) / (x(n) - x(n - 2)) - c(n - 2) / (x(n - 1) - x(n - 3));
    c(1) = times_square_over(c(1), d(1), x(4) - x(1));
    c(n) = times_square_over(-c(n), d(n - 1), x(n) - x(n - 3));
  }

  // Forward elimination.
  for (int i = 2; i <= n; ++i) {
    const double t = d(i - 1) / b(i - 1);
    b(i) = b(i) - t * d(i - 1);
    c(i) = c(i) - t * c(i - 1);
  }

  // Back substitution.
  c(n) = c(n) / b(n);
  for (int i = nm1; i >= 1; --i) c(i) = (c(i) - d(i) * c(i + 1)) / b(i);

  // Polynomial coefficients.
  b(n) = (2.0 * c(n) + c(n - 1)) * d(n - 1) + (y(n) - y(n - 1)) / d(n - 1);
  for (int i = 1; i <= nm1; ++i) {
    b(i) = (y(i + 1) - y(i)) / d(i) - (2.0 * c(i) + c(i + 1)) * d(i);
    d(i) = (c(i + 1) - c(i)) / d(i);
    c(i) = 3.0 * c(i);
  }
  c(n) = 3.0 * c(n);
  d(n) = d(n - 1);
}

// Evaluation of the FMM spline: bisection for the interval, then Horner's rule.
double ispline(double u, ArrayView<const double> xs, ArrayView<const double> ys, ArrayView<const double> bs,
               ArrayView<const double> cs, ArrayView<const double> ds, int n) {
  const auto x = xs.reshaped("x", n);
  const auto y = ys.reshaped("y", n);
  const auto b = bs.reshaped("b", n);
  const auto c = cs.reshaped("c", n);
  const auto d = ds.reshaped("d", n);

  // No extrapolation.
  if (u <= x(1)) return y(1);
  if (u >= x(n)) return y(n);

  // Bisection: x(i) <= u < x(i + 1).
  int i = 1;
  int j = n + 1;
  while (j > i + 1) {
    const int k = (i + j) / 2;
    if (u < x(k))
      j = k;
    else
      i = k;
  }

  // Horner.
  const double t = u - x(i);
  return ((d(i) * t + c(i)) * t + b(i)) * t + y(i);
}

// Method: Numerical Recipes, routine SPLINE: the tridiagonal system for the second derivatives
// solved by decomposition (forward sweep into u) and back substitution.
void buildspline(ArrayView<const double> x, ArrayView<const double> y, int n, double yp1, double ypn,
                 ArrayView<double> y2) {
  Array<double> u("u", 1000);

  // Left end: natural or clamped with slope yp1.
  if (yp1 > natural_slope) {
    y2(1) = 0.0;
    u(1) = 0.0;
  } else {
    y2(1) = -0.5;
    u(1) = ((y(2) - y(1)) / (x(2) - x(1)) - yp1) * (3.0 / (x(2) - x(1)));
  }

  // Decomposition loop.
  for (int i = 2; i <= n - 1; ++i) {
    const double sig = (x(i) - x(i - 1)) / (x(i + 1) - x(i - 1));
    const double p = sig * y2(i - 1) + 2.0;
    y2(i) = (sig - 1.0) / p;
    u(i) = (((y(i + 1) - y(i)) / (x(i + 1) - x(i)) - (y(i) - y(i - 1)) / (x(i) - x(i - 1))) * 6.0 /
                (x(i + 1) - x(i - 1)) -
            sig * u(i - 1)) /
           p;
  }

  // Right end: natural or clamped with slope ypn.
  double qn = 0.0;
  double un = 0.0;
  if (!(ypn > natural_slope)) {
    qn = 0.5;
    un = (ypn - (y(n) - y(n - 1)) / (x(n) - x(n - 1))) * (3.0 / (x(n) - x(n - 1)));
  }

  // Back substitution.
  y2(n) = (un - qn * u(n - 1)) / (qn * y2(n - 1) + 1.0);
  for (int k = n - 1; k >= 1; --k) y2(k) = y2(k) * y2(k + 1) + u(k);
}

// Method: Numerical Recipes, routine SPLINT: bisection for the interval, then the cubic.
double spline(ArrayView<const double> xa, ArrayView<const double> ya, ArrayView<const double> y2a, int n, double x) {
  // Bisection.
  int klo = 1;
  int khi = n;
  while (khi - klo > 1) {
    const int k = (khi + klo) / 2;
    if (xa(k) > x)
      khi = k;
    else
      klo = k;
  }

  // The cubic of the interval (a zero width is reported, not avoided).
  const double h = xa(khi) - xa(klo);
  if (h == 0.0) platform::write_free(platform::stdout_unit, "bad xa input in spline");
  const double a = (xa(khi) - x) / h;
  const double b = (x - xa(klo)) / h;
  return curvature_nr((a * a * a - a) * y2a(klo) + (b * b * b - b) * y2a(khi), h) + (a * ya(klo) + b * ya(khi));
}

// Method: the natural cubic spline; the tridiagonal system for the second derivatives, with
// identity rows at both ends, solved by the Thomas algorithm.
void spli(int n, ArrayView<const double> valx, ArrayView<const double> valy, ArrayView<double> taby2) {
  const auto size = valx.extent();
  Array<double> tmatx("tmatx", size);  // sub-diagonal
  Array<double> tmatd("tmatd", size);  // diagonal
  Array<double> tmats("tmats", size);  // super-diagonal
  Array<double> tmaty("tmaty", size);  // right-hand side
  Array<double> gama("gama", size);    // eliminated super-diagonal

  // End rows: second derivative 0.
  tmatx(1) = 0.0;
  tmatd(1) = 1.0;
  tmats(1) = 0.0;
  tmaty(1) = 0.0;
  tmatx(n) = 0.0;
  tmatd(n) = 1.0;
  tmats(n) = 0.0;
  tmaty(n) = 0.0;

  // Inner rows: continuity of the first derivative.
  for (int i = 2; i <= n - 1; ++i) {
    tmatx(i) = (valx(i) - valx(i - 1)) * c6;
    tmatd(i) = (valx(i + 1) - valx(i - 1)) / 3.0;
    tmats(i) = (valx(i + 1) - valx(i)) * c6;
    tmaty(i) = (valy(i + 1) - valy(i)) / (valx(i + 1) - valx(i)) - (valy(i) - valy(i - 1)) / (valx(i) - valx(i - 1));
  }
  if (n - 1 >= 2) tmats(n - 1) = 0.0;

  // Forward elimination.
  double bet = 1.0;
  taby2(1) = tmaty(1) / bet;
  for (int j = 2; j <= n; ++j) {
    gama(j) = tmats(j - 1) / bet;
    bet = tmatd(j) - gama(j) * tmatx(j);
    taby2(j) = (tmaty(j) - tmatx(j) * taby2(j - 1)) / bet;
  }

  // Back substitution.
  for (int k = n - 1; k >= 1; --k) taby2(k) = taby2(k) - gama(k + 1) * taby2(k + 1);
  taby2(n) = 0.0;
}

// Evaluation of the natural spline: linear search for the interval, then the cubic.
void interp(double x, ArrayView<const double> txi, ArrayView<const double> tyi, ArrayView<const double> tab2,
            double& y, int n) {
  if (std::isnan(x)) platform::runtime_stop("interp: the abscissa x = " + shortest(x) + " is not a number");
  if (x <= txi(1)) {
    y = tyi(1);
    return;
  }
  if (x > txi(n)) {
    y = 0.0;
    return;
  }

  // Linear search: txi(k - 1) < x <= txi(k).
  int k = 1;
  while (x > txi(k)) ++k;
  if (x == txi(k)) {
    y = tyi(k);
    return;
  }

  // The cubic of the interval.
  const double h = txi(k) - txi(k - 1);
  const double a = (txi(k) - x) / h;
  const double b = 1.0 - a;
  y = tyi(k - 1) * a + tyi(k) * b;
  y = curvature_natural((a * a * a - a) * tab2(k - 1) + (b * b * b - b) * tab2(k), h) + y;
}

}  // namespace toolbox_maths
