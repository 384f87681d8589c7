// The general POSCAR reader on arbitrary bytes: it reads a structure or stops clearly, and never
// creates arrays larger than the file can fill.
#include <string>

#include "fuzz_support.hpp"
#include "platform/array.hpp"
#include "platform/stop.hpp"
#include "platform/units.hpp"
#include "toolbox/molecules/structure_files/poscar_general.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz_support::setup();
  const std::string path = fuzz_support::write_input("POSCAR", data, size);
  double scale = 0;
  platform::Array<double> a1("a1", 3), a2("a2", 3), a3("a3", 3);
  std::string title(80, ' ');
  int nat = 0, seldyn = 0, direct = 0, nsp = 0;
  platform::Array<std::string> symbat("symbat"), optseldyn("optseldyn");
  platform::Array<double> xx("xx"), yy("yy"), zz("zz");
  platform::Array<int> nsymbdif("nsymbdif", 40);
  platform::Array<std::string> symbdif("symbdif", 40);
  symbdif.fill("    ");
  try {
    platform::ConsoleCapture console;
    platform::open_unit(11, path, platform::FileStatus::old);
    toolbox_molecules::read_poscargen(6, 11, scale, a1, a2, a3, title, nat, symbat, xx, yy, zz, seldyn, optseldyn,
                                      direct, nsp, nsymbdif, symbdif);
  } catch (const platform::RunStop&) {
  }
  fuzz_support::close_units();
  return 0;
}
