// The counts line that PROCAR and PROOUT files share:
//   "# of k-points:    1         # of bands:   12         # of ions:    3"
// Each count is the integer after its label, wherever the label stands (VASP widened the fields
// from 5.4.4 on).
#pragma once

#include <string_view>

#include "toolbox/text/line_reader.hpp"

namespace toolbox_molecules {

struct VaspCounts {
  int nkpts = 0, nbands = 0, nions = 0;
};

// The next non-blank record as the counts line; `expected` names it when the file ends there. A
// record without the three labels, or a count that is not an integer or is negative, stops the run
// naming the file, the line and its text.
VaspCounts read_vasp_counts(toolbox_abc::LineReader& in, std::string_view expected);

}  // namespace toolbox_molecules
