// Entry tests of array arguments, for routines that declare their arguments' shapes: an array
// holds at least the n elements that the routine will use, and an array that a routine creates
// for its caller does not exist yet (the length tests of text arrays are in text_arrays.hpp).
#pragma once

#include <cstddef>
#include <source_location>
#include <string>
#include <string_view>

#include "platform/array.hpp"
#include "platform/stop.hpp"
#include "platform/text_arrays.hpp"

namespace platform {

// The first n elements of `view`, seen as name(1..n); n beyond the extent is a bounds failure
// naming `name` (a string literal: the view keeps it). n <= 0 gives an empty view.
template <class T>
ArrayView<T> leading(ArrayView<T> view, index_t n, std::string_view name,
                     std::source_location where = std::source_location::current()) {
  if (n > view.extent()) bounds_stop(name, 1, n, view.lbound(), view.ubound(), where);
  return view.reshaped(name, n < 0 ? index_t{0} : n);
}

// Creates `array` with n entries for a routine that hands it to its caller; an array that exists
// already stops the run naming `name`, the argument as the routine calls it.
// A negative extent is taken as 0.
template <class T>
void allocate_new(Array<T>& array, index_t n, std::string_view name,
                  std::source_location where = std::source_location::current()) {
  if (array.allocated()) already_allocated_stop(name, where);
  array.allocate(n > 0 ? n : 0, where);
}
template <class T>
void allocate_new(Array<T, 2>& array, index_t n1, index_t n2, std::string_view name,
                  std::source_location where = std::source_location::current()) {
  if (array.allocated()) already_allocated_stop(name, where);
  array.allocate(n1 > 0 ? n1 : 0, n2 > 0 ? n2 : 0, where);
}

}  // namespace platform
