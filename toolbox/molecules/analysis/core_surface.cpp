#include "toolbox/molecules/analysis/core_surface.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "platform/io.hpp"
#include "platform/stop.hpp"
#include "toolbox/maths/geometry.hpp"
#include "toolbox/molecules/analysis/distances.hpp"
#include "toolbox/molecules/structure_files/module_data.hpp"
#include "toolbox/text/console.hpp"
#include "toolbox/text/timers.hpp"

// The loops over atoms are built for the vector widths of x86-64 and chosen at run time (one
// clone per width) where the system loader resolves such clones.
#if defined(__x86_64__) && defined(__GLIBC__) && (defined(__GNUC__) || defined(__clang__))
#define HESSIANPICK_VECTOR_CLONES __attribute__((target_clones("avx512f", "avx2", "default")))
#else
#define HESSIANPICK_VECTOR_CLONES
#endif

namespace toolbox_molecules {

using platform::ArrayView;
using platform::renamed;

namespace {

// Length of the rule lines of the report.
constexpr int wides = 80;

// Candidates tried first when an atom's last failing atom no longer fails: its nearest atoms.
constexpr int near_count = 32;

// Atoms beyond this distance from the origin, in any coordinate, take the plain scan alone.
constexpr double fast_path_reach = 1e100;

// The longest inward walk of the second pass, in Angstrom (one walk point per Angstrom). A surface
// atom farther than this from the reference point stops the run: its walk would take millions of
// steps, and beyond 2^53 A a step of 1 A no longer moves the walk point at all.
constexpr double walk_reach = 1e6;
constexpr const char* walk_too_long =
    "('Core-surface identification: surface atom ',I0,' lies ',E11.4E3,' Angstrom from the reference point; "
    "the inward walk reaches ',I0,' Angstrom at most')";

// Atoms sorted into the cubic cells of a grid over their bounding box.
class CellGrid {
 public:
  CellGrid() = default;
  CellGrid(const std::vector<double>* xyz, int n) {
    const std::size_t count = static_cast<std::size_t>(n);
    double extent[3], volume = 1.0, longest = 0.0;
    for (int axis = 0; axis < 3; ++axis) {
      const auto [lo, hi] = std::minmax_element(xyz[axis].begin(), xyz[axis].begin() + n);
      origin_[axis] = *lo;
      extent[axis] = *hi - *lo;
      volume *= extent[axis];
      longest = std::max(longest, extent[axis]);
    }
    // About four atoms a cell, and no more cells than four per atom
    edge_ = std::max({std::cbrt(4.0 * volume / n), longest / 1000.0, 1e-300});
    for (;;) {
      double cells = 1.0;
      for (int axis = 0; axis < 3; ++axis) cells *= std::floor(extent[axis] / edge_) + 1.0;
      if (cells <= 4.0 * n + 64.0) break;
      edge_ *= 1.5;
    }
    for (int axis = 0; axis < 3; ++axis) dims_[axis] = static_cast<int>(std::floor(extent[axis] / edge_)) + 1;
    std::vector<int> cell(count);
    start_.assign(static_cast<std::size_t>(dims_[0]) * dims_[1] * dims_[2] + 1, 0);
    for (std::size_t k = 0; k < count; ++k) {
      cell[k] = index_of({xyz[0][k], xyz[1][k], xyz[2][k]});
      ++start_[static_cast<std::size_t>(cell[k]) + 1];
    }
    for (std::size_t c = 1; c < start_.size(); ++c) start_[c] += start_[c - 1];
    order_.resize(count);
    std::vector<int> fill(start_.begin(), start_.end() - 1);
    for (std::size_t k = 0; k < count; ++k) {
      int& place = fill[static_cast<std::size_t>(cell[k])];
      order_[static_cast<std::size_t>(place++)] = static_cast<int>(k);
    }
  }

  double edge() const { return edge_; }

  // The cell layer of a coordinate along an axis, clamped to the grid (monotonic in v).
  int coordinate_index(double v, int axis) const {
    const double layer = std::floor((v - origin_[axis]) / edge_);
    if (!(layer > 0.0)) return 0;
    return layer >= dims_[axis] - 1 ? dims_[axis] - 1 : static_cast<int>(layer);
  }

  // f(k) for every atom k (0-based) of the cells that meet the box [lo, hi].
  template <class F>
  void for_each_in_box(const std::array<double, 3>& lo, const std::array<double, 3>& hi, F f) const {
    int first[3], last[3];
    for (int axis = 0; axis < 3; ++axis) {
      first[axis] = coordinate_index(lo[axis], axis);
      last[axis] = coordinate_index(hi[axis], axis);
    }
    for (int i = first[0]; i <= last[0]; ++i)
      for (int j = first[1]; j <= last[1]; ++j)
        for (int k = first[2]; k <= last[2]; ++k) {
          const std::size_t c = (static_cast<std::size_t>(k) * dims_[1] + j) * dims_[0] + i;
          for (int m = start_[c]; m < start_[c + 1]; ++m) f(order_[static_cast<std::size_t>(m)]);
        }
  }

 private:
  int index_of(const std::array<double, 3>& r) const {
    return (coordinate_index(r[2], 2) * dims_[1] + coordinate_index(r[1], 1)) * dims_[0] + coordinate_index(r[0], 0);
  }

  double origin_[3] = {0.0, 0.0, 0.0};
  double edge_ = 1.0;
  int dims_[3] = {1, 1, 1};
  std::vector<int> start_;  // per cell: its first position in order_, then one past the last cell
  std::vector<int> order_;  // the atoms, cell by cell
};

// Unit vectors at the centres of the cells of a g x g grid on each face of the cube [-1, 1]^3,
// seen from its centre. Every unit vector lies within the angle sqrt(2) / g of one of them: its
// central projection onto a face lies in some cell, within sqrt(2) / g of the cell's centre, and
// the segment between the two keeps a length of at least 1 from the centre.
std::vector<std::array<double, 3>> face_directions(int g) {
  std::vector<std::array<double, 3>> directions;
  for (int axis = 0; axis < 3; ++axis)
    for (const double side : {-1.0, 1.0})
      for (int p = 0; p < g; ++p)
        for (int q = 0; q < g; ++q) {
          std::array<double, 3> v{};
          v[static_cast<std::size_t>(axis)] = side;
          v[static_cast<std::size_t>((axis + 1) % 3)] = -1.0 + (2.0 * p + 1.0) / g;
          v[static_cast<std::size_t>((axis + 2) % 3)] = -1.0 + (2.0 * q + 1.0) / g;
          const double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
          for (double& e : v) e /= length;
          directions.push_back(v);
        }
  return directions;
}

// The first atom k (0-based, below n) that lies beyond the plane a x + b y + c z + d = 0 by tol
// or more on the side away from the reference point (signed distance sp), or -1. Atoms are
// counted in blocks without a branch, so that the loop runs in vector lanes; every signed
// distance is the correctly rounded value of the scalar expression, in any lane width.
HESSIANPICK_VECTOR_CLONES int first_beyond(const double* x, const double* y, const double* z, int n, double a,
                                           double b, double c, double d, double norm, double sp, double tol) {
  constexpr int block = 64;
  for (int k0 = 0; k0 < n; k0 += block) {
    const int k1 = n - k0 < block ? n : k0 + block;
    int count = 0;
    for (int k = k0; k < k1; ++k) {
      const double sk = (a * x[k] + b * y[k] + c * z[k] + d) / norm;
      count += static_cast<int>(sk * sp < 0.0) & static_cast<int>(std::fabs(sk) >= tol);
    }
    if (count == 0) continue;
    for (int k = k0; k < k1; ++k) {
      const double sk = (a * x[k] + b * y[k] + c * z[k] + d) / norm;
      if (sk * sp < 0.0 && std::fabs(sk) >= tol) return k;
    }
  }
  return -1;
}

// Upper bounds, over each box (centre c, half-extents h), of the signed distance from the plane
// a x + b y + c z + d = 0 (norm: the length of (a, b, c)).
HESSIANPICK_VECTOR_CLONES void box_reaches(const std::vector<double>* box, int count, double a, double b, double c,
                                           double d, double norm, double* reach) {
  const double *cx = box[0].data(), *cy = box[1].data(), *cz = box[2].data();
  const double *hx = box[3].data(), *hy = box[4].data(), *hz = box[5].data();
  const double fa = std::fabs(a), fb = std::fabs(b), fc = std::fabs(c);
  for (int m = 0; m < count; ++m)
    reach[m] = (a * cx[m] + b * cy[m] + c * cz[m] + d) / norm + (fa * hx[m] + fb * hy[m] + fc * hz[m]) / norm;
}

// Atoms held contiguously in blocks of neighbouring atoms, each block with its bounding box, so
// that a search for an atom beyond a plane tries first the block that reaches farthest beyond it
// and passes over the blocks that cannot reach tol beyond it.
class BlockedAtoms {
 public:
  static constexpr int block = 32;

  BlockedAtoms() = default;
  // The atoms `atoms` (0-based) of xyz in the order given (neighbours together).
  BlockedAtoms(const std::vector<double>* xyz, const std::vector<int>& atoms) : atom_(atoms) {
    for (const int k : atoms)
      for (int axis = 0; axis < 3; ++axis) xyz_[axis].push_back(xyz[axis][static_cast<std::size_t>(k)]);
    const std::size_t n = atoms.size();
    for (std::size_t b0 = 0; b0 < n; b0 += block) {
      const std::size_t b1 = std::min(n, b0 + block);
      for (int axis = 0; axis < 3; ++axis) {
        const auto [lo, hi] = std::minmax_element(xyz_[axis].begin() + static_cast<std::ptrdiff_t>(b0),
                                                  xyz_[axis].begin() + static_cast<std::ptrdiff_t>(b1));
        box_[axis].push_back(*lo + (*hi - *lo) / 2.0);
        // The half-extent, rounded up so that the box holds every atom of the block
        const double centre = box_[axis].back();
        box_[axis + 3].push_back(std::nextafter(std::max(*hi - centre, centre - *lo), HUGE_VAL) * (1.0 + 1e-15));
      }
    }
  }

  // An atom (0-based in xyz) beyond the plane by tol or more, as first_beyond decides, or -1;
  // the blocks that reach less than tol - margin beyond the plane hold none.
  int any_beyond(double a, double b, double c, double d, double norm, double sp, double tol, double margin) {
    const int blocks = static_cast<int>(box_[0].size());
    reach_.resize(static_cast<std::size_t>(blocks));
    box_reaches(box_, blocks, a, b, c, d, norm, reach_.data());
    const int best = static_cast<int>(std::max_element(reach_.begin(), reach_.end()) - reach_.begin());
    const auto search = [&](int which) {
      if (reach_[static_cast<std::size_t>(which)] < tol - margin) return -1;
      const int first = which * block, count = std::min(block, static_cast<int>(atom_.size()) - first);
      const int k = first_beyond(xyz_[0].data() + first, xyz_[1].data() + first, xyz_[2].data() + first, count, a, b,
                                 c, d, norm, sp, tol);
      return k < 0 ? -1 : atom_[static_cast<std::size_t>(first + k)];
    };
    if (blocks == 0) return -1;
    if (const int k = search(best); k >= 0) return k;
    for (int m = 0; m < blocks; ++m)
      if (m != best)
        if (const int k = search(m); k >= 0) return k;
    return -1;
  }

 private:
  std::vector<int> atom_;
  std::vector<double> xyz_[3];
  std::vector<double> box_[6];  // per block: the centre and the half-extents of its box
  std::vector<double> reach_;
};

// Exposure of an atom seen through its neighbours: which planes through it may have no
// neighbour beyond them by t. For a unit vector u within the angle theta of a direction v of a
// table: max_k (d_k.u) >= max_k (d_k.v - |d_k| theta), d_k the neighbours' offsets, so a
// direction whose bound reaches t blocks every u about it. Three tables of 96, 384 and 1536
// directions.
class Exposure {
 public:
  Exposure() : coarse_(face_directions(4)), fine_(face_directions(8)), finest_(face_directions(16)) {}

  // Whether some neighbour lies t or more beyond every plane through the atom: the coarse table
  // first; where its bound falls short without settling the matter, the fine one decides.
  bool surrounded(const std::vector<std::array<double, 4>>& offsets, double t) const {
    if (offsets.empty()) return false;
    bool settled = true;
    for (const auto& v : coarse_) {
      double bound = 0.0;
      if (!(reach(offsets, v, coarse_angle, bound) >= t)) return false;
      if (!(bound >= t)) settled = false;
    }
    if (settled) return true;
    for (const auto& v : fine_) {
      double bound = 0.0;
      reach(offsets, v, fine_angle, bound);
      if (!(bound >= t)) return false;
    }
    return true;
  }

  // A cone (unit axis, cosine of the half-angle) holding every direction P -> j from which a
  // plane through the atom may have no neighbour t beyond it: from outside the cone, T(j, P)
  // fails. The whole sphere (cosine -2) when no narrower cone holds them.
  std::array<double, 4> open_cone(const std::vector<std::array<double, 4>>& offsets, double t) const {
    std::vector<const std::array<double, 3>*> open;
    std::array<double, 3> sum{0.0, 0.0, 0.0};
    for (const auto& v : finest_) {
      double bound = 0.0;
      reach(offsets, v, finest_angle, bound);
      if (bound >= t) continue;
      open.push_back(&v);
      for (int e = 0; e < 3; ++e) sum[static_cast<std::size_t>(e)] += v[static_cast<std::size_t>(e)];
    }
    const double length = std::sqrt(sum[0] * sum[0] + sum[1] * sum[1] + sum[2] * sum[2]);
    if (!(length > 1e-3)) return {0.0, 0.0, 0.0, -2.0};
    for (double& e : sum) e /= length;
    double widest = 0.0;
    for (const auto* v : open) {
      const double cosine = sum[0] * (*v)[0] + sum[1] * (*v)[1] + sum[2] * (*v)[2];
      widest = std::max(widest, std::acos(std::clamp(cosine, -1.0, 1.0)));
    }
    // The cells' reach about their centres, and room for the rounding of the tests
    const double half_angle = widest + finest_angle + 1e-6;
    return {sum[0], sum[1], sum[2], half_angle >= 3.14 ? -2.0 : std::cos(half_angle)};
  }

 private:
  // The angles within which every unit vector lies of a direction of each table, with room for
  // the rounding of the tables.
  static constexpr double coarse_angle = 1.4142135623730951 / 4.0 + 1e-9;
  static constexpr double fine_angle = 1.4142135623730951 / 8.0 + 1e-9;
  static constexpr double finest_angle = 1.4142135623730951 / 16.0 + 1e-9;

  // The largest projection of the offsets on v; bound: the largest bound over the cone about v.
  static double reach(const std::vector<std::array<double, 4>>& offsets, const std::array<double, 3>& v,
                      double angle, double& bound) {
    double best = -HUGE_VAL;
    bound = -HUGE_VAL;
    for (const auto& o : offsets) {
      const double p = o[0] * v[0] + o[1] * v[1] + o[2] * v[2];
      best = std::max(best, p);
      bound = std::max(bound, p - o[3] * angle);
    }
    return best;
  }

  std::vector<std::array<double, 3>> coarse_, fine_, finest_;
};

// The tangent-plane test T(j, P) over atoms held contiguously (index 0 = atom 1). The verdict of
// a test depends only on whether some atom lies beyond the plane by tol or more, never on the
// order in which the atoms are tried, so each test starts with the atoms most likely to fail it:
// the one that failed the last test of the same atom, then that atom's nearest neighbours, and
// only then the others; the arithmetic of each evaluation is the plain one.
//
// Atom j is surrounded when, for every unit vector u, one of its neighbours k has
// (r_k - r_j).u >= tol + margin. Whatever the reference point P (at least the margin away from
// j), the plane through j perpendicular to P -> j then has that neighbour beyond it by more than
// tol (the margin exceeds the rounding of the evaluation many times over), so T(j, P) fails: a
// surrounded atom is a core atom from every point not within the margin of it. Nor can a
// surrounded atom be the only one beyond a plane: the neighbour beyond it lies farther beyond,
// and so on up to an atom that is not surrounded. A test from a point at least the margin away
// therefore need only try the atoms that are not surrounded.
class TangentPlaneScan {
 public:
  TangentPlaneScan(ArrayView<const double> x, ArrayView<const double> y, ArrayView<const double> z, int n,
                   double tol, double xg, double yg, double zg)
      : n_(n > 0 ? n : 0), tol_(tol),
        xyz_{{x.begin(), x.begin() + n_}, {y.begin(), y.begin() + n_}, {z.begin(), z.begin() + n_}},
        last_(static_cast<std::size_t>(n_), -1), surrounded_(static_cast<std::size_t>(n_), false),
        cone_(static_cast<std::size_t>(n_), {0.0, 0.0, 0.0, -2.0}) {
    double reach = std::max({std::fabs(xg), std::fabs(yg), std::fabs(zg)});
    for (const auto& axis : xyz_)
      for (const double v : axis) reach = std::max(reach, std::isfinite(v) ? std::fabs(v) : HUGE_VAL);
    // Far more than the rounding of a signed distance (a few units of 1e-16 of the coordinates)
    margin_ = 1e-9 + 1e-12 * (1.0 + reach);
    if (n_ < 2 || !(reach <= fast_path_reach) || !std::isfinite(tol_)) return;
    grid_ = CellGrid(xyz_, n_);
    build_neighbour_lists();
    classify_exposure();
  }

  // T(j, P) for atom j (1-based).
  bool surface_seen_from(int j, double px, double py, double pz) {
    const std::size_t jj = static_cast<std::size_t>(j - 1);
    const auto &x = xyz_[0], &y = xyz_[1], &z = xyz_[2];
    // Plane through atom j perpendicular to P -> j
    const double a = x[jj] - px;
    const double b = y[jj] - py;
    const double c = z[jj] - pz;
    const double d = -(a * x[jj] + b * y[jj] + c * z[jj]);
    const double norm = std::sqrt(a * a + b * b + c * c);
    const double sp = (a * px + b * py + c * pz + d) / norm;
    // An atom beyond the plane by tol or more makes j a core atom. An atom on P itself defines no
    // plane: every signed distance is then not a number and j stays a surface atom.
    const auto fails = [&](int k) {
      const std::size_t kk = static_cast<std::size_t>(k);
      const double sk = (a * x[kk] + b * y[kk] + c * z[kk] + d) / norm;
      return sk * sp < 0.0 && std::fabs(sk) >= tol_;
    };
    int& last = last_[jj];
    if (last >= 0 && fails(last)) return false;
    for (const int k : near_of(jj)) {
      if (fails(k)) {
        last = k;
        return false;
      }
    }
    int k = -1;
    if (!neighbours_.empty() && norm >= 2.0 * margin_) {
      k = open_.any_beyond(a, b, c, d, norm, sp, tol_, margin_);
    } else {
      k = first_beyond(x.data(), y.data(), z.data(), n_, a, b, c, d, norm, sp, tol_);
    }
    if (k < 0) return true;
    last = k;
    return false;
  }

  // Whether atom j (1-based) is surrounded by its neighbours.
  bool surrounded(int j) const { return surrounded_[static_cast<std::size_t>(j - 1)]; }

  // The cone of directions P -> j outside which T(j, P) fails for atom j (1-based), P at least
  // the margin away from it.
  const std::array<double, 4>& open_cone(int j) const { return cone_[static_cast<std::size_t>(j - 1)]; }
  double margin() const { return margin_; }

  // f(j) for the surrounded atoms j (1-based) that lie within twice the margin of P along every
  // axis: the only reference points from which the test of a surrounded atom can succeed.
  template <class F>
  void for_each_surrounded_near(double px, double py, double pz, F f) const {
    if (neighbours_.empty()) return;
    const double w = 2.0 * margin_;
    grid_.for_each_in_box({px - w, py - w, pz - w}, {px + w, py + w, pz + w}, [&](int k) {
      const std::size_t kk = static_cast<std::size_t>(k);
      if (surrounded_[kk] && std::fabs(xyz_[0][kk] - px) <= w && std::fabs(xyz_[1][kk] - py) <= w &&
          std::fabs(xyz_[2][kk] - pz) <= w)
        f(k + 1);
    });
  }

 private:
  std::span<const int> near_of(std::size_t jj) const {
    if (neighbours_.empty()) return {};
    const std::size_t row = jj * near_count;
    return {neighbours_.data() + row, static_cast<std::size_t>(neighbour_counts_[jj])};
  }

  // For every atom, up to near_count of its nearest atoms among those of the cells about it.
  void build_neighbour_lists() {
    neighbours_.assign(static_cast<std::size_t>(n_) * near_count, 0);
    neighbour_counts_.assign(static_cast<std::size_t>(n_), 0);
    std::vector<std::pair<double, int>> by_distance;
    const double e = grid_.edge();
    for (int j = 0; j < n_; ++j) {
      const std::size_t jj = static_cast<std::size_t>(j);
      const double xj = xyz_[0][jj], yj = xyz_[1][jj], zj = xyz_[2][jj];
      by_distance.clear();
      grid_.for_each_in_box({xj - e, yj - e, zj - e}, {xj + e, yj + e, zj + e}, [&](int k) {
        if (k == j) return;
        const std::size_t kk = static_cast<std::size_t>(k);
        const double dx = xyz_[0][kk] - xj, dy = xyz_[1][kk] - yj, dz = xyz_[2][kk] - zj;
        by_distance.emplace_back(dx * dx + dy * dy + dz * dz, k);
      });
      const std::size_t count = std::min<std::size_t>(by_distance.size(), near_count);
      std::partial_sort(by_distance.begin(), by_distance.begin() + static_cast<std::ptrdiff_t>(count),
                        by_distance.end());
      for (std::size_t m = 0; m < count; ++m) neighbours_[jj * near_count + m] = by_distance[m].second;
      neighbour_counts_[jj] = static_cast<int>(count);
    }
  }

  // The surrounded atoms; for the others, their open cones and a contiguous copy of them.
  void classify_exposure() {
    const Exposure exposure;
    const double t = std::max(tol_, 0.0) + margin_;
    std::vector<std::array<double, 4>> offsets;
    std::vector<int> open_atoms;
    for (int j = 0; j < n_; ++j) {
      const std::size_t jj = static_cast<std::size_t>(j);
      offsets.clear();
      for (const int k : near_of(jj)) {
        const std::size_t kk = static_cast<std::size_t>(k);
        const double dx = xyz_[0][kk] - xyz_[0][jj], dy = xyz_[1][kk] - xyz_[1][jj], dz = xyz_[2][kk] - xyz_[2][jj];
        offsets.push_back({dx, dy, dz, std::sqrt(dx * dx + dy * dy + dz * dz)});
      }
      surrounded_[jj] = exposure.surrounded(offsets, t);
      if (surrounded_[jj]) continue;
      cone_[jj] = exposure.open_cone(offsets, t);
      open_atoms.push_back(j);
    }
    // Neighbours together: in the order of the interleaved bits of their cells' layers
    std::vector<std::pair<std::uint64_t, int>> keyed;
    for (const int k : open_atoms) {
      std::uint64_t key = 0;
      for (int axis = 0; axis < 3; ++axis) {
        const double v = xyz_[axis][static_cast<std::size_t>(k)];
        const auto layer = static_cast<std::uint64_t>(grid_.coordinate_index(v, axis));
        for (int bit = 0; bit < 21; ++bit) key |= ((layer >> bit) & 1u) << (3 * bit + axis);
      }
      keyed.emplace_back(key, k);
    }
    std::sort(keyed.begin(), keyed.end());
    for (std::size_t m = 0; m < keyed.size(); ++m) open_atoms[m] = keyed[m].second;
    open_ = BlockedAtoms(xyz_, open_atoms);
  }

  int n_;
  double tol_;
  std::vector<double> xyz_[3];
  double margin_ = 0.0;
  std::vector<int> last_;  // per atom: the atom (0-based) that last made it a core atom, -1 none
  CellGrid grid_;
  std::vector<int> neighbours_;        // per atom: near_count places for its nearest atoms
  std::vector<int> neighbour_counts_;  // per atom: how many of its places hold one
  std::vector<bool> surrounded_;
  std::vector<std::array<double, 4>> cone_;  // per atom that is not surrounded: its open cone
  BlockedAtoms open_;                        // the atoms that are not surrounded
};

// The core atoms of the second pass that are not surrounded, with their open cones, held
// contiguously so that the atoms a walk point may turn into surface atoms are found in vector
// lanes.
class WalkCandidates {
 public:
  WalkCandidates(const TangentPlaneScan& scan, ArrayView<const double> x, ArrayView<const double> y,
                 ArrayView<const double> z, ArrayView<bool> ysloc, int n)
      : slack_(4.0 * scan.margin()) {
    for (int j = 1; j <= n; ++j) {
      if (ysloc(j) || scan.surrounded(j)) continue;
      const auto& cone = scan.open_cone(j);
      atom_.push_back(j);
      const double values[7] = {x(j), y(j), z(j), cone[0], cone[1], cone[2], cone[3]};
      for (int e = 0; e < 7; ++e) columns_[e].push_back(values[e]);
    }
  }

  // T(j, P) for the candidates whose open cone holds the direction P -> j (and those within the
  // margin of P); the atoms turned into surface atoms leave the candidates.
  template <class Test>
  void test_from(double px, double py, double pz, Test test) {
    const int count = static_cast<int>(atom_.size());
    inside_.resize(atom_.size());
    mark_inside_cones(columns_, count, px, py, pz, slack_, inside_.data());
    for (std::size_t m = 0; m < atom_.size(); ++m) inside_[m] = static_cast<char>(inside_[m] && test(atom_[m]));
    const auto first = std::find(inside_.begin(), inside_.end(), 1);
    if (first == inside_.end()) return;
    std::size_t kept = static_cast<std::size_t>(first - inside_.begin());
    for (std::size_t m = kept; m < atom_.size(); ++m) {
      if (inside_[m]) continue;
      atom_[kept] = atom_[m];
      for (auto& column : columns_) column[kept] = column[m];
      ++kept;
    }
    atom_.resize(kept);
    for (auto& column : columns_) column.resize(kept);
  }

 private:
  // inside[m] = whether the direction P -> atom m lies within its cone, with room for rounding.
  HESSIANPICK_VECTOR_CLONES static void mark_inside_cones(const std::vector<double>* c, int count, double px,
                                                          double py, double pz, double slack, char* inside) {
    const double *x = c[0].data(), *y = c[1].data(), *z = c[2].data();
    const double *ax = c[3].data(), *ay = c[4].data(), *az = c[5].data(), *cosine = c[6].data();
    for (int m = 0; m < count; ++m) {
      const double dx = x[m] - px, dy = y[m] - py, dz = z[m] - pz;
      const double along = dx * ax[m] + dy * ay[m] + dz * az[m];
      const double distance = std::sqrt(dx * dx + dy * dy + dz * dz);
      inside[m] = static_cast<char>(along >= cosine[m] * distance - slack);
    }
  }

  double slack_;
  std::vector<int> atom_;
  std::vector<double> columns_[7];  // x, y, z, the cone's axis and the cosine of its half-angle
  std::vector<char> inside_;
};

// The coordinates of atoms 1..n exist: a shorter array stops the run naming it.
void require_atoms(ArrayView<const double> x, ArrayView<const double> y, ArrayView<const double> z, int n) {
  if (n < 1) return;
  (void)x(n);
  (void)y(n);
  (void)z(n);
}

void progress_dot(bool verbose) {
  if (verbose) platform::write_fmt_noadvance(6, "(80a1)", ".");
}

}  // namespace

namespace {

// The mean of v(1..n) whose plain sum overflowed: the sum of the terms scaled by 2^-64 (exact),
// scaled back after the division. `plain` (the infinite mean) stays when a term is itself not
// finite.
double scaled_mean(ArrayView<const double> v, int n, double count, double plain) {
  double s = 0.0;
  for (int i = 1; i <= n; ++i) s += std::ldexp(v(i), -64);
  return std::isfinite(s) ? std::ldexp(s / count, 64) : plain;
}

}  // namespace

void centre_de_masse(int n, ArrayView<const double> xloc_arg, ArrayView<const double> yloc_arg,
                     ArrayView<const double> zloc_arg, double& xg, double& yg, double& zg) {
  const auto xloc = renamed(xloc_arg, "xloc");
  const auto yloc = renamed(yloc_arg, "yloc");
  const auto zloc = renamed(zloc_arg, "zloc");
  double sx = 0.0, sy = 0.0, sz = 0.0;
  for (int i = 1; i <= n; ++i) {
    sx += xloc(i);
    sy += yloc(i);
    sz += zloc(i);
  }
  const double count = static_cast<double>(static_cast<float>(n));
  xg = sx / count;
  yg = sy / count;
  zg = sz / count;
  if (std::isinf(sx)) xg = scaled_mean(xloc, n, count, xg);
  if (std::isinf(sy)) yg = scaled_mean(yloc, n, count, yg);
  if (std::isinf(sz)) zg = scaled_mean(zloc, n, count, zg);
}

namespace {

// The first pass over a scan of the atoms of xloc, yloc, zloc. A surrounded atom is a core atom
// without a test unless G lies within the margin of it.
void first_pass(TangentPlaneScan& scan, double xg, double yg, double zg, ArrayView<bool> ysloc, int n,
                bool verbose) {
  std::vector<bool> near_g(static_cast<std::size_t>(std::max(n, 0)) + 1, false);
  scan.for_each_surrounded_near(xg, yg, zg, [&](int j) { near_g[static_cast<std::size_t>(j)] = true; });
  for (int i = 1; i <= n; ++i) {
    progress_dot(verbose);
    const bool settled = scan.surrounded(i) && !near_g[static_cast<std::size_t>(i)];
    ysloc(i) = !settled && scan.surface_seen_from(i, xg, yg, zg);
  }
  if (verbose) platform::write_free(6);
}

// The second pass over a scan of the atoms of xloc, yloc, zloc.
void second_pass(TangentPlaneScan& scan, ArrayView<const double> xloc, ArrayView<const double> yloc,
                 ArrayView<const double> zloc, double xg, double yg, double zg, ArrayView<bool> ysloc, int n,
                 bool verbose) {
  // The core atoms still to test, surrounded ones aside. Tests at one walk point are independent
  // of each other (flags only move from core to surface and never enter a test), so their order
  // is free.
  WalkCandidates core(scan, xloc, yloc, zloc, ysloc, n);
  for (int i = 1; i <= n; ++i) {
    progress_dot(verbose);
    if (!ysloc(i)) continue;
    // Walk from atom i towards G, one Angstrom at a time, while the last point is 1 A or more away
    const double d0 = toolbox_maths::modulev(xloc(i) - xg, yloc(i) - yg, zloc(i) - zg);
    if (d0 > walk_reach) {
      if (verbose) platform::write_free(6);
      platform::write_fmt(6, walk_too_long, i, d0, static_cast<int>(walk_reach));
      platform::program_stop();
    }
    double qx = xloc(i), qy = yloc(i), qz = zloc(i);
    double s = 1.0;
    while (toolbox_maths::modulev(qx - xg, qy - yg, qz - zg) >= 1.0) {
      const double px = xg + (xloc(i) - xg) * (d0 - s) / d0;
      const double py = yg + (yloc(i) - yg) * (d0 - s) / d0;
      const double pz = zg + (zloc(i) - zg) * (d0 - s) / d0;
      core.test_from(px, py, pz, [&](int j) { return ysloc(j) = scan.surface_seen_from(j, px, py, pz); });
      scan.for_each_surrounded_near(px, py, pz, [&](int j) {
        if (!ysloc(j)) ysloc(j) = scan.surface_seen_from(j, px, py, pz);
      });
      qx = px;
      qy = py;
      qz = pz;
      s += 1.0;
    }
  }
  if (verbose) platform::write_free(6);
}

constexpr const char* first_title = "Core-surface identification. 1st algorithm";
constexpr const char* second_title = "Core-surface identification. 2nd algorithm";

// A pass's title, then the check that atoms 1..n exist in the coordinates and the flags.
void start_pass(const char* title, ArrayView<const double> xloc, ArrayView<const double> yloc,
                ArrayView<const double> zloc, ArrayView<bool> ysloc, int n, bool verbose) {
  if (verbose) platform::write_free(6, title);
  require_atoms(xloc, yloc, zloc, n);
  if (n >= 1) (void)ysloc(n);
}

// One pass on its own scan of the atoms, the arrays under the names the failures give.
template <class Pass>
void run_one_pass(const char* title, ArrayView<const double> xloc_arg, ArrayView<const double> yloc_arg,
                  ArrayView<const double> zloc_arg, ArrayView<bool> ysloc_arg, int n, double tol, double xg,
                  double yg, double zg, bool verbose, Pass pass) {
  const auto xloc = renamed(xloc_arg, "xloc");
  const auto yloc = renamed(yloc_arg, "yloc");
  const auto zloc = renamed(zloc_arg, "zloc");
  const auto ysloc = renamed(ysloc_arg, "ysloc");
  start_pass(title, xloc, yloc, zloc, ysloc, n, verbose);
  TangentPlaneScan scan(xloc, yloc, zloc, n, tol, xg, yg, zg);
  pass(scan, xloc, yloc, zloc, ysloc);
}

}  // namespace

void manalyse_coeur_surface_run1(ArrayView<const double> xloc, ArrayView<const double> yloc,
                                 ArrayView<const double> zloc, double xg, double yg, double zg,
                                 ArrayView<bool> ysloc, int n, double tol, bool verbose) {
  run_one_pass(first_title, xloc, yloc, zloc, ysloc, n, tol, xg, yg, zg, verbose,
               [&](TangentPlaneScan& scan, auto, auto, auto, ArrayView<bool> flags) {
                 first_pass(scan, xg, yg, zg, flags, n, verbose);
               });
}

void manalyse_coeur_surface_run2(ArrayView<const double> xloc, ArrayView<const double> yloc,
                                 ArrayView<const double> zloc, double xg, double yg, double zg,
                                 ArrayView<bool> ysloc, int n, double tol, bool verbose) {
  run_one_pass(second_title, xloc, yloc, zloc, ysloc, n, tol, xg, yg, zg, verbose,
               [&](TangentPlaneScan& scan, auto x, auto y, auto z, ArrayView<bool> flags) {
                 second_pass(scan, x, y, z, xg, yg, zg, flags, n, verbose);
               });
}

void manalyse_coeur_surface(ArrayView<const double> x, ArrayView<const double> y, ArrayView<const double> z, int n,
                            int& nsurf, ArrayView<bool> ysurface_arg, double tol, bool verbose) {
  std::int64_t t0 = 0, rate = 0, tmax = 0;
  toolbox_time::mtpsi(t0, rate, tmax);

  double xg = 0.0, yg = 0.0, zg = 0.0;
  centre_de_masse(n, x, y, z, xg, yg, zg);
  {
    // Both passes over one scan: its copies, neighbour lists and surrounded atoms are found once,
    // and the atom that last failed an atom's test in the first pass is tried first in the second.
    const auto xloc = renamed(x, "xloc");
    const auto yloc = renamed(y, "yloc");
    const auto zloc = renamed(z, "zloc");
    const auto ysloc = renamed(ysurface_arg, "ysloc");
    start_pass(first_title, xloc, yloc, zloc, ysloc, n, verbose);
    TangentPlaneScan scan(xloc, yloc, zloc, n, tol, xg, yg, zg);
    first_pass(scan, xg, yg, zg, ysloc, n, verbose);
    start_pass(second_title, xloc, yloc, zloc, ysloc, n, verbose);
    second_pass(scan, xloc, yloc, zloc, xg, yg, zg, ysloc, n, verbose);
  }

  const auto ysurface = renamed(ysurface_arg, "ysurface");
  nsurf = 0;
  for (int i = 1; i <= n; ++i) {
    if (ysurface(i)) ++nsurf;
  }

  if (verbose) {
    toolbox_abc::printnc(wides, "-");
    platform::write_free(6, "      Number & List of surface atoms");
    platform::write_fmt_noadvance(6, "(I4,3x)", nsurf);
    for (int i = 1; i <= n; ++i) {
      if (ysurface(i)) platform::write_fmt_noadvance(6, "((I4,1x))", i);
    }
    platform::write_free(6);
    toolbox_abc::printnc(wides, "-");
  }

  variables_time::dnpfcs += toolbox_time::mtpsfi() - t0;
}

double mcount_surface(ArrayView<const bool> ysurface_arg, ArrayView<const double>, ArrayView<const double>,
                      ArrayView<const double>, int n) {
  const auto ysurface = renamed(ysurface_arg, "ysurface");
  int count = 0;
  for (int i = 1; i <= n; ++i) {
    if (ysurface(i)) ++count;
  }
  return count;
}

bool mi_oppose_ref_plan(double a, double b, double c, double d, double x1, double y1, double z1, double x2,
                        double y2, double z2) {
  const double norm = std::sqrt(a * a + b * b + c * c);
  const double s1 = (a * x1 + b * y1 + c * z1 + d) / norm;
  const double s2 = (a * x2 + b * y2 + c * z2 + d) / norm;
  return s1 * s2 < 0.0;
}

void mvecteur_g_i(double xg, double yg, double zg, double xi, double yi, double zi, double& a, double& b, double& c,
                  double& d) {
  a = xg - xi;
  b = yg - yi;
  c = zg - zi;
  d = -(a * xg + b * yg + c * zg);
}

}  // namespace toolbox_molecules
