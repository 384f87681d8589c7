// POSCAR/CONTCAR structure files, complete: the general reader, which keeps the scale, the full
// lattice vectors and the selective-dynamics flags and creates the per-atom arrays; its inverse
// writer; and the writer of a generated box (cell built from edge lengths, atoms in a given order,
// species formed from runs of equal symbols).
// The readers refuse a negative species count, counts whose sum passes the integer range, and
// (when they create the arrays) more atoms than the file can hold, naming the file and the line.
// The writers give a number too wide for its field the columns it needs, so that every file
// written reads back; numbers that fit keep their fields.
#pragma once

#include <string>

#include "platform/array.hpp"

namespace toolbox_molecules {

// Reads a whole structure from `unit` (positioned at its title line) and reports the symbols, the
// coordinate mode and the atom count on `msgunit`; the header is read as read_poscar_header reads
// it, each atom's line as read_atom_line reads it. `title` (at least 80 characters) receives line 1
// in its first 80 (a UTF-8 character that they cut gives way to blanks); `symbat`, `xx`, `yy`,
// `zz` and `optseldyn` are created here with nat entries and must not exist on entry.
// `optseldyn`(i) holds the three flags of atom i separated by blanks ("T T F") when the file has a
// selective line (seldyn = 1), blanks otherwise. `symbdif` (texts of
// 4 characters) and `nsymbdif` are the caller's: the symbols and the counts may each run over
// several lines, and a symbol longer than 4 characters (a potential name such as "Pt_pv") is cut
// to 4, as read_poscar cuts it (the routines that match or write element symbols take its element
// part, element_symbol); more species than both arrays hold stops the run naming the file,
// the line and its text. `scale` and the vectors give VASP's cell when the scale is applied to
// them (the vectors and Cartesian coordinates multiplied by it), so that write_poscargen of what
// was read writes the same structure for VASP: one positive factor is returned as read, a negative
// one (the cell's volume) as the factor that gives that volume, and three factors are applied
// here to the x, y and z components of the vectors and, in a Cartesian file, of the coordinates,
// `scale` being 1. A scale of zero, three factors not all positive, a volume asked of vectors
// that span none, or values that the factors take beyond the range of a double stop the run
// naming the file and the line.
void read_poscargen(int msgunit, int unit, double& scale, platform::ArrayView<double> a1,
                    platform::ArrayView<double> a2, platform::ArrayView<double> a3, std::string& title, int& nat,
                    platform::Array<std::string>& symbat, platform::Array<double>& xx, platform::Array<double>& yy,
                    platform::Array<double>& zz, int& seldyn, platform::Array<std::string>& optseldyn, int& direct,
                    int& nsp, platform::ArrayView<int> nsymbdif, platform::ArrayView<std::string> symbdif);

// Writes on `unit` what read_poscargen read: title, scale, cell, symbols and counts, the selective
// line when seldyn is not 0, the coordinate mode and the coordinates (with the flags when seldyn is
// not 0). The title takes the first 80 bytes of `title`, padded with blanks (a UTF-8 character that
// does not end within them gives way to blanks); the element part of each species symbol
// (element_symbol: "Pt" for "Pt_p") goes on one line and the counts on the next, however many
// species. `msgunit` and `symbat` are not used.
void write_poscargen(int msgunit, int unit, double scale, platform::ArrayView<const double> a1,
                     platform::ArrayView<const double> a2, platform::ArrayView<const double> a3,
                     const std::string& title, int nat, platform::ArrayView<const std::string> symbat,
                     platform::ArrayView<const double> x, platform::ArrayView<const double> y,
                     platform::ArrayView<const double> z, int seldyn,
                     platform::ArrayView<const std::string> optseldyn, int direct, int nsp,
                     platform::ArrayView<const int> nsymbdif, platform::ArrayView<const std::string> symbdif);

// Writes a generated box on `unit`: atoms in the order ind(1..nat), the cell of kind itype (1 cubic
// a, 2 tetragonal a a c, 3 orthorhombic a b c, 4 hexagonal a b c; any other kind writes no cell)
// and the mode word `directcart` (at least 9 characters). With logunit > 0 the kind's name and the
// cell lines are echoed on logunit. The angles and the last argument are not used. The species are
// the runs of equal symbols in that order, their element parts (element_symbol) on one line and
// their counts on the next; it holds at most 121 of them: more stops the run, before anything is
// written, naming the file and the limit.
void write_poscar(int unit, int logunit, int itype, double a, double b, double c, double alpha, double beta,
                  double gamma, const std::string& title, int nat, platform::ArrayView<const std::string> symbat,
                  platform::ArrayView<const double> x, platform::ArrayView<const double> y,
                  platform::ArrayView<const double> z, platform::ArrayView<const int> ind,
                  const std::string& directcart, int unused);

}  // namespace toolbox_molecules
