// Solvent boxes of water (O first, 0.9572 A, 104.52 degrees) at the density of 500 molecules in a
// 41 A cube: 50, 200 and 500 molecules, with a fixed seed clock so that every run makes the same
// box. The file solvent1.POSCAR goes to a scratch directory; the report is captured.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "platform/array.hpp"
#include "platform/units.hpp"
#include "toolbox/maths/random.hpp"
#include "toolbox/molecules/analysis/coulomb_annealing.hpp"
#include "toolbox/molecules/analysis/solvent_box.hpp"

namespace {

using platform::Array;

void make_box(int nsolv, double edge) {
  const double angle = 104.52 * M_PI / 180.0;
  Array<double> xs("xs", 3), ys("ys", 3), zs("zs", 3);
  Array<std::string> symbols("tsymbats", 3);
  symbols(1) = "O   ", symbols(2) = "H   ", symbols(3) = "H   ";
  xs.fill(0.0), ys.fill(0.0), zs.fill(0.0);
  xs(2) = 0.9572;
  xs(3) = 0.9572 * std::cos(angle);
  ys(3) = 0.9572 * std::sin(angle);
  Array<double> xsd("xsd", 3 * nsolv), ysd("ysd", 3 * nsolv), zsd("zsd", 3 * nsolv);
  Array<std::string> symbolsd("tsymbatsd", 3 * nsolv);
  symbolsd.fill("    ");
  int ntotal = 0;
  platform::ConsoleCapture quiet;
  // The annealing keeps its step between runs: a run of one point puts it back to its start.
  Array<double> px("x", 1), py("y", 1), pz("z", 1), pq("q", 1);
  toolbox_molecules::maximizesolvent(1, px, py, pz, pq, 10.0, 10.0, 10.0);
  toolbox_maths::random_detail::fix_seed_clock(424242);
  toolbox_molecules::solventgeneration(60, 6, xs, ys, zs, symbols, 3, nsolv, xsd, ysd, zsd, symbolsd, ntotal, edge,
                                       edge, edge);
  toolbox_maths::random_detail::clear_fixed_seed_clock();
  benchmark::DoNotOptimize(xsd(1));
}

// state.range(0) molecules in a cube of 41 A scaled to the same density.
void BM_WaterBox(benchmark::State& state) {
  const auto here = std::filesystem::current_path();
  const auto scratch =
      std::filesystem::temp_directory_path() / ("bench_solvent_box_" + std::to_string(getpid()));
  std::filesystem::create_directories(scratch);
  std::filesystem::current_path(scratch);
  const int nsolv = static_cast<int>(state.range(0));
  const double edge = 41.0 * std::cbrt(nsolv / 500.0);
  for (auto _ : state) make_box(nsolv, edge);
  std::filesystem::current_path(here);
  std::filesystem::remove_all(scratch);
  state.counters["molecules"] = nsolv;
}

BENCHMARK(BM_WaterBox)->Arg(50)->Arg(200)->Arg(500)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
