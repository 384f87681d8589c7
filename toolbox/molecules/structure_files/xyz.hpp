// XYZ molecular-structure frames: atom count, title, then one line per atom with its symbol and
// Cartesian coordinates (Angstrom). A file of several frames is read or written frame by frame.
// The readers take the count from the first word of the first line that is not blank, and each
// atom from its own line: its symbol and three finite numbers (blanks, tabs or commas between
// them), what follows them not read. A count that is not an integer or is negative, one the rest
// of the file cannot hold (readxyza), an atom line short of its values, a value that is not a
// finite number ("nan", "inf", "1e999") or the end of the file stops the run naming the file, the
// line and its text; a coordinate too wide for its 18 columns is written in the columns it needs.
#pragma once

#include <string>

#include "platform/array.hpp"

namespace toolbox_molecules {

// Writes one frame on `unit` and flushes it: the count, the first 80 bytes of `txyzloc` (at least
// 80 long; a UTF-8 character that does not end within them gives way to blanks, so the title line
// is always 80 bytes of whole characters) and nat lines `(a4,3(2x,f18.10))`. Symbols are texts of
// 4 characters; each is written as its element part (element_symbol: "Ru" for "Ru_p").
void writexyz(int unit, int nat, const std::string& txyzloc, platform::ArrayView<const std::string> sloc,
              platform::ArrayView<const double> xloc, platform::ArrayView<const double> yloc,
              platform::ArrayView<const double> zloc);
// The same with the title written whole, trailing blanks included.
void writexyz2(int unit, int nat, const std::string& title, platform::ArrayView<const std::string> sloc,
               platform::ArrayView<const double> xloc, platform::ArrayView<const double> yloc,
               platform::ArrayView<const double> zloc);

// Reads one frame from `unit` into the caller's arrays (symbols of 4 characters); the title line
// is read with (a80) into `title`, of any length. In both readers a UTF-8 character that the 80
// bytes of the title cut gives way to blanks.
void readxyz(int unit, int& nat, std::string& title, platform::ArrayView<std::string> sloc,
             platform::ArrayView<double> xloc, platform::ArrayView<double> yloc, platform::ArrayView<double> zloc);

// Reads one frame into arrays created here with nat entries (they must not exist on entry); the
// title goes into the first 80 characters of `txyzloc` (at least 80 long).
void readxyza(int unit, int& nat, std::string& txyzloc, platform::Array<std::string>& sloc,
              platform::Array<double>& xloc, platform::Array<double>& yloc, platform::Array<double>& zloc);

// Multiplies every element of x, y and z by f, over their whole extent (nat is not used).
void scalexyz(int nat, platform::ArrayView<double> x, platform::ArrayView<double> y, platform::ArrayView<double> z,
              double f);

}  // namespace toolbox_molecules
