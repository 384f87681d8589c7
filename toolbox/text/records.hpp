// Moving through an open file: skipping records and searching for a line that holds a text at a
// given column. The unit is opened and closed by the caller.
#pragma once

#include <string_view>

namespace toolbox_abc {

// Passes over n records of the unit (n <= 0: none); the end of the file stops the run as a failed
// read.
void saut_de_ligne(int n, int unit);

// Reads 80-column lines from the unit (rewound first when irewind is not 0) until columns
// istart .. istart + L - 1 of a line equal the first L characters of `chainc` (at least 80 given;
// L = the length of its first 80 characters without trailing blanks). Found: ifound = 1 and the
// unit stands just after the line. Not found: ifound = 0 and unit 6 gets the lines
// " ** Impossible de trouver le texte suivant :" and the searched 80 characters. A column range
// outside 1..80 stops the run with a bounds failure naming the line.
void identification(int istart, std::string_view chainc, int& ifound, int unit, int irewind);

}  // namespace toolbox_abc
