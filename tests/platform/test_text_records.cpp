// Text variables as records (internal files).
#include <gtest/gtest.h>

#include "platform/io.hpp"
#include "platform/record_stream.hpp"
#include "support/stops.hpp"

using namespace platform;

// A write pads the 16-character text with blanks after its data: 42 under i16 gets 14 leading
// blanks, and an empty format leaves all 16 blank.
TEST(TextRecords, AWriteFillsTheWholeText) {
  std::string t = "previous content";
  write_fmt(t, "(a)", "new");
  EXPECT_EQ(t, "new             ");
  write_fmt(t, "(i16)", 42);
  EXPECT_EQ(t, "              42");
  write_fmt(t, "()");
  EXPECT_EQ(t, std::string(16, ' '));
  TextRecords direct(t);
  EXPECT_FALSE(direct.finish());  // no record written: the text is blank
  EXPECT_EQ(t, std::string(16, ' '));
}

TEST(TextRecords, WritingPastTheTextStops) {
  std::string t(4, ' ');
  // The text is one record of its own length, so a wider field, a second record from the slash, or
  // a third value after (2i2) is used up each stop with status 2.
  EXPECT_STOP(write_fmt(t, "(i5)", 12345), 2,
              "End of record: a record of 5 characters written into an internal file of length 4");
  EXPECT_STOP(write_fmt(t, "(i2,/,i2)", 1, 2), 2, "End of record: a second record written into an internal file");
  EXPECT_STOP(write_fmt(t, "(2i2)", 1, 2, 3), 2, "End of record");
  EXPECT_STOP(write_free(t, 1), 2, "End of record");
  write_fmt(t, "(2i2)", 1, 2);  // exactly the length
  EXPECT_EQ(t, " 1 2");
}

TEST(TextRecords, AReadSeesOneRecordThenTheEnd) {
  TextRecords in(std::string_view("abc"));
  std::string_view r;
  EXPECT_EQ(in.describe(), "internal file of length 3");
  ASSERT_TRUE(in.next_record(r));
  EXPECT_EQ(r, "abc");
  EXPECT_FALSE(in.next_record(r));
  // A step back after the end makes the single record readable again.
  in.back_one_record();
  ASSERT_TRUE(in.next_record(r));
  EXPECT_EQ(r, "abc");
  int i = 0, j = 0;
  // A read wanting more values than the one record holds reports end of file, yet keeps the value
  // it already took.
  EXPECT_TRUE(read_free_status("1", i, j).end_of_file());
  EXPECT_EQ(i, 1);
  EXPECT_TRUE(read_fmt_status("  7", "(i3,/,i3)", i, j).end_of_file());
  EXPECT_EQ(i, 7);
}
