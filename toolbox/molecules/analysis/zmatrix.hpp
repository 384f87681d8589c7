// Z-matrix to Cartesian coordinates: atoms 1 to 3 are given in Cartesian form, each further atom
// is placed from three atoms placed before it by a bond length, a bond angle and a third angle
// whose meaning the fourth column of its Z-matrix row chooses.
#pragma once

#include <cstdint>

#include "platform/array.hpp"

namespace toolbox_molecules {

// Places atoms 4..nat into x, y, z from the Z-matrix rows k = 4..nat:
//   iz(k, 1) = C1, bl(k) = distance k-C1 (Angstrom); iz(k, 2) = C2, alph(k) = angle k-C1-C2;
//   iz(k, 3) = C3, bet(k) read according to the form iz(k, 4):
//     0      dihedral k-C1-C2-C3,
//     +1/-1  second bond angle k-C1-C3, the sign choosing the side of the plane C3-C1-C2,
//     other  angle between C1->k and the normal of the plane C3-C1-C2 (2 and the other values
//            choose the two mirror solutions).
// Angles in degrees. Atoms 1 to 3 are read from x, y, z (which need at least 3 elements) and not
// rewritten; placed coordinates of magnitude below 1e-12 become 0. Adds the elapsed clock ticks to
// `ticks`. A square root of a value that rounding leaves within a few units of the last place of 0
// (a placement in a plane of its references) is taken as 0. Degenerate geometry (collinear
// references) and angles that no position meets are not tested and give non-numbers or
// infinities.
void buildz(int nat, platform::ArrayView<const int, 2> iz, platform::ArrayView<const double> bl,
            platform::ArrayView<const double> alph, platform::ArrayView<const double> bet,
            platform::ArrayView<double> x, platform::ArrayView<double> y, platform::ArrayView<double> z,
            std::int64_t& ticks);

// r(1..3) = (c(:, i) - c(:, j)) / |c(:, i) - c(:, j)|, the unit vector from atom j to atom i of the
// coordinate matrix c (at least 3 rows, one column per atom); i = j gives non-numbers.
void vec(platform::ArrayView<double> r, platform::ArrayView<const double, 2> c, int i, int j);

// w = u x v (arrays of 3).
void vprod(platform::ArrayView<double> w, platform::ArrayView<const double> u, platform::ArrayView<const double> v);

}  // namespace toolbox_molecules
