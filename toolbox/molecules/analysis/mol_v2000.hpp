// MDL MOL V2000 molecules: header block, counts line, atom block, bond block and the property
// lines that follow. The records are read as blank-separated values, not by the format's fixed
// columns, so fields that touch (counts or atom numbers of 100 or more) run together.
#pragma once

#include <string>

#include "platform/array.hpp"

namespace toolbox_molecules {

// Reads one molecule from `unit`, from its current position, into arrays created here (they must
// not exist on entry; the caller owns them afterwards):
//   sloc(nat)            element symbols as read, texts of 4 characters
//   xloc, yloc, zloc(nat) coordinates (Angstrom)
//   chargeat(nat)        formal charges from the "M  CHG" records, 0 for atoms they do not name
//   tbondsloc(nbonds, 3) per bond: first atom, second atom, bond type
//   bound(nat, nat)      true for both (i, j) and (j, i) of every bond
// The title receives record 1 read as 80 columns of text. Every record after the bond block is
// read up to the end of the file, so the charge records of a later molecule apply as well.
void read_mol_v2000(int unit, int& nat, std::string& title, platform::Array<std::string>& sloc,
                    platform::Array<double>& xloc, platform::Array<double>& yloc,
                    platform::Array<double>& zloc, platform::Array<int>& chargeat, int& nbonds,
                    platform::Array<int, 2>& tbondsloc, platform::Array<bool, 2>& bound);

}  // namespace toolbox_molecules
