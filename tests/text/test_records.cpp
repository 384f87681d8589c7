// Record skipping and text search in an open file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/io.hpp"
#include "platform/text.hpp"
#include "platform/units.hpp"
#include "support/process.hpp"
#include "support/stops.hpp"
#include "toolbox/text/records.hpp"

namespace {

using platform::fixed;
using toolbox_abc::identification;
using toolbox_abc::saut_de_ligne;

// Every test opens its file on this one unit, and next_line and the functions under test read it,
// so only one file is open on it at a time.
constexpr int unit = 31;

// A file of the given text opened on `unit` for the life of the fixture.
class OpenFile : public testing::Test {
 protected:
  void open(const std::string& content) {
    // The file name comes from the running test's name; EndOfFileStops expects its stop message to
    // hold "EndOfFileStops.txt", which is this name.
    path_ = test_support::unique_temp_path(
        std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) + ".txt");
    // The temporary stream flushes and closes at the end of this statement, so the whole text is
    // on disk before the unit opens the file.
    std::ofstream(path_) << content;
    platform::open_unit(unit, path_.string(), platform::FileStatus::old);
  }
  // Each test calls open first, so the unit is open here; it is closed before the file is removed.
  void TearDown() override {
    platform::close_unit(unit);
    std::filesystem::remove(path_);
  }
  // The next record of the unit, as 80 columns.
  static std::string next_line() {
    // An 80-blank buffer matches the "(a80)" format; trim drops the padding so the tests compare
    // plain text.
    std::string line(80, ' ');
    platform::read_fmt(unit, "(a80)", line);
    return std::string(platform::trim(line));
  }
  std::filesystem::path path_;
};

using SautDeLigne = OpenFile;

TEST_F(SautDeLigne, PassesOverRecords) {
  open("one\ntwo\nthree\nfour\n");
  // Counts of 0 and -3 move nothing: the next read still gives "one". After that, a count of 2
  // passes "two" and "three".
  saut_de_ligne(0, unit);
  saut_de_ligne(-3, unit);
  EXPECT_EQ(next_line(), "one");
  saut_de_ligne(2, unit);
  EXPECT_EQ(next_line(), "four");
}

TEST_F(SautDeLigne, EndOfFileStops) {
  open("one\ntwo\n");
  // Only two records: skipping three stops with status 2 and a message naming the file.
  EXPECT_STOP(saut_de_ligne(3, unit), 2, "EndOfFileStops.txt");
}

using Identification = OpenFile;

TEST_F(Identification, FindsTheTextAtTheGivenColumnAndStandsAfterIt) {
  // "ABC" starts at column 2 on the first record and at column 3 on the second, so only the second
  // matches; the unit is left after it.
  open("xABC  column 2\nyyABC column 3\nafter\n");
  int ifound = -1;
  identification(3, fixed("ABC", 80), ifound, unit, 0);
  EXPECT_EQ(ifound, 1);
  EXPECT_EQ(next_line(), "after");
}

TEST_F(Identification, ComparesCaseSensitivelyOnTheFirst80Characters) {
  open("  abc\n  ABC\nafter\n");
  int ifound = 0;
  // Only the first 80 characters of the text are compared, so the added "ignored" does not prevent
  // a match, while lower-case "abc" on the first record does not match.
  identification(3, fixed("ABC", 80) + "ignored", ifound, unit, 0);
  EXPECT_EQ(ifound, 1);
  EXPECT_EQ(next_line(), "after");
}

TEST_F(Identification, NotFoundWritesTheMessageAndTheText) {
  open("first\nsecond\n");
  int ifound = -1;
  platform::ConsoleCapture console;
  identification(1, fixed("ZZZ", 80), ifound, unit, 0);
  EXPECT_EQ(ifound, 0);
  // The message is followed by the text padded to its 80 columns: "ZZZ" and 77 blanks.
  EXPECT_EQ(console.text(), " ** Impossible de trouver le texte suivant :\nZZZ" + std::string(77, ' ') + "\n");
}

TEST_F(Identification, RewindsOnlyWhenAsked) {
  open("target\nother\n");
  int ifound = -1;
  next_line();  // past the target
  {
    // The capture sits in a block so the not-found message stays off the test output and ends
    // before the second search.
    platform::ConsoleCapture console;
    identification(1, fixed("target", 80), ifound, unit, 0);
  }
  EXPECT_EQ(ifound, 0);
  // The last argument 1 rewinds first, so the record already read is searched again and found; 0
  // searched on from the current record and failed.
  identification(1, fixed("target", 80), ifound, unit, 1);
  EXPECT_EQ(ifound, 1);
  EXPECT_EQ(next_line(), "other");
}

TEST_F(Identification, BlankTextMatchesTheFirstLineRead) {
  open("first\nsecond\n");
  int ifound = 0;
  // 80 blanks match the first record read, leaving the unit before "second".
  identification(1, std::string(80, ' '), ifound, unit, 0);
  EXPECT_EQ(ifound, 1);
  EXPECT_EQ(next_line(), "second");
}

TEST_F(Identification, ColumnsOutsideTheLineStop) {
  open("first\n");
  int ifound = 0;
  // Columns 0 and 79 put the 80-character comparison outside the line, so both stop naming 'line'.
  EXPECT_STOP(identification(0, fixed("ABC", 80), ifound, unit, 1), 2, "'line'");
  EXPECT_STOP(identification(79, fixed("ABC", 80), ifound, unit, 1), 2, "'line'");
  platform::ConsoleCapture console;
  identification(78, fixed("ABC", 80), ifound, unit, 1);  // columns 78..80: within the line
  EXPECT_EQ(ifound, 0);
}

TEST_F(Identification, ShortTextStops) {
  open("first\n");
  int ifound = 0;
  // A 5-character text is shorter than the 80 columns compared, so the call stops naming 'chainc'.
  EXPECT_STOP(identification(1, "first", ifound, unit, 0), 2, "'chainc'");
}

}  // namespace
