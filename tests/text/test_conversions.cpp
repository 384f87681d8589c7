// Text and number conversions: numbers read from texts or refused, the integer-to-text forms and
// the folding of accented letters.
#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <utility>

#include "support/stops.hpp"
#include "toolbox/text/conversions.hpp"

namespace {

using namespace toolbox_abc;

struct RealCase {
  const char* text;
  double value;
};

// Texts that the first, digit-by-digit form of these routines already read right: their results
// stay bit for bit what that form gave (the same real arithmetic, digit by digit).
TEST(C2r, KeepsTheResultsOfTextsThatAlwaysReadRight) {
  const RealCase cases[] = {
      {"3.25", 3.25},
      {".5", 0.5},
      {"5.", 5.0},
      {"-3.25", -3.25},
      {"12   ", 12.0},
      {"0.1", 1.0 / 10.0},
      {"123.456", 123.0 + 456.0 / 1000.0},
      {"-0.0001234", -(1234.0 / 1e7)},
      {"98765432.123456789", 98765432.0 + 123456789.0 / 1e9},
      {"0.52917721092", 52917721092.0 / 1e11},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c2r(c.text), c.value) << '"' << c.text << '"';
    EXPECT_EQ(c2f(c.text), c.value) << '"' << c.text << '"';
  }
  // The exponent forms that the lower-case "e" always read.
  EXPECT_EQ(c2f("2.5e-3"), 2.5 * std::pow(10.0, -3.0));
  EXPECT_EQ(c2f("-1.5e2"), -150.0);
  EXPECT_EQ(c2f("3.e1"), 30.0);
  EXPECT_EQ(c2f(".5e1"), 5.0);
  EXPECT_EQ(c2f("0.123456e-5"), 0.123456 * std::pow(10.0, -5.0));
}

TEST(C2r, ReadsBlanksSignsAndEveryExponentForm) {
  const RealCase cases[] = {
      {" 12", 12.0},
      {"  -3.5  ", -3.5},
      {"+7", 7.0},
      {"+0.25", 0.25},
      {"3.0e+2", 300.0},
      {"1E3", 1000.0},
      {"1e3", 1000.0},
      {"1.5D2", 150.0},
      {"1.5d-2", 1.5 * std::pow(10.0, -2.0)},
      {"-0.2500000000D+01", -2.5},
      {"0.100-100", 0.1 * std::pow(10.0, -100.0)},  // three-digit exponent without its letter
      {"0.100+101", 0.1 * std::pow(10.0, 101.0)},
      {"7e0", 7.0},
      {"", 0.0},
      {"    ", 0.0},
      {".", 0.0},
      {"+", 0.0},
      {"1e-400", 0.0},  // below the smallest double: zero, as the formatted reading gives
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c2r(c.text), c.value) << '"' << c.text << '"';
    EXPECT_EQ(c2f(c.text), c.value) << '"' << c.text << '"';
  }
}

TEST(C2r, LoneMinusIsNegativeZero) {
  for (const char* text : {"-", "-  ", "-.0", "-."}) {
    EXPECT_EQ(c2r(text), 0.0) << text;
    EXPECT_TRUE(std::signbit(c2r(text))) << text;
    EXPECT_TRUE(std::signbit(c2f(text))) << text;
  }
}

TEST(C2r, TextThatWritesNoNumberStopsQuotingIt) {
  for (const char* text :
       {"1+2x", "1.2.3", "abc", "1e", "1e-", "e5", "1 2", "--1", "1,5", "0x10", "nan", "inf", "1.0E+3a", "l.5"}) {
    EXPECT_STOP(c2r(text), 2, "c2r: the text '" + std::string(text) + "' is not a real number");
    EXPECT_STOP(c2f(text), 2, "c2f: the text '" + std::string(text) + "'");
  }
}

TEST(C2r, BeyondTheRangeOfADoubleStops) {
  // 1.7976931348623159e308 lies above the midpoint of the largest double and the next power of 2.
  for (const std::string& text : {std::string("1e309"), std::string("-2.5D+400"), "1" + std::string(400, '0'),
                                  std::string("1.7976931348623159e308")})
    EXPECT_STOP(c2r(text), 2, "within the range of a double");
  // A long fraction is no overflow, however many digits it has.
  EXPECT_EQ(c2r("0." + std::string(400, '0')), 0.0);
}

std::uint64_t bits(double x) { return std::bit_cast<std::uint64_t>(x); }

// Texts the digit-by-digit arithmetic cannot carry read to the correctly rounded double, as strtod
// gives it: subnormal results, values within range whose digits or power of ten are not, more than
// 300 decimals.
TEST(C2r, SubnormalsAndBigExponentsReadToTheRoundedValue) {
  const RealCase cases[] = {
      {"4.9406564584124654e-324", 4.9406564584124654e-324},  // the smallest double as %.17g writes it
      {"1000e-326", 1e-323},
      {"123456789e-320", 1.23456789e-312},
      {"-123456789e-320", -1.23456789e-312},
      {"2.2250738585072009e-308", 2.2250738585072009e-308},  // the largest subnormal
      {"2.2250738585072014e-308", 2.2250738585072014e-308},  // the smallest normal double
      {"2.5D-320", 2.5e-320},
      {"0.5-320", 5e-321},  // a three-digit exponent without its letter
      {"0.1e309", 1e308},
      {"0.001e310", 1e307},
      {"1.7976931348623157e308", 1.7976931348623157e308},
      {"0e400", 0.0},
      {"0.0E+99999", 0.0},
      {"1e-400", 0.0},
      {"2.4703282292062328e-324", 4.9406564584124654e-324},  // just above half the smallest: up
      {"2.4703282292062327e-324", 0.0},                      // just below: down to zero
  };
  for (const auto& c : cases) {
    EXPECT_EQ(bits(c2r(c.text)), bits(c.value)) << '"' << c.text << "\" gives " << c2r(c.text);
    EXPECT_EQ(bits(c2f(c.text)), bits(c.value)) << '"' << c.text << '"';
  }
  const std::string zeros300(300, '0');
  const std::pair<std::string, double> long_cases[] = {
      {"1" + std::string(400, '0') + "e-300", 1e100},
      {"-1" + std::string(400, '0') + "e-400", -1.0},
      {"0." + zeros300 + std::string(20, '0') + "5", 5e-321},
      {"0." + zeros300 + "123456789e300", 1.23456789e-1},
      {"3." + zeros300 + "1", 3.0},
  };
  for (const auto& [text, value] : long_cases)
    EXPECT_EQ(bits(c2r(text)), bits(value)) << text.substr(0, 12) << "... of " << text.size() << " characters";
  // The sign of a value below the smallest double stays on its zero.
  for (const char* text : {"-1e-400", "-0e400", "-2.4703282292062327e-324"}) {
    EXPECT_EQ(c2r(text), 0.0) << text;
    EXPECT_TRUE(std::signbit(c2r(text))) << text;
  }
}

// Random subnormal doubles written with 1 to 25 significant digits read as strtod reads them.
TEST(C2r, RandomSubnormalDecimalsReadAsStrtodReadsThem) {
  std::mt19937_64 rng(27);
  int zeros = 0;
  for (int k = 0; k < 4000; ++k) {
    const double v = std::bit_cast<double>(rng() & ((std::uint64_t{1} << 52) - 1));
    char text[64];
    std::snprintf(text, sizeof text, "%.*e", static_cast<int>(rng() % 25), v);
    const double want = std::strtod(text, nullptr);
    zeros += want == 0.0;
    ASSERT_EQ(bits(c2r(text)), bits(want)) << text;
    ASSERT_EQ(bits(c2f(text)), bits(want)) << text;
  }
  EXPECT_LT(zeros, 40);
}

TEST(C2i, ReadsSignedIntegersWithBlanksAndExponents) {
  const struct {
    const char* text;
    int value;
  } cases[] = {
      {"7", 7},
      {"-42", -42},
      {"42   ", 42},
      {" 12", 12},
      {"+7", 7},
      {"  +1 ", 1},
      {"0", 0},
      {"-0", 0},
      {"2147483647", INT_MAX},
      {"-2147483648", INT_MIN},
      // exponent forms: a negative exponent divides, toward zero
      {"12E2", 1200},
      {"12e2", 1200},
      {"12e+2", 1200},
      {"1234e-2", 12},
      {"1234E-5", 0},
      {"-15e-1", -1},
      {"3E0000000000002", 300},
      {"5e-99999999999", 0},
      {"0e99999", 0},
      {"2D1", 20},
      // the digits alone beyond the range, the exponent bringing them back
      {"21474836470e-1", INT_MAX},
      {"-21474836480e-1", INT_MIN},
      {"214748364799e-2", INT_MAX},
      {"99999999999999999999999e-20", 999},
      {"99999999999999999999999e-99999999999999999999", 0},
      {"0000000000000000000001e9", 1000000000},
      {"-2147483648e0", INT_MIN},
  };
  for (const auto& c : cases) EXPECT_EQ(c2i(c.text), c.value) << '"' << c.text << '"';
}

TEST(C2i, TextThatWritesNoIntegerStopsQuotingIt) {
  for (const char* text : {"", "   ", "-", "+", "1+2", "1.5", "12.", "abc", "5e", "5e-", "-E5", "1 2", "l"})
    EXPECT_STOP(c2i(text), 2, "c2i: the text '" + std::string(text) + "' (argument 'string') is not an integer");
}

TEST(C2i, OverflowIsAStopNotAWrap) {
  for (const char* text : {"2147483648", "-2147483649", "4294967296", "99999999999999999999999", "7e99999", "3e9",
                           "-3e9", "21474836480e-1", "-21474836490e-1", "22e8", "1e99999999999999999999"})
    EXPECT_STOP(c2i(text), 2, "beyond the range of a 4-byte integer");
}

TEST(C2l, TrueForLeadingTOrTheTwoDottedSpellings) {
  const struct {
    const char* text;
    bool value;
  } cases[] = {
      {"T     ", true},  {"t     ", true},  {"true  ", true},  {".true.", true},  {".TRUE.", true},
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
      {3, 7, "007"}, {6, 1234, "001234"}, {1, 0, "0"},    {2, 99, "99"},     {0, 5, ""},
      {-1, 5, ""},   {2, 100, "**"},      {3, -1, "***"}, {1, INT_MIN, "*"}, {12, INT_MAX, "002147483647"},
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
      {2, 7, "abcdef", "07cdef"}, {3, 12, "abc", "012"},       {0, 7, "abc", "abc"},
      {-2, 7, "abc", "abc"},      {5, 42, "abcdef", "000def"},  // beyond 3 characters nothing is written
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
  EXPECT_EQ(rm_accent("ma\xC3\xB1"
                      "ana"),
            "ma#ana ");                   // ñ is not in the table
  EXPECT_EQ(rm_accent("a\xC3 "), "a# ");  // half a character before a trailing blank
  EXPECT_EQ(rm_accent("plain ascii  "), "plain ascii  ");
  EXPECT_EQ(rm_accent(""), "");
}

TEST(RmAccent, HalfACharacterAtTheVeryEndStops) { EXPECT_STOP(rm_accent("abc\xC3"), 2, "'string'"); }

}  // namespace
