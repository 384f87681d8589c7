// Solvation of a solute by a box of solvent molecules: every solvent molecule that does not come
// closer to a solute atom than the sum of their van der Waals radii plus a tolerance is appended to
// the solute's atom arrays.
#pragma once

#include <string>

#include "platform/array.hpp"

namespace toolbox_molecules {

// Solute: nat atoms x, y, z, tsymbat (texts of 4 characters), numat; updated, with room for the
// appended atoms. Solvent box: nsolv molecules of natsolv atoms, atom j of molecule k at entry
// (k - 1) * natsolv + j of xsd, ysd, zsd, tsymbatsd (texts of 4 characters) and numatsd. A molecule
// clashes when one of its atoms j and one of the nat solute atoms i present on entry satisfy
// d(i, j) < vdwradsb(numat(i))/100 + vdwradsb(numatsd(j))/100 + tol; clashing molecules are
// skipped, the others appended in order. `unused` is not read. Two report records on unit 6.
void solvation(platform::ArrayView<double> x, platform::ArrayView<double> y, platform::ArrayView<double> z, int& nat,
               platform::ArrayView<std::string> tsymbat, platform::ArrayView<int> numat, double tol, int nsolv,
               int natsolv, platform::ArrayView<const double> xsd, platform::ArrayView<const double> ysd,
               platform::ArrayView<const double> zsd, int unused, platform::ArrayView<const std::string> tsymbatsd,
               platform::ArrayView<const int> numatsd);

}  // namespace toolbox_molecules
