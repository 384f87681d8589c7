// Fields of records laid out in fixed columns (the blocks of an MDL connection table, for one):
// the text of given columns, and the value they hold without the blanks around it. Columns count
// from 1; columns beyond the end of a record are blank.
#pragma once

#include <cstddef>
#include <string_view>

namespace toolbox_abc {

// Columns first to first + width - 1 of a record, as far as the record reaches.
std::string_view columns(std::string_view record, std::size_t first, std::size_t width);

// The text of those columns without the blanks before and after it; empty when they are blank.
std::string_view column_value(std::string_view record, std::size_t first, std::size_t width);

}  // namespace toolbox_abc
