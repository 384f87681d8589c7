// Molden files, written one section per call on a unit that the caller has opened:
//   1 "[Molden Format]"      2 "[Atoms] Angs"      3 basis sets ("[GTO]" and the caller's basis
//   lines in wmoldenformat; "[5D7F]", "[9G]" when a g shell is written, "[PSEUDO]" and "[GTO]" in
//   wmoldenformatgen)      4 "[MO]"      5 "[GEOCONV]"      6 "[GEOMETRIES] XYZ"
// Any other section number writes nothing. The "[Atoms]" and "[PSEUDO]" records name each atom by
// the element part of its symbol (element_symbol: "Ru" for "Ru_p") and its atomic number numat(i)
// as given. MO energies are written in eV (27.2113957 eV per
// hartree of the input). A number too wide for its field is written in a field wide enough for it,
// a blank before it, so that every file written reads back.
#pragma once

#include <string>
#include <string_view>

#include "platform/array.hpp"
#include "toolbox/molecules/electronic/basisset.hpp"

namespace toolbox_molecules {

// Closed-shell writer: nat atoms, nat MOs of nat coefficients mo(j, i); the basis sets are stored
// text lines basisset(set, line) of 80 characters, nbasis(set) of them, atom i using set pbs(i).
// Section 6 reads nstep XYZ frames from `iread`. txyz (at least 80 long) is not used.
void wmoldenformat(int iread, int iwrite, int isection, int nat, platform::ArrayView<const int> numat,
                   std::string_view txyz, platform::ArrayView<const std::string> symb,
                   platform::ArrayView<const double> x, platform::ArrayView<const double> y,
                   platform::ArrayView<const double> z, platform::ArrayView<const double, 2> mo,
                   platform::ArrayView<const double> emo, platform::ArrayView<const double> e,
                   platform::ArrayView<const double> occup, int nstep, platform::ArrayView<const int> nbasis,
                   platform::ArrayView<const std::string, 2> basisset, platform::ArrayView<const int> pbs);

// General writer: basis sets as Basisset records (spherical d, f and g), nmo alpha MOs of ncoef
// coefficients mo(1, j, i), and the beta MOs mo(2, j, i) too when lbeta.
void wmoldenformatgen(int iread, int iwrite, int isection, int nat, platform::ArrayView<const int> numat,
                      std::string_view txyz, platform::ArrayView<const std::string> symb,
                      platform::ArrayView<const double> x, platform::ArrayView<const double> y,
                      platform::ArrayView<const double> z, platform::ArrayView<const double, 2> emo,
                      platform::ArrayView<const double, 3> mo, platform::ArrayView<const double> e,
                      platform::ArrayView<const double, 2> occup, int nstep,
                      platform::ArrayView<const Basisset> bset, platform::ArrayView<const int> pbs, bool lbeta,
                      int nmo, int ncoef);

}  // namespace toolbox_molecules
