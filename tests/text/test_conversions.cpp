// Text and number conversions: the digit rule with its odd results, the integer-to-text forms and
// the folding of accented letters.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>

#include "support/stops.hpp"
#include "toolbox/text/conversions.hpp"

namespace {

using namespace toolbox_abc;

struct RealCase {
  const char* text;
  double value;
};

TEST(C2r, ReadsSignIntegerAndFractionByTheDigitRule) {
  const RealCase cases[] = {
      {"3.25", 3.25},  {".5", 0.5},    {"5.", 5.0},      {"-3.25", -3.25}, {"12   ", 12.0},
      {"1+2", 92.0},   // the plus sign is a digit -1 in the tens
      {" 12", -88.0},  // so is a leading blank, in the hundreds
      {"1.2.3", 92.3}, // the last point splits: integer part "1.2" is 100 - 10 + 2
      {"", 0.0},       {"    ", 0.0}, {"1e3", 93.0},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(c2r(c.text), c.value) << '"' << c.text << '"';
}

TEST(C2r, LoneMinusIsNegativeZero) {
  EXPECT_EQ(c2r("-"), 0.0);
  EXPECT_TRUE(std::signbit(c2r("-")));
  EXPECT_TRUE(std::signbit(c2r("-  ")));
  EXPECT_TRUE(std::signbit(c2r("-.0")));
}

TEST(C2f, ReadsLowerCaseExponentOnly) {
  const RealCase cases[] = {
      {"12", 12.0},   {"-12", -12.0}, {"-1.5", -1.5}, {"-1.5e2", -150.0}, {"3.e1", 30.0},
      {"1E3", 93.0},  // the capital E is a digit -1 in the tens
      {"1e", 1.0},    {"1e-", 1.0},   // an exponent mark at the end reads no exponent
      {".5e1", 5.0},  {"", 0.0},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(c2f(c.text), c.value) << '"' << c.text << '"';
  EXPECT_EQ(c2f("2.5e-3"), 2.5 * std::pow(10.0, -3.0));
}

TEST(C2f, LoneMinusIsNegativeZero) {
  EXPECT_EQ(c2f("-"), 0.0);
  EXPECT_TRUE(std::signbit(c2f("-")));
}

TEST(C2i, ReadsSignedIntegersByTheDigitRule) {
  const struct {
    const char* text;
    int value;
  } cases[] = {
      {"7", 7},         {"-42", -42},      {"42   ", 42},   {" 12", -88}, {"-", 0}, {"1+2", 92},
      {"2147483647", INT_MAX},
      {"2147483648", INT_MIN},    // 4-byte arithmetic wraps
      {"4294967296", 0},
      // exponent forms
      {"12E2", 1200},   {"12e2", 1200},    {"1234e-2", 12}, {"1234E-5", 0}, {"-15e-1", -1},
      {"5e", 5},        {"5e-", 5},        {"3E0000000000002", 3},  // only 10 exponent characters
      {"7e99999", 0},   // wraps to 0 after 32 factors of ten
      {"-E5", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(c2i(c.text), c.value) << '"' << c.text << '"';
}

TEST(C2i, BlankTextIsABoundsFailure) {
  EXPECT_STOP(c2i("   "), 2, "'string'");
  EXPECT_STOP(c2i(""), 2, "'string'");
}

TEST(C2l, TrueForLeadingTOrTheTwoDottedSpellings) {
  const struct {
    const char* text;
    bool value;
  } cases[] = {
      {"T     ", true},  {"t     ", true},  {"true  ", true},  {".true.", true}, {".TRUE.", true},
      {".True.", false}, {"F     ", false}, {"      ", false}, {"yes   ", false},
  };
  for (const auto& c : cases) EXPECT_EQ(c2l(c.text), c.value) << '"' << c.text << '"';
}

TEST(C2l, TextOfAnotherLengthStops) {
  EXPECT_STOP(c2l("T"), 2, "'string'");
  EXPECT_STOP(c2l(".true. "), 2, "'string'");
}

TEST(I2c, ZeroPaddedDigitsAndAsterisksOutsideTheDomain) {
  const struct {
    int n, i;
    const char* text;
  } cases[] = {
      {3, 7, "007"},     {6, 1234, "001234"}, {1, 0, "0"},   {2, 99, "99"},
      {0, 5, ""},        {-1, 5, ""},
      {2, 100, "**"},    {3, -1, "***"},      {1, INT_MIN, "*"},
      {12, INT_MAX, "002147483647"},
  };
  for (const auto& c : cases) EXPECT_EQ(i2c(c.n, c.i), c.text) << c.n << ", " << c.i;
}

TEST(I2c0, LeadingZerosRemovedAndBlankPadded) {
  const struct {
    int n, i;
    const char* text;
  } cases[] = {
      {3, 123, "123"}, {3, 0, "0  "}, {1, 5, "5"}, {5, 42, "42   "}, {4, 1000, "1000"}, {2, 100, "**"},
  };
  for (const auto& c : cases) EXPECT_EQ(i2c0(c.n, c.i), c.text) << c.n << ", " << c.i;
  EXPECT_STOP(i2c0(0, 1), 2, "'i2c0'");
}

TEST(I2csub, WritesOnlyTheFirstCharactersWithinThree) {
  const struct {
    int n, i;
    const char* before;
    const char* after;
  } cases[] = {
      {2, 7, "abcdef", "07cdef"}, {3, 12, "abc", "012"}, {0, 7, "abc", "abc"},  {-2, 7, "abc", "abc"},
      {5, 42, "abcdef", "000def"},  // beyond 3 characters nothing is written
      {2, 123, "abc", "**c"},
  };
  for (const auto& c : cases) {
    std::string num_mode = c.before;
    i2csub(c.n, c.i, num_mode);
    EXPECT_EQ(num_mode, c.after) << c.n << ", " << c.i;
  }
  std::string short_text = "ab";
  EXPECT_STOP(i2csub(1, 1, short_text), 2, "'num_mode'");
}

TEST(RmAccent, FoldsFrenchLettersAndPadsTheEnd) {
  // É, è, à, é, é: five two-byte letters.
  EXPECT_EQ(rm_accent("\xC3\x89l\xC3\xA8ve \xC3\xA0 \xC3\xA9t\xC3\xA9"), "Eleve a ete     ");
  EXPECT_EQ(rm_accent("\xC3\x80\xC3\x82\xC3\x87\xC3\x88\xC3\x8A\xC3\x8B\xC3\x8E\xC3\x8F\xC3\x9B\xC3\x9C"),
            "AACEEEIIUU" + std::string(10, ' '));
  EXPECT_EQ(rm_accent("\xC3\xA2\xC3\xA7\xC3\xAA\xC3\xAB\xC3\xAE\xC3\xAF\xC3\xBB\xC3\xBC"),
            "aceeiiuu" + std::string(8, ' '));
  EXPECT_EQ(rm_accent("ma\xC3\xB1" "ana"), "ma#ana ");  // ñ is not in the table
  EXPECT_EQ(rm_accent("a\xC3 "), "a# ");  // half a character before a trailing blank
  EXPECT_EQ(rm_accent("plain ascii  "), "plain ascii  ");
  EXPECT_EQ(rm_accent(""), "");
}

TEST(RmAccent, HalfACharacterAtTheVeryEndStops) { EXPECT_STOP(rm_accent("abc\xC3"), 2, "'string'"); }

}  // namespace
