// Counts read from structure files are refused before they size anything, and numbers too wide
// for the writers' fields are written wide enough to be read back.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "platform/array.hpp"
#include "platform/io.hpp"
#include "platform/text.hpp"
#include "platform/units.hpp"
#include "support/process.hpp"
#include "support/stops.hpp"
#include "molecules/structure_files/structure_readers.hpp"
#include "toolbox/molecules/structure_files/fields.hpp"
#include "toolbox/molecules/structure_files/poscar.hpp"
#include "toolbox/molecules/structure_files/poscar_general.hpp"
#include "toolbox/molecules/structure_files/xyz.hpp"

namespace {

using platform::Array;
using platform::FileStatus;
using namespace toolbox_molecules;

// Every file in this test uses unit 33, both for writing and for reading.
constexpr int unit = 33;

// status old opens a file that must exist, for reading; unknown is what the writing tests pass for
// their new files.
struct OpenUnit {
  OpenUnit(const std::string& path, FileStatus status) { platform::open_unit(unit, path, status); }
  ~OpenUnit() { platform::close_unit(unit); }
};

std::string file_with(const std::string& name, const std::string& text) {
  const std::string path = test_support::unique_temp_path("counts_" + name);
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

// Room for 20 atoms; the symbols are discarded, since these cases only check the stop.
void read_poscar_file(const std::string& path) { structure_tests::read_poscar_symbols(unit, path, 20); }

void read_poscargen_file(const std::string& path) { structure_tests::read_poscargen_symbols(unit, path); }

const std::string cell = "t\n1.0\n5 0 0\n0 5 0\n0 0 5\n";

struct CountCase {
  const char* what;
  std::string text;
  std::string message;
};

class PoscarCounts : public testing::TestWithParam<CountCase> {};

TEST_P(PoscarCounts, BothReadersRefuseTheCountsNamingFileAndLine) {
  const CountCase& c = GetParam();
  const std::string path = file_with(c.what, c.text);
  EXPECT_STOP(read_poscar_file(path), 2, "file '" + path + "', line 7: " + c.message);
  EXPECT_STOP(read_poscargen_file(path), 2, "file '" + path + "', line 7: " + c.message);
}

// In the second case the first two counts alone, 2000000000 + 2000000000, pass 2147483647, and the
// stop names the total rather than the negative third count. In the third case the first count is
// named, before any sum is taken.
INSTANTIATE_TEST_SUITE_P(StructureFiles, PoscarCounts,
                         testing::Values(CountCase{"NegativeCount", cell + "H O\n2 -5\nDirect\n0 0 0\n0 0 0\n",
                                                   "a negative atom count of species 2: -5: '2 -5'"},
                                         CountCase{"SumBeyondTheIntegerRange",
                                                   cell + "H O C\n2000000000 2000000000 -2000000000\nDirect\n",
                                                   "the atom counts add up to more than 2147483647 atoms: "},
                                         CountCase{"HugeNegative", cell + "H O\n-2000000000 -2000000000\nDirect\n",
                                                   "a negative atom count of species 1: -2000000000: "}),
                         [](const testing::TestParamInfo<CountCase>& p) { return std::string(p.param.what); });

// The cell is 24 bytes and the rest 25, giving 49. Only the general reader sizes its arrays from
// the count, so only it is checked against the file's length.
TEST(PoscarCounts, AllocatingReaderRefusesACountTheFileCannotHold) {
  const std::string path = file_with("too_many", cell + "H\n200000000\nDirect\n0 0 0\n");
  EXPECT_STOP(read_poscargen_file(path), 2,
              "file '" + path +
                  "', line 7: the atom total 200000000 is more atoms than the 49 bytes of the file can "
                  "hold: '200000000'");
}

// Each block has its own file, arrays and OpenUnit, so the unit is closed before the next block
// reopens it.
TEST(XyzCounts, NegativeAndUnholdableCountsStopBeforeAnyArray) {
  std::string title(80, ' ');
  int nat = 0;
  {
    const std::string path = file_with("negative.xyz", "-3\nt\nC 0 0 0\n");
    Array<std::string> s("sloc", 5);
    Array<double> x("xloc", 5), y("yloc", 5), z("zloc", 5);
    s.fill("    ");
    OpenUnit u(path, FileStatus::old);
    EXPECT_STOP(readxyz(unit, nat, title, s, x, y, z), 2,
                "file '" + path + "', line 1: a negative atom count: -3: '-3'");
  }
  {
    const std::string path = file_with("negative_a.xyz", "-5\nt\n");
    Array<std::string> s("sloc");
    Array<double> x("xloc"), y("yloc"), z("zloc");
    OpenUnit u(path, FileStatus::old);
    // readxyza sizes its own arrays; s still unallocated shows the negative count stopped it
    // before any allocation.
    EXPECT_STOP(readxyza(unit, nat, title, s, x, y, z), 2, "a negative atom count: -5");
    EXPECT_FALSE(s.allocated());
  }
  {
    // Sixteen bytes that announce two hundred million atoms.
    const std::string path = file_with("huge.xyz", "200000000\nt\nC 0\n");
    Array<std::string> s("sloc");
    Array<double> x("xloc"), y("yloc"), z("zloc");
    OpenUnit u(path, FileStatus::old);
    EXPECT_STOP(readxyza(unit, nat, title, s, x, y, z), 2,
                "file '" + path +
                    "', line 1: the atom count 200000000 is more atoms than the 16 bytes of the file "
                    "can hold: '200000000'");
    // x still unallocated shows the count was refused before two hundred million entries were
    // made.
    EXPECT_FALSE(x.allocated());
  }
}

// real(v, w, d) keeps "fw.d" when v fits in w columns and otherwise gives the width it needs.
// -1234.5 needs a sign, four digits, a point and 16 decimals, 22 in all, so it gets f22.16, while
// 9999.25 fits in 21. The literal 9999.99999999999999 is the double 10000, five digits, so it also
// needs 22. -0.5 and 0.5 fit as "-.50" and ".50" without a leading zero, and 1e20 has 21 digits,
// so it needs 32.
TEST(Fields, ValuesThatFitKeepTheirFieldOthersGetTheirWidth) {
  const struct {
    double v;
    int w, d;
    const char* field;
  } cases[] = {
      {0.5, 21, 16, "f21.16"},      {-999.5, 21, 16, "f21.16"},  {9999.25, 21, 16, "f21.16"},
      {-1234.5, 21, 16, "f22.16"},  {12345.6, 21, 16, "f22.16"}, {9999.99999999999999, 21, 16, "f22.16"},
      {-0.5, 3, 2, "f4.2"},         {0.5, 3, 2, "f3.2"},         {1e20, 18, 10, "f32.10"},
      {-1234567.5, 15, 8, "f17.8"}, {123456.0, 15, 8, "f15.8"},
  };
  for (const auto& c : cases) EXPECT_EQ(fields::real(c.v, c.w, c.d), c.field) << c.v;
  // Integers are sized the same way: 1000000 and -100000 each need seven characters.
  EXPECT_EQ(fields::integer(999999, 6), "i6");
  EXPECT_EQ(fields::integer(1000000, 6), "i7");
  EXPECT_EQ(fields::integer(-99999, 6), "i6");
  EXPECT_EQ(fields::integer(-100000, 6), "i7");
}

// A title in its field of bytes: cut and padded, never ending inside a UTF-8 character; whole
// characters of two, three and four bytes are kept, and so are bytes that lead nothing.
TEST(Fields, TitlesCutAtACharacterBoundary) {
  const std::string a79(79, 'a'), a78(78, 'a'), a77(77, 'a'), a76(76, 'a');
  const struct {
    const char* name;
    std::string text, field;
  } cases[] = {
      {"ASCII cut", std::string(85, 'b'), std::string(80, 'b')},
      {"ASCII padded", "short", "short" + std::string(75, ' ')},
      {"e acute split by the cut", a79 + "\xC3\xA9 more", a79 + " "},
      {"e acute whole at the end", a78 + "\xC3\xA9 more", a78 + "\xC3\xA9"},
      {"euro sign, one byte kept", a79 + "\xE2\x82\xAC", a79 + " "},
      {"euro sign, two bytes kept", a78 + "\xE2\x82\xAC", a78 + "  "},
      {"euro sign whole", a77 + "\xE2\x82\xAC!", a77 + "\xE2\x82\xAC"},
      {"four bytes, three kept", a77 + "\xF0\x9F\x98\x80", a77 + "   "},
      {"four bytes whole", a76 + "\xF0\x9F\x98\x80", a76 + "\xF0\x9F\x98\x80"},
      {"unfinished at the end of a text of 80", a79 + "\xC3", a79 + " "},
      {"unfinished before the padding", "caf\xC3", "caf" + std::string(77, ' ')},
      {"continuation bytes that lead nothing", a76 + "\x80\x80\x80\x80", a76 + "\x80\x80\x80\x80"},
      {"empty", "", std::string(80, ' ')},
  };
  // title(text, n) always gives exactly n bytes. A character whose bytes do not all fit is blanked
  // byte for byte, and a lead byte left without its continuation bytes is blanked too.
  for (const auto& c : cases) EXPECT_EQ(fields::title(c.text, 80), c.field) << c.name;
  // A two-byte character cannot fit in one byte, so it becomes a blank; a width of 0 gives an
  // empty string.
  EXPECT_EQ(fields::title("\xC3\xA9", 1), " ");
  EXPECT_EQ(fields::title("\xC3\xA9", 0), "");
}

// A structure with coordinates and a count beyond the usual fields, written and read back.
TEST(WidthsRoundTrip, WritePoscargenReadsBack) {
  const std::string path = test_support::unique_temp_path("counts_wide.POSCAR");
  Array<double> a1("a1", 3), a2("a2", 3), a3("a3", 3);
  // Lattice vectors of 20000 on the diagonal, with coordinates such as 12345.6 that overflow
  // f21.16.
  a1(1) = a2(2) = a3(3) = 20000;
  Array<std::string> symbat("symbat", 3), optseldyn("optseldyn", 3);
  symbat.fill("H   ");
  optseldyn.fill("T T F");
  Array<double> x("x", 3), y("y", 3), z("z", 3);
  x(1) = -1234.5;
  y(1) = 12345.6;
  z(1) = 0.25;
  x(2) = 1.5;
  y(3) = -98765.4321;
  Array<int> nsymbdif("nsymbdif", 1);
  Array<std::string> symbdif("symbdif", 1);
  nsymbdif(1) = 3;
  symbdif(1) = "H   ";
  {
    OpenUnit u(path, FileStatus::unknown);
    // The scope closes the unit before the file is read back. seldyn 1, direct 0 and one species
    // of three atoms follow the argument order that read_poscargen takes below.
    write_poscargen(6, unit, 1.0, a1, a2, a3, std::string(80, 't'), 3, symbat, x, y, z, 1, optseldyn, 0, 1, nsymbdif,
                    symbdif);
  }
  const std::string text = test_support::read_file(path);
  // No '*', the Fortran mark of a number too wide for its field, may appear anywhere.
  EXPECT_EQ(text.find('*'), std::string::npos) << text;
  // The coordinates that fit keep their columns; the line of the atom that fits is as before.
  EXPECT_NE(text.find("\n   1.5000000000000000    0.0000000000000000    0.0000000000000000   T T F\n"),
            std::string::npos)
      << text;
  // -1234.5 and 12345.6 take 22 columns with no leading blank. 12345.6 prints as
  // 12345.6000000000003638 because that is the nearest double written to 16 decimals.
  EXPECT_NE(text.find("\n-1234.5000000000000000 12345.6000000000003638    0.2500000000000000   T T F\n"),
            std::string::npos)
      << text;

  OpenUnit u(path, FileStatus::old);
  platform::ConsoleCapture quiet;
  double scale;
  std::string title(80, ' ');
  int nat, seldyn, direct, nsp;
  Array<std::string> rs("symbat"), rf("optseldyn");
  Array<double> rx("xx"), ry("yy"), rz("zz");
  // Room for two species although one was written.
  Array<int> rn("nsymbdif", 2);
  Array<std::string> rsym("symbdif", 2);
  rsym.fill("    ");
  read_poscargen(6, unit, scale, a1, a2, a3, title, nat, rs, rx, ry, rz, seldyn, rf, direct, nsp, rn, rsym);
  ASSERT_EQ(nat, 3);
  EXPECT_EQ(rx(1), -1234.5);
  EXPECT_EQ(ry(1), 12345.6);
  EXPECT_EQ(ry(3), -98765.4321);
}

// No atoms, two species. 12 keeps its six-wide field, "    12", while 12345678 is written at its
// own width on the same line.
TEST(WidthsRoundTrip, SpeciesCountsBeyondSixDigits) {
  const std::string path = test_support::unique_temp_path("counts_species.POSCAR");
  Array<double> a1("a1", 3), a2("a2", 3), a3("a3", 3);
  Array<std::string> symbat("symbat", 1), optseldyn("optseldyn", 1);
  Array<double> x("x", 1), y("y", 1), z("z", 1);
  Array<int> nsymbdif("nsymbdif", 2);
  Array<std::string> symbdif("symbdif", 2);
  nsymbdif(1) = 12;
  nsymbdif(2) = 12345678;
  symbdif(1) = "H   ";
  symbdif(2) = "O   ";
  {
    OpenUnit u(path, FileStatus::unknown);
    write_poscargen(6, unit, 1.0, a1, a2, a3, "t", 0, symbat, x, y, z, 0, optseldyn, 1, 2, nsymbdif, symbdif);
  }
  const std::string text = test_support::read_file(path);
  EXPECT_NE(text.find("\nH      O   \n    12 12345678\nDirect\n"), std::string::npos) << text;
}

TEST(WidthsRoundTrip, WritePoscarAndWritexyz) {
  Array<std::string> symbat("symbat", 2);
  symbat(1) = "C   ";
  symbat(2) = "O   ";
  Array<double> x("x", 2), y("y", 2), z("z", 2);
  x(1) = 123456789.125;
  y(2) = -1.5;
  Array<int> ind("ind", 2);
  ind(1) = 1;
  ind(2) = 2;
  const std::string poscar = test_support::unique_temp_path("counts_box.POSCAR");
  {
    OpenUnit u(poscar, FileStatus::unknown);
    // A lattice value of 12345678.5 and a coordinate of 123456789.125 go past the usual fields,
    // and the text must still carry no '*'.
    write_poscar(unit, 0, 3, 12345678.5, 1, 1, 90, 90, 90, "box", 2, symbat, x, y, z, ind, "Cartesian", 0);
  }
  const std::string text = test_support::read_file(poscar);
  EXPECT_EQ(text.find('*'), std::string::npos) << text;
  EXPECT_NE(text.find("\n  12345678.50000000       0.00000000       0.00000000\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\n  123456789.1250000000         0.0000000000         0.0000000000\n"), std::string::npos)
      << text;
  EXPECT_NE(text.find("\n         0.0000000000        -1.5000000000         0.0000000000\n"), std::string::npos)
      << text;

  const std::string xyz = test_support::unique_temp_path("counts_wide.xyz");
  {
    OpenUnit u(xyz, FileStatus::unknown);
    writexyz(unit, 2, std::string(80, ' '), symbat, x, y, z);
  }
  const std::string frame = test_support::read_file(xyz);
  EXPECT_NE(frame.find("\nC     123456789.1250000000        0.0000000000        0.0000000000\n"), std::string::npos)
      << frame;
  EXPECT_NE(frame.find("\nO           0.0000000000       -1.5000000000        0.0000000000\n"), std::string::npos)
      << frame;
  Array<std::string> rs("sloc", 2);
  Array<double> rx("xloc", 2), ry("yloc", 2), rz("zloc", 2);
  rs.fill("    ");
  std::string title(80, ' ');
  int nat = 0;
  OpenUnit u(xyz, FileStatus::old);
  readxyz(unit, nat, title, rs, rx, ry, rz);
  // 123456789.125 is exactly a double, so the ten decimals in the xyz text read back to the same
  // value.
  EXPECT_EQ(rx(1), 123456789.125);
}

}  // namespace
