// Fields of free-form records: commas as blanks, the test of a field meant as a number, and
// parse_real's direct reading of plain decimals proven equal to its general path.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "toolbox/text/line_reader.hpp"
#include "toolbox/text/record_fields.hpp"

namespace {

using toolbox_abc::Fields;

std::vector<std::string> all_fields(std::string_view record) {
  std::string buffer;
  Fields fields = toolbox_abc::free_fields(record, buffer);
  std::vector<std::string> out;
  for (std::string_view f = fields.next(); !f.empty(); f = fields.next()) out.emplace_back(f);
  return out;
}

TEST(FreeFields, CommasSeparateAsBlanksDo) {
  EXPECT_EQ(all_fields("1, 2.5,,3\t4 "), (std::vector<std::string>{"1", "2.5", "3", "4"}));
  EXPECT_EQ(all_fields("  Fe  Cr "), (std::vector<std::string>{"Fe", "Cr"}));
  EXPECT_EQ(all_fields(",,"), std::vector<std::string>{});
}

TEST(LooksNumeric, DigitsSignsPointsAndTheSpellingsOfNonFiniteValues) {
  for (const char* yes : {"1", "-1", "+.5", ".5", "-.5e3", "nan", "NaN", "-inf", "+Infinity", "INF", "1e999", "2,9"})
    EXPECT_TRUE(toolbox_abc::looks_numeric(yes)) << yes;
  for (const char* no : {"", "-", ".", "Fe", "In", "Na", "Direct", "e5", "x1", "+-1", "..5"})
    EXPECT_FALSE(toolbox_abc::looks_numeric(no)) << no;
}

// parse_real gives what its general path gives, bit for bit, refusals included, over fields of every
// shape: signs, digits before and after a point, exponents of each letter and far beyond a
// double's range, and texts that are not numbers.
TEST(ParseReal, DirectScanEqualsTheGeneralPathOnEveryField) {
  std::mt19937_64 engine(2024);
  auto pick = [&](int n) { return static_cast<int>(engine() % static_cast<unsigned>(n)); };
  const char* const signs[] = {"", "", "-", "+"};
  const char* const letters[] = {"e", "E", "d", "D", "e+", "e-", "E-"};
  // clang-format off
  std::vector<std::string> fields = {"nan", "inf", "-inf", "Infinity", ".5", "5.", "-.5", "+5", "1e", "1e+", "--1",
                                     "0x10", "1.5.2", "1e999", "-1e999", "1e-999", "4.9e-324", "1.7976931348623157e308",
                                     "2.2250738585072014e-308", "-0", "-0.0", "0e0", "00012.5000", "1,5", ""};
  // clang-format on
  for (int n = 0; n < 200000; ++n) {
    std::string f = signs[pick(4)];
    const int before = pick(22), after = pick(22);
    for (int k = 0; k < before; ++k) f += static_cast<char>('0' + pick(10));
    if (pick(4) != 0) f += '.';
    for (int k = 0; k < after; ++k) f += static_cast<char>('0' + pick(10));
    if (pick(3) == 0) f += letters[pick(7)] + std::to_string(pick(3) == 0 ? pick(800) - 400 : pick(40) - 20);
    fields.push_back(f);
  }
  for (const std::string& f : fields) {
    const auto direct = toolbox_abc::parse_real(f);
    const auto plain = toolbox_abc::line_reader_detail::parse_real_plain(f);
    ASSERT_EQ(direct.has_value(), plain.has_value()) << f;
    if (direct) {
      ASSERT_EQ(std::memcmp(&*direct, &*plain, sizeof(double)), 0) << f << " " << *direct << " " << *plain;
    }
  }
}

}  // namespace
