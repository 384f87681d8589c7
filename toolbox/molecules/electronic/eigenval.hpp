// VASP EIGENVAL files: the band energies of the first k-point, in hartree.
#pragma once

#include <string_view>

#include "platform/array.hpp"

namespace toolbox_molecules {

// Opens the file named by `feigenval` (at least 40 characters; trailing blanks ignored) on `unit`
// and reads e(spin, band) for the first k-point, converted from eV to hartree; nbands comes from
// the file. The unit stays open after the last band record; the caller closes it. A missing file
// prints "<feigenval> does not exist. EXIT" and stops the run. Two spin components asked of a
// file whose ISPIN is 1, a negative band count, a band record that is not "n energy [energy]" in
// band order, or a file that ends early stops the run (status 2) naming the file, the line and its
// text. With spinpol false an ISPIN = 2 file gives its first (spin-up) energies.
void read_eigenval(std::string_view feigenval, int unit, bool spinpol, int& nbands,
                   platform::ArrayView<double, 2> e);

}  // namespace toolbox_molecules
