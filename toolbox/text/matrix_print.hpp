// Printing a real matrix in blocks of columns.
#pragma once

#include "platform/array.hpp"

namespace toolbox_abc {

// Prints s(1..nrow, 1..ncol) on the unit in blocks of 4 columns (mode 1) or 8 (any other mode):
// per block a header of the column numbers after two empty lines, then one line per row, the row
// number and the values in the exponent form d14.7. A matrix with fewer rows or columns than
// asked stops the run with a bounds failure naming `s`.
void pmx1(platform::ArrayView<const double, 2> s, int nrow, int ncol, int unit, int mode);

}  // namespace toolbox_abc
