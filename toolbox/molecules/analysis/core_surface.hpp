// Core and surface atoms of a cluster by tangent planes.
//
// Test T(j, P): atom j is a surface atom seen from the point P unless some atom k (any of the n,
// j itself included) lies strictly beyond the plane through j perpendicular to P -> j, on the
// far side from P, by tol or more. The first pass takes the centroid G as P for every atom; the
// second re-tests the atoms still in the core from points 1, 2, 3 ... Angstrom inward from each
// surface atom towards G. Flags: true = surface atom. The driver adds its elapsed clock ticks to
// variables_time::dnpfcs.
//
// A test's verdict does not depend on the order in which the atoms k are tried, so each test
// tries first the atom that made the same atom fail its last test, then its nearest neighbours,
// then all atoms in vector lanes. An atom whose neighbours surround it (some neighbour lies tol
// and a rounding margin beyond every plane through it) fails every test from every point not
// within the margin of it, and is tested only from such points. The flags are those of a scan in
// index order, in far less time (a 50,000-atom particle in a few seconds).
#pragma once

#include "platform/array.hpp"

namespace toolbox_molecules {

// Classifies atoms 1..n: ysurface(i) and nsurf, the number of surface atoms. With verbose, the
// pass titles, the progress dots and the count and list of surface atoms go to unit 6. A surface
// atom more than 1e6 Angstrom from the centroid stops the run as in manalyse_coeur_surface_run2.
void manalyse_coeur_surface(platform::ArrayView<const double> x, platform::ArrayView<const double> y,
                            platform::ArrayView<const double> z, int n, int& nsurf,
                            platform::ArrayView<bool> ysurface, double tol, bool verbose);

// First pass: ysloc(i) = T(i, G) for i = 1..n, with (xg, yg, zg) as G.
void manalyse_coeur_surface_run1(platform::ArrayView<const double> xloc, platform::ArrayView<const double> yloc,
                                 platform::ArrayView<const double> zloc, double xg, double yg, double zg,
                                 platform::ArrayView<bool> ysloc, int n, double tol, bool verbose);

// Second pass: walks inward from every surface atom towards G and turns the core atoms that some
// walk point sees as surface atoms into surface atoms (flags change only from core to surface).
// A surface atom more than 1e6 Angstrom from G stops the run (status 3) after a record on unit 6
// that names the atom and its distance.
void manalyse_coeur_surface_run2(platform::ArrayView<const double> xloc, platform::ArrayView<const double> yloc,
                                 platform::ArrayView<const double> zloc, double xg, double yg, double zg,
                                 platform::ArrayView<bool> ysloc, int n, double tol, bool verbose);

// The unweighted centroid of atoms 1..n (n divided as a single-precision real). A sum of finite
// coordinates beyond the doubles is taken again on the coordinates scaled by 2^-64 (exact), so
// that the centroid of finite coordinates is finite.
void centre_de_masse(int n, platform::ArrayView<const double> xloc, platform::ArrayView<const double> yloc,
                     platform::ArrayView<const double> zloc, double& xg, double& yg, double& zg);

// The number of true entries among ysurface(1..n), 0 for n <= 0; x, y and z are not read.
double mcount_surface(platform::ArrayView<const bool> ysurface, platform::ArrayView<const double> x,
                      platform::ArrayView<const double> y, platform::ArrayView<const double> z, int n);

// True when (x1, y1, z1) and (x2, y2, z2) lie strictly on opposite sides of the plane
// a x + b y + c z + d = 0 (the product of their signed distances is negative).
bool mi_oppose_ref_plan(double a, double b, double c, double d, double x1, double y1, double z1, double x2,
                        double y2, double z2);

// The plane through G perpendicular to the line from I to G: (a, b, c) = G - I,
// d = -(a xg + b yg + c zg).
void mvecteur_g_i(double xg, double yg, double zg, double xi, double yi, double zi, double& a, double& b, double& c,
                  double& d);

}  // namespace toolbox_molecules
