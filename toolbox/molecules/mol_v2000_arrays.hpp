// Creation of the two-dimensional arrays that the MOL V2000 routines hand to their caller.
#pragma once

#include <source_location>
#include <string_view>

#include "platform/array.hpp"
#include "platform/stop.hpp"

namespace toolbox_molecules::mol_detail {

// Creates `array` with extents (n1, n2), a negative extent taken as 0; an array that exists
// already stops the run naming `name`, the argument as the routine calls it.
template <class T>
void allocate_new_2d(platform::Array<T, 2>& array, platform::index_t n1, platform::index_t n2,
                     std::string_view name, std::source_location where = std::source_location::current()) {
  if (array.allocated()) platform::already_allocated_stop(name, where);
  array.allocate(n1 > 0 ? n1 : 0, n2 > 0 ? n2 : 0, where);
}

}  // namespace toolbox_molecules::mol_detail
