// The exact integer conversions against the plain std::to_chars ones, and the direct reading of
// plain real fields against the general reader: no byte may differ (a short random run here; the
// long run is bench_number_format).
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>

#include "format_differential.hpp"
#include "platform/number_format.hpp"

namespace {

namespace nf = platform::numfmt;
using format_differential::Case;
using format_differential::Values;

TEST(NumberFormat, ExactConversionsMatchToCharsOnRandomDoubles) {
  Values values(20261215);
  Case c;
  int differences = 0;
  for (int k = 0; k < 400000 && differences < 10; ++k) {
    const double v = values.next();
    format_differential::format_both(v, values, c);
    if (c.fast != c.reference) {
      ++differences;
      ADD_FAILURE() << c.field << " of " << std::hexfloat << v << ": '" << c.fast << "' instead of '" << c.reference
                    << "'";
    }
  }
}

// Values at the edges of the exact paths: powers of ten and their neighbours, carries to the next
// power, ties to even at 17 and 9 digits and in F fields, the largest and smallest doubles.
TEST(NumberFormat, ExactConversionsMatchAtTheirEdges) {
  std::vector<double> edges = {0.0,
                               -0.0,
                               std::numeric_limits<double>::max(),
                               std::numeric_limits<double>::min(),
                               std::numeric_limits<double>::denorm_min(),
                               0.5,
                               2.5,
                               0.125,
                               1e15 / 3,
                               99999999999999984.0,
                               9.9999999999999995e-7,
                               0.99999999999999999,
                               9.99999999999999999e22,
                               18446744073709551615.0,
                               1844.6744073709551615,
                               0.000244140625,
                               123456789.125};
  for (int p = -330; p <= 310; ++p) {
    const double t = std::pow(10.0, p);
    edges.insert(edges.end(), {t, std::nextafter(t, 0.0), std::nextafter(t, HUGE_VAL), 5 * t, 9.5 * t});
  }
  for (int j = 0; j < 64; ++j) edges.push_back(std::ldexp(1.0, -j) * 3);
  for (const double v : edges) {
    for (const double s : {v, -v}) {
      for (int d = 0; d <= 24; ++d) {
        for (const int w : {0, d + 2, d + 8, 30}) {
          std::string fast, ref;
          nf::put_fixed(fast, s, w, d);
          nf::reference::put_fixed(ref, s, w, d);
          ASSERT_EQ(fast, ref) << "f" << w << "." << d << " of " << std::hexfloat << s;
        }
      }
      for (int d = 1; d <= 18; ++d) {
        for (const int e : {-1, 2, 3}) {
          std::string fast, ref;
          nf::put_exponent(fast, s, d + 7, d, e, 'E');
          nf::reference::put_exponent(ref, s, d + 7, d, e, 'E');
          ASSERT_EQ(fast, ref) << "e" << d + 7 << "." << d << " of " << std::hexfloat << s;
        }
      }
      std::string fast, ref;
      nf::put_list_real8(fast, s);
      nf::reference::put_list_real8(ref, s);
      ASSERT_EQ(fast, ref) << "free-form " << std::hexfloat << s;
      fast.clear();
      ref.clear();
      nf::put_list_real4(fast, static_cast<float>(s));
      nf::reference::put_list_real4(ref, static_cast<float>(s));
      ASSERT_EQ(fast, ref) << "free-form single " << std::hexfloat << s;
    }
  }
}

TEST(NumberFormat, DirectReadingOfPlainFieldsMatchesTheGeneralReader) {
  Values values(77);
  int differences = 0;
  for (int k = 0; k < 300000 && differences < 10; ++k) {
    const double v = values.next();
    const std::string text = format_differential::text_of(v, values);
    const bool single = (k & 7) == 0;
    const bool in_layout = (k & 1) == 0;
    if (!format_differential::parse_agrees(text, in_layout ? 3 : 0, single, in_layout)) {
      ++differences;
      ADD_FAILURE() << "'" << text << "' read differently (single " << single << ", layout " << in_layout << ")";
    }
  }
  for (const char* text : {"-inf", "-nan", "nan(1)", "1e400", "-1e-400", "1e39", ".5", "-.5", "5.", "1.5e", "1.5e+",
                           "0.1000000000000000055511151231257827", "4.9406564584124654E-324", "-0.0"}) {
    for (const bool single : {false, true}) {
      for (const bool in_layout : {false, true})
        EXPECT_TRUE(format_differential::parse_agrees(text, 2, single, in_layout)) << text;
    }
  }
}

// The decimals where the quick scan of free-form values must round exactly as from_chars does:
// 16 to 19 digits with the point anywhere and exponents on both sides, exact halfway points between
// two doubles (n + 1/2, 1/4 or 1/8 ulp written out in full) and their neighbours one digit up or
// down, with the text after the number that free-form records have.
TEST(NumberFormat, ScanOfLongDecimalsRoundsAsFromChars) {
  std::mt19937_64 rng(4242);
  int differences = 0;
  auto check = [&](const std::string& number, const char* after) {
    const std::string text = number + after;
    double fast = -1;
    const char* end = platform::fields::scan_decimal(text.data(), text.data() + text.size(), fast);
    double expected = -2;
    const auto r = std::from_chars(number.data(), number.data() + number.size(), expected);
    if (end == nullptr) return;  // left to the general reader
    if (r.ptr != number.data() + number.size() || end != text.data() + number.size() ||
        std::bit_cast<std::uint64_t>(fast) != std::bit_cast<std::uint64_t>(expected)) {
      if (++differences <= 10) ADD_FAILURE() << "'" << text << "' read as " << fast << " instead of " << expected;
    }
  };
  for (int k = 0; k < 400000 && differences < 10; ++k) {
    const int count = 16 + static_cast<int>(rng() % 4);
    std::string s = (rng() & 1) ? "-" : "";
    const int point = static_cast<int>(rng() % static_cast<std::uint64_t>(count + 1));
    for (int d = 0; d < count; ++d) {
      if (d == point) s += '.';
      s += static_cast<char>('0' + (d == 0 ? 1 + rng() % 9 : rng() % 10));
    }
    if (rng() % 3 == 0) s += "E" + std::to_string(static_cast<int>(rng() % 30) - 15);
    check(s, k & 1 ? "     " : ",");
  }
  for (int k = 0; k < 100000 && differences < 10; ++k) {
    // (2m + 1) / 2^t with 2m + 1 of 54 bits: halfway between two doubles, exact in t decimals.
    const int t = 1 + static_cast<int>(rng() % 3);
    const std::uint64_t odd = ((rng() >> 10) | (std::uint64_t{1} << 53) | 1) + (rng() % 3) * 2 - 2;
    const std::uint64_t whole = odd >> t;
    std::uint64_t fraction = (odd & ((std::uint64_t{1} << t) - 1)) * 1000 >> t;  // in thousandths
    std::string digits = std::to_string(fraction);
    digits.insert(0, 3 - digits.size(), '0');
    const std::string tie = std::to_string(whole) + "." + digits;
    check(tie, " ");
    std::string up = tie, down = tie;
    if (up.back() < '9') ++up.back();
    if (down.back() > '0') --down.back();
    check(up, " ");
    check(down, "/");
  }
}

}  // namespace
