// Matrix utilities: unpacking and packing, the Gauss-Jordan inverse (A·A⁻¹ = I, zero pivots,
// singular matrices) and the product.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <utility>
#include <vector>

#include "platform/array.hpp"
#include "platform/units.hpp"
#include "support/stops.hpp"
#include "toolbox/maths/matrix.hpp"

namespace {

using platform::Array;
using platform::ConsoleCapture;
using namespace toolbox_maths;

using Rows = std::vector<std::vector<double>>;

Array<double, 2> matrix(const Rows& rows, const char* name = "matrix") {
  const int n = static_cast<int>(rows.size());
  const int m = static_cast<int>(rows.front().size());
  Array<double, 2> a(name, n, m);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= m; ++j) a(i, j) = rows[i - 1][j - 1];
  return a;
}

void expect_matrix(const Array<double, 2>& a, const Rows& rows, double tol = 0.0) {
  for (int i = 1; i <= a.extent(1); ++i)
    for (int j = 1; j <= a.extent(2); ++j) EXPECT_NEAR(a(i, j), rows[i - 1][j - 1], tol) << i << "," << j;
}

TEST(Packing, Tab1d2VctFillsColumnByColumn) {
  Array<double> g("gvec", 6);
  for (int k = 1; k <= 6; ++k) g(k) = k;
  Array<double, 2> v("vect", 2, 2);
  tab1d_2_vct(2, g, v);
  expect_matrix(v, {{1, 3}, {2, 4}});
  tab1d_2_vct(0, g, v);
  expect_matrix(v, {{1, 3}, {2, 4}});
  Array<double, 2> v3("vect", 3, 3);
  EXPECT_STOP(tab1d_2_vct(3, g, v3), 2, "'gvec'");
  EXPECT_STOP(tab1d_2_vct(3, Array<double>("gvec", 9), v), 2, "'vect'");
}

TEST(Packing, MrToV1rsupTakesTheLowerTriangleByColumns) {
  const auto mr = matrix({{11, 12, 13}, {21, 22, 23}, {31, 32, 33}}, "mr");
  Array<double> v1("v1", 7);
  mr_to_v1rsup(mr, v1, 3);
  const double expected[] = {11, 21, 31, 22, 32, 33, 0};
  for (int k = 1; k <= 7; ++k) EXPECT_EQ(v1(k), expected[k - 1]) << k;
  v1.fill(-1.0);
  mr_to_v1rsup(mr, v1, 0);
  EXPECT_EQ(v1(1), -1.0);
  Array<double> short_v1("v1", 5);
  EXPECT_STOP(mr_to_v1rsup(mr, short_v1, 3), 2, "'v1'");
  EXPECT_STOP(mr_to_v1rsup(mr, v1, 4), 2, "'mr'");
}

TEST(Findinv, ZeroPivotsTakeALowerRow) {
  struct Case {
    Rows a, inverse;
  } cases[] = {
      {{{0, 1}, {1, 0}}, {{0, 1}, {1, 0}}},
      {{{0, 0, 1}, {0, 1, 0}, {1, 0, 0}}, {{0, 0, 1}, {0, 1, 0}, {1, 0, 0}}},
      {{{4}}, {{0.25}}},
      {{{2, 0}, {0, 0.5}}, {{0.5, 0}, {0, 2}}},
      {{{0, 2, 0}, {0, 0, 4}, {1, 0, 0}}, {{0, 0, 1}, {0.5, 0, 0}, {0, 0.25, 0}}},
  };
  for (const Case& c : cases) {
    const auto a = matrix(c.a);
    const int n = static_cast<int>(c.a.size());
    Array<double, 2> inv("inverse", n, n);
    int errorflag = 7;
    findinv(a, inv, n, errorflag);
    EXPECT_EQ(errorflag, 0);
    expect_matrix(inv, c.inverse, 1e-15);
  }
}

TEST(Findinv, TimesTheMatrixGivesTheIdentity) {
  std::mt19937 gen(17);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  for (int n = 1; n <= 7; ++n) {
    Array<double, 2> a("matrix", n, n);
    for (double& v : a) v = u(gen);
    for (int k = 1; k <= n; ++k) a(k, k) += 2.0;  // well conditioned
    if (n >= 3) a(1, 1) = 0.0;                    // and a zero first pivot
    Array<double, 2> inv("inverse", n, n), left("p", n, n), right("p", n, n);
    int errorflag = 1;
    findinv(a, inv, n, errorflag);
    ASSERT_EQ(errorflag, 0) << n;
    matmult(a, inv, right);
    matmult(inv, a, left);
    for (int i = 1; i <= n; ++i)
      for (int j = 1; j <= n; ++j) {
        EXPECT_NEAR(right(i, j), i == j ? 1.0 : 0.0, 1e-13) << n << ": " << i << "," << j;
        EXPECT_NEAR(left(i, j), i == j ? 1.0 : 0.0, 1e-13) << n << ": " << i << "," << j;
      }
  }
}

// Pivots that are small beside the rest of their column, not zero: rounding makes the second
// pivot of the 3-by-3 matrix 2.2e-16 instead of 0 without a row exchange. The inverses are the
// exact ones of the decimal matrices (by rational arithmetic).
TEST(Findinv, SmallPivotsAreExchangedForTheLargestOfTheColumn) {
  struct Case {
    Rows a, inverse;
  } cases[] = {
      {{{0.2, 0.6, 0.5}, {0.6, 1.8, 0.1}, {0.7, 0.4, 0.3}},
       {{-125.0 / 119, -5.0 / 119, 30.0 / 17}, {55.0 / 238, 145.0 / 238, -10.0 / 17}, {15.0 / 7, -5.0 / 7, 0.0}}},
      {{{1e-17, 1}, {1, 1}}, {{-1.0 - 1e-17, 1.0 + 1e-17}, {1.0 + 1e-17, -1e-17}}},
  };
  for (const Case& c : cases) {
    const int n = static_cast<int>(c.a.size());
    // The same matrix at every scale s: the inverse is the unit one divided by s
    for (double s : {1.0, 1e-13, 1e-7, 1e5, 1e12}) {
      Array<double, 2> a = matrix(c.a);
      for (double& v : a) v *= s;
      Array<double, 2> inv("inverse", n, n), product("p", n, n);
      int errorflag = 7;
      findinv(a, inv, n, errorflag);
      EXPECT_EQ(errorflag, 0) << s;
      for (double& v : inv) v *= s;
      expect_matrix(inv, c.inverse, 1e-14);
      matmult(a, inv, product);
      for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= n; ++j)
          EXPECT_NEAR(product(i, j), i == j ? s : 0.0, 1e-14 * s) << s << ": " << i << "," << j;
    }
  }
}

// Quadruple precision (113-bit significand, the exponent range of a 128-bit real).
__extension__ typedef __float128 Quad;

// The inverse by Gauss-Jordan elimination with partial pivoting in quadruple precision: for the
// condition numbers below, its error is some 1e-30 of the largest entry, the reference of the
// tests below.
std::vector<std::vector<Quad>> quad_inverse(const Array<double, 2>& a) {
  const int n = static_cast<int>(a.extent(1));
  std::vector<std::vector<Quad>> m(n, std::vector<Quad>(2 * n, 0));
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) m[i][j] = a(i + 1, j + 1);
    m[i][n + i] = 1;
  }
  const auto mag = [](Quad x) { return x < 0 ? -x : x; };
  for (int k = 0; k < n; ++k) {
    int p = k;
    for (int i = k + 1; i < n; ++i)
      if (mag(m[i][k]) > mag(m[p][k])) p = i;
    std::swap(m[k], m[p]);
    const Quad pivot = m[k][k];
    for (auto& v : m[k]) v /= pivot;
    for (int i = 0; i < n; ++i) {
      if (i == k) continue;
      const Quad f = m[i][k];
      for (int j = 0; j < 2 * n; ++j) m[i][j] -= f * m[k][j];
    }
  }
  for (auto& row : m) row.erase(row.begin(), row.begin() + n);
  return m;
}

// The largest difference between findinv's inverse of `a` and the reference, relative to the
// largest entry of the reference.
double inverse_error(const Array<double, 2>& a) {
  const int n = static_cast<int>(a.extent(1));
  Array<double, 2> inv("inverse", n, n);
  int errorflag = 7;
  findinv(a, inv, n, errorflag);
  EXPECT_EQ(errorflag, 0);
  const auto ref = quad_inverse(a);
  Quad worst = 0, largest = 0;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      const Quad d = static_cast<Quad>(inv(i + 1, j + 1)) - ref[i][j];
      worst = std::max(worst, d < 0 ? -d : d);
      largest = std::max(largest, ref[i][j] < 0 ? -ref[i][j] : ref[i][j]);
    }
  return static_cast<double>(worst / largest);
}

// The 1-norm condition number of `a` by the reference inverse.
double condition(const Array<double, 2>& a) {
  const int n = static_cast<int>(a.extent(1));
  const auto ref = quad_inverse(a);
  double norm = 0.0, inverse_norm = 0.0;
  for (int j = 0; j < n; ++j) {
    double col = 0.0, inv_col = 0.0;
    for (int i = 0; i < n; ++i) {
      col += std::fabs(a(i + 1, j + 1));
      inv_col += std::fabs(static_cast<double>(ref[i][j]));
    }
    norm = std::max(norm, col);
    inverse_norm = std::max(inverse_norm, inv_col);
  }
  return norm * inverse_norm;
}

TEST(Findinv, TheErrorDoesNotGrowWithTheSizeOfTheEntries) {
  // ((5, 2, 5), (3, 4, 3), (1, 5, 5)) is held exactly at the scale 1e20; its inverse, by
  // rational arithmetic: (5/56, 15/56, -1/4), (-3/14, 5/14, 0), (11/56, -23/56, 1/4)
  const Rows unit = {{5, 2, 5}, {3, 4, 3}, {1, 5, 5}};
  const Rows inverse = {{5.0 / 56, 15.0 / 56, -0.25}, {-3.0 / 14, 5.0 / 14, 0.0}, {11.0 / 56, -23.0 / 56, 0.25}};
  Array<double, 2> a = matrix(unit);
  for (double& v : a) v *= 1e20;
  Array<double, 2> inv("inverse", 3, 3);
  int errorflag = 7;
  findinv(a, inv, 3, errorflag);
  EXPECT_EQ(errorflag, 0);
  for (double& v : inv) v *= 1e20;
  expect_matrix(inv, inverse, 1e-14);
}

TEST(Findinv, EveryScaleOfTheWholeRangeAgreesWithAQuadruplePrecisionInverse) {
  // Random matrices with entries in (-1, 1) and a condition number up to 100, and the 3-by-3
  // above, at scales 1e-300 .. 1e300: within 1e-13 of the largest entry of the inverse
  std::mt19937 gen(2023);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  std::vector<Array<double, 2>> unit;
  unit.push_back(matrix({{5, 2, 5}, {3, 4, 3}, {1, 5, 5}}));
  while (unit.size() < 101) {
    Array<double, 2> a("matrix", 6, 6);
    for (double& v : a) v = u(gen);
    if (condition(a) <= 100.0) unit.push_back(std::move(a));
  }
  double worst = 0.0;
  for (int k = -300; k <= 300; k += 20) {
    const double s = std::pow(10.0, k);
    for (const Array<double, 2>& a0 : unit) {
      const int n = static_cast<int>(a0.extent(1));
      Array<double, 2> a("matrix", n, n);
      for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= n; ++j) a(i, j) = a0(i, j) * s;
      const double e = inverse_error(a);
      EXPECT_LE(e, 1e-13) << "scale 1e" << k << ", order " << n;
      worst = std::max(worst, e);
    }
  }
  EXPECT_LE(worst, 1e-13);
}

TEST(Findinv, SingularMatricesAreReported) {
  const Rows singular[] = {
      {{1, 0, 0}, {2, 0, 1}, {3, 0, 5}},  // a zero column: no row mends the pivot
      {{1, 2}, {2, 4}},                   // a zero left on the diagonal
      {{0}},
  };
  ConsoleCapture console;
  for (const Rows& rows : singular) {
    const int n = static_cast<int>(rows.size());
    Array<double, 2> inv("inverse", n, n);
    inv.fill(5.0);
    int errorflag = 0;
    findinv(matrix(rows), inv, n, errorflag);
    EXPECT_EQ(errorflag, -1);
    for (double v : inv) EXPECT_EQ(v, 0.0);
  }
  EXPECT_EQ(console.text(),
            " Matrix is non - invertible\n Matrix is non - invertible\n Matrix is non - invertible\n");
}

TEST(Findinv, OrderZeroAndShortArrays) {
  Array<double, 2> a("matrix", 2, 2), inv("inverse", 2, 2);
  int errorflag = 3;
  findinv(a, inv, 0, errorflag);
  EXPECT_EQ(errorflag, 0);
  EXPECT_STOP(findinv(a, inv, 3, errorflag), 2, "matrix");
}

TEST(Matmult, ProductOverTheShapesOfTheFactors) {
  const auto m1 = matrix({{1, 2, 3}, {4, 5, 6}}, "m1");
  const auto m2 = matrix({{1, 0, 2, -1}, {0, 1, 1, 2}, {1, 1, 0, 0.5}}, "m2");
  Array<double, 2> p("m1tm2", 2, 4);
  matmult(m1, m2, p);
  expect_matrix(p, {{4, 5, 4, 4.5}, {10, 11, 13, 9}});

  // A larger result: the entries beyond the product are cleared.
  Array<double, 2> big("m1tm2", 3, 5);
  big.fill(8.0);
  matmult(m1, m2, big);
  expect_matrix(big, {{4, 5, 4, 4.5, 0}, {10, 11, 13, 9, 0}, {0, 0, 0, 0, 0}});

  Array<double, 2> small("m1tm2", 2, 3);
  EXPECT_STOP(matmult(m1, m2, small), 2, "'m1tm2'");
  const auto m2short = matrix({{1, 0}, {0, 1}}, "m2");
  Array<double, 2> p2("m1tm2", 2, 2);
  EXPECT_STOP(matmult(m1, m2short, p2), 2, "'m2'");
}

}  // namespace
