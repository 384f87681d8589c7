#include "platform/number_format.hpp"
#include "platform/decimal_powers.hpp"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace platform::numfmt {

namespace {

// Largest conversion: a fixed-point double of 309 integer digits with up to 300 decimals.
constexpr std::size_t buffer_size = 720;

void put_right(std::string& out, const char* s, std::size_t n, int w) {
  if (w > 0) {
    if (n > static_cast<std::size_t>(w)) {
      put_stars(out, w);
      return;
    }
    out.append(static_cast<std::size_t>(w) - n, ' ');
  }
  out.append(s, n);
}

// Decimal exponent of a scientific to_chars result "d.ddde+XX" starting at `e` (just after 'e').
int parse_exponent(const char* e, const char* end) {
  int v = 0;
  std::from_chars(e + (*e == '+' ? 1 : 0), end, v);
  return v;
}

// The significant digits and exponent of |value| rounded to `digits` digits (1 to 301): value =
// 0.DDD * 10^exp. Writes the digits into `dig` (no point) and returns exp; zero gives 000 and 0.
// This one asks std::to_chars; significant_exact below does the same work with integers.
int significant_plain(double value, int digits, char* dig) {
  char buf[340];
  const double a = std::fabs(value);
  const auto r = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::scientific, digits - 1);
  const char* p = buf;
  int n = 0;
  dig[n++] = *p++;
  if (*p == '.') ++p;
  while (*p != 'e') dig[n++] = *p++;
  const int exp = parse_exponent(p + 1, r.ptr);
  return a == 0 ? 0 : exp + 1;
}

// --- exact rounding with integers -------------------------------------------------------------
//
// A finite double is m * 2^e with an integer m < 2^53. Its decimal digits at a given position are
// round(m * 2^e * 10^k): for 0 <= k <= 27, m * 5^k fits in 128 bits (5^27 < 2^63), and the power
// of two is a shift whose dropped bits decide the rounding (ties to even); for -27 <= k < 0 it is
// one division. Outside those ranges, and for more digits than 64 bits hold, the to_chars path is
// taken. The differential tests hold both paths to the same bytes.

__extension__ typedef unsigned __int128 u128;

using decimal::pow10;
using decimal::pow5;

// |value| as m * 2^e (value finite, not zero).
void decompose(double value, std::uint64_t& m, int& e) {
  const auto bits = std::bit_cast<std::uint64_t>(value);
  const int biased = static_cast<int>((bits >> 52) & 0x7ff);
  m = bits & ((std::uint64_t{1} << 52) - 1);
  if (biased == 0) {
    e = -1074;
  } else {
    m |= std::uint64_t{1} << 52;
    e = biased - 1075;
  }
}

// x / 2^r rounded to the nearest integer, ties to even (0 < r < 128).
u128 shift_round(u128 x, int r) {
  const u128 q = x >> r;
  const u128 rem = x & ((u128{1} << r) - 1);
  const u128 half = u128{1} << (r - 1);
  return (rem > half || (rem == half && (q & 1) != 0)) ? q + 1 : q;
}

// round(m * 2^e * 10^k) when it can be had exactly and is below 2^64; false otherwise.
bool scaled_round(std::uint64_t m, int e, int k, std::uint64_t& out) {
  if (k >= 0) {
    if (k > 27) return false;
    const u128 p = static_cast<u128>(m) * pow5[k];  // below 2^116
    const int s = k + e;
    u128 n;
    if (s >= 0) {
      if (s > 63 || (p >> (127 - s)) != 0) return false;
      n = p << s;
    } else if (-s >= 120) {
      n = 0;  // below a half
    } else {
      n = shift_round(p, -s);
    }
    if ((n >> 64) != 0) return false;
    out = static_cast<std::uint64_t>(n);
    return true;
  }
  const int j = -k;
  if (j > 27) return false;
  // m * 2^(e - j) / 5^j
  const int t = e - j;
  u128 num = m;
  u128 den = pow5[j];
  if (t >= 0) {
    if (t > 74) return false;
    num <<= t;
  } else {
    if (-t > 64) return false;
    den <<= -t;
  }
  const u128 q = num / den;
  const u128 rem = num - q * den;
  const u128 twice = rem * 2;
  const u128 n = (twice > den || (twice == den && (q & 1) != 0)) ? q + 1 : q;
  if ((n >> 64) != 0) return false;
  out = static_cast<std::uint64_t>(n);
  return true;
}

constexpr char two_digits[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Exactly eight decimal digits of v < 10^8 at p, in 32-bit steps of two digits.
void put_eight(char* p, std::uint32_t v) {
  const std::uint32_t high = v / 10000;
  const std::uint32_t low = v % 10000;
  std::memcpy(p, two_digits + 2 * (high / 100), 2);
  std::memcpy(p + 2, two_digits + 2 * (high % 100), 2);
  std::memcpy(p + 4, two_digits + 2 * (low / 100), 2);
  std::memcpy(p + 6, two_digits + 2 * (low % 100), 2);
}

// The `count` last decimal digits of n, zero-padded, at p[0..count).
void put_digits(char* p, std::uint64_t n, int count) {
  char* q = p + count;
  while (count >= 8) {
    q -= 8;
    put_eight(q, static_cast<std::uint32_t>(n % 100000000));
    n /= 100000000;
    count -= 8;
  }
  while (count >= 2) {
    const auto r = static_cast<std::size_t>(n % 100);
    n /= 100;
    q -= 2;
    q[0] = two_digits[2 * r];
    q[1] = two_digits[2 * r + 1];
    count -= 2;
  }
  if (count == 1) *--q = static_cast<char>('0' + n % 10);
}

// significant_plain's work (digits 1 to 17) with integers; false when it cannot be done exactly.
bool significant_exact(double value, int digits, char* dig, int& exp) {
  const double a = std::fabs(value);
  if (a == 0) {
    std::memset(dig, '0', static_cast<std::size_t>(digits));
    exp = 0;
    return true;
  }
  std::uint64_t m;
  int e;
  decompose(a, m, e);
  const int log2 = e + 63 - std::countl_zero(m);  // floor(log2 a)
  // floor(log2 * log10(2)) (exact for |log2| < 2620), which is floor(log10 a) or one below it.
  int e10 = static_cast<int>((static_cast<std::int64_t>(log2) * 315653) >> 20);
  std::uint64_t n;
  if (!scaled_round(m, e, digits - 1 - e10, n)) return false;
  if (n >= pow10[digits]) {  // one more digit before the point, or a carry to the next power
    ++e10;
    if (!scaled_round(m, e, digits - 1 - e10, n)) return false;
    if (n >= pow10[digits]) return false;
  }
  if (n < pow10[digits - 1]) return false;
  put_digits(dig, n, digits);
  exp = e10 + 1;
  return true;
}

template <bool Exact>
int significant(double value, int digits, char* dig) {
  int exp;
  if (Exact && digits <= 17 && significant_exact(value, digits, dig, exp)) return exp;
  return significant_plain(value, digits, dig);
}

// Fw.d of a finite value as to_chars writes it in fixed form: sign, integer digits ("0" when
// none), then a point and d decimals when d > 0, from round(|value| * 10^d) with integers; false
// when that is not exact here.
bool fixed_exact(double value, int d, char* buf, std::size_t& len) {
  if (d > 19) return false;
  const double a = std::fabs(value);
  std::uint64_t n = 0;
  if (a != 0) {
    std::uint64_t m;
    int e;
    decompose(a, m, e);
    if (!scaled_round(m, e, d, n)) return false;
  }
  char* p = buf;
  if (std::signbit(value)) *p++ = '-';
  const std::uint64_t scale = pow10[d];
  const std::uint64_t whole = d == 19 ? 0 : n / scale;
  if (d == 19 && n >= scale) return false;
  const std::uint64_t frac = d == 19 ? n : n % scale;
  int whole_digits = 1;
  while (whole_digits < 20 && whole >= pow10[whole_digits]) ++whole_digits;
  put_digits(p, whole, whole_digits);
  p += whole_digits;
  if (d > 0) {
    *p++ = '.';
    put_digits(p, frac, d);
    p += d;
  }
  len = static_cast<std::size_t>(p - buf);
  return true;
}

void append_exponent_digits(char*& p, int exp, int count) {
  char tmp[12];
  int n = 0;
  do {
    tmp[n++] = static_cast<char>('0' + exp % 10);
    exp /= 10;
  } while (exp > 0);
  for (int k = n; k < count; ++k) *p++ = '0';
  while (n > 0) *p++ = tmp[--n];
}

}  // namespace

void put_stars(std::string& out, int n) { out.append(static_cast<std::size_t>(n > 0 ? n : 1), '*'); }

void put_integer(std::string& out, std::int64_t value, int w, int m) {
  const bool negative = value < 0;
  const std::uint64_t magnitude =
      negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  char digits[24];
  std::size_t n = 0;
  if (!(m == 0 && value == 0)) {  // Iw.0 writes no digit for zero
    n = static_cast<std::size_t>(std::to_chars(digits, digits + sizeof digits, magnitude).ptr - digits);
  }
  const std::size_t zeros = m > 0 && static_cast<std::size_t>(m) > n ? static_cast<std::size_t>(m) - n : 0;
  const std::size_t total = (negative ? 1 : 0) + zeros + n;
  if (w > 0 && total > static_cast<std::size_t>(w)) return put_stars(out, w);
  if (w > 0) out.append(static_cast<std::size_t>(w) - total, ' ');
  if (w == 0 && total == 0) out += ' ';  // I0.0 with zero: one blank
  if (negative) out += '-';
  out.append(zeros, '0');
  out.append(digits, n);
}

void put_special(std::string& out, double value, int w) {
  const char* s;
  if (std::isnan(value)) {
    s = "NaN";
  } else if (value > 0) {
    s = w >= 8 ? "Infinity" : "Inf";
  } else {
    s = w >= 9 ? "-Infinity" : "-Inf";
  }
  put_right(out, s, std::strlen(s), w);
}

template <bool Exact>
void put_fixed_as(std::string& out, double value, int w, int d) {
  if (!std::isfinite(value)) return put_special(out, value, w);
  // Too many integer digits for the field: no need to convert.
  if (w > 0 && std::fabs(value) >= 1e15 && std::fabs(value) >= std::pow(10.0, w)) return put_stars(out, w);
  char buf[buffer_size];
  std::size_t length = 0;
  if (!(Exact && fixed_exact(value, d, buf, length)))
    length = static_cast<std::size_t>(
        std::to_chars(buf, buf + buffer_size - 1, value, std::chars_format::fixed, d).ptr - buf);
  char* end = buf + length;
  if (d == 0) *end++ = '.';
  const char* s = buf;
  auto n = static_cast<std::size_t>(end - buf);
  const bool negative = buf[0] == '-';
  // The leading zero of a value below one goes when the field is one short ("0.50" in f3.2) and in
  // the narrowest field (F0.d).
  const std::size_t zero_at = negative ? 1 : 0;
  if ((w == 0 || n == static_cast<std::size_t>(w) + 1) && buf[zero_at] == '0' && buf[zero_at + 1] == '.' && d > 0) {
    if (negative) buf[1] = '-';
    s = buf + 1;
    --n;
  }
  put_right(out, s, n, w);
}

template <bool Exact>
void put_exponent_as(std::string& out, double value, int w, int d, int e, char letter) {
  if (!std::isfinite(value)) return put_special(out, value, w);
  // sign, "0.", d digits, then letter, exponent sign and 2 digits (or sign and 3), or with Ee the
  // letter, sign and e digits: a field that cannot hold them even without the leading zero is all
  // asterisks, one that can takes them on the heap if need be.
  const std::size_t length =
      (std::signbit(value) ? 1u : 0u) + 4u + static_cast<std::size_t>(d) + static_cast<std::size_t>(e > 0 ? e : 2);
  if (w > 0 && length > static_cast<std::size_t>(w) + 1) return put_stars(out, w);
  char stack_buf[buffer_size];
  std::string heap;
  if (length >= buffer_size) heap.resize(length + 1);
  char* const buf = length >= buffer_size ? heap.data() : stack_buf;
  char* p = buf;
  if (std::signbit(value)) *p++ = '-';
  *p++ = '0';
  *p++ = '.';
  const int exp = significant<Exact>(value, d, p);
  p += d;
  const int mag = exp < 0 ? -exp : exp;
  if (e > 0) {
    *p++ = letter;
    *p++ = exp < 0 ? '-' : '+';
    int digits = 1;
    for (int t = mag; t >= 10; t /= 10) ++digits;
    if (digits > e) return put_stars(out, w);
    append_exponent_digits(p, mag, e);
  } else if (mag <= 99) {
    *p++ = letter;
    *p++ = exp < 0 ? '-' : '+';
    append_exponent_digits(p, mag, 2);
  } else if (mag <= 999) {
    *p++ = exp < 0 ? '-' : '+';
    append_exponent_digits(p, mag, 3);
  } else {
    return put_stars(out, w);
  }
  auto n = static_cast<std::size_t>(p - buf);
  const char* s = buf;
  if (n == static_cast<std::size_t>(w) + 1) {  // one short: the leading zero goes
    if (buf[0] == '-') buf[1] = '-';
    s = buf + 1;
    --n;
  }
  put_right(out, s, n, w);
}

void put_logical(std::string& out, bool value, int w) {
  if (w > 1) out.append(static_cast<std::size_t>(w - 1), ' ');
  out += value ? 'T' : 'F';
}

void put_list_integer(std::string& out, std::int64_t value, int width) {
  char buf[24];
  const auto r = std::to_chars(buf, buf + sizeof buf, value);
  const auto n = static_cast<std::size_t>(r.ptr - buf);
  if (n < static_cast<std::size_t>(width)) out.append(static_cast<std::size_t>(width) - n, ' ');
  out.append(buf, n);
}

namespace {

// The free-form real field: `digits` significant digits, fixed point from 0.1 up to 10^digits
// (right-aligned in width - trail columns, then `trail` blanks), otherwise d.ddd, E, the signed
// exponent of `exp_digits` digits, right-aligned in `width` columns.
template <bool Exact>
void put_list_real(std::string& out, double value, int digits, int width, int exp_digits) {
  const int trail = exp_digits + 2;
  if (!std::isfinite(value)) {
    put_special(out, value, width);
    return;
  }
  char dig[32];
  char buf[64];
  char* p = buf;
  const int exp = significant<Exact>(value, digits, dig);  // value = 0.DDD * 10^exp
  if (std::signbit(value)) *p++ = '-';
  if (value == 0 || (exp >= 0 && exp <= digits)) {
    if (exp <= 0) {
      *p++ = '0';
      *p++ = '.';
      std::memcpy(p, dig, static_cast<std::size_t>(digits));
      p += digits;
      if (value == 0) --p;  // zero: 0.000 with digits - 1 decimals, like the value 1
    } else {
      std::memcpy(p, dig, static_cast<std::size_t>(exp));
      p += exp;
      *p++ = '.';
      std::memcpy(p, dig + exp, static_cast<std::size_t>(digits - exp));
      p += digits - exp;
    }
    const auto n = static_cast<std::size_t>(p - buf);
    const auto field = static_cast<std::size_t>(width - trail);
    if (n < field) out.append(field - n, ' ');
    out.append(buf, n);
    out.append(static_cast<std::size_t>(trail), ' ');
    return;
  }
  *p++ = dig[0];
  *p++ = '.';
  std::memcpy(p, dig + 1, static_cast<std::size_t>(digits - 1));
  p += digits - 1;
  *p++ = 'E';
  const int e10 = exp - 1;
  *p++ = e10 < 0 ? '-' : '+';
  append_exponent_digits(p, e10 < 0 ? -e10 : e10, exp_digits);
  const auto n = static_cast<std::size_t>(p - buf);
  if (n < static_cast<std::size_t>(width)) out.append(static_cast<std::size_t>(width) - n, ' ');
  out.append(buf, n);
}

}  // namespace

void put_fixed(std::string& out, double value, int w, int d) { put_fixed_as<true>(out, value, w, d); }

void put_exponent(std::string& out, double value, int w, int d, int e, char letter) {
  put_exponent_as<true>(out, value, w, d, e, letter);
}

void put_list_real8(std::string& out, double value) { put_list_real<true>(out, value, 17, 25, 3); }

void put_list_real4(std::string& out, float value) {
  put_list_real<true>(out, static_cast<double>(value), 9, 16, 2);
}

namespace reference {

void put_fixed(std::string& out, double value, int w, int d) { put_fixed_as<false>(out, value, w, d); }

void put_exponent(std::string& out, double value, int w, int d, int e, char letter) {
  put_exponent_as<false>(out, value, w, d, e, letter);
}

void put_list_real8(std::string& out, double value) { put_list_real<false>(out, value, 17, 25, 3); }

void put_list_real4(std::string& out, float value) {
  put_list_real<false>(out, static_cast<double>(value), 9, 16, 2);
}

}  // namespace reference

}  // namespace platform::numfmt
