// Cyclic Jacobi on a packed symmetric matrix (jacobi), ordering of its result (jacord), and the
// front end for full matrices (calljacobi).
//
// Method: Jacobi plane rotations (C. G. J. Jacobi, 1846), cyclic by rows of the packed lower
// triangle, with a threshold of one tenth of the largest squared off-diagonal element per sweep,
// until every off-diagonal element is at most 1e-12 times the largest element of the matrix.
#include "toolbox/maths/jacobi.hpp"

#include <cmath>

#include "toolbox/maths/maths_detail.hpp"

namespace toolbox_maths {

using platform::Array;
using platform::ArrayView;
using platform::index_t;

namespace {

using detail::scale_exponent;

// Packed position of element (i, j) of the lower triangle stored row by row, for either order
// of the two indices.
index_t packed(index_t i, index_t j) { return i >= j ? i * (i - 1) / 2 + j : j * (j - 1) / 2 + i; }

// Largest magnitude of the elements of the packed matrix of order n, diagonal included.
double largest_element(ArrayView<double> a, index_t n) {
  double size = 0.0;
  for (index_t k = 1; k <= n * (n + 1) / 2; ++k) size = std::fmax(size, std::fabs(a(k)));
  return size;
}

// Largest squared off-diagonal element of the packed matrix of order n.
double largest_square(ArrayView<double> a, index_t n) {
  double g = 0.0;
  for (index_t i = 2; i <= n; ++i)
    for (index_t j = 1; j < i; ++j) {
      const double x = a(packed(i, j));
      if (x * x > g) g = x * x;
    }
  return g;
}

// a(k) = 2^e a(k) for the n(n+1)/2 packed positions.
void scale_packed(ArrayView<double> a, index_t n, int e) {
  for (index_t k = 1; k <= n * (n + 1) / 2; ++k) a(k) = std::ldexp(a(k), e);
}

// One rotation in the plane (i, j), i > j, that makes element (i, j) zero.
void rotate(ArrayView<double> a, ArrayView<double, 2> c, index_t n, index_t ld, index_t i, index_t j) {
  // Rotation angle: tangent from the off-diagonal element and the diagonal difference
  const double x = a(packed(i, j));
  const double d = a(packed(i, i)) - a(packed(j, j));
  const double sigma = d < 0.0 ? -1.0 : 1.0;
  const double tau = 2.0 * x * sigma / (std::fabs(d) + std::sqrt(4.0 * x * x + d * d));
  const double cs = 1.0 / std::sqrt(tau * tau + 1.0);
  const double sn = tau * cs;

  // Rows and columns i and j outside the 2-by-2 block
  for (index_t l = 1; l <= n; ++l) {
    if (l == i || l == j) continue;
    const double u = a(packed(i, l));
    const double v = a(packed(j, l));
    a(packed(i, l)) = cs * u + sn * v;
    a(packed(j, l)) = cs * v - sn * u;
  }

  // The 2-by-2 block
  const double p = 2.0 * cs * sn * x;
  const double aii = a(packed(i, i));
  const double ajj = a(packed(j, j));
  a(packed(j, j)) = sn * sn * aii + cs * cs * ajj - p;
  a(packed(i, i)) = cs * cs * aii + sn * sn * ajj + p;
  a(packed(i, j)) = 0.0;

  // Accumulation of the eigenvectors
  for (index_t r = 1; r <= ld; ++r) {
    const double u = c(r, i);
    const double v = c(r, j);
    c(r, i) = cs * u + sn * v;
    c(r, j) = cs * v - sn * u;
  }
}

}  // namespace

void jacobi(ArrayView<double> a, ArrayView<double, 2> c_arg, int n, int ld) {
  if (n < 2) return;
  // The vector matrix has ld rows per column; its column count is the caller's business.
  const index_t rows = ld > 0 ? ld : 0;
  const ArrayView<double, 2> c = c_arg.reshaped("c", rows, rows > 0 ? c_arg.size() / rows : 0);

  // A matrix of extreme size is diagonalised scaled by a power of two, and scaled back after
  const int e = scale_exponent(largest_element(a, n));
  if (e != 0) scale_packed(a, n, -e);

  // Convergence test on the largest squared off-diagonal element, relative to the square of the
  // largest element of the matrix as passed
  const double size = largest_element(a, n);
  const double converged = 1e-24 * size * size;
  double g = largest_square(a, n);
  while (g > converged) {
    // Sweep in packed order with the threshold fixed for the sweep
    const double theta = 0.1 * g;
    for (index_t i = 2; i <= n; ++i)
      for (index_t j = 1; j < i; ++j) {
        const double x = a(packed(i, j));
        if (x * x >= theta) rotate(a, c, n, rows, i, j);
      }
    g = largest_square(a, n);
  }
  if (e != 0) scale_packed(a, n, e);
}

void jacord(ArrayView<double> hh, ArrayView<double, 2> eigvec_arg, int n, int ld) {
  if (n < 2) return;
  const index_t rows = ld > 0 ? ld : 0;
  const ArrayView<double, 2> eigvec = eigvec_arg.reshaped("eigvec", rows, n);
  // Selection sort of the diagonal, columns following
  for (index_t k = 1; k < n; ++k) {
    index_t p = k;
    for (index_t l = k + 1; l <= n; ++l)
      if (hh(packed(l, l)) < hh(packed(p, p))) p = l;
    if (p == k) continue;
    const double t = hh(packed(k, k));
    hh(packed(k, k)) = hh(packed(p, p));
    hh(packed(p, p)) = t;
    for (index_t r = 1; r <= rows; ++r) {
      const double u = eigvec(r, k);
      eigvec(r, k) = eigvec(r, p);
      eigvec(r, p) = u;
    }
  }
}

void calljacobi(ArrayView<const double, 2> mat, int n, ArrayView<double> eigenv, ArrayView<double, 2> eigenvect,
                int iord) {
  if (n <= 0) return;
  // Packed copy of the lower triangle and the identity as vector matrix
  const index_t npacked = static_cast<index_t>(n) * (n + 1) / 2;
  Array<double> a("a", npacked);
  Array<double, 2> s("s", n, n);
  for (index_t i = 1; i <= n; ++i) {
    for (index_t j = 1; j <= i; ++j) a(i * (i - 1) / 2 + j) = mat(i, j);
    s(i, i) = 1.0;
  }

  // Diagonalisation, ascending order on request
  jacobi(a, s, n, n);
  if (iord != 0) jacord(a, s, n, n);

  // Unpacking of the result
  for (index_t k = 1; k <= n; ++k)
    for (index_t r = 1; r <= n; ++r) eigenvect(r, k) = s(r, k);
  for (index_t k = 1; k <= n; ++k) eigenv(k) = a(k * (k + 1) / 2);
}

}  // namespace toolbox_maths
