// The number rule of the format readers (parse_real, parse_int): a whole field in one plain decimal
// form, read to the correctly rounded double or refused; held to strtod and strtoll over millions of
// generated fields.
#include <gtest/gtest.h>

#include <bit>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <random>
#include <string>
#include <string_view>

#include "platform/units.hpp"
#include "support/process.hpp"
#include "support/sanitizers.hpp"
#include "support/stops.hpp"
#include "toolbox/text/line_reader.hpp"

namespace {

using namespace toolbox_abc;

std::uint64_t bits(double x) { return std::bit_cast<std::uint64_t>(x); }

// Equal results: both refused, or both the same double, bit for bit (the sign of zero counts).
::testing::AssertionResult same(const std::optional<double>& got, const std::optional<double>& want) {
  if (got.has_value() != want.has_value() || (got && bits(*got) != bits(*want))) {
    char b[96];
    auto show = [&b](const std::optional<double>& v) {
      if (!v) return std::string("refused");
      std::snprintf(b, sizeof b, "%.17g", *v);
      return std::string(b);
    };
    return ::testing::AssertionFailure() << "got " << show(got) << ", expected " << show(want);
  }
  return ::testing::AssertionSuccess();
}

// 2^-1075, half the smallest subnormal, exactly.
const std::string half_smallest =
    "2.470328229206232720882843964341106861825299013071623822127928412503377536351043759326499181"
    "80817996189898282347722858865463328355177969898199387398005390939063150356595155702263922908"
    "58392449105184435931802849936536152500319370457678249219365623669863658480757001585769269903"
    "70631192827955855133292783433840935197801553124659726357957462276646527282722005637400648549"
    "99770965994704540208281662262378573934507363390079677619305775067401763246736009689513405355"
    "37458516661134223766678604162159680461914467291840300530057530849048765391711386591646239524"
    "91262365388187963623937328042389101867234849766823508986338858792562830275599565752445550725"
    "51893136908362547791869486679949683240497058210285131854513962138377228261454376934125320985"
    "91327667236328125e-324";

std::string text_shown(const std::string& text) {
  return text.size() <= 80 ? text : text.substr(0, 40) + "...(" + std::to_string(text.size()) + " characters)";
}

TEST(ParseReal, TheWholeFieldOrNothing) {
  const std::string ones_zeros = "1" + std::string(310, '0');
  struct Case {
    std::string field;
    std::optional<double> value;
  };
  const Case cases[] = {
      // Something after a number that no double holds is no underflow.
      {"1e-400abc", std::nullopt},
      {"1e999-", std::nullopt},
      {"2e-500,3", std::nullopt},
      {"1d-400-7", std::nullopt},
      {"1e-400 7", std::nullopt},
      {"1e-400e5", std::nullopt},
      {"-1e-400.", std::nullopt},
      // One sign at most, before the mantissa and before the exponent's digits.
      {"+-5", std::nullopt},
      {"-+5", std::nullopt},
      {"--5", std::nullopt},
      {"+-1.75", std::nullopt},
      {"1e+-5", std::nullopt},
      {"1e--5", std::nullopt},
      {"+5", 5.0},
      {"-5", -5.0},
      {"1e+5", 1e5},
      // A long mantissa: its value decides, not the sign of the exponent.
      {ones_zeros + "e-1", std::nullopt},
      {ones_zeros + "e-10", 1e300},
      {"1" + std::string(400, '0') + "e-400", 1.0},
      {"0." + std::string(400, '0') + "1e401", 1.0},
      {"0." + std::string(330, '0') + "1", 0.0},
      {"-0." + std::string(330, '0') + "1", -0.0},
      {"0." + std::string(320, '0') + "5", 5e-321},
      // Below the smallest double: zero with the field's sign.
      {"1e-400", 0.0},
      {"-1e-400", -0.0},
      {"-1D-400", -0.0},
      {"1e-331", 0.0},
      {"-0", -0.0},
      {"-0.0e999", -0.0},
      {"1e-99999999999999999999999", 0.0},
      {"1e99999999999999999999999", std::nullopt},
      {"0e99999999999999999999999", 0.0},
      // Subnormals, correctly rounded: half the smallest one rounds to even (0), above half up.
      {"4.9406564584124654e-324", 4.9406564584124654e-324},
      {"2.4703282292062327208828439643411068618252990130716238221279284125033775363510437593264991818"
       "0e-324",
       0.0},
      {"2.4703282292062327208828439643411068618252990130716238221279284125033775363510437593264991818"
       "1e-324",
       4.9406564584124654e-324},
      {half_smallest, 0.0},
      {"-" + half_smallest, -0.0},
      {half_smallest.substr(0, half_smallest.find('e')) + "1e-324", 4.9406564584124654e-324},
      {"1000e-326", 1e-323},
      {"123456789e-320", 1.23456789e-312},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(text_shown(c.field));
    EXPECT_TRUE(same(parse_real(c.field), c.value));
    EXPECT_TRUE(same(line_reader_detail::parse_real_plain(c.field), c.value));
  }
}

TEST(ParseInt, OneSignThenDigits) {
  for (const char* field : {"+-5", "-+5", "--5", "++5", "5-", "+", "-", " 5", "5 "}) {
    SCOPED_TRACE(field);
    EXPECT_EQ(parse_int(field), std::nullopt);
  }
  EXPECT_EQ(parse_int("+5"), 5);
  EXPECT_EQ(parse_int("-5"), -5);
  EXPECT_EQ(parse_int("-2147483648"), INT_MIN);
  EXPECT_EQ(parse_int("-2147483649"), std::nullopt);
  EXPECT_EQ(parse_int("+0002147483647"), INT_MAX);
}

// A reader stops on such a field, naming it, instead of reading it as 0.
TEST(ParseReal, AReaderStopsNamingTheField) {
  constexpr int unit = 48;
  test_support::InScratchDir scratch({unit});
  scratch.dir.write("atoms.txt", "1 1 1e-400abc\n1 1 +-1.75\n");
  platform::open_unit(unit, "atoms.txt", platform::FileStatus::old);
  LineReader in(unit, "test");
  for (const char* text : {"1e-400abc", "+-1.75"}) {
    const std::string_view record = in.need("a line");
    Fields f(record);
    EXPECT_EQ(in.real_field(f.next(), "x", record), 1.0);
    EXPECT_EQ(in.real_field(f.next(), "y", record), 1.0);
    EXPECT_STOP(in.real_field(f.next(), "z", record), 2,
                "line " + std::to_string(in.line()) + ": expected z (a number), found '" + text + "' in");
  }
}

// --- the differential test ----------------------------------------------------------------------

// [sign] (digits [. [digits]] | . digits) [(E|e|D|d) [sign] digits], as a small automaton.
bool real_grammar(std::string_view s) {
  enum State { start, sign, integer, point_first, fraction, letter, exponent_sign, exponent };
  State state = start;
  for (const char c : s) {
    const bool digit = c >= '0' && c <= '9';
    const bool plus_minus = c == '+' || c == '-';
    const bool letter_char = c == 'e' || c == 'E' || c == 'd' || c == 'D';
    switch (state) {
      case start:
        state = plus_minus ? sign : digit ? integer : c == '.' ? point_first : letter;
        if (!plus_minus && !digit && c != '.') return false;
        break;
      case sign:
        if (digit)
          state = integer;
        else if (c == '.')
          state = point_first;
        else
          return false;
        break;
      case integer:
        if (c == '.')
          state = fraction;
        else if (letter_char)
          state = letter;
        else if (!digit)
          return false;
        break;
      case point_first:
        if (!digit) return false;
        state = fraction;
        break;
      case fraction:
        if (letter_char)
          state = letter;
        else if (!digit)
          return false;
        break;
      case letter:
        if (plus_minus)
          state = exponent_sign;
        else if (digit)
          state = exponent;
        else
          return false;
        break;
      case exponent_sign:
      case exponent:
        if (!digit) return false;
        state = exponent;
        break;
    }
  }
  return state == integer || state == fraction || state == exponent;
}

// strtod on the field in that grammar (D read as E): accepted when it is a finite double.
std::optional<double> reference_real(const std::string& field) {
  if (!real_grammar(field)) return std::nullopt;
  std::string mapped = field;
  for (char& c : mapped)
    if (c == 'd' || c == 'D') c = 'e';
  char* end = nullptr;
  const double value = std::strtod(mapped.c_str(), &end);
  if (end != mapped.c_str() + mapped.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

// strtoll on [sign] digits: accepted when it is in range of an int.
std::optional<int> reference_int(const std::string& field) {
  const std::size_t k = !field.empty() && (field[0] == '+' || field[0] == '-') ? 1 : 0;
  if (k == field.size()) return std::nullopt;
  for (std::size_t i = k; i < field.size(); ++i)
    if (field[i] < '0' || field[i] > '9') return std::nullopt;
  errno = 0;
  char* end = nullptr;
  const long long value = std::strtoll(field.c_str(), &end, 10);
  if (errno == ERANGE || end != field.c_str() + field.size() || value < INT_MIN || value > INT_MAX)
    return std::nullopt;
  return static_cast<int>(value);
}

// Fields of every kind the rule meets: numbers printed from random doubles at any precision, the
// exact midpoints between neighbouring doubles and texts just above or below them, long mantissas
// and runs of zeros, exponents at the limits of the range, signs (one, none or two), the exponent
// letters, and something after the number.
class Texts {
 public:
  explicit Texts(std::uint64_t seed) : rng_(seed) {}

  std::string real() {
    std::string t;
    const unsigned kind = below(100);
    if (kind < 4) {
      static const char* const odd[] = {"",    "nan", "inf", "-inf", "+nan", "0x1p3", "-0x10", "Infinity",
                                        ".",   "+",   "-",   "e5",   ".e5",  "+.",    "1e",    "1e+",
                                        "-.e", " 1",  "1 ",  "1,5",  "1..2", "1.2.3", "1e5.",  "\t2"};
      t = odd[below(sizeof odd / sizeof odd[0])];
    } else if (kind < 25) {
      t = printed_double();
    } else if (kind < 40) {
      t = near_midpoint();
    } else {
      t = composed();
    }
    if (below(100) < 8) t = sign_text() + t;
    if (below(100) < 10) t += junk();
    return t;
  }

  std::string integer() {
    std::string t = sign_text();
    if (below(100) < 3) return t + junk();
    if (below(4) == 0) t += std::string(below(12), '0');
    switch (below(4)) {
      case 0:
        t += std::to_string(rng_() >> below(64));
        break;
      case 1: {
        static const char* const edges[] = {"2147483647", "2147483648",          "2147483646",
                                            "4294967296", "9223372036854775807", "9223372036854775808"};
        t += edges[below(6)];
        break;
      }
      case 2:
        t += std::to_string(below(1000));
        break;
      default:
        t += digits(1 + below(25));
    }
    if (below(100) < 8) t += junk();
    return t;
  }

 private:
  unsigned below(std::uint64_t n) { return static_cast<unsigned>(rng_() % n); }

  // n random digits, 18 from each draw.
  std::string digits(std::size_t n) {
    std::string d(n, '0');
    std::uint64_t draw = 0;
    for (std::size_t k = 0; k < n; ++k) {
      if (k % 18 == 0) draw = rng_();
      d[k] = static_cast<char>('0' + draw % 10);
      draw /= 10;
    }
    return d;
  }

  std::string sign_text() {
    static const char* const signs[] = {"", "", "", "", "", "", "-", "-", "+", "+-", "-+", "--", "++"};
    return signs[below(sizeof signs / sizeof signs[0])];
  }

  std::string junk() {
    static const char* const tails[] = {"a",  "-",  "+",   ",",  ".",    "e", "d", "E", " ",  "x",  "-7",
                                        "+7", "e5", "1e5", ",3", "-400", "D", "/", "*", "\t", ".5", "e-"};
    return tails[below(sizeof tails / sizeof tails[0])];
  }

  double any_double() {
    switch (below(4)) {
      case 0: {
        double v;
        do v = std::bit_cast<double>(rng_() & ~(std::uint64_t{1} << 63));
        while (!std::isfinite(v));
        return v;
      }
      case 1:  // subnormal
        return std::bit_cast<double>(rng_() & ((std::uint64_t{1} << 52) - 1));
      case 2:  // near the largest
        return std::bit_cast<double>(std::bit_cast<std::uint64_t>(1.7976931348623157e308) - below(1000000));
      default: {  // the usual range
        std::uniform_real_distribution<double> u(0.5, 1.0);
        return std::ldexp(u(rng_), static_cast<int>(below(120)) - 60);
      }
    }
  }

  std::string printed_double() {
    char b[64];
    const int precision = static_cast<int>(below(26));
    const double v = any_double();
    const int n = below(2) == 0 ? std::snprintf(b, sizeof b, "%.*e", precision, v)
                                : std::snprintf(b, sizeof b, "%.*g", precision, v);
    std::string t(b, static_cast<std::size_t>(n));
    if (below(3) == 0)
      for (char& c : t)
        if (c == 'e') c = "eEdD"[below(4)];
    return t;
  }

  // The exact decimal of the midpoint of a double and the next one up (long double holds it
  // exactly), whole, cut short (below it) or with a digit added (above it).
  std::string near_midpoint() {
    const double v = any_double();
    const double up = std::nextafter(v, HUGE_VAL);
    if (!std::isfinite(up)) return printed_double();
    const long double mid = (static_cast<long double>(v) + static_cast<long double>(up)) / 2;
    // Every digit (up to 767 significant ones) now and then, 20 to 60 of them otherwise.
    const int precision = below(16) == 0 ? 780 : 20 + static_cast<int>(below(41));
    static char b[900];
    const int n = std::snprintf(b, sizeof b, "%.*Le", precision, mid);
    std::string t(b, static_cast<std::size_t>(n));
    const std::size_t e = t.find('e');
    std::string mantissa = t.substr(0, e);
    const std::string exponent = t.substr(e);
    while (mantissa.size() > 3 && mantissa.back() == '0') mantissa.pop_back();
    switch (below(3)) {
      case 0:
        break;
      case 1:
        if (mantissa.size() > 4) mantissa.resize(2 + below(mantissa.size() - 2));
        break;
      default:
        mantissa += std::string(below(5), '0') + static_cast<char>('1' + below(9));
    }
    return mantissa + exponent;
  }

  // Integer digits, a point and decimals, an exponent: each part of any length the rule meets.
  std::string composed() {
    std::string t;
    const unsigned zeros = below(10);
    if (zeros >= 7) t += std::string(zeros == 9 ? below(400) : below(5), '0');
    const std::size_t integer_digits = below(20) == 0 ? 290 + below(500) : below(22);
    t += digits(integer_digits);
    if (below(10) < 6) {
      t += '.';
      if (below(5) == 0) t += std::string(below(345), '0');
      t += digits(below(20) == 0 ? 290 + below(500) : below(22));
    }
    if (t.find_first_of("0123456789") == std::string::npos) t += digits(1 + below(3));
    if (below(10) < 7) {
      t += "eEdD"[below(4)];
      const unsigned sign = below(3);
      t += sign == 0 ? "" : sign == 1 ? "-" : "+";
      long long exponent = 0;
      const auto leading = static_cast<long long>(integer_digits);
      switch (below(6)) {
        case 0:
          exponent = below(30);
          break;
        case 1:  // a magnitude just inside or outside the range of doubles
          exponent = static_cast<long long>(below(40)) + 290 - leading;
          break;
        case 2:
          exponent = static_cast<long long>(below(40)) + 300 + leading;
          break;
        case 3:
          exponent = static_cast<long long>(below(130)) + 300;
          break;
        case 4:
          exponent = static_cast<long long>(rng_() >> below(64));
          break;
        default:
          exponent = static_cast<long long>(below(2000));
      }
      if (exponent < 0) exponent = -exponent;
      if (below(8) == 0) t += std::string(below(4), '0');
      t += std::to_string(exponent);
    }
    return t;
  }

  std::mt19937_64 rng_;
};

TEST(ParseReal, AgreesWithStrtodOverGeneratedFields) {
  const int count = test_support::sanitized ? 200000 : 2000000;
  Texts texts(20261216);
  int accepted = 0;
  int failures = 0;
  for (int k = 0; k < count && failures < 20; ++k) {
    const std::string field = texts.real();
    const std::optional<double> want = reference_real(field);
    accepted += want.has_value();
    const auto fast = same(parse_real(field), want);
    const auto plain = same(line_reader_detail::parse_real_plain(field), want);
    if (!fast || !plain) {
      ++failures;
      ADD_FAILURE() << "'" << text_shown(field) << "': parse_real " << fast.message() << "; parse_real_plain "
                    << plain.message();
    }
  }
  // Most generated fields are numbers, and a good share are refused.
  EXPECT_GT(accepted, count / 2);
  EXPECT_LT(accepted, count - count / 20);
}

TEST(ParseInt, AgreesWithStrtollOverGeneratedFields) {
  const int count = test_support::sanitized ? 200000 : 2000000;
  Texts texts(1216);
  int accepted = 0;
  int failures = 0;
  for (int k = 0; k < count && failures < 20; ++k) {
    const std::string field = texts.integer();
    const std::optional<int> want = reference_int(field);
    accepted += want.has_value();
    if (parse_int(field) != want) {
      ++failures;
      ADD_FAILURE() << "'" << field << "': parse_int gives "
                    << (parse_int(field) ? std::to_string(*parse_int(field)) : "refused") << ", strtoll "
                    << (want ? std::to_string(*want) : "refused");
    }
  }
  EXPECT_GT(accepted, count / 3);
  EXPECT_LT(accepted, count - count / 20);
}

}  // namespace
