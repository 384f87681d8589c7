// Distance kernels: distances and squared distances of two atoms of one coordinate set, of an atom
// of one set and an atom of another, and of two points; the largest distance of a set of atoms from
// their centroid; the interplanar spacing d(hkl) of a triclinic cell. No periodic images.
//
// Argument order: the coordinate arrays first (x, y, z; for two sets the first set, then the
// second), the atom indices last. The squared distance is (dx^2 + dy^2) + dz^2 and the distance is
// the square root of exactly that sum. The pair kernels are inline: the pair loops of the analyses
// evaluate them for every pair of atoms.
#pragma once

#include <cmath>
#include <string_view>

#include "platform/array.hpp"

namespace toolbox_molecules {

// Squared distance between atoms i and j of one set. The indices are tested in the order j, i
// against xloc, then yloc, then zloc.
inline double rijc(platform::ArrayView<const double> xloc, platform::ArrayView<const double> yloc,
                   platform::ArrayView<const double> zloc, int i, int j) {
  const auto xl = platform::renamed(xloc, "xloc");
  const auto yl = platform::renamed(yloc, "yloc");
  const auto zl = platform::renamed(zloc, "zloc");
  const double xj = xl(j);
  const double xi = xl(i);
  const double yj = yl(j);
  const double yi = yl(i);
  const double zj = zl(j);
  const double zi = zl(i);
  const double dx = xi - xj;
  const double dy = yi - yj;
  const double dz = zi - zj;
  return (dx * dx + dy * dy) + dz * dz;
}

// Distance between atoms i and j of one set: the square root of rijc.
inline double rij(platform::ArrayView<const double> xloc, platform::ArrayView<const double> yloc,
                  platform::ArrayView<const double> zloc, int i, int j) {
  return std::sqrt(rijc(xloc, yloc, zloc, i, j));
}

// Squared distance between atom i of the first set and atom j of the second.
inline double rijcm1m2(platform::ArrayView<const double> x1, platform::ArrayView<const double> y1,
                       platform::ArrayView<const double> z1, platform::ArrayView<const double> x2,
                       platform::ArrayView<const double> y2, platform::ArrayView<const double> z2, int i, int j) {
  const double dx = platform::renamed(x1, "x1")(i) - platform::renamed(x2, "x2")(j);
  const double dy = platform::renamed(y1, "y1")(i) - platform::renamed(y2, "y2")(j);
  const double dz = platform::renamed(z1, "z1")(i) - platform::renamed(z2, "z2")(j);
  return (dx * dx + dy * dy) + dz * dz;
}

// Distance between atom i of the first set and atom j of the second: the square root of rijcm1m2.
inline double rijm1m2(platform::ArrayView<const double> x1, platform::ArrayView<const double> y1,
                      platform::ArrayView<const double> z1, platform::ArrayView<const double> x2,
                      platform::ArrayView<const double> y2, platform::ArrayView<const double> z2, int i, int j) {
  return std::sqrt(rijcm1m2(x1, y1, z1, x2, y2, z2, i, j));
}

// Squared distance of the points (xa, ya, za) and (xb, yb, zb).
inline double rabc(double xa, double ya, double za, double xb, double yb, double zb) {
  const double dx = xa - xb;
  const double dy = ya - yb;
  const double dz = za - zb;
  return (dx * dx + dy * dy) + dz * dz;
}

// Distance of the two points; rij2 is the same function under its other name.
inline double rab(double xa, double ya, double za, double xb, double yb, double zb) {
  return std::sqrt(rabc(xa, ya, za, xb, yb, zb));
}
inline double rij2(double xa, double ya, double za, double xb, double yb, double zb) {
  return rab(xa, ya, za, xb, yb, zb);
}

// Largest distance of atoms 1..n from their unweighted centroid; -1.7976931348623157e308 (the most
// negative finite double) for n <= 0, without reading the arrays. Distances that are not numbers
// are passed over unless all of them are.
double dmax(int n, platform::ArrayView<const double> x, platform::ArrayView<const double> y,
            platform::ArrayView<const double> z);

// Spacing of the lattice planes (h k l) of the cell a, b, c (any length unit), alpha, beta, gamma
// (degrees), by the general triclinic formula; (0 0 0) gives +infinity.
double dhkl(int h, int k, int l, double a, double b, double c, double alpha, double beta, double gamma);

}  // namespace toolbox_molecules
