// Fields of free-form records as the structure and selection readers take them: values separated
// by blanks, tabs or commas, and the test of whether a field was meant as a number.
#pragma once

#include <string>
#include <string_view>

#include "toolbox/text/line_reader.hpp"

namespace toolbox_abc {

// The fields of a record, commas taken as blanks: over the record itself when it holds no comma,
// otherwise over `buffer`, which receives the record with its commas made blanks (and must outlive
// the fields).
Fields free_fields(std::string_view record, std::string& buffer);

// Whether a field was written as a number: it begins with a digit, or with a sign or a point
// before one, or it spells a value that is not a finite number ("nan", "inf", "Infinity", any
// case, signed or not).
bool looks_numeric(std::string_view field);

}  // namespace toolbox_abc
