#include "platform/random.hpp"

#include <random>
#include <string>

#include "platform/stop.hpp"

namespace platform {

namespace {

constexpr int seed_size = 8;

std::mt19937_64& uniform_engine() {
  static std::mt19937_64 engine;  // the default seed until the first random_seed_put
  return engine;
}

std::minstd_rand0& minstd_engine() {
  static std::minstd_rand0 engine;
  return engine;
}

}  // namespace

int random_seed_size() { return seed_size; }

void random_seed_put(std::span<const std::int32_t> seed) {
  if (static_cast<int>(seed.size()) != seed_size)
    runtime_stop("Size of 'put' argument of random_seed is " + std::to_string(seed.size()) + ", not " +
                 std::to_string(seed_size));
  std::seed_seq sequence(seed.begin(), seed.end());
  uniform_engine().seed(sequence);
}

double random_number() {
  // 53 random bits: every value a multiple of 2^-53, strictly below 1.
  return static_cast<double>(uniform_engine()() >> 11) * 0x1.0p-53;
}

void minstd_seed(std::int32_t seed) {
  // The state must lie in 1 .. 2^31 - 2; 0 and multiples of the modulus are mapped to 1.
  const auto s = static_cast<std::uint32_t>(static_cast<std::uint32_t>(seed) % std::minstd_rand0::modulus);
  minstd_engine().seed(s == 0 ? 1u : s);
}

float minstd_draw() {
  const auto state = minstd_engine()();
  // (state - 1) / (m - 1) in single precision, both terms rounded first; the largest states round
  // to 1, which is kept out of the range.
  const float u = static_cast<float>(state - 1) / static_cast<float>(std::minstd_rand0::modulus - 1);
  return u < 1.0f ? u : 0x1.fffffep-1f;
}

}  // namespace platform
