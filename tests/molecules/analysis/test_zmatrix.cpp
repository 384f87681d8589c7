#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>

#include "platform/array.hpp"
#include "support/stops.hpp"
#include "toolbox/molecules/analysis/zmatrix.hpp"

namespace {

using platform::Array;
using toolbox_molecules::buildz;
using toolbox_molecules::vec;
using toolbox_molecules::vprod;

using P = std::array<double, 3>;

P sub(const P& a, const P& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
double dot(const P& a, const P& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
P cross(const P& a, const P& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double norm(const P& a) { return std::sqrt(dot(a, a)); }
double angle_deg(const P& a, const P& b) { return std::acos(dot(a, b) / (norm(a) * norm(b))) * 180.0 / M_PI; }
// Dihedral a-b-c-d in degrees, in (-180, 180].
double dihedral_deg(const P& a, const P& b, const P& c, const P& d) {
  const P b1 = sub(b, a), b2 = sub(c, b), b3 = sub(d, c);
  return std::atan2(norm(b2) * dot(b1, cross(b2, b3)), dot(cross(b1, b2), cross(b2, b3))) * 180.0 / M_PI;
}

// A Z-matrix of up to `n` atoms with the reference triangle 1 = (0,0,0), 2 = (1,0,0), 3 = (1,1,0).
struct Zmat {
  int n;
  Array<int, 2> iz;
  Array<double> bl{"bl", n}, alph{"alph", n}, bet{"bet", n}, x{"x", n}, y{"y", n}, z{"z", n};
  std::int64_t ticks = 0;
  explicit Zmat(int count) : n(count), iz("iz", count, 4) {
    x(2) = 1.0;
    x(3) = 1.0;
    y(3) = 1.0;
  }
  void row(int k, int c1, int c2, int c3, int form, double d, double a, double b) {
    iz(k, 1) = c1;
    iz(k, 2) = c2;
    iz(k, 3) = c3;
    iz(k, 4) = form;
    bl(k) = d;
    alph(k) = a;
    bet(k) = b;
  }
  void build() { buildz(n, iz, bl, alph, bet, x, y, z, ticks); }
  P at(int k) const { return {x(k), y(k), z(k)}; }
};

TEST(Buildz, FourthAtomByEachForm) {
  const double h = std::sqrt(0.5);
  struct Case {
    int form;
    double alph, bet;
    P expected;
    double tol;
  };
  const Case cases[] = {
      {0, 90.0, 0.0, {0.0, 1.0, 0.0}, 1e-15},
      {0, 90.0, 90.0, {0.0, 0.0, -1.0}, 1e-15},
      {0, 90.0, 180.0, {0.0, -1.0, 0.0}, 1e-15},
      {1, 90.0, 90.0, {0.0, 0.0, 1.0}, 1e-15},
      {-1, 90.0, 90.0, {0.0, 0.0, -1.0}, 1e-15},
      {1, 135.0, 180.0, {-h, -h, 0.0}, 1e-15},
      {2, 90.0, 90.0, {0.0, -1.0, 0.0}, 1e-15},
      {-2, 90.0, 90.0, {0.0, 1.0, 0.0}, 1e-15},
      {3, 90.0, 90.0, {0.0, 1.0, 0.0}, 1e-15},
      {2, 90.0, 0.0, {0.0, 0.0, 1.0}, 1e-7},
  };
  for (const Case& c : cases) {
    Zmat zm(4);
    zm.row(4, 1, 2, 3, c.form, 1.0, c.alph, c.bet);
    zm.build();
    for (int r = 0; r < 3; ++r)
      EXPECT_NEAR(zm.at(4)[static_cast<std::size_t>(r)], c.expected[static_cast<std::size_t>(r)], c.tol)
          << "form " << c.form << " alph " << c.alph << " bet " << c.bet << " component " << r;
  }
}

TEST(Buildz, TinyCoordinatesBecomeZeroAndGivenAtomsStay) {
  Zmat zm(4);
  zm.row(4, 1, 2, 3, 0, 1.0, 90.0, 0.0);
  zm.build();
  // cos(90 degrees) leaves about 6e-17 in x, written as an exact zero
  EXPECT_EQ(zm.x(4), 0.0);
  EXPECT_EQ(zm.z(4), 0.0);
  EXPECT_EQ(zm.at(3), (P{1.0, 1.0, 0.0}));

  // Given atoms are not cleaned up: a residue in atom 2 stays as given
  Zmat small(3);
  small.z(2) = 6e-17;
  small.build();
  EXPECT_EQ(small.z(2), 6e-17);
}

TEST(Buildz, ShortZmatrixOnlyCountsTicks) {
  Zmat zm(3);
  zm.ticks = 5;
  zm.build();
  EXPECT_GE(zm.ticks, 5);
  EXPECT_EQ(zm.at(1), (P{0.0, 0.0, 0.0}));
  EXPECT_EQ(zm.at(2), (P{1.0, 0.0, 0.0}));
  Zmat none(3);
  buildz(0, none.iz, none.bl, none.alph, none.bet, none.x, none.y, none.z, none.ticks);
  EXPECT_EQ(none.at(3), (P{1.0, 1.0, 0.0}));
}

// A chain molecule: take known Cartesian positions, measure their internal coordinates and build
// them back with each form.
TEST(Buildz, RoundTripOfKnownGeometry) {
  const P known[] = {{0.0, 0.0, 0.0},   {1.0, 0.0, 0.0},   {1.0, 1.0, 0.0},   {-0.4, 0.3, 1.1},
                     {-1.2, 1.5, 0.9},  {2.1, 1.7, -0.6},  {0.3, -1.1, -0.8}, {-0.9, -0.5, 2.2}};
  constexpr int n = 8;
  // Reference atoms of each row: (C1, C2, C3)
  const int refs[n + 1][3] = {{}, {}, {}, {}, {1, 2, 3}, {4, 1, 2}, {3, 2, 1}, {1, 2, 4}, {4, 5, 1}};
  for (const int form : {0, 1, 2}) {
    Zmat zm(n);
    for (int k = 4; k <= n; ++k) {
      const auto idx = [](int a) { return static_cast<std::size_t>(a - 1); };
      const int c1 = refs[k][0], c2 = refs[k][1], c3 = refs[k][2];
      const P& pk = known[idx(k)];
      const P& p1 = known[idx(c1)];
      const P& p2 = known[idx(c2)];
      const P& p3 = known[idx(c3)];
      const P bond = sub(pk, p1);
      const P normal = cross(sub(p1, p3), sub(p2, p1));  // u x v of the routine
      int f = form;
      double third = 0.0;
      if (form == 0) {
        third = dihedral_deg(pk, p1, p2, p3);
      } else if (form == 1) {
        third = angle_deg(bond, sub(p3, p1));
        f = dot(bond, normal) >= 0.0 ? 1 : -1;
      } else {
        third = angle_deg(bond, normal);
        // 2 and the other forms are the two mirror solutions: form 2 has a positive component t
        // along u in bond = d (t u + a v + b n)
        const P u = sub(p1, p3), v = sub(p2, p1);
        const double q = dot(u, v) / (norm(u) * norm(v));
        const double t = dot(bond, u) / norm(u) - q * dot(bond, v) / norm(v);
        f = t >= 0.0 ? 2 : 3;
      }
      zm.row(k, c1, c2, c3, f, norm(bond), angle_deg(bond, sub(p2, p1)), third);
    }
    zm.build();
    for (int k = 4; k <= n; ++k)
      for (std::size_t r = 0; r < 3; ++r)
        EXPECT_NEAR(zm.at(k)[r], known[k - 1][r], 1e-9) << "form " << form << " atom " << k << " component " << r;
  }
}

TEST(Buildz, BoundsFailuresNameTheArrays) {
  {
    Zmat zm(4);
    zm.row(4, 1, 2, 3, 0, 1.0, 90.0, 0.0);
    Array<double> y3("yshort", 3);
    EXPECT_STOP(buildz(4, zm.iz, zm.bl, zm.alph, zm.bet, zm.x, y3, zm.z, zm.ticks), 2, "'y'");
    Array<double> x3("xshort", 3);
    EXPECT_STOP(buildz(4, zm.iz, zm.bl, zm.alph, zm.bet, x3, zm.y, zm.z, zm.ticks), 2, "'cloc'");
    Array<double> x2("xtiny", 2);
    EXPECT_STOP(buildz(1, zm.iz, zm.bl, zm.alph, zm.bet, x2, zm.y, zm.z, zm.ticks), 2, "'x'");
    Array<int, 2> iz3("izshort", 4, 3);
    EXPECT_STOP(buildz(4, iz3, zm.bl, zm.alph, zm.bet, zm.x, zm.y, zm.z, zm.ticks), 2, "'iz'");
    Array<double> a3("ashort", 3);
    EXPECT_STOP(buildz(4, zm.iz, zm.bl, a3, zm.bet, zm.x, zm.y, zm.z, zm.ticks), 2, "'alph'");
  }
  for (const int bad : {0, 5}) {
    Zmat zm(4);
    zm.row(4, 1, bad, 3, 0, 1.0, 90.0, 0.0);
    EXPECT_STOP(zm.build(), 2, "'c'");
  }
}

TEST(Buildz, CollinearReferencesGiveNonNumbers) {
  Zmat zm(4);
  zm.y(3) = 0.0;
  zm.x(3) = 2.0;  // 1, 2, 3 on one line
  zm.row(4, 1, 2, 3, 0, 1.0, 90.0, 30.0);
  zm.build();
  EXPECT_FALSE(std::isfinite(zm.x(4)) && std::isfinite(zm.y(4)) && std::isfinite(zm.z(4)));
}

TEST(Buildz, VecAndVprod) {
  Array<double, 2> c("cm", 3, 2);
  c(1, 1) = 3.0;
  c(2, 1) = 4.0;
  Array<double> r("res", 3);
  vec(r, c, 1, 2);
  EXPECT_DOUBLE_EQ(r(1), 0.6);
  EXPECT_DOUBLE_EQ(r(2), 0.8);
  EXPECT_EQ(r(3), 0.0);
  vec(r, c, 2, 2);
  EXPECT_TRUE(std::isnan(r(1)));
  EXPECT_STOP(vec(r, c, 1, 3), 2, "'c'");

  Array<double> u("uu", 3), v("vv", 3), w("ww", 3);
  u(1) = 1.0;
  u(2) = 2.0;
  u(3) = 3.0;
  v(1) = -2.0;
  v(2) = 0.5;
  v(3) = 4.0;
  vprod(w, u, v);
  EXPECT_EQ(w(1), 2.0 * 4.0 - 3.0 * 0.5);
  EXPECT_EQ(w(2), 3.0 * -2.0 - 1.0 * 4.0);
  EXPECT_EQ(w(3), 1.0 * 0.5 - 2.0 * -2.0);
  // Orthogonal to both factors
  EXPECT_DOUBLE_EQ(w(1) * u(1) + w(2) * u(2) + w(3) * u(3), 0.0);
  EXPECT_DOUBLE_EQ(w(1) * v(1) + w(2) * v(2) + w(3) * v(3), 0.0);
}

}  // namespace
