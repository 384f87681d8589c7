/*
 * Writes console lines through the platform's formatted output. Centred texts go out one character
 * at a time with non-advancing writes, and a free write then completes the record. Rule lines are
 * one formatted write of a vector of repeated characters. The forms without a unit pass
 * platform::stdout_unit. upcase changes only the ASCII letters a to z.
 */
#include "toolbox/text/console.hpp"

#include <vector>

#include "platform/io.hpp"
#include "platform/text.hpp"
#include "platform/units.hpp"

namespace toolbox_abc {

using platform::write_fmt;
using platform::write_fmt_noadvance;
using platform::write_free;

void printcenteredf(int unit, int width, std::string_view s) {
  const auto length = static_cast<int>(s.size());
  // d is the spare width. With "abc" in 10 columns, d = 7 and d / 2 = 3 blanks come first. With d
  // = 1, no blank is written.
  const int d = width - length;
  if (d > 1) {
    for (int i = 1; i <= d / 2; ++i) write_fmt_noadvance(unit, "(a)", " ");
  }
  for (const char ch : s) write_fmt_noadvance(unit, "(a)", ch);
  write_free(unit);
}

void printcentered(int width, std::string_view s) { printcenteredf(platform::stdout_unit, width, s); }

void printncf(int unit, int n, std::string_view c) {
  platform::require_min_length(c, 1, "c");
  // One formatted write of n single characters: (255a1) starts a new line after every 255.
  const std::vector<char> copies(static_cast<std::size_t>(n > 0 ? n : 0), c.front());
  write_fmt(unit, "(255a1)", copies);
}

void printnc(int n, std::string_view c) { printncf(platform::stdout_unit, n, c); }

std::string upcase(std::string_view string) {
  std::string result(string);
  for (char& ch : result)
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 32);
  return result;
}

}  // namespace toolbox_abc
