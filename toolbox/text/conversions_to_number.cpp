// Text to number: c2l, c2r, c2f, c2i. Each routine walks the characters itself by the digit rule
// (see conversions.hpp); none of them reports a malformed number.
#include <cmath>
#include <cstdint>

#include "platform/text.hpp"
#include "toolbox/text/conversions.hpp"

namespace toolbox_abc {

namespace {

// Position of c in "0123456789" minus one: 0..9 for a digit, -1 for anything else.
int digit_value(char c) { return c >= '0' && c <= '9' ? c - '0' : -1; }

// The characters read as a decimal integer in real arithmetic: each digit value times 10 to the
// power of its distance from the last character, summed from the first character on.
double real_digits(std::string_view digits) {
  double sum = 0.0;
  const std::size_t n = digits.size();
  for (std::size_t k = 0; k < n; ++k)
    sum += digit_value(digits[k]) * std::pow(10.0, static_cast<double>(n - 1 - k));
  return sum;
}

// The same in 4-byte integer arithmetic. A text of more digits than an integer holds wraps
// modulo 2^32, as the 4-byte arithmetic of the machine does; unsigned arithmetic keeps that
// wrap well defined.
std::uint32_t integer_digits(std::string_view digits) {
  std::uint32_t sum = 0;
  std::uint32_t power = 1;
  for (std::size_t k = digits.size(); k-- > 0;) {
    sum += static_cast<std::uint32_t>(digit_value(digits[k])) * power;
    power *= 10U;
  }
  return sum;
}

// value * 10^e (e > 0, wrapping modulo 2^32) or value / 10^e (e < 0, integer division). Done one
// factor of ten at a time, which ends as soon as the value is 0: every product is 0 after at most
// 32 factors and every quotient after at most 10, whatever the size of the exponent.
std::uint32_t scale_by_ten(std::uint32_t value, std::int64_t e) {
  if (e >= 0) {
    for (std::int64_t k = 0; k < e && value != 0; ++k) value *= 10U;
    return value;
  }
  auto v = static_cast<std::int32_t>(value);
  for (std::int64_t k = 0; k < -e && v != 0; ++k) v /= 10;
  return static_cast<std::uint32_t>(v);
}

}  // namespace

bool c2l(std::string_view string) {
  platform::require_length(string, 6, "string");
  return string[0] == 'T' || string[0] == 't' || string == ".true." || string == ".TRUE.";
}

double c2r(std::string_view string) {
  std::string_view s = platform::trim(string);
  if (s.empty()) return 0.0;
  bool negative = false;
  if (s[0] == '-') {
    if (s.size() == 1) return -0.0;
    negative = true;
    s.remove_prefix(1);
  }
  // The last point splits the integer part from the fraction.
  std::string_view integer = s;
  double fraction = 0.0;
  if (const std::size_t p = s.rfind('.'); p != std::string_view::npos) {
    const std::string_view decimals = s.substr(p + 1);
    fraction = real_digits(decimals) / std::pow(10.0, static_cast<double>(decimals.size()));
    integer = s.substr(0, p);
  }
  const double value = real_digits(integer) + fraction;
  return negative ? -value : value;
}

double c2f(std::string_view string) {
  std::string_view s = platform::trim(string);
  bool negative = false;
  if (!s.empty() && s[0] == '-') {
    // A lone sign reads as -0.0, as in c2r (the digit rule alone would make it -1).
    if (s.size() == 1) return -0.0;
    negative = true;
    s.remove_prefix(1);
  }
  const std::size_t n = s.size();

  // Positions are 1-based; 0 means "none". The last point and the last "e" count.
  std::size_t dot = 0;
  std::size_t mantissa_end = n;
  std::size_t exponent_mark = 0;  // the exponent digits start after this position
  bool exponent_negative = false;
  for (std::size_t q = 1; q <= n; ++q) {
    const char c = s[q - 1];
    if (c == '.') {
      dot = q;
    } else if (c == 'e') {
      mantissa_end = q - 1;
      exponent_mark = q;
      exponent_negative = q < n && s[q] == '-';
      if (exponent_negative) exponent_mark = q + 1;
    }
  }

  double fraction = 0.0;
  if (dot > 0 && mantissa_end > dot) {
    const std::string_view decimals = s.substr(dot, mantissa_end - dot);
    fraction = real_digits(decimals) / std::pow(10.0, static_cast<double>(decimals.size()));
  }
  double exponent = 0.0;
  if (exponent_mark > 0 && exponent_mark < n) {
    exponent = real_digits(s.substr(exponent_mark));
    if (exponent_negative) exponent = -exponent;
  }
  const double integer = real_digits(dot > 0 ? s.substr(0, dot - 1) : s.substr(0, mantissa_end));

  const double value = (integer + fraction) * std::pow(10.0, exponent);
  return negative ? -value : value;
}

// The exponent form: the first "E" or "e" after the sign ends the mantissa; the exponent is read
// from at most the 10 characters after the letter (an optional "-", then digits by the digit
// rule; characters beyond the tenth are ignored). A positive exponent multiplies the mantissa by
// 10 to its power in 4-byte arithmetic, a negative one divides it (integer division); "12E2" is
// 1200, "1234e-2" is 12, "5e" is 5. The sign applies last: "-15e-1" is -1.
int c2i(std::string_view string) {
  const auto n = static_cast<std::ptrdiff_t>(platform::len_trim(string));
  platform::substring(string, n, n, "string");  // a blank text has no last character: bounds failure
  std::string_view digits = string.substr(0, static_cast<std::size_t>(n));
  const bool negative = digits[0] == '-';
  if (negative) digits.remove_prefix(1);

  const std::size_t letter = digits.find_first_of("Ee");
  std::uint32_t value = integer_digits(digits.substr(0, letter));
  if (letter != std::string_view::npos) {
    std::string_view field = digits.substr(letter + 1, 10);
    const bool exponent_negative = !field.empty() && field[0] == '-';
    if (exponent_negative) field.remove_prefix(1);
    const std::int64_t e = static_cast<std::int32_t>(integer_digits(field));
    value = scale_by_ten(value, exponent_negative ? -e : e);
  }
  return static_cast<std::int32_t>(negative ? 0U - value : value);
}

}  // namespace toolbox_abc
