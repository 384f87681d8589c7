// Trapezoid rule, norms, peak shapes, volumes and Euclid's algorithm.
#include "toolbox/maths/quadrature.hpp"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "platform/stop.hpp"
#include "toolbox/maths/maths_detail.hpp"

namespace toolbox_maths {

using platform::ArrayView;

namespace {

constexpr double pi = 3.141592653589793;
constexpr double four_thirds_pi = 4.1887902047863905;
constexpr double sqrt_two_pi = 2.5066282746310002;
constexpr double sqrt_two = 1.4142135623730951;

// Products of several factors are formed on their mantissas (maths_detail.hpp): the plain
// product, bit for bit, where that one is right, and right where it is not.
using detail::Split;
using detail::split;

bool all_finite(std::initializer_list<double> values) {
  for (double v : values)
    if (!std::isfinite(v)) return false;
  return true;
}

// ((x1·x2)·x3)·x4 (x4 = 1 for three factors) on the mantissas, scaled back once.
double product(double x1, double x2, double x3, double x4 = 1.0) {
  if (!all_finite({x1, x2, x3, x4})) return x1 * x2 * x3 * x4;
  const Split a = split(x1), b = split(x2), c = split(x3), d = split(x4);
  return std::scalbn(a.m * b.m * c.m * d.m, a.e + b.e + c.e + d.e);
}

// S = f(n) + f(1) + 2f(2) + ... + 2f(n-1), each inner sample added as f(i) + f(i), times 2^-k:
// k = 0 unless the plain sum of finite samples overflows, in which case the samples are scaled by
// 2^-k (exact) so that no partial sum can. Fewer than two samples span no interval: the run stops
// naming the routine and n.
struct ScaledSum {
  double s;
  int k;
};

ScaledSum trapezoid_sum(ArrayView<const double> f, int n, std::string_view routine) {
  if (n < 2)
    platform::runtime_stop(std::string(routine) +
                           ": the trapezoid rule needs at least 2 samples, n = " + std::to_string(n));
  double s = f(n) + f(1);
  for (int i = 2; i <= n - 1; ++i) s = s + (f(i) + f(i));
  if (std::isfinite(s)) return {s, 0};
  for (int i = 1; i <= n; ++i)
    if (!std::isfinite(f(i))) return {s, 0};
  // |S| <= 2n·max|f| < 2^(1025 + bits of n): scaled by 2^-k it stays below 2^1023.
  const int k = 3 + std::ilogb(static_cast<double>(n));
  s = std::scalbn(f(n), -k) + std::scalbn(f(1), -k);
  for (int i = 2; i <= n - 1; ++i) {
    const double fi = std::scalbn(f(i), -k);
    s = s + (fi + fi);
  }
  return {s, k};
}

// Method: Euclid's algorithm with the truncating remainder. The larger value is first moved into
// a; the last non-zero remainder ends in a and b is left 0.
int euclid(int& a, int& b) {
  if (b > a) std::swap(a, b);
  if (b == 0) return a;
  int larger = a;
  int smaller = b;
  while (smaller != 0) {
    // A divisor of -1 leaves remainder 0 (INT_MIN % -1 is not computable).
    const int remainder = smaller == -1 ? 0 : larger % smaller;
    larger = smaller;
    smaller = remainder;
  }
  a = larger;
  b = 0;
  return larger;
}

}  // namespace

// (b - a)·S / (2(n - 1)), the product and the quotient formed on mantissas (see `product`); an
// interval b - a that overflows is taken as 2·(b/2 - a/2).
double trapezoidruleuniformgrid(ArrayView<const double> f, int n, double a, double b) {
  const ScaledSum sum = trapezoid_sum(f, n, "trapezoidruleuniformgrid");
  const double divisor = static_cast<double>(n - 1) * 2.0;
  double width = b - a;
  int width_e = 0;
  if (std::isinf(width) && std::isfinite(a) && std::isfinite(b)) {
    width = b * 0.5 - a * 0.5;
    width_e = 1;
  }
  if (!all_finite({width, sum.s})) return width * sum.s / divisor;
  const Split w = split(width), s = split(sum.s), d = split(divisor);
  return std::scalbn(w.m * s.m / d.m, w.e + s.e - d.e + width_e + sum.k);
}

double trapezoidruleuniformgridbis(ArrayView<const double> f, int n) {
  const ScaledSum sum = trapezoid_sum(f, n, "trapezoidruleuniformgridbis");
  return std::scalbn(sum.s / (static_cast<double>(n - 1) * 2.0), sum.k);
}

// The squares are summed as written; when that sum overflows, or is so small that squares may have
// lost digits to underflow, it is formed again on the terms scaled by 2^-e, e the exponent of the
// largest magnitude, and the root scaled back.
double norm_gradient(ArrayView<const double> v, int n) {
  double s = 0.0;
  for (int i = 1; i <= n; ++i) s = s + v(i) * v(i);
  if (std::isnan(s) || (s >= 0x1p-900 && s < HUGE_VAL)) return std::sqrt(s);
  double big = 0.0;
  for (int i = 1; i <= n; ++i) big = std::max(big, std::abs(v(i)));
  if (big == 0.0 || !std::isfinite(big)) return std::sqrt(s);
  const int e = std::ilogb(big);
  double scaled = 0.0;
  for (int i = 1; i <= n; ++i) {
    const double t = std::scalbn(v(i), -e);
    scaled = scaled + t * t;
  }
  return std::scalbn(std::sqrt(scaled), e);
}

double gaussiannotnorm(double x, double sigma, double mu) {
  const double t = (x - mu) / sigma;
  return std::exp(-(t * t * 0.5));
}

double gaussian(double x, double sigma, double mu) {
  const double t = (x - mu) / sigma;
  const double e = std::exp(-(t * t * 0.5));
  return (1.0 / (sigma * sqrt_two_pi)) * e;
}

// 1 / (k·((x - x0)·(x - x0)) + 1), k = (2/w)·(2/w). With finite arguments and w != 0, the
// product k·(x - x0)² is formed on mantissas (2/w from 1/m of w = m·2^e), and the reciprocal taken
// as written when that product lies within 2^±900; above, it is the reciprocal of the product
// alone, below it is 1. An x - x0 that overflows is taken as 2·(x/2 - x0/2).
double deltaa(double w, double x0, double x) {
  if (!all_finite({w, x0, x}) || w == 0.0) {
    const double k = (2.0 / w) * (2.0 / w);
    return 1.0 / (k * ((x - x0) * (x - x0)) + 1.0);
  }
  double d = x - x0;
  int d_e = 0;
  if (std::isinf(d)) {
    d = x * 0.5 - x0 * 0.5;
    d_e = 1;
  }
  if (d == 0.0) return 1.0;
  const Split ws = split(w);
  const Split ds = split(d);
  const double q = 1.0 / ws.m;  // 2/w = q·2^(1 - e)
  const double p = (q * q) * (ds.m * ds.m);
  const int e = 2 * (1 - ws.e) + 2 * (ds.e + d_e);
  if (e > 900) return std::scalbn(1.0 / p, -e);
  if (e < -900) return 1.0;
  return 1.0 / (std::scalbn(p, e) + 1.0);
}

double volcyl(double r, double h) { return product(r, r, pi, h); }
double volellipsoid(double a, double b, double c) { return product(a, b, c, four_thirds_pi); }
double volsph(double r) { return product(r, r, r, four_thirds_pi); }
double volcube(double a, double b, double c) { return product(a, b, c); }

// a·a·a·sqrt(2) / 12, the quotient formed on the mantissas too.
double voltd(double a) {
  if (!std::isfinite(a)) return a * a * a * sqrt_two / 12.0;
  const Split m = split(a);
  const Split r = split(sqrt_two);
  const Split twelve = split(12.0);
  return std::scalbn(m.m * m.m * m.m * r.m / twelve.m, 3 * m.e + r.e - twelve.e);
}

void lcm(int& a, int& b) { euclid(a, b); }
int pgcd(int& a, int& b) { return euclid(a, b); }

}  // namespace toolbox_maths
