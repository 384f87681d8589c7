// Reading through layouts: the gfortran reference table, then the failures.
#include <gtest/gtest.h>

#include "platform/io.hpp"
#include "support/process.hpp"
#include "support/stops.hpp"
#include "test_layout_table.hpp"

using namespace platform;
using layout_table::MemoryRecords;

TEST(LayoutRead, MatchesGfortranTable) {
  // Rows tagged R read through the row's layout.
  const auto rows = layout_table::rows("R");
  EXPECT_GT(rows.size(), 80u);
  for (const auto& row : rows) {
    layout_table::Targets t(row.values);
    MemoryRecords in(row.input);
    const IoStatus s = io_detail::read_layout(in, row.layout, t.refs, false, std::source_location::current());
    // As with the free-form table, only the sign of iostat is matched against gfortran.
    EXPECT_EQ(layout_table::sign(s.code), layout_table::sign(row.iostat))
        << "table line " << row.line << ": " << row.layout << " iostat " << s.code << " vs " << row.iostat;
    EXPECT_EQ(t.differences(row.values), "") << "table line " << row.line << ": " << row.layout;
  }
}

TEST(LayoutRead, FromTextVariables) {
  int i = 0;
  double x = 0;
  std::string s(4, '#');
  // i5 reads " 1 2 " as 12, so blanks inside the field are dropped; f5.2 reads " 1234" with no
  // point as 1234 with two implied decimals, 12.34; a8 fills a 4-character s with the last four of
  // "abcdefgh".
  read_fmt(" 1 2  1234abcdefgh", "(i5,f5.2,a8)", i, x, s);
  EXPECT_EQ(i, 12);
  EXPECT_DOUBLE_EQ(x, 12.34);
  EXPECT_EQ(s, "efgh");
  Array<int> k("k", 3);
  // The three i3 fields fill the array in order, indexed from 1.
  read_fmt("  1  2  3", "(3i3)", k);
  EXPECT_EQ(k(3), 3);
  bool flag = false;
  // A leading point before the t is accepted in an L field.
  EXPECT_TRUE(read_fmt_status(" .t", "(L3)", flag).ok());
  EXPECT_TRUE(flag);
}

TEST(LayoutRead, FailuresStopNamingTheFileOrGiveAStatus) {
  int i = -1;
  double x = -1;
  EXPECT_STOP(read_fmt("abc", "(i3)", i), 2, "Bad value during integer read of item 1, field 'abc'");
  EXPECT_STOP(read_fmt("  1 x.5", "(i3,f4.1)", i, x), 2, "Bad value during floating point read of item 2");
  EXPECT_STOP(read_fmt("  1 x.5", "(i3,f4.1)", i, x), 2, "internal file of length 7");
  // The slash asks for a second record that a three-character internal file does not have.
  EXPECT_STOP(read_fmt("  1", "(i3,/,i3)", i, i), 2, "End of file (internal file of length 3)");
  // 9999999999 does not fit a 32-bit int.
  EXPECT_STOP(read_fmt("9999999999", "(i10)", i), 2, "Value overflowed during integer read");
  EXPECT_STOP(read_fmt("******", "(f6.2)", x), 2, "field '******'");
  // The item's type is checked against the edit: an f field refuses an int target.
  EXPECT_STOP(read_fmt("1", "(f6.2)", i), 2, "Expected REAL for item 1 in formatted transfer, got INTEGER");
  i = 7;
  // The first i3 takes "  5" into i, then "abc" fails the second.
  const IoStatus bad = read_fmt_status("  5abc", "(i3,i3)", i, i);
  EXPECT_TRUE(bad.error());
  EXPECT_EQ(bad.code, iostat_error);
  EXPECT_EQ(i, 5);  // the values read before the failure stay
  const IoStatus end = read_fmt_status("  1", "(i3,/,i3)", i, i);
  EXPECT_TRUE(end.end_of_file());
  EXPECT_EQ(end.code, iostat_end);
}

TEST(LayoutRead, RecordsOfAUnit) {
  test_support::ScratchDir dir;
  dir.write("r.txt", "title line\n  1  2\n  3  4\nlast\n");
  open_unit(31, (dir.path() / "r.txt").string(), FileStatus::old);
  read_fmt(31, "(a)");  // a read without targets passes one record
  Array<int> k("k", 4);
  // k has four elements but (2i3) takes two per record, so the layout starts again on the next
  // record: 1 2 then 3 4.
  read_fmt(31, "(2i3)", k);  // the layout starts again on the next record
  EXPECT_EQ(k(4), 4);
  std::string s(6, '#');
  // "last" fills the 6-character s, padded with blanks.
  read_fmt(31, "(a)", s);
  EXPECT_EQ(s, "last  ");
  int i = 0;
  const IoStatus st = read_fmt_status(31, "(i3)", i);
  EXPECT_TRUE(st.end_of_file());
  EXPECT_STOP(read_fmt(31, "(i3)", i), 2, "End of file (unit 31, file '");
  close_unit(31);
}
