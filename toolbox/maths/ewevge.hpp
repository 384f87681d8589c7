// The generalised symmetric-definite eigenproblem A x = lambda B x, and the six steps it is made
// of, each usable on its own. Matrices are stored column by column with a leading dimension
// (row count); symmetric inputs are read from their lower triangle.
//
// Cholesky factor B = L L^T as left in `b` by choles: L(j, i), j > i, at b(i, j) (the upper
// triangle holds L^T), b(i, i) = 1 / L(i, i), the strictly lower triangle still holding B.
#pragma once

#include "platform/array.hpp"

namespace toolbox_maths {

// All eigenvalues in d(1..n) and, for ivec != 0, the eigenvectors (x^T B x = 1) in the columns of
// `a`; iord = -1 ascending, 1 descending, other values the order of the QL iteration.
// ierr: 0 success; k in 1..n when the Cholesky pivot of column k is <= 0; n + l when the QL
// iteration for the l-th eigenvalue does not settle within 30 iterations. `e` is work space, and
// so is `a` for ivec = 0. An A or a B whose largest element lies outside [2^-256, 2^256] is solved
// scaled by a power of two (an even one for B) and the eigenvalues, the vectors and the factor
// left in `b` are scaled back (exact); inside that range the matrices are used as passed.
void ewevge(int na, int nb, int n, platform::ArrayView<double, 2> a, platform::ArrayView<double, 2> b,
            platform::ArrayView<double> d, platform::ArrayView<double> e, int ivec, int iord, int& ierr);

// Cholesky factorisation of `b` in place from column max(ifail, 1); ifail = 0 on success, k when
// the pivot of column k is <= 0; nothing is done when n < ifail on entry.
void choles(int n, platform::ArrayView<double, 2> b, int nb, int& ifail);

// Replaces the lower triangle of `a` by L^-1 A L^-T (L from choles in `b`); `h` is work space.
void matraf(int n, platform::ArrayView<double, 2> a, int na, platform::ArrayView<const double, 2> b, int nb,
            platform::ArrayView<double> h);

// Householder reduction of the symmetric `a` (lower triangle) to tridiagonal form: diagonal d,
// sub-diagonal e(2..n) with e(1) = 0; for ivec != 0 `a` receives the orthogonal transformation.
void tridia(int nm, int n, platform::ArrayView<double> d, platform::ArrayView<double> e,
            platform::ArrayView<double, 2> a, int ivec);

// Implicit-shift QL iteration with Newton-refined shifts on the tridiagonal (d, e) as left by
// tridia: eigenvalues in d, unordered; e is destroyed; for ivec != 0 the rotations are applied to
// the columns of `z`. ierr = l when the l-th eigenvalue does not settle within 30 iterations.
void iqldia(int nm, int n, platform::ArrayView<double> d, platform::ArrayView<double> e,
            platform::ArrayView<double, 2> z, int ivec, int& ierr);

// Solves L^T x = y for m columns (L from choles in `r`); `x` and `y` may be the same array.
void backtr(int n, int m, platform::ArrayView<const double, 2> r, int nr, platform::ArrayView<double, 2> x, int nx,
            platform::ArrayView<const double, 2> y, int ny, platform::ArrayView<double> h);

// Selection sort of d(1..n): iord = -1 ascending, 1 descending, anything else leaves it. For
// ivec != 0 the columns of `q` (rows 1..nv) follow, for ivec > 1 the entries of `aux` too.
void sortvc(int nq, int nv, int n, platform::ArrayView<double> d, platform::ArrayView<double, 2> q, int iord,
            int ivec, platform::ArrayView<double> aux);

}  // namespace toolbox_maths
