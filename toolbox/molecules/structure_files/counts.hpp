// Atom counts read from structure files are refused before anything trusts them: every atom needs
// a record of its own, so a count the rest of the file cannot hold is a corrupted count.
#pragma once

#include <cstdint>

namespace toolbox_molecules::counts {

// Whether the file open on `unit` can hold `nat` atom records (one character and a line end
// each, at the least); units without a file (the console) always can. `bytes` receives the
// size of the file.
bool file_can_hold(int unit, int nat, std::uintmax_t& bytes);

}  // namespace toolbox_molecules::counts
