/*
 * Tests the record helpers of the line reader. parse_real and parse_int read a whole field or
 * refuse it with nullopt, and Fields splits a record at blanks. LineReader reads numbered records
 * from a unit, steps back, and words its stops as "reader unit N, file 'name', line L: ...".
 * open_existing_or_stop opens a file or stops with a console message. Each file test opens its
 * files on lines_unit, inside an InScratch directory.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text.hpp"
#include "platform/units.hpp"
#include "support/process.hpp"
#include "support/stops.hpp"
#include "toolbox/text/line_reader.hpp"

namespace {

using namespace toolbox_abc;

// One unit number is shared by every file test here, and InScratch hands it to InScratchDir.
constexpr int lines_unit = 49;

struct InScratch : test_support::InScratchDir {
  InScratch() : InScratchDir({lines_unit}) {}
};

TEST(ParseReal, PlainDecimalsOnly) {
  struct Case {
    const char* field;
    std::optional<double> value;
  };
  // D and d are read as exponent letters. A value below the smallest double, such as 1e-999, is
  // accepted as 0, but one above the largest is refused.
  const Case cases[] = {
      {"1", 1.0},
      {"+2.5", 2.5},
      {"-.5", -0.5},
      {"3.", 3.0},
      {"1.5E3", 1500.0},
      {"1.5e-3", 0.0015},
      {"0.3425250910D+01", 3.42525091},
      {"-2d2", -200.0},
      {"1e-999", 0.0},
      {"1.7976931348623157e308", 1.7976931348623157e308},
      // Refused: no number, more than a number, not a plain decimal, beyond a double.
      {"", std::nullopt},
      {"+", std::nullopt},
      {"-", std::nullopt},
      {".", std::nullopt},
      {"++1", std::nullopt},
      {"1.0.0", std::nullopt},
      {"1e", std::nullopt},
      {"1,5", std::nullopt},
      {"nan", std::nullopt},
      {"NaN", std::nullopt},
      {"-nan", std::nullopt},
      {"nan(1)", std::nullopt},
      {"inf", std::nullopt},
      {"+Inf", std::nullopt},
      {"-infinity", std::nullopt},
      {"INFINITY", std::nullopt},
      {"0x1p3", std::nullopt},
      {"1e999", std::nullopt},
      {"-1e999", std::nullopt},
      {"1D+999", std::nullopt},
      {"1.8e308", std::nullopt},
      {"*************", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    const std::optional<double> value = parse_real(c.field);
    // ASSERT_EQ ends the test when acceptance differs, so *c.value below is only read when both
    // have a value. SCOPED_TRACE labels any failure with its field.
    ASSERT_EQ(value.has_value(), c.value.has_value());
    if (value) {
      // EXPECT_DOUBLE_EQ allows a few units in the last place, so these cases do not check exact
      // rounding.
      EXPECT_DOUBLE_EQ(*value, *c.value);
    }
  }
}

TEST(ParseInt, WholeFieldsWithinRange) {
  struct Case {
    const char* field;
    std::optional<int> value;
  };
  // A point, an exponent, junk or a value one above INT_MAX each refuse the field.
  const Case cases[] = {
      {"0", 0},
      {"+12", 12},
      {"-7", -7},
      {"2147483647", 2147483647},
      {"", std::nullopt},
      {"1.0", std::nullopt},
      {"1e3", std::nullopt},
      {"2147483648", std::nullopt},
      {"++1", std::nullopt},
      {"nan", std::nullopt},
      {"12a", std::nullopt},
      {"***", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    EXPECT_EQ(parse_int(c.field), c.value);
  }
}

TEST(Fields, BlanksTabsAndCarriageReturnsSeparate) {
  // Blanks, tabs and carriage returns all separate fields, giving three. Once they are used up,
  // next keeps returning an empty string.
  Fields f(" \tab  c\rd\t");
  EXPECT_EQ(f.count_left(), 3);
  EXPECT_EQ(f.next(), "ab");
  EXPECT_EQ(f.count_left(), 2);
  EXPECT_EQ(f.next(), "c");
  EXPECT_EQ(f.next(), "d");
  EXPECT_EQ(f.next(), "");
  EXPECT_EQ(f.next(), "");
  EXPECT_TRUE(is_blank(" \t\r"));
  EXPECT_FALSE(is_blank(" x"));
  EXPECT_EQ(after_blanks("  \t word "), "word ");
  EXPECT_TRUE(starts_with_word("   band 1", "band"));
  EXPECT_EQ(without_cr("text\r"), "text");
}

TEST(LineReader, NumbersLinesAndGoesBack) {
  InScratch scratch;
  // The file holds "first\r", an empty line, a line of blanks, "fourth 4" and "last", which has no
  // final newline.
  scratch.dir.write("lines.txt", "first\r\n\n  \nfourth 4\nlast");
  platform::open_unit(lines_unit, "lines.txt", platform::FileStatus::old);
  LineReader in(lines_unit, "test");
  std::string_view record;
  ASSERT_TRUE(in.next(record));
  EXPECT_EQ(record, "first") << "the carriage return is not part of the record";
  EXPECT_EQ(in.line(), 1);
  EXPECT_EQ(in.need_nonblank("the fourth line"), "fourth 4");
  EXPECT_EQ(in.line(), 4);
  in.back();
  EXPECT_EQ(in.need("the fourth line again"), "fourth 4");
  EXPECT_EQ(in.line(), 4) << "a record read again keeps its number";
  EXPECT_EQ(in.where(), "test unit 49, file 'lines.txt', line 4");
  EXPECT_EQ(in.need("the last line"), "last");
  EXPECT_FALSE(in.next(record));
  EXPECT_STOP(in.need("more", 6), 2, "test unit 49, file 'lines.txt' ends after line 5: expected more 6");
}

// Every failure names the reader, the unit, the file, the line, what was expected and the text.
TEST(LineReader, OneMessageShape) {
  InScratch scratch;
  // The record splits into "1", "nan" and "x". The first reads as a count, while "nan" is refused
  // as a number and "x" as an integer.
  scratch.dir.write("lines.txt", "  1  nan  x\n");
  platform::open_unit(lines_unit, "lines.txt", platform::FileStatus::old);
  LineReader in(lines_unit, "test");
  const std::string_view record = in.need("the line");
  Fields f(record);
  EXPECT_EQ(in.int_field(f.next(), "a count", record), 1);
  const std::string where = "test unit 49, file 'lines.txt', line 1: ";
  EXPECT_STOP(in.real_field(f.next(), "a value", record), 2,
              where + "expected a value (a number), found 'nan' in: '  1  nan  x'");
  EXPECT_STOP(in.int_field(f.next(), "a count", record), 2,
              where + "expected a count (an integer), found 'x' in: '  1  nan  x'");
  EXPECT_STOP(in.fail("a problem", record), 2, where + "a problem: '  1  nan  x'");
  // Without a record, fail quotes nothing after the message.
  EXPECT_STOP(in.fail("a problem"), 2, where + "a problem");
  const std::string wide(300, '7');
  // A text longer than 200 characters is quoted by its first 200, followed by "...".
  EXPECT_STOP(in.fail("a long text", wide), 2, "a long text: '" + wide.substr(0, 200) + "...'");
}

TEST(OpenExistingOrStop, OpensWithoutTrailingBlanksOrStopsNamingTheFile) {
  InScratch scratch;
  scratch.dir.write("there.txt", "text\n");
  // Trailing blanks are dropped from the name before it is opened and returned.
  EXPECT_EQ(open_existing_or_stop(lines_unit, "there.txt   "), "there.txt");
  EXPECT_TRUE(platform::unit_is_open(lines_unit));
  EXPECT_EQ(platform::unit_file_name(lines_unit), "there.txt");
  platform::close_unit(lines_unit);

  const std::string missing = platform::fixed("missing.txt", 20);
  platform::ConsoleCapture cap;
  // A missing file stops with platform::exit_after_message. The console shows the name just as it
  // was passed, after one blank, and the unit stays closed.
  EXPECT_STOP(open_existing_or_stop(lines_unit, missing), platform::exit_after_message, "");
  EXPECT_EQ(cap.text(), " " + missing + " does not exist. EXIT\n");
  EXPECT_FALSE(platform::unit_is_open(lines_unit));
}

}  // namespace
