#include "toolbox/molecules/analysis/coulomb_annealing.hpp"

#include <cmath>
#if defined(__SSE2__)
#include <emmintrin.h>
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

// A difference of coordinates by the minimum image: moved by one box length toward zero when
// longer than half of it.
inline double minimum_image(double d, double length, double half) {
  return std::fabs(d) > half ? (d > 0.0 ? d - length : d + length) : d;
}

inline double pair_term(const double* px, const double* py, const double* pz, const double* pq, int j, double xi,
                        double yi, double zi, double qi, double a, double b, double c, double ha, double hb,
                        double hc) {
  const double dx = minimum_image(px[j] - xi, a, ha);
  const double dy = minimum_image(py[j] - yi, b, hb);
  const double dz = minimum_image(pz[j] - zi, c, hc);
  const double r = std::sqrt((dy * dy + dx * dx) + dz * dz);
  return pq[j] * qi / r;
}

#if defined(__SSE2__)
// The minimum image of two differences at once, for a positive box length: d - copysign(length, d)
// where |d| > half, d - 0 (which is d) elsewhere; for length > 0 the same values as
// minimum_image, bit for bit.
inline __m128d minimum_image2(__m128d d, __m128d length, __m128d half) {
  const __m128d sign_mask = _mm_set1_pd(-0.0);
  const __m128d far = _mm_cmpgt_pd(_mm_andnot_pd(sign_mask, d), half);
  const __m128d shift = _mm_or_pd(length, _mm_and_pd(sign_mask, d));
  return _mm_sub_pd(d, _mm_and_pd(far, shift));
}
#endif

// s plus the terms of point i + 1 (0-based i) with points 1..i, in that order.
double add_row(double s, const double* px, const double* py, const double* pz, const double* pq, int i, double a,
               double b, double c) {
  const double xi = px[i], yi = py[i], zi = pz[i], qi = pq[i];
  const double ha = a / 2.0, hb = b / 2.0, hc = c / 2.0;
  int j = 0;
#if defined(__SSE2__)
  // Two at a time for positive box lengths (any other box takes the plain loop below)
  const bool paired = a > 0.0 && b > 0.0 && c > 0.0;
  const __m128d vxi = _mm_set1_pd(xi), vyi = _mm_set1_pd(yi), vzi = _mm_set1_pd(zi), vqi = _mm_set1_pd(qi);
  const __m128d va = _mm_set1_pd(a), vb = _mm_set1_pd(b), vc = _mm_set1_pd(c);
  const __m128d vha = _mm_set1_pd(ha), vhb = _mm_set1_pd(hb), vhc = _mm_set1_pd(hc);
  for (; paired && j + 1 < i; j += 2) {
    const __m128d dx = minimum_image2(_mm_sub_pd(_mm_loadu_pd(px + j), vxi), va, vha);
    const __m128d dy = minimum_image2(_mm_sub_pd(_mm_loadu_pd(py + j), vyi), vb, vhb);
    const __m128d dz = minimum_image2(_mm_sub_pd(_mm_loadu_pd(pz + j), vzi), vc, vhc);
    const __m128d r2 = _mm_add_pd(_mm_add_pd(_mm_mul_pd(dy, dy), _mm_mul_pd(dx, dx)), _mm_mul_pd(dz, dz));
    const __m128d t = _mm_div_pd(_mm_mul_pd(_mm_loadu_pd(pq + j), vqi), _mm_sqrt_pd(r2));
    s += _mm_cvtsd_f64(t);
    s += _mm_cvtsd_f64(_mm_unpackhi_pd(t, t));
  }
#endif
  for (; j < i; ++j) s += pair_term(px, py, pz, pq, j, xi, yi, zi, qi, a, b, c, ha, hb, hc);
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
  const double* px = x.begin();
  const double* py = y.begin();
  const double* pz = z.begin();
  const double* pq = q.begin();
  // Pairs are added in the order of the plain double loop (i = 2..n, j = 1..i-1), one term at a
  // time, so the sum is the same bit for bit; the terms themselves are independent of each
  // other and are computed two at a time where the processor allows it (the same correctly
  // rounded operations, lane by lane).
  double s = 0.0;
  for (int i = 1; i < n; ++i) s = add_row(s, px, py, pz, pq, i, a, b, c);
  return s * elementary_charge * elementary_charge * 1e10 / four_pi_eps0 * avogadro;
}

void maximizesolvent(int n, ArrayView<double> x_arg, ArrayView<double> y_arg, ArrayView<double> z_arg,
                     ArrayView<const double> q, double a, double b, double c) {
  const auto x = renamed(x_arg, "x");
  const auto y = renamed(y_arg, "y");
  const auto z = renamed(z_arg, "z");
  using parametres_molecules::cj2kcal;
  using parametres_molecules::cjpm2ev;

  // Saved configuration, of the shape of x
  Array<double> xt("xt", x.extent());
  Array<double> yt("yt", x.extent());
  Array<double> zt("zt", x.extent());

  double e = e_coulombpbc(n, x, y, z, q, a, b, c);
  double eprev = e;
  platform::write_fmt(6, R"~(("Initial Coulomb energy: ",f18.5," kcal/mol"))~", cj2kcal(e));

  double t = initial_temperature;
  toolbox_maths::init_random_seed2();
  int nsame = 0, nlow = 0, stage = 0;

  while (nsame != 10 && nlow != 7) {
    int nacc = 0;
    for (int move = 1; move <= moves_per_stage; ++move) {
      platform::assign_whole<double>(xt, x);
      platform::assign_whole<double>(yt, y);
      platform::assign_whole<double>(zt, z);

      // Every point moves along its own random axis
      for (int i = 1; i <= n; ++i) {
        const int axis = toolbox_maths::ispread(0, 1, 3);
        const double d = toolbox_maths::spread(0, -stepg, stepg);
        if (axis == 1) x(i) += d;
        if (axis == 2) y(i) += d;
        if (axis == 3) z(i) += d;
      }
      pbc(n, x, y, z, a, b, c);

      const double enew = e_coulombpbc(n, x, y, z, q, a, b, c);
      const double u = toolbox_maths::spread(0, 0.0, 1.0);
      const double de = cjpm2ev(enew) - cjpm2ev(e);
      if (metropolis(de, t, u)) {
        ++nacc;
        e = enew;
      } else {
        platform::assign_whole<double>(x, xt);
        platform::assign_whole<double>(y, yt);
        platform::assign_whole<double>(z, zt);
      }
    }

    ++stage;
    platform::write_fmt(6,
                        R"~(("  -- ",f11.1," K, ",i5," accepted MC attempts, " "ECoulomb:",f18.5," kcal/mol"))~", t,
                        nacc, cj2kcal(e));
    if (stage == 10 && nacc < high_acceptance) {
      platform::write_fmt(6, R"~(("Warning."))~");
      platform::write_fmt(
          6, R"~(("Number of accepted MC attempts is too low."/"You should increase T0 (command line: ""-T0D temp"")"))~");
    }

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

  if (nlow == 7) {
    platform::write_fmt(6, R"~(("Nulber of accepted moves is definitely too low. Exit."))~");
    platform::write_fmt(6, R"~(("  -- End of the Simulated Annealing process"))~");
  }
  if (nsame == 10) {
    platform::write_fmt(6, R"~(("Energy does not vary. Exit."))~");
    platform::write_fmt(6, R"~(("  -- End of the Simulated Annealing process"))~");
  }
}

}  // namespace toolbox_molecules
