#include "toolbox/molecules/analysis/neighbour_grid.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "platform/stop.hpp"
#include "toolbox/molecules/analysis/distances.hpp"

namespace toolbox_molecules::detail {

using platform::Array;
using platform::ArrayView;

namespace {

// At most 2^60 cell edges across the widest extent: layers fit 64-bit integers with room to spare.
constexpr double finest_fraction = 0x1p-60;

bool is_member(ArrayView<const bool> member, int i) { return member.size() == 0 || member(i); }

}  // namespace

CellGrid::CellGrid(int n, ArrayView<const double> x, ArrayView<const double> y, ArrayView<const double> z,
                   ArrayView<const bool> member, double edge) {
  double lo[3] = {0.0, 0.0, 0.0}, hi[3] = {0.0, 0.0, 0.0};
  for (int i = 1; i <= n; ++i) {
    if (!is_member(member, i)) continue;
    const double r[3] = {x(i), y(i), z(i)};
    for (int axis = 0; axis < 3; ++axis) {
      if (members_ == 0 || r[axis] < lo[axis]) lo[axis] = r[axis];
      if (members_ == 0 || r[axis] > hi[axis]) hi[axis] = r[axis];
    }
    ++members_;
  }
  if (members_ == 0) return;

  // Halves throughout, so that no extent overflows however far apart the atoms lie
  double half_span = 0.0;
  for (int axis = 0; axis < 3; ++axis) {
    half_lo_[axis] = lo[axis] * 0.5;
    half_span = std::max(half_span, hi[axis] * 0.5 - half_lo_[axis]);
  }
  double half = edge * 0.5;
  if (!(half >= half_span * finest_fraction)) half = half_span * finest_fraction;  // not a number too
  if (half > half_span) half = half_span;
  if (!(half > 0.0)) half = 1.0;  // every member at one point: one cell
  half_edge_ = half;
  for (int axis = 0; axis < 3; ++axis) {
    last_[axis] = 0;
    last_[axis] = static_cast<std::int64_t>(std::floor((hi[axis] * 0.5 - half_lo_[axis]) / half_edge_));
  }

  // The members in the order of their cells' keys, then of their indices
  Array<Key> atom_key("atom_key", n);
  order_.allocate(members_);
  std::int64_t k = 0;
  for (int i = 1; i <= n; ++i) {
    if (!is_member(member, i)) continue;
    atom_key(i) = {layer(z(i), 2), layer(y(i), 1), layer(x(i), 0)};
    order_(++k) = i;
  }
  const Key* keys = atom_key.data() - 1;  // keys[i] for atom i
  std::sort(order_.begin(), order_.end(),
            [keys](int a, int b) { return keys[a] < keys[b] || (keys[a] == keys[b] && a < b); });

  for (std::int64_t m = 1; m <= members_; ++m)
    if (m == 1 || atom_key(order_(m)) != atom_key(order_(m - 1))) ++cells_;
  keys_.allocate(cells_);
  start_.allocate(cells_ + 1);
  std::int64_t c = 0;
  for (std::int64_t m = 1; m <= members_; ++m) {
    if (m == 1 || atom_key(order_(m)) != atom_key(order_(m - 1))) {
      keys_(++c) = atom_key(order_(m));
      start_(c) = m;
    }
  }
  start_(cells_ + 1) = members_ + 1;

  // The occupied layers of each axis, and a table of the cells they make when there are few enough
  for (int axis = 0; axis < 3; ++axis) {
    Array<std::int64_t> all("layers", members_);
    for (std::int64_t m = 1; m <= members_; ++m) {
      const Key& key = atom_key(order_(m));
      all(m) = axis == 0 ? key.x : axis == 1 ? key.y : key.z;
    }
    std::sort(all.begin(), all.end());
    const std::int64_t distinct = std::unique(all.begin(), all.end()) - all.begin();
    layers_[axis].allocate(distinct);
    std::copy(all.begin(), all.begin() + distinct, layers_[axis].begin());
  }
  double product = 1.0;
  for (const Array<std::int64_t>& axis : layers_) product *= static_cast<double>(axis.size());
  if (product <= 2.0 * static_cast<double>(members_) + 64.0) {
    const std::int64_t nx = layers_[0].size(), ny = layers_[1].size();
    const auto total = static_cast<std::int64_t>(product);
    dense_start_.allocate(total + 1);
    std::int64_t d = 1;  // the next numbered cell whose start is not set
    for (std::int64_t cell = 1; cell <= cells_; ++cell) {
      const Key& key = keys_(cell);
      const std::int64_t rx = rank_at_or_after(0, key.x), ry = rank_at_or_after(1, key.y),
                         rz = rank_at_or_after(2, key.z);
      const std::int64_t number = (rz * ny + ry) * nx + rx + 1;
      while (d <= number) dense_start_(d++) = start_(cell);
    }
    while (d <= total + 1) dense_start_(d++) = members_ + 1;
  }
}

std::int64_t CellGrid::rank_at_or_after(int axis, std::int64_t layer) const {
  const std::int64_t* begin = layers_[axis].data();
  return std::lower_bound(begin, begin + layers_[axis].size(), layer) - begin;
}

// The layer of a coordinate along an axis, clamped to the grid: a non-decreasing function of v,
// so a point between two others has a layer between theirs.
std::int64_t CellGrid::layer(double v, int axis) const {
  const double t = std::floor((v * 0.5 - half_lo_[axis]) / half_edge_);
  if (!(t > 0.0)) return 0;
  if (t >= static_cast<double>(last_[axis])) return last_[axis];
  return static_cast<std::int64_t>(t);
}

// The first occupied cell from `from` on whose key is not below `key` (cells_ + 1 for none).
std::int64_t CellGrid::first_at_or_after(std::int64_t from, const Key& key) const {
  const Key* begin = keys_.data() + (from - 1);
  const Key* end = keys_.data() + cells_;
  return from + (std::lower_bound(begin, end, key) - begin);
}

void require_coordinate_extent(int n, ArrayView<const double> x, ArrayView<const double> y,
                               ArrayView<const double> z) {
  for (int j = 2; j <= n; ++j) static_cast<void>(rijc(x, y, z, 1, j));
}

void require_finite_coordinates(std::string_view routine, int n, ArrayView<const double> x,
                                ArrayView<const double> y, ArrayView<const double> z) {
  for (int i = 1; i <= n; ++i) {
    if (std::isfinite(x(i)) && std::isfinite(y(i)) && std::isfinite(z(i))) continue;
    char values[96];
    std::snprintf(values, sizeof values, "%.17g %.17g %.17g", x(i), y(i), z(i));
    platform::runtime_stop(std::string(routine) + ": the coordinates of atom " + std::to_string(i) + " (" + values +
                           ") are not all finite numbers");
  }
}

NeighbourLists neighbour_lists(std::string_view routine, int n, ArrayView<const double> x, ArrayView<const double> y,
                               ArrayView<const double> z, double cutoff, ArrayView<const bool> member) {
  require_coordinate_extent(n, x, y, z);
  if (n >= 2) require_finite_coordinates(routine, n, x, y, z);
  const int atoms = std::max(n, 0);
  NeighbourLists lists;
  lists.first.allocate(atoms + 1);
  Array<int> count("count", atoms);

  // Every pair within the cut-off, counted from both of its atoms (none for a cut-off below 0 or
  // not a number)
  if (n >= 2 && cutoff >= 0.0) {
    const CellGrid grid(n, x, y, z, member, cutoff);
    for (int i = 1; i <= n; ++i) {
      if (!is_member(member, i)) continue;
      int within = 0;
      grid.for_each_near(x(i), y(i), z(i), cutoff, [&](int j) {
        if (j != i && pair_distance(x, y, z, i, j) <= cutoff) ++within;
      });
      count(i) = within;
    }
    lists.first(1) = 1;
    int longest = 0;
    for (int i = 1; i <= n; ++i) {
      lists.first(i + 1) = lists.first(i) + count(i);
      longest = std::max(longest, count(i));
    }
    lists.atoms.allocate(lists.first(n + 1) - 1);

    // Each atom's neighbours again, in increasing index order
    Array<int> found("found", longest);
    for (int i = 1; i <= n; ++i) {
      if (count(i) == 0) continue;
      int m = 0;
      grid.for_each_near(x(i), y(i), z(i), cutoff, [&](int j) {
        if (j != i && pair_distance(x, y, z, i, j) <= cutoff) found(++m) = j;
      });
      std::sort(found.begin(), found.begin() + m);
      for (int k = 1; k <= m; ++k) lists.atoms(lists.first(i) + k - 1) = found(k);
    }
  } else {
    for (int i = 1; i <= atoms + 1; ++i) lists.first(i) = 1;
    lists.atoms.allocate(0);
  }
  return lists;
}

NeighbourLists neighbour_lists_plain(int n, ArrayView<const double> x, ArrayView<const double> y,
                                     ArrayView<const double> z, double cutoff, ArrayView<const bool> member) {
  const int atoms = std::max(n, 0);
  NeighbourLists lists;
  lists.first.allocate(atoms + 1);
  Array<int> count("count", atoms);
  const auto pairs = [&](auto take) {
    for (int i = 1; i <= n - 1; ++i)
      for (int j = i + 1; j <= n; ++j) {
        const bool both = is_member(member, i) && is_member(member, j);
        if (rij(x, y, z, i, j) <= cutoff && both) take(i, j);
      }
  };
  pairs([&](int i, int j) { ++count(i), ++count(j); });
  lists.first(1) = 1;
  for (int i = 1; i <= atoms; ++i) lists.first(i + 1) = lists.first(i) + count(i);
  lists.atoms.allocate(lists.first(atoms + 1) - 1);
  count.fill(0);
  pairs([&](int i, int j) {
    lists.atoms(lists.first(i) + count(i)++) = j;
    lists.atoms(lists.first(j) + count(j)++) = i;
  });
  return lists;
}

}  // namespace toolbox_molecules::detail
