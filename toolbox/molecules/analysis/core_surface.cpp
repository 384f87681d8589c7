#include "toolbox/molecules/analysis/core_surface.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "platform/io.hpp"
#include "toolbox/maths/geometry.hpp"
#include "toolbox/molecules/analysis/distances.hpp"
#include "toolbox/molecules/structure_files/module_data.hpp"
#include "toolbox/text/console.hpp"
#include "toolbox/text/timers.hpp"

namespace toolbox_molecules {

using platform::ArrayView;
using platform::renamed;

namespace {

// Length of the rule lines of the report.
constexpr int wides = 80;

// Candidates tried first when an atom's last failing atom no longer fails: its nearest atoms.
constexpr int near_count = 32;

// The tangent-plane test T(j, P) over atoms held contiguously (index 0 = atom 1). The verdict of
// a test depends only on whether some atom lies beyond the plane by tol or more, never on the
// order in which the atoms are tried, so each test starts with the atoms most likely to fail it:
// the one that failed the last test of the same atom, then that atom's nearest neighbours, and
// only then all the others. A core atom is then usually settled by one or two evaluations
// instead of a scan of the whole cluster; the arithmetic of each evaluation is the plain one.
class TangentPlaneScan {
 public:
  TangentPlaneScan(ArrayView<const double> x, ArrayView<const double> y, ArrayView<const double> z, int n,
                   double tol)
      : n_(n > 0 ? n : 0), tol_(tol), x_(x.begin(), x.begin() + n_), y_(y.begin(), y.begin() + n_),
        z_(z.begin(), z.begin() + n_), last_(static_cast<std::size_t>(n_), -1) {}

  // T(j, P) for atom j (1-based).
  bool surface_seen_from(int j, double px, double py, double pz) {
    const std::size_t jj = static_cast<std::size_t>(j - 1);
    // Plane through atom j perpendicular to P -> j
    const double a = x_[jj] - px;
    const double b = y_[jj] - py;
    const double c = z_[jj] - pz;
    const double d = -(a * x_[jj] + b * y_[jj] + c * z_[jj]);
    const double norm = std::sqrt(a * a + b * b + c * c);
    const double sp = (a * px + b * py + c * pz + d) / norm;
    // An atom beyond the plane by tol or more makes j a core atom. An atom on P itself defines no
    // plane: every signed distance is then not a number and j stays a surface atom.
    const auto fails = [&](int k) {
      const std::size_t kk = static_cast<std::size_t>(k);
      const double sk = (a * x_[kk] + b * y_[kk] + c * z_[kk] + d) / norm;
      return sk * sp < 0.0 && std::fabs(sk) >= tol_;
    };
    int& last = last_[jj];
    if (last >= 0 && fails(last)) return false;
    if (near_.empty()) build_neighbour_lists();
    const std::size_t row = jj * static_cast<std::size_t>(near_width_);
    for (int m = 0; m < near_width_; ++m) {
      const int k = near_[row + static_cast<std::size_t>(m)];
      if (fails(k)) {
        last = k;
        return false;
      }
    }
    for (int k = 0; k < n_; ++k) {
      if (fails(k)) {
        last = k;
        return false;
      }
    }
    return true;
  }

 private:
  // For every atom, the indices of its near_count nearest other atoms (fewer in small clusters).
  void build_neighbour_lists() {
    near_width_ = n_ - 1 < near_count ? n_ - 1 : near_count;
    if (near_width_ < 0) near_width_ = 0;
    near_.assign(static_cast<std::size_t>(n_) * static_cast<std::size_t>(near_width_), 0);
    std::vector<std::pair<double, int>> by_distance;
    by_distance.reserve(static_cast<std::size_t>(n_));
    for (int j = 0; j < n_; ++j) {
      by_distance.clear();
      const std::size_t jj = static_cast<std::size_t>(j);
      for (int k = 0; k < n_; ++k) {
        if (k == j) continue;
        const std::size_t kk = static_cast<std::size_t>(k);
        const double dx = x_[kk] - x_[jj], dy = y_[kk] - y_[jj], dz = z_[kk] - z_[jj];
        const double d2 = dx * dx + dy * dy + dz * dz;
        // A coordinate that is not a number sorts last rather than breaking the ordering
        by_distance.emplace_back(std::isnan(d2) ? std::numeric_limits<double>::infinity() : d2, k);
      }
      const auto cut = by_distance.begin() + near_width_;
      std::nth_element(by_distance.begin(), cut, by_distance.end());
      for (int m = 0; m < near_width_; ++m)
        near_[jj * static_cast<std::size_t>(near_width_) + static_cast<std::size_t>(m)] =
            by_distance[static_cast<std::size_t>(m)].second;
    }
  }

  int n_;
  double tol_;
  std::vector<double> x_, y_, z_;
  std::vector<int> last_;  // per atom: the atom (0-based) that last made it a core atom, -1 none
  std::vector<int> near_;  // per atom: near_width_ nearest atoms, built at the first miss
  int near_width_ = 0;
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
}

namespace {

// The first pass over a scan of the atoms of xloc, yloc, zloc.
void first_pass(TangentPlaneScan& scan, double xg, double yg, double zg, ArrayView<bool> ysloc, int n,
                bool verbose) {
  for (int i = 1; i <= n; ++i) {
    progress_dot(verbose);
    ysloc(i) = scan.surface_seen_from(i, xg, yg, zg);
  }
  if (verbose) platform::write_free(6);
}

// The second pass over a scan of the atoms of xloc, yloc, zloc.
void second_pass(TangentPlaneScan& scan, ArrayView<const double> xloc, ArrayView<const double> yloc,
                 ArrayView<const double> zloc, double xg, double yg, double zg, ArrayView<bool> ysloc, int n,
                 bool verbose) {
  // The core atoms still to test. Tests at one walk point are independent of each other (flags
  // only move from core to surface and never enter a test), so their order is free.
  std::vector<int> core;
  for (int j = 1; j <= n; ++j)
    if (!ysloc(j)) core.push_back(j);
  for (int i = 1; i <= n; ++i) {
    progress_dot(verbose);
    if (!ysloc(i)) continue;
    // Walk from atom i towards G, one Angstrom at a time, while the last point is 1 A or more away
    const double d0 = toolbox_maths::modulev(xloc(i) - xg, yloc(i) - yg, zloc(i) - zg);
    double qx = xloc(i), qy = yloc(i), qz = zloc(i);
    double s = 1.0;
    while (toolbox_maths::modulev(qx - xg, qy - yg, qz - zg) >= 1.0) {
      const double px = xg + (xloc(i) - xg) * (d0 - s) / d0;
      const double py = yg + (yloc(i) - yg) * (d0 - s) / d0;
      const double pz = zg + (zloc(i) - zg) * (d0 - s) / d0;
      std::erase_if(core, [&](int j) { return ysloc(j) = scan.surface_seen_from(j, px, py, pz); });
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
                  ArrayView<const double> zloc_arg, ArrayView<bool> ysloc_arg, int n, double tol, bool verbose,
                  Pass pass) {
  const auto xloc = renamed(xloc_arg, "xloc");
  const auto yloc = renamed(yloc_arg, "yloc");
  const auto zloc = renamed(zloc_arg, "zloc");
  const auto ysloc = renamed(ysloc_arg, "ysloc");
  start_pass(title, xloc, yloc, zloc, ysloc, n, verbose);
  TangentPlaneScan scan(xloc, yloc, zloc, n, tol);
  pass(scan, xloc, yloc, zloc, ysloc);
}

}  // namespace

void manalyse_coeur_surface_run1(ArrayView<const double> xloc, ArrayView<const double> yloc,
                                 ArrayView<const double> zloc, double xg, double yg, double zg,
                                 ArrayView<bool> ysloc, int n, double tol, bool verbose) {
  run_one_pass(first_title, xloc, yloc, zloc, ysloc, n, tol, verbose,
               [&](TangentPlaneScan& scan, auto, auto, auto, ArrayView<bool> flags) {
                 first_pass(scan, xg, yg, zg, flags, n, verbose);
               });
}

void manalyse_coeur_surface_run2(ArrayView<const double> xloc, ArrayView<const double> yloc,
                                 ArrayView<const double> zloc, double xg, double yg, double zg,
                                 ArrayView<bool> ysloc, int n, double tol, bool verbose) {
  run_one_pass(second_title, xloc, yloc, zloc, ysloc, n, tol, verbose,
               [&](TangentPlaneScan& scan, auto x, auto y, auto z, ArrayView<bool> flags) {
                 second_pass(scan, x, y, z, xg, yg, zg, flags, n, verbose);
               });
}

void manalyse_coeur_surface(ArrayView<const double> x, ArrayView<const double> y, ArrayView<const double> z,
                            int n, int& nsurf, ArrayView<bool> ysurface_arg, double tol, bool verbose) {
  std::int64_t t0 = 0, rate = 0, tmax = 0;
  toolbox_time::mtpsi(t0, rate, tmax);

  double xg = 0.0, yg = 0.0, zg = 0.0;
  centre_de_masse(n, x, y, z, xg, yg, zg);
  {
    // Both passes over one scan: its copies and neighbour lists are made once, and the atom that
    // last failed an atom's test in the first pass is tried first in the second.
    const auto xloc = renamed(x, "xloc");
    const auto yloc = renamed(y, "yloc");
    const auto zloc = renamed(z, "zloc");
    const auto ysloc = renamed(ysurface_arg, "ysloc");
    start_pass(first_title, xloc, yloc, zloc, ysloc, n, verbose);
    TangentPlaneScan scan(xloc, yloc, zloc, n, tol);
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

void mvecteur_g_i(double xg, double yg, double zg, double xi, double yi, double zi, double& a, double& b,
                  double& c, double& d) {
  a = xg - xi;
  b = yg - yi;
  c = zg - zi;
  d = -(a * xg + b * yg + c * zg);
}

}  // namespace toolbox_molecules
