// The grid searches of the descriptors and of nnlist against the double loops over all pairs.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "platform/array.hpp"
#include "support/stops.hpp"
#include "toolbox/molecules/analysis/effective_coordination.hpp"
#include "toolbox/molecules/analysis/neighbour_grid.hpp"
#include "toolbox/molecules/analysis/periodic.hpp"

namespace {

using platform::Array;
using namespace toolbox_molecules;
using Points = std::vector<std::array<double, 3>>;

struct Coordinates {
  Array<double> x, y, z;
  explicit Coordinates(const Points& points)
      : x("x", static_cast<int>(points.size())), y("y", static_cast<int>(points.size())),
        z("z", static_cast<int>(points.size())) {
    for (std::size_t i = 0; i < points.size(); ++i) {
      const int k = static_cast<int>(i) + 1;
      x(k) = points[i][0], y(k) = points[i][1], z(k) = points[i][2];
    }
  }
  int n() const { return static_cast<int>(x.size()); }
};

// fcc sites (edge a) within `radius` of the origin, shaken by up to `shake` along each axis.
Points fcc(double a, double radius, double shake = 0.0, unsigned seed = 1) {
  std::mt19937_64 gen(seed);
  std::uniform_real_distribution<double> jitter(-shake, shake);
  const double basis[4][3] = {{0, 0, 0}, {0.5, 0.5, 0}, {0.5, 0, 0.5}, {0, 0.5, 0.5}};
  const int m = static_cast<int>(radius / a) + 2;
  Points points;
  for (int i = -m; i <= m; ++i)
    for (int j = -m; j <= m; ++j)
      for (int k = -m; k <= m; ++k)
        for (const auto& b : basis) {
          const double x = (i + b[0]) * a, y = (j + b[1]) * a, z = (k + b[2]) * a;
          if (x * x + y * y + z * z > radius * radius) continue;
          if (shake > 0.0)
            points.push_back({x + jitter(gen), y + jitter(gen), z + jitter(gen)});
          else
            points.push_back({x, y, z});
        }
  return points;
}

Points uniform(int n, double edge, unsigned seed) {
  std::mt19937_64 gen(seed);
  std::uniform_real_distribution<double> u(0.0, edge);
  Points points;
  for (int i = 0; i < n; ++i) points.push_back({u(gen), u(gen), u(gen)});
  return points;
}

Points scaled(Points points, double s) {
  for (auto& p : points)
    for (double& v : p) v *= s;
  return points;
}

// Atom 1 at the origin, atom 2 at distance d from it and 22 atoms spread over the sphere of radius
// ratio d about it: near ratio 1.436 the passes of atom 1's mean bond length come close to a
// fixed point slowly, and at lengths of 1e11 and more their rounding makes them cycle.
Points shell_about_a_pair(double d, double ratio) {
  Points points{{0, 0, 0}, {d, 0, 0}};
  for (int m = 0; m < 22; ++m) {
    const double theta = std::acos(1 - 2 * (m + 0.5) / 22.0), phi = m * 2.399963229728653;
    const double r = d * ratio;
    points.push_back(
        {-r * std::sin(theta) * std::cos(phi), r * std::sin(theta) * std::sin(phi), r * std::cos(theta)});
  }
  return points;
}

// The sets of atoms of the differential tests, degenerate ones among them.
struct Case {
  std::string name;
  Points points;
};

std::vector<Case> particles() {
  std::vector<Case> cases;
  cases.push_back({"random cube", uniform(700, 22.0, 7)});
  cases.push_back({"fcc sphere", fcc(3.92, 12.0)});
  cases.push_back({"shaken fcc sphere", fcc(3.92, 11.0, 0.15, 3)});
  Points line, diagonal, plane, stacked, spread;
  for (int k = 0; k < 300; ++k) line.push_back({1.3 * k, 0.0, 0.0});
  for (int k = 0; k < 300; ++k) diagonal.push_back({-4.0 + 0.9 * k, 2.0 + 0.9 * k, 0.9 * k});
  for (int i = 0; i < 20; ++i)
    for (int j = 0; j < 20; ++j) plane.push_back({2.7 * i, 2.7 * j + 0.3 * i, 5.0});
  for (int k = 0; k < 60; ++k)
    stacked.push_back({1.0 * (k % 5), 0.5 * (k % 5), 0.0});  // 12 atoms at each of 5 points
  cases.push_back({"line", line});
  cases.push_back({"diagonal line", diagonal});
  cases.push_back({"plane", plane});
  cases.push_back({"coincident atoms", stacked});
  // Two clusters a million Angstrom apart, an atom far out and one farther still
  spread = fcc(3.92, 7.0);
  for (const auto& p : fcc(3.92, 6.0, 0.1, 5)) spread.push_back({p[0] + 1e6, p[1] - 2e6, p[2]});
  spread.push_back({1e12, 0.0, 3.0});
  spread.push_back({-3e15, 1e15, 0.0});
  spread.push_back({2.0, 1e13, 2.0});
  cases.push_back({"spread", spread});
  cases.push_back({"one atom", {{1.0, 2.0, 3.0}}});
  cases.push_back({"two atoms", {{1.0, 2.0, 3.0}, {1.0, 4.5, 3.0}}});
  cases.push_back({"fcc at 1e-160", scaled(fcc(3.92, 9.0), 1e-160)});  // some squares underflow
  cases.push_back({"fcc at 1e-200", scaled(fcc(3.92, 9.0), 1e-200)});  // every square underflows
  cases.push_back({"fcc at 1e150", scaled(fcc(3.92, 9.0), 1e150)});    // every square overflows
  cases.push_back({"fcc at 1e300", scaled(fcc(3.92, 9.0), 1e300)});
  return cases;
}

// Cut-offs: none, coincidence only, between shells, the exact distance of a pair (the bound), and
// every pair.
std::vector<double> cutoffs(const Coordinates& c, double scale) {
  std::vector<double> list{-1.0,
                           -0.0,
                           0.0,
                           1.0 * scale,
                           2.8 * scale,
                           3.0 * scale,
                           5.6 * scale,
                           1e300,
                           std::numeric_limits<double>::infinity(),
                           std::numeric_limits<double>::quiet_NaN()};
  if (c.n() >= 2) {
    const double dx = c.x(1) - c.x(2), dy = c.y(1) - c.y(2), dz = c.z(1) - c.z(2);
    list.push_back(std::sqrt((dx * dx + dy * dy) + dz * dz));
  }
  return list;
}

double scale_of(const std::string& name) {
  if (name.find("1e-160") != std::string::npos) return 1e-160;
  if (name.find("1e-200") != std::string::npos) return 1e-200;
  if (name.find("1e150") != std::string::npos) return 1e150;
  if (name.find("1e300") != std::string::npos) return 1e300;
  return 1.0;
}

void expect_same_lists(const detail::NeighbourLists& grid, const detail::NeighbourLists& plain, int n,
                       const std::string& what) {
  ASSERT_EQ(grid.first.size(), plain.first.size()) << what;
  ASSERT_EQ(grid.atoms.size(), plain.atoms.size()) << what;
  for (int i = 1; i <= n + 1; ++i) ASSERT_EQ(grid.first(i), plain.first(i)) << what << ", atom " << i;
  for (std::int64_t k = 1; k <= grid.atoms.size(); ++k) ASSERT_EQ(grid.atoms(k), plain.atoms(k)) << what;
}

TEST(NeighbourGrid, ListsAreThoseOfTheDoubleLoopOnParticlesOfEveryShape) {
  for (const Case& c : particles()) {
    const Coordinates at(c.points);
    Array<bool> half("half", at.n());
    std::mt19937 gen(11);
    for (bool& b : half) b = (gen() & 1u) != 0;
    for (const double cutoff : cutoffs(at, scale_of(c.name))) {
      const std::string what = c.name + ", cut-off " + std::to_string(cutoff);
      expect_same_lists(detail::neighbour_lists("test", at.n(), at.x, at.y, at.z, cutoff, {}),
                        detail::neighbour_lists_plain(at.n(), at.x, at.y, at.z, cutoff, {}), at.n(), what);
      expect_same_lists(detail::neighbour_lists("test", at.n(), at.x, at.y, at.z, cutoff, half),
                        detail::neighbour_lists_plain(at.n(), at.x, at.y, at.z, cutoff, half), at.n(),
                        what + ", half the atoms");
    }
  }
}

TEST(NeighbourGrid, GridKeepsOnlyOccupiedCellsHoweverFarApartTheAtomsLie) {
  // Atoms a trillion Angstrom apart with a cut-off of 3: no table of every cell
  Points points{{0, 0, 0}, {1e12, 1e12, 1e12}, {-1e12, 5e11, 0}, {1, 1, 1}};
  const Coordinates at(points);
  const detail::CellGrid grid(at.n(), at.x, at.y, at.z, {}, 3.0);
  EXPECT_EQ(grid.members(), 4);
  EXPECT_EQ(grid.occupied(), 3);  // atoms 1 and 4 share a cell
  EXPECT_EQ(grid.edge(), 3.0);
  int seen = 0;
  grid.for_each_near(0.0, 0.0, 0.0, 3.0, [&](int j) { seen += j; });
  EXPECT_EQ(seen, 1 + 4);
  // A cut-off far finer than 2^-60 of the spread: the cells widen to 2^-60 of it
  const detail::CellGrid fine(at.n(), at.x, at.y, at.z, {}, 1e-30);
  EXPECT_EQ(fine.edge(), 2e12 * 0x1p-60);
}

// nnlist as the double loop filled the caller's table.
void nnlist_plain(int n, const Coordinates& c, Array<int, 2>& nn, Array<int>& inn, double r1, double r2) {
  for (int& count : inn) count = 0;
  for (int i = 1; i <= n - 1; ++i)
    for (int j = i + 1; j <= n; ++j) {
      const double dx = c.x(i) - c.x(j), dy = c.y(i) - c.y(j), dz = c.z(i) - c.z(j);
      if (std::sqrt((dx * dx + dy * dy) + dz * dz) <= r1 + r2) {
        inn(i) += 1;
        inn(j) += 1;
        nn(i, inn(i)) = j;
        nn(j, inn(j)) = i;
      }
    }
}

TEST(NeighbourGrid, NnlistFillsTheCallersTableAsTheDoubleLoopDoes) {
  for (const Case& c : particles()) {
    const Coordinates at(c.points);
    const double s = scale_of(c.name);
    for (const double cutoff : {0.0, 1.4 * s, 3.0 * s, 4.5 * s}) {
      const detail::NeighbourLists lists = detail::neighbour_lists_plain(at.n(), at.x, at.y, at.z, cutoff, {});
      int widest = 1;
      for (int i = 1; i <= at.n(); ++i) widest = std::max(widest, lists.count(i));
      Array<int, 2> nn("nn", at.n(), widest), nn_plain("nn", at.n(), widest);
      Array<int> inn("inn", at.n() + 2), inn_plain("inn", at.n() + 2);
      nn.fill(-7), nn_plain.fill(-7), inn.fill(-3), inn_plain.fill(-3);
      nnlist(at.n(), at.x, at.y, at.z, nn, inn, cutoff, 0.0);
      nnlist_plain(at.n(), at, nn_plain, inn_plain, cutoff, 0.0);
      const std::string what = c.name + ", cut-off " + std::to_string(cutoff);
      for (int i = 1; i <= at.n() + 2; ++i) ASSERT_EQ(inn(i), inn_plain(i)) << what;
      for (int i = 1; i <= at.n(); ++i)
        for (int k = 1; k <= widest; ++k) ASSERT_EQ(nn(i, k), nn_plain(i, k)) << what;
    }
  }
}

TEST(NeighbourGrid, NonFiniteCoordinatesStopNamingTheAtom) {
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  for (const auto& bad : std::vector<std::array<double, 3>>{{nan, 0, 0}, {0, inf, 0}, {0, 0, -inf}}) {
    const Coordinates at({{0, 0, 0}, {1, 0, 0}, bad, {2, 0, 0}});
    EXPECT_STOP(detail::neighbour_lists("cn_nps", 4, at.x, at.y, at.z, 3.0, {}), 2,
                "cn_nps: the coordinates of atom 3 (");
    Array<int, 2> nn("nn", 4, 4);
    Array<int> inn("inn", 4);
    EXPECT_STOP(nnlist(4, at.x, at.y, at.z, nn, inn, 1.0, 1.0), 2, "nnlist: the coordinates of atom 3 (");
    Array<double> ecn("ecn", 4);
    EXPECT_STOP(detail::effective_coordination(4, at.x, at.y, at.z, ecn), 2, "ecn_nps: the coordinates of atom 3 (");
  }
  // One atom alone is never placed: its coordinates are not read
  const Coordinates lone({{nan, nan, nan}});
  EXPECT_EQ(detail::neighbour_lists("test", 1, lone.x, lone.y, lone.z, 3.0, {}).count(1), 0);
}

// The weight underflows to exactly 0 from r/l = 3.01164 on, so pairs beyond 3.02 l add nothing.
TEST(NeighbourGrid, WeightIsExactlyZeroBeyondTheReachOfThePairSearch) {
  const auto weight = [](double q) { return std::exp(1.0 - std::pow(q, 6)); };
  EXPECT_GT(weight(3.0116), 0.0);  // just inside the threshold: a pair there is kept
  EXPECT_EQ(weight(3.01164), 0.0);
  // From below the reach by the rounding of r / l onwards, to far beyond
  double q = detail::ecn_weight_reach * (1.0 - 0x1p-50);
  for (int k = 0; k < 200000; ++k, q = std::nextafter(q, 10.0)) ASSERT_EQ(weight(q), 0.0) << q;
  for (q = detail::ecn_weight_reach; q < 1e6; q *= 1.0001) ASSERT_EQ(weight(q), 0.0) << q;
  EXPECT_EQ(weight(std::numeric_limits<double>::infinity()), 0.0);
}

bool same_bits(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }

TEST(NeighbourGrid, EffectiveCoordinationIsThatOfTheAllPairsSumToTheBit) {
  std::vector<Case> cases;
  for (Case& c : particles())
    if (c.name != "coincident atoms" && c.name != "fcc at 1e-200" && c.name != "spread") cases.push_back(c);
  // Scales about the absolute tests of the definition (dmin <= 0.001, the start of 1e6), a close
  // pair inside a particle, a particle with one atom 4e6 away (beyond the weight's reach of the
  // start) and one with a neighbour 1.5e6 away
  cases.push_back({"fcc at 1e-3", scaled(fcc(3.92, 9.0, 0.05, 9), 1e-3)});
  cases.push_back({"fcc at 1e-4", scaled(fcc(3.92, 9.0), 1e-4)});
  cases.push_back({"fcc at 1e5", scaled(fcc(3.92, 9.0, 0.05, 9), 1e5)});
  Points close = fcc(3.92, 8.0);
  close.push_back({close[3][0] + 0.0005, close[3][1], close[3][2]});
  cases.push_back({"close pair", close});
  Points far = fcc(3.92, 8.0, 0.1, 4);
  far.push_back({4e6, 0.0, 0.0});
  cases.push_back({"atom 4e6 away", far});
  cases.push_back({"pair 1.5e6 apart", {{0, 0, 0}, {1.5e6, 0, 0}, {1.5e6, 3.0, 0}}});
  cases.push_back({"passes cycling at 3e11", shell_about_a_pair(3e11, 1.43584)});
  cases.push_back({"passes cycling at 1.5e12", shell_about_a_pair(1.5e12, 1.42012)});
  // The stop of a computation, empty when it ran through.
  const auto stop_of = [](const auto& compute) {
    try {
      compute();
    } catch (const platform::RunStop& stop) {
      return stop.message();
    }
    return std::string();
  };
  for (const Case& c : cases) {
    const Coordinates at(c.points);
    Array<double> grid("ecn", at.n()), plain("ecn", at.n());
    const std::string grid_stop = stop_of([&] { detail::effective_coordination(at.n(), at.x, at.y, at.z, grid); });
    const std::string plain_stop =
        stop_of([&] { detail::effective_coordination_plain(at.n(), at.x, at.y, at.z, plain); });
    ASSERT_EQ(grid_stop, plain_stop) << c.name;
    if (!grid_stop.empty()) continue;
    for (int i = 1; i <= at.n(); ++i) {
      ASSERT_TRUE(same_bits(grid(i), plain(i))) << c.name << ", atom " << i << ": " << grid(i) << " " << plain(i);
      ASSERT_TRUE(std::isfinite(grid(i))) << c.name << ", atom " << i;
    }
  }
}

TEST(NeighbourGrid, EffectiveCoordinationOfAnAtomBeyondTheReachOfTheStart) {
  // No atom within the weight's reach of 1e6 A: the mean bond length starts from the nearest atom,
  // whose weight is 1, as it does for every atom nearer than 1e6 A to another
  for (const double d : {2e6, 4e6, 1e12, 1e150}) {
    const Coordinates pair(Points{{0.0, 0.0, 0.0}, {d, 0.0, 0.0}});
    Array<double> got("ecn", 2), plain("ecn", 2);
    detail::effective_coordination(2, pair.x, pair.y, pair.z, got);
    detail::effective_coordination_plain(2, pair.x, pair.y, pair.z, plain);
    EXPECT_EQ(got(1), 1.0) << d;
    EXPECT_EQ(got(2), 1.0) << d;
    EXPECT_TRUE(same_bits(got(1), plain(1)) && same_bits(got(2), plain(2))) << d;
  }
}

// Passes that the rounding of their sums makes cycle between lengths some 20 units in the last
// place apart, beyond the tolerance of 0.001 (at 3e11) or of 2^-50 of the length (at 1.5e12 and
// 5e12), end where the cycle closes: the numbers are those of the same atoms at a scale of 3
// Angstrom to within what the tolerance of 0.001 leaves there.
TEST(NeighbourGrid, EffectiveCoordinationWhosePassesCycleWithinTheRounding) {
  const struct {
    double d, ratio;
  } cases[] = {{3e11, 1.43584}, {3e11, 1.4365}, {1.5e12, 1.42012}, {5e12, 1.4276200000000001}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.d) + " " + std::to_string(c.ratio));
    const Coordinates far(shell_about_a_pair(c.d, c.ratio)), near(shell_about_a_pair(3.0, c.ratio));
    Array<double> got("ecn", far.n()), plain("ecn", far.n()), reference("ecn", near.n());
    detail::effective_coordination(far.n(), far.x, far.y, far.z, got);
    detail::effective_coordination_plain(far.n(), far.x, far.y, far.z, plain);
    detail::effective_coordination(near.n(), near.x, near.y, near.z, reference);
    for (int i = 1; i <= far.n(); ++i) {
      EXPECT_TRUE(same_bits(got(i), plain(i))) << i;
      EXPECT_NEAR(got(i), reference(i), 0.005) << i;
    }
  }
}

TEST(NeighbourGrid, EffectiveCoordinationOfAnAtomWhoseDistancesOverflowStopsNamingIt) {
  // The atom 1e200 away has no finite distance to any other (the squares overflow): its number
  // cannot be had, and the run stops naming it rather than write a NaN
  Points with_far = fcc(3.92, 8.0, 0.1, 6);
  with_far.push_back({1e200, 0.0, 0.0});
  const Coordinates far(with_far);
  Array<double> got("ecn", far.n());
  EXPECT_STOP(detail::effective_coordination(far.n(), far.x, far.y, far.z, got), 2,
              "ecn_nps: atom " + std::to_string(far.n()) + " lies inf Angstrom from its nearest atom");
}

}  // namespace
