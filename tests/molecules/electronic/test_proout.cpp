/*
 * Tests read_proout by writing made-up PROOUT files into a scratch directory and reading them
 * through unit 43 into coefficient and occupation arrays filled with -7. Each test then checks
 * those arrays, the MOs.tmp and aMOs.tmp scratch files the read produces, and the captured console
 * text. Every value in the generated files comes from real_part, imaginary_part and augmentation,
 * so each expected coefficient can be recomputed from its ion, band and column. proout_text lays
 * out one k-point for 9 or 16 orbitals per ion, and two_kpoint_text lays out two k-points. The
 * tests edit or replace that text to probe rounding, record splitting, verbose echo and the stops
 * on bad counts.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <numeric>
#include <string>
#include <vector>

#include <algorithm>

#include "platform/array.hpp"
#include "platform/text.hpp"
#include "platform/units.hpp"
#include "support/process.hpp"
#include "support/stops.hpp"
#include "toolbox/molecules/electronic/orbitals.hpp"
#include "toolbox/molecules/electronic/proout.hpp"

namespace {

using platform::Array;
using toolbox_molecules::oamv;
using toolbox_molecules::read_proout;

// This unit also appears in every stop message checked below, as 'PROOUT unit 43'.
constexpr int proout_unit = 43;

// Fixture given the PROOUT unit and units 7 and 8; the loops below build a fresh one for each
// case.
struct InScratch : test_support::InScratchDir {
  InScratch() : InScratchDir({proout_unit, 7, 8}) {}
};

// Real part, imaginary part and augmentation of ion n (over all types), band b, VASP column m.
double real_part(int n, int b, int m) { return 0.1 * n + 0.01 * b + 0.0001 * m; }
// Example: real_part(1, 1, 1) = 0.1 + 0.01 + 0.0001 = 0.1101, so the imaginary part is -0.1101;
// the scratch lines show them as 0.110100 and -0.110100.
double imaginary_part(int n, int b, int m) { return -real_part(n, b, m); }
// Kept far below the real parts so that a sum still shows both: augmentation(1, 1, 1) = 0.00001 +
// 0.000002 + 0.000001 = 0.000013.
double augmentation(int n, int b, int m) { return 0.00001 * m + 0.000002 * n + 0.000001 * b; }

std::string number(double v) {
  char buf[32];
  // The leading blank separates the values of a record; 0.1101 becomes " 0.1101000", the exact
  // text the rounding test searches for.
  std::snprintf(buf, sizeof buf, " %.7f", v);
  return buf;
}

// Values written 9 to a record (an empty record for none).
void records_of(std::string& t, const std::vector<double>& values) {
  if (values.empty()) t += "\n";
  for (std::size_t k = 0; k < values.size(); ++k) {
    t += number(values[k]);
    // A record ends after every ninth value and after the last one, so 20 values give records of
    // 9, 9 and 2.
    if (k % 9 == 8 || k + 1 == values.size()) t += "\n";
  }
}

// A PROOUT file of one k-point: counts, types, occupations, coefficient part (per type, ion,
// band: 2 records of 9 values, 2 more of 9 and 5 for f orbitals), one skipped record, then the
// augmentation part (per band: 9 values per ion, or the 16 values of every ion 9 to a record).
std::string proout_text(const std::vector<int>& types, int nbands, int norb) {
  // Ion numbers run on across types, so {1, 1} gives 2 ions, and real_part never sees an ion's
  // type.
  const int nall = std::accumulate(types.begin(), types.end(), 0);
  char buf[200];
  std::string t = "PROOUT\n";
  std::snprintf(buf, sizeof buf, "# of k-points:%5d         # of bands:%4d         # of ions:%4d\n", 1, nbands,
                nall);
  t += buf;
  // Type line: the number of types, then 99, then the ions of each type, e.g. " 1 99 2" for {2}.
  t += " " + std::to_string(types.size()) + " 99";
  for (int n : types) t += " " + std::to_string(n);
  t += "\n";
  std::vector<double> occ;
  for (int b = 1; b <= nbands; ++b) occ.push_back(0.01 * b);
  // Occupations are 0.01*b; the min clips the last record, so 20 bands give records of 9, 9 and 2.
  for (int r = 0; r * 9 < nbands; ++r)
    records_of(t, std::vector<double>(occ.begin() + 9 * r, occ.begin() + std::min(nbands, 9 * r + 9)));
  for (int n = 1; n <= nall; ++n) {
    for (int b = 1; b <= nbands; ++b) {
      std::vector<double> pairs;
      for (int m = 1; m <= 16; ++m) {
        pairs.push_back(real_part(n, b, m));
        pairs.push_back(imaginary_part(n, b, m));
      }
      // Real and imaginary parts alternate, so the first 18 values are the pairs for columns 1 to
      // 9.
      records_of(t, std::vector<double>(pairs.begin(), pairs.begin() + 9));
      records_of(t, std::vector<double>(pairs.begin() + 9, pairs.begin() + 18));
      // Only with 16 orbitals: the remaining 14 values (columns 10 to 16) go out as a record of 9
      // and one of 5.
      if (norb == 16) {
        records_of(t, std::vector<double>(pairs.begin() + 18, pairs.begin() + 27));
        records_of(t, std::vector<double>(pairs.begin() + 27, pairs.end()));
      }
    }
  }
  t += " augmentation part\n";
  for (int b = 1; b <= nbands; ++b) {
    std::vector<double> block;
    for (int n = 1; n <= nall; ++n)
      for (int m = 1; m <= norb; ++m) block.push_back(augmentation(n, b, m));
    // With 9 orbitals, each ion's block fills exactly one record, so each band gets nall records.
    if (norb == 9) {
      for (int n = 0; n < nall; ++n)
        records_of(t, std::vector<double>(block.begin() + 9 * n, block.begin() + 9 * n + 9));
    } else {
      // With 16 orbitals, a band's values run on across ions: 2 ions give 32 values, full = 3
      // records of 9 and a last one of 5.
      const int full = 16 * nall / 9;
      for (int r = 0; r < full; ++r)
        records_of(t, std::vector<double>(block.begin() + 9 * r, block.begin() + 9 * r + 9));
      // When 16*nall is a multiple of 9 (nall = 9), this remainder is empty and records_of writes
      // an empty line.
      records_of(t, std::vector<double>(block.begin() + 9 * full, block.end()));
    }
  }
  return t;
}

// The first index is the spin that read_proout fills from its third argument; each ion owns norb
// consecutive slots.
struct Orbitals {
  Array<double, 3> cmo;
  Array<double, 2> occmo;
  Orbitals(int norb, int nions, int nbands) : cmo("cmo", 2, norb * nions, nbands), occmo("occmo", 2, nbands) {
    // -7 marks every entry as unwritten, so tests can show which spin and which slots the read
    // left alone.
    cmo.fill(-7);
    occmo.fill(-7);
  }
};

int count_lines(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

TEST(ReadProout, TwoIonsNineSlotsThreeBands) {
  InScratch scratch;
  std::string text = proout_text({2}, 3, 9);
  // 1 title + 1 counts + 1 types + 1 occupation record + 2 ions * 3 bands * 2 coefficient records
  // + 1 separator + 3 bands * 2 ions augmentation records = 23.
  ASSERT_EQ(count_lines(text), 23);
  // Text past the last record the layout accounts for.
  text += "never read\n";
  scratch.dir.write("PROOUT.1", text);
  Orbitals o(9, 2, 3);
  int nkpts = 0, nbands = 0, nions = 0;
  platform::ConsoleCapture cap;
  // Trailing blanks in the name are dropped, as the printed PROOUT.1 shows; the third argument 1
  // picks both the file suffix and spin 1, and the last argument is norb.
  read_proout("PROOUT  ", proout_unit, 1, o.cmo, o.occmo, 0, nkpts, nbands, nions, false, 9);
  // The second line echoes the counts read: 1 k-point, 3 bands, 2 ions.
  EXPECT_EQ(cap.text(),
            " **** Reading PROOUT.1\n"
            "           1           3           2\n"
            " ... Real and Imaginary part have been read\n"
            " ... Augmentation part has been read\n");
  EXPECT_EQ(nkpts, 1);
  EXPECT_EQ(nbands, 3);
  EXPECT_EQ(nions, 2);
  // Each slot holds the real part plus the augmentation for the same ion, band and column; the
  // imaginary part never enters, and ion n starts at slot 9*(n-1).
  for (int b = 1; b <= 3; ++b) {
    EXPECT_DOUBLE_EQ(o.occmo(1, b), 0.01 * b);
    EXPECT_EQ(o.occmo(2, b), -7) << "the other spin is not touched";
    for (int n = 1; n <= 2; ++n)
      for (int m = 1; m <= 9; ++m)
        EXPECT_NEAR(o.cmo(1, 9 * (n - 1) + oamv(m), b), real_part(n, b, m) + augmentation(n, b, m), 1e-12);
  }
  EXPECT_EQ(o.cmo(2, 1, 1), -7);

  const std::string mos = scratch.dir.read("MOs.tmp");
  const std::string amos = scratch.dir.read("aMOs.tmp");
  // One header plus one line per ion, band and column: 2 * 3 * 9 = 54.
  EXPECT_EQ(count_lines(mos), 55);
  EXPECT_EQ(count_lines(amos), 55);
  // The first two lines: the header, then ion 1, band 1, column 1 with both parts at six decimals.
  EXPECT_EQ(mos.substr(0, mos.find('\n', mos.find('\n') + 1) + 1),
            "        typion kpoint nions/type nat nMOs typOA   realpart        impart\n"
            "       1 .     1    1     1         1    1    1 . s         0.110100      -0.110100\n");
  // Last line of the coefficients: ion 2, band 3, column 9; of the augmentation the same.
  EXPECT_NE(mos.find("      54 .     1    1     2         2    3    9 . dx2       0.230900      -0.230900\n"),
            std::string::npos);
  EXPECT_EQ(amos.substr(0, amos.find('\n', amos.find('\n') + 1) + 1),
            "        typion kpoint nions/type nat nMOs typOA     realpart\n"
            "       1 .     1    1     1         1    1    1 . s         0.000013\n");
}

TEST(ReadProout, ValuesPassThroughSixDecimals) {
  // 0.1234564 and 0.0000004 come back as 0.123456 + 0.000000; imaginary parts change nothing.
  InScratch scratch;
  std::string text = proout_text({1}, 1, 9);
  const std::string first_real = number(real_part(1, 1, 1));
  // Only the first match is replaced: the real part of ion 1, band 1, column 1.
  text.replace(text.find(first_real), first_real.size(), " 0.1234564");
  const std::string first_aug = number(augmentation(1, 1, 1));
  // rfind lands in the augmentation part, which comes last in the file.
  text.replace(text.rfind(first_aug), first_aug.size(), " 0.0000004");
  scratch.dir.write("PROOUT.2", text);
  Orbitals o(9, 1, 1);
  int nkpts = 0, nbands = 0, nions = 0;
  platform::ConsoleCapture cap;
  read_proout("PROOUT", proout_unit, 2, o.cmo, o.occmo, 0, nkpts, nbands, nions, false, 9);
  // Adding first gives 0.1234568, which would round to 0.123457; each part is cut to six decimals
  // before the sum, giving 0.123456.
  EXPECT_DOUBLE_EQ(o.cmo(2, 1, 1), 0.123456);
  EXPECT_EQ(o.cmo(1, 1, 1), -7);
}

TEST(ReadProout, TwoTypesAndFOrbitals) {
  // Two types of one ion each: the second ion's values go to slots 17..32.
  InScratch scratch;
  // 2 ions, 2 bands, 16 columns: four coefficient records per ion and band, and each band's 32
  // augmentations in records of 9, 9, 9 and 5.
  scratch.dir.write("PROOUT.1", proout_text({1, 1}, 2, 16));
  Orbitals o(16, 2, 2);
  int nkpts = 0, nbands = 0, nions = 0;
  platform::ConsoleCapture cap;
  read_proout("PROOUT", proout_unit, 1, o.cmo, o.occmo, 0, nkpts, nbands, nions, false, 16);
  for (int b = 1; b <= 2; ++b)
    for (int n = 1; n <= 2; ++n)
      for (int m = 1; m <= 16; ++m)
        EXPECT_NEAR(o.cmo(1, 16 * (n - 1) + oamv(m), b), real_part(n, b, m) + augmentation(n, b, m), 1e-12)
            << n << " " << b << " " << m;
  const std::string amos = scratch.dir.read("aMOs.tmp");
  EXPECT_NE(amos.find("      17 .     2    1     1         2    1    1 . s  "), std::string::npos)
      << "ion 2 is the first of type 2";
}

TEST(ReadProout, OccupationRecords) {
  // 18 bands: two full records; 20 bands: a third record of 2 values.
  for (int nb : {18, 20}) {
    InScratch scratch;
    scratch.dir.write("PROOUT.1", proout_text({1}, nb, 9));
    Orbitals o(9, 1, nb);
    int nkpts = 0, nbands = 0, nions = 0;
    platform::ConsoleCapture cap;
    read_proout("PROOUT", proout_unit, 1, o.cmo, o.occmo, 0, nkpts, nbands, nions, false, 9);
    EXPECT_DOUBLE_EQ(o.occmo(1, nb), 0.01 * nb);
    // Slot 9 is expected to hold column 5; this shows the last band was found after the longer
    // occupation block.
    EXPECT_NEAR(o.cmo(1, 9, nb), real_part(1, nb, 5) + augmentation(1, nb, 5), 1e-12);
  }
}

TEST(ReadProout, VerboseEchoesTheScratchLines) {
  InScratch scratch;
  scratch.dir.write("PROOUT.1", proout_text({1}, 1, 9));
  Orbitals o(9, 1, 1);
  int nkpts = 0, nbands = 0, nions = 0;
  platform::ConsoleCapture cap;
  read_proout("PROOUT", proout_unit, 1, o.cmo, o.occmo, 0, nkpts, nbands, nions, true, 9);
  const std::string out = cap.text();
  // With verbose on, the console carries all of MOs.tmp, then 80 dashes, a heading and all of
  // aMOs.tmp.
  EXPECT_NE(out.find(scratch.dir.read("MOs.tmp")), std::string::npos);
  EXPECT_NE(out.find(std::string(80, '-') + "\n Augmentation part\n" + scratch.dir.read("aMOs.tmp")),
            std::string::npos);
}

TEST(ReadProout, Failures) {
  InScratch scratch;
  Orbitals o(9, 1, 1);
  int nkpts = 0, nbands = 0, nions = 0;
  platform::ConsoleCapture cap;
  // No PROOUT.1 exists yet, so the stop uses exit_after_message and prints the name padded to 256
  // characters.
  EXPECT_STOP(read_proout("PROOUT", proout_unit, 1, o.cmo, o.occmo, 0, nkpts, nbands, nions, false, 9),
              platform::exit_after_message, "");
  EXPECT_EQ(cap.text(), " " + platform::fixed("PROOUT.1", 256) + " does not exist. EXIT\n");

  // More bands than occmo holds.
  scratch.dir.write("PROOUT.1", proout_text({1}, 2, 9));
  // Two bands against an occmo sized for one, so the stop names that array.
  EXPECT_STOP(read_proout("PROOUT", proout_unit, 1, o.cmo, o.occmo, 0, nkpts, nbands, nions, false, 9), 2,
              "array 'occmo'");
  // Unit 43 is closed after the stopped read, before the next case reads through it again.
  platform::close_unit(proout_unit);

  // More than 1000 types.
  scratch.dir.write("PROOUT.1",
                    "PROOUT\n# of k-points:    1         # of bands:   1         # of ions:   1\n"
                    " 1001 0 1\n");
  EXPECT_STOP(read_proout("PROOUT", proout_unit, 1, o.cmo, o.occmo, 0, nkpts, nbands, nions, false, 9), 2,
              "array 'nionsptype'");
}

// Two k-points, whose real parts differ by 1 and augmentations by 0.01: the coefficients are
// those of the last k-point, its real part plus its own augmentation.
std::string two_kpoint_text() {
  std::string t = "PROOUT\n# of k-points:    2         # of bands:   1         # of ions:   1\n";
  // Both type lines and occupation records come first, then both coefficient blocks, then both
  // augmentation blocks.
  for (int j = 1; j <= 2; ++j) t += " 1 1 1\n 1.0\n";
  for (int j = 1; j <= 2; ++j) {
    std::vector<double> pairs;
    for (int m = 1; m <= 9; ++m) {
      // The second k-point's real parts are 1 higher, e.g. 1.1101 for column 1; the imaginary
      // parts, all 0.5, never reach cmo.
      pairs.push_back(real_part(1, 1, m) + (j - 1));
      pairs.push_back(0.5);
    }
    records_of(t, std::vector<double>(pairs.begin(), pairs.begin() + 9));
    records_of(t, std::vector<double>(pairs.begin() + 9, pairs.end()));
  }
  t += " augmentation part\n";
  for (int j = 1; j <= 2; ++j) {
    std::vector<double> values;
    // Second k-point augmentations are 0.01 higher, and 9 values make a single record.
    for (int m = 1; m <= 9; ++m) values.push_back(augmentation(1, 1, m) + 0.01 * (j - 1));
    records_of(t, values);
  }
  return t;
}

TEST(ReadProout, SeveralKpointsGiveTheLastOne) {
  InScratch scratch;
  scratch.dir.write("PROOUT.1", two_kpoint_text());
  Orbitals o(9, 1, 1);
  int nkpts = 0, nbands = 0, nions = 0;
  platform::ConsoleCapture cap;
  read_proout("PROOUT", proout_unit, 1, o.cmo, o.occmo, 0, nkpts, nbands, nions, false, 9);
  EXPECT_EQ(nkpts, 2);
  // For column 1: (0.1101 + 1) + (0.000013 + 0.01) = 1.120113.
  for (int m = 1; m <= 9; ++m)
    EXPECT_NEAR(o.cmo(1, oamv(m), 1), real_part(1, 1, m) + 1 + augmentation(1, 1, m) + 0.01, 1e-12) << m;
  // The first k-point's line, with 0.110100, stays in MOs.tmp.
  EXPECT_NE(scratch.dir.read("MOs.tmp").find(" .     1    1     1         1    1    1 . s         0.110100"),
            std::string::npos)
      << "the scratch file still holds every k-point";
}

// Counts that cannot be right stop at once, naming the file and the line, before anything is
// created for them.
TEST(ReadProout, CountsTheFileCannotHold) {
  // 7 bytes of title plus 67 of counts line give the 74 in the messages; adding " 1 0 2000000000\n
  // 1.0\n" gives 95.
  const std::string counts_1_1_1 = "PROOUT\n# of k-points:    1         # of bands:   1         # of ions:   1\n";
  struct Case {
    std::string text;
    std::string message;
  };
  // The sum over types is reported in full even past the int range (3 * 2000000000 = 6000000000),
  // and 2147483647 bands stop even with 0 k-points.
  const Case cases[] = {
      {"PROOUT\n# of k-points:   -1         # of bands:   1         # of ions:   1\n", "line 2: negative count"},
      {"PROOUT\n# of k-points:    1         # of bands:  -5         # of ions:   1\n", "line 2: negative count"},
      {"PROOUT\n# of k-points:99999         # of bands:9999         # of ions:   1\n",
       "line 2: the counts line asks for 99999 k-points of 9999 bands, more records than the file of 74 bytes "
       "holds"},
      {counts_1_1_1 + " -3 0 1\n 1.0\n", "line 3: negative number of ion types -3"},
      {counts_1_1_1 + " 2 0 1 -1\n 1.0\n", "line 3: negative number of ions -1 of type 2"},
      {counts_1_1_1 + " 1 0 2000000000\n 1.0\n",
       "line 3: the type line gives 2000000000 ions, more than the file of 95 bytes can describe"},
      {"PROOUT\n# of k-points:    1         # of bands:   9         # of ions:   1\n 1 0 60\n 1 1 1 1 1 1 1 1 1\n",
       "line 3: the type line gives 60 ions, which with 1 k-points and 9 bands need more records than the file of "
       "101 "
       "bytes holds"},
      {counts_1_1_1 + " 3 0 2000000000 2000000000 2000000000\n 1.0\n",
       "line 3: the type line gives 6000000000 ions"},
      {"PROOUT\n# of k-points:    1         # of bands:   0         # of ions:   1\n 1 0 765604296\n",
       "line 3: the type line gives 765604296 ions, more than the file of"},
      {"PROOUT\n# of k-points:    0         # of bands:2147483647 # of ions:   1\n 1 99 1\n",
       "line 2: the counts line asks for 2147483647 bands, more than the file of 80 bytes can describe"},
  };
  // Every case must stop with code 2 and the unit and file prefix ahead of its message.
  for (const Case& c : cases) {
    InScratch scratch;
    scratch.dir.write("PROOUT.1", c.text);
    Orbitals o(9, 1, 1);
    int nkpts = 0, nbands = 0, nions = 0;
    platform::ConsoleCapture cap;
    EXPECT_STOP(read_proout("PROOUT", proout_unit, 1, o.cmo, o.occmo, 0, nkpts, nbands, nions, false, 9), 2,
                "PROOUT unit 43, file 'PROOUT.1', " + c.message);
  }
  InScratch scratch;
  scratch.dir.write("PROOUT.1", two_kpoint_text());
  Orbitals o(9, 1, 1);
  int nkpts = 0, nbands = 0, nions = 0;
  platform::ConsoleCapture cap;
  // The file is valid for 9 orbitals, yet a norb of 12 still stops the read.
  EXPECT_STOP(read_proout("PROOUT", proout_unit, 1, o.cmo, o.occmo, 0, nkpts, nbands, nions, false, 12), 2,
              "norb is 12; it must be 9 or 16");
}

}  // namespace
