#include "toolbox/molecules/analysis/coulomb_annealing.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#endif
#if defined(__linux__)
#include <sched.h>
#endif

#include "platform/array_assign.hpp"
#include "platform/io.hpp"
#include "platform/units.hpp"
#include "toolbox/maths/random.hpp"
#include "toolbox/molecules/structure_files/unit_conversions.hpp"
#include "toolbox/molecules/analysis/distances.hpp"
#include "toolbox/molecules/analysis/periodic.hpp"

namespace toolbox_molecules {

using platform::Array;
using platform::ArrayView;
using platform::renamed;

namespace {

constexpr double elementary_charge = 1.602176620898e-19;  // C
constexpr double four_pi_eps0 = 1.112650055975658e-10;    // C^2 / (J m)
constexpr double avogadro = 6.02214085774e23;             // 1 / mol
constexpr double boltzmann_ev = 8.617330385998041e-05;    // eV / K

constexpr double initial_temperature = 1000.0;  // K
constexpr int moves_per_stage = 10000;
constexpr int high_acceptance = 500;  // accepted moves that make a stage "high"

// Move amplitude, kept from one run to the next.
double stepg = 1.0;

// The pair sum runs in lanes: the term of the pair (i, j) (0-based, j < i) goes to lane j mod 16,
// each lane adds its terms row by row, the 16 lanes of a block of rows add up in a fixed tree, and
// the blocks (of rows holding about block_pairs pairs, fixed by n alone) add up in order. Every
// term is the correctly rounded q_j q_i / sqrt((dy^2 + dx^2) + dz^2) of the minimum-image
// differences, in whatever vector width, so the sum is the same bit for bit on any processor and
// for any number of threads.
constexpr int lanes = 16;
constexpr std::int64_t block_pairs = 8192;
using LaneSums = std::array<double, lanes>;

struct PairInput {
  const double *x, *y, *z, *q;
  double a, b, c, ha, hb, hc;
};

// A difference of coordinates by the minimum image: moved by one box length toward zero when
// longer than half of it.
inline double minimum_image(double d, double length, double half) {
  return std::fabs(d) > half ? (d > 0.0 ? d - length : d + length) : d;
}

inline double pair_term(const PairInput& p, int i, int j) {
  const double dx = minimum_image(p.x[j] - p.x[i], p.a, p.ha);
  const double dy = minimum_image(p.y[j] - p.y[i], p.b, p.hb);
  const double dz = minimum_image(p.z[j] - p.z[i], p.c, p.hc);
  return p.q[j] * p.q[i] / std::sqrt((dy * dy + dx * dx) + dz * dz);
}

// Rows [first, last) one term at a time, for any box.
void rows_portable(const PairInput& p, int first, int last, LaneSums& sums) {
  for (int i = first; i < last; ++i)
    for (int j = 0; j < i; ++j) sums[static_cast<std::size_t>(j % lanes)] += pair_term(p, i, j);
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define HESSIANPICK_PAIR_VECTORS 1

// The minimum image of four differences at once, for a positive box length: d - copysign(length,
// d) where |d| > half, d elsewhere (the values of minimum_image).
__attribute__((target("avx2"))) inline __m256d minimum_image4(__m256d d, __m256d length, __m256d half) {
  const __m256d sign_mask = _mm256_set1_pd(-0.0);
  const __m256d far = _mm256_cmp_pd(_mm256_andnot_pd(sign_mask, d), half, _CMP_GT_OQ);
  const __m256d shift = _mm256_or_pd(length, _mm256_and_pd(sign_mask, d));
  return _mm256_sub_pd(d, _mm256_and_pd(far, shift));
}

// Terms of row i at j, j + 1, j + 2, j + 3, read where `mask` is set (other lanes: any value).
__attribute__((target("avx2"))) inline __m256d terms4(const PairInput& p, int i, int j, __m256i mask) {
  const __m256d dx = minimum_image4(_mm256_sub_pd(_mm256_maskload_pd(p.x + j, mask), _mm256_set1_pd(p.x[i])),
                                    _mm256_set1_pd(p.a), _mm256_set1_pd(p.ha));
  const __m256d dy = minimum_image4(_mm256_sub_pd(_mm256_maskload_pd(p.y + j, mask), _mm256_set1_pd(p.y[i])),
                                    _mm256_set1_pd(p.b), _mm256_set1_pd(p.hb));
  const __m256d dz = minimum_image4(_mm256_sub_pd(_mm256_maskload_pd(p.z + j, mask), _mm256_set1_pd(p.z[i])),
                                    _mm256_set1_pd(p.c), _mm256_set1_pd(p.hc));
  const __m256d r2 =
      _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(dy, dy), _mm256_mul_pd(dx, dx)), _mm256_mul_pd(dz, dz));
  const __m256d qq = _mm256_mul_pd(_mm256_maskload_pd(p.q + j, mask), _mm256_set1_pd(p.q[i]));
  return _mm256_div_pd(qq, _mm256_sqrt_pd(r2));
}

// s plus the terms of row i at j..j+3 that lie below i.
__attribute__((target("avx2"))) inline __m256d add_tail4(__m256d s, const PairInput& p, int i, int j) {
  if (j >= i) return s;
  const __m256i mask = _mm256_cmpgt_epi64(_mm256_set1_epi64x(i - j), _mm256_set_epi64x(3, 2, 1, 0));
  return _mm256_blendv_pd(s, _mm256_add_pd(s, terms4(p, i, j, mask)), _mm256_castsi256_pd(mask));
}

// Rows [first, last) four lanes at a time, four vectors for the 16 lanes.
__attribute__((target("avx2"))) void rows_avx2(const PairInput& p, int first, int last, LaneSums& sums) {
  __m256d s[4];
  for (int v = 0; v < 4; ++v) s[v] = _mm256_loadu_pd(sums.data() + 4 * v);
  const __m256i all = _mm256_set1_epi64x(-1);
  for (int i = first; i < last; ++i) {
    int j = 0;
    for (; j + lanes <= i; j += lanes)
      for (int v = 0; v < 4; ++v) s[v] = _mm256_add_pd(s[v], terms4(p, i, j + 4 * v, all));
    for (int v = 0; v < 4; ++v) s[v] = add_tail4(s[v], p, i, j + 4 * v);
  }
  for (int v = 0; v < 4; ++v) _mm256_storeu_pd(sums.data() + 4 * v, s[v]);
}

// The minimum image of eight differences at once, for a positive box length, as minimum_image4.
__attribute__((target("avx512f"))) inline __m512d minimum_image8(__m512d d, __m512d length, __m512d half) {
  const __mmask8 far = _mm512_cmp_pd_mask(_mm512_abs_pd(d), half, _CMP_GT_OQ);
  // (d & sign) | length, the sign bit from d and the rest from length
  const __m512i sign = _mm512_set1_epi64(static_cast<long long>(0x8000000000000000ull));
  const __m512d shift = _mm512_castsi512_pd(
      _mm512_ternarylogic_epi64(_mm512_castpd_si512(d), sign, _mm512_castpd_si512(length), 0xEA));
  return _mm512_mask_sub_pd(d, far, d, shift);
}

// Terms of row i at j..j+7, read where `mask` is set (other lanes: any value).
__attribute__((target("avx512f"))) inline __m512d terms8(const PairInput& p, int i, int j, __mmask8 mask) {
  const __m512d dx = minimum_image8(_mm512_sub_pd(_mm512_maskz_loadu_pd(mask, p.x + j), _mm512_set1_pd(p.x[i])),
                                    _mm512_set1_pd(p.a), _mm512_set1_pd(p.ha));
  const __m512d dy = minimum_image8(_mm512_sub_pd(_mm512_maskz_loadu_pd(mask, p.y + j), _mm512_set1_pd(p.y[i])),
                                    _mm512_set1_pd(p.b), _mm512_set1_pd(p.hb));
  const __m512d dz = minimum_image8(_mm512_sub_pd(_mm512_maskz_loadu_pd(mask, p.z + j), _mm512_set1_pd(p.z[i])),
                                    _mm512_set1_pd(p.c), _mm512_set1_pd(p.hc));
  const __m512d r2 =
      _mm512_add_pd(_mm512_add_pd(_mm512_mul_pd(dy, dy), _mm512_mul_pd(dx, dx)), _mm512_mul_pd(dz, dz));
  const __m512d qq = _mm512_mul_pd(_mm512_maskz_loadu_pd(mask, p.q + j), _mm512_set1_pd(p.q[i]));
  return _mm512_div_pd(qq, _mm512_maskz_sqrt_pd(0xff, r2));
}

// s plus the terms of row i at j..j+7 that lie below i.
__attribute__((target("avx512f"))) inline __m512d add_tail8(__m512d s, const PairInput& p, int i, int j) {
  if (j >= i) return s;
  const __mmask8 mask = static_cast<__mmask8>(i - j >= 8 ? 0xff : (1u << (i - j)) - 1u);
  return _mm512_mask_add_pd(s, mask, s, terms8(p, i, j, mask));
}

// Rows [first, last) eight lanes at a time, two vectors for the 16 lanes.
__attribute__((target("avx512f"))) void rows_avx512(const PairInput& p, int first, int last, LaneSums& sums) {
  __m512d s0 = _mm512_loadu_pd(sums.data()), s1 = _mm512_loadu_pd(sums.data() + 8);
  for (int i = first; i < last; ++i) {
    int j = 0;
    for (; j + lanes <= i; j += lanes) {
      s0 = _mm512_add_pd(s0, terms8(p, i, j, 0xff));
      s1 = _mm512_add_pd(s1, terms8(p, i, j + 8, 0xff));
    }
    s0 = add_tail8(s0, p, i, j);
    s1 = add_tail8(s1, p, i, j + 8);
  }
  _mm512_storeu_pd(sums.data(), s0);
  _mm512_storeu_pd(sums.data() + 8, s1);
}
#endif

// The lane sums of a block in a fixed tree.
double lane_total(const LaneSums& s) {
  double level[lanes];
  for (int k = 0; k < lanes; ++k) level[k] = s[static_cast<std::size_t>(k)];
  for (int width = lanes / 2; width >= 1; width /= 2)
    for (int k = 0; k < width; ++k) level[k] = level[2 * k] + level[2 * k + 1];
  return level[0];
}

using RowsKernel = void (*)(const PairInput&, int, int, LaneSums&);

coulomb_detail::PairKernel widest_kernel() {
#ifdef HESSIANPICK_PAIR_VECTORS
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx512f")) return coulomb_detail::PairKernel::avx512;
  if (__builtin_cpu_supports("avx2")) return coulomb_detail::PairKernel::avx2;
#endif
  return coulomb_detail::PairKernel::portable;
}

coulomb_detail::PairKernel chosen_kernel = widest_kernel();

RowsKernel rows_kernel(const PairInput& p) {
  // The vector images equal minimum_image for positive box lengths; any other box goes one term
  // at a time
  if (!(p.a > 0.0 && p.b > 0.0 && p.c > 0.0)) return rows_portable;
#ifdef HESSIANPICK_PAIR_VECTORS
  if (chosen_kernel == coulomb_detail::PairKernel::avx512) return rows_avx512;
  if (chosen_kernel == coulomb_detail::PairKernel::avx2) return rows_avx2;
#endif
  return rows_portable;
}

// The first rows of the blocks, and one past the last row.
std::vector<int> block_starts(int n) {
  std::vector<int> starts{1};
  std::int64_t pairs = 0;
  for (int i = 1; i < n; ++i) {
    pairs += i;
    if (pairs >= block_pairs && i + 1 < n) {
      starts.push_back(i + 1);
      pairs = 0;
    }
  }
  starts.push_back(n);
  return starts;
}

// Threads that share the blocks of a pair sum: the calling thread and up to count - 1 workers,
// each claiming the next unclaimed block until none is left. A claim is one word holding the
// round, the number of blocks and the next block, so a worker still busy with an earlier round
// can never take a block of a later one. Workers spin a while between rounds (an annealing move
// asks for the next sum within microseconds), then sleep until the next round.
class PairThreads {
 public:
  static PairThreads& instance() {
    static PairThreads threads;
    return threads;
  }

  ~PairThreads() { stop_workers(); }

  void set_count(int count) {
    const std::lock_guard<std::mutex> hold(busy_);
    stop_workers();
    count_ = count > 0 ? count : available_cpus();
  }

  // task(b) for b = 0..blocks-1, every block once. A sum asked for while another one runs (from
  // another thread of the program) is computed on its caller's thread alone.
  template <class Task>
  void run(int blocks, Task&& task) {
    std::unique_lock<std::mutex> hold(busy_, std::try_to_lock);
    if (!hold.owns_lock() || count_ <= 1 || blocks <= 1) {
      for (int b = 0; b < blocks; ++b) task(b);
      return;
    }
    if (workers_.empty()) start_workers();
    std::function<void(int)> job(std::ref(task));
    job_ = &job;
    remaining_.store(blocks, std::memory_order_relaxed);
    round_ = (round_ + 1) & round_mask;
    claim_.store(pack(round_, blocks, 0), std::memory_order_release);
    wake_.fetch_add(1, std::memory_order_release);
    wake_.notify_all();
    work(round_);
    while (remaining_.load(std::memory_order_acquire) > 0) std::this_thread::yield();
  }

 private:
  static constexpr std::uint64_t round_mask = (1u << 22) - 1;
  static constexpr int spins = 20000;

  PairThreads() : count_(available_cpus()) {}

  static int available_cpus() {
#if defined(__linux__)
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
#endif
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
  }

  // round: 22 bits, blocks and next block: 21 bits each.
  static std::uint64_t pack(std::uint64_t round, std::uint64_t blocks, std::uint64_t next) {
    return round << 42 | blocks << 21 | next;
  }

  // Claims and runs blocks of the given round while any is left.
  void work(std::uint64_t round) {
    std::uint64_t word = claim_.load(std::memory_order_acquire);
    for (;;) {
      const std::uint64_t blocks = (word >> 21) & 0x1fffff, next = word & 0x1fffff;
      if ((word >> 42) != round || next >= blocks) return;
      if (!claim_.compare_exchange_weak(word, word + 1, std::memory_order_acq_rel)) continue;
      (*job_)(static_cast<int>(next));
      remaining_.fetch_sub(1, std::memory_order_release);
      word = claim_.load(std::memory_order_acquire);
    }
  }

  void worker() {
    std::uint32_t seen = wake_.load(std::memory_order_acquire);
    for (;;) {
      int spin = 0;
      std::uint32_t now = 0;
      while ((now = wake_.load(std::memory_order_acquire)) == seen && !stop_.load(std::memory_order_relaxed)) {
        if (++spin < spins) {
          if (spin > 64) std::this_thread::yield();
          continue;
        }
        wake_.wait(seen, std::memory_order_acquire);
      }
      if (stop_.load(std::memory_order_acquire)) return;
      seen = now;
      work(claim_.load(std::memory_order_acquire) >> 42);
    }
  }

  void start_workers() {
    stop_.store(false);
    for (int k = 1; k < count_; ++k) workers_.emplace_back([this] { worker(); });
  }

  void stop_workers() {
    if (workers_.empty()) return;
    stop_.store(true, std::memory_order_release);
    wake_.fetch_add(1, std::memory_order_release);
    wake_.notify_all();
    for (std::thread& t : workers_) t.join();
    workers_.clear();
  }

  std::mutex busy_;  // held by the sum that uses the workers
  int count_;
  std::vector<std::thread> workers_;
  std::atomic<std::uint64_t> claim_{0};
  std::atomic<int> remaining_{0};
  std::atomic<std::uint32_t> wake_{0};
  std::atomic<bool> stop_{false};
  std::uint64_t round_ = 0;
  std::function<void(int)>* job_ = nullptr;
};

// The pair sum of points 0..n-1 (n >= 2).
double pair_sum(const PairInput& p, int n) {
  const std::vector<int> starts = block_starts(n);
  const int blocks = static_cast<int>(starts.size()) - 1;
  std::vector<double> partial(static_cast<std::size_t>(blocks));
  const RowsKernel rows = rows_kernel(p);
  PairThreads::instance().run(blocks, [&](int b) {
    LaneSums sums{};
    rows(p, starts[static_cast<std::size_t>(b)], starts[static_cast<std::size_t>(b) + 1], sums);
    partial[static_cast<std::size_t>(b)] = lane_total(sums);
  });
  double s = 0.0;
  for (const double part : partial) s += part;
  return s;
}

// The Metropolis test on an energy change in eV at temperature t (K); a quotient above 200
// rejects without evaluating the exponential.
bool metropolis(double de, double t, double u) {
  if (de < 0.0) return true;
  const double ratio = de / (t * boltzmann_ev);
  return ratio <= 200.0 && std::exp(-ratio) > u;
}

}  // namespace

double maximizesolvent_step() { return stepg; }

namespace coulomb_detail {

bool pair_kernel_available(PairKernel kernel) {
  const PairKernel widest = widest_kernel();
  if (kernel == PairKernel::portable) return true;
  if (kernel == PairKernel::avx2) return widest != PairKernel::portable;
  return widest == PairKernel::avx512;
}

void use_pair_kernel(PairKernel kernel) { chosen_kernel = pair_kernel_available(kernel) ? kernel : widest_kernel(); }

void use_pair_threads(int count) { PairThreads::instance().set_count(count); }

}  // namespace coulomb_detail

double e_coulombpbc(int n, ArrayView<const double> x_arg, ArrayView<const double> y_arg,
                    ArrayView<const double> z_arg, ArrayView<const double> q_arg, double a, double b, double c) {
  const auto x = renamed(x_arg, "x");
  const auto y = renamed(y_arg, "y");
  const auto z = renamed(z_arg, "z");
  const auto q = renamed(q_arg, "q");
  if (n < 2) return 0.0;
  // Points 1..n exist in every array (a shorter one stops the run naming it); the pair loop then
  // reads them whole.
  (void)x(n), (void)y(n), (void)z(n), (void)q(n);
  const PairInput p{x.begin(), y.begin(), z.begin(), q.begin(), a, b, c, a / 2.0, b / 2.0, c / 2.0};
  const double s = pair_sum(p, n);
  return s * elementary_charge * elementary_charge * 1e10 / four_pi_eps0 * avogadro;
}

namespace {

// The points of an annealing and the configuration saved before each move.
struct AnnealedPoints {
  int n;
  ArrayView<double> x, y, z;
  ArrayView<const double> q;
  double a, b, c;
  Array<double> xt, yt, zt;  // of the shape of x
};

// One Monte Carlo move at temperature t from the energy e: every point moves along its own
// random axis, the points are wrapped into the box, and the Metropolis test keeps the move (e
// takes the new energy, true returned) or puts the saved configuration back.
bool try_move(AnnealedPoints& p, double t, double& e) {
  using parametres_molecules::cjpm2ev;
  platform::assign_whole<double>(p.xt, p.x);
  platform::assign_whole<double>(p.yt, p.y);
  platform::assign_whole<double>(p.zt, p.z);
  for (int i = 1; i <= p.n; ++i) {
    const int axis = toolbox_maths::ispread(0, 1, 3);
    const double d = toolbox_maths::spread(0, -stepg, stepg);
    if (axis == 1) p.x(i) += d;
    if (axis == 2) p.y(i) += d;
    if (axis == 3) p.z(i) += d;
  }
  pbc(p.n, p.x, p.y, p.z, p.a, p.b, p.c);

  const double enew = e_coulombpbc(p.n, p.x, p.y, p.z, p.q, p.a, p.b, p.c);
  const double u = toolbox_maths::spread(0, 0.0, 1.0);
  const double de = cjpm2ev(enew) - cjpm2ev(e);
  if (metropolis(de, t, u)) {
    e = enew;
    return true;
  }
  platform::assign_whole<double>(p.x, p.xt);
  platform::assign_whole<double>(p.y, p.yt);
  platform::assign_whole<double>(p.z, p.zt);
  return false;
}

// The record of a stage just run (its temperature t, nacc accepted moves, the energy e), and the
// warning after a tenth stage of too few accepted moves.
void report_stage(int stage, double t, int nacc, double e) {
  using parametres_molecules::cj2kcal;
  platform::write_fmt(6, R"~(("  -- ",f11.1," K, ",i5," accepted MC attempts, " "ECoulomb:",f18.5," kcal/mol"))~", t,
                      nacc, cj2kcal(e));
  if (stage == 10 && nacc < high_acceptance) {
    platform::write_fmt(6, R"~(("Warning."))~");
    platform::write_fmt(
        6,
        R"~(("Number of accepted MC attempts is too low."/"You should increase T0 (command line: ""-T0D temp"")"))~");
  }
}

// The records of the end of an annealing: after seven low stages in a row, after ten stages
// without a change of energy.
void report_end(int nlow, int nsame) {
  if (nlow == 7) {
    platform::write_fmt(6, R"~(("Nulber of accepted moves is definitely too low. Exit."))~");
    platform::write_fmt(6, R"~(("  -- End of the Simulated Annealing process"))~");
  }
  if (nsame == 10) {
    platform::write_fmt(6, R"~(("Energy does not vary. Exit."))~");
    platform::write_fmt(6, R"~(("  -- End of the Simulated Annealing process"))~");
  }
}

}  // namespace

void maximizesolvent(int n, ArrayView<double> x_arg, ArrayView<double> y_arg, ArrayView<double> z_arg,
                     ArrayView<const double> q, double a, double b, double c) {
  const auto x = renamed(x_arg, "x");
  AnnealedPoints p{n, x, renamed(y_arg, "y"), renamed(z_arg, "z"), q, a, b, c,
                   // Saved configuration, of the shape of x
                   Array<double>("xt", x.extent()), Array<double>("yt", x.extent()),
                   Array<double>("zt", x.extent())};

  double e = e_coulombpbc(n, p.x, p.y, p.z, q, a, b, c);
  double eprev = e;
  platform::write_fmt(6, R"~(("Initial Coulomb energy: ",f18.5," kcal/mol"))~", parametres_molecules::cj2kcal(e));

  double t = initial_temperature;
  toolbox_maths::init_random_seed2();
  int nsame = 0, nlow = 0, stage = 0;
  while (nsame != 10 && nlow != 7) {
    int nacc = 0;
    for (int move = 1; move <= moves_per_stage; ++move)
      if (try_move(p, t, e)) ++nacc;
    ++stage;
    report_stage(stage, t, nacc, e);

    // Cooling; the step and the count of low stages follow the acceptance
    const bool high = nacc >= high_acceptance;
    t = 0.9 * t;
    stepg = high ? 1.0 : 0.2;
    platform::flush_unit(6);
    nlow = high ? 0 : nlow + 1;

    nsame = e == eprev ? nsame + 1 : 0;
    if (!high && nacc <= 10 && stage > 100) break;
    eprev = e;
    if (!(t > 0.0)) break;
  }
  report_end(nlow, nsame);
}

}  // namespace toolbox_molecules
