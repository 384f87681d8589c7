// What every fuzz target shares: stops throw instead of ending the process (a clear stop is a
// pass), and the input is handed to the readers as a file in a private scratch folder (in
// /dev/shm when there is one, or in $HESSIANPICK_FUZZ_SCRATCH; removed when the run ends).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz_support {

// Installs the throwing stop handler and moves into a scratch folder of this process (once).
void setup();

// Writes the fuzzer's bytes to `name` in the scratch folder and returns its path.
std::string write_input(const std::string& name, const std::uint8_t* data, std::size_t size);

// Closes every unit left open by a stopped reader, so that the next input starts clean.
void close_units();

}  // namespace fuzz_support
