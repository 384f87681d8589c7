// Line tokenizers: words, comma-separated fields and two-character codes, with the bounds and
// length failures of the caller's arrays.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/array.hpp"
#include "platform/text.hpp"
#include "support/stops.hpp"
#include "toolbox/text/tokenizers.hpp"

namespace {

using platform::Array;
using namespace toolbox_abc;

// An array of `count` texts of `length` characters, pre-filled with a mark so that blanking shows.
Array<std::string> texts(const char* name, int count, std::size_t length) {
  Array<std::string> a(name, count);
  for (std::string& t : a) t = std::string(length, '?');
  return a;
}

std::vector<std::string> first(const Array<std::string>& a, int n) {
  std::vector<std::string> v;
  for (int i = 1; i <= n; ++i) v.push_back(a(i));
  return v;
}

using Words = std::vector<std::string>;

TEST(DecryptGen, SplitsAtBlanksOnly) {
  const struct {
    const char* line;
    Words words;
  } cases[] = {
      {"   Si    O   ", {"Si    ", "O     "}},
      {"a\tb c,d", {"a\tb   ", "c,d   "}},  // tab and comma belong to words
      {"abcdef", {"abcdef"}},               // a word as long as the element fills it
      {"", {}},
      {"      ", {}},
  };
  for (const auto& c : cases) {
    auto cvar = texts("symbdif", 3, 6);
    int n = -1;
    decrypt_gen(c.line, n, cvar);
    EXPECT_EQ(n, static_cast<int>(c.words.size())) << c.line;
    EXPECT_EQ(first(cvar, n), c.words) << c.line;
    for (int i = n + 1; i <= 3; ++i) EXPECT_EQ(cvar(i), "      ") << c.line;
  }
}

TEST(DecryptGen, WordTooLongOrTooManyWordsStops) {
  auto cvar = texts("symbdif", 2, 4);
  int n = 0;
  EXPECT_STOP(decrypt_gen("Si ABCDE", n, cvar), 2, "'cvar'");
  EXPECT_STOP(decrypt_gen("Si O H", n, cvar), 2, "'cvar'");
}

TEST(DecryptGenlong, ReadsTheFirst300ColumnsIntoWordsOf20) {
  auto cvar = texts("words", 100, 20);
  std::string line = platform::fixed("M  CHG  2   1   1   3  -1", 300);
  int n = 0;
  decrypt_genlong(line, n, cvar);
  ASSERT_EQ(n, 7);
  EXPECT_EQ(cvar(1), platform::fixed("M", 20));
  EXPECT_EQ(cvar(2), platform::fixed("CHG", 20));
  EXPECT_EQ(cvar(7), platform::fixed("-1", 20));

  std::string longer = line + " beyond";  // columns after 300 are not part of the line
  decrypt_genlong(longer, n, cvar);
  EXPECT_EQ(n, 7);
}

TEST(DecryptGenlong, WrongLengthsStop) {
  auto words = texts("words", 3, 20);
  int n = 0;
  EXPECT_STOP(decrypt_genlong(std::string(299, ' '), n, words), 2, "'ligne300'");
  auto short_words = texts("words", 3, 12);
  EXPECT_STOP(decrypt_genlong(std::string(300, ' '), n, short_words), 2, "'cvar'");
  const std::string many = platform::fixed("1 2 3 4", 300);
  EXPECT_STOP(decrypt_genlong(many, n, words), 2, "'cvar'");
}

TEST(DecryptGencsv, SplitsAtCommasKeepingBlanks) {
  const struct {
    const char* line;
    Words words;
  } cases[] = {
      {"a,,b, c", {"a    ", "b    ", " c   "}},
      {",x y,", {"x y  "}},
      {"abc  ", {"abc  "}},  // trailing blanks of the line are dropped
      {"  ", {}},
  };
  for (const auto& c : cases) {
    auto cvar = texts("fields", 3, 5);
    int n = -1;
    decrypt_gencsv(c.line, n, cvar);
    EXPECT_EQ(n, static_cast<int>(c.words.size())) << c.line;
    EXPECT_EQ(first(cvar, n), c.words) << c.line;
  }
}

TEST(Decrypt, PairsOfCharactersOrBlankAndOne) {
  const struct {
    const char* line;
    Words codes;
  } cases[] = {
      {"ABC D", {"AB", " C", " D"}}, {"ABC", {"AB", " C"}}, {"A B", {" A", " B"}},
      {"  CuAu ", {"Cu", "Au"}},     {"   ", {}},
  };
  for (const auto& c : cases) {
    auto cvar = texts("codes", 4, 2);
    int n = -1;
    decrypt(c.line, n, cvar, 4);
    EXPECT_EQ(n, static_cast<int>(c.codes.size())) << c.line;
    EXPECT_EQ(first(cvar, n), c.codes) << c.line;
    for (int i = n + 1; i <= 4; ++i) EXPECT_EQ(cvar(i), "  ") << c.line;
  }
}

TEST(Decrypt, CodesBeyondNcvarOrWrongElementsStop) {
  auto cvar = texts("codes", 4, 2);
  int n = 0;
  EXPECT_STOP(decrypt("AB CD EF", n, cvar, 2), 2, "'cvar'");  // only 2 of the 4 elements given
  EXPECT_STOP(decrypt("AB", n, cvar, 5), 2, "'cvar'");        // more than the array holds
  auto wide = texts("codes", 4, 3);
  EXPECT_STOP(decrypt("AB", n, wide, 4), 2, "'cvar'");
}

}  // namespace
