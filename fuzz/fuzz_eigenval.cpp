// The EIGENVAL reader on arbitrary bytes: it reads the first k-point's energies or stops clearly.
// The first byte chooses whether two spin components are asked for.
#include <string>

#include "fuzz_support.hpp"
#include "platform/array.hpp"
#include "platform/stop.hpp"
#include "platform/text.hpp"
#include "platform/units.hpp"
#include "toolbox/molecules/electronic/eigenval.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz_support::setup();
  if (size == 0) return 0;
  const bool spinpol = (data[0] & 1) != 0;
  const std::string path = fuzz_support::write_input("EIGENVAL", data + 1, size - 1);
  platform::Array<double, 2> e("e", 2, 200);
  int nbands = 0;
  try {
    platform::ConsoleCapture console;
    toolbox_molecules::read_eigenval(platform::fixed(path, 100), 42, spinpol, nbands, e);
  } catch (const platform::RunStop&) {
  }
  fuzz_support::close_units();
  return 0;
}
