// Widths of the number fields that the structure writers use: a value that does not fit its
// field is written in a field just wide enough for it instead of asterisks, so that every file
// written reads back; a value that fits keeps its field.
#pragma once

#include <cstdint>
#include <string>

namespace toolbox_molecules::fields {

// "fW.D" when v written with D decimals fits W columns; otherwise "fN.D", N the columns it needs.
std::string real(double v, int w, int d);
// "iW" when v fits W columns; otherwise "iN".
std::string integer(std::int64_t v, int w);

}  // namespace toolbox_molecules::fields
