/*
 * Scores how crowded a set of atoms is and decides Monte Carlo moves. fhs scores the pairs of
 * atoms 1..nat that ytopol leaves unweighted by a bond. fhs_select first copies the selected atoms
 * into positions 1..nsel and then scores every pair among them. Both pass a weight callback to
 * mean_pair_term, and both add their elapsed clock ticks to the caller's counter. metropolis is
 * independent of the scoring and compares two energies.
 */
#include "toolbox/molecules/analysis/steric.hpp"

#include <cmath>

#include "toolbox/molecules/analysis/distances.hpp"
#include "toolbox/molecules/structure_files/elements.hpp"
#include "toolbox/text/timers.hpp"

namespace toolbox_molecules {

using parametres_molecules::covradsb;
using platform::Array;
using platform::ArrayView;

namespace {

// q^12 of a pair at distance r, q = (covradsb(zi) s + s covradsb(zj)) / 100 / r; the power is
// taken as ((q^2 q)^2)^2, the multiplication chain of an integer power of 12.
double pair_term(int zi, int zj, double s, double r) {
  const double ri = covradsb(zi);
  const double rj = covradsb(zj);
  // Worked example with radii of 70 each, s = 1 and r = 1.4: q = 140 / 100 / 1.4 = 1, so the term
  // is 1. Halving r to 0.7 gives q = 2 and a term of 4096.
  const double q = (ri * s + s * rj) / 100.0 / r;
  const double q2 = q * q;
  const double q3 = q2 * q;
  const double q6 = q3 * q3;
  return q6 * q6;
}

// Sum of the weighted pair terms over i > j of atoms 1..nat, weights 1 - bonded(i, j); the mean
// over the weights.
template <class Bonded>
double mean_pair_term(ArrayView<const double> x, ArrayView<const double> y, ArrayView<const double> z,
                      ArrayView<const int> numat, int nat, double s, Bonded bonded) {
  double sum = 0.0;
  int count = 0;
  for (int i = 2; i <= nat; ++i)
    for (int j = 1; j < i; ++j) {
      const double r = rij(x, y, z, i, j);
      const double term = pair_term(numat(i), numat(j), s, r);
      // The weight is 1 - b, so a bonded pair (b = 1) adds nothing to either the sum or the count.
      const int b = bonded(i, j);
      sum += static_cast<double>(1 - b) * term;
      count += 1 - b;
    }
  return sum / static_cast<double>(count);
}

}  // namespace

double fhs(ArrayView<const double> x, ArrayView<const double> y, ArrayView<const double> z,
           ArrayView<const int> numat_arg, ArrayView<const int, 2> ytopol_arg, int nat, double s,
           std::int64_t& ticks) {
  std::int64_t t0 = 0, rate = 0, tmax = 0;
  toolbox_time::mtpsi(t0, rate, tmax);
  const auto numat = platform::renamed(numat_arg, "numat");
  const auto ytopol = platform::renamed(ytopol_arg, "ytopol");
  // Only pairs with i > j are visited, so only the lower triangle of ytopol is ever read.
  const double score = mean_pair_term(x, y, z, numat, nat, s, [&](int i, int j) { return ytopol(i, j); });
  ticks += toolbox_time::mtpsfi() - t0;
  return score;
}

double fhs_select(ArrayView<const double> x_arg, ArrayView<const double> y_arg, ArrayView<const double> z_arg,
                  ArrayView<const int> numat_arg, ArrayView<const int> selection_arg, int nsel, double s,
                  std::int64_t& ticks) {
  std::int64_t t0 = 0, rate = 0, tmax = 0;
  toolbox_time::mtpsi(t0, rate, tmax);
  const auto x = platform::renamed(x_arg, "x");
  const auto y = platform::renamed(y_arg, "y");
  const auto z = platform::renamed(z_arg, "z");
  const auto numat = platform::renamed(numat_arg, "numat");
  const auto selection = platform::renamed(selection_arg, "selection");

  // Copies of the selected atoms, in the order of the selection
  Array<double> xsel("xsel", x.extent());
  Array<double> ysel("ysel", y.extent());
  Array<double> zsel("zsel", y.extent());
  Array<int> numatsel("numatsel", numat.extent());
  // Each selection(k) must be a valid index into x, y, z and numat, and nsel must fit the copies'
  // extent; the copies keep the selection's order.
  for (int k = 1; k <= nsel; ++k) {
    const int a = selection(k);
    xsel(k) = x(a);
    ysel(k) = y(a);
    zsel(k) = z(a);
    numatsel(k) = numat(a);
  }
  ticks += toolbox_time::mtpsfi() - t0;

  // Timing restarts here, so the copy and the scoring are timed as two intervals and both are
  // added to ticks.
  toolbox_time::mtpsi(t0, rate, tmax);
  // The weight is always 1 here, so nsel atoms give nsel(nsel - 1) / 2 pairs; nsel = 4 gives 6.
  const double score = mean_pair_term(xsel, ysel, zsel, numatsel, nsel, s, [](int, int) { return 0; });
  ticks += toolbox_time::mtpsfi() - t0;
  return score;
}

bool metropolis(double e1, double e2, double t, double rnd) {
  constexpr double kb = 8.617330385998041e-05;  // eV/K
  const double de = e2 - e1;
  if (de < 0.0) return true;
  // Worked example with de = 0.1 eV and t = 300 K: kb t ≈ 0.02585, x ≈ 3.87 and exp(-x) ≈ 0.021,
  // so about 2% of such moves pass. With t = 0 and de > 0, x is infinite and the move is rejected
  // at the next line.
  const double x = de / (kb * t);
  if (x > 200.0) return false;
  // When de = 0, exp(0) = 1 exceeds any rnd below 1, so the move is accepted.
  return std::exp(-x) > rnd;
}

}  // namespace toolbox_molecules
