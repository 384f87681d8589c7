// Fixed-length text helpers.
#include <gtest/gtest.h>

#include "platform/text.hpp"
#include "support/stops.hpp"

namespace {

using namespace platform;

// assign keeps the target's length of 4, padding "Fe" with two blanks and cutting "Fe_pv" to four
// characters; fixed does the same to a given length.
TEST(FixedText, AssignmentPadsOrCuts) {
  std::string symbol(4, '?');
  assign(symbol, "Fe");
  EXPECT_EQ(symbol, "Fe  ");
  assign(symbol, "Fe_pv");
  EXPECT_EQ(symbol, "Fe_p");
  EXPECT_EQ(fixed("ab", 5), "ab   ");
  EXPECT_EQ(fixed("abcdef", 3), "abc");
}

TEST(FixedText, TrimAndComparison) {
  // trim drops trailing blanks only, so the two leading ones stay, and an all-blank text has a
  // trimmed length of zero.
  EXPECT_EQ(trim("  a b   "), "  a b");
  EXPECT_EQ(len_trim("    "), 0u);
  EXPECT_EQ(trim_both("  a b   "), "a b");
  // same_text ignores trailing blanks but not leading blanks or case.
  EXPECT_TRUE(same_text("-POS", "-POS      "));
  EXPECT_FALSE(same_text("-POS", " -POS"));
  EXPECT_FALSE(same_text("-pos", "-POS"));
}

TEST(FixedText, DeclaredLengths) {
  EXPECT_NO_THROW(require_length("Fe  ", 4, "symbol"));
  EXPECT_STOP(require_length("Fe", 4, "symbol"), 2, "'symbol' (2/4)");
  EXPECT_STOP(require_min_length("short", 80, "title"), 2, "'title'");
}

TEST(FixedText, CheckedSubstrings) {
  EXPECT_EQ(substring("abcdef", 2, 4, "s"), "bcd");
  EXPECT_EQ(substring("abc", 5, 4, "s"), "");  // empty: no test of the bounds
  EXPECT_STOP(substring("abc", 0, 2, "s"), 2, "lower bound (0) of 's' is less than one");
  EXPECT_STOP(substring("abc", 2, 4, "s"), 2, "upper bound (4) of 's' exceeds string length (3)");
  std::string word = "abc";
  // char_at is one-based and gives a writable reference, so position 3 of "abc" is the 'c' that
  // becomes 'z'.
  char_at(word, 3, "word") = 'z';
  EXPECT_EQ(word, "abz");
  EXPECT_STOP(char_at(word, 4, "word"), 2, "'word'");
}

}  // namespace
