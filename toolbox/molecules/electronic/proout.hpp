// VASP PROOUT files: the real and imaginary projections of every band on the s, p, d (and f)
// orbitals of every ion, and their augmentation part. The reader copies both parts line by line
// into the scratch files "MOs.tmp" (unit 7) and "aMOs.tmp" (unit 8), each line labelled with
// type, k-point, ion, band and orbital, then reads them back into cmo; the scratch files stay on
// disk.
#pragma once

#include <string_view>

#include "platform/array.hpp"

namespace toolbox_molecules {

// Reads "<base>.<ispin>" on `unit` (closed on return) and sets, for spin ispin only,
// cmo(ispin, norb * (ion - 1) + oamv(column), band) = real part + augmentation value (each
// rounded to 6 decimals by the scratch files) and occmo(ispin, band), both of the last k-point
// of the file (the one whose types and occupations are kept): with several k-points the
// coefficients are that k-point's real part plus its own augmentation. The sixth argument is not
// used. nkpts, nbands, nions come from the counts line ("# of k-points:", "# of bands:",
// "# of ions:"). The numbers of a read are blank-separated and may run on over several records.
// `verbose` echoes the scratch lines on standard output. norb is 9 or 16. A missing file prints
// "<name> does not exist. EXIT" and stops the run. A negative count, or counts that ask for more
// records than the file's size allows, stop the run (status 2) naming the file and the line before
// anything is created for them; so do a value that is not a number (nan and inf included) and a
// file that ends early, naming the text too. A norb other than 9 or 16 stops the run.
void read_proout(std::string_view base, int unit, int ispin, platform::ArrayView<double, 3> cmo,
                 platform::ArrayView<double, 2> occmo, int unused, int& nkpts, int& nbands, int& nions, bool verbose,
                 int norb);

}  // namespace toolbox_molecules
