// Matrix utilities: unpacking a vector into a square matrix, packing a lower triangle, the inverse
// by Gauss-Jordan elimination with partial pivoting, and the matrix product. Matrices are stored by
// columns.
#pragma once

#include "platform/array.hpp"

namespace toolbox_maths {

// vect(i, j) = gvec((j - 1)·n + i), i, j = 1..n: the first n entries fill column 1, and so on.
void tab1d_2_vct(int n, platform::ArrayView<const double> gvec, platform::ArrayView<double, 2> vect);

// v1 = mr(1..n, 1), mr(2..n, 2), ..., mr(n, n): the lower triangle column by column (for a
// symmetric matrix, the upper triangle row by row), n(n + 1)/2 entries.
void mr_to_v1rsup(platform::ArrayView<const double, 2> mr, platform::ArrayView<double> v1, int n);

// The inverse of the n-by-n `matrix` with errorflag = 0, by elimination with row exchanges (the
// largest pivot of each column); a matrix found singular (a column left without a non-zero pivot
// candidate, or a zero last pivot) writes "Matrix is non - invertible", zeroes `inverse` and sets
// errorflag = -1. Nearly singular matrices are inverted without warning.
void findinv(platform::ArrayView<const double, 2> matrix, platform::ArrayView<double, 2> inverse, int n,
             int& errorflag);

// m1tm2 = m1·m2 over the rows of m1, the columns of m2 and the columns of m1; m1tm2 is cleared
// first, so rows and columns of it beyond the product stay 0.
void matmult(platform::ArrayView<const double, 2> m1, platform::ArrayView<const double, 2> m2,
             platform::ArrayView<double, 2> m1tm2);

}  // namespace toolbox_maths
