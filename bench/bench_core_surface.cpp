// Core and surface atoms of generated fcc platinum particles (lattice constant a = 3.92 A, nearest
// neighbours 2.77 A apart), tolerance 0.5 A: spheres of about 1300, 5000 and 10,000 atoms, and
// truncated octahedra of 11,907, 51,789 and 100,225 atoms.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdlib>
#include <vector>

#include "bench/fcc_sites.hpp"
#include "platform/array.hpp"
#include "toolbox/molecules/analysis/core_surface.hpp"

namespace {

struct Particle {
  platform::Array<double> x{"x"}, y{"y"}, z{"z"};
  int n = 0;
};

Particle particle_of(const std::vector<std::array<double, 3>>& points) {
  Particle p;
  p.n = static_cast<int>(points.size());
  p.x.allocate(p.n);
  p.y.allocate(p.n);
  p.z.allocate(p.n);
  for (int i = 1; i <= p.n; ++i) {
    p.x(i) = points[static_cast<std::size_t>(i - 1)][0];
    p.y(i) = points[static_cast<std::size_t>(i - 1)][1];
    p.z(i) = points[static_cast<std::size_t>(i - 1)][2];
  }
  return p;
}

Particle fcc_sphere(double radius) { return particle_of(bench::fcc_sphere_sites(radius)); }

// The fcc sites |x| + |y| + |z| <= octa, max(|x|, |y|, |z|) <= cube, in units of a / 2.
Particle truncated_octahedron(int octa, int cube) {
  std::vector<std::array<double, 3>> points;
  for (int i = -cube; i <= cube; ++i)
    for (int j = -cube; j <= cube; ++j)
      for (int k = -cube; k <= cube; ++k)
        if ((i + j + k) % 2 == 0 && std::abs(i) + std::abs(j) + std::abs(k) <= octa)
          points.push_back({1.96 * i, 1.96 * j, 1.96 * k});
  return particle_of(points);
}

void classify(benchmark::State& state, const Particle& p) {
  platform::Array<bool> flags("flags", p.n);
  int nsurf = 0;
  for (auto _ : state) {
    toolbox_molecules::manalyse_coeur_surface(p.x, p.y, p.z, p.n, nsurf, flags, 0.5, false);
    benchmark::DoNotOptimize(nsurf);
  }
  state.counters["atoms"] = p.n;
  state.counters["surface"] = nsurf;
}

// state.range(0): the particle radius in tenths of an Angstrom.
void BM_CoreSurfaceSphere(benchmark::State& state) {
  classify(state, fcc_sphere(static_cast<double>(state.range(0)) / 10.0));
}

// state.range(0), state.range(1): the octahedral and cubic bounds.
void BM_CoreSurfaceTruncatedOctahedron(benchmark::State& state) {
  classify(state, truncated_octahedron(static_cast<int>(state.range(0)), static_cast<int>(state.range(1))));
}

// 1289, 5017 and 10,005 atoms
BENCHMARK(BM_CoreSurfaceSphere)->Arg(167)->Arg(262)->Arg(330)->Unit(benchmark::kMillisecond);
// 11,907, 51,789 and 100,225 atoms
BENCHMARK(BM_CoreSurfaceTruncatedOctahedron)
    ->Args({27, 18})
    ->Args({44, 28})
    ->Args({54, 37})
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

}  // namespace
