#include "platform/layout_fields.hpp"
#include "platform/decimal_powers.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cfenv>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <type_traits>

namespace platform::fields {

namespace {

bool is_blank(char c) { return c == ' '; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// NaN, Inf, Infinity (any case, optional sign, NaN optionally followed by "(...)").
bool parse_special(const char* s, std::size_t n, double& value) {
  bool negative = false;
  if (n > 0 && (s[0] == '+' || s[0] == '-')) {
    negative = s[0] == '-';
    ++s;
    --n;
  }
  auto is = [&](const char* word) {
    std::size_t k = 0;
    for (; word[k]; ++k)
      if (k >= n || lower(s[k]) != word[k]) return false;
    return k == n;
  };
  if (is("inf") || is("infinity")) {
    value = negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    return true;
  }
  if (n >= 3 && lower(s[0]) == 'n' && lower(s[1]) == 'a' && lower(s[2]) == 'n' &&
      (n == 3 || (s[3] == '(' && s[n - 1] == ')'))) {
    value = std::numeric_limits<double>::quiet_NaN();
    return true;
  }
  return false;
}

}  // namespace

bool parse_integer(std::string_view field, std::int64_t& value) {
  std::size_t i = 0;
  const std::size_t n = field.size();
  while (i < n && is_blank(field[i])) ++i;
  bool negative = false;
  if (i < n && (field[i] == '+' || field[i] == '-')) {
    negative = field[i] == '-';
    ++i;
    if (i == n) return false;  // a sign that ends the field has no digit after it
  }
  std::uint64_t v = 0;
  constexpr std::uint64_t limit = std::uint64_t{1} << 63;  // |INT64_MIN|
  for (; i < n; ++i) {
    const char c = field[i];
    if (is_blank(c)) continue;
    if (!is_digit(c)) return false;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    if (v > (limit - digit) / 10) return false;
    v = v * 10 + digit;
  }
  if (!negative && v == limit) return false;
  value = negative ? static_cast<std::int64_t>(0 - v) : static_cast<std::int64_t>(v);
  return true;
}

// --- plain decimals with integers ---------------------------------------------------------------
//
// A decimal of at most 19 significant digits is n * 10^q with n < 2^64. For 0 <= q <= 27, n * 5^q
// is an exact integer of at most 127 bits; for -27 <= q < 0, n * 2^s / 5^-q is one division whose
// quotient keeps more than 53 bits and whose remainder says whether anything was dropped. Either
// is rounded once to 53 bits, ties to even: the correctly rounded double, as from_chars gives it.
// When n < 2^53 and q >= -22, n / 10^-q is a division of two exact doubles, itself correctly
// rounded, and cheaper.

namespace {

__extension__ typedef unsigned __int128 u128;

using decimal::pow5;

constexpr double exact_pow10[23] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                    1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

int bit_width(u128 x) {
  const auto high = static_cast<std::uint64_t>(x >> 64);
  return high != 0 ? 128 - std::countl_zero(high) : static_cast<int>(std::bit_width(static_cast<std::uint64_t>(x)));
}

// mantissa * 2^e as a double, for a mantissa in [2^52, 2^53] (2^53 when rounding carried over).
[[gnu::always_inline]] inline double make_double(std::uint64_t mantissa, int e) {
  if (mantissa == (std::uint64_t{1} << 53)) {
    mantissa >>= 1;
    ++e;
  }
  const auto biased = static_cast<std::uint64_t>(e + 52 + 1023);
  return std::bit_cast<double>((biased << 52) | (mantissa & ((std::uint64_t{1} << 52) - 1)));
}

// x * 2^e rounded to a double, ties to even; `sticky` says that x was itself rounded down (some
// value below its last bit was dropped). The result is a normal double for the ranges used here.
double round_to_double(u128 x, int e, bool sticky) {
  const int width = bit_width(x);
  std::uint64_t mantissa;
  if (width <= 53) {
    mantissa = static_cast<std::uint64_t>(x) << (53 - width);
    e -= 53 - width;
  } else {
    const int drop = width - 53;
    mantissa = static_cast<std::uint64_t>(x >> drop);
    const u128 dropped = x & ((u128{1} << drop) - 1);
    const u128 half = u128{1} << (drop - 1);
    if (dropped > half || (dropped == half && (sticky || (mantissa & 1) != 0))) ++mantissa;
    e += drop;
  }
  return make_double(mantissa, e);
}

// round_to_double for a quotient of 54 to 64 bits, in 64-bit arithmetic.
[[gnu::always_inline]] inline double round_quotient(std::uint64_t x, int e, bool sticky) {
  const int drop = 11 - std::countl_zero(x);
  if (drop <= 0) return round_to_double(x, e, sticky);
  std::uint64_t mantissa = x >> drop;
  const std::uint64_t dropped = x & ((std::uint64_t{1} << drop) - 1);
  const std::uint64_t half = std::uint64_t{1} << (drop - 1);
  if (dropped > half || (dropped == half && (sticky || (mantissa & 1) != 0))) ++mantissa;
  return make_double(mantissa, e + drop);
}

// floor(2^127 / 5^j): multiplying by it and shifting stands for a division by 5^j.
constexpr std::array<u128, 28> reciprocal5 = [] {
  std::array<u128, 28> r{};
  for (std::size_t j = 0; j < r.size(); ++j) r[j] = (u128{1} << 127) / pow5[j];
  return r;
}();

// floor(n * 2^shift / 5^j) or one less, for n * 2^shift < 2^127 and a quotient below 2^64: the
// product with the truncated reciprocal is less than one unit short of the true quotient.
[[gnu::always_inline]] inline std::uint64_t estimate_pow5(std::uint64_t n, int shift, int j) {
  const u128 r = reciprocal5[static_cast<std::size_t>(j)];
  const u128 low = static_cast<u128>(n) * static_cast<std::uint64_t>(r);
  const u128 high = static_cast<u128>(n) * static_cast<std::uint64_t>(r >> 64);
  const u128 top = high + (low >> 64);  // n * r / 2^64
  const int s = 127 - shift;            // the quotient is n * r / 2^s
  if (s >= 64) return static_cast<std::uint64_t>(top >> (s - 64));
  return static_cast<std::uint64_t>(top << (64 - s)) | (static_cast<std::uint64_t>(low) >> s);
}

// floor(n * 2^shift / 5^j) and whether the division is exact, under the same conditions: the
// remainder corrects the estimate.
[[gnu::noinline]] std::uint64_t divide_pow5(std::uint64_t n, int shift, int j, bool& inexact) {
  std::uint64_t q = estimate_pow5(n, shift, j);
  const u128 num = static_cast<u128>(n) << shift;
  u128 rem = num - static_cast<u128>(q) * pow5[j];
  if (rem >= pow5[j]) {
    ++q;
    rem -= pow5[j];
  }
  inexact = rem != 0;
  return q;
}

// n * 10^q as a double, or false when this cannot be done exactly here.
[[gnu::always_inline]] inline bool decimal_to_double(std::uint64_t n, int q, double& value) {
  if (n == 0) {
    value = 0;
    return true;
  }
  if (q >= 0) {
    if (q > 27) return false;
    value = round_to_double(static_cast<u128>(n) * pow5[q], q, false);
    return true;
  }
  // Trailing zeros ("0.50000000000000000") make n needlessly long.
  while (n >= (std::uint64_t{1} << 53) && n % 10 == 0 && q < 0) {
    n /= 10;
    ++q;
  }
  if (q >= 0) {  // q is 0 here
    value = static_cast<double>(n);
    return true;
  }
  const int j = -q;
  if (n < (std::uint64_t{1} << 53) && j <= 22) {
    // n and 10^j are both exact doubles: one division, correctly rounded.
    value = static_cast<double>(n) / exact_pow10[j];
    return true;
  }
  if (j > 27) return false;
  const std::uint64_t den = pow5[j];
  // A quotient of 62 to 63 bits, below 2^64, whose low bits settle the rounding: the true value
  // lies below the estimate plus two units, so unless the dropped bits of the estimate are one
  // short of half or exactly half, the estimate rounds as the true value does. Otherwise the
  // remainder says.
  const int shift = std::max(0, static_cast<int>(std::bit_width(den)) + 62 - static_cast<int>(std::bit_width(n)));
  const std::uint64_t estimate = estimate_pow5(n, shift, j);
  const int drop = 11 - std::countl_zero(estimate);
  const std::uint64_t half = std::uint64_t{1} << (drop - 1);
  const std::uint64_t dropped = estimate & ((std::uint64_t{1} << drop) - 1);
  if (dropped + 1 != half && dropped != half) {
    value = round_quotient(estimate, -shift - j, false);
    return true;
  }
  bool inexact = false;
  const std::uint64_t quotient = divide_pow5(n, shift, j, inexact);
  value = round_quotient(quotient, -shift - j, inexact);
  return true;
}

// Eight characters at p as one little-endian word (the first character in the low byte).
std::uint64_t load8(const char* p) {
  std::uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}
// Zero in the bytes that are digits (a carry out of a byte at 0xFA and above only touches the
// bytes after it, beyond the first one that is not a digit).
std::uint64_t non_digits(std::uint64_t v) {
  return ((v & 0xF0F0F0F0F0F0F0F0) | (((v + 0x0606060606060606) & 0xF0F0F0F0F0F0F0F0) >> 4)) ^ 0x3333333333333333;
}
// The value of eight digit characters.
std::uint64_t value8(std::uint64_t v) {
  v -= 0x3030303030303030;
  v = (v * 10) + (v >> 8);  // pairs of digits
  return (((v & 0x000000FF000000FF) * 0x000F424000000064) +
          (((v >> 16) & 0x000000FF000000FF) * 0x0000271000000001)) >>
         32;
}

// The digits at p, accumulated into n (wrapping beyond 19 digits, which the caller refuses): a
// word of eight characters at a time while eight remain, the digits at its start taken at once.
[[gnu::always_inline]] inline const char* digits_into(const char* p, const char* end, std::uint64_t& n) {
  if constexpr (std::endian::native == std::endian::little) {
    while (end - p >= 8) {
      const std::uint64_t v = load8(p);
      const std::uint64_t t = non_digits(v);
      if (t == 0) {
        n = n * 100000000 + value8(v);
        p += 8;
        continue;
      }
      const int k = std::countr_zero(t) / 8;  // digits before the first other character
      if (k > 0) {
        const int shift = 8 * (8 - k);
        n = n * decimal::pow10[k] + value8((v << shift) | (0x3030303030303030 >> (8 * k)));
        p += k;
      }
      return p;
    }
  }
  for (; p != end; ++p) {
    const auto d = static_cast<unsigned char>(*p - '0');
    if (d > 9) break;
    n = n * 10 + d;
  }
  return p;
}

// scan_decimal for any count of leading zeros and digits.
[[gnu::noinline, gnu::cold]] const char* scan_decimal_general(const char* p, const char* end, double& value) {
  const bool negative = p != end && *p == '-';
  if (negative) ++p;
  const char* const start = p;
  while (p != end && *p == '0') ++p;  // leading zeros are not significant
  std::uint64_t n = 0;
  const char* q = digits_into(p, end, n);
  auto significant = static_cast<int>(q - p);
  bool any = q != start;
  int scale = 0;
  p = q;
  if (p != end && *p == '.') {
    ++p;
    const char* fraction = p;
    if (n == 0)
      while (p != end && *p == '0') ++p;  // zeros after the point before the first digit
    q = digits_into(p, end, n);
    significant += static_cast<int>(q - p);
    scale = -static_cast<int>(q - fraction);
    any = any || q != fraction;
    p = q;
  }
  if (!any || significant > 19) return nullptr;
  if (p != end && (*p == 'e' || *p == 'E')) {
    ++p;
    bool exp_negative = false;
    if (p != end && (*p == '+' || *p == '-')) {
      exp_negative = *p == '-';
      ++p;
    }
    std::uint64_t exponent = 0;
    q = digits_into(p, end, exponent);
    if (q == p || q - p > 5) return nullptr;
    p = q;
    scale += exp_negative ? -static_cast<int>(exponent) : static_cast<int>(exponent);
  }
  double v;
  if (!decimal_to_double(n, scale, v)) return nullptr;
  value = negative ? -v : v;
  return p;
}

}  // namespace

// The usual number, as free-form records hold it ("-12345.500000000000", "9.0909090909090912E-02"):
// a short integer part one digit at a time, the fraction eight digits at a time, and at most 19
// digits in all, leading zeros included, so that n cannot overflow and every digit counts as
// significant without further bookkeeping. Anything else goes to the general scan.
const char* scan_decimal(const char* p, const char* end, double& value) {
  const char* const first = p;
  const bool negative = p != end && *p == '-';
  p += negative;
  const char* const start = p;
  std::uint64_t n = 0;
  for (; p != end; ++p) {
    const auto d = static_cast<unsigned char>(*p - '0');
    if (d > 9) break;
    n = n * 10 + d;
  }
  int scale = 0;
  if (p != end && *p == '.') {
    ++p;
    const char* const fraction = p;
    p = digits_into(p, end, n);
    scale = -static_cast<int>(p - fraction);
    if (p - start == 1) return nullptr;  // a point alone
    if (p - start > 20) return scan_decimal_general(first, end, value);
  } else {
    if (p == start) return nullptr;
    if (p - start > 19) return scan_decimal_general(first, end, value);
  }
  if (p != end && (*p | 0x20) == 'e') {
    ++p;
    bool exp_negative = false;
    if (p != end && (*p == '+' || *p == '-')) {
      exp_negative = *p == '-';
      ++p;
    }
    const char* const digits = p;
    int exponent = 0;
    for (; p != end && p - digits < 6; ++p) {
      const auto d = static_cast<unsigned char>(*p - '0');
      if (d > 9) break;
      exponent = exponent * 10 + d;
    }
    if (p == digits || p - digits > 5) return nullptr;
    scale += exp_negative ? -exponent : exponent;
  }
  double v;
  if (!decimal_to_double(n, scale, v)) return nullptr;
  value = negative ? -v : v;
  return p;
}

namespace {

// The common case straight to from_chars: blanks only around the number, a point, no exponent
// letter other than E and no leading '+'. False when the field needs the general reading.
bool parse_plain_real(std::string_view field, int implied, bool single, double& value) {
  std::size_t a = 0;
  std::size_t b = field.size();
  while (a < b && field[a] == ' ') ++a;
  while (b > a && field[b - 1] == ' ') --b;
  if (a == b) return false;
  const char* first = field.data() + a;
  const char* last = field.data() + b;
  if (!is_digit(*first) && *first != '-' && *first != '.') return false;
  if (implied > 0 &&
      std::string_view(first, static_cast<std::size_t>(last - first)).find('.') == std::string_view::npos)
    return false;  // no point: the last `implied` digits are decimals, for the general path
  if (!single && scan_decimal(first, last, value) == last) return true;
  if (single) {
    float f = 0;
    const auto r = std::from_chars(first, last, f);
    if (r.ec != std::errc() || r.ptr != last) return false;
    value = static_cast<double>(f);
    return true;
  }
  const auto r = std::from_chars(first, last, value);
  return r.ec == std::errc() && r.ptr == last;
}

}  // namespace

bool parse_real(std::string_view field, int implied, bool single, bool in_layout, double& value) {
  if (parse_plain_real(field, implied, single, value)) return true;
  return reference::parse_real(field, implied, single, in_layout, value);
}

namespace {

// A real field's characters without its blanks (`buf`, `n`), and room for the text handed to
// from_chars (`num`): on the stack for fields of ordinary length, on the heap beyond.
struct CompactedField {
  static constexpr std::size_t on_stack = 160;
  char stack_buf[on_stack];
  char stack_num[on_stack + 40];
  std::unique_ptr<char[]> heap;
  char* buf = stack_buf;
  char* num = stack_num;
  std::size_t num_size = sizeof stack_num;
  std::size_t n = 0;

  explicit CompactedField(std::string_view field) {
    if (field.size() > on_stack) {
      num_size = field.size() + 40;
      heap = std::make_unique<char[]>(field.size() + num_size);
      buf = heap.get();
      num = heap.get() + field.size();
    }
    for (char c : field)
      if (!is_blank(c)) buf[n++] = c;
  }
};

struct Mantissa {
  std::size_t digits = 0;
  bool point = false;
  std::int64_t decimals = 0;  // digits after the point
};

// Copies the mantissa's digits from buf[i] on to num[m] on; i and m are left after them.
Mantissa copy_mantissa(const char* buf, std::size_t n, std::size_t& i, char* num, std::size_t& m) {
  Mantissa mantissa;
  for (; i < n; ++i) {
    const char c = buf[i];
    if (is_digit(c)) {
      num[m++] = c;
      ++mantissa.digits;
      if (mantissa.point) ++mantissa.decimals;
    } else if (c == '.' && !mantissa.point) {
      mantissa.point = true;
    } else {
      break;
    }
  }
  return mantissa;
}

// The exponent that buf[i..n) holds: a letter e, d or q, or a sign alone, then digits (values
// beyond exponent_cap saturate); false when it is malformed.
bool read_exponent(const char* buf, std::size_t n, std::size_t i, std::int64_t& exponent) {
  const char c = lower(buf[i]);
  if (c == 'e' || c == 'd' || c == 'q')
    ++i;
  else if (c != '+' && c != '-')
    return false;
  bool negative = false;
  if (i < n && (buf[i] == '+' || buf[i] == '-')) {
    negative = buf[i] == '-';
    ++i;
  }
  if (i == n) return false;
  exponent = 0;
  for (; i < n; ++i) {
    if (!is_digit(buf[i])) return false;
    exponent = std::min(exponent * 10 + (buf[i] - '0'), exponent_cap);
  }
  if (negative) exponent = -exponent;
  return true;
}

// The value of "digits e exponent" in num..end, in single or double precision; out of range
// goes to strtod/strtof, which give the infinity or the denormal a formatted read gives.
template <class Real>
bool decimal_text_to(char* num, char* end, double& value) {
  Real r = 0;
  const auto res = std::from_chars(num, end, r);
  if (res.ec == std::errc::result_out_of_range) {
    // strtod raises the overflow it reports: held, so that a process that traps overflows gets
    // the infinity too.
    *end = '\0';
    std::fenv_t held;
    std::feholdexcept(&held);
    if constexpr (std::is_same_v<Real, float>)
      r = std::strtof(num, nullptr);
    else
      r = std::strtod(num, nullptr);
    std::feclearexcept(FE_ALL_EXCEPT);
    std::fesetenv(&held);
  } else if (res.ec != std::errc() || res.ptr != end) {
    return false;
  }
  value = static_cast<double>(r);
  return true;
}

}  // namespace

// Every form a real field may take, one character at a time.
bool reference::parse_real(std::string_view field, int implied, bool single, bool in_layout, double& value) {
  CompactedField s(field);
  const char* buf = s.buf;
  const std::size_t n = s.n;
  if (n == 0) {
    value = 0;
    return true;
  }
  std::size_t i = 0;
  bool negative = false;
  if (buf[0] == '+' || buf[0] == '-') {
    negative = buf[0] == '-';
    i = 1;
    if (n == 1 && in_layout) {  // a sign and blanks: zero, without the sign ("-." keeps it)
      value = 0;
      return true;
    }
  }
  std::size_t m = 0;
  if (negative) s.num[m++] = '-';
  const Mantissa mantissa = copy_mantissa(buf, n, i, s.num, m);
  if (mantissa.digits == 0) {
    // In a layout field, a sign, a point or an exponent without digits stand for zero.
    const char next = i < n ? lower(buf[i]) : 'e';
    if (!in_layout || (next != 'e' && next != 'd' && next != 'q')) return parse_special(buf, n, value);
    s.num[m++] = '0';
  }
  std::int64_t exponent = 0;
  if (i < n && !read_exponent(buf, n, i, exponent)) return false;
  exponent -= mantissa.point ? mantissa.decimals : implied;
  s.num[m++] = 'e';
  char* end = std::to_chars(s.num + m, s.num + s.num_size - 1, exponent).ptr;
  return single ? decimal_text_to<float>(s.num, end, value) : decimal_text_to<double>(s.num, end, value);
}

bool parse_logical(std::string_view field, bool& value) {
  std::size_t i = 0;
  while (i < field.size() && is_blank(field[i])) ++i;
  if (i < field.size() && field[i] == '.') ++i;
  if (i >= field.size()) return false;
  const char c = lower(field[i]);
  if (c == 't')
    value = true;
  else if (c == 'f')
    value = false;
  else
    return false;
  return true;
}

bool store_integer(const io_detail::InRef& target, std::int64_t value) {
  if (target.kind == io_detail::Kind::int8) {
    *static_cast<std::int64_t*>(target.target) = value;
    return true;
  }
  if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max())
    return false;
  *static_cast<std::int32_t*>(target.target) = static_cast<std::int32_t>(value);
  return true;
}

void store_real(const io_detail::InRef& target, double value) {
  if (target.kind == io_detail::Kind::real4)
    *static_cast<float*>(target.target) = static_cast<float>(value);
  else
    *static_cast<double*>(target.target) = value;
}

std::string& text_target(const io_detail::InRef& target) { return *static_cast<std::string*>(target.target); }

const char* kind_name(io_detail::Kind kind) {
  switch (kind) {
    case io_detail::Kind::int4:
    case io_detail::Kind::int8:
      return "INTEGER";
    case io_detail::Kind::real4:
    case io_detail::Kind::real8:
      return "REAL";
    case io_detail::Kind::logical:
      return "LOGICAL";
    case io_detail::Kind::text:
      return "CHARACTER";
  }
  return "?";
}

}  // namespace platform::fields
