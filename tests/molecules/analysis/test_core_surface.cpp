#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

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

TEST_F(CoreSurface, ConvexClustersAreAllSurface) {
  const std::vector<std::vector<std::array<double, 3>>> shapes{
      {{1, 1, 1}, {1, -1, -1}, {-1, 1, -1}, {-1, -1, 1}},                   // tetrahedron
      {{2, 0, 0}, {0, 2, 0}, {-2, 0, 0}, {0, -2, 0}, {1.414, 1.414, 0}},   // flat ring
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
  EXPECT_EQ(out, " Core-surface identification. 1st algorithm\n\n"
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
