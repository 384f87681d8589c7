// The header of a POSCAR/CONTCAR structure file (VASP 5 layout, with the element-symbols line),
// read once for the structure readers and the tool: title, scale factors, lattice vectors, species
// symbols and counts, the optional selective line and the coordinate mode, with the lines they
// came from.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "toolbox/text/line_reader.hpp"

namespace toolbox_molecules {

struct PoscarHeader {
  std::string title;                 // line 1 as read
  int scale_count = 1;               // the numbers of line 2: one, or three
  double scale[3] = {1, 1, 1};       // scale[0] alone, or the three
  double vectors[3][3] = {};         // lines 3 to 5, rows, as written (the scale not applied)
  std::vector<std::string> symbols;  // one word per species, a '/' and what follows it dropped
  std::vector<int> counts;           // the atoms of each species
  int nat = 0;                       // their sum
  bool selective = false;            // a selective line stands before the mode line
  bool direct = false;               // fractional coordinates: the mode word begins with none of C c K k
  std::string mode;                  // the mode word ("" for a blank mode line)
  std::vector<std::string> lines;    // the lines read, from the title to the mode line
  std::vector<std::string> where;    // how messages name each of those lines (file and line)
  int counts_line = 0;               // the line number of the last counts line
};

// What a reader holds: at most `species` species and, unless `atoms` is negative, at most that
// many atoms. `holder` names the holder of the species in messages.
struct HeaderRoom {
  int species = 0;
  int atoms = -1;
  std::string_view holder;
};

// Reads the header from `in`, which stands before the title, up to and including the mode line;
// the report lines "Read symbols: " and "Direct or Cartesian: " go to `msgunit` as each is known.
// The scale line holds one or three finite numbers (text after them is not read); each lattice
// vector comes from the first three numbers of its own line. The symbols (words that are not
// numbers, blanks, tabs or commas between them) run from the symbols line over the lines that
// begin with an element symbol ("Fe", "Fe2", "Fe_pv"); a blank symbols line gives no species and
// passes over the counts line. Then one count per symbol, over as many
// lines as they take (what follows the last is not read). The selective line and the mode line
// are read as VASP reads them: the line after the counts is the selective line when its first word
// begins with S or s, and the next line (after the counts, or after the selective line) is the mode
// line, whatever it holds. A mode word beginning with C, c, K or k means Cartesian coordinates,
// every other word ("Direct", "Fractional", "X") and a blank line fractional ones. The run stops,
// naming the file, the line and its text, at a value that is not a finite number, a missing value,
// a symbols line that begins with a number (the older layout without one), a number among the
// symbols, more species or atoms than `room` allows, a negative count, counts whose sum passes the
// integer range, or the end of the file.
PoscarHeader read_poscar_header(toolbox_abc::LineReader& in, int msgunit, const HeaderRoom& room);

// Stops the run on a fault found in the header once it was read, as the line reader names a
// line: "<where line>: <problem>: '<its text>'" (`line` counted from the title, 1).
[[noreturn]] void header_fault(const PoscarHeader& header, int line, std::string_view problem);

// The coordinates of atom `atom` (of `nat`) from the next line of `in`: its first three numbers,
// and with `flags` the three selective-dynamics flags after them (the letter T or F of each, as
// written, a point before it allowed: "T", ".F."); what follows them is not read. A line without
// them, a value that is not a finite number or the end of the file stops the run naming the file,
// the line and its text.
void read_atom_line(toolbox_abc::LineReader& in, int atom, int nat, double& x, double& y, double& z,
                    char (*flags)[3] = nullptr);

}  // namespace toolbox_molecules
