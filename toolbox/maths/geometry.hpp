// Rotations and 3-D geometry: rotations of points about an axis through the origin, fractional to
// Cartesian coordinates, 3-vector operations, bond and dihedral angles, planes.
// Angles are in degrees at every interface. A set of points is three parallel arrays x, y, z; a
// 3-vector is an array of three reals (x, y, z); a plane is a·x + b·y + c·z + d = 0.
// With `verbose` the rotations first write one report line on `unit` (with the angle as given);
// they reduce every angle modulo 360 in degrees (exactly, by fmod) before turning it into radians,
// so a turn by 360·k + r degrees is the turn by r.
// Lengths, distances and angles are right across the range of doubles: where squares or products
// would overflow or underflow, the terms are first scaled by powers of two (exact); elsewhere the
// plain formulas are used as written.
#pragma once

#include <string_view>

#include "platform/array.hpp"

namespace toolbox_maths {

// Rotates points 1..n by `angle` about the axis (ux, uy, uz) through the origin (Rodrigues'
// matrix of the axis divided by its length; an axis of subnormal components is scaled up by a
// power of two first, exact). A positive angle turns counter-clockwise seen from the
// tip of the axis. An axis without a direction (zero, or not finite) stops the run with a message
// naming it.
void rotationaxisgen(bool verbose, int unit, double ux, double uy, double uz, double angle, int n,
                     platform::ArrayView<double> x, platform::ArrayView<double> y, platform::ArrayView<double> z);

// Applies the direction-cosine matrix of the z-y-x sequence (yaw c, pitch b, roll a), that is
// Rx(-a)·Ry(-b)·Rz(-c), to points i1..i2: it turns the opposite way to the other rotations.
void rotation3d(bool verbose, int unit, double a, double b, double c, int i1, int i2, platform::ArrayView<double> x,
                platform::ArrayView<double> y, platform::ArrayView<double> z);

// Rotates points 1..n about the coordinate axis named by the first character of `xyz`, "X", "Y" or
// "Z" in either case; any other character stops the run with a message naming the routine and the
// character. `xyz` has at least one character.
void rotationaxis(bool verbose, int unit, std::string_view xyz, double angle, int n, platform::ArrayView<double> x,
                  platform::ArrayView<double> y, platform::ArrayView<double> z);
// The same rotation of one point; the fifth argument is not read.
void rotationaxis1(bool verbose, int unit, std::string_view xyz, double angle, int unused, double& x, double& y,
                   double& z);
// The same rotation of one 3-vector.
void rotationaxisv(bool verbose, int unit, std::string_view xyz, double angle, platform::ArrayView<double> v);

// Cartesian coordinates of points 1..n from fractional ones: r = dx·a1 + dy·a2 + dz·a3, the cell
// vectors a1, a2, a3 being the rows of the 3-by-3 matrix t.
void applytmat2xyz(platform::ArrayView<const double, 2> t, platform::ArrayView<const double> dx,
                   platform::ArrayView<const double> dy, platform::ArrayView<const double> dz,
                   platform::ArrayView<double> x, platform::ArrayView<double> y, platform::ArrayView<double> z,
                   int n);

// The signed distance (a·x + b·y + c·z + d) / sqrt(a² + b² + c²) of the point (x, y, z) to the
// plane.
double distpt2plan(double a, double b, double c, double d, double x, double y, double z);
// True when the tested point (x2, y2, z2) lies on the other side of the plane from the reference
// point (x1, y1, z1), or on the plane, or when the reference point lies within 0.2 of the plane
// (the signs of the two distances compared).
bool i_oppose_ref_planm(double a, double b, double c, double d, double x1, double y1, double z1, double x2,
                        double y2, double z2);
// The least-squares mean plane through points 1..n: unit normal (a, b, c) and d. Coordinates whose
// sums or squared deviations would overflow or underflow are scaled by powers of two first (exact).
void recherche_planmoyenm(platform::ArrayView<const double> xloc, platform::ArrayView<const double> yloc,
                          platform::ArrayView<const double> zloc, int n, double& a, double& b, double& c, double& d);

// Vector lengths, sqrt((x² + y²) + z²), and products.
double modulev(double x, double y, double z);
double vnorm(platform::ArrayView<const double> v);
void pvec(platform::ArrayView<const double> u, platform::ArrayView<const double> v, platform::ArrayView<double> w);
double pscal(platform::ArrayView<const double> u, platform::ArrayView<const double> v);

// The angle between u and v, in [0, 180] degrees, from atan2(|u x v|, u . v); NaN when u or v
// is zero.
double anglev(platform::ArrayView<const double> u, platform::ArrayView<const double> v);
// The bond angle i-j-k in degrees.
double angle(platform::ArrayView<const double> x, platform::ArrayView<const double> y,
             platform::ArrayView<const double> z, int i, int j, int k);
// The dihedral angle i-j-k-l in degrees, in [0, 360): a torsion of -60 degrees gives 300. It is
// atan2(|b2|·(b1 . (b2 x b3)), (b1 x b2) . (b2 x b3)) with the bonds b1 = j - i, b2 = k - j,
// b3 = l - k; a negative angle whose sum with 360 would round to 360 gives 0. NaN when i, j, k or
// j, k, l are collinear.
double diedre(platform::ArrayView<const double> x, platform::ArrayView<const double> y,
              platform::ArrayView<const double> z, int i, int j, int k, int l);

}  // namespace toolbox_maths
