// Writing through layouts: the gfortran reference table, then the failures.
#include <gtest/gtest.h>

#include "platform/io.hpp"
#include "platform/layout.hpp"
#include "support/stops.hpp"
#include "test_layout_table.hpp"

using namespace platform;
using layout_table::MemoryRecords;

TEST(LayoutWrite, MatchesGfortranTable) {
  // W rows write and end the record; N rows write without ending it.
  const auto rows = layout_table::rows("WN");
  EXPECT_GT(rows.size(), 150u);
  for (const auto& row : rows) {
    std::vector<std::string> storage;
    const auto values = layout_table::out_values(row.values, storage);
    MemoryRecords out;
    if (row.tag == 'W') {
      io_detail::write_layout(out, row.layout, values, true, std::source_location::current());
    } else {
      // The empty free-form write that follows shows in the expected text how the record left open
      // by the layout write is carried on and ended.
      io_detail::write_layout(out, row.layout, values, false, std::source_location::current());
      io_detail::write_list(out, {}, std::source_location::current());
    }
    EXPECT_EQ(out.written(), row.expected) << "table line " << row.line << ": " << row.tag << " " << row.layout;
  }
}

TEST(LayoutWrite, IntoTextVariables) {
  std::string t(10, 'x');
  // The rest of the 10-character text is blank-filled after "   5".
  write_fmt(t, "(i4)", 5);
  EXPECT_EQ(t, "   5      ");
  // Each element of the vector is one item for an i3 field.
  write_fmt(t, "(3i3)", std::vector<int>{1, 2, 3});
  EXPECT_EQ(t, "  1  2  3 ");
  Array<double> x("x", 2);
  x(1) = 0.5;
  x(2) = -1.25;
  std::string u(16, ' ');
  write_fmt(u, "(2f6.2)", x);
  EXPECT_EQ(u, "  0.50 -1.25    ");
  // A string_view, a bool and a char are each taken as items.
  write_fmt(u, "(a,L2,a)", std::string_view("ab"), true, 'c');
  EXPECT_EQ(u, "ab Tc           ");
}

TEST(LayoutWrite, NonAdvancingWritesContinueTheRecord) {
  ConsoleCapture cap;
  // The record stays open: 3x adds three blanks, each (I4,1x) adds five characters, and the empty
  // write_free then ends the record.
  write_fmt_noadvance(6, "(I4,3x)", 3);
  for (int i : {4, 7, 12}) write_fmt_noadvance(6, "((I4,1x))", i);
  write_free(6);
  // Three 80a1 writes of one item each add one '.' apiece to the same open record; the advancing
  // write of "!" ends it.
  for (int k = 0; k < 3; ++k) write_fmt_noadvance(6, "(80a1)", '.');
  write_fmt(6, "(a)", "!");
  write_fmt(6, "(I4,3x)", 5);
  write_fmt_noadvance(6, "(a)", "ab");
  // The free-form write continues the record left open by "ab" rather than starting a new one.
  write_free(6, 1, "x");
  EXPECT_EQ(cap.text(), "   3      4    7   12 \n...!\n   5\nab           1 x\n");
}

TEST(LayoutWrite, BadLayoutsStopQuotingTheLayout) {
  struct Case {
    const char* layout;
    const char* why;
  };
  // The edit limit counts edits between items: 100000000 * 100000000 far exceeds 16777216, as do
  // 20000000x and 5 * 4000000 = 20000000; 9000000x twice gives 18000000, and in
  // 2(10000000x,i3,10000000x) the last x of one repeat and the first of the next make 20000000
  // between two i3 items.
  const Case cases[] = {
      {"i4", "a layout begins with '('"},
      {"(i4", "missing ')'"},
      {"(i4,3(f8.2)", "missing ')'"},
      {"(q4)", "unknown or unsupported edit descriptor 'q'"},
      {"(g12.4)", "unknown or unsupported edit descriptor 'g'"},
      {"(es12.4)", "the ES and EN edit descriptors are not supported"},
      {"(f8)", "F needs '.' and a number of decimals"},
      {"(i)", "I needs a width"},
      {"(e10.0)", "E needs at least one decimal"},
      {"(d0.3)", "D needs a positive width"},
      {"(a0)", "A needs a positive width"},
      {"(L)", "L needs a positive width"},
      {"(0i4)", "a repeat count must be positive"},
      {"(i4,)", "an edit descriptor is missing after ','"},
      {"('abc)", "unterminated quoted text"},
      {"(3'abc')", "a quoted text cannot have a repeat count"},
      {"(9Hab)", "H text runs past the end"},
      {"(H)", "H needs a character count"},
      {"(e12.4e0)", "E needs a positive number of exponent digits"},
      {"(i4.5)", "I has more digits than its width"},
      // Repeat counts whose walk would make billions of edits without taking an item.
      {"(100000000(100000000(1x)),f5.1)", "its repeat counts ask for more than 16777216 edits in a row"},
      {"(i2,3(100000000(100000000('ab'))))", "its repeat counts ask for more than 16777216 edits in a row"},
      {"(i2,100000000(100000000()))", "its repeat counts ask for more than 16777216 edits in a row"},
      {"(i2,20000000x)", "its repeat counts ask for more than 16777216 edits in a row"},
      {"(i2,5(4000000/))", "its repeat counts ask for more than 16777216 edits in a row"},
      {"(i2,9000000x,9000000x)", "its repeat counts ask for more than 16777216 edits in a row"},
      {"(i2,2(10000000x,i3,10000000x))", "its repeat counts ask for more than 16777216 edits in a row"},
  };
  std::string t(20, ' ');
  for (const Case& c : cases) {
    SCOPED_TRACE(c.layout);
    // Each stop has code 2 and quotes the layout and the reason.
    EXPECT_STOP(write_fmt(t, c.layout, 1), 2, std::string("Bad layout \"") + c.layout + "\": " + c.why);
  }
}

// Ew.0 and Dw.0 read (the field's own point, or d = 0 implied decimals) but cannot write.
TEST(LayoutWrite, NoDecimalsInAnExponentFieldIsRefusedOnOutput) {
  std::string t(20, ' ');
  // The refusal comes only when an item reaches the E or D field.
  EXPECT_STOP(write_fmt(t, "(e10.0)", 1.5), 2, "Bad layout \"(e10.0)\": E needs at least one decimal on output");
  EXPECT_STOP(write_fmt(t, "(i2,d3.0)", 1, 1.5), 2,
              "Bad layout \"(i2,d3.0)\": D needs at least one decimal on output");
  write_fmt(t, "(i2,d3.0)", 1);  // the statement ends before the field: nothing is refused
  EXPECT_EQ(t, " 1                  ");
  double x = 0;
  // On input, e6.0 takes the field's own point: 1.5e3 reads as 1500.
  read_fmt(" 1.5e3", "(e6.0)", x);
  EXPECT_EQ(x, 1500.0);
}

TEST(LayoutWrite, ValuesTheLayoutCannotTakeStop) {
  std::string t(20, ' ');
  // The layout has no data edit, so after reversion the item has nowhere to go.
  EXPECT_STOP(write_fmt(t, "('abc')", 5), 2, "Insufficient data descriptors in format after reversion");
  // i4 takes 5; reversion to 2('x') finds no data edit for 6, and the stop quotes the layout.
  EXPECT_STOP(write_fmt(t, "(i4,2('x'))", 5, 6), 2, "layout \"(i4,2('x'))\"");
  EXPECT_STOP(write_fmt(t, "(i4)", 1.5), 2, "Expected INTEGER for item 1 in formatted transfer, got REAL");
  EXPECT_STOP(write_fmt(t, "(i4,f6.2)", 1, 2), 2, "Expected REAL for item 2 in formatted transfer, got INTEGER");
  EXPECT_STOP(write_fmt(t, "(a)", 1), 2, "Expected CHARACTER for item 1");
  EXPECT_STOP(write_fmt(t, "(L1)", "T"), 2, "Expected LOGICAL for item 1");
}

TEST(LayoutWrite, CompiledLayoutsAreCached) {
  // The returned references point into a cache, so the same text gives the same address whether
  // passed as a literal or a std::string.
  const layout::Layout& a = layout::compiled("(3(f21.16,1x))");
  const layout::Layout& b = layout::compiled("(i4)");
  EXPECT_EQ(&layout::compiled(std::string("(3(f21.16,1x))")), &a);
  EXPECT_EQ(&layout::compiled("(i4)"), &b);
  EXPECT_NE(&a, &b);
  // The reversion point is the last top-level group, with its repeat count.
  const layout::Layout& c = layout::compiled("(i4,1x,8(d14.7,2x))");
  // reversion indexes edits and lands on the group_begin of 8(d14.7,2x), its count kept.
  EXPECT_EQ(c.edits[c.reversion].op, layout::Op::group_begin);
  EXPECT_EQ(c.edits[c.reversion].count, 8);
  // With no group, reversion goes back to the first edit, index 0.
  EXPECT_EQ(layout::compiled("(5a1)").reversion, 0u);
}
