// Trapezoid rule, norms, peak shapes, volumes and Euclid's algorithm.
#include "toolbox/maths/quadrature.hpp"

#include <cmath>
#include <string>
#include <string_view>
#include <utility>

#include "platform/stop.hpp"

namespace toolbox_maths {

using platform::ArrayView;

namespace {

constexpr double pi = 3.141592653589793;
constexpr double four_thirds_pi = 4.1887902047863905;
constexpr double sqrt_two_pi = 2.5066282746310002;
constexpr double sqrt_two = 1.4142135623730951;

// S = f(n) + f(1) + 2f(2) + ... + 2f(n-1), each inner sample added as f(i) + f(i). Fewer than
// two samples span no interval: the run stops naming the routine and n.
double trapezoid_sum(ArrayView<const double> f, int n, std::string_view routine) {
  if (n < 2)
    platform::runtime_stop(std::string(routine) +
                           ": the trapezoid rule needs at least 2 samples, n = " + std::to_string(n));
  double s = f(n) + f(1);
  for (int i = 2; i <= n - 1; ++i) s = s + (f(i) + f(i));
  return s;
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

double trapezoidruleuniformgrid(ArrayView<const double> f, int n, double a, double b) {
  const double s = trapezoid_sum(f, n, "trapezoidruleuniformgrid");
  const double divisor = static_cast<double>(n - 1) * 2.0;
  return (b - a) * s / divisor;
}

double trapezoidruleuniformgridbis(ArrayView<const double> f, int n) {
  const double s = trapezoid_sum(f, n, "trapezoidruleuniformgridbis");
  return s / (static_cast<double>(n - 1) * 2.0);
}

double norm_gradient(ArrayView<const double> v, int n) {
  double s = 0.0;
  for (int i = 1; i <= n; ++i) s = s + v(i) * v(i);
  return std::sqrt(s);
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

double deltaa(double w, double x0, double x) {
  const double k = (2.0 / w) * (2.0 / w);
  return 1.0 / (k * ((x - x0) * (x - x0)) + 1.0);
}

double volcyl(double r, double h) { return r * r * pi * h; }
double volellipsoid(double a, double b, double c) { return a * b * c * four_thirds_pi; }
double volsph(double r) { return r * r * r * four_thirds_pi; }
double volcube(double a, double b, double c) { return a * b * c; }
double voltd(double a) { return a * a * a * sqrt_two / 12.0; }

void lcm(int& a, int& b) { euclid(a, b); }
int pgcd(int& a, int& b) { return euclid(a, b); }

}  // namespace toolbox_maths
