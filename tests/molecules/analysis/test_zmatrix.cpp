#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <random>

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
      {0, 90.0, 0.0, {0.0, 1.0, 0.0}, 1e-15},    {0, 90.0, 90.0, {0.0, 0.0, -1.0}, 1e-15},
      {0, 90.0, 180.0, {0.0, -1.0, 0.0}, 1e-15}, {1, 90.0, 90.0, {0.0, 0.0, 1.0}, 1e-15},
      {-1, 90.0, 90.0, {0.0, 0.0, -1.0}, 1e-15}, {1, 135.0, 180.0, {-h, -h, 0.0}, 1e-15},
      {2, 90.0, 90.0, {0.0, -1.0, 0.0}, 1e-15},  {-2, 90.0, 90.0, {0.0, 1.0, 0.0}, 1e-15},
      {3, 90.0, 90.0, {0.0, 1.0, 0.0}, 1e-15},   {2, 90.0, 0.0, {0.0, 0.0, 1.0}, 1e-15},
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

// Placements whose square roots meet a value that is 0 exactly: an atom in the plane of the
// references between or beside the two bonds (forms +1 and -1), or in the plane of C2 and the
// normal (forms 2 and others). References C1 = (0,0,0), C2 = (1,0,0), C3 = (0,1,0), at 90 degrees
// in C1 (the normal of the forms 2 is +z), or the usual triangle with C3 = (1,1,0). Positions by
// hand; each is then used as the first reference of atom 5, which must come out finite too.
TEST(Buildz, PlacementsOnTheBoundaryOfTheirSquareRoots) {
  const double h = std::sqrt(0.5), c30 = std::sqrt(0.75);
  struct Case {
    bool right_angle;  // C3 = (0,1,0) rather than (1,1,0)
    int form;
    double alph, bet;
    P expected;
  };
  const Case cases[] = {
      {true, 1, 30.0, 60.0, {c30, 0.5, 0.0}},   {true, -1, 30.0, 60.0, {c30, 0.5, 0.0}},
      {true, 1, 60.0, 30.0, {0.5, c30, 0.0}},   {true, 1, 45.0, 45.0, {h, h, 0.0}},
      {true, 1, 60.0, 150.0, {0.5, -c30, 0.0}}, {true, -1, 90.0, 180.0, {0.0, -1.0, 0.0}},
      {true, 1, 180.0, 90.0, {-1.0, 0.0, 0.0}}, {true, 1, 135.0, 135.0, {-h, -h, 0.0}},
      {true, 2, 90.0, 0.0, {0.0, 0.0, 1.0}},    {true, 3, 90.0, 180.0, {0.0, 0.0, -1.0}},
      {true, 2, 60.0, 30.0, {0.5, 0.0, c30}},   {true, -2, 30.0, 60.0, {c30, 0.0, 0.5}},
      {true, 2, 120.0, 30.0, {-0.5, 0.0, c30}}, {false, 2, 90.0, 0.0, {0.0, 0.0, 1.0}},
      {false, 1, 45.0, 90.0, {h, -h, 0.0}},     {false, 1, 22.5, 22.5, {std::cos(M_PI / 8), std::sin(M_PI / 8), 0}},
  };
  for (const double s : {1e-3, 1.0, 1e6}) {
    for (const Case& c : cases) {
      Zmat zm(5);
      if (c.right_angle) zm.x(3) = 0.0;
      for (int k = 1; k <= 3; ++k) zm.x(k) *= s, zm.y(k) *= s;
      zm.row(4, 1, 2, 3, c.form, s, c.alph, c.bet);
      const bool on_x = std::fabs(c.expected[1]) + std::fabs(c.expected[2]) < 0.5;  // 4, 1, 2 collinear
      zm.row(5, 4, 1, on_x ? 3 : 2, 0, s, 90.0, 90.0);
      zm.build();
      SCOPED_TRACE(testing::Message() << "form " << c.form << " alph " << c.alph << " bet " << c.bet << " scale "
                                      << s);
      for (std::size_t r = 0; r < 3; ++r) EXPECT_NEAR(zm.at(4)[r] / s, c.expected[r], 1e-14) << "component " << r;
      const P p5 = zm.at(5);
      EXPECT_TRUE(std::isfinite(p5[0]) && std::isfinite(p5[1]) && std::isfinite(p5[2]));
      EXPECT_NEAR(norm(sub(p5, zm.at(4))) / s, 1.0, 1e-14);
    }
  }
}

// The same on random reference triangles: atoms in the plane of C1, C2, C3 (forms 1 and -1) or in
// the plane of C1, C2 and the normal (form 2), their angles measured from the known position.
TEST(Buildz, RandomPlacementsInAPlaneOfTheirReferences) {
  std::mt19937 gen(41);
  std::uniform_real_distribution<double> u(-2.0, 2.0);
  const auto random_point = [&] { return P{u(gen), u(gen), u(gen)}; };
  int tried = 0;
  while (tried < 300) {
    const P p1 = random_point(), p2 = random_point(), p3 = random_point();
    const P e2 = sub(p2, p1), e3 = sub(p3, p1);
    const P normal = cross(sub(p1, p3), e2);                 // u x v of the routine
    if (norm(normal) < 0.3 * norm(e2) * norm(e3)) continue;  // keep the references well apart
    ++tried;
    const bool in_reference_plane = tried % 2 == 0;
    const P other = in_reference_plane ? e3 : normal;
    const double a = u(gen), b = u(gen);
    const P bond = {a * e2[0] + b * other[0], a * e2[1] + b * other[1], a * e2[2] + b * other[2]};
    Zmat zm(4);
    for (std::size_t r = 0; r < 3; ++r) {
      zm.x(static_cast<int>(r) + 1) = std::array{p1[0], p2[0], p3[0]}[r];
      zm.y(static_cast<int>(r) + 1) = std::array{p1[1], p2[1], p3[1]}[r];
      zm.z(static_cast<int>(r) + 1) = std::array{p1[2], p2[2], p3[2]}[r];
    }
    const int form = in_reference_plane ? (tried % 4 == 0 ? 1 : -1) : 2;
    const double third = angle_deg(bond, in_reference_plane ? e3 : normal);
    zm.row(4, 1, 2, 3, form, norm(bond), angle_deg(bond, e2), third);
    zm.build();
    const P expected = {p1[0] + bond[0], p1[1] + bond[1], p1[2] + bond[2]};
    for (std::size_t r = 0; r < 3; ++r)
      EXPECT_NEAR(zm.at(4)[r], expected[r], 1e-9) << "case " << tried << " form " << form << " component " << r;
  }
}

// Angles that no position meets (between the two bonds the angles fall short of the 90 degrees
// between the references, or the bond leans further from C2 than the normal allows) are not made
// into a position: the square root of a negative value gives non-numbers, as documented.
TEST(Buildz, ImpossibleAnglesStillGiveNonNumbers) {
  struct Case {
    int form;
    double alph, bet;
  } const cases[] = {{1, 30.0, 50.0}, {-1, 10.0, 10.0}, {3, 20.0, 20.0}, {2, 30.0, 30.0}};
  for (const Case& c : cases) {
    Zmat zm(4);
    zm.x(3) = 0.0;
    zm.row(4, 1, 2, 3, c.form, 1.0, c.alph, c.bet);
    zm.build();
    EXPECT_TRUE(std::isnan(zm.x(4)) || std::isnan(zm.y(4)) || std::isnan(zm.z(4)))
        << "form " << c.form << " alph " << c.alph << " bet " << c.bet;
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
  const P known[] = {{0.0, 0.0, 0.0},  {1.0, 0.0, 0.0},  {1.0, 1.0, 0.0},   {-0.4, 0.3, 1.1},
                     {-1.2, 1.5, 0.9}, {2.1, 1.7, -0.6}, {0.3, -1.1, -0.8}, {-0.9, -0.5, 2.2}};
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
