#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/sanitizers.hpp"
#include "platform/array.hpp"
#include "platform/units.hpp"
#include "support/stops.hpp"
#include "toolbox/molecules/analysis/core_surface.hpp"
#include "toolbox/molecules/structure_files/module_data.hpp"

namespace {

using platform::Array;
using namespace toolbox_molecules;

struct Cluster {
  Array<double> x, y, z;
  explicit Cluster(const std::vector<std::array<double, 3>>& points)
      : x("x", static_cast<int>(points.size())), y("y", static_cast<int>(points.size())),
        z("z", static_cast<int>(points.size())) {
    for (std::size_t i = 0; i < points.size(); ++i) {
      const int k = static_cast<int>(i) + 1;
      x(k) = points[i][0];
      y(k) = points[i][1];
      z(k) = points[i][2];
    }
  }
  int n() const { return static_cast<int>(x.size()); }
};

// Twelve corners of a regular icosahedron of radius r about the origin.
std::vector<std::array<double, 3>> icosahedron(double r) {
  const double phi = (1.0 + std::sqrt(5.0)) / 2.0;
  const double s = r / std::sqrt(1.0 + phi * phi);
  std::vector<std::array<double, 3>> p;
  for (double u : {-1.0, 1.0}) {
    for (double v : {-1.0, 1.0}) {
      p.push_back({0.0, u * s, v * phi * s});
      p.push_back({u * s, v * phi * s, 0.0});
      p.push_back({v * phi * s, 0.0, u * s});
    }
  }
  return p;
}

const std::string rule(80, '-');

// The driver adds to the run's shared tick accumulator; each test gives it back its value.
class CoreSurface : public ::testing::Test {
 protected:
  void TearDown() override { variables_time::dnpfcs = saved_; }

 private:
  std::int64_t saved_ = variables_time::dnpfcs;
};

TEST_F(CoreSurface, CentroidIsThePlainMean) {
  const Cluster c({{0, 0, 0}, {3, 0, 6}, {0, 3, 0}});
  double xg = 0, yg = 0, zg = 0;
  centre_de_masse(3, c.x, c.y, c.z, xg, yg, zg);
  EXPECT_DOUBLE_EQ(xg, 1.0);
  EXPECT_DOUBLE_EQ(yg, 1.0);
  EXPECT_DOUBLE_EQ(zg, 2.0);
  EXPECT_STOP(centre_de_masse(4, c.x, c.y, c.z, xg, yg, zg), 2, "'xloc'");
}

TEST_F(CoreSurface, CentroidOfCoordinatesWhoseSumOverflows) {
  // Sums beyond the doubles: the centroid is still the mean; an ordinary sum keeps its bits
  const Cluster c({{1e308, 1.5e308, 1.0}, {1e308, 1.5e308, 2.0}, {1e308, -1.5e308, 3.0}});
  double xg = 0, yg = 0, zg = 0;
  centre_de_masse(3, c.x, c.y, c.z, xg, yg, zg);
  EXPECT_DOUBLE_EQ(xg, 1e308);
  EXPECT_DOUBLE_EQ(yg, 0.5e308);
  EXPECT_EQ(zg, 2.0);

  // The far atoms of the driver are reported at their distance from that centroid
  const Cluster far({{0, 0, 1}, {0, 1, 0}, {1e308, 0, 0}, {1e308, 1, 0}, {0, 0, -1}});
  Array<bool> flags("flags", 5);
  int nsurf = -1;
  platform::ConsoleCapture console;
  EXPECT_STOP(manalyse_coeur_surface(far.x, far.y, far.z, 5, nsurf, flags, 0.1, false), platform::exit_after_message,
              "");
  EXPECT_NE(console.text().find("lies 0.4000E+308 Angstrom"), std::string::npos) << console.text();
}

TEST_F(CoreSurface, ConvexClustersAreAllSurface) {
  const std::vector<std::vector<std::array<double, 3>>> shapes{
      {{1, 1, 1}, {1, -1, -1}, {-1, 1, -1}, {-1, -1, 1}},                 // tetrahedron
      {{2, 0, 0}, {0, 2, 0}, {-2, 0, 0}, {0, -2, 0}, {1.414, 1.414, 0}},  // flat ring
  };
  for (const auto& shape : shapes) {
    const Cluster c(shape);
    Array<bool> first("first", c.n());
    double xg = 0, yg = 0, zg = 0;
    centre_de_masse(c.n(), c.x, c.y, c.z, xg, yg, zg);
    manalyse_coeur_surface_run1(c.x, c.y, c.z, xg, yg, zg, first, c.n(), 0.1, false);
    for (bool s : first) EXPECT_TRUE(s);
    Array<bool> flags("flags", c.n());
    int nsurf = -1;
    manalyse_coeur_surface(c.x, c.y, c.z, c.n(), nsurf, flags, 0.1, false);
    EXPECT_EQ(nsurf, c.n());
  }
}

TEST_F(CoreSurface, IcosahedronWithAnInnerAtom) {
  auto points = icosahedron(2.8);
  points.push_back({0.01, 0.0, 0.0});
  const Cluster c(points);
  Array<bool> flags("flags", 13);
  double xg = 0, yg = 0, zg = 0;
  centre_de_masse(13, c.x, c.y, c.z, xg, yg, zg);
  manalyse_coeur_surface_run1(c.x, c.y, c.z, xg, yg, zg, flags, 13, 0.5, false);
  for (int i = 1; i <= 12; ++i) EXPECT_TRUE(flags(i)) << i;
  EXPECT_FALSE(flags(13));

  int nsurf = 0;
  manalyse_coeur_surface(c.x, c.y, c.z, 13, nsurf, flags, 0.5, false);
  EXPECT_EQ(nsurf, 12);
  EXPECT_FALSE(flags(13));
  EXPECT_DOUBLE_EQ(mcount_surface(flags, c.x, c.y, c.z, 13), 12.0);
}

TEST_F(CoreSurface, ToleranceDecidesHowFarAnAtomMayStickOut) {
  // Seen from G = origin, the plane through atom 1 at (0, 0, 1) is z = 1; atom 2 lies 0.5 beyond.
  const Cluster c({{0, 0, 1}, {1, 0, 1.5}});
  Array<bool> flags("flags", 2);
  const double tols[] = {0.0, 0.25, 0.5, 0.75};
  const bool surface[] = {false, false, false, true};  // beyond by exactly tol is not tolerated
  for (int k = 0; k < 4; ++k) {
    manalyse_coeur_surface_run1(c.x, c.y, c.z, 0.0, 0.0, 0.0, flags, 2, tols[k], false);
    EXPECT_EQ(flags(1), surface[k]) << "tol " << tols[k];
  }
}

TEST_F(CoreSurface, SecondPassTurnsCoreAtomsSeenFromWalkPointsIntoSurface) {
  // Atoms in the plane y = 0. Atom 6 is a core atom seen from G but a surface atom seen from a
  // point of the walk inward from another surface atom; atom 2 stays in the core. Flags that the
  // first pass set stay set.
  const Cluster c({{-1, 0, 4}, {-2, 0, 1}, {3, 0, -3}, {-4, 0, 3}, {0, 0, 4}, {-1, 0, -1}});
  Array<bool> flags("flags", 6);
  double xg = 0, yg = 0, zg = 0;
  centre_de_masse(6, c.x, c.y, c.z, xg, yg, zg);
  manalyse_coeur_surface_run1(c.x, c.y, c.z, xg, yg, zg, flags, 6, 0.1, false);
  const bool first[] = {true, false, true, true, true, false};
  for (int i = 1; i <= 6; ++i) EXPECT_EQ(flags(i), first[i - 1]) << i;
  manalyse_coeur_surface_run2(c.x, c.y, c.z, xg, yg, zg, flags, 6, 0.1, false);
  const bool second[] = {true, false, true, true, true, true};
  for (int i = 1; i <= 6; ++i) EXPECT_EQ(flags(i), second[i - 1]) << i;
}

TEST_F(CoreSurface, SurfaceAtomNearTheCentroidStartsNoWalk) {
  // Atom 1 lies 0.5 from G and is a surface atom; atom 2 is a core atom seen from G. Run 2
  // with only atom 1 flagged must leave atom 2 as it was, since no walk point is visited.
  const Cluster c({{0.5, 0, 0}, {0.2, 0, 0}});
  Array<bool> flags("flags", 2);
  flags(1) = true;
  flags(2) = false;
  manalyse_coeur_surface_run2(c.x, c.y, c.z, 0.0, 0.0, 0.0, flags, 2, 0.0, false);
  EXPECT_TRUE(flags(1));
  EXPECT_FALSE(flags(2));
}

TEST_F(CoreSurface, AWalkFromASurfaceAtomFarFromTheReferencePointStops) {
  // A walk of 1 A steps from an atom 1e99 A away would never end (beyond 2^53 A a step no longer
  // moves the walk point): the run stops at once, naming the atom and its distance
  struct Case {
    double far;
    const char* distance;
  };
  for (const Case& c : {Case{1e99, "0.1000E+100"}, Case{1e16, "0.1000E+017"}, Case{-2e6, "0.2000E+007"}}) {
    const Cluster cluster({{0, 0, 1}, {0, 1, 0}, {c.far, 0, 0}, {1, 0, 0}});
    Array<bool> flags("flags", 4);
    flags(3) = true;
    platform::ConsoleCapture console;
    EXPECT_STOP(manalyse_coeur_surface_run2(cluster.x, cluster.y, cluster.z, 0.0, 0.0, 0.0, flags, 4, 0.1, false),
                platform::exit_after_message, "");
    EXPECT_EQ(console.text(), std::string("Core-surface identification: surface atom 3 lies ") + c.distance +
                                  " Angstrom from the reference point; the inward walk reaches 1000000 Angstrom at"
                                  " most\n")
        << c.far;
  }
  // The driver: the far atom pulls the centroid 1e98 A away from the others
  const Cluster cluster({{0, 0, 1}, {0, 1, 0}, {1e99, 0, 0}, {1, 0, 0}, {0, 0, -1}});
  Array<bool> flags("flags", 5);
  int nsurf = -1;
  platform::ConsoleCapture console;
  EXPECT_STOP(manalyse_coeur_surface(cluster.x, cluster.y, cluster.z, 5, nsurf, flags, 0.1, false),
              platform::exit_after_message, "");
  EXPECT_NE(console.text().find("Angstrom from the reference point"), std::string::npos) << console.text();
}

TEST_F(CoreSurface, VerboseReportOfNoAtoms) {
  const Cluster c({});
  Array<bool> flags("flags", 0);
  int nsurf = 5;
  std::string out;
  {
    platform::ConsoleCapture cap;
    manalyse_coeur_surface(c.x, c.y, c.z, 0, nsurf, flags, 0.5, true);
    out = cap.text();
  }
  EXPECT_EQ(nsurf, 0);
  EXPECT_EQ(out,
            " Core-surface identification. 1st algorithm\n\n"
            " Core-surface identification. 2nd algorithm\n\n" +
                rule + "\n       Number & List of surface atoms\n   0   \n" + rule + "\n");
}

TEST_F(CoreSurface, VerboseReportListsTheSurfaceAtomsAfterTheirCount) {
  auto points = icosahedron(2.8);
  points.insert(points.begin() + 2, {0.01, 0.0, 0.0});  // the inner atom is atom 3
  const Cluster c(points);
  Array<bool> flags("flags", 13);
  int nsurf = 0;
  std::string out;
  {
    platform::ConsoleCapture cap;
    manalyse_coeur_surface(c.x, c.y, c.z, 13, nsurf, flags, 0.5, true);
    out = cap.text();
  }
  const std::string dots(13, '.');
  std::string list = "  12   ";
  for (int i = 1; i <= 13; ++i) {
    if (i == 3) continue;
    char field[8];
    std::snprintf(field, sizeof field, "%4d ", i);
    list += field;
  }
  EXPECT_EQ(out, " Core-surface identification. 1st algorithm\n" + dots + "\n" +
                     " Core-surface identification. 2nd algorithm\n" + dots + "\n" + rule +
                     "\n       Number & List of surface atoms\n" + list + "\n" + rule + "\n");
}

TEST_F(CoreSurface, DriverAddsItsTicksToTheAccumulatorWhateverVerbose) {
  const Cluster c(icosahedron(2.0));
  Array<bool> flags("flags", 12);
  int nsurf = 0;
  const auto before = variables_time::dnpfcs;
  manalyse_coeur_surface(c.x, c.y, c.z, 12, nsurf, flags, 0.5, false);
  EXPECT_GT(variables_time::dnpfcs, before);
  Array<bool> few("few", 11);
  EXPECT_STOP(manalyse_coeur_surface(c.x, c.y, c.z, 12, nsurf, few, 0.5, false), 2, "'ysloc'");
}

TEST_F(CoreSurface, CountOfSurfaceFlags) {
  Array<bool> flags("flags", 4);
  flags(1) = true, flags(3) = true, flags(4) = true;
  const Array<double> unused("u", 1);
  EXPECT_DOUBLE_EQ(mcount_surface(flags, unused, unused, unused, 3), 2.0);
  EXPECT_DOUBLE_EQ(mcount_surface(flags, unused, unused, unused, 0), 0.0);
  EXPECT_DOUBLE_EQ(mcount_surface(flags, unused, unused, unused, -2), 0.0);
  EXPECT_STOP(mcount_surface(flags, unused, unused, unused, 5), 2, "'ysurface'");
}

// The plain scan, kept as the reference for the driver: every test runs over atoms 1..n in index
// order, both passes exactly as described beside the routines.
std::vector<bool> plain_scan(const Cluster& c, double tol) {
  const int n = c.n();
  const auto seen_from = [&](int j, double px, double py, double pz) {
    const double a = c.x(j) - px, b = c.y(j) - py, cc = c.z(j) - pz;
    const double d = -(a * c.x(j) + b * c.y(j) + cc * c.z(j));
    const double norm = std::sqrt(a * a + b * b + cc * cc);
    const double sp = (a * px + b * py + cc * pz + d) / norm;
    for (int k = 1; k <= n; ++k) {
      const double sk = (a * c.x(k) + b * c.y(k) + cc * c.z(k) + d) / norm;
      if (sk * sp < 0.0 && std::fabs(sk) >= tol) return false;
    }
    return true;
  };
  double xg = 0, yg = 0, zg = 0;
  for (int i = 1; i <= n; ++i) xg += c.x(i), yg += c.y(i), zg += c.z(i);
  const double count = static_cast<double>(static_cast<float>(n));
  xg /= count, yg /= count, zg /= count;
  std::vector<bool> flags(static_cast<std::size_t>(n) + 1, false);
  for (int i = 1; i <= n; ++i) flags[static_cast<std::size_t>(i)] = seen_from(i, xg, yg, zg);
  const auto length = [](double u, double v, double w) { return std::sqrt(u * u + v * v + w * w); };
  for (int i = 1; i <= n; ++i) {
    if (!flags[static_cast<std::size_t>(i)]) continue;
    const double d0 = length(c.x(i) - xg, c.y(i) - yg, c.z(i) - zg);
    double qx = c.x(i), qy = c.y(i), qz = c.z(i);
    for (double s = 1.0; length(qx - xg, qy - yg, qz - zg) >= 1.0; s += 1.0) {
      const double px = xg + (c.x(i) - xg) * (d0 - s) / d0;
      const double py = yg + (c.y(i) - yg) * (d0 - s) / d0;
      const double pz = zg + (c.z(i) - zg) * (d0 - s) / d0;
      for (int j = 1; j <= n; ++j)
        if (!flags[static_cast<std::size_t>(j)]) flags[static_cast<std::size_t>(j)] = seen_from(j, px, py, pz);
      qx = px, qy = py, qz = pz;
    }
  }
  return flags;
}

// Atoms of an fcc lattice (a = 3.92 A, platinum) inside the ellipsoid of semi-axes rx, ry, rz
// about an atom, each moved by up to `jitter` A along every axis by a fixed pseudo-random
// sequence.
std::vector<std::array<double, 3>> fcc_particle(double rx, double ry, double rz, double jitter = 0.0) {
  const double a = 3.92;
  const double basis[4][3] = {{0, 0, 0}, {0.5, 0.5, 0}, {0.5, 0, 0.5}, {0, 0.5, 0.5}};
  const int m = static_cast<int>(std::max({rx, ry, rz}) / a) + 2;
  std::uint32_t state = 12345;
  const auto shake = [&] {
    state = state * 1664525u + 1013904223u;
    return jitter * (2.0 * (state >> 8) / 16777216.0 - 1.0);
  };
  std::vector<std::array<double, 3>> points;
  for (int i = -m; i <= m; ++i)
    for (int j = -m; j <= m; ++j)
      for (int k = -m; k <= m; ++k)
        for (const auto& b : basis) {
          const double x = (i + b[0]) * a, y = (j + b[1]) * a, z = (k + b[2]) * a;
          if ((x / rx) * (x / rx) + (y / ry) * (y / ry) + (z / rz) * (z / rz) > 1.0) continue;
          points.push_back({x + shake(), y + shake(), z + shake()});
        }
  return points;
}

TEST_F(CoreSurface, DriverGivesTheFlagsOfThePlainScan) {
  struct Shape {
    const char* name;
    std::vector<std::array<double, 3>> points;
  };
  const std::vector<Shape> shapes{
      {"sphere", fcc_particle(10.0, 10.0, 10.0)},         {"stretched", fcc_particle(14.0, 8.0, 8.0)},
      {"flattened", fcc_particle(11.0, 11.0, 5.0)},       {"shaken sphere", fcc_particle(9.5, 9.5, 9.5, 0.4)},
      {"shaken rod", fcc_particle(6.0, 6.0, 16.0, 0.25)},
  };
  for (const Shape& shape : shapes) {
    const Cluster c(shape.points);
    ASSERT_GT(c.n(), 150) << shape.name;
    for (const double tol : {0.0, 0.3, 0.5, 1.0, 2.0}) {
      const std::vector<bool> expected = plain_scan(c, tol);
      Array<bool> flags("flags", c.n());
      int nsurf = -1;
      manalyse_coeur_surface(c.x, c.y, c.z, c.n(), nsurf, flags, tol, false);
      int count = 0;
      for (int i = 1; i <= c.n(); ++i) {
        EXPECT_EQ(flags(i), expected[static_cast<std::size_t>(i)]) << shape.name << " tol " << tol << " atom " << i;
        count += expected[static_cast<std::size_t>(i)] ? 1 : 0;
      }
      EXPECT_EQ(nsurf, count) << shape.name << " tol " << tol;
      EXPECT_GT(count, 0);
      EXPECT_LT(count, c.n()) << shape.name << " tol " << tol;
    }
  }
}

// Atoms of an fcc lattice (a = 3.92 A) about an atom inside the truncated octahedron
// |x| + |y| + |z| <= octa, max(|x|, |y|, |z|) <= cube (in units of a / 2), shaken as fcc_particle
// shakes them.
std::vector<std::array<double, 3>> truncated_octahedron(int octa, int cube, double jitter = 0.0) {
  std::uint32_t state = 777;
  const auto shake = [&] {
    state = state * 1664525u + 1013904223u;
    return jitter * (2.0 * (state >> 8) / 16777216.0 - 1.0);
  };
  std::vector<std::array<double, 3>> points;
  for (int i = -cube; i <= cube; ++i)
    for (int j = -cube; j <= cube; ++j)
      for (int k = -cube; k <= cube; ++k) {
        if ((i + j + k) % 2 != 0 || std::abs(i) + std::abs(j) + std::abs(k) > octa) continue;
        points.push_back({1.96 * i + shake(), 1.96 * j + shake(), 1.96 * k + shake()});
      }
  return points;
}

// A truncated octahedron with half of its top (001) layer taken away, which leaves a step, and
// one atom added in a hollow site of the remaining half.
std::vector<std::array<double, 3>> stepped_particle_with_adatom(int octa, int cube) {
  std::vector<std::array<double, 3>> points;
  for (const auto& p : truncated_octahedron(octa, cube))
    if (!(p[2] > 1.96 * cube - 0.1 && p[0] > 0.0)) points.push_back(p);
  points.push_back({-3.92, 0.0, 1.96 * (cube + 1)});
  return points;
}

// The first pass alone of the plain scan, from G.
std::vector<bool> plain_first_pass(const Cluster& c, double tol, double xg, double yg, double zg) {
  std::vector<bool> flags(static_cast<std::size_t>(c.n()) + 1, false);
  for (int j = 1; j <= c.n(); ++j) {
    const double a = c.x(j) - xg, b = c.y(j) - yg, cc = c.z(j) - zg;
    const double d = -(a * c.x(j) + b * c.y(j) + cc * c.z(j));
    const double norm = std::sqrt(a * a + b * b + cc * cc);
    const double sp = (a * xg + b * yg + cc * zg + d) / norm;
    bool surface = true;
    for (int k = 1; k <= c.n() && surface; ++k) {
      const double sk = (a * c.x(k) + b * c.y(k) + cc * c.z(k) + d) / norm;
      if (sk * sp < 0.0 && std::fabs(sk) >= tol) surface = false;
    }
    flags[static_cast<std::size_t>(j)] = surface;
  }
  return flags;
}

TEST_F(CoreSurface, BothPassesGiveTheFlagsOfThePlainScanOnParticlesOfEveryShape) {
  struct Shape {
    const char* name;
    std::vector<std::array<double, 3>> points;
  };
  // A simple cubic block of 1 A spacing about the origin: G is an atom, and the walks inward
  // along the axes stop exactly on atoms, from which the test of those atoms has no plane.
  std::vector<std::array<double, 3>> block;
  for (int i = -4; i <= 4; ++i)
    for (int j = -4; j <= 4; ++j)
      for (int k = -4; k <= 4; ++k) block.push_back({1.0 * i, 1.0 * j, 1.0 * k});
  std::vector<Shape> shapes{
      {"small truncated octahedron", truncated_octahedron(9, 6)},
      {"cubic block", block},
  };
  // The plain scan of the larger shapes takes many minutes under the sanitizers: there the two
  // smallest stand for them.
  if (!test_support::sanitized) {
    shapes.push_back({"truncated octahedron", truncated_octahedron(12, 8)});
    shapes.push_back({"shaken truncated octahedron", truncated_octahedron(12, 8, 0.3)});
    shapes.push_back({"sphere", fcc_particle(12.0, 12.0, 12.0)});
    shapes.push_back({"shaken sphere", fcc_particle(13.0, 13.0, 13.0, 0.4)});
    shapes.push_back({"step and adatom", stepped_particle_with_adatom(12, 8)});
  }
  for (const Shape& shape : shapes) {
    const Cluster c(shape.points);
    ASSERT_GT(c.n(), 300) << shape.name;
    double xg = 0, yg = 0, zg = 0;
    centre_de_masse(c.n(), c.x, c.y, c.z, xg, yg, zg);
    for (const double tol : {0.0, 0.5, 1.0}) {
      const std::vector<bool> first = plain_first_pass(c, tol, xg, yg, zg);
      const std::vector<bool> both = plain_scan(c, tol);
      Array<bool> flags("flags", c.n());
      manalyse_coeur_surface_run1(c.x, c.y, c.z, xg, yg, zg, flags, c.n(), tol, false);
      int differ = 0;
      for (int i = 1; i <= c.n(); ++i) differ += flags(i) != first[static_cast<std::size_t>(i)] ? 1 : 0;
      EXPECT_EQ(differ, 0) << shape.name << " tol " << tol << ": first pass";
      manalyse_coeur_surface_run2(c.x, c.y, c.z, xg, yg, zg, flags, c.n(), tol, false);
      differ = 0;
      for (int i = 1; i <= c.n(); ++i) differ += flags(i) != both[static_cast<std::size_t>(i)] ? 1 : 0;
      EXPECT_EQ(differ, 0) << shape.name << " tol " << tol << ": second pass";
      int nsurf = -1;
      manalyse_coeur_surface(c.x, c.y, c.z, c.n(), nsurf, flags, tol, false);
      differ = 0;
      int count = 0;
      for (int i = 1; i <= c.n(); ++i) {
        differ += flags(i) != both[static_cast<std::size_t>(i)] ? 1 : 0;
        count += both[static_cast<std::size_t>(i)] ? 1 : 0;
      }
      EXPECT_EQ(differ, 0) << shape.name << " tol " << tol << ": driver";
      EXPECT_EQ(nsurf, count) << shape.name << " tol " << tol;
      EXPECT_LT(count, c.n()) << shape.name << " tol " << tol;
    }
  }
}

TEST_F(CoreSurface, PlaneRoutines) {
  // Plane z = 1 (0, 0, 1, -1)
  EXPECT_TRUE(mi_oppose_ref_plan(0, 0, 1, -1, 0, 0, 0, 0, 0, 2));
  EXPECT_TRUE(mi_oppose_ref_plan(0, 0, 2, -2, 5, 5, 3, 1, 1, -3));
  EXPECT_FALSE(mi_oppose_ref_plan(0, 0, 1, -1, 0, 0, 0, 4, 4, 0.5));
  EXPECT_FALSE(mi_oppose_ref_plan(0, 0, 1, -1, 0, 0, 1, 0, 0, 2));  // a point on the plane
  double a = 0, b = 0, c = 0, d = 0;
  mvecteur_g_i(1, 2, 3, 0, 0, 1, a, b, c, d);
  EXPECT_DOUBLE_EQ(a, 1.0);
  EXPECT_DOUBLE_EQ(b, 2.0);
  EXPECT_DOUBLE_EQ(c, 2.0);
  EXPECT_DOUBLE_EQ(d, -(1.0 + 4.0 + 6.0));
}

}  // namespace
