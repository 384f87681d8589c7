// Printing a real matrix in blocks of columns.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/array.hpp"
#include "platform/units.hpp"
#include "support/stops.hpp"
#include "toolbox/text/matrix_print.hpp"

namespace {

using platform::Array;
using toolbox_abc::pmx1;

// s(i, j) = (-1)^(i+j) 10^(j-3) (i + j/4): signs and exponents change from column to column.
Array<double, 2> sample(int nrow, int ncol) {
  // For example, s(1, 1) = +1 · 10^-2 · 1.25 = 0.0125 and s(1, 2) = -1 · 10^-1 · 1.5 = -0.15,
  // which print as 0.1250000D-01 and -0.1500000D+00.
  Array<double, 2> s("sample", nrow, ncol);
  for (int j = 1; j <= ncol; ++j)
    for (int i = 1; i <= nrow; ++i)
      s(i, j) = ((i + j) % 2 == 0 ? 1.0 : -1.0) * std::pow(10.0, j - 3) * (i + 0.25 * j);
  return s;
}

TEST(Pmx1, BlocksOfFourColumnsInModeOne) {
  const Array<double, 2> s = sample(2, 6);
  platform::ConsoleCapture console;
  // Mode 1 prints blocks of four columns. Each block opens with two empty lines and a header of
  // column numbers, then one line per row.
  pmx1(s, 2, 6, platform::stdout_unit, 1);
  EXPECT_EQ(console.text(), R"(

              1               2               3               4
   1  0.1250000D-01  -0.1500000D+00   0.1750000D+01  -0.2000000D+02
   2 -0.2250000D-01   0.2500000D+00  -0.2750000D+01   0.3000000D+02


              5               6
   1  0.2250000D+03  -0.2500000D+04
   2 -0.3250000D+03   0.3500000D+04
)");
}

TEST(Pmx1, BlocksOfEightOtherwiseAndOnlyTheRowsAsked) {
  const Array<double, 2> wide = sample(1, 10);
  platform::ConsoleCapture console;
  // Modes 0 and 2 both give blocks of eight. Only the first 9 of the 10 columns are printed, and
  // in the second call only row 1 of the two.
  pmx1(wide, 1, 9, platform::stdout_unit, 0);
  const Array<double, 2> s = sample(2, 6);
  pmx1(s, 1, 3, platform::stdout_unit, 2);
  EXPECT_EQ(console.text(), R"(

              1               2               3               4               5               6               7               8
   1  0.1250000D-01  -0.1500000D+00   0.1750000D+01  -0.2000000D+02   0.2250000D+03  -0.2500000D+04   0.2750000D+05  -0.3000000D+06


              9
   1  0.3250000D+07


              1               2               3
   1  0.1250000D-01  -0.1500000D+00   0.1750000D+01
)");
}

TEST(Pmx1, NothingForNoColumns) {
  const Array<double, 2> s = sample(2, 2);
  platform::ConsoleCapture console;
  // With zero columns not even the empty lines before a block are written.
  pmx1(s, 2, 0, platform::stdout_unit, 1);
  EXPECT_EQ(console.text(), "");
}

TEST(Pmx1, MoreRowsOrColumnsThanTheMatrixStops) {
  const Array<double, 2> s = sample(2, 3);
  platform::ConsoleCapture console;
  // Asking for more rows (3 of 2) or more columns (4 of 3) than s holds stops with status 2,
  // naming 's'.
  EXPECT_STOP(pmx1(s, 3, 3, platform::stdout_unit, 1), 2, "'s'");
  EXPECT_STOP(pmx1(s, 2, 4, platform::stdout_unit, 1), 2, "'s'");
}

}  // namespace
