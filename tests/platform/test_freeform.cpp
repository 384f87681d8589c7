// Free-form records: the gfortran reference table, then the failures.
#include <gtest/gtest.h>

#include "platform/io.hpp"
#include "support/process.hpp"
#include "support/stops.hpp"
#include "test_layout_table.hpp"

using namespace platform;
using layout_table::MemoryRecords;

TEST(FreeForm, WritesMatchGfortranTable) {
  // Only the rows tagged F are taken: each holds type-prefixed values and the exact text a
  // free-form write of them must give, with '\n' ending each record.
  const auto rows = layout_table::rows("F");
  EXPECT_GT(rows.size(), 10u);
  for (const auto& row : rows) {
    std::vector<std::string> storage;
    // The text values point into storage, so storage is declared for each row and must live until
    // the write below has used them.
    const auto values = layout_table::out_values(row.values, storage);
    MemoryRecords out;
    // Nothing is ended after the write, so written() holds every ended record plus whatever is
    // still open.
    io_detail::write_list(out, values, std::source_location::current());
    EXPECT_EQ(out.written(), row.expected) << "table line " << row.line;
  }
}

TEST(FreeForm, ReadsMatchGfortranTable) {
  // Rows tagged L carry an input text, an iostat and the result each target must end with.
  const auto rows = layout_table::rows("L");
  EXPECT_GT(rows.size(), 40u);
  for (const auto& row : rows) {
    layout_table::Targets t(row.values);
    MemoryRecords in(row.input);
    const IoStatus s = io_detail::read_list(in, t.refs, false, std::source_location::current());
    // Only the sign of the status is compared, so a read passes when it agrees with gfortran on
    // success, a positive code or a negative one, whatever the exact number.
    EXPECT_EQ(layout_table::sign(s.code), layout_table::sign(row.iostat))
        << "table line " << row.line << ": iostat " << s.code << " vs " << row.iostat;
    // Targets the read does not reach keep their starting values (-99, F or '#'), and the row's
    // results must show those too.
    EXPECT_EQ(t.differences(row.values), "") << "table line " << row.line;
  }
}

TEST(FreeForm, WritesIntoTextsAndUnits) {
  std::string t(30, '#');
  // The whole 30-character text is rewritten: the integer takes 12 columns ("           5"), the
  // two texts follow with no blank between them, and the rest is blank-filled over the '#'.
  write_free(t, 5, "ab", "cd", true);
  EXPECT_EQ(t, "           5 abcd T           ");
  ConsoleCapture cap;
  // A write with no items still ends a record, which is the lone "\n" in the captured text.
  write_free(6);
  // Negative zero keeps its sign on output.
  write_free(6, 0.0, -0.0);
  write_free(6, std::int64_t{-7}, 1.5f);
  EXPECT_EQ(cap.text(),
            "\n"
            "   0.0000000000000000       -0.0000000000000000     \n"
            "                   -7   1.50000000    \n");
}

TEST(FreeForm, ReadsOverRecordsAndPassesTheRest) {
  test_support::ScratchDir dir;
  dir.write("s.txt", "header to skip\n1 2 3 4\n5\n  6.5 , Si extra\n7\n");
  open_unit(31, (dir.path() / "s.txt").string(), FileStatus::old);
  read_free(31);  // passes one record
  int a = 0, b = 0;
  read_free(31, a, b);  // 3 and 4 are passed over
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 2);
  int c = 0;
  double x = 0;
  std::string s(4, '#');
  // The values run on across records: c takes "5", then x and s come from the next record, where s
  // of length 4 gets "Si" padded with blanks and "extra" is never read.
  read_free(31, c, x, s);  // continues on the next records
  EXPECT_EQ(c, 5);
  EXPECT_EQ(x, 6.5);
  EXPECT_EQ(s, "Si  ");
  read_free(31, c);
  EXPECT_EQ(c, 7);
  // The read that meets the end returns a status instead of stopping and leaves c as it was.
  EXPECT_TRUE(read_free_status(31, c).end_of_file());
  EXPECT_EQ(c, 7);
  // Without a status the same end of file stops with code 2, naming the unit and its file.
  EXPECT_STOP(read_free(31, c), 2, "End of file (unit 31, file '");
  close_unit(31);
}

TEST(FreeForm, FailuresStopNamingTheItem) {
  int i = 0, j = 0;
  double x = 0;
  bool l = false;
  // Items are counted from 1 and the message quotes the token that failed.
  EXPECT_STOP(read_free("1 x", i, j), 2, "Bad integer for item 2 in list input: 'x' (internal file");
  EXPECT_STOP(read_free("abc", x), 2, "Bad real number in item 1 of list input: 'abc'");
  EXPECT_STOP(read_free(".", x), 2, "Bad real number in item 1 of list input");
  // 2147483648 is one past the largest 32-bit int.
  EXPECT_STOP(read_free("2147483648", i), 2, "Integer overflow while reading item 1");
  EXPECT_STOP(read_free("yes", l), 2, "Bad logical value while reading item 1: 'yes'");
  // In r*c form a count of 0 is refused, as is a count too large to hold.
  EXPECT_STOP(read_free("0*5", i), 2, "Zero repeat count in item 1 of list input");
  EXPECT_STOP(read_free("99999999999*5", i), 2, "Repeat count overflow in item 1 of list input");
  // A one-character internal file is one record, so the second item meets its end.
  EXPECT_STOP(read_free("1", i, j), 2, "End of file (internal file of length 1)");
  EXPECT_TRUE(read_free_status("1 x", i, j).error());
  // The status form keeps the value read before the failing item.
  EXPECT_EQ(i, 1);
  EXPECT_TRUE(read_free_status("", i).end_of_file());
  // A slash ends the read early with success, so j is not touched.
  EXPECT_TRUE(read_free_status("4 /", i, j).ok());
  EXPECT_EQ(i, 4);
}

// A value of any length reads, in every form a real may take.
TEST(FreeForm, LongValuesRead) {
  const std::string zeros(300, '0');
  double x = 0, y = 0;
  // x is 0. then 300 zeros then 15, i.e. 15e-302 = 1.5e-301, times the d3 exponent gives 1.5e-298;
  // the 300 leading zeros of y leave 2.5.
  read_free("0." + zeros + "15d3 " + zeros + "2.5", x, y);
  EXPECT_DOUBLE_EQ(x, 1.5e-298);
  EXPECT_EQ(y, 2.5);
  // The field is 306 characters, within the width of 320: 1e300 scaled by d-300 reads as 1.0.
  read_fmt("1" + zeros + "d-300", "(f320.0)", x);
  EXPECT_DOUBLE_EQ(x, 1.0);
}

// Reals read into doubles go a quick way up to the first item that needs more than a plain
// decimal; the reading must go on from there as it would have from the start.
TEST(FreeForm, DoublesReadOnAfterTheQuickStart) {
  struct Case {
    const char* input;
    double x, y, z;
  };
  // A target still holding u after the read was not given a value.
  const double u = -99;  // left unchanged
  // The cases cover tabs and CR, commas, a slash, null values, a repeat count, a d exponent, an
  // empty record and digit strings longer than a double holds.
  const Case cases[] = {
      {"1.5\t2.5\r\n3.5\n", 1.5, 2.5, 3.5},
      {"1.5, 2.5 ,3.5\n", 1.5, 2.5, 3.5},
      {"1.5 2.5 /\n", 1.5, 2.5, u},
      {"1.5 , , 3.5\n", 1.5, u, 3.5},
      {"1.5,,3.5\n", 1.5, u, 3.5},
      {"  -.5 1. 2.5E-01 9\n", -0.5, 1.0, 0.25},
      {"1.5 2*2.5\n", 1.5, 2.5, 2.5},
      {"1.5 2.5d1 3\n", 1.5, 25.0, 3.0},
      {"1.5\n\n2.5 3.5 4.5\n", 1.5, 2.5, 3.5},
      {"0.10000000000000000555 12345678901234567890123 1\n", 0.1, 12345678901234567890123.0, 1.0},
  };
  for (const Case& c : cases) {
    double x = u, y = u, z = u;
    MemoryRecords in(c.input);
    // Each InRef pairs a kind with a pointer to the variable that receives the item.
    const io_detail::InRef t[3] = {{io_detail::Kind::real8, &x},
                                   {io_detail::Kind::real8, &y},
                                   {io_detail::Kind::real8, &z}};
    EXPECT_TRUE(io_detail::read_list(in, t, false, std::source_location::current()).ok()) << c.input;
    EXPECT_EQ(x, c.x) << c.input;
    EXPECT_EQ(y, c.y) << c.input;
    EXPECT_EQ(z, c.z) << c.input;
  }
  double x = 0, y = 0, z = 0;
  // The trailing x makes "3.5x" one token, and the whole of it is quoted as item 3.
  EXPECT_STOP(read_free("1.5 2.5 3.5x", x, y, z), 2, "Bad real number in item 3 of list input: '3.5x'");
}
