// POSCAR/CONTCAR structure files (VASP 5 layout, with the element-symbols line): the reading of
// the species lines that both structure readers share, the tool's reader, which keeps the diagonal
// of the cell, and the cell parameters of three lattice vectors.
#pragma once

#include <string>
#include <string_view>

#include "platform/array.hpp"

namespace toolbox_molecules {

namespace poscar_layout {

// What to do with an element symbol longer than the texts that hold it.
enum class LongSymbol { cut, refuse };

// The species lines of a structure file on `unit`, which stands before the symbols line: the
// symbols, one word per species (blanks, tabs or commas between them; a '/' and what follows it in
// a word, the hash of the potential that newer VASP versions add, dropped), over the following lines
// as long as each begins with a word that is not a number, then one count per symbol, over as
// many lines as they take. Symbols go to symbols(1..n) and counts to counts(1..n); n is returned.
// A blank symbols line gives no species and passes over the counts line. The run stops, naming
// the file, the line and its text, at a symbols line that begins with a number (the older layout
// that has none), a number among the symbols, more species than the smaller array holds
// (`holder` names who holds them in that message), a symbol too long for its text under
// LongSymbol::refuse, a count that is not an integer, or the end of the file. `counts_line`
// receives the text of the last counts line, for messages about the counts.
int read_species(int unit, platform::ArrayView<std::string> symbols, platform::ArrayView<int> counts,
                 LongSymbol long_symbol, std::string_view holder, std::string& counts_line);

// Reads the structure on `unit` again from its first line, as read_poscar does, through its last
// counts line, and returns that line's number: the lines a copy of the header takes before the
// selective and mode lines.
int lines_through_counts(int unit);

// The coordinates of atom `atom` (of `nat`) from the next line of `unit`: its first three
// numbers, and with `flags` the three selective-dynamics flags after them (the letter T or F of
// each, as written, a point before it allowed: "T", ".F."); what follows them is not read. A line
// without them, an unreadable value or the end of the file stops the run naming the file, the line
// and its text.
void read_coordinates(int unit, int atom, int nat, double& x, double& y, double& z, char (*flags)[3] = nullptr);

// A line of the file as failure messages quote it: without its outer blanks, in quotes, cut
// after 160 characters.
std::string quoted(std::string_view line);

}  // namespace poscar_layout

// Reads a structure from `unit` (positioned at its title line): title (80 columns), the cell
// diagonal a1(1), a2(2), a3(3), the symbols and counts (up to 30 species, each line of them as
// long as it is, symbols cut to 4 characters), the coordinate mode and the coordinates as written
// (fractional or Cartesian). Reports the symbols, the mode and the atom count on unit 6. More
// atoms than the smallest of the caller's arrays holds stop the run before any is stored, naming
// the file and the counts line.
void read_poscar(int unit, double& a, double& b, double& c, std::string& title, int& nat,
                 platform::ArrayView<std::string> symbat, platform::ArrayView<double> x,
                 platform::ArrayView<double> y, platform::ArrayView<double> z, int& direct);

// Lengths, angles (degrees) and volume of the cell of lattice vectors a1, a2, a3.
void cell(platform::ArrayView<const double> a1, platform::ArrayView<const double> a2,
          platform::ArrayView<const double> a3, double& la, double& lb, double& lc, double& alpha,
          double& beta, double& gamma, double& vol);

}  // namespace toolbox_molecules
