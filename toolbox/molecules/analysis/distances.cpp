/*
 * Computes the largest distance of a set of atoms from their centroid, and the spacing of lattice
 * planes in a triclinic cell. dmax first sums the coordinates to get the centroid. It then fills a
 * scratch array with rab distances and scans that array. dhkl works only from the cell constants.
 */
#include "toolbox/molecules/analysis/distances.hpp"

#include <cmath>
#include <limits>

#include "platform/argument_checks.hpp"

namespace toolbox_molecules {

using platform::Array;
using platform::ArrayView;

double dmax(int n, ArrayView<const double> x_arg, ArrayView<const double> y_arg, ArrayView<const double> z_arg) {
  // Returns the most negative finite double for n <= 0, before any array is read.
  if (n <= 0) return -std::numeric_limits<double>::max();
  const auto x = platform::leading(x_arg, n, "x");
  const auto y = platform::leading(y_arg, n, "y");
  const auto z = platform::leading(z_arg, n, "z");

  // Unweighted centroid; the count is divided as a single-precision real
  double sx = 0.0, sy = 0.0, sz = 0.0;
  for (int i = 1; i <= n; ++i) {
    sx += x(i);
    sy += y(i);
    sz += z(i);
  }
  // Rounding n through float makes count differ from n above 2^24: n = 16777217 divides by
  // 16777216.
  const double count = static_cast<double>(static_cast<float>(n));
  const double cx = sx / count;
  const double cy = sy / count;
  const double cz = sz / count;

  Array<double> dist("dist", n);
  for (int i = 1; i <= n; ++i) dist(i) = rab(x(i), y(i), z(i), cx, cy, cz);

  // The largest distance, non-numbers passed over unless they are all there is
  bool found = false;
  // largest stays NaN, and is returned as NaN, only when every distance is NaN.
  double largest = std::numeric_limits<double>::quiet_NaN();
  for (int i = 1; i <= n; ++i) {
    const double d = dist(i);
    if (std::isnan(d)) continue;
    // found is set after the test, so the first number reached replaces the NaN start whatever its
    // value.
    if (!found || d > largest) largest = d;
    found = true;
  }
  return largest;
}

double dhkl(int h, int k, int l, double a, double b, double c, double alpha, double beta, double gamma) {
  constexpr double pi = 3.141592653589793;
  const double ra = pi * alpha / 180.0;
  const double rb = pi * beta / 180.0;
  const double rg = pi * gamma / 180.0;
  const double sa = std::sin(ra), ca = std::cos(ra);
  const double sb = std::sin(rb), cb = std::cos(rb);
  const double sg = std::sin(rg), cg = std::cos(rg);
  const double hr = h, kr = k, lr = l;

  // Squared volume of the cell of unit edges
  const double v = 1.0 - ca * ca - cb * cb - cg * cg + 2.0 * ca * cb * cg;
  // Squared reciprocal-lattice length times that volume
  const double th = hr * sa / a;
  const double tk = kr * sb / b;
  const double tl = lr * sg / c;
  const double q = th * th + tk * tk + tl * tl - (2.0 * kr * lr / (b * c)) * (ca - cb * cg) -
                   (2.0 * lr * hr / (c * a)) * (cb - cg * ca) - (2.0 * hr * kr / (a * b)) * (cg - ca * cb);
  // For a cubic cell a = b = c = 4 with 90 degree angles, v is about 1 and q is (h^2+k^2+l^2)/16,
  // so (1 0 0) gives 4; (0 0 0) makes q zero.
  return std::sqrt(v / q);
}

}  // namespace toolbox_molecules
