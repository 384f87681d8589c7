// POSCAR/CONTCAR structure files (VASP 5 layout, with the element-symbols line): the reader that
// keeps the diagonal of the cell, its form for the tool that keeps the whole header, and the cell
// parameters of three lattice vectors.
#pragma once

#include <string>

#include "platform/array.hpp"
#include "toolbox/molecules/structure_files/poscar_header.hpp"
#include "toolbox/text/line_reader.hpp"

namespace toolbox_molecules {

// Reads a structure from `unit` (positioned at its title line): title (80 columns, a UTF-8
// character they cut giving way to blanks), the cell diagonal a1(1), a2(2), a3(3), the symbols and
// counts (up to 30 species, each line of them as long as it is, symbols cut to 4 characters), the
// coordinate mode and the coordinates as written (fractional or Cartesian); with a selective line
// each coordinate line must hold its three flags, which are not kept. The header is read as
// read_poscar_header reads it, and each atom's line as read_atom_line reads it. Reports the
// symbols, the mode and the atom count on unit 6. More atoms than the smallest of the caller's
// arrays holds stop the run before any is stored, naming the file and the counts line.
void read_poscar(int unit, double& a, double& b, double& c, std::string& title, int& nat,
                 platform::ArrayView<std::string> symbat, platform::ArrayView<double> x,
                 platform::ArrayView<double> y, platform::ArrayView<double> z, int& direct);

// The same from the line reader `in`, the whole header kept in `header` (the tool's form).
void read_poscar(toolbox_abc::LineReader& in, PoscarHeader& header, platform::ArrayView<std::string> symbat,
                 platform::ArrayView<double> x, platform::ArrayView<double> y, platform::ArrayView<double> z);

// Lengths, angles (degrees) and volume of the cell of lattice vectors a1, a2, a3.
void cell(platform::ArrayView<const double> a1, platform::ArrayView<const double> a2,
          platform::ArrayView<const double> a3, double& la, double& lb, double& lc, double& alpha, double& beta,
          double& gamma, double& vol);

}  // namespace toolbox_molecules
