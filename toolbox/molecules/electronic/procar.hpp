// VASP PROCAR files: band energies, occupations and the s, p, d projections of every ion, for one
// chosen k-point, in the record pattern of the "lm decomposed + phase" layout (a band block of
// 3 * nions + 6 records).
#pragma once

#include <string_view>

#include "platform/array.hpp"

namespace toolbox_molecules {

// Opens `fname` (trailing blanks ignored) on `unit`, reads it and closes the unit. For k-point
// kpsel only: epsmo(spin, band) gets the energy in eV, occmo(spin, band) the occupation and
// c2mo(spin, band, 9 * (ion - 1) + column) the projections in VASP column order (s to dx2).
// nkpts, nbands, nions come from the counts line (the last spin component's line wins). A kpsel
// outside 1..nkpts reads the whole file and stores nothing. A missing file prints
// "<fname> does not exist. EXIT" and stops the run.
void read_procar(std::string_view fname, int unit, platform::ArrayView<double, 3> c2mo,
                 platform::ArrayView<double, 2> epsmo, platform::ArrayView<double, 2> occmo, int kpsel, bool spinpol,
                 int& nkpts, int& nbands, int& nions);

}  // namespace toolbox_molecules
