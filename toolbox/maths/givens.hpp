// Givens eigensolver: the smallest eigenvalues of a real symmetric matrix, in ascending order, and
// eigenvectors for the first of them.
#pragma once

#include "platform/array.hpp"

namespace toolbox_maths {

// `h`: the packed upper triangle row by row (element (i, j), i <= j, at (i-1)n - (i-1)(i-2)/2 +
// j - i + 1), overwritten by the reduction. e(1..nroot) receives the nroot smallest eigenvalues in
// ascending order (the extent of `e` also sizes the work arrays); v((k-1)n+1 .. kn) receives the
// unit eigenvector of e(k), k = 1..nvect (none for nvect <= 0). Diagnostic records go to unit
// `iout`; after the 14th failed random start of a vector the routine says so there and returns
// with the vectors finished so far left untransformed. Every threshold (elements left out of the
// reduction below 1e-8, vanishing Sturm terms, the smallest pivot, the convergence ratio 1e-13 of
// a vector) is taken relative to the largest magnitude among the elements of `h`. A matrix whose
// largest element lies outside [2^-256, 2^256] is solved scaled by a power of two into [1, 2) and
// its eigenvalues, the diagnostics and the matrix elements left in `h` scaled back (exact).
void givens(int iout, platform::ArrayView<double> h, platform::ArrayView<double> e, platform::ArrayView<double> v,
            int n, int nroot, int nvect);

}  // namespace toolbox_maths
