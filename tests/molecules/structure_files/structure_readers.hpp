// The two POSCAR/CONTCAR readers run on a file, for the tests of this folder: each gives the
// symbols of the atoms it read, or stops as the reader does; what they print is not shown.
#pragma once

#include <string>
#include <vector>

#include "platform/array.hpp"
#include "platform/units.hpp"
#include "toolbox/molecules/structure_files/poscar.hpp"
#include "toolbox/molecules/structure_files/poscar_general.hpp"

namespace structure_tests {

// The file open on the unit for as long as the object lives.
class OpenFile {
 public:
  OpenFile(int unit, const std::string& path) : unit_(unit) {
    platform::open_unit(unit, path, platform::FileStatus::old);
  }
  ~OpenFile() { platform::close_unit(unit_); }
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;

 private:
  int unit_;
};

// The tool's reader, with room for `room` atoms.
inline std::vector<std::string> read_poscar_symbols(int unit, const std::string& path, int room) {
  OpenFile file(unit, path);
  platform::ConsoleCapture quiet;
  double a, b, c;
  std::string title(80, ' ');
  int nat = 0, direct = 0;
  platform::Array<std::string> symbat("symbat", room);
  platform::Array<double> x("x", room), y("y", room), z("z", room);
  symbat.fill("    ");
  toolbox_molecules::read_poscar(unit, a, b, c, title, nat, symbat, x, y, z, direct);
  return std::vector<std::string>(symbat.begin(), symbat.begin() + nat);
}

// The general reader, which makes its arrays for the atoms it finds.
inline std::vector<std::string> read_poscargen_symbols(int unit, const std::string& path) {
  OpenFile file(unit, path);
  platform::ConsoleCapture quiet;
  double scale;
  platform::Array<double> a1("a1", 3), a2("a2", 3), a3("a3", 3);
  std::string title(80, ' ');
  int nat, seldyn, direct, nsp;
  platform::Array<std::string> symbat("symbat"), optseldyn("optseldyn");
  platform::Array<double> xx("xx"), yy("yy"), zz("zz");
  platform::Array<int> nsymbdif("nsymbdif", 10);
  platform::Array<std::string> symbdif("symbdif", 10);
  symbdif.fill("    ");
  toolbox_molecules::read_poscargen(6, unit, scale, a1, a2, a3, title, nat, symbat, xx, yy, zz, seldyn, optseldyn,
                                    direct, nsp, nsymbdif, symbdif);
  return std::vector<std::string>(symbat.begin(), symbat.end());
}

}  // namespace structure_tests
