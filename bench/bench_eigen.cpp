// Symmetric eigensolvers on random symmetric matrices (elements uniform in [-1, 1]) of orders 3,
// 10, 50 and 200: hdiag, jacobi through calljacobi, givens (all roots and vectors) and ewevge
// with B = identity. Each iteration copies the input, which the routines overwrite.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "platform/array.hpp"
#include "platform/units.hpp"
#include "toolbox/maths/ewevge.hpp"
#include "toolbox/maths/givens.hpp"
#include "toolbox/maths/jacobi.hpp"

namespace {

using platform::Array;

// The generator is seeded with n, so each order gets the same matrix on every run. Storage is
// column-major (i + j * n), and each element is written to both mirrored places, so the matrix is
// exactly symmetric. For n = 3, a[1] and a[3] get the same draw.
std::vector<double> random_symmetric(int n) {
  std::mt19937 gen(static_cast<unsigned>(n));
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  std::vector<double> a(static_cast<std::size_t>(n) * n);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j <= i; ++j) a[i + j * n] = a[j + i * n] = u(gen);
  return a;
}

void BM_hdiag(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::vector<double> a = random_symmetric(n);
  Array<double, 2> c("c", n, n);
  Array<double, 2> t("t", n, n);
  for (auto _ : state) {
    // hdiag overwrites its input, so each pass starts again from the same matrix.
    std::copy(a.begin(), a.end(), c.begin());
    toolbox_maths::hdiag(n, c, t);
    benchmark::DoNotOptimize(t.data());
  }
}

void BM_calljacobi(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::vector<double> a = random_symmetric(n);
  Array<double, 2> mat("mat", n, n);
  std::copy(a.begin(), a.end(), mat.begin());
  Array<double> ev("eigenv", n);
  Array<double, 2> vec("eigenvect", n, n);
  for (auto _ : state) {
    toolbox_maths::calljacobi(mat, n, ev, vec, 1);
    benchmark::DoNotOptimize(vec.data());
  }
}

void BM_givens(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::vector<double> a = random_symmetric(n);
  std::vector<double> packed;
  // The upper triangle is packed row by row. For n = 3 the order is a00, a01, a02, a11, a12, a22,
  // which is n(n + 1) / 2 = 6 values.
  for (int i = 0; i < n; ++i)
    for (int j = i; j < n; ++j) packed.push_back(a[i + j * n]);
  Array<double> h("h", static_cast<int>(packed.size()));
  Array<double> e("e", n);
  // There is room for all n eigenvectors of length n.
  Array<double> v("v", n * n);
  constexpr int quiet_unit = 97;  // diagnostic records, if any, go nowhere
  // The unit is opened once, before the timed loop, and closed after it, so opening /dev/null is
  // not timed.
  platform::open_unit(quiet_unit, "/dev/null", platform::FileStatus::unknown);
  for (auto _ : state) {
    // The packed matrix is restored on each pass, as for hdiag.
    std::copy(packed.begin(), packed.end(), h.begin());
    toolbox_maths::givens(quiet_unit, h, e, v, n, n, n);
    benchmark::DoNotOptimize(v.data());
  }
  platform::close_unit(quiet_unit);
}

void BM_ewevge(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::vector<double> a = random_symmetric(n);
  Array<double, 2> am("a", n, n);
  Array<double, 2> bm("b", n, n);
  Array<double> d("d", n);
  Array<double> e("e", n);
  int ierr = 0;
  for (auto _ : state) {
    std::copy(a.begin(), a.end(), am.begin());
    // B is reset to the identity on each pass, so the generalised problem A x = lambda B x has the
    // same eigenvalues as A alone.
    bm.fill(0.0);
    for (int k = 1; k <= n; ++k) bm(k, k) = 1.0;
    toolbox_maths::ewevge(n, n, n, am, bm, d, e, 1, -1, ierr);
    benchmark::DoNotOptimize(am.data());
  }
}

}  // namespace

// Orders 3 to 200 are used. Timing is in microseconds, because the smallest orders finish quickly.
BENCHMARK(BM_hdiag)->Arg(3)->Arg(10)->Arg(50)->Arg(200)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_calljacobi)->Arg(3)->Arg(10)->Arg(50)->Arg(200)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_givens)->Arg(3)->Arg(10)->Arg(50)->Arg(200)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ewevge)->Arg(3)->Arg(10)->Arg(50)->Arg(200)->Unit(benchmark::kMicrosecond);
