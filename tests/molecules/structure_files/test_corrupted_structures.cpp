// Structure files corrupted as real files get corrupted (a number replaced by a word, 'nan' or
// '1e999', a value removed, a line doubled): every reader stops naming the file, the line and its
// text, and the POSCAR readers agree on what they accept.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "platform/array.hpp"
#include "platform/units.hpp"
#include "support/process.hpp"
#include "support/samples.hpp"
#include "support/stops.hpp"
#include "molecules/structure_files/structure_readers.hpp"
#include "toolbox/molecules/structure_files/poscar.hpp"
#include "toolbox/molecules/structure_files/poscar_general.hpp"
#include "toolbox/molecules/structure_files/xyz.hpp"
#include "toolbox/text/line_reader.hpp"

namespace {

using platform::Array;
using platform::FileStatus;
using namespace toolbox_molecules;

// Every file in this test is opened on unit 34: by OpenUnit, and by the shared readers through the
// number handed to them.
constexpr int unit = 34;

// Opens the path as an existing file on the unit and closes the unit when the scope ends, so the
// next case can open the same unit again.
struct OpenUnit {
  explicit OpenUnit(const std::string& path) { platform::open_unit(unit, path, FileStatus::old); }
  ~OpenUnit() { platform::close_unit(unit); }
};

// Writes the text byte for byte, with no newline translation, to a unique temporary path built
// from the name. The stream is a temporary, so it is flushed and closed at the end of the
// statement, before any reader opens the file. The returned path is the one the expected messages
// quote.
std::string file_with(const std::string& name, const std::string& text) {
  const std::string path = test_support::unique_temp_path("corrupted_" + name);
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

// The tool's reader and the general reader; the symbols of the atoms.
std::vector<std::string> read_poscar_file(const std::string& path) {
  // Room for 1000 atoms; the vector returned holds only the nat symbols the reader filled.
  return structure_tests::read_poscar_symbols(unit, path, 1000);
}

std::vector<std::string> read_poscargen_file(const std::string& path) {
  return structure_tests::read_poscargen_symbols(unit, path);
}

// Fixed arrays for five atoms; nothing is returned, because the cases only check how it stops.
void read_xyz_file(const std::string& path) {
  OpenUnit u(path);
  std::string title(80, ' ');
  int nat = 0;
  Array<std::string> s("sloc", 5);
  Array<double> x("xloc", 5), y("yloc", 5), z("zloc", 5);
  s.fill("    ");
  readxyz(unit, nat, title, s, x, y, z);
}

const std::string water =
    "water\n"
    "1.0\n"
    "10 0 0\n"
    "0 10 0\n"
    "0 0 10\n"
    "O H\n"
    "1 2\n"
    "Selective dynamics\n"
    "Direct\n"
    "0.5 0.5 0.5 T T T\n"
    "0.6 0.5 0.5 T T T\n"
    "0.5 0.6 0.5 F F F\n";

// Replaces the first occurrence only. A pattern that is absent fails the test and returns the text
// unchanged, so a mistyped case cannot pass on the untouched water file.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// name is both the suffix of the temporary file and the name of the test; message starts either
// with ", line N:" or with " ends after".
struct Corruption {
  const char* name;
  std::string text;
  std::string message;  // follows "file '<path>'"
};

class CorruptedPoscar : public testing::TestWithParam<Corruption> {};

// Both readers must stop with code 2 and the same message for the same file.
TEST_P(CorruptedPoscar, BothReadersStopNamingTheFileTheLineAndTheText) {
  const Corruption& c = GetParam();
  const std::string path = file_with(c.name, c.text);
  EXPECT_STOP(read_poscar_file(path), 2, "file '" + path + "'" + c.message);
  EXPECT_STOP(read_poscargen_file(path), 2, "file '" + path + "'" + c.message);
}

INSTANTIATE_TEST_SUITE_P(
    StructureFiles, CorruptedPoscar,
    testing::Values(
        Corruption{"ScaleNotANumber", replaced(water, "1.0\n", "nan\n"),
                   ", line 2: expected a scale factor (a number), found 'nan' in: 'nan'"},
        Corruption{"ScaleBeyondADouble", replaced(water, "1.0\n", "1e999\n"),
                   ", line 2: expected a scale factor (a number), found '1e999' in: '1e999'"},
        Corruption{"ScaleAWord", replaced(water, "1.0\n", "x\n"),
                   ", line 2: expected one scale factor or three: 'x'"},
        Corruption{"TwoScaleFactors", replaced(water, "1.0\n", "1.0 1.0\n"),
                   ", line 2: expected one scale factor or three: '1.0 1.0'"},
        Corruption{"FourScaleFactors", replaced(water, "1.0\n", "1 1 1 1\n"),
                   ", line 2: expected one scale factor or three, found more numbers: '1 1 1 1'"},
        Corruption{"ScaleLineDoubled", replaced(water, "1.0\n", "1.0\n1.0\n"),
                   ", line 3: expected the three components of lattice vector a1 on its line: '1.0'"},
        Corruption{"LatticeValueRemoved", replaced(water, "0 10 0\n", "0 10\n"),
                   ", line 4: expected the three components of lattice vector a2 on its line: '0 10'"},
        Corruption{"LatticeLineDeleted", replaced(water, "0 10 0\n", ""),
                   ", line 5: expected a component of lattice vector a3 (a number), found 'O' in: 'O H'"},
        Corruption{"LatticeValueInfinite", replaced(water, "0 0 10\n", "0 0 -inf\n"),
                   ", line 5: expected a component of lattice vector a3 (a number), found '-inf'"},
        Corruption{"LatticeValueAWord", replaced(water, "10 0 0\n", "10 x 0\n"),
                   ", line 3: expected a component of lattice vector a1 (a number), found 'x'"},
        Corruption{"CountAWord", replaced(water, "1 2\n", "1 x\n"),
                   ", line 7: expected 2 atom counts, one per element symbol, but 'x' after 1 of them is not an "
                   "integer: '1 x'"},
        Corruption{"CountsReplacedByAWord", replaced(water, "1 2\n", "x\n"),
                   ", line 7: expected 2 atom counts, one per element symbol, but 'x' after 0 of them is not an "
                   "integer: 'x'"},
        Corruption{"CountNegative", replaced(water, "1 2\n", "1 -1\n"),
                   ", line 7: a negative atom count of species 2: -1: '1 -1'"},
        Corruption{"CountHuge", replaced(water, "1 2\n", "1 99999999999999999999\n"),
                   ", line 7: expected 2 atom counts, one per element symbol, but '99999999999999999999' after 1 of "
                   "them is not an integer"},
        Corruption{
            "CoordinateNotANumber", replaced(water, "0.6 0.5 0.5", "0.6 NaN 0.5"),
            ", line 11: expected the y coordinate of atom 2 of 3 (a number), found 'NaN' in: '0.6 NaN 0.5 T T "
            "T'"},
        Corruption{"CoordinateInfinite", replaced(water, "0.6 0.5 0.5", "Infinity 0.5 0.5"),
                   ", line 11: expected the x coordinate of atom 2 of 3 (a number), found 'Infinity'"},
        Corruption{"CoordinateBeyondADouble", replaced(water, "0.6 0.5 0.5", "0.6 0.5 1e999"),
                   ", line 11: expected the z coordinate of atom 2 of 3 (a number), found '1e999'"},
        Corruption{"CoordinateRemoved", replaced(water, "0.6 0.5 0.5", "0.6 0.5"),
                   ", line 11: expected the z coordinate of atom 2 of 3 (a number), found 'T' in: '0.6 0.5 T T T'"},
        Corruption{
            "FlagsRemoved", replaced(water, "0.6 0.5 0.5 T T T", "0.6 0.5 0.5"),
            ", line 11: expected the three selective-dynamics flags of atom 2 of 3 after its coordinates: '0.6 "
            "0.5 0.5'"},
        Corruption{"CoordinateLineDeleted", replaced(water, "0.6 0.5 0.5 T T T\n", ""),
                   " ends after line 11: expected the coordinates of atom 3"},
        Corruption{"NulByte", replaced(water, "0.6 0.5 0.5", std::string("0.6 0.5\0 0.5", 11)),
                   ", line 11: expected the y coordinate of atom 2 of 3 (a number)"}),
    [](const testing::TestParamInfo<Corruption>& p) { return std::string(p.param.name); });

// VASP 6 writes potential names with a hash after the symbol ("Pt_pv/5a1e"): both readers take
// them, cut to 4 characters, and agree.
TEST(PoscarSymbols, PotentialNamesAsVaspSixWritesThem) {
  // The part from '/' on is dropped and the rest is padded to four, so "O_h/1a2b3c4d" gives "O_h
  // ". Counts 1 and 2 give one O followed by two H.
  const std::string path = file_with("vasp6", replaced(water, "O H\n", "O_h/1a2b3c4d H_h/5e6f\n") + "");
  const std::vector<std::string> want = {"O_h ", "H_h ", "H_h "};
  EXPECT_EQ(read_poscar_file(path), want);
  EXPECT_EQ(read_poscargen_file(path), want);
  // "Pt_pv" has five characters and no '/', so it is cut to its first four, "Pt_p".
  const std::string five = file_with("five", replaced(water, "O H\n", "Pt_pv C_s\n"));
  EXPECT_EQ(read_poscar_file(five), (std::vector<std::string>{"Pt_p", "C_s ", "C_s "}));
  EXPECT_EQ(read_poscargen_file(five), (std::vector<std::string>{"Pt_p", "C_s ", "C_s "}));
}

struct XyzCorruption {
  const char* name;
  std::string text;
  std::string message;
};

class CorruptedXyz : public testing::TestWithParam<XyzCorruption> {};

TEST_P(CorruptedXyz, StopNamingTheFileTheLineAndTheText) {
  const XyzCorruption& c = GetParam();
  const std::string path = file_with(c.name, c.text);
  EXPECT_STOP(read_xyz_file(path), 2, "file '" + path + "'" + c.message);
}

INSTANTIATE_TEST_SUITE_P(
    StructureFiles, CorruptedXyz,
    testing::Values(
        XyzCorruption{"CountAWord", "x\nt\nC 0 0 0\n", ", line 1: expected the atom count (an integer), found 'x'"},
        XyzCorruption{"CoordinateNotANumber", "2\nt\nC 0 0 0\nO 0 nan 1.2\n",
                      ", line 4: expected a coordinate of atom 2 (a number), found 'nan' in: 'O 0 nan 1.2'"},
        XyzCorruption{"CoordinateBeyondADouble", "2\nt\nC 0 0 0\nO 0 0 1e999\n",
                      ", line 4: expected a coordinate of atom 2 (a number), found '1e999'"},
        XyzCorruption{"CoordinateRemoved", "2\nt\nC 0 0\nO 0 0 1.2\n",
                      ", line 3: expected the symbol and the three coordinates of atom 1 on its line: 'C 0 0'"},
        XyzCorruption{"LineDeleted", "2\nt\nC 0 0 0\n", " ends after line 3: expected the line of atom 2"}),
    [](const testing::TestParamInfo<XyzCorruption>& p) { return std::string(p.param.name); });

}  // namespace

namespace {

// Splits on '\n' with no empty last element when the text ends in a newline, so "a\nb\n" and
// "a\nb" both give {"a","b"}. An empty text gives no lines, and any '\r' stays in its line.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t from = 0;
  while (from < text.size()) {
    const std::size_t end = text.find('\n', from);
    lines.push_back(text.substr(from, end == std::string::npos ? std::string::npos : end - from));
    from = end == std::string::npos ? text.size() : end + 1;
  }
  return lines;
}

// Puts a '\n' after every line, so joined(lines_of(t)) gives t back whenever t ends with a
// newline.
std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& l : lines) text += l + "\n";
  return text;
}

// Every real structure sample, corrupted line by line: the first number of the scale line, of each
// lattice line and of the first coordinate line replaced by 'x', 'nan' or '1e999', and
// each of lines 2 to 5 deleted or doubled. Both readers stop naming the file; a replaced number is
// named with its line.
TEST(CorruptedSamples, EveryCorruptionStopsBothReaders) {
  SKIP_WITHOUT_SAMPLES();
  int corruptions = 0;
  for (const auto& entry : std::filesystem::directory_iterator(test_support::sample(""))) {
    const std::string name = entry.path().filename().string();
    // rfind(prefix, 0) == 0 tests whether the name starts with the prefix, so only files named
    // POSCAR* or CONTCAR* are taken.
    if (name.rfind("POSCAR", 0) != 0 && name.rfind("CONTCAR", 0) != 0) continue;
    if (entry.path().extension() == ".flags" || name == "POSCAR.LiFePO4_vasp4_layout") continue;
    if (name == "POSCAR.symbols_natoms_multilines") continue;  // its header runs over more lines
    std::ifstream in(entry.path(), std::ios::binary);
    const std::vector<std::string> lines = lines_of(std::string(std::istreambuf_iterator<char>(in), {}));
    // Line 8 is the selective line or the mode line.
    const std::string_view eighth = toolbox_abc::after_blanks(lines[7]);
    const int first_atom = !eighth.empty() && (eighth[0] == 'S' || eighth[0] == 's') ? 10 : 9;
    // The scale line, the three lattice lines and the first coordinate line.
    std::vector<int> numbered = {2, 3, 4, 5};
    numbered.push_back(first_atom);
    for (const int line : numbered) {
      for (const char* bad : {"x", "nan", "1e999"}) {
        std::vector<std::string> changed = lines;
        std::string& l = changed[static_cast<std::size_t>(line - 1)];
        const std::size_t start = l.find_first_not_of(" \t");
        // Replaces the first blank-separated token. If the token runs to the end of the line,
        // find_first_of gives npos and the length is clamped to the rest of the string. For
        // example, "  10.0 0 0" becomes "  x 0 0".
        l.replace(start, l.find_first_of(" \t", start) - start, bad);
        const std::string path = file_with(name + "_" + std::to_string(line) + bad, joined(changed));
        // The expected prefix names the file and the edited line, so the stop must point at the
        // corrupted line itself.
        const std::string where = "file '" + path + "', line " + std::to_string(line) + ": ";
        SCOPED_TRACE(path);
        EXPECT_STOP(read_poscargen_file(path), 2, where);
        EXPECT_STOP(read_poscar_file(path), 2, where);
        ++corruptions;
      }
    }
    // Deleting or doubling a header line shifts every later line, and where a reader notices
    // depends on the sample, so only the file name is required here, and only of the general
    // reader.
    for (int line = 2; line <= 5; ++line) {
      for (const bool doubled : {false, true}) {
        std::vector<std::string> changed = lines;
        if (doubled)
          changed.insert(changed.begin() + line - 1, lines[static_cast<std::size_t>(line - 1)]);
        else
          changed.erase(changed.begin() + line - 1);
        const std::string path =
            file_with(name + "_" + std::to_string(line) + (doubled ? "doubled" : "deleted"), joined(changed));
        SCOPED_TRACE(path);
        EXPECT_STOP(read_poscargen_file(path), 2, "file '" + path + "'");
        ++corruptions;
      }
    }
  }
  // Each sample adds 5 × 3 replacements and 4 × 2 deletions or doublings, 23 in all, so more than
  // 100 needs at least five samples to have passed the name filters.
  EXPECT_GT(corruptions, 100);
}

}  // namespace
