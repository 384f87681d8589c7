// Matrix packing, inversion and product.
#include "toolbox/maths/matrix.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/array.hpp"
#include "platform/io.hpp"
#include "platform/units.hpp"

namespace toolbox_maths {

using platform::Array;
using platform::ArrayView;

void tab1d_2_vct(int n, ArrayView<const double> gvec, ArrayView<double, 2> vect) {
  for (int j = 1; j <= n; ++j)
    for (int i = 1; i <= n; ++i) vect(i, j) = gvec((j - 1) * n + i);
}

void mr_to_v1rsup(ArrayView<const double, 2> mr, ArrayView<double> v1, int n) {
  int k = 0;
  for (int j = 1; j <= n; ++j) {
    for (int i = j; i <= n; ++i) {
      ++k;
      v1(k) = mr(i, j);
    }
  }
}

// Method: Gauss-Jordan elimination on the augmented matrix [A | I] with partial pivoting: each
// column's pivot is the entry of largest magnitude on or below the diagonal, its row exchanged
// into place. A column whose candidates are all exactly zero makes the matrix singular.
void findinv(ArrayView<const double, 2> matrix_in, ArrayView<double, 2> inverse_out, int n, int& errorflag) {
  const auto matrix = matrix_in.reshaped("matrix", n, n);
  const auto inverse = inverse_out.reshaped("inverse", n, n);
  const int n2 = 2 * n;

  Array<double, 2> augmatrix("augmatrix", n, n2);
  const auto singular = [&] {
    platform::write_free(platform::stdout_unit, "Matrix is non - invertible");
    std::fill(inverse.begin(), inverse.end(), 0.0);
    errorflag = -1;
  };

  // Augmented matrix [A | I].
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= n2; ++j) {
      if (j <= n)
        augmatrix(i, j) = matrix(i, j);
      else
        augmatrix(i, j) = (i == j - n) ? 1.0 : 0.0;
    }
  }

  // Forward elimination to an upper triangle.
  for (int k = 1; k <= n - 1; ++k) {
    // Pivot row: the largest magnitude in column k from row k down (the first of equal ones).
    int p = k;
    for (int i = k + 1; i <= n; ++i)
      if (std::fabs(augmatrix(i, k)) > std::fabs(augmatrix(p, k))) p = i;
    if (augmatrix(p, k) == 0.0) {
      singular();
      return;
    }
    if (p != k)
      for (int j = 1; j <= n2; ++j) std::swap(augmatrix(k, j), augmatrix(p, j));
    for (int j = k + 1; j <= n; ++j) {
      const double m = augmatrix(j, k) / augmatrix(k, k);
      for (int c = k; c <= n2; ++c) augmatrix(j, c) = augmatrix(j, c) - m * augmatrix(k, c);
    }
  }

  // A zero on the diagonal of the triangle: singular.
  for (int i = 1; i <= n; ++i) {
    if (augmatrix(i, i) == 0.0) {
      singular();
      return;
    }
  }

  // Unit diagonal.
  for (int i = 1; i <= n; ++i) {
    const double m = augmatrix(i, i);
    for (int c = i; c <= n2; ++c) augmatrix(i, c) = augmatrix(i, c) / m;
  }

  // Back elimination above the diagonal, by the rows of the unit triangle from the last one up.
  // Row k + 1 is subtracted from column k + 1 on: its entries left of the diagonal are the
  // rounding residues of the forward elimination, of the size of the matrix's entries, and must
  // not reach the columns still to be eliminated.
  for (int k = n - 1; k >= 1; --k) {
    for (int i = 1; i <= k; ++i) {
      const double m = augmatrix(i, k + 1);
      for (int c = k + 1; c <= n2; ++c) augmatrix(i, c) = augmatrix(i, c) - augmatrix(k + 1, c) * m;
    }
  }

  // The inverse is the right half.
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) inverse(i, j) = augmatrix(i, j + n);
  errorflag = 0;
}

void matmult(ArrayView<const double, 2> m1, ArrayView<const double, 2> m2, ArrayView<double, 2> m1tm2) {
  std::fill(m1tm2.begin(), m1tm2.end(), 0.0);
  const auto rows = m1.extent(1);
  const auto inner = m1.extent(2);
  const auto cols = m2.extent(2);
  for (platform::index_t i = 1; i <= rows; ++i)
    for (platform::index_t j = 1; j <= cols; ++j)
      for (platform::index_t k = 1; k <= inner; ++k) m1tm2(i, j) = m1tm2(i, j) + m1(i, k) * m2(k, j);
}

}  // namespace toolbox_maths
