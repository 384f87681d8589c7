/*
 * Tests for reading Gaussian-style basis-set libraries, for clearing set records and for matching
 * atom symbols to sets. Each test writes library text into a fresh scratch directory. read_library
 * opens that file on unit 45 and fills a three-slot Library through read_basisset. The tests then
 * check the symbols, counts, exponents and coefficients of each set, the verbose listing, and the
 * stop code and message text on bad input. Later tests pass the sets that were read to
 * pointerbasisset, which maps atom symbols to set indices and adds their basis functions to a
 * running total.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "platform/array.hpp"
#include "platform/io.hpp"
#include "platform/units.hpp"
#include "support/process.hpp"
#include "support/stops.hpp"
#include "toolbox/molecules/electronic/basisset.hpp"

namespace {

using platform::Array;
using namespace toolbox_molecules;

// The failure messages quote this unit number ("unit 45"), so it must stay in step with those
// expected strings.
constexpr int library_unit = 45;

// Each test makes its own InScratch, so every library file lands in a fresh directory; the library
// unit is handed to the base class.
struct InScratch : test_support::InScratchDir {
  InScratch() : InScratchDir({library_unit}) {}
};

// Iron with an s shell and an sp shell, then hydrogen, each closed by a **** record.
const std::string library =
    "****\n"
    "Fe 0 26\n"
    "s 2 1.00\n"
    "   3.4252509   0.1543290\n"
    "   0.6239137   0.5353281\n"
    "Sp 3 1.00\n"
    "   5.0331513  -0.0999672   0.1559163\n"
    "   1.1695961   0.3995128   0.6076837\n"
    "   0.3803890   0.7001155   0.3919574\n"
    "****\n"
    "H 1 2 extra words\n"
    "D 1\n"
    "   0.8000000   1.0000000\n"
    "****\n";

// Three slots, so a fourth set in one file overflows the 'bset' array. nbs starts at -1, so a test
// whose count comes out at 2 or 0 shows that read_basisset wrote it.
struct Library {
  Array<Basisset> bset{"bset", 3};
  int nbs = -1;
};

// The file is written before it is opened with the old status, which requires it to exist. The
// unit is closed after each read, so the next test can open it again.
void read_library(InScratch& scratch, const std::string& text, Library& lib, bool verbose = false) {
  scratch.dir.write("library.gbs", text);
  platform::open_unit(library_unit, "library.gbs", platform::FileStatus::old);
  read_basisset(lib.bset, lib.nbs, library_unit, verbose);
  platform::close_unit(library_unit);
}

TEST(ReadBasisset, TwoSets) {
  InScratch scratch;
  Library lib;
  read_library(scratch, library, lib);
  // ASSERT rather than EXPECT, so the checks below index bset only when both sets were read.
  ASSERT_EQ(lib.nbs, 2);
  const Basisset& fe = lib.bset(1);
  // Symbols come back upper-cased and padded to four characters: "Fe" becomes "FE  ".
  EXPECT_EQ(fe.symbg, "FE  ");
  EXPECT_EQ(fe.iword2g, 0);
  EXPECT_EQ(fe.iword3g, 26);
  EXPECT_EQ(fe.nshellg, 2);
  EXPECT_EQ(fe.nprimg, 5);
  // The s shell gives one function and the sp shell four (one s and three p), so 5 in all from 2 +
  // 3 = 5 primitives.
  EXPECT_EQ(fe.nbfg, 1 + 4);
  EXPECT_EQ(fe.ntypg(1), 1);
  EXPECT_EQ(fe.ntypg(2), 12);
  EXPECT_EQ(fe.ncong(1), 2);
  EXPECT_EQ(fe.ncong(2), 3);
  EXPECT_NEAR(fe.exg(2), 0.6239137, 1e-12);
  EXPECT_NEAR(fe.coefg(2, 1), 0.5353281, 1e-12);
  // An s shell fills only coefficient column 1, so column 2 of its primitives stays zero.
  EXPECT_EQ(fe.coefg(2, 2), 0.0);
  EXPECT_NEAR(fe.exg(3), 5.0331513, 1e-12);
  EXPECT_NEAR(fe.coefg(3, 1), -0.0999672, 1e-12);
  // Primitives are numbered across the set: the third sp primitive follows the two s ones as
  // primitive 5. Column 2 holds its p coefficient.
  EXPECT_NEAR(fe.coefg(5, 2), 0.3919574, 1e-12);
  const Basisset& h = lib.bset(2);
  EXPECT_EQ(h.symbg, "H   ");
  // "H 1 2 extra words": only the second and third words are read, and the rest of the line is
  // ignored.
  EXPECT_EQ(h.iword2g, 1);
  EXPECT_EQ(h.iword3g, 2);
  // The single d shell counts as five functions, and its coefficient goes to column 3, leaving
  // column 1 at zero.
  EXPECT_EQ(h.nbfg, 5);
  EXPECT_NEAR(h.coefg(1, 3), 1.0, 1e-12);
  EXPECT_EQ(h.coefg(1, 1), 0.0);
}

// A copied Basisset owns its own arrays: changing exg in the library afterwards leaves the copy as
// it was, and assigning the copy to slot 3 carries over its symbol and shell data.
TEST(ReadBasisset, CopiedAsAWhole) {
  InScratch scratch;
  Library lib;
  read_library(scratch, library, lib);
  Basisset copy = lib.bset(1);
  lib.bset(1).exg(1) = 99;
  EXPECT_NEAR(copy.exg(1), 3.4252509, 1e-12);
  lib.bset(3) = copy;
  EXPECT_EQ(lib.bset(3).symbg, "FE  ");
  EXPECT_EQ(lib.bset(3).ncong(2), 3);
}

TEST(ReadBasisset, VerboseListing) {
  InScratch scratch;
  Library lib;
  // Seven shells list five on the first record and two on the next.
  std::string seven = "C 0 0\n";
  // Every shell has one primitive line of three numbers, so the same text serves the sp shell,
  // which needs its p coefficient.
  for (const char* kind : {"S", "P", "D", "F", "G", "S", "sp"}) seven += std::string(kind) + " 1\n 1.0 1.0 1.0\n";
  platform::ConsoleCapture cap;
  read_library(scratch, library + seven + "****\n", lib, true);
  // Each set prints its symbol, then each shell as a two-character kind with its primitive count
  // in "[ n]". At most five shells go on a record, so carbon's sixth and seventh shells go on a
  // second one.
  EXPECT_EQ(cap.text(),
            " Basis Sets found in the library\n"
            "   FE    s [ 2]sp[ 3]\n"
            "   H     d [ 1]\n"
            "   C     s [ 1]p [ 1]d [ 1]f [ 1]g [ 1]\n"
            "s [ 1]sp[ 1]\n");
  // Functions per kind: S 1, P 3, D 5, F 7, G 9, SP 4, giving 30 for carbon.
  EXPECT_EQ(lib.bset(3).nbfg, 1 + 3 + 5 + 7 + 9 + 1 + 4);
}

// With nothing to read, or only **** records, the count is 0, and the preset iword2g of 5 is still
// cleared, so clearing happens before any set is found.
TEST(ReadBasisset, EmptyAndSeparatorOnlyLibraries) {
  for (const std::string text : {"", "****\n****\n"}) {
    InScratch scratch;
    Library lib;
    lib.bset(1).iword2g = 5;
    read_library(scratch, text, lib);
    EXPECT_EQ(lib.nbs, 0);
    EXPECT_EQ(lib.bset(1).iword2g, 0) << "initbs clears every record";
  }
}

TEST(ReadBasisset, Failures) {
  struct Case {
    std::string text;
    const char* message;
  };
  std::string many_shells = "Cu 0\n";
  for (int s = 1; s <= 21; ++s) many_shells += "S 1\n 1.0 1.0\n";
  std::string many_primitives = "X 0 0\nS 141\n";
  for (int k = 1; k <= 141; ++k) many_primitives += " 1.0 1.0\n";
  // 140 primitives in all fit; one more, in a shell of its own, does not.
  std::string full_set = "-Zn 0\nS 100\n";
  for (int k = 1; k <= 100; ++k) full_set += " 1.0 1.0\n";
  full_set += "P 40\n";
  for (int k = 1; k <= 40; ++k) full_set += " 1.0 1.0\n";
  full_set += "D 1\n 1.0 1.0\n";
  const Case cases[] = {
      {library + "B 0 0\nS 1\n 1.0 1.0\n****\nC 0 0\nS 1\n 1.0 1.0\n****\n", "array 'bset'"},  // a 4th set
      {many_shells + "****\n",
       "basis-set library unit 45, file 'library.gbs', line 42: element CU has more than the 20 shells a set holds: "
       "'S 1'"},
      {many_primitives + "****\n",
       "basis-set library unit 45, file 'library.gbs', line 2: the shells of element X give more than the 140 "
       "primitives a set holds (141 with this one): 'S 141'"},
      {full_set + "****\n",
       "line 144: the shells of element ZN give more than the 140 primitives a set holds (141 with this one): "
       "'D 1'"},
      {"X 0 0\nL 1\n 1.0 1.0\n****\n",
       "basis-set library unit 45, file 'library.gbs', line 2: expected a shell line whose kind is S, P, D, F, G or "
       "SP, found 'L' in: 'L 1'"},
      {"X 0 0\n\n", "line 2: expected a shell line whose kind is S, P, D, F, G or SP, found '' in: ''"},
      {"X 0 0\nS 1\n 1.0 1.0\n",
       "file 'library.gbs' ends after line 3: expected a shell line or the **** record that closes the set"},
      {"X 0 0\nS 3\n 1.0 1.0\n 2.0 0.5\n****\n", "line 5: the shell gives 3 primitives, but the set closes after 2"},
      {"X 0 0\nS 3\n 1.0 1.0\n 2.0 0.5\n", "ends after line 4: expected primitive 3 of 3 of the shell"},
      {"X 0 0\nS -1\n****\n", "line 2: negative number of primitives: 'S -1'"},
      {"X 0 0\nS 1.00\n 1.0 1.0\n****\n",
       "line 2: expected the number of primitives of the shell (an integer), found '1.00' in: 'S 1.00'"},
      {"X 0 0\nS 1\n 0.3425250910Q+01 0.15\n****\n",
       "line 3: expected the exponent (a number), found '0.3425250910Q+01' in: ' 0.3425250910Q+01 0.15'"},
      {"X 0 0\nSP 1\n 1.0 0.5\n****\n", "line 3: expected the p coefficient (a number), found '' in: ' 1.0 0.5'"},
      {"X zero 0\nS 1\n 1.0 1.0\n****\n", "line 1: expected the element line's second word (an integer)"},
  };
  // Every case gets a fresh directory and library, so no case sees an earlier case's file or sets.
  for (const Case& c : cases) {
    InScratch scratch;
    Library lib;
    EXPECT_STOP(read_library(scratch, c.text, lib), 2, c.message);
  }
}

// A Gaussian-94 library as the Basis Set Exchange writes it: a block of "!" comments, blank lines
// before the first set, sets of an element line of two words, closed by "****", blank lines and
// comments after them.
TEST(ReadBasisset, CommentsAndBlankLinesBetweenSets) {
  // The "!" comments may have leading blanks and a CR line end. The element lines have only two
  // words, the numbers use D exponents, and the file ends in a line of blanks and a tab, which
  // must not be taken as a set.
  const std::string gaussian94 =
      "!----------------------------------------------------------------------\n"
      "! Basis set: made-up test basis\n"
      "!   Role: orbital\n"
      "!----------------------------------------------------------------------\n"
      "\n"
      "\n"
      "H     0\n"
      "S    2   1.00\n"
      "      0.2000000000D+01       0.4000000000D+00\n"
      "      0.5000000000D+00       0.7000000000D+00\n"
      "****\n"
      "\n"
      "  ! carbon follows\r\n"
      "C     0\n"
      "SP   1   1.00\n"
      "      0.1250000000D+01       0.2500000000D+00       0.7500000000D+00\n"
      "****\n"
      "\n"
      "   \t\n";
  InScratch scratch;
  Library lib;
  platform::ConsoleCapture cap;
  read_library(scratch, gaussian94, lib, true);
  ASSERT_EQ(lib.nbs, 2);
  EXPECT_EQ(lib.bset(1).symbg, "H   ");
  EXPECT_EQ(lib.bset(1).nshellg, 1);
  EXPECT_DOUBLE_EQ(lib.bset(1).exg(2), 0.5);
  EXPECT_DOUBLE_EQ(lib.bset(1).coefg(2, 1), 0.7);
  EXPECT_EQ(lib.bset(2).symbg, "C   ");
  EXPECT_EQ(lib.bset(2).ntypg(1), 12);
  EXPECT_DOUBLE_EQ(lib.bset(2).coefg(1, 2), 0.75);
  // The listing shows only the two sets, so comments and blank lines give no entries.
  EXPECT_EQ(cap.text(), " Basis Sets found in the library\n   H     s [ 2]\n   C     sp[ 1]\n");
}

// Within a set a blank record or a comment is no shell line: the run stops naming it.
TEST(ReadBasisset, BlankOrCommentWithinASetStops) {
  const std::pair<std::string, const char*> cases[] = {
      {"H 0\n\nS 1\n 1.0 1.0\n****\n", "line 2: expected a shell line whose kind is S, P, D, F, G or SP"},
      {"H 0\n! s shell\nS 1\n 1.0 1.0\n****\n",
       "line 2: expected a shell line whose kind is S, P, D, F, G or SP, found '!' in: '! s shell'"},
      {"H 0\nS 1\n 1.0 1.0\n\n****\n", "line 4: expected a shell line whose kind is S, P, D, F, G or SP"},
  };
  for (const auto& [text, message] : cases) {
    SCOPED_TRACE(text);
    InScratch scratch;
    Library lib;
    EXPECT_STOP(read_library(scratch, text, lib), 2, message);
  }
}

// Basis-set libraries write numbers with E or D exponents, or none.
TEST(ReadBasisset, ExponentFormNumbers) {
  InScratch scratch;
  Library lib;
  // The library opens with a **** record, and its numbers mix D, d, E and e exponents with a
  // leading plus and a bare ".5". "-0.535328142D-1" must read as -0.0535328142.
  read_library(scratch,
               "****\nH 0\nS 3 1.00\n"
               "      0.3425250910D+01       0.1543289673D+00\n"
               "      0.3425250910E+01       1.5432897e-01\n"
               "      0.623913730d+00       -0.535328142D-1\n"
               "SP 1 1.00\n  +2.5E2  .5  -1.25\n****\n",
               lib);
  ASSERT_EQ(lib.nbs, 1);
  const Basisset& h = lib.bset(1);
  EXPECT_EQ(h.iword2g, 0);
  EXPECT_EQ(h.iword3g, 0) << "a missing third word is 0";
  // The same exponent written with D and with E must give the same double.
  EXPECT_DOUBLE_EQ(h.exg(1), 3.425250910);
  EXPECT_DOUBLE_EQ(h.coefg(1, 1), 0.1543289673);
  EXPECT_DOUBLE_EQ(h.exg(2), 3.425250910);
  EXPECT_DOUBLE_EQ(h.coefg(2, 1), 0.15432897);
  EXPECT_DOUBLE_EQ(h.exg(3), 0.623913730);
  EXPECT_DOUBLE_EQ(h.coefg(3, 1), -0.0535328142);
  // "+2.5E2" is read as 250.
  EXPECT_DOUBLE_EQ(h.exg(4), 250.0);
  EXPECT_DOUBLE_EQ(h.coefg(4, 1), 0.5);
  EXPECT_DOUBLE_EQ(h.coefg(4, 2), -1.25);
}

// The scale factor of a shell line scales its exponents by its square, as Gaussian does; a factor
// of 1 (in any form), of 0 (which Gaussian takes as 1) or none leaves them as written, to the bit.
TEST(ReadBasisset, ScaleFactorOfAShellScalesItsExponents) {
  // Each factor is put on both the S and the SP shell line, and the P shell after them keeps its
  // own factor of 1.00.
  const double exponent = 3.42525091, other = 0.62391373;
  const struct {
    const char* factor;
    double square;  // 0: the exponents as written
  } cases[] = {
      {"", 0},
      {"1.00", 0},
      {"1.0", 0},
      {"1", 0},
      {"1.00D+00", 0},
      {"0", 0},
      {"0.0", 0},
      {"0.00D+00", 0},
      {"-0.0", 0},
      {"1.24", 1.24 * 1.24},
      {"2", 4},
      {"0.5D0", 0.25},
      {"1.24E+00", 1.24 * 1.24},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.factor);
    InScratch scratch;
    Library lib;
    read_library(scratch,
                 std::string("H 0\nS 2 ") + c.factor + "\n 3.42525091 0.15432897\n 0.62391373 0.53532814\n" +
                     "SP 1 " + c.factor + "\n 3.42525091 0.1 0.2\nP 1 1.00\n 3.42525091 1.0\n****\n",
                 lib);
    const Basisset& h = lib.bset(1);
    // Where square is 0 the exponents are expected bit for bit as written, since EXPECT_EQ
    // compares exactly. Otherwise each exponent is expected to be multiplied by the square.
    const double scale = c.square == 0 ? 1.0 : c.square;
    EXPECT_EQ(h.exg(1), c.square == 0 ? exponent : exponent * scale);
    // The second primitive of the S shell is scaled too, so the factor holds for every primitive
    // of its shell.
    EXPECT_EQ(h.exg(2), c.square == 0 ? other : other * scale);
    EXPECT_EQ(h.exg(3), c.square == 0 ? exponent : exponent * scale);
    EXPECT_EQ(h.exg(4), exponent) << "the next shell's own factor, 1.00";
    EXPECT_EQ(h.coefg(1, 1), 0.15432897) << "coefficients are not scaled";
    EXPECT_EQ(h.coefg(3, 2), 0.2);
  }
  InScratch scratch;
  Library lib;
  read_library(scratch, "H 0\nS 1 1.24\n 3.42525091 0.15432897\n****\n", lib);
  // Worked example: 3.42525091 × 1.24² = 3.42525091 × 1.5376 = 5.266665799216, compared exactly.
  EXPECT_EQ(lib.bset(1).exg(1), 5.266665799216);
}

// A scale factor that is not a number, a negative one, or one that takes an exponent out of the
// range of a double stops the run naming the line.
TEST(ReadBasisset, ScaleFactorFailures) {
  const std::pair<std::string, const char*> cases[] = {
      {"H 0\nS 1 scale\n 1.0 1.0\n****\n",
       "line 2: expected the scale factor of the shell (a number), found 'scale' in: 'S 1 scale'"},
      {"H 0\nS 1 -1.24\n 1.0 1.0\n****\n", "line 2: a negative scale factor: 'S 1 -1.24'"},
      {"H 0\nS 1 1e200\n 1.0 1.0\n****\n",
       "line 3: the exponent scaled by the square of the shell's scale factor lies beyond the range of a double: "
       "' 1.0 1.0'"},
      {"H 0\nS 2 1e-200\n 0.0 1.0\n 1.0 1.0\n****\n",
       "line 4: the exponent scaled by the square of the shell's scale factor lies beyond the range of a double: "
       "' 1.0 1.0'"},
      {"H 0\nS 1 2\n 1e308 1.0\n****\n", "line 3: the exponent scaled by the square of the shell's scale factor"},
  };
  for (const auto& [text, message] : cases) {
    SCOPED_TRACE(text);
    InScratch scratch;
    Library lib;
    EXPECT_STOP(read_library(scratch, text, lib), 2, message);
  }
}

// Tabs and Windows line ends separate words like blanks.
TEST(ReadBasisset, TabsAndCarriageReturns) {
  InScratch scratch;
  Library lib;
  // Every separator here is a tab and every line ends in CR LF, yet the symbol, third word and
  // coefficient read as with blanks.
  read_library(scratch, "****\r\nC\t0\t6\r\nP\t1\t1.00\r\n\t2.0\t0.75\r\n****\r\n", lib);
  ASSERT_EQ(lib.nbs, 1);
  EXPECT_EQ(lib.bset(1).symbg, "C   ");
  EXPECT_EQ(lib.bset(1).iword3g, 6);
  EXPECT_EQ(lib.bset(1).ntypg(1), 2);
  EXPECT_DOUBLE_EQ(lib.bset(1).coefg(1, 2), 0.75);
}

// Blocks of effective core potentials as Gaussian writes them, each an element line, a line "RB-ECP
// L NCORE" and L + 1 components of a title, a count and that many terms.
const std::string rubidium_potentials =
    "RB     0\n"
    "RB-ECP     2     28\n"
    "d-ul potential\n"
    "  1\n"
    "2      1.0000000              0.0000000\n"
    "s-d potential\n"
    "  2\n"
    "2      6.0000000             88.0000000\n"
    "2      3.0000000             -9.0000000\n"
    "p-d potential\n"
    "  0\n";
// The highest angular momentum is 0, so this block has a single component of one term, with D
// exponents.
const std::string iodine_potentials =
    "I     0\n"
    "I-ECP     0     46\n"
    "s-ul potential\n"
    "  1\n"
    "1      2.0000000D+00          1.5000000D+01\n";
// One S primitive for hydrogen; carbon's set below has two, so a carbon set read in full shows
// nprimg 2 and a second exponent of 0.2.
const std::string hydrogen_set = "H     0\nS    1   1.00\n      0.3401872400D+02       0.6025190000D-02\n****\n";
const std::string carbon_set =
    "C     0\nS    2   1.00\n      0.1000000000D+01       0.5000000000D+00\n"
    "      0.2000000000D+00       0.5000000000D+00\n****\n";

// A block of potentials is passed over by its own counts, and the sets after it are read: at the
// end of the file as the Basis Set Exchange writes them, between sets as files joined by hand
// hold them, with or without its element line, a "****" record or blank lines after it.
TEST(ReadBasisset, SetsAfterABlockOfPotentialsAreRead) {
  // Drops the "RB     0" element line, so the block starts at its "RB-ECP" line.
  const std::string without_element_line = rubidium_potentials.substr(rubidium_potentials.find("RB-ECP"));
  const struct {
    const char* what;
    std::string text;
    std::vector<std::string> symbols;
  } cases[] = {
      {"after the sets",
       hydrogen_set + carbon_set + "\n" + rubidium_potentials + iodine_potentials,
       {"H   ", "C   "}},
      {"between two sets", hydrogen_set + rubidium_potentials + carbon_set, {"H   ", "C   "}},
      {"first in the file", rubidium_potentials + hydrogen_set + carbon_set, {"H   ", "C   "}},
      {"without its element line", hydrogen_set + without_element_line + carbon_set, {"H   ", "C   "}},
      {"closed by ****, blank lines and a comment",
       hydrogen_set + rubidium_potentials + "****\n\n! carbon\n" + carbon_set,
       {"H   ", "C   "}},
      {"two blocks between sets",
       hydrogen_set + iodine_potentials + rubidium_potentials + carbon_set + hydrogen_set,
       {"H   ", "C   ", "H   "}},
  };
  for (const auto& c : cases) {
    for (const bool crlf : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (crlf ? ", CR LF" : ""));
      std::string text;
      // Turns each LF into CR LF for the second pass, so every case is also read with Windows line
      // ends.
      for (const char ch : c.text) text += ch == '\n' && crlf ? std::string("\r\n") : std::string(1, ch);
      InScratch scratch;
      Library lib;
      read_library(scratch, text, lib);
      // Only the basis sets are counted: each block of potentials adds no set.
      ASSERT_EQ(lib.nbs, static_cast<int>(c.symbols.size()));
      for (int b = 1; b <= lib.nbs; ++b) EXPECT_EQ(lib.bset(b).symbg, c.symbols[static_cast<std::size_t>(b - 1)]);
      Array<std::string> symb("symb", 2);
      symb(1) = "C   ";
      symb(2) = "H   ";
      Array<int> pbs("pbs", 2);
      int nbftot = 0;
      // C is the second set in every case. Both sets hold one S shell of one function each, so the
      // total is 1 + 1 = 2.
      pointerbasisset(lib.bset, lib.nbs, symb, 2, pbs, nbftot);
      EXPECT_EQ(pbs(1), 2);
      // The carbon set read after a block must be whole: both primitives, with 0.2 as the second
      // exponent.
      EXPECT_EQ(lib.bset(2).nprimg, 2);
      EXPECT_DOUBLE_EQ(lib.bset(2).exg(2), 0.2);
      EXPECT_EQ(nbftot, 2);
    }
  }
}

// A block of potentials that its counts do not describe stops the run naming the file, the line
// and its text.
TEST(ReadBasisset, MalformedBlockOfPotentialsStops) {
  const auto changed = [](const std::string& from, const std::string& to) {
    std::string text = hydrogen_set + rubidium_potentials + carbon_set;
    text.replace(text.find(from), from.size(), to);
    return text;
  };
  const std::pair<std::string, const char*> cases[] = {
      {changed("RB-ECP     2     28", "RB-ECP     two  28"),
       "line 6: expected the highest angular momentum of the potentials RB-ECP (an integer), found 'two' in: "
       "'RB-ECP     two  28'"},
      {changed("RB-ECP     2     28", "RB-ECP     -1    28"),
       "line 6: a negative highest angular momentum of the potentials RB-ECP: 'RB-ECP     -1    28'"},
      {changed("RB-ECP     2     28", "RB-ECP     2"),
       "line 6: expected the number of core electrons of the potentials RB-ECP (an integer), found '' in: "
       "'RB-ECP     2'"},
      {changed("RB-ECP     2     28", "RB-ECP 2 -28"),
       "line 6: a negative number of core electrons of the potentials RB-ECP: 'RB-ECP 2 -28'"},
      {changed("  2\n2      6.0", "  two\n2      6.0"),
       "line 11: expected the number of terms of component 2 of 3 of the potentials RB-ECP (an integer), found "
       "'two' in: '  two'"},
      {changed("  2\n2      6.0", "  -2\n2      6.0"),
       "line 11: a negative number of terms of component 2 of 3 of the potentials RB-ECP: '  -2'"},
      {changed("2      3.0000000             -9.0000000", "2      3.0000000"),
       "line 13: expected the coefficient of term 2 of 2 of component 2 of 3 of the potentials RB-ECP (a number), "
       "found '' in: '2      3.0000000'"},
      {changed("2      6.0000000", "2.5    6.0000000"),
       "line 12: expected the power of r of term 1 of 2 of component 2 of 3 of the potentials RB-ECP (an integer), "
       "found '2.5' in: '2.5    6.0000000             88.0000000'"},
      {changed("2      6.0000000", "2      nan"),
       "line 12: expected the exponent of term 1 of 2 of component 2 of 3 of the potentials RB-ECP (a number)"},
      // One component fewer than its count says: the next set's element line is taken for the
      // title of the fourth, and its shell line for the count of its terms.
      {changed("RB-ECP     2     28", "RB-ECP     3     28"),
       "line 17: expected the number of terms of component 4 of 4 of the potentials RB-ECP (an integer), found "
       "'S' in: 'S    2   1.00'"},
      {hydrogen_set + rubidium_potentials.substr(0, rubidium_potentials.find("p-d")),
       "file 'library.gbs' ends after line 13: expected the title line of component 3 of 3 of the potentials "
       "RB-ECP"},
      {hydrogen_set + rubidium_potentials.substr(0, rubidium_potentials.find("2      3.0")),
       "ends after line 12: expected term 2 of 2 of component 2 of 3 of the potentials RB-ECP (power of r, "
       "exponent and coefficient)"},
  };
  // Each malformed text is read in a fresh directory and library.
  for (const auto& [text, message] : cases) {
    SCOPED_TRACE(text);
    InScratch scratch;
    Library lib;
    EXPECT_STOP(read_library(scratch, text, lib), 2, message);
  }
}

// Gaussian allows a minus before the element symbol of a set ("-H 0"): the set is hydrogen's.
TEST(ReadBasisset, MinusBeforeTheSymbol) {
  InScratch scratch;
  Library lib;
  // "-H" and "-c" give hydrogen and carbon: the minus is dropped and the lowercase "c" becomes "C
  // ".
  read_library(scratch, "-H 0\nS 1 1.00\n 1.0 1.0\n****\n-c 0\nP 1 1.00\n 2.0 1.0\n****\n", lib);
  ASSERT_EQ(lib.nbs, 2);
  EXPECT_EQ(lib.bset(1).symbg, "H   ");
  EXPECT_EQ(lib.bset(2).symbg, "C   ");
  Array<std::string> symb("symb", 2);
  symb(1) = "C   ";
  symb(2) = "H   ";
  Array<int> pbs("pbs", 2);
  int nbftot = 0;
  pointerbasisset(lib.bset, lib.nbs, symb, 2, pbs, nbftot);
  EXPECT_EQ(pbs(1), 2);
  EXPECT_EQ(pbs(2), 1);
  // Carbon's single P shell gives 3 functions and hydrogen's S shell 1.
  EXPECT_EQ(nbftot, 3 + 1);
}

// A set of 20 shells and 140 primitives, the most a set holds, is read whole.
TEST(ReadBasisset, TheLargestSetFits) {
  // 20 shells of 7 primitives each make 20 × 7 = 140. Exponents are s × 10 + k, so the last
  // primitive (s = 20, k = 7) is 207.
  std::string text = "Cr 0\n";
  for (int s = 1; s <= 20; ++s) {
    text += "S 7\n";
    for (int k = 1; k <= 7; ++k) text += " " + std::to_string(s * 10 + k) + ".0 1.0\n";
  }
  text += "****\n";
  InScratch scratch;
  Library lib;
  read_library(scratch, text, lib);
  ASSERT_EQ(lib.nbs, 1);
  EXPECT_EQ(lib.bset(1).nshellg, max_basis_shells);
  EXPECT_EQ(lib.bset(1).nprimg, max_basis_primitives);
  EXPECT_DOUBLE_EQ(lib.bset(1).exg(140), 207.0);
}

// initbs sets nbs to 0 and zeroes the coefficient array and the element-line words, even the last
// cell (140, 5), but leaves the symbol and shell count as they were.
TEST(Initbs, ClearsArraysAndElementLineOnly) {
  Array<Basisset> bset("bset", 2);
  bset(2).symbg = "FE  ";
  bset(2).nshellg = 3;
  bset(2).coefg(140, 5) = 1;
  bset(2).iword3g = 8;
  int nbs = 7;
  initbs(bset, nbs);
  EXPECT_EQ(nbs, 0);
  EXPECT_EQ(bset(2).coefg(140, 5), 0.0);
  EXPECT_EQ(bset(2).iword3g, 0);
  EXPECT_EQ(bset(2).symbg, "FE  ");
  EXPECT_EQ(bset(2).nshellg, 3);
}

// The added "fe 9 9" set duplicates Fe's symbol in lowercase. Matching ignores case and picks the
// earlier set, so both Fe atoms point to set 1.
TEST(Pointerbasisset, MatchesSymbolsIgnoringCase) {
  InScratch scratch;
  Library lib;
  read_library(scratch, library + "fe 9 9\nS 1\n 1.0 1.0\n****\n", lib);
  ASSERT_EQ(lib.nbs, 3);
  Array<std::string> symb("symb", 3);
  symb(1) = "h   ";
  symb(2) = "fe  ";
  symb(3) = "Fe  ";
  Array<int> pbs("pbs", 3);
  int nbftot = 1;
  pointerbasisset(lib.bset, lib.nbs, symb, 3, pbs, nbftot);
  EXPECT_EQ(pbs(1), 2);
  EXPECT_EQ(pbs(2), 1) << "the first of two sets with the same symbol";
  EXPECT_EQ(pbs(3), 1);
  // The total starts at 1 and each atom adds its set's nbfg (H 5, Fe 5, Fe 5), giving 16.
  EXPECT_EQ(nbftot, 1 + 5 + 5 + 5);
  pointerbasisset(lib.bset, lib.nbs, symb, 3, pbs, nbftot);
  // A second call adds another 15 to the total it was given, so callers must clear nbftot
  // themselves.
  EXPECT_EQ(nbftot, 1 + 2 * 15) << "the total is not cleared";
  // With no sets and no atoms the total is left at 31.
  pointerbasisset(lib.bset, 0, symb, 0, pbs, nbftot);
  EXPECT_EQ(nbftot, 31);
}

TEST(Pointerbasisset, Failures) {
  InScratch scratch;
  Library lib;
  read_library(scratch, library, lib);
  Array<std::string> symb("symb", 2);
  symb(1) = "H   ";
  symb(2) = "Cu  ";
  Array<int> pbs("pbs", 2);
  int nbftot = 0;
  platform::ConsoleCapture cap;
  // Atoms are matched in order: H is set before Cu fails, which prints the error and exit lines
  // and stops with exit_after_message.
  EXPECT_STOP(pointerbasisset(lib.bset, lib.nbs, symb, 2, pbs, nbftot), platform::exit_after_message, "");
  EXPECT_EQ(cap.text(), " Error. Basis set not found for element Cu  \n Exit.\n");
  EXPECT_EQ(pbs(1), 2);
  symb(2) = "Cu";
  // Only one atom is asked for, yet once the second entry is the two-character "Cu" the run stops
  // with code 2 and a message naming symb.
  EXPECT_STOP(pointerbasisset(lib.bset, lib.nbs, symb, 1, pbs, nbftot), 2, "symb");
}

}  // namespace
