// Periodic boxes, neighbour lists and isolated atoms.
//
// Box: an orthorhombic cell with one corner at the origin and edges a, b, c along x, y, z; a point
// lies inside when 0 <= x < a, 0 <= y < b, 0 <= z < c. Wrapping brings a coordinate into the box
// by whole edges, however far outside it lies. Neighbour lists: inn(i) neighbours of atom i, their indices in
// nn(i, 1..inn(i)) in increasing order, each pair of distinct atoms entered in both lists. Packed coordinates p:
// atom i has x at p(i), y at p(n + i), z at p(2n + i). Every distance is a plain Euclidean one between atoms: no
// periodic image enters it.
#pragma once

#include "platform/array.hpp"

namespace toolbox_molecules {

// Wraps one point into the box: a coordinate in [L, 2L) loses its edge L and one in [-L, 0) gains
// it; a farther one is first reduced to its remainder by L (fmod), so that every finite coordinate
// comes into [0, L) (a tiny negative value can round to L itself).
void pbcat(double& x, double& y, double& z, double a, double b, double c);

// The same wrapping of atoms 1..n, in index order, x, y and z in turn.
void pbc(int n, platform::ArrayView<double> x, platform::ArrayView<double> y, platform::ArrayView<double> z,
         double a, double b, double c);

// Centred fold of atoms 1..n into the box centred on the origin: each coordinate outside
// [-L/2, L/2) moves by whole edges L into it; one inside is left as it is.
void pbc1(int n, platform::ArrayView<double> x, platform::ArrayView<double> y, platform::ArrayView<double> z,
          double a, double b, double c);

// Neighbour lists of atoms 1..n within the cut-off r1 + r2 (bound included). inn is zeroed over
// its whole extent; entries of nn beyond inn(i) keep what they held. The pairs are found through
// a grid of cells and entered in the order of the double loop over i < j; with n >= 2, a
// coordinate that is not a finite number stops the run naming the atom.
void nnlist(int n, platform::ArrayView<const double> x, platform::ArrayView<const double> y,
            platform::ArrayView<const double> z, platform::ArrayView<int, 2> nn, platform::ArrayView<int> inn,
            double r1, double r2);

// The number of atoms j != i, 1 <= j <= n, at most rc away from atom i.
int nnb(platform::ArrayView<const double> x, platform::ArrayView<const double> y,
        platform::ArrayView<const double> z, int n, int i, double rc);

// Isolated atoms of the cluster p (n atoms): those with at most two other atoms within rc
// (bound included), listed in atomeisole(1..nisole) in increasing order; atomeisole is zeroed
// over its whole extent first.
void test_atomeisole(platform::ArrayView<const double> p, int n, double rc, platform::ArrayView<int> atomeisole,
                     int& nisole);

// Moves each atom i = atomeisole(k), k = 1..nisole in order, next to its nearest neighbour N
// (among equally near atoms the highest index), with d = |r_i - r_N| and G the centroid of the
// n atoms taken before any move: r_i = G + (r_N - G)(dr + d)/d, the point of the ray from G
// through N at (dr + d)/d times N's distance from G. Later searches see the atoms already moved.
// A listed atom without any other atom (n = 1) stays where it is.
void cancel_atomeisole(platform::ArrayView<double> p, int n, double dr, platform::ArrayView<const int> atomeisole,
                       int nisole);

}  // namespace toolbox_molecules
