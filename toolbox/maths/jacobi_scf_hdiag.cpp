// Two threshold Jacobi variants: jacscf (packed, threshold from the mean off-diagonal size,
// shrinking by a factor kept for the whole run) and hdiag (full matrix, decade thresholds relative
// to its largest element, sorted and signed result).
//
// Method: threshold Jacobi rotations (Rutishauser's formulation for jacscf: tangent from
// theta = (a_ii - a_jj) / 2a_ij, updates a_ii += t a_ij, a_jj -= t a_ij; half-angle tangent for
// hdiag), cyclic by rows.
#include <cmath>

#include "toolbox/maths/jacobi.hpp"
#include "toolbox/maths/maths_detail.hpp"

namespace toolbox_maths {

using platform::ArrayView;
using platform::index_t;

namespace {

using detail::scale_exponent;

// The factor of each lowering of the jacscf threshold; shrinks at every use, over all calls.
double jacscf_factor = 0.909090909;

index_t packed(index_t i, index_t j) { return i >= j ? i * (i - 1) / 2 + j : j * (j - 1) / 2 + i; }

// c(i, j) = 2^e c(i, j) over the n-by-n block.
void scale_full(ArrayView<double, 2> c, index_t n, int e) {
  for (index_t j = 1; j <= n; ++j)
    for (index_t i = 1; i <= n; ++i) c(i, j) = std::ldexp(c(i, j), e);
}

}  // namespace

double jacscf_scale() { return jacscf_factor; }

void jacscf(ArrayView<double> a_arg, ArrayView<double> b_arg, ArrayView<double> c_arg, int n, int m, int nrow,
            double fact) {
  // The arrays as declared by the order n
  const index_t nn = n > 0 ? n : 0;
  const ArrayView<double> a = a_arg.reshaped("a", nn * (nn + 1) / 2);
  const ArrayView<double> b = b_arg.reshaped("b", nn * nn);
  const ArrayView<double> c = c_arg.reshaped("c", nn);

  // Start vectors: the identity of order m, or the caller's rows
  index_t rows = nrow;
  if (nrow <= 0 && m >= 1) {
    rows = m;
    for (index_t k = 1; k <= static_cast<index_t>(m) * m; ++k) b(k) = 0.0;
    for (index_t k = 1; k <= m; ++k) b((k - 1) * m + k) = 1.0;
  }
  if (m <= 0) return;
  if (m == 1) {
    c(1) = a(1);
    return;
  }

  // Starting threshold from the mean off-diagonal size, floor from the diagonal spread
  double mu = 0.0;
  for (index_t i = 2; i <= m; ++i)
    for (index_t j = 1; j < i; ++j) mu += std::fabs(a(packed(i, j)));
  mu /= static_cast<double>(static_cast<index_t>(m) * (m - 1) / 2);
  double dmin = a(1);
  double dmax = a(1);
  for (index_t k = 2; k <= m; ++k) {
    dmin = std::fmin(dmin, a(packed(k, k)));
    dmax = std::fmax(dmax, a(packed(k, k)));
  }
  const double floor = ((dmax - dmin) / m + 2.0 * mu) * fact;
  double theta = std::fmax(floor, mu);

  for (;;) {
    // Pass over the off-diagonal elements in packed order
    int rotations = 0;
    for (index_t i = 2; i <= m; ++i)
      for (index_t j = 1; j < i; ++j) {
        const double x = a(packed(i, j));
        if (!(std::fabs(x) > theta)) continue;
        // Rotation angle
        const double jj = (a(packed(i, i)) - a(packed(j, j))) / (2.0 * x);
        const double tau = std::copysign(1.0 / (std::fabs(jj) + std::sqrt(jj * jj + 1.0)), jj);
        a(packed(i, i)) += tau * x;
        a(packed(j, j)) -= tau * x;
        a(packed(i, j)) = 0.0;
        const double cs = 1.0 / std::sqrt(tau * tau + 1.0);
        const double sn = tau * cs;
        const double sec = std::sqrt(tau * tau + 1.0);
        // Vector columns i and j
        for (index_t r = 1; r <= rows; ++r) {
          const index_t ri = (i - 1) * rows + r;
          const index_t rj = (j - 1) * rows + r;
          b(ri) = cs * b(ri) + sn * b(rj);
          b(rj) = sec * b(rj) - tau * b(ri);
        }
        // Rows and columns i and j outside the 2-by-2 block: l < j, j < l < i, i < l <= m
        for (index_t l = 1; l <= m; ++l) {
          if (l == i || l == j) continue;
          const index_t il = packed(i, l);
          const index_t jl = packed(j, l);
          const double u = a(il);
          const double v = a(jl);
          a(il) = cs * u + sn * v;
          a(jl) = sec * v - tau * a(il);
        }
        ++rotations;
      }

    // Lowering of the threshold towards the floor, or the end. A floor that is not positive
    // (fact <= 0) is never reached: there the passes end once the threshold cannot fall any
    // further and a pass rotates nothing.
    if (theta != floor) {
      const double lowered = std::fmax(theta * jacscf_factor, floor);
      jacscf_factor *= 0.95238095;
      if (!(lowered < theta) && rotations == 0) break;
      theta = lowered;
    } else if (rotations == 0) {
      break;
    }
  }

  // Eigenvalues, unsorted
  for (index_t k = 1; k <= m; ++k) c(k) = a(packed(k, k));
}

void hdiag(int n, ArrayView<double, 2> c, ArrayView<double, 2> t) {
  // Identity as start of the eigenvectors
  for (index_t j = 1; j <= n; ++j)
    for (index_t i = 1; i <= n; ++i) t(i, j) = i == j ? 1.0 : 0.0;

  // Sweeps with the thresholds 0.1, 0.01, ..., 1e-18 on the squared upper-triangle elements, in
  // units of the square of the largest element
  double size = 0.0;
  for (index_t j = 1; j <= n; ++j)
    for (index_t i = 1; i <= n; ++i) size = std::fmax(size, std::fabs(c(i, j)));
  // A matrix of extreme size is diagonalised scaled by a power of two, and scaled back after
  const int scale = scale_exponent(size);
  if (scale != 0) {
    scale_full(c, n, -scale);
    size = std::ldexp(size, -scale);
  }
  const double unit = size * size;
  double theta = 0.1;
  for (;;) {
    bool rotated = false;
    for (index_t i = 1; i < n; ++i)
      for (index_t j = i + 1; j <= n; ++j) {
        const double x = c(i, j);
        if (!(x * x - theta * unit > 0.0)) continue;
        rotated = true;
        // Rotation angle from the half-angle tangent
        const double y = c(i, i);
        const double z = c(j, j);
        const double d = z - y;
        double cc, ss, co, si, p;
        if (d != 0.0) {
          const double r = 2.0 * x / d;
          // tan(phi/2) of tan(phi) = r; for |r| beyond 2^500 (a diagonal difference far below the
          // element) r·r would overflow, and sqrt(r·r + 1) is |r| to the last bit
          const double root = std::fabs(r) > 0x1p500 ? std::fabs(r) : std::sqrt(r * r + 1.0);
          const double tau = r / (root + 1.0);
          cc = 1.0 / (tau * tau + 1.0);
          co = std::sqrt(cc);
          si = tau * co;
          ss = 1.0 - cc;
          p = 2.0 * x * tau * cc;
        } else {
          cc = 0.5;
          ss = 0.5;
          co = 0.7071067811865476;
          si = 0.7071067811865476;
          p = x;
        }
        // The 2-by-2 block
        c(i, i) = cc * y + ss * z - p;
        c(j, j) = ss * y + cc * z + p;
        c(i, j) = 0.0;
        c(j, i) = 0.0;
        // Rows and columns i and j outside the block, kept symmetric
        for (index_t k = 1; k <= n; ++k) {
          if (k == i || k == j) continue;
          const double u = c(k, i);
          const double v = c(k, j);
          c(k, i) = co * u - si * v;
          c(k, j) = si * u + co * v;
          c(i, k) = c(k, i);
          c(j, k) = c(k, j);
        }
        // Accumulation of the eigenvectors
        for (index_t k = 1; k <= n; ++k) {
          const double u = t(k, i);
          const double v = t(k, j);
          t(k, i) = co * u - si * v;
          t(k, j) = si * u + co * v;
        }
      }
    if (rotated) continue;
    if (theta - 1e-18 <= 0.0) break;
    theta /= 10.0;
  }
  if (scale != 0) scale_full(c, n, scale);

  // Ascending order of the diagonal by adjacent exchanges, rescanning after each one
  for (index_t j = 1; j < n;) {
    if (c(j, j) > c(j + 1, j + 1)) {
      const double e = c(j, j);
      c(j, j) = c(j + 1, j + 1);
      c(j + 1, j + 1) = e;
      for (index_t k = 1; k <= n; ++k) {
        const double u = t(k, j);
        t(k, j) = t(k, j + 1);
        t(k, j + 1) = u;
      }
      j = 1;
    } else {
      ++j;
    }
  }

  // Signs: first component not negative
  for (index_t k = 1; k <= n; ++k)
    if (t(1, k) < 0.0)
      for (index_t r = 1; r <= n; ++r) t(r, k) = -t(r, k);
}

}  // namespace toolbox_maths
