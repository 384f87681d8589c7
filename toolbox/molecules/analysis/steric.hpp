// Steric score of a set of atoms and the Metropolis acceptance test, for Monte Carlo work.
//
// Pair term of atoms i and j at distance r: q^12 with
//   q = (covradsb(Zi) * s + s * covradsb(Zj)) / 100 / r
// (covalent radii in pm scaled by s). The score is the mean term over the counted pairs; with no
// counted pair it is 0/0, not a number.
#pragma once

#include <cstdint>

#include "platform/array.hpp"

namespace toolbox_molecules {

// Mean pair term over the pairs i > j of atoms 1..nat whose ytopol(i, j) is 0 (each pair weighted
// by 1 - ytopol(i, j)). Adds the elapsed clock ticks to `ticks`.
double fhs(platform::ArrayView<const double> x, platform::ArrayView<const double> y,
           platform::ArrayView<const double> z, platform::ArrayView<const int> numat,
           platform::ArrayView<const int, 2> ytopol, int nat, double s, std::int64_t& ticks);

// Mean pair term over every pair of the atoms selection(1..nsel). Adds the elapsed clock ticks to
// `ticks`.
double fhs_select(platform::ArrayView<const double> x, platform::ArrayView<const double> y,
                  platform::ArrayView<const double> z, platform::ArrayView<const int> numat,
                  platform::ArrayView<const int> selection, int nsel, double s, std::int64_t& ticks);

// Whether a move from energy e1 to e2 (eV) at temperature t (K) is accepted, given a uniform random
// number rnd in [0, 1): always when e2 < e1, never when (e2 - e1) / (kB t) > 200, otherwise when
// exp(-(e2 - e1) / (kB t)) > rnd.
bool metropolis(double e1, double e2, double t, double rnd);

}  // namespace toolbox_molecules
