// Atom counts read from structure files, refused before anything trusts them: a negative count, a
// sum beyond the 4-byte range, or more atoms than the rest of the file can hold (every atom needs
// a record of its own) stops the run naming the file and the line the count came from.
#pragma once

#include <string_view>

#include "platform/array.hpp"

namespace toolbox_molecules::counts {

// The sum of counts(1..n) read from `unit` (its last record read holds them); `what` names one
// count in messages ("count of species").
int checked_total(int unit, platform::ArrayView<const int> counts, int n, std::string_view what);

// A single count, such as the first line of an XYZ frame.
void check_count(int unit, int count, std::string_view what);

// Before arrays of `nat` atoms are created: the file open on `unit` must have room for nat more
// records. Units without a file (the console) are not tested.
void check_room(int unit, int nat, std::string_view what);

}  // namespace toolbox_molecules::counts
