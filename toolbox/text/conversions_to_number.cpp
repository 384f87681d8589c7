// Text to number: c2l, c2r, c2f, c2i. Each routine walks the characters itself (see
// conversions.hpp); a text that writes no number stops the run naming the text.
#include <algorithm>
#include <cfenv>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <system_error>

#include "platform/layout_fields.hpp"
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

using platform::fields::exponent_cap;

std::int64_t exponent_value(const NumberText& n) {
  std::int64_t e = 0;
  for (const char c : n.exponent_digits) e = std::min(e * 10 + (c - '0'), exponent_cap);
  return n.exponent_negative ? -e : e;
}

// The correctly rounded double of the text's digits and exponent, for the texts that the
// digit-by-digit arithmetic cannot carry: NaN when the value lies beyond the range of a double; a
// value below the smallest subnormal is 0.
double rounded_value(const NumberText& n) {
  std::string digits;
  digits.reserve(n.integer.size() + n.decimals.size() + 24);
  digits.append(n.integer).append(n.decimals);
  const std::size_t first = std::min(digits.find_first_not_of('0'), digits.size());
  if (first == digits.size()) return 0.0;
  // value = 0.d1d2... * 10^(point), with d1 the first significant digit
  const std::int64_t point = static_cast<std::int64_t>(digits.size() - first) -
                             static_cast<std::int64_t>(n.decimals.size()) + exponent_value(n);
  if (point > 310) return std::numeric_limits<double>::quiet_NaN();
  if (point < -330) return 0.0;
  const std::int64_t scale = exponent_value(n) - static_cast<std::int64_t>(n.decimals.size());
  digits.push_back('e');
  char buffer[24];
  const auto written = std::to_chars(buffer, buffer + sizeof buffer, scale);
  digits.append(buffer, written.ptr);
  double value = 0;
  const auto [end, ec] = std::from_chars(digits.data() + first, digits.data() + digits.size(), value);
  if (ec == std::errc::result_out_of_range) return point > 0 ? std::numeric_limits<double>::quiet_NaN() : 0.0;
  return value;
}

// The floating-point exceptions held (no trap, no flag left behind) for the life of the object.
class HeldExceptions {
 public:
  HeldExceptions() { std::feholdexcept(&held_); }
  ~HeldExceptions() {
    std::feclearexcept(FE_ALL_EXCEPT);
    std::fesetenv(&held_);
  }
  HeldExceptions(const HeldExceptions&) = delete;
  HeldExceptions& operator=(const HeldExceptions&) = delete;

 private:
  std::fenv_t held_;
};

// (integer part + fraction) * 10.0**exponent with the sign. A mantissa without any digit ("-",
// "+", ".", "-.") reads as zero, as the formatted reading of a real does, keeping its sign. The
// arithmetic runs with the floating-point exceptions held; where it leaves the range of normal
// doubles (a subnormal or zero result of nonzero digits, an overflow on the way, a power of ten that
// no normal double holds) or would drop decimals (more than 300 of them), the value is the
// correctly rounded double of the text instead. A number beyond the range of a double is a stop
// naming the text.
double real_value(std::string_view routine, std::string_view text) {
  const std::string_view s = platform::trim_both(text);
  NumberText n;
  if (!split_number(s, n, true)) not_a_number(routine, "a real number", text);

  double magnitude = 0;
  {
    const HeldExceptions held;
    double value = real_digits(n.integer);
    bool carried = n.decimals.size() <= 300;
    if (carried && !n.decimals.empty())
      value += real_digits(n.decimals) / std::pow(10.0, static_cast<double>(n.decimals.size()));
    const bool zero = value == 0.0;
    if (carried && n.exponent) {
      double e = real_digits(n.exponent_digits);
      if (n.exponent_negative) e = -e;
      const double power = std::pow(10.0, e);
      carried = std::isnormal(power);
      value *= power;
    }
    // Stored before the exceptions come back, so that no part of the arithmetic moves after it.
    volatile double result = value;
    // The largest double may be a text beyond the range rounded down on the way: the rounded value
    // decides.
    carried = carried && std::isfinite(result) && (zero || std::isnormal(result)) &&
              result != std::numeric_limits<double>::max();
    magnitude = carried ? result : rounded_value(n);
  }
  if (std::isnan(magnitude)) not_a_number(routine, "a real number within the range of a double", text);
  return n.negative ? -magnitude : magnitude;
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
// 12, "-15e-1" is -1, "21474836470e-1" is 2147483647. The division drops the last digits of the
// integer, so the digits may write a number beyond the 4-byte range that the exponent brings back
// into it. A result beyond the 4-byte range is a stop, never a wrap.
int c2i(std::string_view string) {
  const std::string_view s = platform::trim_both(string);
  NumberText n;
  if (!split_number(s, n, false) || n.point || n.integer.empty())
    platform::runtime_stop("c2i: the text '" + std::string(string) + "' (argument 'string') is not an integer");

  auto too_large = [&]() -> int {
    platform::runtime_stop("c2i: the integer '" + std::string(string) +
                           "' (argument 'string') lies beyond the range of a 4-byte integer");
  };
  std::string_view digits = n.integer;
  const std::int64_t e = n.exponent ? exponent_value(n) : 0;
  if (e < 0) {
    const auto dropped =
        static_cast<std::size_t>(std::min<std::int64_t>(-e, static_cast<std::int64_t>(digits.size())));
    digits.remove_suffix(dropped);
  }
  digits.remove_prefix(std::min(digits.find_first_not_of('0'), digits.size()));
  if (digits.empty()) return 0;
  // The value is the digits followed by e zeros (e > 0): at most 10 digits in all fit.
  const std::int64_t zeros = std::max<std::int64_t>(e, 0);
  if (static_cast<std::int64_t>(digits.size()) + zeros > 10) too_large();
  std::int64_t value = 0;
  for (const char c : digits) value = value * 10 + (c - '0');
  for (std::int64_t k = 0; k < zeros; ++k) value *= 10;
  if (n.negative) value = -value;
  if (value > std::numeric_limits<std::int32_t>::max() || value < std::numeric_limits<std::int32_t>::min())
    too_large();
  return static_cast<int>(value);
}

}  // namespace toolbox_abc
