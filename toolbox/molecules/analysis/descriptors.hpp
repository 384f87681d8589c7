// Per-atom descriptors of metal nanoparticles, written to small data files for the Jmol viewer,
// with a report and the Jmol commands that load the files and colour the atoms on a 13-colour
// scale.
//
// Data files, created or overwritten, one free-form record per atom (atoms 1..n in order), opened
// and closed by their writer: "elcnt.dat", "ECN.dat", "CN.dat", "gCN.dat" on unit 6666,
// "CNref.dat" and "gCNref.dat" on unit 6667 (only with a non-zero reference value).
// Neighbours: atoms at most rmax apart (bound included), found through a grid of cells, so time
// and memory grow with the atoms and their neighbours (100,000 atoms in well under a second for
// cn_nps and elcount_nps). Every routine but assigneffvale stops the run, naming the atom, when a
// coordinate of one of atoms 1..n (n >= 2) is not a finite number.
#pragma once

#include <string>

#include "platform/array.hpp"

namespace toolbox_molecules {

// effvale(i), i = 1..n, the effective number of valence electrons of the element symbl(i)
// (texts of 4 characters; the element part of each, element_symbol, matched upper-cased without
// trailing blanks, so that "Ru_p" is RU): AG 10, AU 1, C 4, CO 2, H 1, IR 7, OS 6, PD 9, PR3 2,
// PT 8, RH 8, RU 7. An unknown symbol writes a warning record on unit 6, naming the symbol as
// passed, and leaves effvale(i) as it was.
void assigneffvale(platform::ArrayView<const std::string> symbl, platform::ArrayView<double> effvale, int n);

// Electron count of each atom: its own effective valence electrons (rounded to single
// precision) plus effvalenceel(j) / cnat(j) for each neighbour j; into elcnt(1..n) and
// "elcnt.dat", with the report and the Jmol commands on iout.
void elcount_nps(int iout, int n, platform::ArrayView<const double> x, platform::ArrayView<const double> y,
                 platform::ArrayView<const double> z, double rmax, platform::ArrayView<const double> effvalenceel,
                 platform::ArrayView<double> elcnt);

// Effective coordination number of each atom from all interatomic distances, into "ECN.dat";
// prints nothing. The first argument is not read. A pair whose weight exp(1 - (r/l)^6) is exactly
// 0 in double precision (r beyond 3.02 l) is left out, so the numbers are those of the sum over
// all pairs to the bit (a pair so far apart that its distance overflows has no weight either). An
// atom with no other within about 3e6 Angstrom takes its mean bond length from its nearest atom,
// however far. Two atoms at distance 0, and an atom whose distance to every other overflows, stop
// the run naming them, before the file is opened: their numbers would not be numbers.
// The mean bond length of an atom is the self-consistent weighted mean of its distances, its
// passes repeated while they move it by more than 0.001 Angstrom (2^-50 of it beyond 1.13e12
// Angstrom) until they come back to a length they gave before, as the rounding of the sums can
// make them cycle; a mean that settles neither way in 1000 passes stops the run ("ecn_nps: the
// mean bond length of atom <i> has not settled in 1000 passes").
void ecn_nps(int unused, int n, platform::ArrayView<const double> x, platform::ArrayView<const double> y,
             platform::ArrayView<const double> z);

// Coordination numbers among the atoms of the metal mm (the element part of its first 4
// characters, element_symbol, equal in any case to that of symbat(i): "Ru", "RU", "Ru_p" and
// "Ru_pv" name one metal, "Ru2" another; other elements get CN 0), their groups, the generalised CN
// (the sum of the neighbours' CN divided by cnmax), and with non-zero references the differences
// CN - nint(cnref) and gCN - gcnref; the files "CN.dat", "gCN.dat", "CNref.dat", "gCNref.dat", the
// report and the Jmol commands on iout. symbat: texts of 4 characters. A metal that none of atoms
// 1..n holds (n = 0 too) stops the run, before anything is written, naming the metal and the
// symbols present.
void cn_nps(int iout, int n, platform::ArrayView<const double> x, platform::ArrayView<const double> y,
            platform::ArrayView<const double> z, double rmax, double cnmax, double cnref, double gcnref,
            const std::string& mm, platform::ArrayView<const std::string> symbat);

}  // namespace toolbox_molecules
