// The two generators of the platform.
//
// The uniform generator of doubles in [0, 1): a 64-bit Mersenne twister whose seed is a fixed
// number of integers (query the size, set the seed, draw), keeping its state between draws.
// The minimal-standard generator: state multiplied by 16807 modulo 2^31 - 1, seeded with an
// integer, each draw giving a single-precision value in [0, 1).
#pragma once

#include <cstdint>
#include <span>

namespace platform {

// Number of integers in the uniform generator's seed.
int random_seed_size();
// Sets the seed from random_seed_size() integers (fewer or more stop the run).
void random_seed_put(std::span<const std::int32_t> seed);
// One draw in [0, 1).
double random_number();

// The minimal-standard generator.
void minstd_seed(std::int32_t seed);
float minstd_draw();

}  // namespace platform
