/*
 * Cuts fixed-column fields out of records. columns clips the requested span at the record's end,
 * and column_value strips from it the blanks that the line reader recognises: spaces, tabs and
 * carriage returns.
 */
#include "toolbox/text/fixed_columns.hpp"

#include "toolbox/text/line_reader.hpp"

namespace toolbox_abc {

std::string_view columns(std::string_view record, std::size_t first, std::size_t width) {
  // A first column of 0, or one past the record, gives an empty view. substr shortens the width at
  // the record's end.
  if (first < 1 || record.size() < first) return {};
  return record.substr(first - 1, width);
}

std::string_view column_value(std::string_view record, std::size_t first, std::size_t width) {
  std::string_view value = after_blanks(columns(record, first, width));
  while (!value.empty() && is_blank(value.substr(value.size() - 1))) value.remove_suffix(1);
  return value;
}

}  // namespace toolbox_abc
