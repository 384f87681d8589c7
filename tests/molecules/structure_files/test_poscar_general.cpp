/*
 * Tests read_poscargen, write_poscargen and write_poscar on sample and generated files. Structure
 * keeps every output of read_poscargen, and its read_file and write_file open units 31 and 32
 * through OpenUnit, which closes the unit when the scope ends, even when a stop unwinds it. Round
 * trips read a sample, write it, read the copy and compare; writing the copy again must give the
 * same text. write_poscar is driven by Box, Alternating and Labelled, and the failure cases check
 * the message of each stop by substring.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/array.hpp"
#include "platform/text.hpp"
#include "platform/units.hpp"
#include "support/process.hpp"
#include "support/stops.hpp"
#include "toolbox/molecules/structure_files/poscar.hpp"
#include "toolbox/molecules/structure_files/poscar_general.hpp"
#include "support/samples.hpp"

namespace {

using platform::Array;
using platform::FileStatus;
using toolbox_molecules::read_poscargen;
using toolbox_molecules::write_poscar;
using toolbox_molecules::write_poscargen;

// Input and output use separate units, so a file can be read while another is written.
constexpr int in_unit = 31;
constexpr int out_unit = 32;

// Each name gets the prefix "poscargen_", which is why the FileFailures messages, naming the file,
// contain "poscargen_bad".
std::string temp_path(const std::string& name) { return test_support::unique_temp_path("poscargen_" + name); }

// getline drops each newline, so a line compares without its '\n'; a file that cannot be opened
// gives no lines.
std::vector<std::string> file_lines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Binary mode writes the text byte for byte, with no newline translation.
void put_file(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// Closing in the destructor frees the unit when a stop throws out of a read or write inside the
// scope.
struct OpenUnit {
  int unit;
  OpenUnit(int u, const std::string& path, FileStatus status) : unit(u) { platform::open_unit(u, path, status); }
  ~OpenUnit() { platform::close_unit(unit); }
};

// Everything read_poscargen returns, with room for 10 species.
struct Structure {
  // The scale line as read; the vectors and coordinates stay as written.
  double scale = 0;
  Array<double> a1{"a1", 3}, a2{"a2", 3}, a3{"a3", 3};
  std::string title = std::string(80, ' ');
  int nat = 0, seldyn = -1, direct = -1, nsp = 0;
  // Created without a size: read_poscargen allocates these itself, and ArgumentFailures shows it
  // refuses any that already exists.
  Array<std::string> symbat{"symbat"}, optseldyn{"optseldyn"};
  Array<double> xx{"xx"}, yy{"yy"}, zz{"zz"};
  // Room for 10 species; a file with more stops, so tests with more species replace these arrays
  // first.
  Array<int> nsymbdif{"nsymbdif", 10};
  Array<std::string> symbdif{"symbdif", 10};
  // Each entry must be four characters on entry: ArgumentFailures stops on one set to "O" with
  // "(1/4)".
  Structure() { symbdif.fill("    "); }

  // Unit 6 is where read_poscargen writes its messages; the tests capture it.
  void read(int msgunit, int unit) {
    read_poscargen(msgunit, unit, scale, a1, a2, a3, title, nat, symbat, xx, yy, zz, seldyn, optseldyn, direct, nsp,
                   nsymbdif, symbdif);
  }
  // The capture silences the reader's echo, and OpenUnit closes the input unit even when the read
  // stops.
  void read_file(const std::string& path) {
    platform::ConsoleCapture quiet;
    OpenUnit u(in_unit, path, FileStatus::old);
    read(6, in_unit);
  }
  void write(int unit) const {
    write_poscargen(6, unit, scale, a1, a2, a3, title, nat, symbat, xx, yy, zz, seldyn, optseldyn, direct, nsp,
                    nsymbdif, symbdif);
  }
  void write_file(const std::string& path) const {
    OpenUnit u(out_unit, path, FileStatus::unknown);
    write(out_unit);
  }
};

TEST(ReadPoscargen, WaterWithSelectiveLine) {
  SKIP_WITHOUT_SAMPLES();
  Structure s;
  platform::ConsoleCapture capture;
  {
    OpenUnit u(in_unit, test_support::sample("/POSCAR.water_sd"), FileStatus::old);
    s.read(6, in_unit);
  }
  // The generic reader prints the same three lines as the tool's reader for this file.
  EXPECT_EQ(capture.text(),
            "Read symbols:  O    H   \n"
            "Direct or Cartesian: Direct\n"
            "Total number of atoms:      3\n");
  EXPECT_EQ(s.title, platform::fixed("Water molecule in a box", 80));
  // The scale compares exactly with the double the file's text gives; it is returned, not
  // multiplied in.
  EXPECT_EQ(s.scale, 0.5291772082999999);  // returned, not applied
  EXPECT_EQ(s.a1(1), 15.0);
  EXPECT_EQ(s.a2(2), 15.0);
  EXPECT_EQ(s.a3(3), 15.0);
  EXPECT_EQ(s.a3(1), 0.0);
  EXPECT_EQ(s.nsp, 2);
  EXPECT_EQ(s.symbdif(1), "O   ");
  EXPECT_EQ(s.symbdif(2), "H   ");
  // Slot 3 is past the two species read, so it keeps its blanks and nsymbdif(3) stays 0.
  EXPECT_EQ(s.symbdif(3), "    ");
  EXPECT_EQ(s.nsymbdif(2), 2);
  EXPECT_EQ(s.nsymbdif(3), 0);
  EXPECT_EQ(s.nat, 3);
  EXPECT_EQ(s.seldyn, 1);
  EXPECT_EQ(s.direct, 1);
  // The coordinate arrays are allocated to exactly nat entries.
  ASSERT_EQ(s.xx.size(), 3);
  EXPECT_EQ(s.symbat(1), "O   ");
  EXPECT_EQ(s.symbat(3), "H   ");
  EXPECT_EQ(s.xx(2), 0.074983);
  EXPECT_EQ(s.yy(3), 0.096878);
  // The three flags are kept joined by single blanks.
  EXPECT_EQ(s.optseldyn(1), "T T T");
}

TEST(WritePoscargen, WaterLayout) {
  SKIP_WITHOUT_SAMPLES();
  Structure s;
  s.read_file(test_support::sample("/POSCAR.water_sd"));
  const std::string path = temp_path("water.out");
  s.write_file(path);
  // Free-form records keep their trailing blanks.
  const std::string expected = R"(Water molecule in a box                                                         
  0.52917720829999992     
   15.000000000000000        0.0000000000000000        0.0000000000000000     
   0.0000000000000000        15.000000000000000        0.0000000000000000     
   0.0000000000000000        0.0000000000000000        15.000000000000000     
O      H   
     1      2
Selective Dynamics
Direct
   0.0000000000000000    0.0000000000000000    0.0000000000000000   T T T
   0.0749830000000000    0.9031220000000000    0.0000000000000000   T T T
   0.0749830000000000    0.0968780000000000    0.0000000000000000   T T T
)";
  EXPECT_EQ(test_support::read_file(path), expected);

  // With both set to 0, the selective line and the flag columns go and the mode line says
  // Cartesian. That leaves 1 + 1 + 3 + 1 + 1 + 1 + 3 = 11 lines, with the mode at index 7.
  s.seldyn = 0;
  s.direct = 0;
  s.write_file(path);
  const std::vector<std::string> lines = file_lines(path);
  ASSERT_EQ(lines.size(), 11u);
  EXPECT_EQ(lines[7], "Cartesian");
  // The numbers are written as stored; changing direct does not convert them.
  EXPECT_EQ(lines[9], "   0.0749830000000000    0.9031220000000000    0.0000000000000000");
}

// Each selective-dynamics sample: flags as in its .flags file; written back, the header, the
// selective line and the flags are the same, and reading the copy gives the same structure.
TEST(PoscargenRoundTrip, SelectiveDynamicsSamples) {
  SKIP_WITHOUT_SAMPLES();
  // Each sample has a .flags file beside it holding one line of flags per atom.
  const char* samples[] = {"POSCAR.water_sd",       "POSCAR.cubicbn_cartesian_sd", "POSCAR.Ag44SR30_cartesian_sd",
                           "POSCAR.Sb2Te3_slab_sd", "CONTCAR.Sb2Te3_slab_sd",      "CONTCAR.Pt_NCH_slab_sd",
                           "CONTCAR.PbPc_sd"};
  for (const char* name : samples) {
    SCOPED_TRACE(name);
    const std::string sample = test_support::sample(name);
    Structure s;
    s.read_file(sample);
    ASSERT_EQ(s.seldyn, 1);
    const std::vector<std::string> flags = file_lines(sample + ".flags");
    ASSERT_EQ(static_cast<int>(flags.size()), s.nat);
    for (int i = 1; i <= s.nat; ++i) ASSERT_EQ(s.optseldyn(i), flags[static_cast<std::size_t>(i - 1)]) << i;

    const std::string copy = temp_path(std::string(name) + ".copy");
    s.write_file(copy);
    const std::vector<std::string> lines = file_lines(copy);
    // Nine header lines (title, scale, three vectors, symbols, counts, selective, mode) and one
    // line per atom.
    ASSERT_EQ(static_cast<int>(lines.size()), 9 + s.nat);
    EXPECT_EQ(s.title, platform::fixed(file_lines(sample)[0], 80));
    EXPECT_EQ(lines[0], s.title);
    EXPECT_EQ(lines[7], "Selective Dynamics");
    for (int i = 1; i <= s.nat; ++i) {
      const std::string& line = lines[static_cast<std::size_t>(8 + i)];
      // The three coordinates fill 65 columns, then three blanks and the flags.
      ASSERT_EQ(line.substr(65), "   " + flags[static_cast<std::size_t>(i - 1)]) << i;
    }

    Structure back;
    back.read_file(copy);
    EXPECT_EQ(back.title, s.title);
    EXPECT_EQ(back.scale, s.scale);
    EXPECT_EQ(back.nsp, s.nsp);
    EXPECT_EQ(back.direct, s.direct);
    EXPECT_EQ(back.seldyn, 1);
    ASSERT_EQ(back.nat, s.nat);
    for (int k = 1; k <= s.nsp; ++k) {
      EXPECT_EQ(back.symbdif(k), s.symbdif(k));
      EXPECT_EQ(back.nsymbdif(k), s.nsymbdif(k));
    }
    // Vectors and coordinates may move by rounding through the text, within 1e-13; the scale must
    // come back exactly.
    for (int j = 1; j <= 3; ++j) EXPECT_NEAR(back.a2(j), s.a2(j), 1e-13);
    for (int i = 1; i <= s.nat; ++i) {
      EXPECT_EQ(back.symbat(i), s.symbat(i));
      EXPECT_EQ(back.optseldyn(i), s.optseldyn(i));
      EXPECT_NEAR(back.xx(i), s.xx(i), 1e-13);
      EXPECT_NEAR(back.zz(i), s.zz(i), 1e-13);
    }
    // A copy of the copy is the same text.
    const std::string second = temp_path(std::string(name) + ".copy2");
    // Writing what was read back must reproduce the first copy byte for byte: one write and read
    // reaches a fixed point.
    back.write_file(second);
    EXPECT_EQ(test_support::read_file(second), test_support::read_file(copy));
  }
}

TEST(PoscargenRoundTrip, NoSelectiveLineNoFlagColumn) {
  SKIP_WITHOUT_SAMPLES();
  Structure s;
  s.read_file(test_support::sample("/CONTCAR.MD"));
  EXPECT_EQ(s.seldyn, 0);
  EXPECT_EQ(s.nat, 50);
  EXPECT_EQ(s.nsp, 4);
  EXPECT_EQ(s.symbat(50), "S   ");
  // Without a selective line, each atom's flags are five blanks.
  EXPECT_EQ(s.optseldyn(1), "     ");
  const std::string copy = temp_path("CONTCAR.MD.copy");
  s.write_file(copy);
  const std::vector<std::string> lines = file_lines(copy);
  // 8 header lines without the selective one, plus 50 atoms.
  ASSERT_EQ(lines.size(), 58u);
  // Symbols take seven columns each, the last one only its four.
  EXPECT_EQ(lines[5], "Li     Ge     P      S   ");
  // Each count is six wide, with a blank between counts.
  EXPECT_EQ(lines[6], "    20      2      4     24");
  EXPECT_EQ(lines[7], "Direct");
  EXPECT_EQ(lines[8], "   0.3357783513961399    0.7739828594557782    0.3672834884990224");
  // Every coordinate line is exactly 65 columns: no flag column and no trailing blanks.
  for (std::size_t i = 8; i < lines.size(); ++i) EXPECT_EQ(lines[i].size(), 65u) << i;
}

TEST(ReadPoscargen, CartesianScaleAndLowerCaseModes) {
  SKIP_WITHOUT_SAMPLES();
  Structure bn;
  bn.read_file(test_support::sample("/POSCAR.cubicbn_cartesian_sd"));
  EXPECT_EQ(bn.direct, 0);
  EXPECT_EQ(bn.scale, 3.57);
  // 0.25 as written, even though the scale is 3.57.
  EXPECT_EQ(bn.xx(2), 0.25);  // coordinates as written, the scale not applied
  EXPECT_EQ(bn.optseldyn(1), "T T F");

  Structure sb;
  sb.read_file(test_support::sample("/POSCAR.Sb2Te3_slab_sd"));  // "direct", labels after the flags
  EXPECT_EQ(sb.direct, 1);
  EXPECT_EQ(sb.nat, 30);
  EXPECT_EQ(sb.symbat(13), "Te  ");
  EXPECT_EQ(sb.a2(1), -2.1653229573382311);
}

TEST(ReadPoscargen, PotentialHashesAfterTheSymbolsAreDropped) {
  const std::string path = temp_path("hashes");
  put_file(path, "t\n1.0\n1 0 0\n0 1 0\n0 0 1\n Si/4c2aeaa1 O/5f6a\n 1 1\nCartesian\n0 0 0\n1 1 1\n");
  Structure s;
  s.read_file(path);
  EXPECT_EQ(s.nsp, 2);
  EXPECT_EQ(s.symbdif(1), "Si  ");
  EXPECT_EQ(s.symbdif(2), "O   ");
  EXPECT_EQ(s.symbat(2), "O   ");
  // A potential name longer than 4 characters (as VASP 6 writes them) is cut to 4, as the tool's
  // reader cuts it.
  put_file(path, "t\n1.0\n1 0 0\n0 1 0\n0 0 1\n Si_GW/4c2aeaa1 Pt_pv\n 1 1\nCartesian\n0 0 0\n0 0 0\n");
  Structure t;
  t.read_file(path);
  EXPECT_EQ(t.nsp, 2);
  EXPECT_EQ(t.symbdif(1), "Si_G");
  EXPECT_EQ(t.symbdif(2), "Pt_p");
  EXPECT_EQ(t.symbat(2), "Pt_p");
}

// Each atom's line holds its coordinates and, with the selective line, three flags T or F (a
// point before the letter allowed); the letter of each is kept as written.
TEST(ReadPoscargen, FlagsAreTheLettersOfThreeWordsOnTheAtomsLine) {
  const std::string path = temp_path("flags");
  // "True False t" keeps T, F, t, and the words after it are ignored. ".F. .t. F" keeps F, t, F:
  // the point is passed over and the case kept. "sel" is taken as the selective line and "Kart" as
  // Cartesian.
  put_file(path,
           "flags\n1.0\n1 0 0\n0 1 0\n0 0 1\nC\n2\nsel\nKart\n"
           "0 0 0 True False  t  extra words\n"
           "0.5 0.5 0.5 .F. .t. F\n");
  Structure s;
  s.read_file(path);
  EXPECT_EQ(s.seldyn, 1);
  EXPECT_EQ(s.direct, 0);
  EXPECT_EQ(s.optseldyn(1), "T F t");
  EXPECT_EQ(s.optseldyn(2), "F t F");
  EXPECT_EQ(s.zz(2), 0.5);
}

// A coordinate line that does not hold what it must stops the run naming its line: it is not
// completed from the next line (which shifted every later atom) nor read with any character as a
// flag.
TEST(ReadPoscargen, CoordinateLinesWithoutTheirValuesStopTheRun) {
  struct Case {
    const char* name;
    const char* tail;  // from the selective or the mode line on
    const char* message;
  };
  // clang-format off
  const Case cases[] = {
      {"a flag missing", "sel\nDirect\n0.5 0.5 0.5  F F\nF\n0 0 0 T T T\n",
       "line 10: expected the three selective-dynamics flags of atom 1 of 2 after its coordinates: "
       "'0.5 0.5 0.5  F F'"},
      {"no flag", "sel\nDirect\n0.5 0.5 0.5\n0 0 0 T T T\n",
       "line 10: expected the three selective-dynamics flags of atom 1 of 2 after its coordinates: '0.5 0.5 0.5'"},
      {"a flag neither T nor F", "sel\nDirect\n0 0 0 T T x\n0 0 0 T T T\n",
       "line 10: the selective-dynamics flag 'x' of atom 1 of 2 is neither T nor F: '0 0 0 T T x'"},
      {"a coordinate missing", "Direct\n0.5 0.5\n0.1 0.2 0.3\n",
       "line 9: expected the three coordinates of atom 1 of 2 on its line: '0.5 0.5'"},
      {"an unreadable coordinate", "Direct\n0.5 abc 0.5\n0.1 0.2 0.3\n",
       "line 9: expected the y coordinate of atom 1 of 2 (a number), found 'abc' in: '0.5 abc 0.5'"},
      {"the file ends", "Direct\n0.5 0.5 0.5\n", "' ends after line 9: expected the coordinates of atom 2"},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = temp_path("short_lines");
    // The seven lines before the tail put the selective line at 8 and the first atom at 10, or the
    // mode at 8 and the first atom at 9 without it: the line numbers the messages quote.
    put_file(path, std::string("lines\n1.0\n1 0 0\n0 1 0\n0 0 1\nC\n2\n") + c.tail);
    Structure s;
    EXPECT_STOP(s.read_file(path), 2, c.message);
  }
}

TEST(ReadPoscargen, ArgumentFailures) {
  SKIP_WITHOUT_SAMPLES();
  const std::string path = test_support::sample("/POSCAR.water_sd");
  {
    Structure s;
    // A title shorter than 80 characters is refused before the file is read.
    s.title = std::string(79, ' ');
    EXPECT_STOP(s.read_file(path), 2, "dummy argument 'title' (79/80)");
  }
  {
    Structure s;
    // An entry of one character where four are required.
    s.symbdif(7) = "O";
    EXPECT_STOP(s.read_file(path), 2, "dummy argument 'symbdif' (1/4)");
  }
  // The created arrays must not exist on entry: each is named.
  const char* names[] = {"xx", "yy", "zz", "symbat", "optseldyn"};
  for (int which = 0; which < 5; ++which) {
    Structure s;
    Array<double>* reals[] = {&s.xx, &s.yy, &s.zz};
    // Exactly one array already exists each time, so each stop must name that array.
    if (which < 3) reals[which]->allocate(1);
    if (which == 3) s.symbat.allocate(1);
    if (which == 4) s.optseldyn.allocate(1);
    EXPECT_STOP(s.read_file(path), 2, std::string("already allocated variable '") + names[which] + "'");
  }
  // More species in the file than the caller's arrays hold: the smaller array is the limit.
  {
    Structure s;
    // One slot against the two species of the water file.
    s.symbdif = Array<std::string>("symbdif", 1);
    s.symbdif.fill("    ");
    EXPECT_STOP(s.read_file(path), 2,
                "POSCAR.water_sd', line 6: more element symbols than the 1 species of the caller's species arrays: "
                "'   O    H'");
  }
  {
    Structure s;
    // Only nsymbdif is too small here: it alone must still stop the read.
    s.nsymbdif = Array<int>("nsymbdif", 1);
    EXPECT_STOP(s.read_file(path), 2,
                "POSCAR.water_sd', line 6: more element symbols than the 1 species of the caller's species arrays: "
                "'   O    H'");
  }
}

TEST(ReadPoscargen, FileFailures) {
  SKIP_WITHOUT_SAMPLES();
  const std::string path = temp_path("bad");
  const std::string header = "t\n1.0\n1 0 0\n0 1 0\n0 0 1\n";
  struct Case {
    std::string text;
    const char* message;
  };
  const Case cases[] = {
      {header + "Si\n2\nDirect\n0 0 0\n", "poscargen_bad"},           // end of file in the coordinates
      {header + "Si\ntwo\nDirect\n0 0 0\n0 0 0\n", "poscargen_bad"},  // unreadable count
      {header + "Si\n1\nDirect\n0 zero 0\n", "poscargen_bad"},        // unreadable coordinate
      {"t\n1.0\n1 0 0\n0 1 0\n", "poscargen_bad"},                    // end of file in the cell
      {header + "Si O\n1\nDirect\n0 0 0\n",
       "line 8: expected 2 atom counts, one per element symbol, but 'Direct' after 1 of them is not an integer: "
       "'Direct'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    put_file(path, c.text);
    Structure s;
    EXPECT_STOP(s.read_file(path), 2, c.message);
  }
  // The older layout without the symbols line.
  Structure s;
  EXPECT_STOP(s.read_file(test_support::sample("/POSCAR.LiFePO4_vasp4_layout")), 2,
              "POSCAR.LiFePO4_vasp4_layout', line 6: no line of element symbols before the atom counts (the older "
              "layout without it): add a line with one symbol per species above: '");
}

// 25 species whose symbols and counts each run over two lines, the first 100 columns long.
TEST(ReadPoscargen, SymbolsAndCountsOverTwoLines) {
  SKIP_WITHOUT_SAMPLES();
  Structure s;
  // The default 10 slots would stop at 25 species.
  s.symbdif = Array<std::string>("symbdif", 25);
  s.symbdif.fill("    ");
  s.nsymbdif = Array<int>("nsymbdif", 25);
  platform::ConsoleCapture capture;
  {
    OpenUnit u(in_unit, test_support::sample("/POSCAR.symbols_natoms_multilines"), FileStatus::old);
    s.read(6, in_unit);
  }
  const char* const symbols[25] = {"Fe", "Cr", "Fe", "Cr", "Fe", "Cr", "Fe", "Cr", "Fe", "Cr", "Fe", "Cr", "Fe",
                                   "Cr", "Fe", "Ni", "Fe", "Cr", "Fe", "Cr", "Fe", "Ni", "Fe", "Cr", "Fe"};
  // The first 15 counts add up to 24, so atom 25 is the lone atom of species 16 (Ni) and atom 26
  // begins species 17 (Fe); all 25 add up to 53.
  const int counts[25] = {1, 1, 2, 4, 2, 1, 1, 1, 2, 1, 1, 1, 4, 1, 1, 1, 5, 3, 6, 1, 2, 1, 3, 2, 5};
  ASSERT_EQ(s.nsp, 25);
  for (int k = 1; k <= 25; ++k) {
    EXPECT_EQ(s.symbdif(k), platform::fixed(symbols[k - 1], 4)) << k;
    EXPECT_EQ(s.nsymbdif(k), counts[k - 1]) << k;
  }
  EXPECT_EQ(s.nat, 53);  // Cr16 Fe35 Ni2, as the title says
  EXPECT_EQ(s.seldyn, 0);
  EXPECT_EQ(s.direct, 1);
  EXPECT_EQ(s.a1(2), -0.0077670000000000);
  EXPECT_EQ(s.a3(3), 8.5356889999999996);
  // Atom 1 (Fe), atom 25 (the first Ni, alone in species 16), atom 53 (the last Fe).
  EXPECT_EQ(s.symbat(1), "Fe  ");
  EXPECT_EQ(s.xx(1), 0.9965215052224874);
  EXPECT_EQ(s.symbat(24), "Fe  ");
  EXPECT_EQ(s.symbat(25), "Ni  ");
  EXPECT_EQ(s.symbat(26), "Fe  ");
  EXPECT_EQ(s.xx(25), 0.6679952483540057);
  EXPECT_EQ(s.zz(25), 0.9972477508698444);
  EXPECT_EQ(s.symbat(53), "Fe  ");
  EXPECT_EQ(s.yy(53), 0.8320642904388155);
  EXPECT_EQ(s.zz(53), 0.8312264544644345);
  // The echo wraps after 20 symbols, as in the tool's reader.
  EXPECT_EQ(
      capture.text(),
      "Read symbols:  Fe   Cr   Fe   Cr   Fe   Cr   Fe   Cr   Fe   Cr   Fe   Cr   Fe   Cr   Fe   Ni   Fe   Cr   "
      "Fe   Cr  \n"
      " Fe   Ni   Fe   Cr   Fe  \n"
      "Direct or Cartesian: Direct\n"
      "Total number of atoms:     53\n");
}

// Every structure sample through both readers: the counts, the flags line, the mode and the
// first and last coordinates as the file writes them, or a stop that says what is missing.
TEST(StructureSamples, BothReadersReadEachSample) {
  SKIP_WITHOUT_SAMPLES();
  struct Case {
    const char* file;
    int nsp, nat, seldyn, direct;
    const char* first_symbol;
    const char* last_symbol;
    double first[3];
    double last[3];
    const char* stop;  // the message of a file that cannot be read, else nullptr
  };
  const Case cases[] = {
      {"CONTCAR.MD",
       4,
       50,
       0,
       1,
       "Li  ",
       "S   ",
       {0.3357783513961399, 0.7739828594557782, 0.3672834884990224},
       {0.0176567835301153, 0.2927697994194796, 0.1567414476594360},
       nullptr},
      {"CONTCAR.PbPc_sd",
       4,
       57,
       1,
       1,
       "C   ",
       "N   ",
       {0.1117076716635972, 0.0449116281416610, 0.0113504638770440},
       {0.9040807349740740, 0.9040807349740740, 0.0109108027107897},
       nullptr},
      {"CONTCAR.Pt_NCH_slab_sd",
       4,
       117,
       1,
       1,
       "Pt  ",
       "H   ",
       {0.0, 0.0, 0.0203831419484359},
       {0.3600831450583521, 0.4490680729767526, 0.2947722117196191},
       nullptr},
      {"CONTCAR.Sb2Te3_slab_sd",
       2,
       30,
       1,
       1,
       "Sb  ",
       "Te  ",
       {0.3333330000000032, 0.6666669999999968, 0.2241965027340024},
       {0.3333330000000032, 0.6666669999999968, 0.3749836642955502},
       nullptr},
      {"POSCAR.Ag44SR30_cartesian_sd",
       5,
       494,
       1,
       0,
       "Ag  ",
       "H   ",
       {18.4223857162714069, 20.4878772362227899, 17.7817677644085066},
       {23.6922333867511661, 10.6222205914490111, 29.8437185199932031},
       nullptr},
      {"POSCAR.Sb2Te3_slab_sd",
       2,
       30,
       1,
       1,
       "Sb  ",
       "Te  ",
       {0.3333330000000032, 0.6666669999999968, 0.2241816805935241},
       {0.3333330000000032, 0.6666669999999968, 0.3750001249999988},
       nullptr},
      {"POSCAR.cubicbn_cartesian_sd", 2, 2, 1, 0, "B   ", "N   ", {0.0, 0.0, 0.0}, {0.25, 0.25, 0.25}, nullptr},
      {"POSCAR.symbols_natoms_multilines",
       25,
       53,
       0,
       1,
       "Fe  ",
       "Fe  ",
       {0.9965215052224874, 0.0062947006283242, 0.9939517794385151},
       {0.8357194215683834, 0.8320642904388155, 0.8312264544644345},
       nullptr},
      {"POSCAR.water_sd", 2, 3, 1, 1, "O   ", "H   ", {0.0, 0.0, 0.0}, {0.074983, 0.096878, 0.0}, nullptr},
      {"POSCAR.LiFePO4_vasp4_layout",
       0,
       0,
       0,
       0,
       "",
       "",
       {},
       {},
       "line 6: no line of element symbols before the atom counts (the older layout without it): add a line with "
       "one "
       "symbol per species above: '"},
  };
  // Every sample of a structure is in the table.
  int structures = 0;
  // Counts the POSCAR* and CONTCAR* samples except the .flags files; a sample not in the table
  // makes the count differ.
  for (const auto& entry : std::filesystem::directory_iterator(test_support::sample(""))) {
    const std::string name = entry.path().filename().string();
    if ((name.rfind("POSCAR", 0) == 0 || name.rfind("CONTCAR", 0) == 0) && entry.path().extension() != ".flags")
      ++structures;
  }
  EXPECT_EQ(structures, static_cast<int>(std::size(cases)));

  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string path = test_support::sample(c.file);
    Structure s;
    // 30 slots, more than the 25 species of the widest sample.
    s.symbdif = Array<std::string>("symbdif", 30);
    s.symbdif.fill("    ");
    s.nsymbdif = Array<int>("nsymbdif", 30);
    // The tool's reader, with its arrays of 1000 atoms.
    Array<std::string> symbat("symbat", 1000);
    symbat.fill("    ");
    Array<double> x("x", 1000), y("y", 1000), z("z", 1000);
    double a = 0, b = 0, cc = 0;
    std::string title(80, ' ');
    int nat = -1, direct = -1;
    auto tool_read = [&] {
      platform::ConsoleCapture quiet;
      OpenUnit u(in_unit, path, FileStatus::old);
      toolbox_molecules::read_poscar(in_unit, a, b, cc, title, nat, symbat, x, y, z, direct);
    };
    // A file that cannot be read must stop both readers with the same message.
    if (c.stop != nullptr) {
      EXPECT_STOP(s.read_file(path), 2, c.stop);
      EXPECT_STOP(tool_read(), 2, c.stop);
      continue;
    }
    s.read_file(path);
    tool_read();
    EXPECT_EQ(s.nsp, c.nsp);
    EXPECT_EQ(s.nat, c.nat);
    EXPECT_EQ(nat, c.nat);
    EXPECT_EQ(s.seldyn, c.seldyn);
    EXPECT_EQ(s.direct, c.direct);
    EXPECT_EQ(direct, c.direct);
    // The tool's a, b, c must equal the diagonal components of the generic reader's vectors.
    EXPECT_EQ(a, s.a1(1));
    EXPECT_EQ(b, s.a2(2));
    EXPECT_EQ(cc, s.a3(3));
    EXPECT_EQ(title, s.title);
    ASSERT_EQ(s.xx.size(), c.nat);
    // Row 0 points into the generic reader's arrays and row 1 into the tool's, so one loop
    // compares both with the values the file writes.
    const double* got_first[2][3] = {{&s.xx(1), &s.yy(1), &s.zz(1)}, {&x(1), &y(1), &z(1)}};
    const double* got_last[2][3] = {{&s.xx(c.nat), &s.yy(c.nat), &s.zz(c.nat)}, {&x(c.nat), &y(c.nat), &z(c.nat)}};
    for (int r = 0; r < 2; ++r)
      for (int j = 0; j < 3; ++j) {
        EXPECT_EQ(*got_first[r][j], c.first[j]) << "reader " << r << ", coordinate " << j;
        EXPECT_EQ(*got_last[r][j], c.last[j]) << "reader " << r << ", coordinate " << j;
      }
    EXPECT_EQ(s.symbat(1), c.first_symbol);
    EXPECT_EQ(s.symbat(c.nat), c.last_symbol);
    // The two readers must give every atom the same symbol, not only the first and last.
    for (int i = 1; i <= c.nat; ++i) ASSERT_EQ(symbat(i), s.symbat(i)) << i;
  }
}

TEST(WritePoscargen, Failures) {
  SKIP_WITHOUT_SAMPLES();
  Structure s;
  s.read_file(test_support::sample("/POSCAR.water_sd"));
  platform::ConsoleCapture quiet;
  // "Zn" is two characters where four are required, so write_poscargen stops with "(2/4)".
  s.symbdif(10) = "Zn";
  EXPECT_STOP(s.write(6), 2, "dummy argument 'symbdif' (2/4)");
  s.symbdif(10) = "    ";

  // x2 has 2 entries but nat is 3, so writing the y of atom 3 passes its bound.
  Array<double> x2("x2", 2);
  Array<std::string> flags("flags", 2);
  flags.fill("T T T");
  EXPECT_STOP(write_poscargen(6, 6, s.scale, s.a1, s.a2, s.a3, s.title, 3, s.symbat, s.xx, x2, s.zz, 1, s.optseldyn,
                              1, s.nsp, s.nsymbdif, s.symbdif),
              2, "'y' above upper bound of 2");
  // Even with seldyn 0, a flags array shorter than nat stops the write.
  EXPECT_STOP(write_poscargen(6, 6, s.scale, s.a1, s.a2, s.a3, s.title, 3, s.symbat, s.xx, s.yy, s.zz, 0, flags, 1,
                              s.nsp, s.nsymbdif, s.symbdif),
              2, "'optseldyn' above upper bound of 2");
  // nsp 11 asks for an eleventh entry of the 10-slot species arrays.
  EXPECT_STOP(write_poscargen(6, 6, s.scale, s.a1, s.a2, s.a3, s.title, 3, s.symbat, s.xx, s.yy, s.zz, 0,
                              s.optseldyn, 1, 11, s.nsymbdif, s.symbdif),
              2, "'symbdif' above upper bound of 10");
}

// Three atoms O, H, H written in the order 2, 3, 1.
struct Box {
  Array<std::string> symbat{"symbat", 3};
  Array<double> x{"x", 3}, y{"y", 3}, z{"z", 3};
  Array<int> ind{"ind", 3};
  Box() {
    symbat(1) = "O   ";
    symbat(2) = "H   ";
    symbat(3) = "H   ";
    x(2) = 0.757;
    y(2) = 0.586;
    x(3) = -0.757;
    y(3) = 0.586;
    // ind gives the write order 2, 3, 1: H, H, O, so the species are H (2 atoms) then O (1).
    ind(1) = 2;
    ind(2) = 3;
    ind(3) = 1;
  }
  void write(int unit, int logunit, int itype, double a, double b, double c, int nat = 3,
             const std::string& mode = "Cartesian") {
    write_poscar(unit, logunit, itype, a, b, c, 90, 90, 90, "Box of water   ", nat, symbat, x, y, z, ind, mode, 0);
  }
};

TEST(WritePoscar, OrthorhombicBoxInTheGivenOrder) {
  Box box;
  const std::string path = temp_path("box");
  {
    OpenUnit u(out_unit, path, FileStatus::unknown);
    box.write(out_unit, 0, 3, 10, 12, 14.5);
  }
  // The title is written after one blank and without its trailing blanks, and the scale as 1.00.
  // Symbols and counts are eight columns wide, and the atoms follow in ind's order.
  const std::string expected = R"( Box of water
  1.00
      10.00000000       0.00000000       0.00000000
       0.00000000      12.00000000       0.00000000
       0.00000000       0.00000000      14.50000000
    H       O   
       2       1
Cartesian
         0.7570000000         0.5860000000         0.0000000000
        -0.7570000000         0.5860000000         0.0000000000
         0.0000000000         0.0000000000         0.0000000000
)";
  EXPECT_EQ(test_support::read_file(path), expected);
}

TEST(WritePoscar, CellKindsAndTheirEcho) {
  Box box;
  struct Case {
    int itype;
    std::string name;
    std::string cell;
  };
  // With b = 2, the second vector is (-b/2, b·√3/2, 0) = (-1, 1.73205081, 0).
  const std::string hexagonal = R"(      10.00000000       0.00000000       0.00000000
      -1.00000000       1.73205081       0.00000000
       0.00000000       0.00000000      14.50000000
)";
  const Case cases[] = {
      {1, "Cubic Supercell",
       "      10.00000000       0.00000000       0.00000000\n"
       "       0.00000000      10.00000000       0.00000000\n"
       "       0.00000000       0.00000000      10.00000000\n"},
      {2, "Quadratic Supercell",
       "      10.00000000       0.00000000       0.00000000\n"
       "       0.00000000      10.00000000       0.00000000\n"
       "       0.00000000       0.00000000      14.50000000\n"},
      {4, "Hexagonal Supercell", hexagonal},
      {0, "", ""},
  };
  const std::string path = temp_path("cells");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.itype);
    platform::ConsoleCapture log;
    {
      OpenUnit u(out_unit, path, FileStatus::unknown);
      box.write(out_unit, 6, c.itype, 10, 2, 14.5);
    }
    // The log gets a blank line, then the kind's name and its three vector lines; kind 0 writes
    // only the blank line and no vector lines to the file.
    const std::string echo = c.name.empty() ? "\n" : "\n" + c.name + "\n" + c.cell;
    EXPECT_EQ(log.text(), echo);
    const std::string text = test_support::read_file(path);
    // 13 characters of title plus newline and 7 of scale line make the 21.
    EXPECT_EQ(text.substr(0, 21), " Box of water\n  1.00\n");
    EXPECT_EQ(text.substr(21, c.cell.size()), c.cell);
    EXPECT_EQ(text.substr(21 + c.cell.size(), 14), "    H       O ");
  }
}

TEST(WritePoscar, RunsOfEqualSymbolsMakeTheSpecies) {
  Box box;
  // The order O, H, O gives three runs of equal symbols, so O is written as two separate species.
  box.ind(1) = 1;  // O, H, O: three species
  box.ind(2) = 2;
  box.ind(3) = 1;
  // "O" equals "O   " once trailing blanks are ignored, so atom 1 still matches.
  box.symbat(1) = "O";  // compared without trailing blanks
  const std::string path = temp_path("runs");
  {
    OpenUnit u(out_unit, path, FileStatus::unknown);
    box.write(out_unit, 0, 7, 10, 10, 10, 3, "Direct     ");
  }
  const std::vector<std::string> lines = file_lines(path);
  // Kind 7 writes no cell lines: title, scale, symbols, counts, mode and three atoms.
  ASSERT_EQ(lines.size(), 8u);  // no cell lines for kind 7
  EXPECT_EQ(lines[2], "    O       H       O   ");
  EXPECT_EQ(lines[3], "       1       1       1");
  // The mode word is written in its nine columns, so "Direct     " is cut to "Direct   ".
  EXPECT_EQ(lines[4], "Direct   ");
}

TEST(WritePoscar, Failures) {
  Box box;
  // The mode must be nine characters; "Cart" has four.
  EXPECT_STOP(box.write(6, 0, 3, 1, 1, 1, 3, "Cart"), 2, "dummy argument 'directcart' (4/9)");
  box.ind(2) = 0;
  // ind(2) = 0 points below the first atom.
  EXPECT_STOP(box.write(6, 0, 3, 1, 1, 1), 2, "'symbat' below lower bound of 1");
  box.ind(2) = 3;
  // nat 4 reads ind(4), past the three entries.
  EXPECT_STOP(box.write(6, 0, 3, 1, 1, 1, 4), 2, "'ind' above upper bound of 3");
}

// n atoms alternating O and H (O first), each its own species, at (i, -i/4, 0.5 i).
struct Alternating {
  int n;
  Array<std::string> symbat;
  Array<double> x, y, z;
  Array<int> ind;
  explicit Alternating(int atoms)
      : n(atoms), symbat("symbat", atoms), x("x", atoms), y("y", atoms), z("z", atoms), ind("ind", atoms) {
    for (int i = 1; i <= n; ++i) {
      symbat(i) = i % 2 == 1 ? "O   " : "H   ";
      x(i) = i;
      y(i) = -0.25 * i;
      z(i) = 0.5 * i;
      // ind is the identity and the symbols alternate, so each atom is its own run and n atoms
      // make n species.
      ind(i) = i;
    }
  }
  void write(int unit) const {
    write_poscar(unit, 0, 3, 10, 11, 12, 90, 90, 90, "alternating O and H", n, symbat, x, y, z, ind, "Cartesian", 0);
  }
};

// Read back by read_poscargen with room for exactly the species written: n species of one atom.
void expect_alternating_back(const std::string& path, const Alternating& a) {
  Structure back;
  // Exactly n slots: one species more in the file would stop the read.
  back.symbdif = Array<std::string>("symbdif", a.n);
  back.symbdif.fill("    ");
  back.nsymbdif = Array<int>("nsymbdif", a.n);
  back.read_file(path);
  ASSERT_EQ(back.nsp, a.n);
  ASSERT_EQ(back.nat, a.n);
  EXPECT_EQ(back.direct, 0);
  EXPECT_EQ(back.a2(2), 11.0);
  for (int i = 1; i <= a.n; ++i) {
    EXPECT_EQ(back.symbdif(i), a.symbat(i)) << i;
    EXPECT_EQ(back.nsymbdif(i), 1) << i;
    EXPECT_EQ(back.symbat(i), a.symbat(i)) << i;
    EXPECT_EQ(back.xx(i), a.x(i)) << i;
    EXPECT_EQ(back.yy(i), a.y(i)) << i;
    EXPECT_EQ(back.zz(i), a.z(i)) << i;
  }
}

// 25 species: the symbols on one line and the counts on the next (the form ASE reads), read back.
TEST(WritePoscar, SymbolsAndCountsEachOnOneLine) {
  const Alternating a(25);
  const std::string path = temp_path("alternating25");
  {
    OpenUnit u(out_unit, path, FileStatus::unknown);
    a.write(out_unit);
  }
  const std::string header = R"( alternating O and H
  1.00
      10.00000000       0.00000000       0.00000000
       0.00000000      11.00000000       0.00000000
       0.00000000       0.00000000      12.00000000
    O       H       O       H       O       H       O       H       O       H       O       H       O       H       O       H       O       H       O       H       O       H       O       H       O   
       1       1       1       1       1       1       1       1       1       1       1       1       1       1       1       1       1       1       1       1       1       1       1       1       1
Cartesian
         1.0000000000        -0.2500000000         0.5000000000
         2.0000000000        -0.5000000000         1.0000000000
)";
  const std::string text = test_support::read_file(path);
  EXPECT_EQ(text.substr(0, header.size()), header);
  // 8 header lines (no selective line) plus 25 atoms.
  EXPECT_EQ(file_lines(path).size(), 8u + 25u);
  expect_alternating_back(path, a);
}

// write_poscar holds 121 species: 121 are written on their two lines; more stop the run before
// anything is written, naming the file and the limit.
TEST(WritePoscar, AtMost121Species) {
  const std::string path = temp_path("alternating121");
  const Alternating most(121);
  {
    OpenUnit u(out_unit, path, FileStatus::unknown);
    most.write(out_unit);
  }
  const std::vector<std::string> lines = file_lines(path);
  ASSERT_EQ(lines.size(), 8u + 121u);
  // 121 species of eight columns each give 968 columns on both the symbols and the counts line.
  EXPECT_EQ(lines[5].size(), 121u * 8u);
  EXPECT_EQ(lines[6].size(), 121u * 8u);
  expect_alternating_back(path, most);

  for (const int n : {122, 130}) {
    SCOPED_TRACE(n);
    const Alternating more(n);
    const std::string stopped = temp_path("alternating" + std::to_string(n));
    {
      OpenUnit u(out_unit, stopped, FileStatus::unknown);
      EXPECT_STOP(more.write(out_unit), 2,
                  "write_poscar, unit 32, file '" + stopped + "': the " + std::to_string(n) +
                      " atoms in the order given form " + std::to_string(n) +
                      " species (runs of equal symbols), more than the 121 this writer holds");
    }
    // The stop comes before anything is written, so the file is empty.
    EXPECT_EQ(test_support::read_file(stopped), "");
  }
}

// n species labelled X1, X2, ... (not element names), of 1, 2 or 3 atoms, atom i at (i/1000, 0.5,
// 0.25); `wide` gives the last species a count beyond 6 digits, which the atoms do not follow.
struct Labelled {
  Structure s;
  Labelled(int n, bool wide) {
    s.symbdif = Array<std::string>("symbdif", n);
    s.nsymbdif = Array<int>("nsymbdif", n);
    s.nsp = n;
    s.a1(1) = 10;
    s.a2(2) = 11;
    s.a3(3) = 12;
    s.scale = 1;
    s.title = platform::fixed("labelled species", 80);
    for (int k = 1; k <= n; ++k) {
      s.symbdif(k) = platform::fixed("X" + std::to_string(k), 4);
      // k % 3 + 1 repeats 2, 3, 1 from k = 1; for 45 species that gives 15 × 6 = 90 atoms.
      s.nsymbdif(k) = k % 3 + 1;
      s.nat += s.nsymbdif(k);
    }
    // Set after nat is summed, so the coordinate arrays keep their 90 atoms.
    if (wide) s.nsymbdif(n) = 1234567;
    s.xx = Array<double>("xx", s.nat);
    s.yy = Array<double>("yy", s.nat);
    s.zz = Array<double>("zz", s.nat);
    s.optseldyn = Array<std::string>("optseldyn", s.nat);
    s.symbat = Array<std::string>("symbat", s.nat);
    for (int i = 1; i <= s.nat; ++i) {
      s.xx(i) = i / 1000.0;
      s.yy(i) = 0.5;
      s.zz(i) = 0.25;
      s.optseldyn(i) = "T T F";
    }
    s.seldyn = 1;
    s.direct = 1;
  }
};

// 45 species whose labels are not element names: the symbols on one line, the counts on the next,
// so read_poscargen reads back what write_poscargen wrote; a count too wide for its field keeps
// the others in theirs, on the same line.
TEST(WritePoscargen, SymbolsAndCountsEachOnOneLine) {
  const std::string path = temp_path("labelled45");
  const Labelled l(45, false);
  l.s.write_file(path);
  const std::string header = R"(labelled species                                                                
   1.0000000000000000     
   10.000000000000000        0.0000000000000000        0.0000000000000000     
   0.0000000000000000        11.000000000000000        0.0000000000000000     
   0.0000000000000000        0.0000000000000000        12.000000000000000     
X1     X2     X3     X4     X5     X6     X7     X8     X9     X10    X11    X12    X13    X14    X15    X16    X17    X18    X19    X20    X21    X22    X23    X24    X25    X26    X27    X28    X29    X30    X31    X32    X33    X34    X35    X36    X37    X38    X39    X40    X41    X42    X43    X44    X45 
     2      3      1      2      3      1      2      3      1      2      3      1      2      3      1      2      3      1      2      3      1      2      3      1      2      3      1      2      3      1      2      3      1      2      3      1      2      3      1      2      3      1      2      3      1
Selective Dynamics
Direct
   0.0010000000000000    0.5000000000000000    0.2500000000000000   T T F
)";
  const std::string text = test_support::read_file(path);
  EXPECT_EQ(text.substr(0, header.size()), header);

  Structure back;
  back.symbdif = Array<std::string>("symbdif", 45);
  back.symbdif.fill("    ");
  back.nsymbdif = Array<int>("nsymbdif", 45);
  back.read_file(path);
  ASSERT_EQ(back.nsp, 45);
  ASSERT_EQ(back.nat, l.s.nat);
  EXPECT_EQ(back.seldyn, 1);
  for (int k = 1; k <= 45; ++k) {
    EXPECT_EQ(back.symbdif(k), l.s.symbdif(k)) << k;
    EXPECT_EQ(back.nsymbdif(k), l.s.nsymbdif(k)) << k;
  }
  for (int i = 1; i <= back.nat; ++i) {
    EXPECT_EQ(back.xx(i), l.s.xx(i)) << i;
    EXPECT_EQ(back.optseldyn(i), "T T F") << i;
  }

  const Labelled wide(45, true);
  wide.s.write_file(path);
  const std::vector<std::string> lines = file_lines(path);
  ASSERT_GE(lines.size(), 9u);
  std::string counts;
  // The expected counts for species 1 to 44 follow k % 3: 1 gives 2, 2 gives 3, 0 gives 1, each
  // six wide with a blank after.
  for (int k = 1; k < 45; ++k) counts += std::string(k % 3 == 0 ? "     1 " : k % 3 == 1 ? "     2 " : "     3 ");
  // The seven-digit count overflows its six columns, and the others keep theirs on the same line.
  EXPECT_EQ(lines[6], counts + "1234567");
  EXPECT_EQ(lines[7], "Selective Dynamics");
}

// A title is cut to its 80 bytes at a character boundary: "é" (two bytes) at bytes 80 and 81
// gives way to a blank, and the copy reads back with the 79 letters.
TEST(WritePoscargen, TitleCutAtACharacterBoundary) {
  const std::string path = temp_path("utf8title");
  Labelled l(2, false);
  l.s.title = std::string(79, 'a') + "\xC3\xA9 and more";
  l.s.write_file(path);
  EXPECT_EQ(file_lines(path)[0], std::string(79, 'a') + " ");
  Structure back;
  back.read_file(path);
  EXPECT_EQ(back.title, std::string(79, 'a') + " ");

  // A file written elsewhere with the long title whole: read_poscargen keeps whole characters.
  std::vector<std::string> lines = file_lines(path);
  // The raw long title is put back after writing, bypassing the writer's cut, so this checks the
  // reader's own cut.
  lines[0] = std::string(79, 'a') + "\xC3\xA9 and more";
  std::string text;
  for (const auto& line : lines) text += line + "\n";
  put_file(path, text);
  Structure again;
  again.read_file(path);
  EXPECT_EQ(again.title, std::string(79, 'a') + " ");
}

}  // namespace
