/*
 * Splits free-form records into fields, with commas counted as blanks, and tests whether a field
 * reads as a number.
 */
#include "toolbox/text/record_fields.hpp"

#include <cctype>

namespace toolbox_abc {

Fields free_fields(std::string_view record, std::string& buffer) {
  // With no comma, the fields view the record directly and buffer is left untouched.
  if (record.find(',') == std::string_view::npos) return Fields(record);
  buffer.assign(record);
  for (char& c : buffer)
    if (c == ',') c = ' ';
  return Fields(buffer);
}

bool looks_numeric(std::string_view field) {
  std::size_t i = 0;
  if (i < field.size() && (field[i] == '+' || field[i] == '-')) ++i;
  auto spells = [&](std::string_view word) {
    // Too few characters after the sign means no match: "-in" fails against "inf".
    if (field.size() - i < word.size()) return false;
    for (std::size_t k = 0; k < word.size(); ++k)
      if (std::tolower(static_cast<unsigned char>(field[i + k])) != word[k]) return false;
    return true;
  };
  if (spells("nan") || spells("inf")) return true;
  if (i < field.size() && field[i] == '.') ++i;
  return i < field.size() && std::isdigit(static_cast<unsigned char>(field[i])) != 0;
}

}  // namespace toolbox_abc
