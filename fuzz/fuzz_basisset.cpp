// The basis-set library reader on arbitrary bytes: it reads the sets or stops clearly.
#include <string>

#include "fuzz_support.hpp"
#include "platform/array.hpp"
#include "platform/stop.hpp"
#include "platform/units.hpp"
#include "toolbox/molecules/electronic/basisset.hpp"

// Returns 0 for every input; a RunStop thrown while opening or reading is caught, so a clear stop
// counts as a passing input.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz_support::setup();
  const std::string path = fuzz_support::write_input("library.gbs", data, size);
  platform::Array<toolbox_molecules::Basisset> bset("bset", 4);
  int nbs = 0;
  try {
    platform::ConsoleCapture console;
    platform::open_unit(45, path, platform::FileStatus::old);
    // The lowest bit of the input size picks the last argument, so both settings get exercised
    // across the corpus.
    toolbox_molecules::read_basisset(bset, nbs, 45, (size & 1) != 0);
  } catch (const platform::RunStop&) {
  }
  // Runs after both a finished read and a caught stop.
  fuzz_support::close_units();
  return 0;
}
