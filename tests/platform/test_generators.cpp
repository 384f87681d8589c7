// The platform's two generators.
#include <gtest/gtest.h>

#include <vector>

#include "platform/random.hpp"
#include "support/stops.hpp"

namespace {

TEST(MinimalStandard, ParkMillerCheckValue) {
  // From seed 1, the 10000th state of x <- 16807 x mod (2^31 - 1) is 1043618065.
  platform::minstd_seed(1);
  float u = 0;
  for (int i = 0; i < 10000; ++i) u = platform::minstd_draw();
  // Each draw maps the state x to (x - 1) / (2^31 - 2) in float, so the 10000th draw from seed 1
  // is fixed by the check value.
  EXPECT_EQ(u, static_cast<float>(1043618065 - 1) / static_cast<float>(2147483646));
}

TEST(MinimalStandard, ReseedingRepeatsTheDraws) {
  platform::minstd_seed(259);
  const float first = platform::minstd_draw();
  // From seed 259 the first state is 259 * 16807 = 4353013, below 2^31 - 1, so no reduction
  // happens.
  EXPECT_EQ(first, static_cast<float>(259 * 16807 - 1) / static_cast<float>(2147483646));
  platform::minstd_seed(259);
  EXPECT_EQ(platform::minstd_draw(), first);
}

TEST(Uniform, SeedOfFixedSizeRepeatsTheDrawsInZeroOne) {
  // The seed has exactly as many entries as random_seed_size reports.
  std::vector<std::int32_t> seed(static_cast<std::size_t>(platform::random_seed_size()));
  for (std::size_t i = 0; i < seed.size(); ++i) seed[i] = 1234 + 37 * static_cast<std::int32_t>(i);
  platform::random_seed_put(seed);
  std::vector<double> draws;
  for (int i = 0; i < 1000; ++i) {
    draws.push_back(platform::random_number());
    EXPECT_GE(draws.back(), 0.0);
    EXPECT_LT(draws.back(), 1.0);
  }
  // Putting the same seed back must give the same 1000 draws, bit for bit.
  platform::random_seed_put(seed);
  for (double d : draws) EXPECT_EQ(platform::random_number(), d);
  // The test expects a two-element seed to be refused with a stop of code 2.
  EXPECT_STOP(platform::random_seed_put(std::vector<std::int32_t>{1, 2}), 2, "random_seed");
}

}  // namespace
