// The selective line and the coordinate-mode line as VASP reads them, through all three readers of
// the structure file: read_poscar, read_poscargen and the tool. The line after the counts (or after
// the selective line) is the mode line whatever it holds; a blank one is Direct.
#include <gtest/gtest.h>

#include <string>

#include "platform/array.hpp"
#include "platform/units.hpp"
#include "support/process.hpp"
#include "support/stops.hpp"
#include "toolbox/molecules/structure_files/poscar.hpp"
#include "toolbox/molecules/structure_files/poscar_general.hpp"

namespace {

using platform::Array;
using test_support::ScratchDir;

constexpr int unit = 47;

const std::string header =
    "four atoms\n"
    "1.0\n"
    "10.0 0.0 0.0\n"
    "0.0 10.0 0.0\n"
    "0.0 0.0 10.0\n"
    "Cu H\n"
    "2 2\n";
const std::string atoms =
    "0.2 0.5 0.5 F F F\n"
    "0.8 0.5 0.5 F F F\n"
    "0.5 0.5 0.5 T T T\n"
    "0.5 0.5 0.7 T T T\n";

struct Read {
  int direct = -1, seldyn = -1, nat = -1;
  double last_z = 0;
  std::string console;
};

struct OpenUnit {
  explicit OpenUnit(const std::string& path) { platform::open_unit(unit, path, platform::FileStatus::old); }
  ~OpenUnit() { platform::close_unit(unit); }
};

Read through_read_poscar(const std::string& path) {
  OpenUnit file(path);
  platform::ConsoleCapture capture;
  Read r;
  double a, b, c;
  std::string title(80, ' ');
  Array<std::string> symbat("symbat", 10);
  Array<double> x("x", 10), y("y", 10), z("z", 10);
  symbat.fill("    ");
  toolbox_molecules::read_poscar(unit, a, b, c, title, r.nat, symbat, x, y, z, r.direct);
  r.last_z = z(r.nat);
  r.console = capture.text();
  return r;
}

Read through_read_poscargen(const std::string& path) {
  OpenUnit file(path);
  platform::ConsoleCapture capture;
  Read r;
  double scale;
  Array<double> a1("a1", 3), a2("a2", 3), a3("a3", 3);
  std::string title(80, ' ');
  int nsp;
  Array<std::string> symbat("symbat"), optseldyn("optseldyn");
  Array<double> xx("xx"), yy("yy"), zz("zz");
  Array<int> nsymbdif("nsymbdif", 10);
  Array<std::string> symbdif("symbdif", 10);
  symbdif.fill("    ");
  toolbox_molecules::read_poscargen(6, unit, scale, a1, a2, a3, title, r.nat, symbat, xx, yy, zz, r.seldyn,
                                    optseldyn, r.direct, nsp, nsymbdif, symbdif);
  r.last_z = zz(r.nat);
  r.console = capture.text();
  return r;
}

std::string with_crlf(const std::string& text) {
  std::string out;
  for (const char c : text) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return out;
}

// A blank mode line, with or without blanks, CR LF line ends or a selective line before it, is
// Direct in each reader; the tool prints it as the empty word it is and copies it as it was.
TEST(ModeLine, BlankIsDirectInAllThreeReaders) {
  const struct {
    const char* what;
    std::string file;
    std::string mode_line;  // as the tool writes it
    int seldyn;
  } cases[] = {
      {"blank line", header + "\n" + atoms, std::string(80, ' '), 0},
      {"blanks and a tab", header + "   \t \n" + atoms, "   \t " + std::string(75, ' '), 0},
      {"CR LF blank line", with_crlf(header + "\n" + atoms), std::string(80, ' '), 0},
      {"after Selective dynamics", header + "Selective dynamics\n\n" + atoms, std::string(80, ' '), 1},
      {"after a selective word with leading blanks", header + "  sel\n \n" + atoms, std::string(80, ' '), 1},
      {"Direct, for comparison", header + "Direct\n" + atoms, "Direct" + std::string(74, ' '), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    dir.write("CONTCAR", c.file);
    dir.write("SELECTCAR", "3 0.1\n");
    const std::string path = (dir.path() / "CONTCAR").string();
    const std::string word = c.mode_line.substr(0, c.mode_line.find_first_of(" \t"));
    const std::string report = "Direct or Cartesian: " + word + "\nTotal number of atoms:      4\n";

    const Read plain = through_read_poscar(path);
    EXPECT_EQ(plain.direct, 1);
    EXPECT_EQ(plain.nat, 4);
    EXPECT_EQ(plain.last_z, 0.7);
    EXPECT_NE(plain.console.find(report), std::string::npos) << plain.console;

    const Read general = through_read_poscargen(path);
    EXPECT_EQ(general.direct, 1);
    EXPECT_EQ(general.seldyn, c.seldyn);
    EXPECT_EQ(general.nat, 4);
    EXPECT_EQ(general.last_z, 0.7);
    EXPECT_NE(general.console.find(report), std::string::npos) << general.console;

    const test_support::ProcessResult r = test_support::run_process(HESSIANPICK_EXE, {}, dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find(report), std::string::npos) << r.out;
    const std::string output = dir.read("CONTCARv");
    EXPECT_NE(output.find(
                  "Selective Dynamics\n" + c.mode_line +
                  "\n  0.20000000000000001       0.50000000000000000       0.50000000000000000          F F F\n"),
              std::string::npos)
        << output;
  }
}

// A mode word on a later line, after a blank mode line, is read as VASP reads it: as the first
// atom's line, which then stops every reader naming it.
TEST(ModeLine, AWordAfterABlankModeLineIsTheFirstAtomLine) {
  const struct {
    const char* what;
    std::string file;
    std::string message;
  } cases[] = {
      {"blank, then Direct", header + "\nDirect\n" + atoms,
       "file 'CONTCAR', line 9: expected the x coordinate of atom 1 of 4 (a number), found 'Direct' in: 'Direct'"},
      {"blank, then Selective dynamics", header + "\nSelective dynamics\nDirect\n" + atoms,
       "file 'CONTCAR', line 9: expected the x coordinate of atom 1 of 4 (a number), found 'Selective' in: "
       "'Selective dynamics'"},
      {"Selective dynamics, blank, then Direct", header + "Selective dynamics\n\nDirect\n" + atoms,
       "file 'CONTCAR', line 10: expected the x coordinate of atom 1 of 4 (a number), found 'Direct' in: 'Direct'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test_support::InScratchDir scratch({unit});
    scratch.dir.write("CONTCAR", c.file);
    scratch.dir.write("SELECTCAR", "3 0.1\n");
    EXPECT_STOP(through_read_poscar("CONTCAR"), 2, c.message);
    EXPECT_STOP(through_read_poscargen("CONTCAR"), 2, c.message);
    const test_support::ProcessResult r = test_support::run_process(HESSIANPICK_EXE, {}, scratch.dir.path());
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
}

}  // namespace
