// Clock-tick timers, the splitting of seconds and the elapsed-time read-out line.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <sstream>
#include <string>

#include "platform/text.hpp"
#include "platform/units.hpp"
#include "support/stops.hpp"
#include "toolbox/text/timers.hpp"

namespace {

using namespace toolbox_time;
using toolbox_abc::car_hhmmss;
using toolbox_abc::cv_sss_hhmmss;

TEST(Mtpsi, GivesTheClockRateMaximumAndACountThatGrows) {
  std::int64_t t0 = 0, rate = 0, tmax = 0;
  mtpsi(t0, rate, tmax);
  // The clock counts nanoseconds, 10^9 ticks a second, and its maximum is the largest 64-bit
  // count.
  EXPECT_EQ(rate, 1'000'000'000);
  EXPECT_EQ(tmax, std::numeric_limits<std::int64_t>::max());
  EXPECT_GE(mtpsfi(), t0);
}

TEST(Mtpsff, DividesInSinglePrecision) {
  EXPECT_EQ(mtpsff(3, 2), 1.5);
  EXPECT_EQ(mtpsff(1'000'000'001, 1'000'000'000), 1.0);  // 10^9 + 1 has no single-precision form
  // 1/3 is divided in float and then widened, so the result differs from the double 1.0 / 3.0.
  EXPECT_EQ(mtpsff(1, 3), static_cast<double>(1.0f / 3.0f));
}

// The three lines of mtpsf: the final count, the ticks and the seconds, all free-form.
struct MtpsfLines {
  // now and ticks take the integers of the first two lines, and seconds takes the value of the
  // third.
  std::int64_t now = 0, ticks = 0;
  double seconds = 0;
};
MtpsfLines parse_mtpsf(const std::string& text) {
  std::istringstream in(text);
  std::string line;
  MtpsfLines lines;
  std::getline(in, line);
  EXPECT_EQ(line.size(), 39U) << line;  // a blank, the text, a blank, 20 columns
  EXPECT_EQ(line.substr(0, 19), " nb_periodes_final ");
  // stoll skips the leading blanks of the right-justified 20-column field.
  lines.now = std::stoll(line.substr(19));
  std::getline(in, line);
  // 41 columns: the 21-character prefix and a 20-column field.
  EXPECT_EQ(line.size(), 41U) << line;
  EXPECT_EQ(line.substr(0, 21), " mtpsf: nb_periodes  ");
  lines.ticks = std::stoll(line.substr(21));
  std::getline(in, line);
  EXPECT_EQ(line.size(), 32U) << line;  // a blank, the text, a blank, 25 columns
  EXPECT_EQ(line.substr(0, 7), " mtpsf ");
  // 7 prefix characters plus the 25-column field give the 32 checked above; stod reads the field.
  lines.seconds = std::stod(line.substr(7));
  return lines;
}

TEST(Mtpsf, PrintsCountTicksAndSeconds) {
  std::int64_t t0 = 0, rate = 0, tmax = 0;
  mtpsi(t0, rate, tmax);
  platform::ConsoleCapture console;
  const double seconds = mtpsf(t0, rate, tmax);
  const MtpsfLines lines = parse_mtpsf(console.text());
  // The printed tick count equals the printed final count minus the start, and the returned
  // seconds are mtpsff of those ticks. The printed seconds read back to the same double.
  EXPECT_EQ(lines.ticks, lines.now - t0);
  EXPECT_GE(lines.ticks, 0);
  EXPECT_EQ(seconds, mtpsff(lines.ticks, rate));
  EXPECT_EQ(lines.seconds, seconds);
}

TEST(Mtpsf, CountBelowTheStartIsTakenAsWrappedPastTheMaximum) {
  // A start 2 s in the future on a clock whose maximum is 10 s: 8 s and the time of the call.
  const std::int64_t rate = 1'000'000'000;
  // Worked through: now - t0 is about -2e9 ticks, and adding the maximum 1e10 gives about 8e9
  // ticks, which is 8.0 s plus the time of the call.
  const std::int64_t t0 = mtpsfi() + 2 * rate;
  platform::ConsoleCapture console;
  const double seconds = mtpsf(t0, rate, 10 * rate);
  const MtpsfLines lines = parse_mtpsf(console.text());
  EXPECT_LT(lines.ticks, 0);  // the printed difference is the raw one
  EXPECT_EQ(seconds, mtpsff(lines.ticks + 10 * rate, rate));
  EXPECT_GE(seconds, 8.0);
  EXPECT_LT(seconds, 9.0);
}

TEST(CvSssHhmmss, SplitsTruncatingTowardZero) {
  const struct {
    double sec;
    int hh, mm, ss, tenths;
  } cases[] = {
      {3725.46, 1, 2, 5, 4}, {59.99, 0, 0, 59, 9}, {7322.5, 2, 2, 2, 5},
      {0.0, 0, 0, 0, 0},     {3600.0, 1, 0, 0, 0}, {-3725.46, -1, -2, -5, -4},
  };
  for (const auto& c : cases) {
    // The outputs start at 7, so any field the call fails to write shows up.
    int hh = 7, mm = 7, ss = 7, tenths = 7;
    // 3725.46 s is 1 h, 2 min and 5 s with 0.46 left, truncated to 4 tenths. A negative time gives
    // each part negative.
    cv_sss_hhmmss(c.sec, hh, mm, ss, tenths);
    EXPECT_EQ(hh, c.hh) << c.sec;
    EXPECT_EQ(mm, c.mm) << c.sec;
    EXPECT_EQ(ss, c.ss) << c.sec;
    EXPECT_EQ(tenths, c.tenths) << c.sec;
  }
}

TEST(CarHhmmss, ElevenCharactersWithAsterisksOutsideTheDigits) {
  // Hours take 3 zero-padded columns, minutes and seconds 2 each, tenths 1. A value that does not
  // fit, such as 1000 hours, or any negative part fills its field with asterisks.
  EXPECT_EQ(car_hhmmss(1, 2, 5, 4), "001:02:05.4");
  EXPECT_EQ(car_hhmmss(999, 59, 59, 9), "999:59:59.9");
  EXPECT_EQ(car_hhmmss(1000, 0, 0, 0), "***:00:00.0");
  EXPECT_EQ(car_hhmmss(-1, -2, -5, -4), "***:**:**.*");
}

TEST(ElapsedTime, WritesTheReadOutLine) {
  platform::ConsoleCapture console;
  // The label fills 35 columns before the colon, 7322.5 s reads as 002:02:02.5, and the count is
  // right-justified in 16 columns inside the parentheses. A 40-character label is cut to its first
  // 35.
  elapsed_time(123456, 7322.5, platform::stdout_unit, platform::fixed("buildz", 35));
  elapsed_time(-5, 59.99, platform::stdout_unit, platform::fixed("a label longer than thirty-five characters", 40));
  EXPECT_EQ(console.text(),
            R"(  ## buildz                             : 002:02:02.5        (          123456)
  ## a label longer than thirty-five cha: 000:00:59.9        (              -5)
)");
}

TEST(ElapsedTime, ShortLabelStops) {
  // A 6-character label, shorter than the 35 columns it fills, stops naming 'whichsub'.
  EXPECT_STOP(elapsed_time(1, 1.0, platform::stdout_unit, "buildz"), 2, "'whichsub'");
}

}  // namespace
