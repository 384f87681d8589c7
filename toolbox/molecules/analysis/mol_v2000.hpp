// MDL MOL V2000 molecules, alone or one after the other in an SD file: header block, counts line,
// atom block, bond block and the property lines up to the molecule's "M  END" (or the end of the
// file). The counts line, the atom block and the bond block are read by the format's fixed
// columns, so that fields that touch (counts or atom numbers of 100 or more) are told apart; a
// record that does not follow the columns (a hand-written file) is read by its blank-separated
// words.
#pragma once

#include <string>

#include "platform/array.hpp"

namespace toolbox_molecules {

// Reads one molecule from `unit`, from its current position, into arrays created here (they must
// not exist on entry; the caller owns them afterwards):
//   sloc(nat)            element symbols as read, texts of 4 characters
//   xloc, yloc, zloc(nat) coordinates (Angstrom)
//   chargeat(nat)        formal charges from the "M  CHG" records, 0 for atoms they do not name;
//                        without any such record, the charge codes of the atom block
//   tbondsloc(nbonds, 3) per bond: first atom, second atom, bond type
//   bound(nat, nat)      true for both (i, j) and (j, i) of every bond
// The title receives record 1 read as 80 columns of text (a UTF-8 character they cut gives way to
// blanks). Reading ends after this molecule's "M  END" and, in an SD file, after the data items
// that follow it ("> <NAME>" lines and their values) through the "$$$$" line that closes the
// molecule (a "$$$$" before "M  END" closes it too), so each call reads the next molecule of the
// file; a file that ends after the complete atom and bond blocks, without "M  END", ends the
// molecule too. An "S  SKPnnn" property record hides the nnn lines after it, which are passed over
// unread. Negative counts, counts the file cannot hold, a counts line whose version tag is not in
// its columns 35-39 (a count missing or doubled) and a V3000 table stop the run before arrays are
// made; these, a record that cannot be read, a coordinate that is not a finite number, a bond of an
// atom outside 1..nat or of a type outside the format's 1..8, an "S  SKP" record without its count,
// and a file that ends within the header, atom or bond block stop it naming the file, the line and
// the text ("MOL V2000 unit 23, file 'x.mol', line 4: <what was expected>: '<record>'").
void read_mol_v2000(int unit, int& nat, std::string& title, platform::Array<std::string>& sloc,
                    platform::Array<double>& xloc, platform::Array<double>& yloc, platform::Array<double>& zloc,
                    platform::Array<int>& chargeat, int& nbonds, platform::Array<int, 2>& tbondsloc,
                    platform::Array<bool, 2>& bound);

}  // namespace toolbox_molecules
