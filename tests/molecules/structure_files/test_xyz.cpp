/*
 * Tests the XYZ routines of toolbox_molecules against temporary files and sample files. writexyz
 * and writexyz2 write a count line, a title and one fixed-format line per atom. readxyz fills
 * arrays the caller has sized, readxyza creates them, and scalexyz multiplies the coordinates.
 * Each test reaches its file through the single unit 21 held by OpenUnit, and failures are checked
 * with EXPECT_STOP by exit code 2 and a fragment of the message.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/array.hpp"
#include "platform/text.hpp"
#include "platform/units.hpp"
#include "support/process.hpp"
#include "support/stops.hpp"
#include "toolbox/molecules/structure_files/xyz.hpp"
#include "support/samples.hpp"

namespace {

using platform::Array;
using platform::FileStatus;
using toolbox_molecules::readxyz;
using toolbox_molecules::readxyza;
using toolbox_molecules::writexyz;
using toolbox_molecules::writexyz2;

// Every test shares this one unit number, so a file must be closed before the unit is opened
// again; the scoped blocks below end the writer's OpenUnit before the reader's starts.
constexpr int xyz_unit = 21;

std::string temp_path(const std::string& name) { return test_support::unique_temp_path("xyz_" + name); }

// Binary mode writes each "\n" as one byte, so the byte counts and line layouts the readers see
// are exactly the text given.
void put_file(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// A unit open for the life of the object, closed even when a stop leaves the test early.
struct OpenUnit {
  int unit;
  OpenUnit(int u, const std::string& path, FileStatus status) : unit(u) { platform::open_unit(u, path, status); }
  ~OpenUnit() { platform::close_unit(unit); }
};

// A small molecule: carbon monoxide.
struct Frame {
  // Symbols are padded to the four characters the routines require; a five-character symbol stops
  // the writer, as WriteXyz.Failures shows. Components left unset stay 0, as the expected lines
  // show.
  Array<std::string> s{"sloc", 2};
  Array<double> x{"xloc", 2}, y{"yloc", 2}, z{"zloc", 2};
  Frame() {
    s(1) = "C   ";
    s(2) = "O   ";
    x(1) = 1.5;
    y(1) = -0.25;
    x(2) = 0.0;
    z(2) = 1.128;
  }
};

TEST(WriteXyz, FrameLayout) {
  const std::string path = temp_path("write.xyz");
  Frame f;
  const std::string title = platform::fixed("two atoms", 80);
  {
    OpenUnit u(xyz_unit, path, FileStatus::unknown);
    // The expected size is 13 bytes for the count, right-aligned in 12 columns plus a newline,
    // then 81 for the 80-byte title, then 65 for each atom line. Each atom line is a 4-byte symbol
    // followed by three 20-wide fields with ten decimals.
    writexyz(xyz_unit, 2, title, f.s, f.x, f.y, f.z);
    // Flushed: the frame is on disk before the unit closes.
    EXPECT_EQ(test_support::read_file(path).size(), 13u + 81u + 2 * 65u);
  }
  const std::string expected =
      "           2\n"
      "two atoms                                                                       \n"
      "C           1.5000000000       -0.2500000000        0.0000000000\n"
      "O           0.0000000000        0.0000000000        1.1280000000\n";
  EXPECT_EQ(test_support::read_file(path), expected);
}

TEST(WriteXyz, TitleCutTo80OrWrittenWhole) {
  const std::string path = temp_path("titles.xyz");
  Frame f;
  // The title is 86 bytes: 80 letters and then a tail with blanks.
  const std::string long_title = std::string(80, 'a') + "tail  ";
  {
    OpenUnit u(xyz_unit, path, FileStatus::unknown);
    // With a count of 0, no atom lines follow the title. writexyz keeps only the first 80 bytes of
    // the title, while writexyz2 writes all 86, trailing blanks included.
    writexyz(xyz_unit, 0, long_title, f.s, f.x, f.y, f.z);
    writexyz2(xyz_unit, 0, long_title, f.s, f.x, f.y, f.z);
  }
  EXPECT_EQ(test_support::read_file(path),
            "           0\n" + std::string(80, 'a') + "\n           0\n" + long_title + "\n");
}

// The title line is 80 bytes of whole UTF-8 characters: "é" across the cut gives way to a blank,
// and readxyz reads the 79 letters back.
TEST(WriteXyz, TitleCutAtACharacterBoundary) {
  const std::string path = temp_path("utf8title.xyz");
  Frame f;
  // The title is 84 bytes: 79 letters, then the 2-byte "é", a "t" and another "é". Byte 80 falls
  // inside the first "é", so only 79 letters fit and a blank fills the 80th column.
  const std::string title = std::string(79, 'a') + "\xC3\xA9t\xC3\xA9";
  {
    OpenUnit u(xyz_unit, path, FileStatus::unknown);
    writexyz(xyz_unit, 2, title, f.s, f.x, f.y, f.z);
  }
  const std::string expected = std::string(R"(           2
aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa 
C           1.5000000000       -0.2500000000        0.0000000000
O           0.0000000000        0.0000000000        1.1280000000
)");
  EXPECT_EQ(test_support::read_file(path), expected);

  Array<std::string> s("s", 2);
  s.fill("    ");
  Array<double> x("x", 2), y("y", 2), z("z", 2);
  std::string back(80, '#');
  int nat = 0;
  // The writer's unit closed at the end of the block above, so the same unit can now be opened on
  // the file just written.
  OpenUnit u(xyz_unit, path, FileStatus::old);
  readxyz(xyz_unit, nat, back, s, x, y, z);
  EXPECT_EQ(nat, 2);
  EXPECT_EQ(back, std::string(79, 'a') + " ");
  EXPECT_EQ(z(2), 1.128);
}

// A title line longer than the 80 bytes kept, cut inside a character: the readers keep whole
// characters only, as the writers do.
TEST(ReadXyz, TitleCutAtACharacterBoundary) {
  const std::string path = temp_path("utf8titleread.xyz");
  // The file's title line is 84 bytes, with the 80-byte cut falling inside the first "é".
  put_file(path, "1\n" + std::string(79, 'a') + "\xC3\xA9t\xC3\xA9\nC 0 0 0\n");
  const std::string kept = std::string(79, 'a') + " ";
  Array<std::string> s("s", 1);
  s.fill("    ");
  Array<double> x("x", 1), y("y", 1), z("z", 1);
  std::string title(80, '#');
  int nat = 0;
  {
    OpenUnit u(xyz_unit, path, FileStatus::old);
    readxyz(xyz_unit, nat, title, s, x, y, z);
  }
  EXPECT_EQ(title, kept);
  Array<std::string> sa("s");
  Array<double> xa("x"), ya("y"), za("z");
  // A 90-byte title shows that readxyza fills the first 80 bytes and leaves the last 10 as the
  // caller set them.
  std::string titlea(90, '#');
  OpenUnit u(xyz_unit, path, FileStatus::old);
  readxyza(xyz_unit, nat, titlea, sa, xa, ya, za);
  EXPECT_EQ(titlea, kept + "##########");
}

TEST(ReadXyz, RoundTripTo10Decimals) {
  const std::string path = temp_path("roundtrip.xyz");
  Array<std::string> s("s", 3);
  Array<double> x("x", 3), y("y", 3), z("z", 3);
  const char* symbols[] = {"O   ", "H   ", "Cl  "};
  for (int i = 1; i <= 3; ++i) {
    s(i) = symbols[i - 1];
    // The values carry more digits than the ten decimals written, so the read-back values differ
    // from them by up to half a unit in the tenth decimal; 0.51e-10 allows that half plus
    // rounding.
    x(i) = 3.340669123456789 * i;
    y(i) = -0.626971987654321 / i;
    z(i) = 12345.6789012345678 - i;
  }
  const std::string title = platform::fixed("Frame 0, water and a chlorine", 80);
  {
    OpenUnit u(xyz_unit, path, FileStatus::unknown);
    writexyz(xyz_unit, 3, title, s, x, y, z);
  }

  Array<std::string> s2("s2", 5);
  s2.fill("    ");
  Array<double> x2("x2", 5), y2("y2", 5), z2("z2", 5);
  // The title string is longer than the 80 bytes in the file; readxyz pads it with blanks to its
  // full 100 bytes, as the next checks show.
  std::string title2(100, '#');
  int nat = 0;
  {
    OpenUnit u(xyz_unit, path, FileStatus::old);
    readxyz(xyz_unit, nat, title2, s2, x2, y2, z2);
  }
  ASSERT_EQ(nat, 3);
  EXPECT_EQ(title2, platform::fixed(title, 100));
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(s2(i), s(i));
    EXPECT_NEAR(x2(i), x(i), 0.51e-10);
    EXPECT_NEAR(y2(i), y(i), 0.51e-10);
    EXPECT_NEAR(z2(i), z(i), 0.51e-10);
  }
  // The arrays hold 5 entries but only nat entries are filled; entry 4 keeps the blanks the caller
  // set.
  EXPECT_EQ(s2(4), "    ");
}

TEST(ReadXyz, FramesOfATrajectoryOneByOne) {
  SKIP_WITHOUT_SAMPLES();
  Array<std::string> s("s", 3);
  s.fill("    ");
  Array<double> x("x", 3), y("y", 3), z("z", 3);
  std::string title(80, ' ');
  int nat = 0;
  OpenUnit u(xyz_unit, test_support::sample("/water_trajectory.xyz"), FileStatus::old);
  // Each call reads one frame and leaves the unit at the next, so titles count up from "Frame 0".
  // The sixth call finds no further frame in the sample and stops, naming the file.
  for (int frame = 0; frame < 5; ++frame) {
    readxyz(xyz_unit, nat, title, s, x, y, z);
    EXPECT_EQ(nat, 3);
    EXPECT_EQ(platform::trim(title), "Frame " + std::to_string(frame));
  }
  EXPECT_EQ(s(1), "O   ");
  EXPECT_EQ(s(3), "H   ");
  EXPECT_STOP(readxyz(xyz_unit, nat, title, s, x, y, z), 2, "water_trajectory.xyz");
}

TEST(ReadXyz, ShortTitleKeepsTheLastColumnsOfA80) {
  const std::string path = temp_path("shorttitle.xyz");
  // The title line is exactly 80 columns: 70 blanks and then ten digits.
  put_file(path, "1\n" + std::string(70, ' ') + "0123456789\nNe 0 0 0\n");
  Array<std::string> s("s", 1);
  s.fill("    ");
  Array<double> x("x", 1), y("y", 1), z("z", 1);
  std::string title(4, '#');
  int nat = 0;
  OpenUnit u(xyz_unit, path, FileStatus::old);
  readxyz(xyz_unit, nat, title, s, x, y, z);
  // A 4-byte title string receives the last four of the 80 columns, not the first four.
  EXPECT_EQ(title, "6789");
  EXPECT_EQ(s(1), "Ne  ");
}

TEST(ReadXyz, ExtraColumnsTabsAndLongTitle) {
  SKIP_WITHOUT_SAMPLES();
  Array<std::string> s("s", 32);
  s.fill("    ");
  Array<double> x("x", 32), y("y", 32), z("z", 32);
  std::string title(80, ' ');
  int nat = 0;
  OpenUnit u(xyz_unit, test_support::sample("/al_fcc_extxyz.xyz"), FileStatus::old);
  readxyz(xyz_unit, nat, title, s, x, y, z);
  ASSERT_EQ(nat, 32);
  // The sample's title runs past 80 bytes and its atom lines carry extra columns and tabs; only
  // the symbol and the three coordinates are kept, read to the exact double.
  EXPECT_EQ(title.substr(0, 20), "Lattice=\"7.600000 0.");
  EXPECT_EQ(s(1), "Al  ");
  EXPECT_EQ(x(1), -0.137928355297);
  EXPECT_EQ(y(2), 1.83216149929);
  EXPECT_EQ(s(32), "Al  ");
}

TEST(ReadXyz, NoAtomsReadsTheTwoHeaderLines) {
  const std::string path = temp_path("empty.xyz");
  put_file(path, "0\nnothing\n1\nnext\nHe 1 2 3\n");
  Array<std::string> s("s", 1);
  s.fill("    ");
  Array<double> x("x", 1), y("y", 1), z("z", 1);
  std::string title(80, ' ');
  // nat starts at -1 so that the check below proves the reader set it to 0.
  int nat = -1;
  OpenUnit u(xyz_unit, path, FileStatus::old);
  // A count of 0 still consumes the count and title lines, so the second call starts at the frame
  // that follows.
  readxyz(xyz_unit, nat, title, s, x, y, z);
  EXPECT_EQ(nat, 0);
  EXPECT_EQ(platform::trim(title), "nothing");
  readxyz(xyz_unit, nat, title, s, x, y, z);
  EXPECT_EQ(nat, 1);
  EXPECT_EQ(z(1), 3.0);
}

TEST(ReadXyz, Failures) {
  const std::string path = temp_path("bad.xyz");
  Array<std::string> s("s", 2);
  s.fill("    ");
  Array<double> x("x", 2), y("y", 2), z("z", 2);
  std::string title(80, ' ');
  int nat = 0;
  struct Case {
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {"3\ntoo many\nH 0 0 0\nH 0 0 0\nH 0 0 0\n", "sloc"},  // more atoms than the caller's arrays
      {"2\nshort\nH 0 0 0\n", "bad.xyz"},                    // end of file in the atom lines
      {"two\ntitle\n", "bad.xyz"},                           // unreadable count
      {"1\ntitle\nH 0 zero 0\n", "bad.xyz"},                 // unreadable coordinate
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    put_file(path, c.text);
    // OpenUnit lives inside the loop, so each case reopens unit 21 on the rewritten file and
    // closes it before the next case.
    OpenUnit u(xyz_unit, path, FileStatus::old);
    EXPECT_STOP(readxyz(xyz_unit, nat, title, s, x, y, z), 2, c.message);
  }
  s(2) = "H";
  // The unit is closed after the loop, and the stop still reports sloc's 1-byte element against
  // the 4 bytes expected.
  EXPECT_STOP(readxyz(xyz_unit, nat, title, s, x, y, z), 2, "dummy argument 'sloc' (1/4)");
}

TEST(WriteXyz, Failures) {
  Frame f;
  const std::string title(80, ' ');
  // The title must be at least 80 bytes long; a 79-byte one stops with its length against 80.
  EXPECT_STOP(writexyz(6, 2, std::string(79, ' '), f.s, f.x, f.y, f.z), 2, "dummy argument 'txyzloc' (79/80)");
  EXPECT_STOP(writexyz(6, 3, title, f.s, f.x, f.y, f.z), 2, "'sloc' above upper bound of 2");
  Array<double> z1("z1", 1);
  // writexyz2 checks each coordinate array against nat; here z holds only 1 entry for 2 atoms.
  EXPECT_STOP(writexyz2(6, 2, title, f.s, f.x, f.y, z1), 2, "'zloc' above upper bound of 1");
  f.s(1) = "C    ";
  EXPECT_STOP(writexyz(6, 1, title, f.s, f.x, f.y, f.z), 2, "dummy argument 'sloc' (5/4)");
}

TEST(ReadXyza, CreatesTheArrays) {
  const std::string path = temp_path("alloc.xyz");
  // The first atom line has an extra column, and the second has a six-letter symbol that is cut to
  // four.
  put_file(path, "2\nCO molecule\nC 0 0 0 extra\nOxygen 0 0 1.128\n");
  Array<std::string> s("s");
  Array<double> x("x"), y("y"), z("z");
  std::string title(90, '#');
  int nat = 0;
  OpenUnit u(xyz_unit, path, FileStatus::old);
  readxyza(xyz_unit, nat, title, s, x, y, z);
  ASSERT_EQ(nat, 2);
  // readxyza creates all four arrays with exactly nat entries.
  ASSERT_TRUE(s.allocated() && x.allocated() && y.allocated() && z.allocated());
  EXPECT_EQ(s.size(), 2);
  EXPECT_EQ(title, platform::fixed("CO molecule", 80) + "##########");
  EXPECT_EQ(s(1), "C   ");
  EXPECT_EQ(s(2), "Oxyg");
  EXPECT_EQ(z(2), 1.128);
}

TEST(ReadXyza, Failures) {
  const std::string path = temp_path("alloc_bad.xyz");
  put_file(path, "1\nt\nC 0 0 0\n");
  std::string title(80, ' ');
  int nat = 0;
  const char* names[] = {"sloc", "xloc", "yloc", "zloc"};
  for (int which = 0; which < 4; ++which) {
    Array<std::string> s("s");
    Array<double> x("x"), y("y"), z("z");
    // Exactly one array is already allocated in each pass, and the stop names that array.
    if (which == 0) s.allocate(1);
    if (which == 1) x.allocate(1);
    if (which == 2) y.allocate(1);
    if (which == 3) z.allocate(1);
    OpenUnit u(xyz_unit, path, FileStatus::old);
    EXPECT_STOP(readxyza(xyz_unit, nat, title, s, x, y, z), 2,
                std::string("already allocated variable '") + names[which] + "'");
  }
  Array<std::string> s("s");
  Array<double> x("x"), y("y"), z("z");
  std::string short_title(20, ' ');
  // A title shorter than 80 bytes stops readxyza with its length against 80.
  EXPECT_STOP(readxyza(xyz_unit, nat, short_title, s, x, y, z), 2, "'txyzloc' (20/80)");
}

TEST(ScaleXyz, WholeExtentWhateverNat) {
  Array<double> x("x", 3), y("y", 3), z("z", 3);
  for (int i = 1; i <= 3; ++i) {
    x(i) = i;
    y(i) = -i;
    z(i) = 0.5 * i;
  }
  // A count of 1 is passed, yet all three entries are doubled: the scaling covers each array's
  // whole extent, whatever nat is.
  toolbox_molecules::scalexyz(1, x, y, z, 2.0);
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(x(i), 2.0 * i);
    EXPECT_EQ(y(i), -2.0 * i);
    EXPECT_EQ(z(i), 1.0 * i);
  }
}

}  // namespace
