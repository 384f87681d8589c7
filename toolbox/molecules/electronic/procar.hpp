// VASP PROCAR files: band energies, occupations and the s, p, d projections of every ion, for one
// chosen k-point. Three layouts are read, told apart from the file itself: "lm decomposed"
// (LORBIT = 11, no phase), "lm decomposed + phase" as VASP wrote it up to 5.4.1 (two phase records
// per ion) and as VASP 5.4.4 on writes it (real and imaginary pairs, a "charge" record, a wider
// counts line). The reader finds its place by the labels and first words of the records and passes
// over the blank records VASP puts between them.
#pragma once

#include <string_view>

#include "platform/array.hpp"

namespace toolbox_molecules {

// Opens `fname` (trailing blanks ignored) on `unit`, reads it and closes the unit. For k-point
// kpsel only: epsmo(spin, band) gets the energy in eV, occmo(spin, band) the occupation and
// c2mo(spin, band, 9 * (ion - 1) + column) the projections in VASP column order (s to dx2).
// nkpts, nbands, nions come from the counts line (labels "# of k-points:", "# of bands:",
// "# of ions:"; the second spin component must repeat the first one's). A kpsel outside 1..nkpts
// reads the whole file and stores nothing. A missing file prints "<fname> does not exist. EXIT"
// and stops the run; a record that is not what the layout holds at its place (a band record, an
// ion heading, an ion record, a k-point line, a counts line), f columns, a negative count, or a
// file that ends early, stops the run (status 2) naming the file, the line and its text; so does a
// non-collinear PROCAR (magnetisation blocks after the ion records), saying that it is one.
void read_procar(std::string_view fname, int unit, platform::ArrayView<double, 3> c2mo,
                 platform::ArrayView<double, 2> epsmo, platform::ArrayView<double, 2> occmo, int kpsel, bool spinpol,
                 int& nkpts, int& nbands, int& nions);

}  // namespace toolbox_molecules
