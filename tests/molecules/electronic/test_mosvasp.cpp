/*
 * Checks rw_mosvasp, which writes the MOsVASP.dat exchange file of MO energies, occupations and
 * coefficients and reads it back, along with faddmosvasp, sortmosvasp and the s/p/d/f summaries.
 * Mode "WW" writes a header, then for each MO a heading, an energy record in eV, an occupation
 * record and one line per coefficient slot with its percentage. A mode starting with "R2" parses
 * the whole file back, "R1" only the header, and other modes leave the file as it was. Each test
 * builds fresh arrays through Mos and writes or plants a file in its own scratch directory. It
 * then compares exact text or the values read back, and checks failures through stop code 2 and
 * the message text.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/array.hpp"
#include "platform/units.hpp"
#include "support/process.hpp"
#include "support/stops.hpp"
#include "toolbox/molecules/electronic/mosvasp.hpp"
#include "toolbox/molecules/electronic/orbitals.hpp"

namespace {

using platform::Array;
using namespace toolbox_molecules;

// Every rw_mosvasp call here uses this unit, and the failure messages quote it as 'unit 44'.
constexpr int mos_unit = 44;

// Gives each test its own scratch directory, with the MOsVASP unit handed to the helper.
struct InScratch : test_support::InScratchDir {
  InScratch() : InScratchDir({mos_unit}) {}
};

// Splits on newlines without keeping them; a final newline adds no empty entry, so the sizes
// checked below count records exactly.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

// Arrays in the shapes rw_mosvasp takes: cmo is indexed (spin, coefficient slot, MO) with norb
// slots per ion, occmo and epsmo are (spin, MO), and nocc holds one count per spin. All indices
// start at 1, and fresh arrays read as zero, which the expected files rely on.
struct Mos {
  Array<double, 3> cmo;
  Array<double, 2> occmo, epsmo;
  Array<int> nocc{"nocc", 2};
  Mos(int norb, int nions, int nmo)
      : cmo("cmo", 2, norb * nions, nmo), occmo("occmo", 2, nmo), epsmo("epsmo", 2, nmo) {}
};

// Closed-shell write of 3 MOs over 2 ions of 9 slots, giving 1 header line plus 3 × (3 + 18)
// lines. The energy -0.25 is written as -6.802849 eV and the occupation 1.0 as 2.000000. Slot 9 +
// 2 (ion 2, second label px) carries 0.5 with the percentage 0.5² × 100 = 25.
TEST(RwMosvasp, WritesTheExchangeFile) {
  InScratch scratch;
  Mos m(9, 2, 3);
  m.epsmo(1, 3) = -0.25;
  m.occmo(1, 3) = 1.0;
  m.cmo(1, 9 + 2, 3) = 0.5;  // ion 2, px
  int nbands = 3, nions = 2;
  bool spinpol = false;
  rw_mosvasp(mos_unit, "WW", m.cmo, m.occmo, m.epsmo, nbands, nions, spinpol, m.nocc, 9);
  // The writer closes its unit before it returns.
  EXPECT_FALSE(platform::unit_is_open(mos_unit));
  EXPECT_EQ(m.occmo(1, 3), 1.0) << "the file holds the doubled occupation, the caller's array its own";

  const auto lines = lines_of(scratch.dir.read("MOsVASP.dat"));
  ASSERT_EQ(lines.size(), 1u + 3u * (3u + 18u));
  EXPECT_EQ(lines[0], "Spin Polarized: F  Nbands:    3  Nions:    2");
  // MO 3 starts after the header and two MOs of 21 lines each: 1 + 2 × 21 = 43.
  const std::size_t mo3 = 1 + 2 * 21;
  EXPECT_EQ(lines[mo3], "**************************************** MO    3");
  EXPECT_EQ(lines[mo3 + 1], "               -6.802849");
  EXPECT_EQ(lines[mo3 + 2], "                2.000000");
  EXPECT_EQ(lines[mo3 + 3 + 9 + 1], "  2  px         0.500000       25.000000");
  std::string labels;
  // Columns 5 to 7 of the first nine coefficient lines hold the slot labels, in the order that
  // fixes which slot is which orbital.
  for (std::size_t k = 0; k < 9; ++k) labels += lines[mo3 + 3 + k].substr(5, 3) + "|";
  EXPECT_EQ(labels, "s  |px |py |pz |dz2|dxz|dyz|dx2|dxy|");
}

// Writing replaces the file rather than appending to it, and closed-shell occupations are doubled
// only on output. 0.75 is written as 1.500000 when not polarised and as 0.750000 twice (one per
// spin) when polarised, while occmo keeps 0.75 either way.
TEST(RwMosvasp, WritingTwiceGivesTheSameFile) {
  for (const bool polarised : {false, true}) {
    SCOPED_TRACE(polarised ? "spin-polarised" : "one spin component");
    InScratch scratch;
    Mos m(9, 1, 2);
    for (int s = 1; s <= 2; ++s)
      for (int mo = 1; mo <= 2; ++mo) {
        m.epsmo(s, mo) = -0.1 * mo;
        m.occmo(s, mo) = 0.75;
        m.cmo(s, mo, mo) = 0.5;
      }
    int nbands = 2, nions = 1;
    bool spinpol = polarised;
    rw_mosvasp(mos_unit, "WW", m.cmo, m.occmo, m.epsmo, nbands, nions, spinpol, m.nocc, 9);
    const std::string first = scratch.dir.read("MOsVASP.dat");
    rw_mosvasp(mos_unit, "WW", m.cmo, m.occmo, m.epsmo, nbands, nions, spinpol, m.nocc, 9);
    EXPECT_EQ(scratch.dir.read("MOsVASP.dat"), first);
    // Record 3 is the occupation record of MO 1.
    EXPECT_EQ(lines_of(first)[3],
              polarised ? "                0.750000        0.750000" : "                1.500000");
    for (int s = 1; s <= 2; ++s)
      for (int mo = 1; mo <= 2; ++mo) EXPECT_EQ(m.occmo(s, mo), 0.75);
  }
}

// Writes 2 spins, 3 MOs and 2 ions of 16 slots, then reads into fresh arrays whose counts and spin
// flag are wrong, so every value checked must come from the file.
TEST(RwMosvasp, SpinPolarisedRoundTrip) {
  InScratch scratch;
  const int norb = 16, nions = 2, nmo = 3;
  Mos w(norb, nions, nmo);
  for (int s = 1; s <= 2; ++s)
    for (int mo = 1; mo <= nmo; ++mo) {
      w.epsmo(s, mo) = -0.1 * mo + 0.01 * s;
      w.occmo(s, mo) = mo == 3 ? 0.04 : 1.0 - 0.1 * s;
      for (int c = 1; c <= norb * nions; ++c) w.cmo(s, c, mo) = 0.01234567 * c * (s == 1 ? 1 : -1) / mo;
    }
  int nbands = nmo, ni = nions;
  bool spinpol = true;
  rw_mosvasp(mos_unit, "WW", w.cmo, w.occmo, w.epsmo, nbands, ni, spinpol, w.nocc, norb);
  // The first coefficient line of MO 1 holds both spins: 0.01234567 rounds to 0.012346 and
  // -0.012346, and each percentage 0.01234567² × 100 ≈ 0.0152 prints as 0.02.
  EXPECT_EQ(lines_of(scratch.dir.read("MOsVASP.dat"))[4],
            "  1  s          0.012346       -0.012346     0.02     0.02");

  Mos r(norb, nions, nmo);
  // Counts zero and spin flag false, so the header has to set all three.
  nbands = 0, ni = 0;
  spinpol = false;
  // A mode beginning with R2 reads everything; the trailing characters of "R2xx" change nothing.
  rw_mosvasp(mos_unit, "R2xx", r.cmo, r.occmo, r.epsmo, nbands, ni, spinpol, r.nocc, norb);
  EXPECT_TRUE(spinpol);
  EXPECT_EQ(nbands, nmo);
  EXPECT_EQ(ni, nions);
  // Occupations are 0.9, 0.9, 0.04 for spin 1 and 0.8, 0.8, 0.04 for spin 2, so only the first two
  // of each spin count as occupied.
  EXPECT_EQ(r.nocc(1), 2);
  EXPECT_EQ(r.nocc(2), 2);
  for (int s = 1; s <= 2; ++s)
    for (int mo = 1; mo <= nmo; ++mo) {
      // Energies were written with six decimals, so the value read back matches the converted one
      // within 5e-7.
      EXPECT_NEAR(r.epsmo(s, mo), 27.2113957 * w.epsmo(s, mo), 5e-7) << "energies come back in eV";
      EXPECT_DOUBLE_EQ(r.occmo(s, mo), w.occmo(s, mo));
      for (int c = 1; c <= norb * nions; ++c)
        EXPECT_DOUBLE_EQ(r.cmo(s, c, mo), std::round(w.cmo(s, c, mo) * 1e6) / 1e6);
    }
}

TEST(RwMosvasp, ClosedShellOccupiedCount) {
  // Doubled occupations 2.0, 2.0, 0.08, 0.0: three above 0.05, halved to 1.
  InScratch scratch;
  Mos w(9, 1, 4);
  const double occ[] = {1.0, 1.0, 0.04, 0.0};
  for (int mo = 1; mo <= 4; ++mo) w.occmo(1, mo) = occ[mo - 1];
  int nbands = 4, nions = 1;
  bool spinpol = false;
  rw_mosvasp(mos_unit, "WW", w.cmo, w.occmo, w.epsmo, nbands, nions, spinpol, w.nocc, 9);
  Mos r(9, 1, 4);
  // The 5 shows that a closed-shell read overwrites spin 2's count with 0 rather than leaving it.
  r.nocc(2) = 5;
  rw_mosvasp(mos_unit, "R2", r.cmo, r.occmo, r.epsmo, nbands, nions, spinpol, r.nocc, 9);
  EXPECT_EQ(r.nocc(1), 1);
  EXPECT_EQ(r.nocc(2), 0);
  // The reader keeps the doubled occupation from the file: 0.04 was written, and is read, as 0.08.
  EXPECT_DOUBLE_EQ(r.occmo(1, 3), 0.08);
}

// Mode "R1" takes the spin flag and both counts from the header alone: nocc stays 3 and the "rest"
// line is never parsed.
TEST(RwMosvasp, HeaderOnlyAndOtherModes) {
  InScratch scratch;
  scratch.dir.write("MOsVASP.dat", "Spin Polarized: T  Nbands:   12  Nions:    7\nrest\n");
  Mos m(9, 1, 1);
  m.nocc(1) = 3;
  int nbands = 0, nions = 0;
  bool spinpol = false;
  rw_mosvasp(mos_unit, "R1", m.cmo, m.occmo, m.epsmo, nbands, nions, spinpol, m.nocc, 9);
  EXPECT_TRUE(spinpol);
  EXPECT_EQ(nbands, 12);
  EXPECT_EQ(nions, 7);
  EXPECT_EQ(m.nocc(1), 3);
  // Any other mode opens and closes the file and leaves it as it was.
  rw_mosvasp(mos_unit, "ww", m.cmo, m.occmo, m.epsmo, nbands, nions, spinpol, m.nocc, 9);
  EXPECT_EQ(scratch.dir.read("MOsVASP.dat"), "Spin Polarized: T  Nbands:   12  Nions:    7\nrest\n");
}

// A one-letter "W" mode is refused. After each stopped read the test closes the unit itself before
// the next call opens it again.
TEST(RwMosvasp, Failures) {
  InScratch scratch;
  Mos m(9, 1, 1);
  int nbands = 0, nions = 0;
  bool spinpol = false;
  EXPECT_STOP(rw_mosvasp(mos_unit, "W", m.cmo, m.occmo, m.epsmo, nbands, nions, spinpol, m.nocc, 9), 2, "rw");
  // No file: the open creates it empty and the header read fails.
  EXPECT_STOP(rw_mosvasp(mos_unit, "R2", m.cmo, m.occmo, m.epsmo, nbands, nions, spinpol, m.nocc, 9), 2,
              "MOsVASP unit 44, file 'MOsVASP.dat' is empty: expected the header");
  platform::close_unit(mos_unit);
  // The failed read leaves an empty MOsVASP.dat behind.
  EXPECT_TRUE(scratch.dir.exists("MOsVASP.dat"));
  // A negative count in the header.
  scratch.dir.write("MOsVASP.dat", "Spin Polarized: F  Nbands:   -3  Nions:    1\n");
  EXPECT_STOP(rw_mosvasp(mos_unit, "R2", m.cmo, m.occmo, m.epsmo, nbands, nions, spinpol, m.nocc, 9), 2,
              "unit 44, file 'MOsVASP.dat', line 1: negative count of bands or ions in the header: "
              "Nbands -3, Nions 1");
  platform::close_unit(mos_unit);
  // More slots than the tables.
  nbands = 1;
  Mos big(17, 1, 1);
  // The stop names the writer's own array 'oavm', not one of the caller's arrays, which are sized
  // for the 17 slots.
  EXPECT_STOP(rw_mosvasp(mos_unit, "WW", big.cmo, big.occmo, big.epsmo, nbands, nions = 1, spinpol, big.nocc, 17), 2,
              "array 'oavm'");
}

// One spin-polarised MO of one ion: energies ea, eb (hartree), occupations oa, ob, and the s
// coefficients ca, cb (the other slots 0).
struct OneMo {
  // The defaults make the "usual values" case: -0.25 and -0.5 hartree become -6.802849 and
  // -13.605698 eV, and the s percentages are 25.00 and 6.25.
  double ea = -0.25, eb = -0.5, oa = 1.0, ob = 0.5, ca = 0.5, cb = -0.25;
};

// Writes the values as a spin-polarised file of one MO on one ion with 9 slots and returns its 13
// lines: header, MO heading, energies, occupations and nine coefficient lines. It reads from the
// current directory, which is the caller's scratch directory.
std::vector<std::string> write_one(const OneMo& v) {
  Mos m(9, 1, 1);
  m.epsmo(1, 1) = v.ea, m.epsmo(2, 1) = v.eb;
  m.occmo(1, 1) = v.oa, m.occmo(2, 1) = v.ob;
  m.cmo(1, 1, 1) = v.ca, m.cmo(2, 1, 1) = v.cb;
  int nbands = 1, nions = 1;
  bool spinpol = true;
  rw_mosvasp(mos_unit, "WW", m.cmo, m.occmo, m.epsmo, nbands, nions, spinpol, m.nocc, 9);
  std::ifstream in("MOsVASP.dat");
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

// One MO written: its values and records 3, 4 and 5 (energies, occupations, the s line).
struct OneMoCase {
  const char* name;
  OneMo v;
  const char* energies;
  const char* occupations;
  const char* s_line;
};
// The factor the writer applies to energies; the cases divide by it so the written eV figure is
// exact, e.g. -99999.999999 / ev is written as -99999.999999.
constexpr double ev = 27.2113957;

TEST(RwMosvasp, ValuesThatFitKeepTheirFields) {
  // Records 3, 4 and 5 (energies, occupations, the s line) of values at the edges of their fields.
  const std::vector<OneMoCase> cases = {
      {"usual values",
       {},
       R"(               -6.802849      -13.605698)",
       R"(                1.000000        0.500000)",
       R"(  1  s          0.500000       -0.250000    25.00     6.25)"},
      {"widest energies",
       {-99999.999999 / ev, 999999.999999 / ev, 9.999999, -0.5, -3.1622, 3.16},
       R"(           -99999.999999   999999.999999)",
       R"(                9.999999        -.500000)",
       R"(  1  s         -3.162200        3.160000   999.95   998.56)"},
  };
  // In the widest case the energies fill their fields up to the leading blanks and the occupation
  // -0.5 loses its leading zero as -.500000. The percentages 3.1622² × 100 = 999.95 and 3.16² ×
  // 100 = 998.56 sit just below 1000.
  for (const OneMoCase& c : cases) {
    SCOPED_TRACE(c.name);
    InScratch scratch;
    const auto lines = write_one(c.v);
    ASSERT_EQ(lines.size(), 13u);
    EXPECT_EQ(lines[0], "Spin Polarized: T  Nbands:    1  Nions:    1");
    EXPECT_EQ(lines[1], "**************************************** MO    1");
    EXPECT_EQ(lines[2], c.energies);
    EXPECT_EQ(lines[3], c.occupations);
    EXPECT_EQ(lines[4], c.s_line);
  }
}

TEST(RwMosvasp, WideValuesGetWiderFieldsAndReadBack) {
  // Values too wide for the usual fields get as many more columns as they need, a blank still
  // before each, and the reader takes them back. E.g. 3.1623² × 100 = 1000.01, 40² × 100 =
  // 160000.00, and an occupation of 10 moves one column right.
  const std::vector<OneMoCase> cases = {
      {"energy of a million eV",
       {1.0e6 / ev, -2.5e7 / ev},
       R"(           1000000.000000   -25000000.000000)",
       R"(                1.000000        0.500000)",
       R"(  1  s          0.500000       -0.250000    25.00     6.25)"},
      {"occupations of 10 and -1.5",
       {-0.25, -0.5, 10.0, -1.5},
       R"(               -6.802849      -13.605698)",
       R"(                10.000000        -1.500000)",
       R"(  1  s          0.500000       -0.250000    25.00     6.25)"},
      {"percentages of 1000 and more",
       {-0.25, -0.5, 1.0, 0.5, 3.1623, -40.0},
       R"(               -6.802849      -13.605698)",
       R"(                1.000000        0.500000)",
       R"(  1  s          3.162300      -40.000000   1000.01   160000.00)"},
      {"coefficients beyond 13 columns",
       {-0.25, -0.5, 1.0, 0.5, 1.0e7, -1.0e6},
       R"(               -6.802849      -13.605698)",
       R"(                1.000000        0.500000)",
       R"(  1  s     10000000.000000   -1000000.000000   10000000000000000.00   100000000000000.00)"},
  };
  for (const OneMoCase& c : cases) {
    SCOPED_TRACE(c.name);
    InScratch scratch;
    const auto lines = write_one(c.v);
    ASSERT_EQ(lines.size(), 13u);
    EXPECT_EQ(lines[2], c.energies);
    EXPECT_EQ(lines[3], c.occupations);
    EXPECT_EQ(lines[4], c.s_line);

    // Fresh arrays with zero counts: energies must equal ev times the input rounded to six
    // decimals, while occupations and coefficients return exactly.
    Mos r(9, 1, 1);
    int nbands = 0, nions = 0;
    bool spinpol = false;
    rw_mosvasp(mos_unit, "R2", r.cmo, r.occmo, r.epsmo, nbands, nions, spinpol, r.nocc, 9);
    EXPECT_DOUBLE_EQ(r.epsmo(1, 1), std::round(ev * c.v.ea * 1e6) / 1e6);
    EXPECT_DOUBLE_EQ(r.epsmo(2, 1), std::round(ev * c.v.eb * 1e6) / 1e6);
    EXPECT_DOUBLE_EQ(r.occmo(1, 1), c.v.oa);
    EXPECT_DOUBLE_EQ(r.occmo(2, 1), c.v.ob);
    EXPECT_DOUBLE_EQ(r.cmo(1, 1, 1), c.v.ca);
    EXPECT_DOUBLE_EQ(r.cmo(2, 1, 1), c.v.cb);
  }
}

TEST(RwMosvasp, CountsBeyondFourDigitsReadBack) {
  // 10000 bands and 1000 ions do not fit i4 and i3: their fields widen, a blank still before them.
  struct Case {
    const char* name;
    int nbands, nions;
    const char* header;
  };
  const std::vector<Case> cases = {
      {"10000 bands", 10000, 1, "Spin Polarized: F  Nbands: 10000  Nions:    1"},
      {"1000 ions", 1, 1000, "Spin Polarized: F  Nbands:    1  Nions: 1000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InScratch scratch;
    // nbands MOs on nions ions of 9 slots; only the dxy slot of the last ion in the last MO is
    // set, so the last file line carries 0.125 and its percentage 0.125² × 100 = 1.5625.
    Mos w(9, c.nions, c.nbands);
    w.cmo(1, 9 * c.nions, c.nbands) = 0.125;
    int nbands = c.nbands, nions = c.nions;
    bool spinpol = false;
    rw_mosvasp(mos_unit, "WW", w.cmo, w.occmo, w.epsmo, nbands, nions, spinpol, w.nocc, 9);
    const auto lines = lines_of(scratch.dir.read("MOsVASP.dat"));
    EXPECT_EQ(lines[0], c.header);
    // With 1000 ions the ion number takes all leading columns, leaving no blanks before it.
    EXPECT_EQ(lines.back(), c.nions == 1000 ? "1000  dxy        0.125000        1.562500"
                                            : "  1  dxy        0.125000        1.562500");
    if (c.nbands == 10000) {
      // With one ion each MO takes 12 lines (heading, energy, occupation, nine slots), so the
      // heading of MO 10000 is 12 lines from the end.
      EXPECT_EQ(lines[lines.size() - 12], "**************************************** MO 10000");
    }
    Mos r(9, c.nions, c.nbands);
    nbands = 0, nions = 0;
    rw_mosvasp(mos_unit, "R2", r.cmo, r.occmo, r.epsmo, nbands, nions, spinpol, r.nocc, 9);
    EXPECT_EQ(nbands, c.nbands);
    EXPECT_EQ(nions, c.nions);
    EXPECT_EQ(r.cmo(1, 9 * c.nions, c.nbands), 0.125);
  }
}

TEST(RwMosvasp, UnreadableRecordsNameTheLine) {
  const std::string header = "Spin Polarized: F  Nbands:    1  Nions:    1\n";
  const std::string mo =
      "**************************************** MO    1\n               -6.802849\n"
      "                2.000000\n";
  // Nine closed-shell coefficient lines make one complete MO for norb 9 on one ion.
  std::string lines9;
  for (int k = 1; k <= 9; ++k) lines9 += "  1  s          0.500000       25.000000\n";
  struct Case {
    const char* name;
    std::string text;
    int norb;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"asterisks in a coefficient", header + mo + "  1  s          *************   25.000000\n", 9,
       "MOsVASP unit 44, file 'MOsVASP.dat', line 5: expected a coefficient (a number), found '*************' in: "
       "'  1  s          *************   25.000000'"},
      {"spin-polarised record in a closed-shell file", header + mo + "  1  s    0.5    0.5    25.00    25.00\n", 9,
       "line 5: expected a coefficient line of MO 1 (4 fields), found 6 fields in"},
      {"fewer slots than the reader is given", header + mo + lines9, 16,
       "ends after line 13: expected a coefficient line of MO 1"},
      {"more slots than the reader is given",
       "Spin Polarized: F  Nbands:    2  Nions:    1\n" + mo + lines9 + lines9 + mo, 9,
       "line 14: expected the heading of MO 2: '  1  s          0.500000       25.000000'"},
      {"not a header", "Spin Polarised: F  Nbands:    1  Nions:    1\n", 9,
       "line 1: expected the header \"Spin Polarized: <T|F>  Nbands: <n>  Nions: <n>\""},
      {"spin flag", "Spin Polarized: X  Nbands:    1  Nions:    1\n", 9,
       "line 1: expected the spin flag T or F, found 'X' in"},
      {"band count", "Spin Polarized: F  Nbands:  1.5  Nions:    1\n", 9,
       "line 1: expected the number of bands (an integer), found '1.5' in"},
      {"missing occupation", header + "**************************************** MO    1\n               -6.8\n", 9,
       "ends after line 3: expected the occupation record of MO 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InScratch scratch;
    scratch.dir.write("MOsVASP.dat", c.text);
    // Arrays sized for 16 slots and 2 MOs, so the file text rather than the array bounds decides
    // each stop.
    Mos m(16, 1, 2);
    int nbands = 0, nions = 0;
    bool spinpol = false;
    EXPECT_STOP(rw_mosvasp(mos_unit, "R2", m.cmo, m.occmo, m.epsmo, nbands, nions, spinpol, m.nocc, c.norb), 2,
                c.message);
    // Closes the unit after each stop so that the next case can open it.
    platform::close_unit(mos_unit);
  }
}

// Starts with two ions packed at 9 slots each in slots 1 to 18, and -1 above them. Afterwards each
// ion owns a 16-slot block whose first 9 slots hold its old values and whose other 7 are zero;
// e.g. slot 17, the first of ion 2, receives old slot 10 = 100s + 10.
TEST(Faddmosvasp, WidensToSixteenSlots) {
  Array<double, 3> cmo("cmo", 2, 32, 1);
  for (int s = 1; s <= 2; ++s)
    for (int c = 1; c <= 18; ++c) cmo(s, c, 1) = 100 * s + c;
  for (int s = 1; s <= 2; ++s)
    for (int c = 19; c <= 32; ++c) cmo(s, c, 1) = -1;
  faddmosvasp(cmo, 1, 2);
  for (int s = 1; s <= 2; ++s)
    for (int c = 1; c <= 32; ++c) {
      const int ion = (c - 1) / 16, slot = (c - 1) % 16 + 1;
      const double expected = slot <= 9 ? 100 * s + 9 * ion + slot : 0.0;
      EXPECT_EQ(cmo(s, c, 1), expected) << s << " " << c;
    }
  Array<double, 3> one_spin("cmo", 1, 32, 1);
  // A table with only one spin component is refused with a stop naming 'cmo'.
  EXPECT_STOP(faddmosvasp(one_spin, 1, 2), 2, "array 'cmo'");
}

// Ion block k ends up holding the old block ndexs(k): with ndexs = {2, 1}, slot c ≤ 9 takes old
// slot c + 9 and the rest take old slot c - 9, for both spins and both MOs.
TEST(Sortmosvasp, MovesIonBlocks) {
  Array<double, 3> cmo("cmo", 2, 18, 2);
  for (int s = 1; s <= 2; ++s)
    for (int c = 1; c <= 18; ++c)
      for (int m = 1; m <= 2; ++m) cmo(s, c, m) = 1000 * s + 100 * m + c;
  Array<int> ndexs("ndexs", 2);
  ndexs(1) = 2;
  ndexs(2) = 1;
  sortmosvasp(cmo, ndexs, 2, 2, true, 9);
  for (int s = 1; s <= 2; ++s)
    for (int m = 1; m <= 2; ++m)
      for (int c = 1; c <= 18; ++c) EXPECT_EQ(cmo(s, c, m), 1000 * s + 100 * m + (c <= 9 ? c + 9 : c - 9));
  ndexs(2) = 3;
  // An ion index beyond the two blocks stops on the scratch array 'ctmp', even with spinpol false.
  EXPECT_STOP(sortmosvasp(cmo, ndexs, 2, 2, false, 9), 2, "array 'ctmp'");
}

TEST(SpdfCharacter, PercentagesBySlotClass) {
  // Percentages are 100 × c² summed per slot class over both ions, with slot 1 an s, slot 4 a p,
  // slot 5 a d and slot 10 an f in each 16-slot block. So s = 2 × 0.01 × 100 = 2, p = 8, d = 18
  // and f = 32.
  Array<double, 3> cmo("cmo", 2, 32, 1);
  // Ion 1 and ion 2 with 16 slots: s, one p, one d, one f each.
  for (int ion = 0; ion < 2; ++ion) {
    cmo(2, 16 * ion + 1, 1) = 0.1;
    cmo(2, 16 * ion + 4, 1) = 0.2;
    cmo(2, 16 * ion + 5, 1) = 0.3;
    cmo(2, 16 * ion + 10, 1) = 0.4;
  }
  Array<double, 2> e("epsmo", 2, 1), o("occmo", 2, 1);
  Array<double> spdf("spdf", 4);
  spdf_charmovasp(2, 1, cmo, e, o, 2, 1, spdf, 16);
  EXPECT_NEAR(spdf(1), 2.0, 1e-12);
  EXPECT_NEAR(spdf(2), 8.0, 1e-12);
  EXPECT_NEAR(spdf(3), 18.0, 1e-12);
  EXPECT_NEAR(spdf(4), 32.0, 1e-12);
  // With 9 slots per ion, slot 10 is the s of ion 2.
  spdf_charmovasp(2, 1, cmo, e, o, 2, 1, spdf, 9);
  // The s value is then slot 1 (0.1) plus slot 10 (0.4): 1 + 16.
  EXPECT_NEAR(spdf(1), 1.0 + 16.0, 1e-12);
  // With zero ions every class sums to nothing.
  spdf_charmovasp(2, 1, cmo, e, o, 0, 1, spdf, 9);
  for (double v : spdf) EXPECT_EQ(v, 0.0);
}

TEST(SpdfCharacter, TablePerSpin) {
  // The s, p and d columns of MO 5 are 100 × 0.1, 0.2 and 0.7 from slots 1, 2 and 6, the energy
  // -0.25 times the factor prints as -6.80, and the occupation as [1.0]. Spin 1 and spin 2 get the
  // Alpha and Beta headings, spin 3 none.
  Array<double, 3> cmo("cmo", 3, 9, 5);
  Array<double, 2> epsmo("epsmo", 3, 5), occmo("occmo", 3, 5);
  for (int s = 1; s <= 3; ++s) {
    cmo(s, 1, 5) = std::sqrt(0.1);
    cmo(s, 2, 5) = std::sqrt(0.2);
    cmo(s, 6, 5) = std::sqrt(0.7);
    epsmo(s, 5) = -0.25;
    occmo(s, 5) = 1.0;
  }
  const std::string row5 = "   5[1.0]     -6.80     10.   20.   70.    0.\n";
  {
    platform::ConsoleCapture cap;
    spdf_charmosvasp(1, cmo, epsmo, occmo, 1, 5, 9, 27.2113957);
    const std::string out = cap.text();
    EXPECT_EQ(out.substr(0, out.find('\n', out.find('\n') + 1) + 1),
              " Alpha MOs\n  MO[occ]       e        s     p     d     f\n");
    EXPECT_EQ(out.substr(out.size() - row5.size()), row5);
    EXPECT_NE(out.find("   1[0.0]      0.00      0.    0.    0.    0.\n"), std::string::npos);
  }
  {
    platform::ConsoleCapture cap;
    spdf_charmosvasp(2, cmo, epsmo, occmo, 1, 5, 9, 27.2113957);
    EXPECT_EQ(cap.text().substr(0, 10), " Beta MOs\n");
  }
  {
    platform::ConsoleCapture cap;
    spdf_charmosvasp(3, cmo, epsmo, occmo, 1, 5, 9, 27.2113957);
    EXPECT_EQ(cap.text().substr(0, 5), "   1[") << "no heading";
  }
  {
    // Values too wide for the columns of the table get the columns they need.
    cmo(1, 1, 5) = 10.0;
    epsmo(1, 5) = -40.0;
    occmo(1, 5) = 10.0;
    platform::ConsoleCapture cap;
    spdf_charmosvasp(1, cmo, epsmo, occmo, 1, 5, 9, 27.2113957);
    // 10² × 100 = 10000 and -40 × factor = -1088.46 both widen their columns.
    const std::string wide = "   5[10.0]   -1088.46    10000.   20.   70.    0.\n";
    EXPECT_EQ(cap.text().substr(cap.text().size() - wide.size()), wide);
  }
  Array<double, 3> cmo2("cmo", 2, 9, 5);
  Array<double, 2> e2("epsmo", 2, 5), o2("occmo", 2, 5);
  platform::ConsoleCapture cap;
  // cmo2 has two spin components, so asking for the third stops on 'cmo'.
  EXPECT_STOP(spdf_charmosvasp(3, cmo2, e2, o2, 1, 5, 9, 1.0), 2, "array 'cmo'");
}

}  // namespace
