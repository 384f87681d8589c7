// The tool's structure reader on arbitrary bytes: it reads a structure or stops clearly.
#include <string>

#include "fuzz_support.hpp"
#include "platform/array.hpp"
#include "platform/stop.hpp"
#include "platform/units.hpp"
#include "toolbox/molecules/structure_files/poscar.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz_support::setup();
  // The reader fills 1000-entry caller arrays whose every element access is bounds-checked, so a
  // larger atom count ends in a stop rather than a write past the end.
  const std::string path = fuzz_support::write_input("POSCAR", data, size);
  platform::Array<std::string> symbols("symbat", 1000);
  platform::Array<double> x("x", 1000), y("y", 1000), z("z", 1000);
  double a = 0, b = 0, c = 0;
  std::string title(80, ' ');
  int nat = 0, direct = 0;
  try {
    platform::ConsoleCapture console;
    platform::open_unit(11, path, platform::FileStatus::old);
    toolbox_molecules::read_poscar(11, a, b, c, title, nat, symbols, x, y, z, direct);
  } catch (const platform::RunStop&) {
  }
  // This also runs after a caught stop, so a unit left open by an interrupted read does not carry
  // into the next input.
  fuzz_support::close_units();
  return 0;
}
