// The tool's structure reader and the cell parameters.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/io.hpp"
#include "platform/text.hpp"
#include "platform/units.hpp"
#include "support/process.hpp"
#include "support/stops.hpp"
#include "toolbox/molecules/structure_files/poscar.hpp"
#include "support/samples.hpp"

namespace {

using platform::Array;
using test_support::ScratchDir;

// read_text opens the file on this unit and closes it on every way out, normal or thrown, so each
// later read can open the same unit again.
constexpr int unit = 40;

// Holds what read_poscar returns, with arrays of 20 atoms; that size is the limit the 21-atom file
// in FailuresStopTheRun passes. nat and direct start at -1, a value the tests never expect back,
// and the title starts as 80 blanks, the length the reader works with.
struct Structure {
  double a = 0, b = 0, c = 0;
  std::string title = std::string(80, ' ');
  int nat = -1, direct = -1;
  Array<std::string> symbat{"symbat", 20};
  Array<double> x{"x", 20}, y{"y", 20}, z{"z", 20};
  std::string console;
};

// Reads `text` as a structure file with arrays of `capacity` atoms.
Structure read_text(const std::string& text) {
  // The scratch directory lives until read_text returns, so the written file exists for the whole
  // read.
  ScratchDir dir;
  dir.write("POSCAR", text);
  platform::open_unit(unit, (dir.path() / "POSCAR").string(), platform::FileStatus::old);
  Structure s;
  // Four blanks per entry, the width the reader stores, so symbols it never sets compare as blank.
  s.symbat.fill("    ");
  // The capture must exist before the read to collect what read_poscar prints: the symbols, the
  // mode word and the atom count, kept in s.console.
  platform::ConsoleCapture capture;
  // A failing read closes the unit before rethrowing, so the failure tests still see the exception
  // and the unit is free for the next read.
  try {
    toolbox_molecules::read_poscar(unit, s.a, s.b, s.c, s.title, s.nat, s.symbat, s.x, s.y, s.z, s.direct);
  } catch (...) {
    platform::close_unit(unit);
    throw;
  }
  platform::close_unit(unit);
  s.console = capture.text();
  return s;
}

// Seven lines: title, scale, three vector rows, symbols and counts (1 O, 2 H). The tests expect a,
// b, c as the diagonal 15, 14, 13 exactly, so the scale line is not applied to them.
const char* const header =
    "Water in a box\n"
    "  0.5291772083\n"
    "    15.0  1.5  2.5\n"
    "     0.5 14.0  0.0\n"
    "     0.0  0.0 13.0\n"
    "   O    H\n"
    "     1     2\n";
// The third line ends with extra words after its flags, which the reader must pass over.
const char* const coordinates =
    "  0.000000  0.000000  0.000000 T T T\n"
    "  0.074983  0.903122  0.000000 T T T\n"
    "  0.074983  0.096878  0.000000 F F F O1\n";

// A title line longer than the 80 columns kept, cut inside a UTF-8 character: the title keeps
// whole characters only.
TEST(ReadPoscar, TitleCutAtACharacterBoundary) {
  // substr(14) drops the 14 characters of the header's title and keeps its newline. The new title
  // line is 79 letters, two two-byte characters and a "t", so byte 80 falls inside the first
  // two-byte character.
  const Structure s = read_text(std::string(79, 'a') + "\xC3\xA9t\xC3\xA9" + std::string(header).substr(14) +
                                "Direct\n" + coordinates);
  // The partial character becomes a blank, which keeps the title at 80 columns.
  EXPECT_EQ(s.title, std::string(79, 'a') + " ");
  EXPECT_EQ(s.nat, 3);
}

TEST(ReadPoscar, KeepsTheDiagonalSymbolsAndCoordinates) {
  const Structure s = read_text(std::string(header) + "Selective Dynamics\nDirect\n" + coordinates);
  EXPECT_EQ(platform::trim(s.title), "Water in a box");
  EXPECT_EQ(s.title.size(), 80u);
  EXPECT_EQ(s.a, 15.0);
  EXPECT_EQ(s.b, 14.0);
  EXPECT_EQ(s.c, 13.0);
  EXPECT_EQ(s.nat, 3);
  EXPECT_EQ(s.direct, 1);
  // Atoms count from 1; species O has 1 atom and H has 2, so atom 3 is the second H.
  EXPECT_EQ(s.symbat(1), "O   ");
  EXPECT_EQ(s.symbat(3), "H   ");
  EXPECT_EQ(s.x(2), 0.074983);
  EXPECT_EQ(s.y(2), 0.903122);
  // The console lists each symbol in four columns after "Read symbols: ", then echoes the mode
  // word and the total.
  EXPECT_EQ(s.console,
            "Read symbols:  O    H   \n"
            "Direct or Cartesian: Direct\n"
            "Total number of atoms:      3\n");
}

// A lowercase "selective" line is skipped like the full one: nothing it changes reaches the
// console, the count or the coordinates.
TEST(ReadPoscar, SelectiveLineIsOptional) {
  const Structure with = read_text(std::string(header) + "selective\nDirect\n" + coordinates);
  const Structure without = read_text(std::string(header) + "Direct\n" + coordinates);
  EXPECT_EQ(with.console, without.console);
  EXPECT_EQ(with.nat, without.nat);
  EXPECT_EQ(with.z(3), without.z(3));
}

TEST(ReadPoscar, ModeWord) {
  struct Case {
    const char* word;
    int direct;
  };
  // As VASP reads it: C, c, K or k first is Cartesian, every other word Direct.
  for (const Case& c :
       {Case{"Direct", 1}, Case{"direct", 1}, Case{"D", 1}, Case{"Cartesian", 0}, Case{"K", 0},
        Case{"kartesisch", 0}, Case{"cartesian", 0}, Case{"C", 0}, Case{"k", 0}, Case{"Fractional", 1},
        Case{"fractional", 1}, Case{"X", 1}, Case{"Reciprocal", 1}, Case{"1", 1}}) {
    const Structure s = read_text(std::string(header) + c.word + "\n" + coordinates);
    EXPECT_EQ(s.direct, c.direct) << c.word;
    // The console echoes the mode word as written, not a normalised form.
    EXPECT_NE(s.console.find(std::string("Direct or Cartesian: ") + c.word + "\n"), std::string::npos);
  }
}

TEST(ReadPoscar, LongSymbolsAreCutToFourCharacters) {
  // "Fe_pv" loses its fifth character and "O_s" is padded to four.
  const Structure s = read_text("t\n1.0\n1 0 0\n0 1 0\n0 0 1\n   Fe_pv  O_s\n 1 1\nCartesian\n0 0 0\n0.5 0.5 0.5\n");
  EXPECT_EQ(s.symbat(1), "Fe_p");
  EXPECT_EQ(s.symbat(2), "O_s ");
  EXPECT_EQ(s.x(2), 0.5);
}

// With a blank symbols line, no species are read, so the counts "1 1" add no atoms and the symbol
// list printed is empty.
TEST(ReadPoscar, BlankSymbolsLineGivesNoAtoms) {
  const Structure s = read_text("t\n1.0\n1 0 0\n0 1 0\n0 0 1\n\n 1 1\nCartesian\n0 0 0\n");
  EXPECT_EQ(s.nat, 0);
  EXPECT_EQ(s.console.substr(0, 15), "Read symbols: \n");
}

// n symbols cycling A to Z (k % 26), each with a count of 0, so the file needs no coordinate lines
// after its mode line.
std::string species_file(int n) {
  std::string symbols, counts;
  for (int k = 0; k < n; ++k) {
    symbols += " " + std::string(1, static_cast<char>('A' + k % 26));
    counts += " 0";
  }
  return "t\n1.0\n1 0 0\n0 1 0\n0 0 1\n" + symbols + "\n" + counts + "\nCartesian\n";
}

// Symbol 20 is 'T' (index 19) and the 30th is 'D' (29 % 26 = 3): the console wraps after 20
// symbols, and 31 species are refused.
TEST(ReadPoscar, AtMostThirtySpecies) {
  const Structure s = read_text(species_file(30));
  EXPECT_EQ(s.nat, 0);
  // The 21st and later symbols continue on a second line.
  EXPECT_NE(s.console.find(" T   \n U   "), std::string::npos) << s.console;
  EXPECT_NE(s.console.find(" D   \nDirect"), std::string::npos) << s.console;
  EXPECT_STOP(read_text(species_file(31)), 2,
              "line 6: more element symbols than the 30 species of the structure reader: ' A B C D");
}

// 20 H plus 1 O gives 21 atoms, one more than the 20-atom arrays of Structure, so the stop comes
// at the counts line.
TEST(ReadPoscar, FailuresStopTheRun) {
  // More atoms than the caller's arrays hold: refused before any is stored.
  std::string many = "t\n1.0\n1 0 0\n0 1 0\n0 0 1\nH O\n 20  1\nCartesian\n";
  for (int i = 0; i < 21; ++i) many += "0 0 0\n";
  EXPECT_STOP(read_text(many), 2,
              "POSCAR', line 7: the atom counts add up to 21 atoms, more than the 20 this program holds: ' 20  1'");
  // End of file before the last coordinate line.
  EXPECT_STOP(read_text(std::string(header) + "Direct\n" + "0 0 0\n"), 2, "POSCAR");
  // A coordinate line with two numbers: refused, not completed from the next line.
  EXPECT_STOP(read_text("t\n1.0\n1 0 0\n0 1 0\n0 0 1\nH\n 2\nDirect\n0.1 0.2\n0.3 0.4 0.5\n"), 2,
              "POSCAR', line 9: expected the three coordinates of atom 1 of 2 on its line: '0.1 0.2'");
  // The old layout without the symbols line.
  EXPECT_STOP(
      read_text("t\n1.0\n1 0 0\n0 1 0\n0 0 1\n 1 2\nDirect\n0 0 0\n0 0 0\n0 0 0\n"), 2,
      "POSCAR', line 6: no line of element symbols before the atom counts (the older layout without it): add "
      "a line with one symbol per species above: ' 1 2'");
}

// Symbols and counts that run over several lines, as long as the lines are.
TEST(ReadPoscar, SpeciesOverSeveralLines) {
  // 28 symbols on the first line and "Ni,Mn" on a tab-led second line make 30 species. The counts
  // run 20, a blank line, 8 and "2 1 extra": 30 counts, the blank line skipped and the trailing
  // word ignored. Only species 1 (1 atom), 29 (2) and 30 (1) have atoms, so nat is 4 and atoms 2
  // and 3 are Ni.
  const std::string symbols =
      "  Fe_pv Cr Fe Cr Fe Cr Fe Cr Fe Cr Fe Cr Fe Cr Fe Ni Fe Cr Fe Cr Fe Cr Fe Cr Fe Cr Fe Cr\n"
      "\tNi,Mn\n";
  const Structure s = read_text("t\n1.0\n3 0 0\n0 4 0\n0 0 5\n" + symbols +
                                " 1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n\n 0 0 0 0 0 0 0 0\n 2 1 extra\n"
                                "Direct\n0.1 0.2 0.3\n0.4 0.5 0.6\n0.7 0.8 0.9\n1.0 1.1 1.2\n");
  EXPECT_EQ(s.nat, 4);
  EXPECT_EQ(s.symbat(1), "Fe_p");
  EXPECT_EQ(s.symbat(2), "Ni  ");
  EXPECT_EQ(s.symbat(4), "Mn  ");
  EXPECT_EQ(s.z(4), 1.2);
  EXPECT_EQ(s.console.substr(0, 35), "Read symbols:  Fe_p Cr   Fe   Cr   ");
  EXPECT_NE(s.console.find("\n Fe   Cr   Fe   Cr   Fe   Cr   Fe   Cr   Ni   Mn  \nDirect or Cartesian: Direct\n"),
            std::string::npos)
      << s.console;
}

// Newer VASP versions write the potential's hash after the symbol.
TEST(ReadPoscar, PotentialHashesAfterTheSymbolsAreDropped) {
  // Everything from the '/' on is dropped, even an empty hash as in "Ga_d/", and the rest is cut
  // to four characters.
  const Structure s = read_text(
      "t\n1.0\n1 0 0\n0 1 0\n0 0 1\n   Si_GW/4c2aeaa1  O/5f6a  Ga_d/\n 1 1 1\nDirect\n0 0 0\n0.5 0.5 0.5\n1 1 1\n");
  EXPECT_EQ(s.nat, 3);
  EXPECT_EQ(s.symbat(1), "Si_G");
  EXPECT_EQ(s.symbat(2), "O   ");
  EXPECT_EQ(s.symbat(3), "Ga_d");
  EXPECT_EQ(s.console.substr(0, 30), "Read symbols:  Si_G O    Ga_d\n");
}

TEST(ReadPoscar, SpeciesLinesThatCannotBeRead) {
  const std::string cell = "t\n1.0\n1 0 0\n0 1 0\n0 0 1\n";
  struct Case {
    std::string lines;
    const char* message;
  };
  const Case cases[] = {
      {"Fe Cr\n1\nDirect\n0 0 0\n",
       "line 8: expected 2 atom counts, one per element symbol, but 'Direct' after 1 of them is not an integer: "
       "'Direct'"},
      {"Fe Cr\n1 1.5\nDirect\n0 0 0\n",
       "line 7: expected 2 atom counts, one per element symbol, but '1.5' after 1 "
       "of them is not an integer: '1 1.5'"},
      {"Fe Cr\n1 99999999999\nDirect\n", "but '99999999999' after 1 of them is not an integer"},
      {"Fe 2 Cr\n1 1 1\nDirect\n", "line 6: a number '2' among the element symbols: 'Fe 2 Cr'"},
      {"Fe\nCr -1\n1 1\nDirect\n", "line 7: a number '-1' among the element symbols: 'Cr -1'"},
      {"Fe nan\n1 1\nDirect\n", "line 6: a number 'nan' among the element symbols: 'Fe nan'"},
      {"Fe Cr\n1\n", "POSCAR' ends after line 7: expected the atom counts of all 2 element symbols (1 read)"},
      {"Fe Cr\n", "ends after line 6: expected the atom counts"},
      {"", "ends after line 5: expected the line of element symbols"},
      {"H\n-1\nDirect\n", "line 7: a negative atom count of species 1: -1: '-1'"},
      {"Fe /abc\n1 1\nDirect\n", "line 6: an element symbol '/abc' without its name: 'Fe /abc'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    EXPECT_STOP(read_text(cell + c.lines), 2, c.message);
  }
  // Each message names the line it quotes.
  EXPECT_STOP(read_text(cell + "Fe\nCr\n\n1 x\n"), 2, "POSCAR', line 9: ");
}

// These reads use arrays of 1000 atoms, since the samples hold more than Structure's 20; an
// expected a of 0 skips the length check.
TEST(ReadPoscar, RealFiles) {
  SKIP_WITHOUT_SAMPLES();
  struct Case {
    const char* file;
    int nat;
    int direct;
    double a;
  };
  for (const Case& c : {Case{"CONTCAR.PbPc_sd", 57, 1, 25.0}, Case{"POSCAR.Ag44SR30_cartesian_sd", 494, 0, 40.0},
                        Case{"CONTCAR.MD", 50, 1, 0}}) {
    platform::open_unit(unit, test_support::sample(c.file), platform::FileStatus::old);
    Structure s;
    Array<std::string> symbat("symbat", 1000);
    Array<double> x("x", 1000), y("y", 1000), z("z", 1000);
    platform::ConsoleCapture capture;
    toolbox_molecules::read_poscar(unit, s.a, s.b, s.c, s.title, s.nat, symbat, x, y, z, s.direct);
    platform::close_unit(unit);
    EXPECT_EQ(s.nat, c.nat) << c.file;
    EXPECT_EQ(s.direct, c.direct) << c.file;
    if (c.a != 0) {
      EXPECT_NEAR(s.a, c.a, 1e-6) << c.file;
    }
  }
}

// a2 = (-1, √3, 0) has length 2 at 120° to a1, so the volume is 2 · √3 · 5.
TEST(Cell, LengthsAnglesAndVolume) {
  Array<double> a1("a1", 3), a2("a2", 3), a3("a3", 3);
  a1(1) = 2;
  a2(1) = -1;
  a2(2) = std::sqrt(3.0);
  a3(3) = 5;
  double la, lb, lc, alpha, beta, gamma, vol;
  toolbox_molecules::cell(a1, a2, a3, la, lb, lc, alpha, beta, gamma, vol);
  EXPECT_EQ(la, 2);
  EXPECT_NEAR(lb, 2, 1e-15);
  EXPECT_EQ(lc, 5);
  EXPECT_EQ(alpha, 90);
  EXPECT_EQ(beta, 90);
  EXPECT_NEAR(gamma, 120, 1e-12);
  EXPECT_NEAR(vol, 2 * std::sqrt(3.0) * 5, 1e-14);
}

}  // namespace
