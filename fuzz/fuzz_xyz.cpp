// Both XYZ readers on arbitrary bytes: each reads a frame or stops clearly, and the reader that
// creates its arrays never makes them larger than the file can fill.
#include <string>

#include "fuzz_support.hpp"
#include "platform/array.hpp"
#include "platform/stop.hpp"
#include "platform/units.hpp"
#include "toolbox/molecules/structure_files/xyz.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz_support::setup();
  const std::string path = fuzz_support::write_input("frame.xyz", data, size);
  std::string title(80, ' ');
  int nat = 0;
  try {
    platform::Array<std::string> s("sloc", 100);
    platform::Array<double> x("xloc", 100), y("yloc", 100), z("zloc", 100);
    s.fill("    ");
    platform::open_unit(21, path, platform::FileStatus::old);
    toolbox_molecules::readxyz(21, nat, title, s, x, y, z);
  } catch (const platform::RunStop&) {
  }
  fuzz_support::close_units();
  try {
    platform::Array<std::string> s("sloc");
    platform::Array<double> x("xloc"), y("yloc"), z("zloc");
    platform::open_unit(21, path, platform::FileStatus::old);
    toolbox_molecules::readxyza(21, nat, title, s, x, y, z);
  } catch (const platform::RunStop&) {
  }
  fuzz_support::close_units();
  return 0;
}
