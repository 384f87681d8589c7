#include "toolbox/molecules/analysis/periodic.hpp"

#include <cmath>

#include "toolbox/molecules/analysis/core_surface.hpp"
#include "toolbox/molecules/analysis/distances.hpp"
#include "toolbox/molecules/analysis/neighbour_grid.hpp"

namespace toolbox_molecules {

using platform::Array;
using platform::ArrayView;
using platform::renamed;

namespace {

// One coordinate into [0, L): a value within one edge of the box, in [-L, 2L), moves by one shift
// of L; a farther one first loses the whole edges it is away (the exact remainder by L).
void wrap(double& v, double length) {
  if (length > 0.0 && !(v >= -length && v < 2.0 * length)) v = std::fmod(v, length) + 0.0;
  if (v >= length) v -= length;
  if (v < 0.0) v += length;
}

// One coordinate into [-L/2, L/2), the box centred on the origin, by whole edges: a value already
// there is left as it is.
void fold(double& v, double length) {
  const double half = length / 2.0;
  if (!(length > 0.0) || (v >= -half && v < half)) return;
  wrap(v, length);
  if (v >= half) v -= length;
}

// The three coordinates of the packed vector p (n atoms) in work arrays of n reals.
struct Unpacked {
  Array<double> x, y, z;
  Unpacked(ArrayView<const double> p, int n) : x("xloc", n), y("yloc", n), z("zloc", n) {
    for (int i = 1; i <= n; ++i) {
      x(i) = p(i);
      y(i) = p(n + i);
      z(i) = p(2 * n + i);
    }
  }
};

}  // namespace

void pbcat(double& x, double& y, double& z, double a, double b, double c) {
  wrap(x, a);
  wrap(y, b);
  wrap(z, c);
}

void pbc(int n, ArrayView<double> x_arg, ArrayView<double> y_arg, ArrayView<double> z_arg, double a, double b,
         double c) {
  const auto x = renamed(x_arg, "x");
  const auto y = renamed(y_arg, "y");
  const auto z = renamed(z_arg, "z");
  for (int i = 1; i <= n; ++i) {
    wrap(x(i), a);
    wrap(y(i), b);
    wrap(z(i), c);
  }
}

void pbc1(int n, ArrayView<double> x_arg, ArrayView<double> y_arg, ArrayView<double> z_arg, double a, double b,
          double c) {
  const auto x = renamed(x_arg, "x");
  const auto y = renamed(y_arg, "y");
  const auto z = renamed(z_arg, "z");
  for (int i = 1; i <= n; ++i) {
    fold(x(i), a);
    fold(y(i), b);
    fold(z(i), c);
  }
}

void nnlist(int n, ArrayView<const double> x_arg, ArrayView<const double> y_arg, ArrayView<const double> z_arg,
            ArrayView<int, 2> nn_arg, ArrayView<int> inn_arg, double r1, double r2) {
  const auto x = renamed(x_arg, "x");
  const auto y = renamed(y_arg, "y");
  const auto z = renamed(z_arg, "z");
  const auto nn = renamed(nn_arg, "nn");
  const auto inn = renamed(inn_arg, "inn");
  const double cutoff = r1 + r2;

  for (int& count : inn) count = 0;
  // n beyond an extent stops as the double loop does, at its first pair out of bounds
  for (int j = 2; j <= n; ++j) static_cast<void>((x(1) - x(j)) + (y(1) - y(j)) + (z(1) - z(j)));
  // The pairs in the order of the double loop over i < j, each entered in both lists
  const detail::NeighbourLists lists = detail::neighbour_lists("nnlist", n, x, y, z, cutoff, {});
  for (int i = 1; i <= n - 1; ++i) {
    for (int m = 1; m <= lists.count(i); ++m) {
      const int j = lists.neighbour(i, m);
      if (j < i) continue;
      inn(i) += 1;
      inn(j) += 1;
      nn(i, inn(i)) = j;
      nn(j, inn(j)) = i;
    }
  }
}

int nnb(ArrayView<const double> x, ArrayView<const double> y, ArrayView<const double> z, int n, int i, double rc) {
  int count = 0;
  for (int j = 1; j <= n; ++j) {
    if (j == i) continue;
    if (rij(x, y, z, i, j) <= rc) ++count;
  }
  return count;
}

void test_atomeisole(ArrayView<const double> p_arg, int n, double rc, ArrayView<int> atomeisole_arg, int& nisole) {
  const auto p = renamed(p_arg, "p");
  const auto atomeisole = renamed(atomeisole_arg, "atomeisole");
  nisole = 0;
  for (int& entry : atomeisole) entry = 0;

  const Unpacked r(p, n);
  for (int i = 1; i <= n; ++i) {
    int close = 0;
    for (int j = 1; j <= n; ++j) {
      if (j != i && rij(r.x, r.y, r.z, i, j) <= rc) ++close;
    }
    if (close <= 2) {
      ++nisole;
      atomeisole(nisole) = i;
    }
  }
}

void cancel_atomeisole(ArrayView<double> p_arg, int n, double dr, ArrayView<const int> atomeisole_arg, int nisole) {
  const auto p = renamed(p_arg, "p");
  const auto atomeisole = renamed(atomeisole_arg, "atomeisole");
  Unpacked r(p, n);

  // Centroid of the cluster as it stands before any move
  double xg = 0.0, yg = 0.0, zg = 0.0;
  centre_de_masse(n, r.x, r.y, r.z, xg, yg, zg);

  for (int k = 1; k <= nisole; ++k) {
    const int i = atomeisole(k);
    // Nearest other atom; among equally near ones the last wins
    int nearest = 0;
    double dmin = 1.0e10;
    for (int j = 1; j <= n; ++j) {
      const double d = rij(r.x, r.y, r.z, i, j);
      if (d <= dmin && j != i) {
        nearest = j;
        dmin = d;
      }
    }
    if (nearest == 0) continue;  // no other atom: nothing to lean on
    const double d = rij(r.x, r.y, r.z, i, nearest);
    r.x(i) = xg + (r.x(nearest) - xg) * (dr + d) / d;
    r.y(i) = yg + (r.y(nearest) - yg) * (dr + d) / d;
    r.z(i) = zg + (r.z(nearest) - zg) * (dr + d) / d;
  }

  for (int i = 1; i <= n; ++i) {
    p(i) = r.x(i);
    p(n + i) = r.y(i);
    p(2 * n + i) = r.z(i);
  }
}

}  // namespace toolbox_molecules
