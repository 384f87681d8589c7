// VASP EIGENVAL files: the band energies of the first k-point, in hartree.
#pragma once

#include <string_view>

#include "platform/array.hpp"

namespace toolbox_molecules {

// Opens the file named by the first 40 characters of `feigenval` (at least 40 long; trailing
// blanks ignored) on `unit` and reads e(spin, band) for the first k-point, converted from eV to
// hartree; nbands comes from the file. The unit stays open after the last band record; the caller
// closes it. A missing file prints "<name> does not exist. EXIT" and stops the run.
void read_eigenval(std::string_view feigenval, int unit, bool spinpol, int& nbands, platform::ArrayView<double, 2> e);

}  // namespace toolbox_molecules
