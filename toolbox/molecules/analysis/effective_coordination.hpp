// The effective coordination numbers of ecn_nps, without the file: the computation over the
// pairs that carry weight, and the sum over all pairs that it is held to.
//
// The weight of a pair at distance r for the bond length l is w = exp(1 - (r/l)^6). The double
// exp underflows to 0 below ln(2^-1075) = -745.13321910194121, that is for r/l beyond
// (746.13321910194121)^(1/6) = 3.0116377296526346; every pair with r/l of at least
// ecn_weight_reach has w = 0 exactly, with room to spare for the rounding of r/l, pow and exp
// (1 - 3.02^6 = -759.3, 14 below the threshold: e^-14 of the smallest half-unit). A pair left out
// there adds exactly 0 to each sum (r w as well), so the sums, taken over the remaining pairs in
// increasing index order, are those of the double loop to the bit.
#pragma once

#include "platform/array.hpp"

namespace toolbox_molecules::detail {

inline constexpr double ecn_weight_reach = 3.02;

// ecn(1..n) for atoms 1..n, as ecn_nps writes them: for each atom the shortest distance dmin to
// another (1e6 when there is none closer), the mean bond length (2 dmin when dmin <= 0.001, else
// the self-consistent weighted mean of the distances from dmin up, passes repeated while they move
// it by more than 0.001, or by more than 2^-50 of it beyond 1.13e12, until a pass gives back a length
// an earlier pass gave, the length at which that cycle closes taken) and the sum of the weights.
// The mean of exact sums cannot cycle (it never falls when the length it starts from grows): a
// cycle comes from the rounding of the sums, some 20 units in the last place at 3e11 Angstrom,
// beyond the tolerance there. A mean that has settled neither way in 1000 passes stops the run:
// "ecn_nps: the mean bond length of atom <i> has not settled in 1000 passes". Pairs of weight 0 are
// left out, found through a cell grid; a pair whose distance overflows (coordinates some 1e154
// apart) has weight 0 and is left out too (the double loop would add inf * 0, not a number). An
// atom with no other within the weight's reach of 1e6 starts its mean again from its nearest atom,
// however far. Two atoms at distance 0 stop the run naming them (their bond length would be 0 and
// every weight 0/0); so do an atom whose distance to every other overflows, and a coordinate that
// is not finite.
void effective_coordination(int n, platform::ArrayView<const double> x, platform::ArrayView<const double> y,
                            platform::ArrayView<const double> z, platform::ArrayView<double> ecn);

// The same by the double loop over all pairs, every pass over all atoms: the reference of the tests
// and benchmarks (it neither stops for atoms at distance 0 nor for coordinates that are not finite;
// it stops, as the grid does, for an atom whose distance to every other overflows).
void effective_coordination_plain(int n, platform::ArrayView<const double> x, platform::ArrayView<const double> y,
                                  platform::ArrayView<const double> z, platform::ArrayView<double> ecn);

}  // namespace toolbox_molecules::detail
