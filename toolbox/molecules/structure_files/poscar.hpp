// POSCAR/CONTCAR structure files (VASP 5 layout, with the element-symbols line): the tool's reader,
// which keeps the diagonal of the cell, and the cell parameters of three lattice vectors.
#pragma once

#include <string>

#include "platform/array.hpp"

namespace toolbox_molecules {

// Reads a structure from `unit` (positioned at its title line): title (80 columns), the cell
// diagonal a1(1), a2(2), a3(3), the symbols and counts, the coordinate mode and the coordinates
// as written (fractional or Cartesian). Reports the symbols, the mode and the atom count on unit
// 6. The capacity of the caller's arrays bounds the atoms stored.
void read_poscar(int unit, double& a, double& b, double& c, std::string& title, int& nat,
                 platform::ArrayView<std::string> symbat, platform::ArrayView<double> x,
                 platform::ArrayView<double> y, platform::ArrayView<double> z, int& direct);

// Lengths, angles (degrees) and volume of the cell of lattice vectors a1, a2, a3.
void cell(platform::ArrayView<const double> a1, platform::ArrayView<const double> a2,
          platform::ArrayView<const double> a3, double& la, double& lb, double& lc, double& alpha,
          double& beta, double& gamma, double& vol);

}  // namespace toolbox_molecules
