// Real fields at the edges of the range of doubles: something after a number that no double holds,
// two signs, exponents and mantissas longer than any double needs. The outcomes of gfortran 12
// (list-directed and "(f20.0)"/"(e20.0)" reads of real(8) from a file holding the text) are the
// reference, except where gfortran makes a number of two signs.
#include <gtest/gtest.h>

#include <fenv.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "platform/io.hpp"
#include "platform/layout_fields.hpp"

namespace {

using namespace platform;

constexpr double inf = std::numeric_limits<double>::infinity();

struct Outcome {
  bool ok;
  double value;  // when ok
};
constexpr Outcome refused{false, 0.0};

::testing::AssertionResult as_expected(const IoStatus& status, double value, const Outcome& want) {
  if (status.ok() != want.ok) return ::testing::AssertionFailure() << "status " << status.code;
  if (want.ok && std::bit_cast<std::uint64_t>(value) != std::bit_cast<std::uint64_t>(want.value))
    return ::testing::AssertionFailure() << "value " << value << ", expected " << want.value;
  return ::testing::AssertionSuccess();
}

TEST(RealFieldEdges, AsGfortranReadsThem) {
  struct Case {
    const char* text;
    Outcome list;    // read(text, *) x
    Outcome layout;  // read(text, '(f20.0)') x and '(e20.0)'
  };
  const Case cases[] = {
      {"1e-400abc", refused, refused},
      {"1e999-", refused, refused},
      // A comma ends a list-directed value, and a numeric field of a layout as gfortran reads a file.
      {"2e-500,3", {true, 0.0}, {true, 0.0}},
      {"1d-400-7", refused, refused},
      {"1.0e-400x", refused, refused},
      {"5+-3", refused, refused},
      {"1e+-3", refused, refused},
      {"+-5", refused, refused},               // gfortran's (f20.0) gives 0 here: refused instead
      {"-+5", refused, refused},               // gfortran's (f20.0) gives -0: refused instead
      {"--5", refused, refused},               // gfortran's (f20.0) gives -0: refused instead
      {"1e-400 7", {true, 0.0}, {true, 0.0}},  // a blank ends a list value; a layout ignores it
      {"2e-500", {true, 0.0}, {true, 0.0}},
      {"1d-400", {true, 0.0}, {true, 0.0}},
      {"-1e-400", {true, -0.0}, {true, -0.0}},
      {"1e-331", {true, 0.0}, {true, 0.0}},
      {"1e999", {true, inf}, {true, inf}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    double x = -7;
    const IoStatus list = read_free_status(InText(c.text), x);
    EXPECT_TRUE(as_expected(list, x, c.list)) << "list-directed";
    for (const char* layout : {"(f20.0)", "(e20.0)"}) {
      x = -7;
      const IoStatus status = read_fmt_status(InText(c.text), layout, x);
      EXPECT_TRUE(as_expected(status, x, c.layout)) << layout;
    }
  }
}

// A field of more than a million decimals with an exponent of seven digits: the exponent less the
// count of decimals is the value's magnitude, whichever path reads it (gfortran itself gives
// Infinity for the second field, whose value is 1e-8).
TEST(RealFieldEdges, LongMantissasWithLongExponents) {
  const std::string zeros(1000000, '0');
  struct Case {
    std::string field;
    double value;
  };
  const Case cases[] = {
      {"0." + zeros + "1e1000010", 1e9},   {"+0." + zeros + "1d1000010", 1e9},
      {"1" + zeros + "00e-1000010", 1e-8}, {"1" + zeros + "d-1000010", 1e-10},
      {"-1" + zeros + "e-1000000", -1.0},  {"0." + zeros + "1e-99999999999999999999", 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field.substr(0, 12) + "..." + c.field.substr(c.field.size() - 12));
    for (const bool in_layout : {false, true}) {
      double v = -7;
      ASSERT_TRUE(fields::parse_real(c.field, 0, false, in_layout, v));
      EXPECT_EQ(v, c.value);
      v = -7;
      ASSERT_TRUE(fields::reference::parse_real(c.field, 0, false, in_layout, v));
      EXPECT_EQ(v, c.value);
    }
    double x = -7;
    ASSERT_TRUE(read_free_status(InText(c.field), x).ok());
    EXPECT_EQ(x, c.value);
  }
}

// Beyond the range of a double a real field is an infinity, as with gfortran, also in a process
// that traps overflows (the tool does): reading it raises no exception.
TEST(RealFieldEdges, InfinityWithoutAnOverflowTrap) {
  struct Trapped {
    Trapped() { feenableexcept(FE_OVERFLOW); }
    ~Trapped() { fedisableexcept(FE_OVERFLOW); }
  };
  const Trapped trapped;
  for (const char* field : {"1e999", "-1d400", "+1e400", "1e+99999999999999"}) {
    SCOPED_TRACE(field);
    for (const bool single : {false, true}) {
      double v = 0;
      ASSERT_TRUE(fields::parse_real(field, 0, single, false, v));
      EXPECT_TRUE(std::isinf(v));
      EXPECT_EQ(std::signbit(v), field[0] == '-');
    }
  }
  float f = 0;
  ASSERT_TRUE(read_fmt_status(InText("     1e39"), "(e9.0)", f).ok());
  EXPECT_TRUE(std::isinf(f));
}

}  // namespace
