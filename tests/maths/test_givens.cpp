// Givens eigensolver: small documented cases, the stored rotations, clusters of equal roots, the
// four diagnostic records and the early return, and the bounds failures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/array.hpp"
#include "platform/random.hpp"
#include "platform/units.hpp"
#include "support/stops.hpp"
#include "toolbox/maths/givens.hpp"

namespace {

using platform::Array;
using platform::ConsoleCapture;
using namespace toolbox_maths;

constexpr double half_root = 0.7071067811865476;

Array<double> packed(const std::vector<double>& upper_rows) {
  Array<double> h("h", static_cast<int>(upper_rows.size()));
  std::copy(upper_rows.begin(), upper_rows.end(), h.begin());
  return h;
}

// Full matrix from the packed upper triangle.
std::vector<std::vector<double>> unpack(const std::vector<double>& upper_rows, int n) {
  std::vector<std::vector<double>> a(n, std::vector<double>(n));
  int pos = 0;
  for (int i = 0; i < n; ++i)
    for (int j = i; j < n; ++j) a[i][j] = a[j][i] = upper_rows[pos++];
  return a;
}

struct Result {
  std::vector<double> e;
  std::vector<std::vector<double>> v;
  std::string records;
};

Result solve(const std::vector<double>& upper_rows, int n, int nroot, int nvect) {
  Array<double> h = packed(upper_rows);
  Array<double> e("e", n);
  Array<double> v("v", std::max(1, n * nvect));
  Result r;
  {
    ConsoleCapture cap;
    givens(6, h, e, v, n, nroot, nvect);
    r.records = cap.text();
  }
  r.e.assign(e.begin(), e.begin() + nroot);
  for (int k = 0; k < nvect; ++k) r.v.emplace_back(v.begin() + k * n, v.begin() + (k + 1) * n);
  return r;
}

// A v = e v and orthonormality of the returned vectors.
void expect_eigenpairs(const std::vector<double>& upper_rows, int n, const Result& r, double tol) {
  const auto a = unpack(upper_rows, n);
  for (std::size_t k = 0; k < r.v.size(); ++k) {
    for (int i = 0; i < n; ++i) {
      double av = 0.0;
      for (int j = 0; j < n; ++j) av += a[i][j] * r.v[k][j];
      EXPECT_NEAR(av, r.e[k] * r.v[k][i], tol) << "vector " << k + 1 << ", row " << i + 1;
    }
    for (std::size_t l = 0; l <= k; ++l) {
      double dot = 0.0;
      for (int i = 0; i < n; ++i) dot += r.v[k][i] * r.v[l][i];
      EXPECT_NEAR(dot, k == l ? 1.0 : 0.0, tol) << "vectors " << k + 1 << ", " << l + 1;
    }
  }
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::size_t p = 0;
  while (p < text.size()) {
    const std::size_t q = text.find('\n', p);
    out.push_back(text.substr(p, q - p));
    p = q + 1;
  }
  return out;
}

TEST(Givens, DiagonalOrderThreeGivesTheRootsInAscendingOrder) {
  const Result r = solve({3, 0, 0, 1, 0, 2}, 3, 3, 0);
  ASSERT_EQ(r.e.size(), 3u);
  EXPECT_NEAR(r.e[0], 1.0, 1e-15);
  EXPECT_NEAR(r.e[1], 2.0, 1e-15);
  EXPECT_NEAR(r.e[2], 3.0, 1e-15);

  // Fewer roots: only e(1..nroot) is written
  Array<double> h = packed({3, 0, 0, 1, 0, 2});
  Array<double> e("e", 3);
  e(3) = 42.0;
  Array<double> v("v", 1);
  givens(6, h, e, v, 3, 2, 0);
  EXPECT_NEAR(e(1), 1.0, 1e-15);
  EXPECT_NEAR(e(2), 2.0, 1e-15);
  EXPECT_EQ(e(3), 42.0);
}

TEST(Givens, OrderTwoWithVectors) {
  const Result r = solve({2, 1, 2}, 2, 2, 2);
  EXPECT_NEAR(r.e[0], 1.0, 1e-15);
  EXPECT_NEAR(r.e[1], 3.0, 1e-15);
  const double s1 = r.v[0][0] < 0 ? -1.0 : 1.0;
  const double s2 = r.v[1][0] < 0 ? -1.0 : 1.0;
  EXPECT_NEAR(s1 * r.v[0][0], half_root, 1e-14);
  EXPECT_NEAR(s1 * r.v[0][1], -half_root, 1e-14);
  EXPECT_NEAR(s2 * r.v[1][0], half_root, 1e-14);
  EXPECT_NEAR(s2 * r.v[1][1], half_root, 1e-14);
  EXPECT_EQ(r.records, "");
}

TEST(Givens, OrderOneWhateverTheCounts) {
  Array<double> h = packed({-3.5});
  Array<double> e("e", 1);
  Array<double> v("v", 1);
  givens(6, h, e, v, 1, 0, 0);
  EXPECT_EQ(e(1), -3.5);
  EXPECT_EQ(v(1), 1.0);
}

TEST(Givens, NoVectorsWanted) {
  Array<double> h = packed({1, 2, 3, 4, 5, 6});
  Array<double> e("e", 3);
  Array<double> v("v", 9);
  v.fill(42.0);
  ConsoleCapture cap;
  givens(6, h, e, v, 3, 3, 0);
  EXPECT_EQ(cap.text(), "");
  for (double x : v) EXPECT_EQ(x, 42.0);
  EXPECT_LT(e(1), e(2));
  EXPECT_LT(e(2), e(3));
}

TEST(Givens, StoresEachRotationAsItsSinePlusThreeForANegativeCosine) {
  // Row 1 = (1, y, 1): the element (1, 3) is eliminated against y
  struct Case {
    double y;
    double stored;
  };
  for (const Case c : {Case{1.0, half_root}, Case{-1.0, 3.0 + half_root}}) {
    const std::vector<double> rows = {1, c.y, 1, 2, 0, 3};
    Array<double> h = packed(rows);
    Array<double> e("e", 3);
    Array<double> v("v", 9);
    givens(6, h, e, v, 3, 3, 3);
    EXPECT_NEAR(h(3), c.stored, 1e-15);
    Result r;
    r.e.assign(e.begin(), e.end());
    for (int k = 0; k < 3; ++k) r.v.emplace_back(v.begin() + 3 * k, v.begin() + 3 * k + 3);
    expect_eigenpairs(rows, 3, r, 1e-12);
  }
}

TEST(Givens, LeavesElementsBelow1eMinus8OfTheLargestInPlace) {
  // (1, 3) = 5e-9 beside a largest element 1 is not eliminated: the result is that of the
  // tridiagonal part, bit for bit; so at every scale
  for (double s : {1e-13, 1e-8, 1.0, 1e12}) {
    std::vector<double> rows = {1, 0.5, 5e-9, 1, 0.5, 1};
    for (double& x : rows) x *= s;
    std::vector<double> tri = rows;
    tri[2] = 0.0;
    SCOPED_TRACE("scale " + std::to_string(s));
    const Result with = solve(rows, 3, 3, 3);
    const Result without = solve(tri, 3, 3, 3);
    EXPECT_EQ(with.e, without.e);
    EXPECT_EQ(with.v, without.v);
    Array<double> h = packed(rows);
    Array<double> e("e", 3);
    Array<double> v("v", 1);
    givens(6, h, e, v, 3, 3, 0);
    EXPECT_EQ(h(3), 0.0);  // no rotation stored
  }
  // Beside a largest element of 0.1 (1e-8 of it is 1e-9) the same element is eliminated
  Array<double> h = packed({0.1, 0.05, 5e-9, 0.1, 0.05, 0.1});
  Array<double> e("e", 3);
  Array<double> v("v", 1);
  givens(6, h, e, v, 3, 3, 0);
  EXPECT_NEAR(h(3), 1e-7, 1e-15);
}

TEST(Givens, EqualRootsGetOrthonormalVectors) {
  struct Case {
    int n;
    std::vector<double> rows;
  };
  const Case cases[] = {
      {2, {1, 0, 1}},                       // identity
      {3, {1, 1, 1, 1, 1, 1}},              // all ones: 0, 0, 3
      {3, {2, 0, 0, 2, 0, 2}},              // 2 I
      {2, {0, 0, 0}},                       // zero matrix
      {3, {0, 0, 0, 0, 0, 0}},              // zero matrix
      {4, {2, 0, 0, 2, 0, 0, 0, 0, 0, 2}},  // 0, 0, 0, 4 with decoupled zero rows
      {4, {1, 0, 0, 0, 2, 0, 0, 1, 0, 2}},  // 1, 1, 2, 2
  };
  for (const Case& c : cases) {
    const Result r = solve(c.rows, c.n, c.n, c.n);
    SCOPED_TRACE("order " + std::to_string(c.n));
    for (int k = 1; k < c.n; ++k) EXPECT_LE(r.e[k - 1], r.e[k]);
    expect_eigenpairs(c.rows, c.n, r, 1e-12);
  }
}

TEST(Givens, RandomStartsRepeatFromCallToCall) {
  // The generator is seeded with 259 at the first draw of every call, whatever was drawn before
  const std::vector<double> rows = {1, 1, 1, 1, 1, 1};
  const Result first = solve(rows, 3, 3, 3);
  platform::minstd_seed(12345);
  (void)platform::minstd_draw();
  const Result second = solve(rows, 3, 3, 3);
  EXPECT_EQ(first.v, second.v);
}

TEST(Givens, VectorsConvergeAtTheSecondIterationAtEveryScale) {
  // The convergence ratio (largest residual over largest component) is measured against 1e-13
  // times the largest element: elements of size 1000, or any other, need no third iteration and
  // write no record, and each vector is that of the unit-scale matrix
  const std::vector<double> rows = {-890, -760, 310, -390, -960, 340};
  const Result unit = solve(rows, 3, 3, 3);
  for (double s : {1e-13, 1e-9, 1e-3, 1.0, 1e3, 1e9}) {
    std::vector<double> scaled = rows;
    for (double& x : scaled) x *= s;
    const Result r = solve(scaled, 3, 3, 3);
    SCOPED_TRACE("scale " + std::to_string(s));
    EXPECT_EQ(r.records, "");
    Result back = r;
    for (double& x : back.e) x /= s;
    expect_eigenpairs(rows, 3, back, 1e-10);
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(back.e[k], unit.e[k], 1e-10);
      for (int i = 0; i < 3; ++i) EXPECT_NEAR(std::fabs(r.v[k][i]), std::fabs(unit.v[k][i]), 1e-13);
    }
  }
}

TEST(Givens, WritesTheClusterRecordAfterSeveralRandomStarts) {
  // 0, 0, 0, 4: the third member of the zero cluster fails against the first two and needs
  // more than two random starts (record: vector, cluster position, starts, failures)
  const std::vector<double> rows = {2, 0, 0, 2, 0, 0, 0, 0, 0, 2};
  const Result r = solve(rows, 4, 4, 4);
  const std::vector<std::string> got = lines(r.records);
  ASSERT_EQ(got.size(), 1u);
  ASSERT_EQ(got[0].size(), 28u);
  EXPECT_EQ(got[0].substr(0, 18), "GIVENS:0    3    3");
  EXPECT_GT(std::stoi(got[0].substr(18, 5)), 2);
  expect_eigenpairs(rows, 4, r, 1e-12);
}

TEST(Givens, GivesUpAfterFourteenRandomStarts) {
  // Eigenvalues -2, 0, 0, 0, the zero cluster last: every start of the third member collapses
  // on the first, and the second attempt cannot move the shift (the gap above the last root is
  // 0), so the routine writes record 4 and the message and returns
  const std::vector<double> rows = {-1, 0, 0, 1, 0, 0, 0, 0, 0, -1};
  Array<double> h = packed(rows);
  Array<double> e("e", 4);
  Array<double> v("v", 16);
  v.fill(42.0);
  ConsoleCapture cap;
  givens(6, h, e, v, 4, 4, 4);
  EXPECT_EQ(cap.text(), "GIVENS:0   4  3\nGIVENS:0  15\n Givens is in trouble => Fin PGM ??\n");
  // The eigenvalues are complete
  EXPECT_NEAR(e(1), -2.0, 1e-15);
  for (int k = 2; k <= 4; ++k) EXPECT_NEAR(e(k), 0.0, 1e-15);
  // Vectors 1 to 3 as found (largest component 1, not transformed back), vector 4 untouched
  double largest = 0.0;
  for (int k = 1; k <= 4; ++k) largest = std::max(largest, std::fabs(v(k)));
  EXPECT_EQ(largest, 1.0);
  for (int k = 1; k <= 12; ++k) EXPECT_FALSE(std::isnan(v(k)));
  for (int k = 13; k <= 16; ++k) EXPECT_EQ(v(k), 42.0);
}

TEST(Givens, ReturnsOnValuesThatAreNotFinite) {
  // Whatever the results, the bisection and the iterations must end
  for (double bad : {std::nan(""), std::numeric_limits<double>::infinity()}) {
    Array<double> h = packed({1, bad, 0, 2, 1, 3});
    Array<double> e("e", 3);
    Array<double> v("v", 9);
    ConsoleCapture cap;
    givens(6, h, e, v, 3, 3, 3);
  }
}

TEST(Givens, StopsWhenAnArrayIsTooShort) {
  Array<double> e("e", 3);
  Array<double> v("v", 9);
  Array<double> short_h = packed({1, 2, 3, 4, 5});
  EXPECT_STOP(givens(6, short_h, e, v, 3, 3, 3), 2, "array 'h' above upper bound of 5");

  Array<double> h = packed({1, 2, 3, 4, 5, 6});
  Array<double> short_e("e", 2);
  EXPECT_STOP(givens(6, h, short_e, v, 3, 2, 0), 2, "above upper bound of 2");  // e shorter than n

  Array<double> h2 = packed({2, 1, 2});
  Array<double> e2("e", 2);
  EXPECT_STOP(givens(6, h2, e2, v, 2, 3, 0), 2, "array 'e' above upper bound of 2");  // nroot > e

  Array<double> h3 = packed({2, 1, 2});
  Array<double> short_v("v", 3);
  EXPECT_STOP(givens(6, h3, e2, short_v, 2, 2, 2), 2, "array 'v' above upper bound of 3");

  Array<double> h1 = packed({1});
  Array<double> e1("e", 1);
  Array<double> empty_v("v", 0);
  EXPECT_STOP(givens(6, h1, e1, empty_v, 1, 1, 0), 2, "array 'v' above upper bound of 0");
}

}  // namespace
