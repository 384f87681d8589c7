// Spreading charged points evenly through an orthorhombic periodic box [0, a) x [0, b) x [0, c)
// by simulated annealing of their Coulomb energy (minimum-image distances), with a Metropolis
// Monte Carlo search at falling temperature. Every number is drawn from the platform generator
// (toolbox_maths::spread, ispread, reseeded from the clock by init_random_seed2 at the start of
// every run). Progress lines go to unit 6.
#pragma once

#include "platform/array.hpp"

namespace toolbox_molecules {

// Coulomb energy of points 1..n with charges q (elementary charges), in J/mol, distances in
// Angstrom by the minimum image: sum over pairs q_i q_j / r_ij, times e^2 1e10 / (4 pi eps0) NA.
// The pairs are summed in a fixed blocked order (16 lanes in each block of rows, the blocks in
// order), in the processor's vector lanes and over its cores; every term is correctly rounded,
// so the energy is the same bit for bit whatever the vector width and the number of threads.
double e_coulombpbc(int n, platform::ArrayView<const double> x, platform::ArrayView<const double> y,
                    platform::ArrayView<const double> z, platform::ArrayView<const double> q, double a, double b,
                    double c);

// Moves points 1..n in place by annealing from 1000 K, in stages of 10000 moves (every point
// moves along a random axis by up to the current step), cooling by 0.9 per stage, until ten
// stages in a row leave the energy unchanged or seven in a row accept fewer than 500 moves.
// On return x, y, z hold the last accepted configuration, every point inside the box.
void maximizesolvent(int n, platform::ArrayView<double> x, platform::ArrayView<double> y,
                     platform::ArrayView<double> z, platform::ArrayView<const double> q, double a, double b,
                     double c);

// The move amplitude (Angstrom) that the next run of maximizesolvent starts with: 1.0 at first,
// then 1.0 or 0.2 as the last stage of the previous run left it.
double maximizesolvent_step();

namespace coulomb_detail {
// The vector widths of the pair sum; the widest the processor has is used from the start.
enum class PairKernel { portable, avx2, avx512 };
bool pair_kernel_available(PairKernel kernel);
// For tests and benchmarks: the width used from now on (the widest available if this one is not).
void use_pair_kernel(PairKernel kernel);
// For tests and benchmarks: the number of threads of the pair sum from now on; 0 or less, every
// CPU the process may run on (the default).
void use_pair_threads(int count);
}  // namespace coulomb_detail

}  // namespace toolbox_molecules
