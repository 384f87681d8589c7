// The generalised symmetric-definite eigenproblem and its steps: A x = lambda B x with
// x^T B x = 1 on random problems, known spectra, the orderings, the error codes and the bounds
// failures.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "platform/array.hpp"
#include "support/stops.hpp"
#include "toolbox/maths/ewevge.hpp"

namespace {

using platform::Array;
using namespace toolbox_maths;

constexpr double pi = 3.141592653589793;

Array<double, 2> matrix(const std::vector<std::vector<double>>& rows, const char* name, int ld = 0) {
  const int n = static_cast<int>(rows.size());
  Array<double, 2> m(name, ld > 0 ? ld : n, n);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) m(i, j) = rows[i - 1][j - 1];
  return m;
}

std::vector<std::vector<double>> identity(int n) {
  std::vector<std::vector<double>> b(n, std::vector<double>(n, 0.0));
  for (int k = 0; k < n; ++k) b[k][k] = 1.0;
  return b;
}

// A 1 by 1 problem traced by hand: 6 x = lambda 4 x gives lambda = 6 / 4 = 1.5, and the vector
// scaled to x^T B x = 1 is 1 / sqrt(4) = 0.5, because 0.5 * 4 * 0.5 = 1.
TEST(Ewevge, OrderOne) {
  Array<double, 2> a = matrix({{6.0}}, "a");
  Array<double, 2> b = matrix({{4.0}}, "b");
  Array<double> d("d", 1);
  Array<double> e("e", 1);
  int ierr = -1;
  // The arguments are the leading dimensions of a and b, the order, the matrices, the value and
  // work arrays, the vector flag (1 wherever vectors are checked) and the ordering code; the
  // vectors come back in a.
  ewevge(1, 1, 1, a, b, d, e, 1, -1, ierr);
  EXPECT_EQ(ierr, 0);
  EXPECT_DOUBLE_EQ(d(1), 1.5);
  EXPECT_DOUBLE_EQ(a(1, 1), 0.5);
}

// A = diag(2, 1) with B = I: the ordering code alone decides which value comes first and so which
// unit vector fills column 1.
TEST(Ewevge, OrderingOfADiagonalProblem) {
  struct Case {
    int iord;
    double d1, d2;
    int first_vector_row;  // where column 1 of the vectors has its non-zero component
  };
  // With -1 the values rise, so d(1) = 1 and its vector is e2 (row 2); with 1 they fall, so d(1) =
  // 2 and its vector is e1; 0 gives the same result as 1 on this problem.
  for (const Case c : {Case{-1, 1.0, 2.0, 2}, Case{1, 2.0, 1.0, 1}, Case{0, 2.0, 1.0, 1}}) {
    Array<double, 2> a = matrix({{2.0, 0.0}, {0.0, 1.0}}, "a");
    Array<double, 2> b = matrix(identity(2), "b");
    Array<double> d("d", 2);
    Array<double> e("e", 2);
    int ierr = -1;
    ewevge(2, 2, 2, a, b, d, e, 1, c.iord, ierr);
    EXPECT_EQ(ierr, 0);
    EXPECT_EQ(d(1), c.d1) << "iord " << c.iord;
    EXPECT_EQ(d(2), c.d2) << "iord " << c.iord;
    // The absolute value is taken because an eigenvector may come back with either sign; 3 - row
    // picks the other row of a 2 by 2 problem, which must be exactly zero.
    EXPECT_EQ(std::fabs(a(c.first_vector_row, 1)), 1.0) << "iord " << c.iord;
    EXPECT_EQ(a(3 - c.first_vector_row, 1), 0.0) << "iord " << c.iord;
  }
}

TEST(Ewevge, SecondDifferenceMatrixHasItsKnownSpectrum) {
  // tridiag(-1, 2, -1): eigenvalues 2 - 2 cos(k pi / (n + 1)); only the lower triangle is read
  for (int n : {2, 3, 10, 40}) {
    // The known eigenvalues make an exact reference; n = 40 exercises many QL sweeps.
    std::vector<std::vector<double>> rows(n, std::vector<double>(n, 0.0));
    for (int i = 0; i < n; ++i) {
      rows[i][i] = 2.0;
      if (i > 0) rows[i][i - 1] = -1.0;
      // The upper triangle holds 99 as a sentinel: if the solver read it, the matrix would stop
      // being the second-difference matrix and the spectrum check would fail.
      if (i > 0) rows[i - 1][i] = 99.0;  // never read
    }
    Array<double, 2> a = matrix(rows, "a");
    Array<double, 2> b = matrix(identity(n), "b");
    Array<double> d("d", n);
    Array<double> e("e", n);
    int ierr = -1;
    // The vector flag is 0 because only values are checked; ordering -1 puts them in ascending
    // order, which is the order of 2 - 2 cos(k pi / (n + 1)) for k = 1..n. For n = 2 these are 1
    // and 3.
    ewevge(n, n, n, a, b, d, e, 0, -1, ierr);
    EXPECT_EQ(ierr, 0);
    for (int k = 1; k <= n; ++k) EXPECT_NEAR(d(k), 2.0 - 2.0 * std::cos(k * pi / (n + 1)), 1e-13) << "n " << n;
  }
}

TEST(Ewevge, SolvesRandomGeneralisedProblemsWithBNormalisedVectors) {
  // A fixed seed keeps the 20 problems the same on every run.
  std::mt19937 gen(99);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  for (int n = 1; n <= 20; ++n) {
    // A symmetric, B = M M^T + n I positive definite; leading dimensions larger than n
    std::vector<std::vector<double>> a0(n, std::vector<double>(n)), m(n, std::vector<double>(n)),
        b0(n, std::vector<double>(n, 0.0));
    for (int i = 0; i < n; ++i)
      for (int j = 0; j <= i; ++j) a0[i][j] = a0[j][i] = u(gen);
    for (auto& row : m)
      for (double& x : row) x = u(gen);
    // M M^T is positive semi-definite, and adding n to the diagonal makes B positive definite, so
    // the Cholesky step cannot fail on these problems.
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) {
        for (int k = 0; k < n; ++k) b0[i][j] += m[i][k] * m[j][k];
        if (i == j) b0[i][j] += n;
      }
    // Leading dimensions of n + 2 for a and n + 1 for b differ from n and from each other, so a
    // solver that indexed with the wrong stride would fail.
    Array<double, 2> a = matrix(a0, "a", n + 2);
    Array<double, 2> b = matrix(b0, "b", n + 1);
    Array<double> d("d", n);
    Array<double> e("e", n);
    int ierr = -1;
    // Ordering 1 asks for descending values, which the loop below checks pairwise.
    ewevge(n + 2, n + 1, n, a, b, d, e, 1, 1, ierr);
    // ASSERT ends the whole test on the first failure, because the checks below would read vectors
    // that were never produced.
    ASSERT_EQ(ierr, 0);
    for (int k = 1; k <= n; ++k) {
      if (k > 1) {
        EXPECT_GE(d(k - 1), d(k)) << "descending, n " << n;
      }
      // The residual uses the copies a0 and b0, because a now holds the vectors and b has been
      // overwritten by the factor.
      for (int i = 0; i < n; ++i) {
        double ax = 0.0, bx = 0.0;
        for (int j = 0; j < n; ++j) {
          ax += a0[i][j] * a(j + 1, k);
          bx += b0[i][j] * a(j + 1, k);
        }
        EXPECT_NEAR(ax, d(k) * bx, 1e-12) << "n " << n << " vector " << k;
      }
      // Only l <= k is checked, which covers each pair once plus the diagonal: x_k^T B x_l is 1 on
      // the diagonal and 0 off it.
      for (int l = 1; l <= k; ++l) {
        double xbx = 0.0;
        for (int i = 0; i < n; ++i)
          for (int j = 0; j < n; ++j) xbx += a(i + 1, k) * b0[i][j] * a(j + 1, l);
        EXPECT_NEAR(xbx, k == l ? 1.0 : 0.0, 1e-12) << "n " << n << " vectors " << k << ", " << l;
      }
    }
  }
}

TEST(Ewevge, ReportsANonPositivePivotOfB) {
  // The Cholesky factor of B has L11 = 1 and L21 = 1, so the second pivot is b22 - 1: 0 for b22 =
  // 1 and -0.5 for b22 = 0.5; both are reported as ierr = 2, the failing column.
  for (double b22 : {1.0, 0.5}) {  // pivot of column 2: b22 - 1 = 0, then negative
    Array<double, 2> a = matrix({{1.0, 2.0}, {2.0, 3.0}}, "a");
    Array<double, 2> b = matrix({{1.0, 1.0}, {1.0, b22}}, "b");
    Array<double> d("d", 2);
    Array<double> e("e", 2);
    // Sentinel values show that the value and work arrays are left unwritten when the
    // factorisation fails.
    d.fill(7.0);
    e.fill(8.0);
    int ierr = -1;
    ewevge(2, 2, 2, a, b, d, e, 1, -1, ierr);
    EXPECT_EQ(ierr, 2);
    // Both off-diagonal elements of A keep their input value 2, so A has not yet been transformed
    // when the failure is reported.
    EXPECT_EQ(a(2, 1), 2.0);
    EXPECT_EQ(a(1, 2), 2.0);
    EXPECT_EQ(d(1), 7.0);
    EXPECT_EQ(e(2), 8.0);
  }
}

TEST(Ewevge, ReportsAQlIterationThatDoesNotSettle) {
  // A value that is not a number never passes the splitting test: 30 iterations for root 1
  Array<double, 2> a = matrix({{1.0, 0.0, 0.0}, {std::nan(""), 2.0, 0.0}, {0.0, 0.5, 3.0}}, "a");
  Array<double, 2> b = matrix(identity(3), "b");
  Array<double> d("d", 3);
  Array<double> e("e", 3);
  int ierr = -1;
  ewevge(3, 3, 3, a, b, d, e, 1, -1, ierr);
  // The expected code is written as the order 3 plus 1, the root named in the comment above, which
  // keeps it apart from the column codes 1..n of a Cholesky failure.
  EXPECT_EQ(ierr, 3 + 1);

  Array<double> dd("d", 2);
  Array<double> ee("e", 2);
  dd(1) = 1.0, dd(2) = 2.0, ee(2) = std::numeric_limits<double>::quiet_NaN();
  Array<double, 2> z("z", 2, 2);
  // Called directly on an order 2 tridiagonal problem, the QL routine reports just the root index
  // 1, without the order added.
  iqldia(2, 2, dd, ee, z, 0, ierr);
  EXPECT_EQ(ierr, 1);
}

TEST(Ewevge, StopsOnBadOrdersAndLeadingDimensions) {
  Array<double, 2> a("a", 3, 3);
  Array<double, 2> b = matrix(identity(3), "b");
  Array<double> d("d", 3);
  Array<double> e("e", 3);
  int ierr = -1;
  // A leading dimension of 2 for a 3 by 3 problem stops as a bounds failure on 'a', with the
  // leading dimension as the upper bound.
  EXPECT_STOP(ewevge(2, 3, 3, a, b, d, e, 1, -1, ierr), 2, "array 'a' above upper bound of 2");
  // Order 0 does not return quietly here: the stop names array 'e' with an upper bound of 0.
  EXPECT_STOP(ewevge(3, 3, 0, a, b, d, e, 1, -1, ierr), 2, "array 'e' above upper bound of 0");
  Array<double, 2> z("z", 3, 3);
  EXPECT_STOP(tridia(3, 0, d, e, a, 1), 2, "array 'e'");
  EXPECT_STOP(iqldia(3, 0, d, e, z, 1, ierr), 2, "array 'e'");
  Array<double> aux("aux", 3);
  // Descending values force the ascending sort to swap columns, so the column array is indexed and
  // its too large row count is caught.
  d(1) = 3.0, d(2) = 2.0, d(3) = 1.0;
  EXPECT_STOP(sortvc(3, 4, 3, d, a, -1, 1, aux), 2, "array 'q' above upper bound of 3");
}

TEST(Choles, FactorisesInPlaceAndResumesFromAColumn) {
  // A symmetric positive definite matrix, so the factorisation succeeds and ifail comes back 0.
  const std::vector<std::vector<double>> b0 = {{4.0, 2.0, 2.0}, {2.0, 5.0, 3.0}, {2.0, 3.0, 6.0}};
  Array<double, 2> full = matrix(b0, "b");
  int ifail = 0;
  // ifail = 0 on entry factorises every column.
  choles(3, full, 3, ifail);
  EXPECT_EQ(ifail, 0);
  // L L^T = B, with L(j, i) at b(i, j) and 1 / L(i, i) on the diagonal; the lower triangle keeps B
  auto l = [&](int j, int i) { return j == i ? 1.0 / full(i, i) : (j > i ? full(i, j) : 0.0); };
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) {
      double s = 0.0;
      // The sum over k of L(i, k) L(j, k) is element (i, j) of L L^T, which must reproduce B.
      for (int k = 1; k <= 3; ++k) s += l(i, k) * l(j, k);
      EXPECT_NEAR(s, b0[i - 1][j - 1], 1e-14);
      // The strict lower triangle must still hold B exactly, because the factor lives only on and
      // above the diagonal.
      if (i > j) {
        EXPECT_EQ(full(i, j), b0[i - 1][j - 1]);
      }
    }

  // Columns 1 and 2 already factorised: ifail = 3 completes column 3 alone
  Array<double, 2> part = matrix(b0, "b");
  // The diagonal and upper entries that the full run produced are copied in, including those in
  // column 3, so whatever the resumed run recomputes must match them to the bit.
  part(1, 1) = full(1, 1), part(2, 2) = full(2, 2);
  part(1, 2) = full(1, 2), part(1, 3) = full(1, 3), part(2, 3) = full(2, 3);
  ifail = 3;
  choles(3, part, 3, ifail);
  EXPECT_EQ(ifail, 0);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) EXPECT_EQ(part(i, j), full(i, j));

  // ifail above n: nothing happens
  Array<double, 2> untouched = matrix(b0, "b");
  // A starting column beyond the order leaves b unchanged and ifail as given.
  ifail = 4;
  choles(3, untouched, 3, ifail);
  EXPECT_EQ(ifail, 4);
  EXPECT_EQ(untouched(1, 1), 4.0);

  // Order 0: ifail = 0
  ifail = -5;
  // Order 0 sets ifail to 0 whatever its input value.
  choles(0, untouched, 3, ifail);
  EXPECT_EQ(ifail, 0);
}

TEST(Matraf, ScalesByADiagonalFactor) {
  // B = diag(4, 9): L^-1 A L^-T has elements a(i, j) / (sqrt b(i) sqrt b(j))
  Array<double, 2> a = matrix({{8.0, 0.0}, {6.0, 18.0}}, "a");
  Array<double, 2> b = matrix({{4.0, 0.0}, {0.0, 9.0}}, "b");
  int ifail = 0;
  // The transformation reads b in the factorised form, so choles must run first; h is a work array
  // of length n.
  choles(2, b, 2, ifail);
  Array<double> h("h", 2);
  matraf(2, a, 2, b, 2, h);
  // Traced: 8 / (2 * 2) = 2, 6 / (2 * 3) = 1, 18 / (3 * 3) = 2; only the lower triangle of a is
  // checked.
  EXPECT_DOUBLE_EQ(a(1, 1), 2.0);
  EXPECT_DOUBLE_EQ(a(2, 1), 1.0);
  EXPECT_DOUBLE_EQ(a(2, 2), 2.0);
}

TEST(Backtr, SolvesWithTheTransposedFactorInPlaceOrNot) {
  const std::vector<std::vector<double>> b0 = {{4.0, 2.0, 2.0}, {2.0, 5.0, 3.0}, {2.0, 3.0, 6.0}};
  Array<double, 2> r = matrix(b0, "r");
  int ifail = 0;
  choles(3, r, 3, ifail);
  Array<double, 2> y("y", 3, 2);
  y(1, 1) = 1.0, y(2, 1) = -2.0, y(3, 1) = 0.5, y(1, 2) = 3.0, y(2, 2) = 0.0, y(3, 2) = 1.0;
  Array<double, 2> x("x", 3, 2);
  Array<double> h("h", 3);
  // Arguments: order, number of right-hand columns, the factor and its leading dimension, x and
  // its leading dimension, y and its leading dimension, and a work array of length n.
  backtr(3, 2, r, 3, x, 3, y, 3, h);
  // L^T x = y
  for (int j = 1; j <= 2; ++j)
    for (int i = 1; i <= 3; ++i) {
      // r(i, i) holds 1 / L(i, i), so dividing by it gives L(i, i) x(i); r(i, k) for k > i holds
      // L(k, i), the element (i, k) of L^T.
      double s = x(i, j) / r(i, i);
      for (int k = i + 1; k <= 3; ++k) s += r(i, k) * x(k, j);
      EXPECT_NEAR(s, y(i, j), 1e-14);
    }
  // With x and y the same array the solve works in place and must give the same bits as the
  // separate solve.
  backtr(3, 2, r, 3, y, 3, y, 3, h);
  for (int j = 1; j <= 2; ++j)
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(y(i, j), x(i, j));
}

TEST(Sortvc, OrdersValuesWithColumnsAndCompanions) {
  struct Case {
    int iord, ivec;
    std::vector<double> d;     // after
    std::vector<int> columns;  // original column at each position, 0: columns not moved
    std::vector<double> aux;   // after
  };
  // From d = 3, 2, 1, 2: ascending gives 1 (column 3), 2 (column 2), 2 (column 4), 3 (column 1),
  // so equal values keep their input order. The vector flag 1 moves the columns but not aux, 2
  // moves both, and 0 moves neither. An ordering code of 0 leaves d as it was.
  const Case cases[] = {
      {-1, 1, {1.0, 2.0, 2.0, 3.0}, {3, 2, 4, 1}, {10, 20, 30, 40}},
      {1, 2, {3.0, 2.0, 2.0, 1.0}, {1, 2, 4, 3}, {10, 20, 40, 30}},
      {1, 0, {3.0, 2.0, 2.0, 1.0}, {0, 0, 0, 0}, {10, 20, 30, 40}},
      {0, 2, {3.0, 2.0, 1.0, 2.0}, {0, 0, 0, 0}, {10, 20, 30, 40}},  // neither -1 nor 1
  };
  for (const Case& c : cases) {
    Array<double> d("d", 4);
    d(1) = 3.0, d(2) = 2.0, d(3) = 1.0, d(4) = 2.0;
    Array<double, 2> q("q", 2, 4);
    // Both rows of column j hold j, so after the sort each position shows which input column
    // landed there.
    for (int j = 1; j <= 4; ++j) q(1, j) = q(2, j) = j;
    Array<double> aux("aux", 4);
    for (int j = 1; j <= 4; ++j) aux(j) = 10.0 * j;
    sortvc(2, 2, 4, d, q, c.iord, c.ivec, aux);
    for (int j = 1; j <= 4; ++j) {
      EXPECT_EQ(d(j), c.d[j - 1]) << "iord " << c.iord << " ivec " << c.ivec;
      // A zero in the expected columns means the column did not move, so position j must still
      // hold j.
      const double col = c.columns[j - 1] == 0 ? j : c.columns[j - 1];
      EXPECT_EQ(q(1, j), col);
      EXPECT_EQ(q(2, j), col);
      EXPECT_EQ(aux(j), c.aux[j - 1]);
    }
  }
}

}  // namespace
