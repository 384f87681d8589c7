// Jacobi-type eigensolvers: the documented small cases (45-degree rotations, untouched matrices,
// ties, signs), the state kept by jacscf, and the bounds failures. Agreement with the other
// solvers on random matrices is in test_eigen_agreement.cpp.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/array.hpp"
#include "support/stops.hpp"
#include "toolbox/maths/jacobi.hpp"

namespace {

using platform::Array;
using namespace toolbox_maths;

constexpr double half_root = 0.7071067811865476;  // sqrt(1/2)

Array<double, 2> identity(int n, const char* name = "c") {
  Array<double, 2> c(name, n, n);
  for (int k = 1; k <= n; ++k) c(k, k) = 1.0;
  return c;
}

TEST(Jacobi, RotatesTheEqualDiagonalPairBy45Degrees) {
  Array<double> a("a", 3);
  a(1) = 2.0, a(2) = 1.0, a(3) = 2.0;
  Array<double, 2> c = identity(2);
  jacobi(a, c, 2, 2);
  EXPECT_NEAR(a(1), 1.0, 1e-15);
  EXPECT_NEAR(a(3), 3.0, 1e-15);
  EXPECT_EQ(a(2), 0.0);
  EXPECT_NEAR(c(1, 1), half_root, 1e-15);
  EXPECT_NEAR(c(2, 1), -half_root, 1e-15);
  EXPECT_NEAR(c(1, 2), half_root, 1e-15);
  EXPECT_NEAR(c(2, 2), half_root, 1e-15);
}

TEST(Jacobi, LeavesANearlyDiagonalMatrixAndOrderOneAlone) {
  // Off-diagonal elements of at most 1e-12 times the largest element (3): already converged, at
  // every scale
  for (double s : {1e-13, 1e-6, 1.0, 1e12}) {
    Array<double> a("a", 6);
    const double packed[] = {3.0 * s, 2e-12 * s, 1.0 * s, -1e-12 * s, 1e-12 * s, 2.0 * s};
    std::copy(std::begin(packed), std::end(packed), a.begin());
    Array<double, 2> c = identity(3);
    jacobi(a, c, 3, 3);
    for (int k = 1; k <= 6; ++k) EXPECT_EQ(a(k), packed[k - 1]) << s;
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) EXPECT_EQ(c(i, j), i == j ? 1.0 : 0.0) << s;

    // A slightly larger element is rotated away
    a(2) = 4e-12 * s;
    jacobi(a, c, 3, 3);
    EXPECT_LT(std::fabs(a(2)), 1e-20 * s) << s;
  }

  Array<double> one("a", 1);
  one(1) = 5.0;
  Array<double, 2> c1 = identity(1);
  jacobi(one, c1, 1, 1);
  EXPECT_EQ(one(1), 5.0);
  EXPECT_EQ(c1(1, 1), 1.0);
}

TEST(Jacobi, RotatesTheLdRowsOfTheVectorMatrix) {
  // Order 2 with a vector matrix of 3 rows: row 3 is combined like the others
  Array<double> a("a", 3);
  a(1) = 2.0, a(2) = 1.0, a(3) = 2.0;
  Array<double, 2> c = identity(3);
  c(3, 1) = 5.0, c(3, 2) = 7.0;
  jacobi(a, c, 2, 3);
  EXPECT_NEAR(c(3, 1), -std::sqrt(2.0), 1e-14);
  EXPECT_NEAR(c(3, 2), 6.0 * std::sqrt(2.0), 1e-14);
  EXPECT_EQ(c(3, 3), 1.0);
  EXPECT_EQ(c(1, 3), 0.0);
}

TEST(Jacord, SortsTheDiagonalWithTheColumnsKeepingTheFirstOfEqualValues) {
  struct Case {
    double diagonal[3];
    double sorted[3];
    int columns[3];  // original column found at each position afterwards
  };
  const Case cases[] = {
      {{3.0, 1.0, 1.0}, {1.0, 1.0, 3.0}, {2, 3, 1}},
      {{1.0, 2.0, 1.0}, {1.0, 1.0, 2.0}, {1, 3, 2}},  // the first 1 stays in place
      {{2.0, 2.0, 1.0}, {1.0, 2.0, 2.0}, {3, 2, 1}},  // not stable: the two 2s change order
      {{1.0, 2.0, 3.0}, {1.0, 2.0, 3.0}, {1, 2, 3}},
  };
  for (const Case& c : cases) {
    Array<double> hh("hh", 6);
    hh(1) = c.diagonal[0], hh(3) = c.diagonal[1], hh(6) = c.diagonal[2];
    hh(2) = 7.0, hh(4) = 8.0, hh(5) = 9.0;  // off-diagonal positions are not touched
    Array<double, 2> v("eigvec", 3, 3);
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) v(i, j) = 10 * j + i;
    jacord(hh, v, 3, 3);
    EXPECT_EQ(hh(1), c.sorted[0]);
    EXPECT_EQ(hh(3), c.sorted[1]);
    EXPECT_EQ(hh(6), c.sorted[2]);
    EXPECT_EQ(hh(2), 7.0);
    EXPECT_EQ(hh(4), 8.0);
    EXPECT_EQ(hh(5), 9.0);
    for (int j = 1; j <= 3; ++j)
      for (int i = 1; i <= 3; ++i) EXPECT_EQ(v(i, j), 10 * c.columns[j - 1] + i);
  }
}

TEST(Calljacobi, OrderOneAndTheTwoOrders) {
  Array<double, 2> mat("mat", 1, 1);
  mat(1, 1) = -4.5;
  Array<double> ev("eigenv", 1);
  Array<double, 2> vec("eigenvect", 1, 1);
  calljacobi(mat, 1, ev, vec, 0);
  EXPECT_EQ(ev(1), -4.5);
  EXPECT_EQ(vec(1, 1), 1.0);

  // Diagonal (3, 1, 2) with negligible off-diagonal elements: no rotation, so iord = 0 keeps
  // the diagonal order; the upper triangle is never read
  Array<double, 2> m3("mat", 3, 3);
  m3(1, 1) = 3.0, m3(2, 2) = 1.0, m3(3, 3) = 2.0;
  m3(2, 1) = 1e-13;
  m3(1, 2) = 99.0, m3(1, 3) = -99.0, m3(2, 3) = 42.0;
  Array<double> e3("eigenv", 3);
  Array<double, 2> v3("eigenvect", 3, 3);
  calljacobi(m3, 3, e3, v3, 0);
  EXPECT_EQ(e3(1), 3.0);
  EXPECT_EQ(e3(2), 1.0);
  EXPECT_EQ(e3(3), 2.0);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) EXPECT_EQ(v3(i, j), i == j ? 1.0 : 0.0);

  calljacobi(m3, 3, e3, v3, 1);
  EXPECT_EQ(e3(1), 1.0);
  EXPECT_EQ(e3(2), 2.0);
  EXPECT_EQ(e3(3), 3.0);
  EXPECT_EQ(v3(2, 1), 1.0);
  EXPECT_EQ(v3(3, 2), 1.0);
  EXPECT_EQ(v3(1, 3), 1.0);
}

TEST(Calljacobi, UsesTheLeadingBlockOfLargerArrays) {
  Array<double, 2> mat("mat", 4, 4);
  mat(1, 1) = 2.0, mat(2, 1) = 1.0, mat(2, 2) = 2.0;
  mat(3, 3) = 100.0, mat(4, 4) = 100.0;
  Array<double> ev("eigenv", 4);
  Array<double, 2> vec("eigenvect", 4, 4);
  calljacobi(mat, 2, ev, vec, 1);
  EXPECT_NEAR(ev(1), 1.0, 1e-15);
  EXPECT_NEAR(ev(2), 3.0, 1e-15);
  EXPECT_EQ(ev(3), 0.0);
  EXPECT_EQ(vec(3, 1), 0.0);
  EXPECT_EQ(vec(1, 3), 0.0);
}

TEST(Calljacobi, StopsWhenAnArrayIsSmallerThanTheOrder) {
  Array<double, 2> mat("mat", 3, 3);
  Array<double> ev("eigenv", 3);
  Array<double, 2> vec("eigenvect", 3, 3);
  Array<double, 2> thin("mat", 3, 2);
  Array<double> short_ev("eigenv", 2);
  Array<double, 2> short_vec("eigenvect", 2, 3);
  EXPECT_STOP(calljacobi(thin, 3, ev, vec, 0), 2, "array 'mat' above upper bound of 2");
  EXPECT_STOP(calljacobi(mat, 3, short_ev, vec, 0), 2, "array 'eigenv' above upper bound of 2");
  EXPECT_STOP(calljacobi(mat, 3, ev, short_vec, 0), 2, "array 'eigenvect' above upper bound of 2");
}

TEST(Jacscf, LowersTheThresholdUntilThePairRotates) {
  Array<double> a("a", 3);
  a(1) = 2.0, a(2) = 1.0, a(3) = 2.0;
  Array<double> b("b", 4);
  b(2) = 5.0;  // overwritten by the identity
  Array<double> c("c", 2);
  const double before = jacscf_scale();
  jacscf(a, b, c, 2, 2, 0, 1e-6);
  EXPECT_NEAR(c(1), 1.0, 1e-15);
  EXPECT_NEAR(c(2), 3.0, 1e-15);
  EXPECT_NEAR(b(1), half_root, 1e-15);
  EXPECT_NEAR(b(2), -half_root, 1e-15);
  EXPECT_NEAR(b(3), half_root, 1e-15);
  EXPECT_NEAR(b(4), half_root, 1e-15);

  // mu = 1 and |x| = 1 is not above it: at least one lowering took place, each shrinking the
  // kept factor by 0.95238095
  const double after = jacscf_scale();
  EXPECT_LT(after, before);
  const double lowerings = std::log(after / before) / std::log(0.95238095);
  EXPECT_NEAR(lowerings, std::round(lowerings), 1e-6);
  EXPECT_GE(std::round(lowerings), 1.0);

  // The next call starts from the smaller factor
  a(1) = 2.0, a(2) = 1.0, a(3) = 2.0;
  jacscf(a, b, c, 2, 2, 0, 1e-6);
  EXPECT_LT(jacscf_scale(), after);
}

TEST(Jacscf, OrderOneAndTheCallersVectors) {
  Array<double> a("a", 3);
  a(1) = 7.0;
  Array<double> b("b", 4);
  Array<double> c("c", 2);
  jacscf(a, b, c, 2, 1, 0, 1e-6);
  EXPECT_EQ(c(1), 7.0);
  EXPECT_EQ(b(1), 1.0);

  // nrow > 0: the caller's vectors (here a 3-row matrix Q, 3 rows per column) are rotated
  Array<double> a2("a", 6);
  a2(1) = 2.0, a2(2) = 1.0, a2(3) = 2.0;
  Array<double> q("b", 9);
  const double rows[] = {1.0, 2.0, 3.0, 4.0, 5.0, 6.0};
  std::copy(std::begin(rows), std::end(rows), q.begin());
  Array<double> c2("c", 3);
  jacscf(a2, q, c2, 3, 2, 3, 1e-6);
  // Column 1 = (col1 - col2)/sqrt2, column 2 = (col1 + col2)/sqrt2
  for (int r = 1; r <= 3; ++r) {
    EXPECT_NEAR(q(r), (rows[r - 1] - rows[r + 2]) * half_root, 1e-14);
    EXPECT_NEAR(q(3 + r), (rows[r - 1] + rows[r + 2]) * half_root, 1e-14);
  }
}

TEST(Jacscf, EndsWithoutAPositiveFactor) {
  // fact <= 0 puts the floor at or below 0, where the threshold never settles: the passes end
  // once it cannot fall further and a pass rotates nothing
  const double packed[] = {4.0, 1.0, 3.0, 0.5, -2.0, 1.0};
  Array<double, 2> full("mat", 3, 3);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= i; ++j) full(i, j) = packed[i * (i - 1) / 2 + j - 1];
  Array<double> ev("eigenv", 3);
  Array<double, 2> vec("eigenvect", 3, 3);
  calljacobi(full, 3, ev, vec, 1);
  for (double fact : {0.0, -1.0}) {
    Array<double> a("a", 6);
    std::copy(std::begin(packed), std::end(packed), a.begin());
    Array<double> b("b", 9);
    Array<double> c("c", 3);
    jacscf(a, b, c, 3, 3, 0, fact);
    std::sort(c.begin(), c.end());
    for (int k = 1; k <= 3; ++k) EXPECT_NEAR(c(k), ev(k), 1e-12) << "fact " << fact;
  }
  // A value that is not a number ends the passes too (whatever the result)
  Array<double> a("a", 3);
  a(1) = 1.0, a(2) = std::nan(""), a(3) = 2.0;
  Array<double> b("b", 4);
  Array<double> c("c", 2);
  jacscf(a, b, c, 2, 2, 0, 1e-6);
}

TEST(Jacscf, StopsWhenTheOrderExceedsTheDeclaredOne) {
  Array<double> a("a", 6);
  a(1) = 1.0, a(2) = 0.5, a(3) = 2.0, a(4) = 0.5, a(5) = 0.5, a(6) = 3.0;
  Array<double> b("b", 9);
  Array<double> c("c", 3);
  EXPECT_STOP(jacscf(a, b, c, 2, 3, 0, 1e-6), 2, "array 'b' above upper bound of 4");
  EXPECT_STOP(jacscf(a, b, c, 2, 3, 1, 1e-6), 2, "array 'a' above upper bound of 3");
  // nrow * m beyond n * n
  a(1) = 2.0, a(2) = 1.0, a(3) = 2.0;
  EXPECT_STOP(jacscf(a, b, c, 2, 2, 3, 1e-6), 2, "array 'b' above upper bound of 4");
}

TEST(Hdiag, RotatesTheEqualDiagonalPairExactly) {
  Array<double, 2> c("c", 2, 2);
  c(1, 1) = 2.0, c(2, 2) = 2.0, c(1, 2) = 1.0, c(2, 1) = 1.0;
  Array<double, 2> t("t", 2, 2);
  hdiag(2, c, t);
  EXPECT_EQ(c(1, 1), 1.0);
  EXPECT_EQ(c(2, 2), 3.0);
  EXPECT_EQ(c(1, 2), 0.0);
  EXPECT_EQ(c(2, 1), 0.0);
  EXPECT_EQ(t(1, 1), half_root);
  EXPECT_EQ(t(2, 1), -half_root);
  EXPECT_EQ(t(1, 2), half_root);
  EXPECT_EQ(t(2, 2), half_root);
}

TEST(Hdiag, OnlySortsANearlyDiagonalMatrix) {
  Array<double, 2> c("c", 3, 3);
  c(1, 1) = 3.0, c(2, 2) = 1.0, c(3, 3) = 2.0;
  c(1, 2) = c(2, 1) = 1e-9;
  c(2, 3) = c(3, 2) = -1e-9;
  Array<double, 2> t("t", 3, 3);
  hdiag(3, c, t);
  EXPECT_EQ(c(1, 1), 1.0);
  EXPECT_EQ(c(2, 2), 2.0);
  EXPECT_EQ(c(3, 3), 3.0);
  EXPECT_EQ(c(1, 2), 1e-9);  // off-diagonal elements stay where they were
  // The identity, its columns sorted with the diagonal
  EXPECT_EQ(t(2, 1), 1.0);
  EXPECT_EQ(t(3, 2), 1.0);
  EXPECT_EQ(t(1, 3), 1.0);
  EXPECT_EQ(t(1, 1) + t(3, 1) + t(1, 2) + t(2, 2) + t(2, 3) + t(3, 3), 0.0);
}

TEST(Hdiag, KeepsTiesInOrderAndSignsOfColumnsStartingWithZero) {
  // Eigenvalue 1 twice: e1 and (0, 1, -1)/sqrt2 from the 45-degree block; 3 last
  Array<double, 2> c("c", 3, 3);
  c(1, 1) = 1.0, c(2, 2) = 2.0, c(3, 3) = 2.0, c(2, 3) = c(3, 2) = 1.0;
  Array<double, 2> t("t", 3, 3);
  hdiag(3, c, t);
  EXPECT_EQ(c(1, 1), 1.0);
  EXPECT_EQ(c(2, 2), 1.0);
  EXPECT_EQ(c(3, 3), 3.0);
  EXPECT_EQ(t(1, 1), 1.0);
  EXPECT_EQ(t(1, 2), 0.0);
  EXPECT_FALSE(std::signbit(t(1, 2)));
  EXPECT_EQ(t(2, 2), half_root);
  EXPECT_EQ(t(3, 2), -half_root);
}

TEST(Hdiag, MakesFirstComponentsNonNegative) {
  // [[3, 1], [1, 1]]: the vector of the smaller eigenvalue comes out of the rotation with a
  // negative first component and is negated
  Array<double, 2> c("c", 2, 2);
  c(1, 1) = 3.0, c(2, 2) = 1.0, c(1, 2) = c(2, 1) = 1.0;
  Array<double, 2> t("t", 2, 2);
  hdiag(2, c, t);
  EXPECT_NEAR(c(1, 1), 2.0 - std::sqrt(2.0), 1e-15);
  EXPECT_NEAR(c(2, 2), 2.0 + std::sqrt(2.0), 1e-15);
  EXPECT_GT(t(1, 1), 0.0);
  EXPECT_GT(t(1, 2), 0.0);
  EXPECT_LT(t(2, 1), 0.0);
  // A v = lambda v for both columns
  const double a[2][2] = {{3.0, 1.0}, {1.0, 1.0}};
  for (int k = 1; k <= 2; ++k)
    for (int r = 1; r <= 2; ++r)
      EXPECT_NEAR(a[r - 1][0] * t(1, k) + a[r - 1][1] * t(2, k), c(k, k) * t(r, k), 1e-14);
}

TEST(Hdiag, OrderOne) {
  Array<double, 2> c("c", 1, 1);
  c(1, 1) = -2.0;
  Array<double, 2> t("t", 1, 1);
  t(1, 1) = 9.0;
  hdiag(1, c, t);
  EXPECT_EQ(c(1, 1), -2.0);
  EXPECT_EQ(t(1, 1), 1.0);
}

TEST(Hdiag, StopsWhenAnArrayIsSmallerThanTheOrder) {
  Array<double, 2> c("c", 3, 3);
  Array<double, 2> t("t", 3, 3);
  Array<double, 2> small_c("c", 2, 3);
  Array<double, 2> small_t("t", 3, 2);
  c(1, 2) = c(2, 1) = 1.0;
  small_c(1, 2) = small_c(2, 1) = 1.0;
  EXPECT_STOP(hdiag(3, small_c, t), 2, "array 'c' above upper bound of 2");
  EXPECT_STOP(hdiag(3, c, small_t), 2, "array 't' above upper bound of 2");
}

}  // namespace
