#include "platform/number_format.hpp"

#include <charconv>
#include <cmath>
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
int significant(double value, int digits, char* dig) {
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
  const std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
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

void put_fixed(std::string& out, double value, int w, int d) {
  if (!std::isfinite(value)) return put_special(out, value, w);
  // Too many integer digits for the field: no need to convert.
  if (w > 0 && std::fabs(value) >= 1e15 && std::fabs(value) >= std::pow(10.0, w)) return put_stars(out, w);
  char buf[buffer_size];
  const auto r = std::to_chars(buf, buf + buffer_size - 1, value, std::chars_format::fixed, d);
  char* end = r.ptr;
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

void put_exponent(std::string& out, double value, int w, int d, int e, char letter) {
  if (!std::isfinite(value)) return put_special(out, value, w);
  char buf[buffer_size];
  char* p = buf;
  if (std::signbit(value)) *p++ = '-';
  *p++ = '0';
  *p++ = '.';
  const int exp = significant(value, d, p);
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
void put_list_real(std::string& out, double value, int digits, int width, int exp_digits) {
  const int trail = exp_digits + 2;
  if (!std::isfinite(value)) {
    put_special(out, value, width);
    return;
  }
  char dig[32];
  char buf[64];
  char* p = buf;
  const int exp = significant(value, digits, dig);  // value = 0.DDD * 10^exp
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

void put_list_real8(std::string& out, double value) { put_list_real(out, value, 17, 25, 3); }

void put_list_real4(std::string& out, float value) { put_list_real(out, static_cast<double>(value), 9, 16, 2); }

}  // namespace platform::numfmt
