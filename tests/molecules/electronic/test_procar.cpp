/*
 * Checks read_procar, which reads a PROCAR of orbital projections but keeps only k-point kpsel. It
 * stores band energies in eV, occupations, and the nine s, p and d values of each ion at c2mo
 * index 9 × (ion - 1) + column, and returns the counts line's k-point, band and ion numbers. Test
 * files come from procar_text, old_phase_text and literal layouts, or from sample files. tag packs
 * spin, k-point, band, ion and column into each value so that a misplaced value shows, and the
 * arrays start at -7 so that entries the reader leaves alone stay visible. Broken or unsupported
 * files must stop with code 2 and a message naming the file, the line and what was expected.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/array.hpp"
#include "platform/text.hpp"
#include "platform/units.hpp"
#include "support/process.hpp"
#include "support/stops.hpp"
#include "toolbox/molecules/electronic/procar.hpp"
#include "support/samples.hpp"

namespace {

using platform::Array;
using toolbox_molecules::read_procar;

// All reads here use this unit, and the messages quote it as 'unit 41'.
constexpr int procar_unit = 41;

// The test runs in a scratch directory of its own, the previous one restored afterwards.
struct InScratch : test_support::InScratchDir {
  InScratch() : InScratchDir({procar_unit}) {}
};

// A value that tells where it was read from: spin, k-point, band, ion and VASP column.
double tag(int s, int j, int b, int i, int col) { return s * 10000 + j * 1000 + b * 100 + i * 10 + col; }

// A PROCAR in the "lm decomposed + phase" record pattern, band blocks of 3 * nions + 6 records,
// the second spin's counts line right after the first spin's last band block.
std::string procar_text(int nspin, int nkpts, int nbands, int nions) {
  // Each band block counts 3 × nions + 6 records: blank, band line, blank, heading, nions ion
  // lines, tot, phase heading and 2 × nions phase lines. Energies are -tag(s, j, b, 0, 0) / 100,
  // e.g. -121 for spin 1, k-point 2, band 1, and occupations are 0.5 × s + 0.001 × j, so the
  // k-point that was read shows in them.
  std::string t = "PROCAR lm decomposed + phase\n";
  char buf[200];
  for (int s = 1; s <= nspin; ++s) {
    std::snprintf(buf, sizeof buf, "# of k-points:%5d         # of bands:%4d         # of ions:%4d\n", nkpts, nbands,
                  nions);
    t += buf;
    for (int j = 1; j <= nkpts; ++j) {
      // The leading newline is the blank record before each k-point line.
      std::snprintf(buf, sizeof buf,
                    "\n k-point %4d :    0.06250000 0.06250000 0.06250000     weight = 0.00390625\n", j);
      t += buf;
      for (int b = 1; b <= nbands; ++b) {
        std::snprintf(buf, sizeof buf, "\nband %3d # energy %13.8f # occ. %11.8f\n \n", b, -tag(s, j, b, 0, 0) / 100,
                      0.5 * s + 0.001 * j);
        t += buf;
        t += "ion      s     py     pz     px    dxy    dyz    dz2    dxz    dx2    tot\n";
        for (int i = 1; i <= nions; ++i) {
          t += "  " + std::to_string(i);
          for (int col = 1; col <= 9; ++col) t += " " + std::to_string(tag(s, j, b, i, col));
          // The total column is a fixed 9.999 that no test checks.
          t += "  9.999\n";
        }
        t += "tot  0.992  0.000  0.000  0.000  0.000  0.000  0.000  0.000  0.000  0.992\n";
        t += "ion      s     py     pz     px    dxy    dyz    dz2    dxz    dx2\n";
        // Phase records come two per ion: (i + 1) / 2 numbers them 1, 1, 2, 2, ...
        for (int i = 1; i <= 2 * nions; ++i)
          t += "  " + std::to_string((i + 1) / 2) +
               " -0.746  0.000  0.000  0.000  0.000  0.000  0.000  0.000  0.000\n";
      }
    }
  }
  return t;
}

struct Projections {
  Array<double, 3> c2mo;
  Array<double, 2> epsmo, occmo;
  Projections(int nspin, int nbands, int nions)
      : c2mo("c2mo", nspin, nbands, 9 * nions), epsmo("epsmo", nspin, nbands), occmo("occmo", nspin, nbands) {
    // -7 marks every entry as unread; tests check that it survives wherever nothing should be
    // stored.
    c2mo.fill(-7);
    epsmo.fill(-7);
    occmo.fill(-7);
  }
};

// Two spins, three k-points, kpsel 2: each stored value must carry k-point 2 in its tag and 0.5s +
// 0.002 as its occupation, and the unit must be closed after the read.
TEST(ReadProcar, OnlyTheChosenKpointIsStored) {
  InScratch scratch;
  scratch.dir.write("PROCAR", procar_text(2, 3, 2, 3));
  Projections p(2, 2, 3);
  int nkpts = 0, nbands = 0, nions = 0;
  platform::ConsoleCapture cap;
  read_procar("PROCAR", procar_unit, p.c2mo, p.epsmo, p.occmo, 2, true, nkpts, nbands, nions);
  EXPECT_EQ(cap.text(), " **** Reading PROCAR\n");
  EXPECT_EQ(nkpts, 3);
  EXPECT_EQ(nbands, 2);
  EXPECT_EQ(nions, 3);
  EXPECT_FALSE(platform::unit_is_open(procar_unit));
  for (int s = 1; s <= 2; ++s) {
    for (int b = 1; b <= 2; ++b) {
      EXPECT_DOUBLE_EQ(p.epsmo(s, b), -tag(s, 2, b, 0, 0) / 100) << "energies stay in eV";
      EXPECT_DOUBLE_EQ(p.occmo(s, b), 0.5 * s + 0.002);
      for (int i = 1; i <= 3; ++i)
        for (int col = 1; col <= 9; ++col) EXPECT_EQ(p.c2mo(s, b, 9 * (i - 1) + col), tag(s, 2, b, i, col));
    }
  }
}

TEST(ReadProcar, SecondCountsLineIsThe35thRecord) {
  // 1 k-point, 2 bands, 3 ions: the first spin takes 34 records; the second counts line follows.
  InScratch scratch;
  std::string text = procar_text(2, 1, 2, 3);
  int records = 0;
  std::size_t pos = 0;
  // Steps over 34 lines to confirm the builder puts the second counts line at record 35, so the
  // test reads the file it means to.
  for (; records < 34; ++records) pos = text.find('\n', pos) + 1;
  ASSERT_EQ(text.compare(pos, 14, "# of k-points:"), 0);
  scratch.dir.write("PROCAR", text);
  Projections p(2, 2, 3);
  int nkpts = 0, nbands = 0, nions = 0;
  platform::ConsoleCapture cap;
  read_procar("PROCAR", procar_unit, p.c2mo, p.epsmo, p.occmo, 1, true, nkpts, nbands, nions);
  // Spin 2, band 2, ion 3, column 9 lands at 9 × 2 + 9 = 27 with the tag 21239.
  EXPECT_EQ(p.c2mo(2, 2, 27), tag(2, 1, 2, 3, 9));
  EXPECT_EQ(p.c2mo(1, 1, 1), tag(1, 1, 1, 1, 1));
}

// kpsel 0 and 3 both lie outside the 2 k-points: the counts are still returned, but every array
// entry keeps -7.
TEST(ReadProcar, KpointOutsideTheFileStoresNothing) {
  InScratch scratch;
  scratch.dir.write("PROCAR", procar_text(1, 2, 2, 1));
  Projections p(1, 2, 1);
  int nkpts = 0, nbands = 0, nions = 0;
  platform::ConsoleCapture cap;
  for (int kpsel : {0, 3}) {
    read_procar("PROCAR", procar_unit, p.c2mo, p.epsmo, p.occmo, kpsel, false, nkpts, nbands, nions);
    EXPECT_EQ(nkpts, 2);
    for (double v : p.c2mo) EXPECT_EQ(v, -7);
    for (double v : p.epsmo) EXPECT_EQ(v, -7);
    for (double v : p.occmo) EXPECT_EQ(v, -7);
  }
}

// The name is padded with blanks to 100 characters, and the message prints it with those blanks;
// the stop uses the exit_after_message code with no stop text.
TEST(ReadProcar, MissingFileNamesItWithItsBlanks) {
  InScratch scratch;
  const std::string name = platform::fixed("no_such_PROCAR", 100);
  Projections p(1, 1, 1);
  int nkpts = 0, nbands = 0, nions = 0;
  platform::ConsoleCapture cap;
  EXPECT_STOP(read_procar(name, procar_unit, p.c2mo, p.epsmo, p.occmo, 1, false, nkpts, nbands, nions),
              platform::exit_after_message, "");
  EXPECT_EQ(cap.text(), " " + name + " does not exist. EXIT\n");
}

// Three bands in the file against arrays for two makes the read stop on the first array that
// overflows, epsmo.
TEST(ReadProcar, MoreBandsThanTheArraysHold) {
  InScratch scratch;
  scratch.dir.write("PROCAR", procar_text(1, 1, 3, 1));
  Projections p(1, 2, 1);
  int nkpts = 0, nbands = 0, nions = 0;
  platform::ConsoleCapture cap;
  EXPECT_STOP(read_procar("PROCAR", procar_unit, p.c2mo, p.epsmo, p.occmo, 1, false, nkpts, nbands, nions), 2,
              "array 'epsmo'");
}

// A small PROCAR of each layout VASP writes: 1 k-point, 2 bands, 2 ions.
constexpr std::string_view lorbit11_text = R"(PROCAR lm decomposed
# of k-points:    1         # of bands:   2         # of ions:   2

 k-point    1 :    0.12500000 0.12500000 0.12500000     weight = 1.00000000

band   1 # energy   -1.50000000 # occ.  1.00000000
 
ion      s     py     pz     px    dxy    dyz    dz2    dxz    dx2    tot
  1  0.101  0.102  0.103  0.104  0.105  0.106  0.107  0.108  0.109  0.945
  2  0.201  0.202  0.203  0.204  0.205  0.206  0.207  0.208  0.209  1.845
tot  0.302  0.304  0.306  0.308  0.310  0.312  0.314  0.316  0.318  2.790
 
band   2 # energy    2.25000000 # occ.  0.50000000
 
ion      s     py     pz     px    dxy    dyz    dz2    dxz    dx2    tot
  1  0.111  0.112  0.113  0.114  0.115  0.116  0.117  0.118  0.119  1.035
  2  0.211  0.212  0.213  0.214  0.215  0.216  0.217  0.218  0.219  1.935
tot  0.322  0.324  0.326  0.328  0.330  0.332  0.334  0.336  0.338  2.970
 
)";

// Differs from the lorbit11 layout by wider ion and band numbers, the x2-y2 heading, and a phase
// block after each band's tot: a heading, one record per ion with two values per orbital, and a
// 'charge' record.
constexpr std::string_view vasp544_text = R"(PROCAR lm decomposed + phase
# of k-points:    1         # of bands:    2         # of ions:    2

 k-point     1 :    0.00000000 0.00000000 0.00000000     weight = 1.00000000

band     1 # energy   -1.50000000 # occ.  1.00000000
 
ion      s     py     pz     px    dxy    dyz    dz2    dxz  x2-y2    tot
    1  0.101  0.102  0.103  0.104  0.105  0.106  0.107  0.108  0.109  0.945
    2  0.201  0.202  0.203  0.204  0.205  0.206  0.207  0.208  0.209  1.845
tot    0.302  0.304  0.306  0.308  0.310  0.312  0.314  0.316  0.318  2.790
ion          s             py             pz             px             dxy            dyz            dz2            dxz          dx2-y2  
    1 -0.130  0.199  -0.000 -0.000   0.000  0.000   0.000 -0.000   0.000 -0.000   0.000 -0.000   0.000  0.000   0.000 -0.000   0.000  0.000   0.057
    2 -0.129  0.197  -0.000 -0.000  -0.000  0.000  -0.000 -0.000  -0.000  0.000  -0.000  0.000  -0.000  0.000  -0.000  0.000   0.000 -0.000   0.055
charge 0.769          0.000          0.000          0.000          0.000          0.000          0.000          0.000          0.000          0.769       
 
band     2 # energy    2.25000000 # occ.  0.50000000
 
ion      s     py     pz     px    dxy    dyz    dz2    dxz  x2-y2    tot
    1  0.111  0.112  0.113  0.114  0.115  0.116  0.117  0.118  0.119  1.035
    2  0.211  0.212  0.213  0.214  0.215  0.216  0.217  0.218  0.219  1.935
tot    0.322  0.324  0.326  0.328  0.330  0.332  0.334  0.336  0.338  2.970
ion          s             py             pz             px             dxy            dyz            dz2            dxz          dx2-y2  
    1 -0.130  0.199  -0.000 -0.000   0.000  0.000   0.000 -0.000   0.000 -0.000   0.000 -0.000   0.000  0.000   0.000 -0.000   0.000  0.000   0.057
    2 -0.129  0.197  -0.000 -0.000  -0.000  0.000  -0.000 -0.000  -0.000  0.000  -0.000  0.000  -0.000  0.000  -0.000  0.000   0.000 -0.000   0.055
charge 0.769          0.000          0.000          0.000          0.000          0.000          0.000          0.000          0.000          0.769       
 
)";

// The old phase layout as VASP writes it: a blank record before every k-point line after the first
// and before the second counts line, which the record count of the band blocks does not hold.
std::string old_phase_text(int nspin, int nkpts) {
  // Unlike procar_text, this puts blank records before every k-point after the first, before every
  // band after the first and after each spin, and it alternates two phase records per ion. The
  // reader therefore has to take blanks at places the record count does not predict.
  std::string t = "PROCAR lm decomposed + phase\n";
  char buf[200];
  for (int s = 1; s <= nspin; ++s) {
    std::snprintf(buf, sizeof buf, "# of k-points:%5d         # of bands:%4d         # of ions:%4d\n", nkpts, 2, 2);
    t += buf;
    for (int j = 1; j <= nkpts; ++j) {
      if (j > 1) t += " \n";
      std::snprintf(buf, sizeof buf, "\n k-point %4d :    0.06250000 0.06250000 0.06250000     weight = 0.5\n\n", j);
      t += buf;
      for (int b = 1; b <= 2; ++b) {
        if (b > 1) t += " \n";
        std::snprintf(buf, sizeof buf, "band %3d # energy %13.8f # occ. %11.8f\n \n", b, -tag(s, j, b, 0, 0) / 100,
                      0.5 * s);
        t += buf;
        t += "ion      s     py     pz     px    dxy    dyz    dz2    dxz    dx2    tot\n";
        for (int i = 1; i <= 2; ++i) {
          t += "  " + std::to_string(i);
          for (int col = 1; col <= 9; ++col) t += " " + std::to_string(tag(s, j, b, i, col));
          t += "  9.999\n";
        }
        t += "tot  0.992  0.000  0.000  0.000  0.000  0.000  0.000  0.000  0.000  0.992\n";
        t += "ion      s     py     pz     px    dxy    dyz    dz2    dxz    dx2\n";
        for (int i = 1; i <= 2; ++i) {
          t += "  " + std::to_string(i) + " -0.746  0.000  0.000  0.000  0.000  0.000  0.000  0.000  0.000\n";
          t += "  " + std::to_string(i) + "  0.099  0.000  0.000  0.000  0.000  0.000  0.000  0.000  0.000\n";
        }
      }
    }
    // The blank record ending each spin, which comes before the second counts line.
    t += " \n";
  }
  return t;
}

TEST(ReadProcar, BlankRecordsBeforeKpointsAndSecondCountsLine) {
  InScratch scratch;
  scratch.dir.write("PROCAR", old_phase_text(2, 4));
  platform::ConsoleCapture cap;
  // Every k-point of both spins must read back its own tagged values, so blanks are skipped at
  // each position they can take.
  for (int kpsel = 1; kpsel <= 4; ++kpsel) {
    Projections p(2, 2, 2);
    int nkpts = 0, nbands = 0, nions = 0;
    read_procar("PROCAR", procar_unit, p.c2mo, p.epsmo, p.occmo, kpsel, true, nkpts, nbands, nions);
    EXPECT_EQ(nkpts, 4);
    EXPECT_EQ(nbands, 2);
    EXPECT_EQ(nions, 2);
    for (int s = 1; s <= 2; ++s)
      for (int b = 1; b <= 2; ++b) {
        EXPECT_DOUBLE_EQ(p.epsmo(s, b), -tag(s, kpsel, b, 0, 0) / 100) << "kpsel " << kpsel;
        EXPECT_DOUBLE_EQ(p.occmo(s, b), 0.5 * s);
        for (int i = 1; i <= 2; ++i)
          for (int col = 1; col <= 9; ++col) EXPECT_EQ(p.c2mo(s, b, 9 * (i - 1) + col), tag(s, kpsel, b, i, col));
      }
  }
}

// The same two bands in the two other layouts.
TEST(ReadProcar, LorbitElevenAndVasp544Layouts) {
  // Both layouts hold 0.1 × ion + 0.01 × (band - 1) + 0.001 × column, e.g. ion 2, band 2, column 9
  // = 0.219.
  for (std::string_view text : {lorbit11_text, vasp544_text}) {
    InScratch scratch;
    scratch.dir.write("PROCAR", std::string(text));
    Projections p(1, 2, 2);
    int nkpts = 0, nbands = 0, nions = 0;
    platform::ConsoleCapture cap;
    read_procar("PROCAR", procar_unit, p.c2mo, p.epsmo, p.occmo, 1, false, nkpts, nbands, nions);
    EXPECT_EQ(nkpts, 1);
    EXPECT_EQ(nbands, 2);
    EXPECT_EQ(nions, 2);
    EXPECT_DOUBLE_EQ(p.epsmo(1, 1), -1.5);
    EXPECT_DOUBLE_EQ(p.epsmo(1, 2), 2.25);
    EXPECT_DOUBLE_EQ(p.occmo(1, 2), 0.5);
    for (int b = 1; b <= 2; ++b)
      for (int i = 1; i <= 2; ++i)
        for (int col = 1; col <= 9; ++col)
          EXPECT_DOUBLE_EQ(p.c2mo(1, b, 9 * (i - 1) + col), 0.1 * i + 0.01 * (b - 1) + 0.001 * col)
              << "band " << b << " ion " << i << " column " << col;
  }
}

// Windows line ends change nothing.
TEST(ReadProcar, CarriageReturnsAreNotPartOfTheRecords) {
  InScratch scratch;
  std::string text;
  // Puts a carriage return before every newline.
  for (char c : lorbit11_text) {
    if (c == '\n') text += '\r';
    text += c;
  }
  scratch.dir.write("PROCAR", text);
  Projections p(1, 2, 2);
  int nkpts = 0, nbands = 0, nions = 0;
  platform::ConsoleCapture cap;
  read_procar("PROCAR", procar_unit, p.c2mo, p.epsmo, p.occmo, 1, false, nkpts, nbands, nions);
  // 0.219 is the last value of the last ion record; reading it exactly shows that no carriage
  // return was taken into the number.
  EXPECT_DOUBLE_EQ(p.c2mo(1, 2, 18), 0.219);
}

// A from that is absent records a test failure and returns the text unchanged, so a case whose
// edit missed cannot pass as a stop.
std::string replaced(std::string_view text, std::string_view from, std::string_view to) {
  std::string t(text);
  const std::size_t at = t.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) t.replace(at, from.size(), to);
  return t;
}

// Files that are none of the layouts, or broken ones: each stops naming the file, the line and
// what was expected there.
TEST(ReadProcar, RecordsOutOfPlaceStopWithTheLineAndTheText) {
  const std::string f_heading =
      "ion      s     py     pz     px    dxy    dyz    dz2    dxz    dx2    f-3    f-2    f-1     f0     f1     f2"
      "     f3    tot";
  struct Case {
    std::string text;
    int kpsel;
    bool spinpol;
    std::string message;
  };
  const std::string heading = "ion      s     py     pz     px    dxy    dyz    dz2    dxz    dx2    tot";
  const Case cases[] = {
      {replaced(lorbit11_text, heading, f_heading), 1, false,
       "line 8: this PROCAR has f columns; the reader holds the nine s, p and d columns"},
      {replaced(lorbit11_text, "band   2 #", "bnad   2 #"), 1, false,
       "line 13: expected the record of band 2 ('band ...'): 'bnad   2 # energy"},
      {replaced(lorbit11_text, "# of bands:   2", "# of bands:  -2"), 1, false,
       "line 2: negative count after '# of bands:': '# of k-points:"},
      {replaced(lorbit11_text, "# of ions:   2", "# of atoms:  2"), 1, false,
       "line 2: expected the counts line with '# of k-points:', '# of bands:' and '# of ions:'"},
      {replaced(lorbit11_text, "  2  0.201  0.202", "  3  0.201  0.202"), 1, false,
       "line 10: expected the record of ion 2: '  3  0.201"},
      {replaced(lorbit11_text, "0.103  0.104", "0.103  abc"), 1, false,
       "line 9: expected an orbital value (a number), found 'abc' in: '  1  0.101"},
      {replaced(lorbit11_text, "0.203  0.204  0.205", "0.203  0.204"), 1, false,
       "line 10: expected the ion number, 9 orbital values and the total in the record of ion 2"},
      {replaced(lorbit11_text, "k-point    1 :", "k-point    2 :"), 1, false,
       "line 4: expected the line of k-point 1 ('k-point 1 : ...'): ' k-point    2 :"},
      {replaced(lorbit11_text, "# of bands:   2", "# of bands:   3"), 1, false,
       "ends after line 19: expected the record of band 3"},
      {replaced(lorbit11_text, "# of k-points:    1", "# of k-points:    2"), 1, false,
       "ends after line 19: expected the line of k-point 2 of 2"},
      {std::string(lorbit11_text), 1, true,
       "ends after line 19: expected the counts line of the second spin component"},
      {replaced(vasp544_text, "charge 0.769", "total  0.769"), 1, false,
       "line 15: expected the 'charge' record after the phase records: 'total  0.769"},
      {"", 1, false, "is empty: expected the title record"},
  };
  for (const Case& c : cases) {
    InScratch scratch;
    scratch.dir.write("PROCAR", c.text);
    // Arrays for 2 spins, 3 bands and 2 ions are big enough for every case, so the text alone
    // causes each stop.
    Projections p(2, 3, 2);
    int nkpts = 0, nbands = 0, nions = 0;
    platform::ConsoleCapture cap;
    EXPECT_STOP(read_procar("PROCAR", procar_unit, p.c2mo, p.epsmo, p.occmo, c.kpsel, c.spinpol, nkpts, nbands,
                            nions),
                2, c.message);
    // The second run checks the fixed start every message shares: reader, unit and file.
    EXPECT_STOP(read_procar("PROCAR", procar_unit, p.c2mo, p.epsmo, p.occmo, c.kpsel, c.spinpol, nkpts, nbands,
                            nions),
                2, "PROCAR unit 41, file 'PROCAR'");
  }
}

// A non-collinear PROCAR: after the ion records and the "tot" record of each band, three more
// blocks of the same records (the magnetisation along x, y and z).
std::string non_collinear_text(std::string_view collinear) {
  std::string t;
  std::size_t from = 0;
  // For each tot line, copies the text up to that line's end and then appends three blocks of two
  // ion records and a tot, one per axis; the two ions match lorbit11_text.
  for (std::size_t tot = collinear.find("\ntot"); tot != std::string_view::npos;
       tot = collinear.find("\ntot", from)) {
    const std::size_t end = collinear.find('\n', tot + 1) + 1;
    t += collinear.substr(from, end - from);
    for (int axis = 1; axis <= 3; ++axis)
      t += "  1  0.001  0.000  0.000  0.000  0.000  0.000  0.000  0.000  0.000  0.001\n"
           "  2 -0.001  0.000  0.000  0.000  0.000  0.000  0.000  0.000  0.000 -0.001\n"
           "tot  0.000  0.000  0.000  0.000  0.000  0.000  0.000  0.000  0.000  0.000\n";
    from = end;
  }
  return t + std::string(collinear.substr(from));
}

TEST(ReadProcar, NonCollinearFilesAreRefusedAsSuch) {
  InScratch scratch;
  scratch.dir.write("PROCAR", non_collinear_text(lorbit11_text));
  for (const int kpsel : {1, 0}) {
    SCOPED_TRACE(kpsel);
    Projections p(2, 2, 2);
    int nkpts = 0, nbands = 0, nions = 0;
    platform::ConsoleCapture cap;
    EXPECT_STOP(
        read_procar("PROCAR", procar_unit, p.c2mo, p.epsmo, p.occmo, kpsel, false, nkpts, nbands, nions), 2,
        "PROCAR unit 41, file 'PROCAR', line 12: this PROCAR is non-collinear (the ion records of a band are "
        "followed by their magnetisation along x, y and z); the reader holds collinear PROCARs only and does "
        "not read it: '  1  0.001");
  }
}

// Every band of a file has the phase block of the first one.
TEST(ReadProcar, BandsLaidOutDifferently) {
  InScratch scratch;
  std::string text(vasp544_text);
  // Erases band 2's phase block from its heading up to the last blank record, so band 2 ends at
  // its tot while band 1 keeps its phase and charge records.
  const std::size_t second_phase = text.find("ion          s", text.find("band     2"));
  text.erase(second_phase, text.rfind(" \n") - second_phase);
  scratch.dir.write("PROCAR", text);
  Projections p(1, 2, 2);
  int nkpts = 0, nbands = 0, nions = 0;
  platform::ConsoleCapture cap;
  EXPECT_STOP(read_procar("PROCAR", procar_unit, p.c2mo, p.epsmo, p.occmo, 1, false, nkpts, nbands, nions), 2,
              "band 2 is not laid out as the first band of the file (its phase block differs)");
}

// A k-point that is passed over must still hold the bands of the counts line.
TEST(ReadProcar, SkippedKpointWithBandsMissing) {
  InScratch scratch;
  std::string text = old_phase_text(1, 3);
  // Removes band 2 of k-point 2 up to the k-point 3 line; kpsel 3 makes the reader pass through
  // k-point 2, where it counts the band records and stops.
  const std::size_t k2 = text.find(" k-point    2");
  const std::size_t band2 = text.find("band   2", k2);
  const std::size_t k3 = text.find(" k-point    3");
  text.erase(band2, k3 - band2);
  scratch.dir.write("PROCAR", text);
  Projections p(1, 2, 2);
  int nkpts = 0, nbands = 0, nions = 0;
  platform::ConsoleCapture cap;
  EXPECT_STOP(read_procar("PROCAR", procar_unit, p.c2mo, p.epsmo, p.occmo, 3, false, nkpts, nbands, nions), 2,
              "k-point 2 holds 1 band records where the counts line gives 2");
}

// Real files, at several k-points and both spins, against values read off their text.
struct Expected {
  // One band of the chosen k-point: its spin, energy, occupation and some c2mo entries to check.
  int spin, band;
  double energy, occupation;
  std::vector<std::pair<int, double>> projections;  // (9 * (ion - 1) + column, value)
};

// One sample read: the file, the k-point and spin setting passed in, the counts the file must
// give, and the bands to check.
struct SampleCase {
  const char* file;
  int kpsel;
  bool spinpol;
  int nkpts, nbands, nions;
  std::vector<Expected> expected;
};

TEST(ReadProcarSamples, EveryLayoutAtSeveralKpointsAndBothSpins) {
  SKIP_WITHOUT_SAMPLES();
  const SampleCase cases[] = {
      {"PROCAR.phase_old_layout",
       1,
       false,
       60,
       12,
       3,
       {{1, 1, -43.00085757, 1.0, {{1, 0.496}, {10, 0.496}, {19, 0.001}}},
        {1, 12, 18.48713256, 0.0, {{2, 0.078}, {13, 0.084}}}}},
      {"PROCAR.phase_old_layout",
       2,
       true,
       60,
       12,
       3,
       {{1, 1, -42.98151796, 1.0, {{1, 0.496}, {10, 0.496}, {19, 0.001}}},
        {2, 1, -42.98055600, 1.0, {{1, 0.496}, {10, 0.496}, {19, 0.001}}}}},
      {"PROCAR.phase_old_layout", 3, false, 60, 12, 3, {{1, 1, -42.93732256, 1.0, {{1, 0.497}, {19, 0.001}}}}},
      {"PROCAR.phase_old_layout",
       7,
       true,
       60,
       12,
       3,
       {{1, 5, -0.36952471, 1.0, {{11, 0.016}, {20, 0.338}, {22, 0.338}}},
        {2, 1, -42.95350283, 1.0, {{1, 0.496}}},
        {2, 5, -0.36919333, 1.0, {{20, 0.338}, {22, 0.338}}}}},
      {"PROCAR.phase_old_layout",
       60,
       true,
       60,
       12,
       3,
       {{1, 12, 17.86296180, 0.0, {{1, 0.043}, {3, 0.141}, {21, 0.072}}},
        {2, 12, 17.86374001, 0.0, {{1, 0.043}, {21, 0.072}}}}},
      {"PROCAR.Fe_bcc_spin_lorbit11",
       1,
       true,
       4,
       12,
       2,
       {{1, 1, -1.87962713, 1.0, {{1, 0.317}, {2, 0.010}, {15, 0.001}}}}},
      {"PROCAR.Fe_bcc_spin_lorbit11",
       3,
       false,
       4,
       12,
       2,
       {{1, 7, 4.00444359, 1.0, {{5, 0.192}, {7, 0.270}, {16, 0.270}}}}},
      {"PROCAR.Fe_bcc_spin_lorbit11",
       4,
       true,
       4,
       12,
       2,
       {{2, 12, 13.12934913, 0.0, {{4, 0.120}, {15, 0.123}, {18, 0.030}}}}},
      {"PROCAR.phase_spin_vasp544",
       1,
       true,
       13,
       20,
       4,
       {{1, 1, -12.28198856, 1.0, {{1, 0.060}, {10, 0.059}, {19, 0.339}, {28, 0.339}}}}},
      {"PROCAR.phase_spin_vasp544",
       6,
       true,
       13,
       20,
       4,
       {{2, 9, 6.01942384, 1.0, {{15, 0.446}, {17, 0.446}, {29, 0.011}}}}},
      {"PROCAR.phase_spin_vasp544", 13, false, 13, 20, 4, {}},
      {"PROCAR.phase_spin_vasp544",
       13,
       true,
       13,
       20,
       4,
       {{2, 20, 12.47606922, 0.0, {{1, 0.218}, {5, 0.003}, {11, 0.038}, {31, 0.033}}}}},
  };
  for (const SampleCase& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " kpsel " + std::to_string(c.kpsel) + (c.spinpol ? " spin-polarised" : ""));
    InScratch scratch;
    // Two spin rows even when spinpol is false, so spin 2 can be checked as untouched.
    Projections p(2, c.nbands, c.nions);
    int nkpts = 0, nbands = 0, nions = 0;
    platform::ConsoleCapture cap;
    read_procar(test_support::sample(c.file), procar_unit, p.c2mo, p.epsmo, p.occmo, c.kpsel, c.spinpol, nkpts,
                nbands, nions);
    EXPECT_EQ(nkpts, c.nkpts);
    EXPECT_EQ(nbands, c.nbands);
    EXPECT_EQ(nions, c.nions);
    if (!c.spinpol) {
      EXPECT_EQ(p.epsmo(2, 1), -7) << "spin 2 is not touched";
    }
    for (const Expected& e : c.expected) {
      EXPECT_DOUBLE_EQ(p.epsmo(e.spin, e.band), e.energy) << "spin " << e.spin << " band " << e.band;
      EXPECT_DOUBLE_EQ(p.occmo(e.spin, e.band), e.occupation);
      for (const auto& [orbital, value] : e.projections)
        EXPECT_DOUBLE_EQ(p.c2mo(e.spin, e.band, orbital), value) << "orbital " << orbital;
    }
  }
}

// Every k-point of every sample, with both spin settings, reads without a stop and fills every
// band of the chosen k-point.
TEST(ReadProcarSamples, EveryKpointReads) {
  SKIP_WITHOUT_SAMPLES();
  for (const char* file : {"PROCAR.phase_old_layout", "PROCAR.Fe_bcc_spin_lorbit11", "PROCAR.phase_spin_vasp544"}) {
    for (bool spinpol : {false, true}) {
      InScratch scratch;
      // nkpts starts at 1 and the first read sets it to the file's count, so the loop then runs
      // over every k-point.
      int nkpts = 1, nbands = 0, nions = 0;
      platform::ConsoleCapture cap;
      for (int kpsel = 1; kpsel <= nkpts; ++kpsel) {
        // 20 bands and 4 ions are enough for the largest sample, PROCAR.phase_spin_vasp544.
        Projections p(2, 20, 4);
        read_procar(test_support::sample(file), procar_unit, p.c2mo, p.epsmo, p.occmo, kpsel, spinpol, nkpts, nbands,
                    nions);
        // Each band of each spin that was read must have had its occupation replaced from -7.
        for (int s = 1; s <= (spinpol ? 2 : 1); ++s)
          for (int b = 1; b <= nbands; ++b) EXPECT_NE(p.occmo(s, b), -7) << file << " kpsel " << kpsel;
      }
    }
  }
}

}  // namespace
