// Nanoparticle descriptors and neighbour lists on fcc platinum spheres (a = 3.92 A, neighbours
// within 3.0 A): the neighbour table of n x n integers that the double loop over all pairs filled
// and the all-pairs effective coordination numbers, beside the grid searches that replace them, on
// about 2000, 8000 and 20,000 atoms; the new routines alone, whole (files and report written), on
// about 100,000 atoms as well.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "bench/fcc_sites.hpp"
#include "platform/array.hpp"
#include "platform/units.hpp"
#include "toolbox/molecules/analysis/descriptors.hpp"
#include "toolbox/molecules/analysis/distances.hpp"
#include "toolbox/molecules/analysis/effective_coordination.hpp"
#include "toolbox/molecules/analysis/neighbour_grid.hpp"
#include "toolbox/molecules/analysis/periodic.hpp"

namespace {

using platform::Array;
using namespace toolbox_molecules;

// The neighbour cutoff in Angstrom. With a = 3.92 the nearest neighbours, 2.77 apart, fall inside
// it and the second shell, at 3.92, does not, so an fcc atom has at most 12 neighbours.
constexpr double rmax = 3.0;

// The coordinate arrays are indexed from 1 to n, as every loop below assumes. symbols and valence
// are used only by cn_nps and elcount_nps.
struct Particle {
  Array<double> x{"x"}, y{"y"}, z{"z"};
  Array<std::string> symbols{"symbat"};
  Array<double> valence{"effvalenceel"};
  int n = 0;
};

// The fcc sites within `radius` of a site, in the order of the lattice loops.
const Particle& fcc_sphere(double radius) {
  // Each radius is built once per process and shared by every benchmark that asks for it. A later
  // emplace_back may move the stored particles, so a caller keeps the returned reference only
  // while its own benchmark runs.
  static std::vector<std::pair<double, Particle>> made;
  // Exact equality is enough because every radius comes from the same integer / 10.0 division in
  // particle().
  for (const auto& [r, p] : made)
    if (r == radius) return p;
  const std::vector<std::array<double, 3>> points = bench::fcc_sphere_sites(radius);
  Particle p;
  p.n = static_cast<int>(points.size());
  p.x.allocate(p.n), p.y.allocate(p.n), p.z.allocate(p.n), p.symbols.allocate(p.n), p.valence.allocate(p.n);
  for (int i = 1; i <= p.n; ++i) {
    const auto& q = points[static_cast<std::size_t>(i - 1)];
    p.x(i) = q[0], p.y(i) = q[1], p.z(i) = q[2];
    // The element text is padded to four characters, the same text that BM_CnNps passes as the
    // element to count.
    p.symbols(i) = "Pt  ";
    // Each atom gets a valence of 8.0, the values that elcount_nps sums into elcnt.
    p.valence(i) = 8.0;
  }
  made.emplace_back(radius, std::move(p));
  return made.back().second;
}

// Radii (tenths of an Angstrom) of spheres of about 2000, 8000, 20,000 and 100,000 atoms (the
// counter "atoms" gives each count).
constexpr int r2k = 195, r8k = 306, r20k = 416, r100k = 711;

// The benchmark argument is in tenths of an Angstrom: 195 gives a sphere of radius 19.5.
const Particle& particle(const benchmark::State& state) {
  return fcc_sphere(static_cast<double>(state.range(0)) / 10.0);
}

void count_atoms(benchmark::State& state, const Particle& p) { state.counters["atoms"] = p.n; }

// The neighbour table as cn_nps and elcount_nps filled it by the double loop.
void BM_NeighbourTableAllPairs(benchmark::State& state) {
  const Particle& p = particle(state);
  for (auto _ : state) {
    // Both tables are allocated inside the timed loop, so allocating and zeroing the n x n table
    // counts toward the time, as it did in the routines that used it.
    Array<int> cnat("cnat", p.n);
    Array<int, 2> nn("nn", p.n, p.n);
    // Each unordered pair is visited once (i < j). Both ends are credited, and cnat(i) is then the
    // next free column of row i.
    for (int i = 1; i <= p.n - 1; ++i)
      for (int j = i + 1; j <= p.n; ++j)
        if (rij(p.x, p.y, p.z, i, j) <= rmax) {
          cnat(i) += 1;
          cnat(j) += 1;
          nn(i, cnat(i)) = j;
          nn(j, cnat(j)) = i;
        }
    benchmark::DoNotOptimize(nn.data());
  }
  count_atoms(state, p);
  // The table holds n * n ints and cnat holds n more, 4n(n + 1) bytes in all. At 2000 atoms that
  // is 16.008 MB; at 20,000 atoms it is about 1600 MB.
  state.counters["MB"] = 4.0 * p.n * (p.n + 1.0) / 1e6;
}

void BM_NeighbourListsGrid(benchmark::State& state) {
  const Particle& p = particle(state);
  double bytes = 0.0;
  for (auto _ : state) {
    const detail::NeighbourLists lists = detail::neighbour_lists("bench", p.n, p.x, p.y, p.z, rmax, {});
    // This is an estimate of 8 bytes per element of lists.first and 4 per element of lists.atoms.
    // The value from the last iteration is the one reported.
    bytes = 8.0 * static_cast<double>(lists.first.size()) + 4.0 * static_cast<double>(lists.atoms.size());
    benchmark::DoNotOptimize(lists.atoms.data());
  }
  count_atoms(state, p);
  state.counters["MB"] = bytes / 1e6;
}

// nnlist as the double loop filled the caller's table.
void BM_NnlistAllPairs(benchmark::State& state) {
  const Particle& p = particle(state);
  // Sixteen columns hold the at most 12 neighbours an fcc atom has within rmax.
  Array<int, 2> nn("nn", p.n, 16);
  Array<int> inn("inn", p.n);
  for (auto _ : state) {
    // The counts are reset on each pass because the loop only increments them. Otherwise the
    // second pass would write past column 16.
    for (int& c : inn) c = 0;
    for (int i = 1; i <= p.n - 1; ++i)
      for (int j = i + 1; j <= p.n; ++j) {
        const double dx = p.x(i) - p.x(j), dy = p.y(i) - p.y(j), dz = p.z(i) - p.z(j);
        // The parentheses fix the order of the summation. The test is the same rmax bound as in
        // the neighbour table above.
        if (std::sqrt((dx * dx + dy * dy) + dz * dz) <= rmax) {
          inn(i) += 1;
          inn(j) += 1;
          nn(i, inn(i)) = j;
          nn(j, inn(j)) = i;
        }
      }
    benchmark::DoNotOptimize(nn.data());
  }
  count_atoms(state, p);
}

void BM_Nnlist(benchmark::State& state) {
  const Particle& p = particle(state);
  Array<int, 2> nn("nn", p.n, 16);
  Array<int> inn("inn", p.n);
  for (auto _ : state) {
    // nnlist fills nn and inn itself, so nothing is reset here.
    nnlist(p.n, p.x, p.y, p.z, nn, inn, rmax, 0.0);
    benchmark::DoNotOptimize(nn.data());
  }
  count_atoms(state, p);
}

void BM_EcnAllPairs(benchmark::State& state) {
  const Particle& p = particle(state);
  Array<double> ecn("ecn", p.n);
  for (auto _ : state) {
    // This is the all-pairs routine, measured beside the grid search below on the same particle
    // and output array.
    detail::effective_coordination_plain(p.n, p.x, p.y, p.z, ecn);
    benchmark::DoNotOptimize(ecn.data());
  }
  count_atoms(state, p);
}

void BM_EcnGrid(benchmark::State& state) {
  const Particle& p = particle(state);
  Array<double> ecn("ecn", p.n);
  for (auto _ : state) {
    detail::effective_coordination(p.n, p.x, p.y, p.z, ecn);
    benchmark::DoNotOptimize(ecn.data());
  }
  count_atoms(state, p);
}

// The whole routines, in a scratch folder, the report on a file.
class InScratch {
 public:
  // The constructor remembers the working folder and creates a folder named after the process id,
  // so concurrent runs do not share one. It then changes into that folder so the files the
  // routines write land there, and opens the report on unit 41.
  InScratch() : previous_(std::filesystem::current_path()) {
    path_ = std::filesystem::temp_directory_path() / ("bench_descriptors_" + std::to_string(getpid()));
    std::filesystem::create_directories(path_);
    std::filesystem::current_path(path_);
    platform::open_unit(report_unit, "report.txt", platform::FileStatus::unknown);
  }
  ~InScratch() {
    // The unit is closed before leaving the folder, and the folder is removed with everything the
    // routines wrote.
    platform::close_unit(report_unit);
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(path_);
  }
  InScratch(const InScratch&) = delete;
  InScratch& operator=(const InScratch&) = delete;
  // This is the report unit that BM_CnNps and BM_ElcountNps pass as the first argument.
  static constexpr int report_unit = 41;

 private:
  std::filesystem::path previous_, path_;
};

void BM_CnNps(benchmark::State& state) {
  const Particle& p = particle(state);
  // The folder is made before the timed loop, so only the routines, with the files they write on
  // every pass, are timed.
  InScratch scratch;
  for (auto _ : state) cn_nps(InScratch::report_unit, p.n, p.x, p.y, p.z, rmax, 12.0, 12.0, 7.5, "Pt  ", p.symbols);
  count_atoms(state, p);
}

void BM_ElcountNps(benchmark::State& state) {
  const Particle& p = particle(state);
  InScratch scratch;
  Array<double> elcnt("elcnt", p.n);
  for (auto _ : state) elcount_nps(InScratch::report_unit, p.n, p.x, p.y, p.z, rmax, p.valence, elcnt);
  count_atoms(state, p);
}

void BM_EcnNps(benchmark::State& state) {
  const Particle& p = particle(state);
  InScratch scratch;
  // ecn_nps is given 0 as its first argument, not the report unit.
  for (auto _ : state) ecn_nps(0, p.n, p.x, p.y, p.z);
  count_atoms(state, p);
}

// The all-pairs runs take a single iteration each and stop at 20,000 atoms. At 100,000 atoms the n
// x n table alone would need 4e10 bytes, about 40 GB.
BENCHMARK(BM_NeighbourTableAllPairs)->Arg(r2k)->Arg(r8k)->Arg(r20k)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_NeighbourListsGrid)->Arg(r2k)->Arg(r8k)->Arg(r20k)->Arg(r100k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NnlistAllPairs)->Arg(r2k)->Arg(r8k)->Arg(r20k)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Nnlist)->Arg(r2k)->Arg(r8k)->Arg(r20k)->Arg(r100k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EcnAllPairs)->Arg(r2k)->Arg(r8k)->Arg(r20k)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_EcnGrid)->Arg(r2k)->Arg(r8k)->Arg(r20k)->Arg(r100k)->Unit(benchmark::kMillisecond);
// The whole routines run on about 2000, 20,000 and 100,000 atoms.
BENCHMARK(BM_CnNps)->Arg(r2k)->Arg(r20k)->Arg(r100k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ElcountNps)->Arg(r2k)->Arg(r20k)->Arg(r100k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EcnNps)->Arg(r2k)->Arg(r20k)->Arg(r100k)->Unit(benchmark::kMillisecond);

}  // namespace
