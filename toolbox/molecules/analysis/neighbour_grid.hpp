// Atoms near a point, found through a grid of cubic cells, and the neighbour lists of a set of
// atoms built on it: the helpers of the descriptor and neighbour-list routines.
//
// Distances are those of the pair kernel rij (the square root of (dx^2 + dy^2) + dz^2), so a pair
// found here has the distance the double loop over all pairs computes for it, to the bit.
#pragma once

#include <cmath>
#include <cstdint>
#include <string_view>

#include "platform/array.hpp"

namespace toolbox_molecules::detail {

// The member atoms of a set (atoms 1..n, or those with member(i) true) sorted into the cubic cells
// of a grid over their bounding box. Only the occupied cells are kept, in the order of their
// layers z, y, x, so memory grows with the atoms however far apart they lie (at most 2^60 + 1
// layers along an axis: the edge is widened for atoms spread wider than that). When the layers
// that hold atoms, taken along each axis, make no more cells than about twice the members (a
// particle, with or without a few atoms far away), every one of those cells is numbered, and a
// search takes each row of cells as one stretch; otherwise it passes the empty stretches by
// searches among the occupied cells.
class CellGrid {
 public:
  // `member` empty: every atom is a member. `edge`: the wished edge of a cell; one below 2^-60 of
  // the widest extent (or not a number) gives that finest edge, one beyond the extent one cell
  // across it. The members' coordinates must be finite.
  CellGrid(int n, platform::ArrayView<const double> x, platform::ArrayView<const double> y,
           platform::ArrayView<const double> z, platform::ArrayView<const bool> member, double edge);

  // Number of occupied cells, and of member atoms.
  std::int64_t occupied() const { return cells_; }
  std::int64_t members() const { return members_; }
  double edge() const { return 2.0 * half_edge_; }

  // f(j) for every member atom j whose distance from (px, py, pz) by rij is at most `radius` (a
  // number, not below 0), and for others besides: every atom of the cells that meet the box about
  // the point, widened by the rounding of the distance. The point is any finite point.
  template <class F>
  void for_each_near(double px, double py, double pz, double radius, F f) const;

 private:
  struct Key {
    std::int64_t z, y, x;
    auto operator<=>(const Key&) const = default;
  };
  std::int64_t layer(double v, int axis) const;
  std::int64_t first_at_or_after(std::int64_t from, const Key& key) const;

  double half_lo_[3] = {0.0, 0.0, 0.0};  // half the lowest coordinate along each axis
  double half_edge_ = 1.0;
  std::int64_t last_[3] = {0, 0, 0};  // the last layer along each axis
  std::int64_t cells_ = 0, members_ = 0;
  platform::Array<Key> keys_{"cell_keys"};             // per occupied cell, increasing
  platform::Array<std::int64_t> start_{"cell_start"};  // per cell its first place in order_, then the end
  platform::Array<int> order_{"cell_atoms"};           // the member atoms, cell by cell, each cell in index order
  // The occupied layers along each axis, increasing; with few enough cells of them, per cell of
  // those layers (numbered x fastest) its first place in order_, then the end
  platform::Array<std::int64_t> layers_[3] = {platform::Array<std::int64_t>{"x_layers"},
                                              platform::Array<std::int64_t>{"y_layers"},
                                              platform::Array<std::int64_t>{"z_layers"}};
  platform::Array<std::int64_t> dense_start_{"dense_start"};
  // The rank (from 0) among the occupied layers of an axis of the first one at or after `layer`
  std::int64_t rank_at_or_after(int axis, std::int64_t layer) const;
};

template <class F>
void CellGrid::for_each_near(double px, double py, double pz, double radius, F f) const {
  if (cells_ == 0) return;
  // A pair within `radius` by rij differs by at most max(radius, 2^-510) (1 + 2^-50) along each
  // axis (2^-510: below it the squares leave the normal range); the box is wider by the rounding
  // of p -/+ its half-width, below 2^-52 of |p| + the half-width along the axis.
  constexpr double tiny = 0x1p-510, slack = 0x1p-46;
  const double base = radius > tiny ? radius : tiny;
  const double p[3] = {px, py, pz};
  std::int64_t lo[3], hi[3];
  for (int axis = 0; axis < 3; ++axis) {
    const double half_width = base * (1.0 + slack) + slack * std::fabs(p[axis]);
    lo[axis] = layer(p[axis] - half_width, axis);
    hi[axis] = layer(p[axis] + half_width, axis);
  }
  const auto visit = [&](std::int64_t from, std::int64_t to) {
    for (std::int64_t m = from; m < to; ++m) f(order_(m));
  };
  if (dense_start_.allocated()) {
    // Each row of the box, among the occupied layers, is one stretch of order_
    std::int64_t first[3], end[3];
    for (int axis = 0; axis < 3; ++axis) {
      first[axis] = rank_at_or_after(axis, lo[axis]);
      end[axis] = rank_at_or_after(axis, hi[axis] + 1);
    }
    if (first[0] >= end[0]) return;
    const std::int64_t nx = layers_[0].size(), ny = layers_[1].size();
    for (std::int64_t rz = first[2]; rz < end[2]; ++rz)
      for (std::int64_t ry = first[1]; ry < end[1]; ++ry) {
        const std::int64_t row = (rz * ny + ry) * nx;
        visit(dense_start_(row + first[0] + 1), dense_start_(row + end[0] + 1));
      }
    return;
  }
  // The occupied cells of the box, row by row; empty stretches are passed by searches.
  std::int64_t c = first_at_or_after(1, {lo[2], lo[1], lo[0]});
  while (c <= cells_) {
    const Key& k = keys_(c);
    if (k.z > hi[2]) break;
    if (k.y < lo[1]) {
      c = first_at_or_after(c, {k.z, lo[1], lo[0]});
    } else if (k.y > hi[1]) {
      c = first_at_or_after(c, {k.z + 1, lo[1], lo[0]});
    } else if (k.x < lo[0]) {
      c = first_at_or_after(c, {k.z, k.y, lo[0]});
    } else if (k.x > hi[0]) {
      c = first_at_or_after(c, {k.z, k.y + 1, lo[0]});
    } else {
      const std::int64_t end = first_at_or_after(c, {k.z, k.y, hi[0] + 1});
      visit(start_(c), start_(end));
      c = end;
    }
  }
}

// The distance of atoms i and j as rij computes it, (dx^2 + dy^2) + dz^2 with dx = x(i) - x(j)
// and the square root of that, to the bit (the same for j, i: the squares do not see the sign).
inline double pair_distance(const platform::ArrayView<const double>& x, const platform::ArrayView<const double>& y,
                            const platform::ArrayView<const double>& z, int i, int j) {
  const double dx = x(i) - x(j);
  const double dy = y(i) - y(j);
  const double dz = z(i) - z(j);
  return std::sqrt((dx * dx + dy * dy) + dz * dz);
}

// Neighbour lists: the neighbours of atom i are atoms(first(i)) .. atoms(first(i + 1) - 1), in
// increasing index order (the order of the double loop over all pairs).
struct NeighbourLists {
  platform::Array<std::int64_t> first{"first"};  // 1..n + 1
  platform::Array<int> atoms{"neighbours"};
  int count(int i) const { return static_cast<int>(first(i + 1) - first(i)); }
  int neighbour(int i, int m) const { return atoms(first(i) + m - 1); }
};

// The neighbours among atoms 1..n (the members, when `member` is not empty) within `cutoff` by rij,
// the bound included. `routine` names the caller in the stop for a coordinate that is not finite.
// n beyond the extent of a coordinate array stops as the double loop does, naming xloc, yloc or zloc.
NeighbourLists neighbour_lists(std::string_view routine, int n, platform::ArrayView<const double> x,
                               platform::ArrayView<const double> y, platform::ArrayView<const double> z,
                               double cutoff, platform::ArrayView<const bool> member);

// The same lists by the double loop over all pairs: the reference of the tests and benchmarks.
NeighbourLists neighbour_lists_plain(int n, platform::ArrayView<const double> x, platform::ArrayView<const double> y,
                                     platform::ArrayView<const double> z, double cutoff,
                                     platform::ArrayView<const bool> member);

// Stops the run when a coordinate of one of atoms 1..n is not finite, naming the routine and the atom.
void require_finite_coordinates(std::string_view routine, int n, platform::ArrayView<const double> x,
                                platform::ArrayView<const double> y, platform::ArrayView<const double> z);

// The bounds failure of the double loop for n beyond the extent of a coordinate array: row 1 of the
// loop, j = 2..n, tested as rij tests it (xloc, yloc, zloc).
void require_coordinate_extent(int n, platform::ArrayView<const double> x, platform::ArrayView<const double> y,
                               platform::ArrayView<const double> z);

}  // namespace toolbox_molecules::detail
