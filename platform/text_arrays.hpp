// Declared-length tests of arrays of fixed-length texts: every element of a text array has the
// array's declared length, so a routine that declares its argument's length tests each element.
#pragma once

#include <cstddef>
#include <source_location>
#include <string>
#include <string_view>

#include "platform/array.hpp"
#include "platform/text.hpp"

namespace platform {

// Stops the run (length failure naming `name`) when an element of `texts` is not `length` long.
inline void require_lengths(ArrayView<const std::string> texts, std::size_t length, std::string_view name,
                            std::source_location where = std::source_location::current()) {
  for (const std::string& text : texts) require_length(text, length, name, where);
}

}  // namespace platform
