// Core and surface atoms of generated fcc particles (platinum, a = 3.92 A, spheres about an atom)
// of about 1300, 5000 and 10,000 atoms, tolerance 0.5 A.
#include <benchmark/benchmark.h>

#include <array>
#include <vector>

#include "platform/array.hpp"
#include "toolbox/molecules/analysis/core_surface.hpp"

namespace {

struct Particle {
  platform::Array<double> x{"x"}, y{"y"}, z{"z"};
  int n = 0;
};

Particle fcc_sphere(double radius) {
  const double a = 3.92;
  const double basis[4][3] = {{0, 0, 0}, {0.5, 0.5, 0}, {0.5, 0, 0.5}, {0, 0.5, 0.5}};
  const int m = static_cast<int>(radius / a) + 2;
  std::vector<std::array<double, 3>> points;
  for (int i = -m; i <= m; ++i)
    for (int j = -m; j <= m; ++j)
      for (int k = -m; k <= m; ++k)
        for (const auto& b : basis) {
          const double x = (i + b[0]) * a, y = (j + b[1]) * a, z = (k + b[2]) * a;
          if (x * x + y * y + z * z <= radius * radius) points.push_back({x, y, z});
        }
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

// state.range(0): the particle radius in tenths of an Angstrom.
void BM_CoreSurface(benchmark::State& state) {
  const Particle p = fcc_sphere(static_cast<double>(state.range(0)) / 10.0);
  platform::Array<bool> flags("flags", p.n);
  int nsurf = 0;
  for (auto _ : state) {
    toolbox_molecules::manalyse_coeur_surface(p.x, p.y, p.z, p.n, nsurf, flags, 0.5, false);
    benchmark::DoNotOptimize(nsurf);
  }
  state.counters["atoms"] = p.n;
  state.counters["surface"] = nsurf;
}

// 1289, 5017 and 10,093 atoms
BENCHMARK(BM_CoreSurface)->Arg(167)->Arg(262)->Arg(330)->Unit(benchmark::kMillisecond);

}  // namespace
