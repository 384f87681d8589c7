// Text to number: c2l, c2r, c2f, c2i. Each routine walks the characters itself (see
// conversions.hpp); a text that writes no number stops the run naming the text.
#include <cfenv>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "platform/stop.hpp"
#include "platform/text.hpp"
#include "toolbox/text/conversions.hpp"

namespace toolbox_abc {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_sign(char c) { return c == '+' || c == '-'; }
bool is_exponent_letter(char c) { return c == 'e' || c == 'E' || c == 'd' || c == 'D'; }

// The pieces of a number written as [sign] digits [. digits] [letter [sign] digits], blanks
// around it removed. For reals, Fortran's own form of a three-digit exponent, which drops the letter
// ("0.100-100"), is taken as well: a sign right after the mantissa starts the exponent.
struct NumberText {
  bool negative = false;
  bool point = false;
  std::string_view integer;   // digits before the point
  std::string_view decimals;  // digits after it
  bool exponent = false;
  bool exponent_negative = false;
  std::string_view exponent_digits;
};

// Splits `s` (no blanks at either end) into its pieces; false when it is not such a number.
bool split_number(std::string_view s, NumberText& n, bool letterless_exponent) {
  std::size_t k = 0;
  auto digits = [&] {
    const std::size_t first = k;
    while (k < s.size() && is_digit(s[k])) ++k;
    return s.substr(first, k - first);
  };
  if (k < s.size() && is_sign(s[k])) n.negative = s[k++] == '-';
  n.integer = digits();
  if (k < s.size() && s[k] == '.') {
    n.point = true;
    ++k;
    n.decimals = digits();
  }
  if (k == s.size()) return true;
  if (is_exponent_letter(s[k])) {
    ++k;
  } else if (!letterless_exponent || !is_sign(s[k])) {
    return false;
  }
  // An exponent needs a mantissa digit before it and a digit of its own.
  if (n.integer.empty() && n.decimals.empty()) return false;
  n.exponent = true;
  if (k < s.size() && is_sign(s[k])) n.exponent_negative = s[k++] == '-';
  n.exponent_digits = digits();
  return !n.exponent_digits.empty() && k == s.size();
}

[[noreturn]] void not_a_number(std::string_view routine, std::string_view what, std::string_view text) {
  platform::runtime_stop(std::string(routine) + ": the text '" + std::string(text) + "' is not " +
                         std::string(what));
}

// The digits read as a decimal integer in real arithmetic: each digit value times 10 to the power
// of its distance from the last digit, summed from the first digit on.
// Leading zeros add nothing and are passed over, so that a long run of them cannot overflow.
double real_digits(std::string_view digits) {
  digits.remove_prefix(std::min(digits.find_first_not_of('0'), digits.size()));
  double sum = 0.0;
  const std::size_t n = digits.size();
  for (std::size_t k = 0; k < n; ++k) sum += (digits[k] - '0') * std::pow(10.0, static_cast<double>(n - 1 - k));
  return sum;
}

// (integer part + fraction) * 10.0**exponent with the sign. A mantissa without any digit ("-",
// "+", ".", "-.") reads as zero, as the formatted reading of a real does, keeping its sign. The
// arithmetic runs with the overflow trap held, so that a number beyond the range of a double is a
// stop naming the text rather than a floating-point signal.
double real_value(std::string_view routine, std::string_view text) {
  const std::string_view s = platform::trim_both(text);
  NumberText n;
  if (!split_number(s, n, true)) not_a_number(routine, "a real number", text);

  std::fenv_t held;
  std::feholdexcept(&held);
  double value = real_digits(n.integer);
  if (!n.decimals.empty()) {
    // Decimals beyond the 300th are below any precision a double holds next to the earlier ones.
    const std::string_view decimals = n.decimals.substr(0, 300);
    value += real_digits(decimals) / std::pow(10.0, static_cast<double>(decimals.size()));
  }
  if (n.exponent) {
    double e = real_digits(n.exponent_digits);
    if (n.exponent_negative) e = -e;
    value *= std::pow(10.0, e);
  }
  // Stored before the trap comes back, so that no part of the arithmetic moves after it.
  volatile double result = value;
  const bool finite = std::isfinite(result);
  std::feclearexcept(FE_ALL_EXCEPT);
  std::fesetenv(&held);
  if (!finite) not_a_number(routine, "a real number within the range of a double", text);
  return n.negative ? -result : result;
}

}  // namespace

bool c2l(std::string_view string) {
  platform::require_length(string, 6, "string");
  return string[0] == 'T' || string[0] == 't' || string == ".true." || string == ".TRUE.";
}

double c2r(std::string_view string) {
  if (platform::trim(string).empty()) return 0.0;
  return real_value("c2r", string);
}

double c2f(std::string_view string) {
  if (platform::trim(string).empty()) return 0.0;
  return real_value("c2f", string);
}

// [sign] digits [letter [sign] digits]: a positive exponent multiplies the integer by 10 to its
// power, a negative one divides it (integer division, toward zero): "12E2" is 1200, "1234e-2" is
// 12, "-15e-1" is -1. A result beyond the 4-byte range is a stop, never a wrap.
int c2i(std::string_view string) {
  const std::string_view s = platform::trim_both(string);
  NumberText n;
  if (!split_number(s, n, false) || n.point || n.integer.empty())
    platform::runtime_stop("c2i: the text '" + std::string(string) + "' (argument 'string') is not an integer");

  constexpr std::int64_t limit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
  auto too_large = [&]() -> int {
    platform::runtime_stop("c2i: the integer '" + std::string(string) +
                           "' (argument 'string') lies beyond the range of a 4-byte integer");
  };
  std::int64_t value = 0;
  for (const char c : n.integer) {
    value = value * 10 + (c - '0');
    if (value > limit) too_large();
  }
  if (n.exponent) {
    std::int64_t e = 0;
    for (const char c : n.exponent_digits) {
      e = e * 10 + (c - '0');
      if (e > 100) break;  // far beyond any power of ten that a 4-byte integer holds
    }
    for (std::int64_t k = 0; k < e && value != 0; ++k) {
      if (n.exponent_negative) {
        value /= 10;
      } else {
        value *= 10;
        if (value > limit) too_large();
      }
    }
  }
  if (n.negative) value = -value;
  if (value > limit - 1) too_large();
  return static_cast<int>(value);
}

}  // namespace toolbox_abc
