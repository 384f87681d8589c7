// The Coulomb pair energy of 500 and 2000 points in a 41 A cube, side by side with the pair sum
// that added one term at a time (two terms computed at once in SSE2 lanes), on one thread and on
// every CPU; solvent boxes of water (O first, 0.9572 A, 104.52 degrees) at the density of 500
// molecules in a 41 A cube (50, 200 and 500 molecules), with a fixed seed clock so that every run
// makes the same box (the file solvent1.POSCAR goes to a scratch directory; the report is
// captured); and the annealing of 2100 centres in a 40 A cube (liquid water).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/array.hpp"
#include "platform/units.hpp"
#include "toolbox/maths/random.hpp"
#include "toolbox/molecules/analysis/coulomb_annealing.hpp"
#include "toolbox/molecules/analysis/solvent_box.hpp"

namespace {

using platform::Array;

// The pair sum as it stood before the blocked sum: pairs in the order of the plain double loop,
// one addition at a time.
namespace single_chain {

inline double minimum_image(double d, double length, double half) {
  return std::fabs(d) > half ? (d > 0.0 ? d - length : d + length) : d;
}

#if defined(__SSE2__)
inline __m128d minimum_image2(__m128d d, __m128d length, __m128d half) {
  const __m128d sign_mask = _mm_set1_pd(-0.0);
  const __m128d far = _mm_cmpgt_pd(_mm_andnot_pd(sign_mask, d), half);
  const __m128d shift = _mm_or_pd(length, _mm_and_pd(sign_mask, d));
  return _mm_sub_pd(d, _mm_and_pd(far, shift));
}
#endif

double add_row(double s, const double* px, const double* py, const double* pz, const double* pq, int i, double a,
               double b, double c) {
  const double xi = px[i], yi = py[i], zi = pz[i], qi = pq[i];
  const double ha = a / 2.0, hb = b / 2.0, hc = c / 2.0;
  int j = 0;
#if defined(__SSE2__)
  const __m128d vxi = _mm_set1_pd(xi), vyi = _mm_set1_pd(yi), vzi = _mm_set1_pd(zi), vqi = _mm_set1_pd(qi);
  const __m128d va = _mm_set1_pd(a), vb = _mm_set1_pd(b), vc = _mm_set1_pd(c);
  const __m128d vha = _mm_set1_pd(ha), vhb = _mm_set1_pd(hb), vhc = _mm_set1_pd(hc);
  for (; j + 1 < i; j += 2) {
    const __m128d dx = minimum_image2(_mm_sub_pd(_mm_loadu_pd(px + j), vxi), va, vha);
    const __m128d dy = minimum_image2(_mm_sub_pd(_mm_loadu_pd(py + j), vyi), vb, vhb);
    const __m128d dz = minimum_image2(_mm_sub_pd(_mm_loadu_pd(pz + j), vzi), vc, vhc);
    const __m128d r2 = _mm_add_pd(_mm_add_pd(_mm_mul_pd(dy, dy), _mm_mul_pd(dx, dx)), _mm_mul_pd(dz, dz));
    const __m128d t = _mm_div_pd(_mm_mul_pd(_mm_loadu_pd(pq + j), vqi), _mm_sqrt_pd(r2));
    s += _mm_cvtsd_f64(t);
    s += _mm_cvtsd_f64(_mm_unpackhi_pd(t, t));
  }
#endif
  for (; j < i; ++j) {
    const double dx = minimum_image(px[j] - xi, a, ha);
    const double dy = minimum_image(py[j] - yi, b, hb);
    const double dz = minimum_image(pz[j] - zi, c, hc);
    s += pq[j] * qi / std::sqrt((dy * dy + dx * dx) + dz * dz);
  }
  return s;
}

double energy(int n, const Array<double>& x, const Array<double>& y, const Array<double>& z, const Array<double>& q,
              double a, double b, double c) {
  double s = 0.0;
  for (int i = 1; i < n; ++i) s = add_row(s, x.begin(), y.begin(), z.begin(), q.begin(), i, a, b, c);
  return s * 1.602176620898e-19 * 1.602176620898e-19 * 1e10 / 1.112650055975658e-10 * 6.02214085774e23;
}

}  // namespace single_chain

// n points drawn uniformly in a 41 A cube, unit charges.
struct Points {
  Array<double> x, y, z, q;
  explicit Points(int n) : x("x", n), y("y", n), z("z", n), q("q", n) {
    std::uint64_t state = 88172645463325252ull;
    const auto draw = [&] {
      state ^= state << 13, state ^= state >> 7, state ^= state << 17;
      return 41.0 * static_cast<double>(state >> 11) / 9007199254740992.0;
    };
    for (int i = 1; i <= n; ++i) x(i) = draw(), y(i) = draw(), z(i) = draw();
    q.fill(1.0);
  }
};

// The pair sum that added one term at a time.
void BM_PairEnergySingleChain(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const Points p(n);
  for (auto _ : state) benchmark::DoNotOptimize(single_chain::energy(n, p.x, p.y, p.z, p.q, 41.0, 41.0, 41.0));
  state.counters["pairs/s"] = benchmark::Counter(n * (n - 1) / 2.0, benchmark::Counter::kIsIterationInvariantRate);
}

// The blocked pair sum on state.range(1) threads (0: every CPU the process may run on).
void BM_PairEnergyBlocked(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const Points p(n);
  toolbox_molecules::coulomb_detail::use_pair_threads(static_cast<int>(state.range(1)));
  for (auto _ : state) benchmark::DoNotOptimize(toolbox_molecules::e_coulombpbc(n, p.x, p.y, p.z, p.q, 41, 41, 41));
  toolbox_molecules::coulomb_detail::use_pair_threads(0);
  state.counters["pairs/s"] = benchmark::Counter(n * (n - 1) / 2.0, benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(BM_PairEnergySingleChain)->Arg(500)->Arg(2000)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_PairEnergyBlocked)
    ->Args({500, 1})
    ->Args({500, 0})
    ->Args({2000, 1})
    ->Args({2000, 2})
    ->Args({2000, 4})
    ->Args({2000, 0})
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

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
  const auto scratch = std::filesystem::temp_directory_path() / ("bench_solvent_box_" + std::to_string(getpid()));
  std::filesystem::create_directories(scratch);
  std::filesystem::current_path(scratch);
  const int nsolv = static_cast<int>(state.range(0));
  const double edge = 41.0 * std::cbrt(nsolv / 500.0);
  for (auto _ : state) make_box(nsolv, edge);
  std::filesystem::current_path(here);
  std::filesystem::remove_all(scratch);
  state.counters["molecules"] = nsolv;
}

BENCHMARK(BM_WaterBox)->Arg(50)->Arg(200)->Arg(500)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

// The annealing of the centres of a box of state.range(0) molecules in a cube of state.range(1)
// A (liquid water: 2100 in 40 A), from random centres at a fixed seed clock: the part of a box
// that grows as n^2 a move. (The box itself refuses that density: its hard-sphere radius of a
// water molecule, 3.1 A, lets about 490 molecules into a 40 A cube.)
void BM_AnnealCentres(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const double edge = static_cast<double>(state.range(1));
  for (auto _ : state) {
    Array<double> x("x", n), y("y", n), z("z", n), q("q", n);
    toolbox_maths::random_detail::fix_seed_clock(424242);
    toolbox_maths::init_random_seed2();
    for (int i = 1; i <= n; ++i)
      x(i) = toolbox_maths::spread(0, 0.0, edge), y(i) = toolbox_maths::spread(0, 0.0, edge),
      z(i) = toolbox_maths::spread(0, 0.0, edge);
    q.fill(1.0);
    platform::ConsoleCapture quiet;
    Array<double> px("x", 1), py("y", 1), pz("z", 1), pq("q", 1);
    toolbox_molecules::maximizesolvent(1, px, py, pz, pq, 10.0, 10.0, 10.0);
    toolbox_molecules::maximizesolvent(n, x, y, z, q, edge, edge, edge);
    toolbox_maths::random_detail::clear_fixed_seed_clock();
    benchmark::DoNotOptimize(x(1));
  }
  state.counters["points"] = n;
}

BENCHMARK(BM_AnnealCentres)->Args({2100, 40})->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace
