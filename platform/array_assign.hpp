// Whole-array assignment between rank-1 arrays of one shape: target = source, element by element.
// Arrays of different extents stop the run with the bound-mismatch failure naming the target.
#pragma once

#include <algorithm>
#include <source_location>
#include <string>
#include <type_traits>

#include "platform/array.hpp"
#include "platform/stop.hpp"

namespace platform {

template <class T>
void assign_whole(ArrayView<T> target, std::type_identity_t<ArrayView<const T>> source,
                  std::source_location where = std::source_location::current()) {
  if (target.extent() != source.extent())
    runtime_stop("Array bound mismatch for dimension 1 of array '" + std::string(target.name()) + "' (" +
                     std::to_string(target.extent()) + "/" + std::to_string(source.extent()) + ")",
                 where);
  std::copy(source.begin(), source.end(), target.begin());
}

}  // namespace platform
