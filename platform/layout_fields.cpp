#include "platform/layout_fields.hpp"

#include <charconv>
#include <cstdlib>
#include <limits>
#include <memory>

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

namespace {

// The common case straight to from_chars: blanks only around the number, a point, no exponent
// letter other than E and no leading '+'. False when the field needs the general reading.
bool parse_plain_real(std::string_view field, bool single, double& value) {
  std::size_t a = 0;
  std::size_t b = field.size();
  while (a < b && field[a] == ' ') ++a;
  while (b > a && field[b - 1] == ' ') --b;
  if (a == b) return false;
  const char* first = field.data() + a;
  const char* last = field.data() + b;
  if (!is_digit(*first) && *first != '-' && *first != '.') return false;
  if (std::string_view(first, static_cast<std::size_t>(last - first)).find('.') == std::string_view::npos)
    return false;  // implied decimals, or an integer-looking free-form value: the general path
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
  if (parse_plain_real(field, single, value)) return true;
  return reference::parse_real(field, implied, single, in_layout, value);
}

// Every form a real field may take, one character at a time.
bool reference::parse_real(std::string_view field, int implied, bool single, bool in_layout, double& value) {
  // Collect the characters without blanks, as from_chars wants them: "digits[.digits]e<exp>";
  // a field of any length (on the heap beyond the stack buffers).
  constexpr std::size_t on_stack = 160;
  char stack_buf[on_stack];
  char stack_num[on_stack + 40];
  std::unique_ptr<char[]> heap;
  char* buf = stack_buf;
  char* num = stack_num;
  std::size_t num_size = sizeof stack_num;
  if (field.size() > on_stack) {
    num_size = field.size() + 40;
    heap = std::make_unique<char[]>(field.size() + num_size);
    buf = heap.get();
    num = heap.get() + field.size();
  }
  std::size_t n = 0;
  for (char c : field) {
    if (is_blank(c)) continue;
    buf[n++] = c;
  }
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
  // Mantissa.
  std::size_t m = 0;
  if (negative) num[m++] = '-';
  std::size_t digits = 0;
  bool point = false;
  std::int64_t decimals = 0;
  for (; i < n; ++i) {
    const char c = buf[i];
    if (is_digit(c)) {
      num[m++] = c;
      ++digits;
      if (point) ++decimals;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (digits == 0) {
    // In a layout field, a sign, a point or an exponent without digits stand for zero.
    const char next = i < n ? lower(buf[i]) : 'e';
    if (!in_layout || (next != 'e' && next != 'd' && next != 'q')) return parse_special(buf, n, value);
    num[m++] = '0';
  }
  // Exponent.
  std::int64_t exponent = 0;
  if (i < n) {
    const char c = lower(buf[i]);
    if (c == 'e' || c == 'd' || c == 'q') ++i;
    else if (c != '+' && c != '-') return false;
    bool exp_negative = false;
    if (i < n && (buf[i] == '+' || buf[i] == '-')) {
      exp_negative = buf[i] == '-';
      ++i;
    }
    if (i == n) return false;
    for (; i < n; ++i) {
      if (!is_digit(buf[i])) return false;
      if (exponent < 100000) exponent = exponent * 10 + (buf[i] - '0');
    }
    if (exp_negative) exponent = -exponent;
  }
  if (!point) decimals = implied;
  exponent -= decimals;
  num[m++] = 'e';
  const auto r = std::to_chars(num + m, num + num_size - 1, exponent);
  char* end = r.ptr;
  if (single) {
    float f = 0;
    const auto res = std::from_chars(num, end, f);
    if (res.ec == std::errc::result_out_of_range) {
      *end = '\0';
      f = std::strtof(num, nullptr);
    } else if (res.ec != std::errc() || res.ptr != end) {
      return false;
    }
    value = static_cast<double>(f);
    return true;
  }
  double d = 0;
  const auto res = std::from_chars(num, end, d);
  if (res.ec == std::errc::result_out_of_range) {
    *end = '\0';
    d = std::strtod(num, nullptr);
  } else if (res.ec != std::errc() || res.ptr != end) {
    return false;
  }
  value = d;
  return true;
}

bool parse_logical(std::string_view field, bool& value) {
  std::size_t i = 0;
  while (i < field.size() && is_blank(field[i])) ++i;
  if (i < field.size() && field[i] == '.') ++i;
  if (i >= field.size()) return false;
  const char c = lower(field[i]);
  if (c == 't') value = true;
  else if (c == 'f') value = false;
  else return false;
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
