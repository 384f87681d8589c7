// Symmetric eigensolvers by Jacobi plane rotations, in five variants that differ in storage,
// rotation threshold, stopping test and ordering of the result.
//
// jacobi (and with it calljacobi) and hdiag diagonalise a matrix whose largest element lies
// outside [2^-256, 2^256] scaled by a power of two into [1, 2), and scale the result back (exact),
// so that s·A gives s times the eigenvalues of A for every s from 1e-300 to 1e300; inside that
// range the matrix is diagonalised as passed.
//
// Packed storage (jacobi, jacord, jacscf): the lower triangle row by row, element (i, j), j <= i,
// at position i(i-1)/2 + j, diagonal element i at i(i+1)/2. Eigenvector k is column k of the
// vector matrix and belongs to diagonal element k.
#pragma once

#include "platform/array.hpp"

namespace toolbox_maths {

// Cyclic Jacobi with a relative threshold on the packed matrix `a` of order n (n(n+1)/2
// positions). Every rotation is applied to rows 1..ld of the columns of `c` (ld rows per column);
// passed the identity, `c` returns the eigenvectors. On return the diagonal holds the eigenvalues
// in no particular order and every off-diagonal element is at most 1e-12 times the largest
// magnitude among the elements passed.
void jacobi(platform::ArrayView<double> a, platform::ArrayView<double, 2> c, int n, int ld);

// Sorts the diagonal of the packed `hh` ascending, exchanging the columns of `eigvec` (ld rows by
// n columns) in step. Only the diagonal positions of `hh` are read or written.
void jacord(platform::ArrayView<double> hh, platform::ArrayView<double, 2> eigvec, int n, int ld);

// Eigen-decomposition of the full symmetric `mat` (lower triangle of the leading n-by-n block
// read): eigenv(k) belongs to column k of `eigenvect`; iord = 0 leaves the order of the rotations,
// any other value sorts ascending.
void calljacobi(platform::ArrayView<const double, 2> mat, int n, platform::ArrayView<double> eigenv,
                platform::ArrayView<double, 2> eigenvect, int iord);

// Threshold Jacobi on the leading packed matrix of order m of `a` (declared order n), with a
// threshold that falls by the factor `scale`, itself shrinking at every lowering over the whole
// run. `b` is the vector matrix (one-dimensional, n*n positions): nrow <= 0 sets it to the identity
// of order m with m rows per column; nrow > 0 keeps it and rotates rows 1..nrow. c(1..m) receives
// the diagonal, unsorted. `fact` (> 0) scales the final threshold.
void jacscf(platform::ArrayView<double> a, platform::ArrayView<double> b, platform::ArrayView<double> c, int n,
            int m, int nrow, double fact);

// The current value of the factor that jacscf keeps between calls (0.909090909 at the start).
double jacscf_scale();

// Cyclic Jacobi with decade thresholds 0.1 .. 1e-18 on the squared elements, in units of the
// square of the largest element of the full symmetric `c` (both triangles read and updated):
// rotations end once every off-diagonal element is at most 1e-9 times that element. The diagonal receives the
// eigenvalues in ascending order, `t` the eigenvectors in columns, each with a first component that is not negative.
void hdiag(int n, platform::ArrayView<double, 2> c, platform::ArrayView<double, 2> t);

}  // namespace toolbox_maths
