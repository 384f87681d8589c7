// Inertia and shape tensors of a set of atoms: principal moments of inertia (with or without
// masses), principal second moments, with optional printing of the eigenvalues and eigenvectors
// and, for the second moments, a matching of the principal axes to x, y and z; and the axes of
// the homogeneous ellipsoid equivalent to given principal values.
//
// Inertia tensor: T_xx = sum w (dy^2 + dz^2), ..., T_xy = -sum w dx dy, ...; second-moment tensor:
// S_xx = sum w dx^2, ..., S_xy = sum w dx dy, ... (d the offsets from the centre, w the weights).
// Eigenvectors exist only inside the routines: they are printed, never returned.
#pragma once

#include <string>

#include "platform/array.hpp"

namespace toolbox_molecules {

// Inertia tensor about the origin, unit weights, divided by n; the three eigenvalues e1 <= e2 <= e3
// by givens; ratio(1) = e1/e2, ratio(2) = e3/e2. Prints two records on iout.
void inertie1(int n, platform::ArrayView<const double> x, platform::ArrayView<const double> y,
              platform::ArrayView<const double> z, platform::ArrayView<double> ratio, int iout);

// Second-moment tensor about the centroid, unit weights, not divided; eigenvalues by hdiag; r gets
// the shape factors sqrt(lambda_k / mean) divided by their geometric mean when every eigenvalue
// exceeds 1e-5, the eigenvalues themselves otherwise. Prints one record on iout.
void inertie2(int n, platform::ArrayView<const double> x, platform::ArrayView<const double> y,
              platform::ArrayView<const double> z, platform::ArrayView<double> r, int iout);

// Inertia tensor about the centroid, unit weights, divided by n; eig gets the eigenvalues by hdiag,
// ascending. lprint: eigenvalues and eigenvectors on unit 6.
void inertie3(int n, platform::ArrayView<const double> x, platform::ArrayView<const double> y,
              platform::ArrayView<const double> z, platform::ArrayView<double> eig, bool lprint);

// Inertia tensor about the centre of mass (returned in xcm, ycm, zcm), weights m, not divided;
// eig gets the eigenvalues by calljacobi, in the order the rotations leave them. lprint:
// eigenvalues and eigenvectors on iout. The masses come before the coordinates.
void inertie3m(int n, platform::ArrayView<const double> m, platform::ArrayView<const double> x,
               platform::ArrayView<const double> y, platform::ArrayView<const double> z, double& xcm, double& ycm,
               double& zcm, platform::ArrayView<double> eig, bool lprint, int iout);

// Second-moment tensor about the centroid, unit weights, divided by n (single precision); after
// the optional printing on unit 6, eig(c) and lab(c) (texts of 2 characters) give the eigenvalue
// whose eigenvector lies along Cartesian axis c ("Ix", "Iy", "Iz"); the axes that none matches
// keep their start labels ("Ia", "Ib", "Ic") and take the eigenvalues left over, in ascending
// order, so that eig always holds each principal value once.
void inertie4(int n, platform::ArrayView<const double> x, platform::ArrayView<const double> y,
              platform::ArrayView<const double> z, platform::ArrayView<double> eig, bool lprint,
              platform::ArrayView<std::string> lab);

// As inertie4 about the centre of mass with weights m, divided by the total mass. The masses come
// after the coordinates.
void inertie4m(int n, platform::ArrayView<const double> x, platform::ArrayView<const double> y,
               platform::ArrayView<const double> z, platform::ArrayView<const double> m,
               platform::ArrayView<double> eig, bool lprint, platform::ArrayView<std::string> lab);

// Full axes of the homogeneous ellipsoid whose second moments per unit mass are eig:
// abc(k) = 2 sqrt(5 eig(k)).
void inertie2abc1(platform::ArrayView<const double> eig, platform::ArrayView<double> abc);

// Full axes of the homogeneous ellipsoid of unit mass whose principal moments of inertia are eig:
// 2 sqrt(2.5 ((I3 + I2) - I1)), 2 sqrt(2.5 ((I3 - I2) + I1)), 2 sqrt(2.5 ((I2 - I3) + I1)). A
// combination within 1e-12 of |I1| + |I2| + |I3| from 0 (rounding, for a planar or linear
// molecule) gives the axis 0; moments that no ellipsoid has give non-numbers.
void inertie2abc2(platform::ArrayView<const double> eig, platform::ArrayView<double> abc);

}  // namespace toolbox_molecules
