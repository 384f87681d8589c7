// Atom typing of a molecule given by its element symbols, its bond table (MOL V2000 bond types
// taken as bond orders), per-atom planarity flags and formal charges. Each atom gets a label of 12
// characters in one of two sets: hybridisation labels ("C sp3", "N2 sp2", ...) or pi-system
// labels ("#C", "#N+", ...). No coordinates are used.
#pragma once

#include <string>

#include "platform/array.hpp"

namespace toolbox_molecules {

// Types atoms 1..nat. Created here (they must not exist on entry; the caller owns them):
//   numat(nat)      atomic numbers by numatomique1, 0 for a symbol that names no element
//   npibd(nat)      multiple bonds (bond type above 1) of p-block atoms, 0 for other atoms
//   ctype(nat)      labels, texts of 12 characters
//   nn(nat, 12)     neighbours in bond-table order, nn(i, 1..nof_nn(i)); later entries are 0
//   nof_nn(nat)     number of bonds of each atom
// `symb` holds texts of 4 characters; `tbonds` at least nbonds rows of (atom, atom, type).
// With lhyb true the labels are the hybridisation set, otherwise the pi-system set. Each p-block
// atom writes two trace records on unit 6; the warnings on a nitrogen or phosphorus of the pi
// system that is not planar go to `iout`. An atom that none of its element's rules fits gets a
// blank label. The unnamed integer arguments are not used.
void analyze_mol_v2000(int iout, int nat, int /*unused*/, platform::ArrayView<const std::string> symb, int nbonds,
                       platform::ArrayView<const int, 2> tbonds, platform::Array<std::string>& ctype,
                       platform::Array<int>& numat, platform::Array<int>& npibd, platform::Array<int, 2>& nn,
                       platform::Array<int>& nof_nn, int /*unused*/, platform::ArrayView<const bool> planaratom,
                       platform::ArrayView<const int> atchg, bool lhyb, int /*unused*/);

}  // namespace toolbox_molecules
