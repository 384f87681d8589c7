#include "toolbox/molecules/analysis/effective_coordination.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>

#include "platform/stop.hpp"
#include "toolbox/molecules/analysis/distances.hpp"
#include "toolbox/molecules/analysis/neighbour_grid.hpp"

namespace toolbox_molecules::detail {

using platform::Array;
using platform::ArrayView;

namespace {

// dmin starts from this distance: atoms farther away never become the nearest.
constexpr double nearest_start = 1.0e6;

double weight(double r, double l) { return std::exp(1.0 - std::pow(r / l, 6)); }

// The passes of the mean bond length end when a pass moves it by 0.001 or less, or, for a length
// beyond 1e12 (where 0.001 is within the rounding of the length), by 2^-50 of it or less; or when
// a pass gives back a length that an earlier pass gave. The mean of the exact sums never falls
// when the length it starts from grows, so exact passes never come back to a length: when the
// rounded ones do, they cycle within the rounding of the sums (two lengths 20 units in the last
// place apart at 3e11, beyond 0.001), and no further pass can settle them; the length at which
// the cycle closes is taken. A mean that has not settled in max_passes passes stops the run.
constexpr int max_passes = 1000;

bool settled(double next, double l) { return !(std::fabs(next - l) > std::max(0.001, 0x1p-50 * std::fabs(l))); }

// The end of the passes of one mean. A cycle is found as Brent's method finds one: the length of
// each pass whose number is a power of two is kept, and the cycle closes when a pass gives it back.
class Passes {
 public:
  explicit Passes(double start) : kept_(start) {}
  // Whether the pass that took `l` to `next` ends the passes.
  bool end(double next, double l) {
    if (settled(next, l) || next == kept_) return true;  // settled is true for a mean that is not a number
    if (++since_ == span_) {
      kept_ = next;
      span_ *= 2;
      since_ = 0;
    }
    return false;
  }

 private:
  double kept_;
  int span_ = 1, since_ = 0;
};

[[noreturn]] void unsettled_stop(int i) {
  platform::runtime_stop("ecn_nps: the mean bond length of atom " + std::to_string(i) + " has not settled in " +
                         std::to_string(max_passes) + " passes");
}

// The grid of the pair searches: cells holding four atoms or fewer on average, as wide as that
// allows to within a factor of 2. From an edge of the widest extent over the cube root of the
// count, narrowed by the cube root of the excess (2 to 1024 at a time) until the cells are fine
// enough or the edge reaches its floor (atoms at a few points), then bisected between the last
// edge too coarse and the first fine enough.
CellGrid pair_grid(int n, ArrayView<const double> x, ArrayView<const double> y, ArrayView<const double> z) {
  double half_span = 0.0;
  const ArrayView<const double> axes[3] = {x, y, z};
  for (const ArrayView<const double>& v : axes) {
    const auto [lo, hi] = std::minmax_element(v.begin(), v.begin() + n);
    half_span = std::max(half_span, *hi * 0.5 - *lo * 0.5);
  }
  const auto fine_enough = [](const CellGrid& g) { return g.members() <= 4 * g.occupied(); };
  CellGrid grid(n, x, y, z, {}, 2.0 * half_span / std::cbrt(static_cast<double>(n)));
  double coarse = 0.0;  // the last edge too coarse (0: none tried)
  while (!fine_enough(grid)) {
    const double excess = static_cast<double>(grid.members()) / (4.0 * static_cast<double>(grid.occupied()));
    CellGrid finer(n, x, y, z, {}, grid.edge() / std::clamp(std::cbrt(excess), 2.0, 1024.0));
    if (!(finer.edge() < grid.edge())) return grid;
    coarse = grid.edge();
    grid = std::move(finer);
  }
  while (coarse > 2.0 * grid.edge()) {
    CellGrid middle(n, x, y, z, {}, std::sqrt(coarse) * std::sqrt(grid.edge()));
    if (!(middle.edge() > grid.edge() && middle.edge() < coarse)) break;
    if (fine_enough(middle)) {
      grid = std::move(middle);
    } else {
      coarse = middle.edge();
    }
  }
  return grid;
}

// The atoms within a radius of one atom, in increasing index order, with their distances.
class Surroundings {
 public:
  explicit Surroundings(int n) : j_("near_atoms", n), r_("near_distances", n), order_("near_order", n) {}

  // Makes the list of atom i hold at least every atom within `reach`.
  void cover(const CellGrid& grid, ArrayView<const double> x, ArrayView<const double> y, ArrayView<const double> z,
             int i, double reach) {
    if (i == atom_ && reach <= radius_) return;
    atom_ = i;
    radius_ = 1.1 * reach;
    count_ = 0;
    grid.for_each_near(x(i), y(i), z(i), radius_, [&](int j) {
      if (j != i && pair_distance(x, y, z, i, j) <= radius_) order_(++count_) = j;
    });
    std::sort(order_.begin(), order_.begin() + count_);
    for (int m = 1; m <= count_; ++m) {
      j_(m) = order_(m);
      r_(m) = pair_distance(x, y, z, i, j_(m));
    }
  }

  // The sums of one pass with the bond length l: sum of r w and sum of w, over the pairs within
  // the weight's reach, in increasing index order.
  void pass(double l, double& sum_rw, double& sum_w) const {
    const double reach = ecn_weight_reach * l;
    sum_rw = 0.0;
    sum_w = 0.0;
    for (int m = 1; m <= count_; ++m) {
      const double r = r_(m);
      if (r > reach) continue;
      const double w = weight(r, l);
      sum_rw += r * w;
      sum_w += w;
    }
  }

 private:
  Array<int> j_;
  Array<double> r_;
  Array<int> order_;
  int count_ = 0, atom_ = 0;
  double radius_ = -1.0;
};

// The shortest distance from atom i to another atom, starting from nearest_start: searches of
// growing reach until one finds an atom within its reach (every atom nearer has been seen then).
double shortest_distance(const CellGrid& grid, ArrayView<const double> x, ArrayView<const double> y,
                         ArrayView<const double> z, int i) {
  double reach = std::min(grid.edge(), nearest_start);
  for (;;) {
    double dmin = nearest_start;
    grid.for_each_near(x(i), y(i), z(i), reach, [&](int j) {
      if (j == i) return;
      const double r = pair_distance(x, y, z, i, j);
      if (r < dmin) dmin = r;
    });
    if (dmin <= reach || reach >= nearest_start) return dmin;
    reach = std::min(4.0 * reach, nearest_start);
  }
}

// The distance from atom i to its nearest atom, however far: searches of growing reach from
// nearest_start (for the atoms that have none nearer).
double far_nearest_distance(const CellGrid& grid, ArrayView<const double> x, ArrayView<const double> y,
                            ArrayView<const double> z, int i) {
  double reach = nearest_start;
  for (;;) {
    double dmin = std::numeric_limits<double>::infinity();
    grid.for_each_near(x(i), y(i), z(i), reach, [&](int j) {
      if (j == i) return;
      const double r = pair_distance(x, y, z, i, j);
      if (r < dmin) dmin = r;
    });
    if (dmin <= reach || std::isinf(reach)) return dmin;
    reach *= 4.0;
  }
}

// The stop for an atom so far from every other that its mean bond length leaves the doubles.
[[noreturn]] void unreachable_stop(int i, double nearest) {
  char distance[40];
  std::snprintf(distance, sizeof distance, "%.17g", nearest);
  platform::runtime_stop("ecn_nps: atom " + std::to_string(i) + " lies " + distance +
                         " Angstrom from its nearest atom, too far for its mean bond length to be taken in "
                         "doubles: its effective coordination number would not be a number");
}

// The stop for atom i, at distance 0 from another atom: the first such atom is named with it.
[[noreturn]] void coincident_stop(const CellGrid& grid, ArrayView<const double> x, ArrayView<const double> y,
                                  ArrayView<const double> z, int i) {
  int other = 0;
  grid.for_each_near(x(i), y(i), z(i), 0.0, [&](int j) {
    if (j != i && pair_distance(x, y, z, i, j) == 0.0 && (other == 0 || j < other)) other = j;
  });
  char where[160];
  std::snprintf(where, sizeof where, "(%.17g %.17g %.17g and %.17g %.17g %.17g)", x(i), y(i), z(i), x(other),
                y(other), z(other));
  platform::runtime_stop("ecn_nps: atoms " + std::to_string(i) + " and " + std::to_string(other) +
                         " are at distance 0 from each other " + where + ": the mean bond length of atom " +
                         std::to_string(i) + " would be 0 and its effective coordination number not a number");
}

}  // namespace

void effective_coordination(int n, ArrayView<const double> x, ArrayView<const double> y, ArrayView<const double> z,
                            ArrayView<double> ecn) {
  require_coordinate_extent(n, x, y, z);
  if (n <= 0) return;
  if (n == 1) {  // a lone atom: no weight at all (the coordinates are not read)
    ecn(1) = 0.0;
    return;
  }
  require_finite_coordinates("ecn_nps", n, x, y, z);
  const CellGrid grid = pair_grid(n, x, y, z);

  Array<double> dmin("dmin", n);
  for (int i = 1; i <= n; ++i) dmin(i) = shortest_distance(grid, x, y, z, i);
  for (int i = 1; i <= n; ++i)
    if (dmin(i) == 0.0) coincident_stop(grid, x, y, z, i);

  Surroundings near(n);
  for (int i = 1; i <= n; ++i) {
    // Mean bond length: the self-consistent weighted mean of the distances, from dmin up
    const auto mean_bond = [&](double l) {
      Passes passes(l);
      for (int pass = 1; pass <= max_passes; ++pass) {
        near.cover(grid, x, y, z, i, ecn_weight_reach * l);
        double sum_rw = 0.0, sum_w = 0.0;
        near.pass(l, sum_rw, sum_w);
        const double next = sum_rw / sum_w;
        if (passes.end(next, l)) return next;  // or not a number: no atom within reach
        l = next;
      }
      unsettled_stop(i);
    };
    double bond = dmin(i) <= 0.001 ? 2.0 * dmin(i) : mean_bond(dmin(i));
    if (std::isnan(bond) && dmin(i) == nearest_start) {
      // No atom lies within the weight's reach of nearest_start: the mean starts again from the
      // nearest atom, however far, whose weight is 1.
      const double nearest = far_nearest_distance(grid, x, y, z, i);
      if (std::isfinite(nearest)) bond = mean_bond(nearest);
      if (!std::isfinite(bond)) unreachable_stop(i, nearest);
    }

    // The bond length is a number here: the nearest atom carries a weight of 1 or more.
    near.cover(grid, x, y, z, i, ecn_weight_reach * bond);
    double sum_rw = 0.0, count = 0.0;
    near.pass(bond, sum_rw, count);
    ecn(i) = count;
  }
}

void effective_coordination_plain(int n, ArrayView<const double> x, ArrayView<const double> y,
                                  ArrayView<const double> z, ArrayView<double> ecn) {
  for (int i = 1; i <= n; ++i) {
    double dmin = nearest_start;
    for (int j = 1; j <= n; ++j) {
      if (j == i) continue;
      const double r = rij(x, y, z, i, j);
      if (r < dmin) dmin = r;
    }
    const auto mean_bond = [&](double l) {
      Passes passes(l);
      for (int pass = 1; pass <= max_passes; ++pass) {
        double sum_rw = 0.0, sum_w = 0.0;
        for (int j = 1; j <= n; ++j) {
          if (j == i) continue;
          const double r = rij(x, y, z, i, j);
          const double w = weight(r, l);
          sum_rw += r * w;
          sum_w += w;
        }
        const double next = sum_rw / sum_w;
        if (passes.end(next, l)) return next;
        l = next;
      }
      unsettled_stop(i);
    };
    double bond = dmin <= 0.001 ? 2.0 * dmin : mean_bond(dmin);
    if (std::isnan(bond) && dmin == nearest_start && n >= 2) {  // a lone atom has no weight at all
      double nearest = std::numeric_limits<double>::infinity();
      for (int j = 1; j <= n; ++j)
        if (j != i) nearest = std::min(nearest, rij(x, y, z, i, j));
      if (std::isfinite(nearest)) bond = mean_bond(nearest);
      if (!std::isfinite(bond)) unreachable_stop(i, nearest);
    }
    double count = 0.0;
    for (int j = 1; j <= n; ++j) {
      if (j == i) continue;
      count += weight(rij(x, y, z, i, j), bond);
    }
    ecn(i) = count;
  }
}

}  // namespace toolbox_molecules::detail
