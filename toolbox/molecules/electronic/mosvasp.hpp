// The exchange file "MOsVASP.dat" (one block per MO: energy, occupation and one coefficient line
// per ion and orbital slot) and the s/p/d/f character of the MOs, on the orbital arrays of
// orbitals.hpp.
#pragma once

#include <string_view>

#include "platform/array.hpp"

namespace toolbox_molecules {

// Opens "MOsVASP.dat" on `unit` and closes it on return. The first two characters of `rw` (at
// least 2 long) select: "WW" write (energies converted to eV; without spin polarisation the file
// holds 2 * occmo(1, m); the arrays are left as they are), "R1" read the header (spinpol, nbands,
// nions), "R2" read everything (energies stay in eV; nocc(s) counts the occupations above 0.05,
// halved without spin polarisation). Any other value only opens and closes the file. A number too
// wide for its field is written in a field wide enough for it; the reader takes the
// blank-separated fields of each record and stops, naming the line and its text, on a record it
// cannot read (a "NaN" or "Inf" field included). norb (9 or 16) is not recorded in the file: the
// reader must be given the writer's.
void rw_mosvasp(int unit, std::string_view rw, platform::ArrayView<double, 3> cmo,
                platform::ArrayView<double, 2> occmo, platform::ArrayView<double, 2> epsmo, int& nbands, int& nions,
                bool& spinpol, platform::ArrayView<int> nocc, int norb);

// Widens cmo of both spin components in place from 9 to 16 slots per ion, the f slots at 0.
void faddmosvasp(platform::ArrayView<double, 3> cmo, int nmo, int nions);

// Moves the orbital block of ion q to position ndexs(q), for every MO of every spin component.
void sortmosvasp(platform::ArrayView<double, 3> cmo, platform::ArrayView<const int> ndexs, int nions, int nmo,
                 bool spinpol, int norb);

// spdf(1..4) = 100 * the sums of the squared coefficients of MO imo over the s, p, d and f slots
// (not normalised). epsmo, occmo and nmo are not used.
void spdf_charmovasp(int ispin, int imo, platform::ArrayView<const double, 3> cmo,
                     platform::ArrayView<const double, 2> epsmo, platform::ArrayView<const double, 2> occmo,
                     int nions, int nmo, platform::ArrayView<double> spdf, int norb);

// Prints, for spin ispin, one line per MO: number, occupation, efactor * energy and the s, p, d,
// f percentages, under an "Alpha MOs" (ispin 1) or "Beta MOs" (ispin 2) heading.
void spdf_charmosvasp(int ispin, platform::ArrayView<const double, 3> cmo,
                      platform::ArrayView<const double, 2> epsmo, platform::ArrayView<const double, 2> occmo,
                      int nions, int nmo, int norb, double efactor);

}  // namespace toolbox_molecules
