/*
 * Exercises read_eigenval, which opens the named EIGENVAL file on a given unit, prints a reading
 * notice, passes the header and k-point line, and stores the first k-point's band energies in
 * hartree into e(spin, band), setting nbands. Each test gets a scratch directory from InScratch,
 * writes a file there, calls the reader and checks nbands, e, the captured console text, or the
 * stop code and message. The reader leaves the unit open just past the last band it read. Later
 * records can therefore be read from the same unit, and a test that reuses the unit closes it
 * first.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/array.hpp"
#include "platform/io.hpp"
#include "platform/text.hpp"
#include "platform/units.hpp"
#include "support/process.hpp"
#include "support/stops.hpp"
#include "toolbox/molecules/electronic/eigenval.hpp"
#include "support/samples.hpp"

namespace {

using platform::Array;
using toolbox_molecules::read_eigenval;

// Unit number used for every reader call, handed to InScratch and read again by next_record to see
// where the reader left the file.
constexpr int eigenval_unit = 42;

struct InScratch : test_support::InScratchDir {
  // Passes the EIGENVAL unit to InScratchDir; each test builds one of these before writing files
  // or opening the unit.
  InScratch() : InScratchDir({eigenval_unit}) {}
};

// Five header records, the counts, a blank line and the k-point line, then the bands.
const std::string header =
    "    1    1    1    2\n"
    "  0.1482975E+02  0.2757716E-09  0.2757716E-09  0.2757716E-09  0.5000000E-15\n"
    "  1.000000000000000E-004\n"
    "  CAR \n"
    " unknown system                          \n";

// platform::fixed gives the name in 40 columns, the width the tests use for names that fit; long
// names are passed as they are.
std::string name40(const std::string& name) { return platform::fixed(name, 40); }

// The record the unit stands at, read with (a) into 80 columns.
std::string next_record(int unit) {
  // The 80 blanks give read_fmt a line of full width. The trim must keep leading blanks, since the
  // second record is expected back as ' after the bands'.
  std::string line(80, ' ');
  platform::read_fmt(unit, "(a80)", line);
  return std::string(platform::trim(line));
}

// Worked numbers: 27.2113957 eV is 1.0 hartree, -54.4227914 is -2.0 and 13.60569785 is 0.5. Each
// band record holds its index, then the spin 1 and spin 2 energies, which land in rows 1 and 2 of
// e.
TEST(ReadEigenval, SpinPolarisedEnergiesInHartree) {
  InScratch scratch;
  // The counts line declares 2 bands as its third integer; a blank record and the k-point line
  // come before the bands.
  scratch.dir.write("EIGENVAL", header +
                                    "   10    1    2\n \n  0.0  0.0  0.0  1.0\n"
                                    "   1   27.2113957  -54.4227914\n"
                                    "   2    0.0         13.60569785\n"
                                    " \n after the bands\n");
  Array<double, 2> e("e", 2, 2);
  int nbands = 0;
  platform::ConsoleCapture cap;
  read_eigenval(name40("EIGENVAL"), eigenval_unit, true, nbands, e);
  EXPECT_EQ(cap.text(), " **** Reading EIGENVAL\n");
  EXPECT_EQ(nbands, 2);
  EXPECT_DOUBLE_EQ(e(1, 1), 1.0);
  EXPECT_DOUBLE_EQ(e(2, 1), -2.0);
  EXPECT_DOUBLE_EQ(e(1, 2), 0.0);
  EXPECT_DOUBLE_EQ(e(2, 2), 0.5);
  // The unit stays open just after the last band record.
  ASSERT_TRUE(platform::unit_is_open(eigenval_unit));
  // The blank record after the bands comes back as an empty string once trimmed.
  EXPECT_EQ(next_record(eigenval_unit), "");
  EXPECT_EQ(next_record(eigenval_unit), " after the bands");
}

// With zero bands declared the reader stops after the k-point line, so e keeps its 42 and the unit
// stands at the band record left unread.
TEST(ReadEigenval, NoBandsReadsNothingAfterTheKpointLine) {
  InScratch scratch;
  scratch.dir.write("EIGENVAL", header + "   10    1    0\n \n  0.0  0.0  0.0  1.0\n   1   -5.0\n");
  Array<double, 2> e("e", 1, 1);
  e(1, 1) = 42;
  int nbands = -1;
  platform::ConsoleCapture cap;
  read_eigenval(name40("EIGENVAL"), eigenval_unit, false, nbands, e);
  EXPECT_EQ(nbands, 0);
  EXPECT_EQ(e(1, 1), 42);
  EXPECT_EQ(next_record(eigenval_unit), "   1   -5.0");
}

TEST(ReadEigenval, Failures) {
  InScratch scratch;
  Array<double, 2> e("e", 1, 1);
  int nbands = 0;
  platform::ConsoleCapture cap;
  // A name of blanks stops with code 2 and a message naming feigenval.
  EXPECT_STOP(read_eigenval(std::string(39, ' '), eigenval_unit, false, nbands, e), 2, "feigenval");
  // More bands than e holds.
  scratch.dir.write("EIGENVAL", header + "   10    1    2\n \n  0.0  0.0  0.0  1.0\n   1   1.0\n   2   2.0\n");
  // e has room for one band while the file declares two, so the reader stops naming array 'e'.
  EXPECT_STOP(read_eigenval(name40("EIGENVAL"), eigenval_unit, false, nbands, e), 2, "array 'e'");
}

// The whole name is the file's: a long name is not cut to an existing shorter one, and a missing
// file is named with all its characters.
TEST(ReadEigenval, LongNamesAreTakenWhole) {
  InScratch scratch;
  scratch.dir.write("EIGENVAL", header + "   10    1    1\n \n  0.0  0.0  0.0  1.0\n   1   27.2113957\n");
  const std::string long_name = "a_folder_name_that_runs_long/EIGENVAL.old";  // 41 characters
  std::filesystem::create_directory("a_folder_name_that_runs_long");
  scratch.dir.write(long_name, header + "   10    1    1\n \n  0.0  0.0  0.0  1.0\n   1   54.4227914\n");
  Array<double, 2> e("e", 1, 1);
  int nbands = 0;
  platform::ConsoleCapture cap;
  // The long-named file holds 54.4227914 eV, giving 2.0 hartree, while EIGENVAL holds 27.2113957
  // eV, giving 1.0, so the value shows which file was read.
  read_eigenval(long_name, eigenval_unit, false, nbands, e);
  EXPECT_DOUBLE_EQ(e(1, 1), 2.0) << "the file of the whole name is read";
  // The reader left the unit open, so it is closed before the next call opens it again.
  platform::close_unit(eigenval_unit);
  const std::string missing = name40("EIGENVAL") + "_missing";
  // The missing name is 48 characters long; the expected console text repeats it in full after the
  // reading notice.
  EXPECT_STOP(read_eigenval(missing, eigenval_unit, false, nbands, e), platform::exit_after_message, "");
  EXPECT_EQ(cap.text(), " **** Reading EIGENVAL\n " + missing + " does not exist. EXIT\n");
}

// Records that are not what the layout holds at their place stop, naming the file and the line.
TEST(ReadEigenval, BadRecordsStopWithTheLine) {
  struct Case {
    std::string text;
    bool spinpol;
    std::string message;
  };
  // Replaces the first header record with one whose fourth integer, ISPIN, is 1, and keeps the
  // other four records.
  const std::string one_spin = "    1    1    1    1\n" + header.substr(header.find('\n') + 1);
  const Case cases[] = {
      {one_spin + "   10    1    1\n \n  0.0  0.0  0.0  1.0\n   1   -5.0\n", true,
       "line 1: two spin components asked for, but the file's ISPIN (fourth integer) is 1: '    1    1    1    1'"},
      {header + "   10    1   -4\n \n  0.0  0.0  0.0  1.0\n", false, "line 6: negative number of bands"},
      {header + "   10    1    2\n \n  0.0  0.0  0.0  1.0\n   1   -5.0\n", false,
       "ends after line 9: expected the record of band 2"},
      {header + "   10    1    2\n \n  0.0  0.0  0.0  1.0\n   1   -5.0\n   3   -4.0\n", false,
       "line 10: expected the record of band 2: '   3   -4.0'"},
      {header + "   10    1    1\n \n  0.0  0.0  0.0  1.0\n   1   -5.0\n", true,
       "line 9: expected the second spin's band energy (a number), found '' in: '   1   -5.0'"},
      {header + "   10    1    1\n \n  0.0  0.0  0.0  1.0\n   1   *******\n", false,
       "line 9: expected the band energy (a number), found '*******'"},
      {"", false, "EIGENVAL unit 42, file 'EIGENVAL' is empty: expected"},
  };
  for (const Case& c : cases) {
    InScratch scratch;
    scratch.dir.write("EIGENVAL", c.text);
    // Two spin rows and four bands fit every case, so only the bad record can cause the stop.
    Array<double, 2> e("e", 2, 4);
    int nbands = 0;
    platform::ConsoleCapture cap;
    EXPECT_STOP(read_eigenval(name40("EIGENVAL"), eigenval_unit, c.spinpol, nbands, e), 2, c.message);
  }
}

// Real files: band lines with and without an occupation column.
TEST(ReadEigenvalSamples, FirstKpointOfEachFile) {
  SKIP_WITHOUT_SAMPLES();
  struct Case {
    const char* file;
    int nbands;
    double first_ev, last_ev;
  };
  for (const Case& c : {Case{"/EIGENVAL.Pd_vasp5212", 9, -2.067605, 27.166515},
                        Case{"/EIGENVAL.Sb2Te3_vasp544", 128, -12.321942, 5.265610}}) {
    InScratch scratch;
    const std::string path = test_support::sample(c.file);
    // The sample path can be longer than 40 columns, so a short symlink named EIGENVAL points to
    // it.
    std::filesystem::create_symlink(path, "EIGENVAL");  // a name that fits in 40 columns
    // 128 bands, the larger sample's count, fit in one spin row.
    Array<double, 2> e("e", 1, 128);
    int nbands = 0;
    platform::ConsoleCapture cap;
    read_eigenval(name40("EIGENVAL"), eigenval_unit, false, nbands, e);
    EXPECT_EQ(nbands, c.nbands) << c.file;
    // Dividing the listed eV values by 27.2113957 gives the hartree values the reader stores.
    EXPECT_DOUBLE_EQ(e(1, 1), c.first_ev / 27.2113957) << c.file;
    EXPECT_DOUBLE_EQ(e(1, nbands), c.last_ev / 27.2113957) << c.file;
  }
}

}  // namespace
