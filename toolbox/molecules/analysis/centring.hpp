// Centring of a molecule, pair distances of selected atoms, the order of atoms grouped by element
// symbol, and the root-mean-square deviation of two coordinate sets paired by index.
#pragma once

#include <string>

#include "platform/array.hpp"

namespace toolbox_molecules {

// Moves the mass-weighted centre of atoms 1..n (masses m) onto (xc, yc, zc), axis by axis, only
// along the axes whose target component is zero or more. Nothing happens for n <= 0.
void centermolecgm(int n, platform::ArrayView<double> x, platform::ArrayView<double> y,
                   platform::ArrayView<double> z, platform::ArrayView<const double> m, double xc, double yc,
                   double zc);

// Moves the centroid of atoms 1..n onto (xc, yc, zc) along all three axes (n <= 0: nothing).
void centermolecg(int n, platform::ArrayView<double> x, platform::ArrayView<double> y, platform::ArrayView<double> z,
                  double xc, double yc, double zc);

// Moves the centroid of atoms 1..n onto the origin (n <= 0: nothing).
void centermoleco(int n, platform::ArrayView<double> x, platform::ArrayView<double> y,
                  platform::ArrayView<double> z);

// Writes the file "Distances.dat" anew (unit 101; empty when n < 2): for k = 2..n, l = 1..k-1,
// with a = listatoms(ndex(k)) and b = listatoms(ndex(l)), one free-form record
// "<symb(a)>-<symb(b)>,<a as 6 digits>-<b as 6 digits>," and the distance rij(a, b), each symbol
// written as its element part without trailing blanks (element_symbol: "Ru" for "Ru_p"). Symbols
// are texts of 4 characters; `unused` is not read.
void histogram_rij(platform::ArrayView<const std::string> symb, platform::ArrayView<const double> x,
                   platform::ArrayView<const double> y, platform::ArrayView<const double> z, int unused,
                   platform::ArrayView<const int> ndex, platform::ArrayView<const int> listatoms, int n);

// list(1..nat) = the atom order grouped by symbol, in the order of the symbols' text keys, atoms
// with equal symbols in their input order (odorder on list(i) = i).
void reclass_poscar(int nat, platform::ArrayView<const std::string> symbols, platform::ArrayView<int> list);

// Root-mean-square deviation of atoms 1..nat1 of the two sets, paired by index, without alignment.
// nat1 != nat2 writes two warning records on unit 6 first.
double rmsd(platform::ArrayView<const double> x1, platform::ArrayView<const double> y1,
            platform::ArrayView<const double> z1, platform::ArrayView<const double> x2,
            platform::ArrayView<const double> y2, platform::ArrayView<const double> z2, int nat1, int nat2);

}  // namespace toolbox_molecules
