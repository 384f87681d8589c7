// Givens eigensolver.
//
// Method: reduction of the packed symmetric matrix to tridiagonal form by Givens plane rotations
// (W. Givens, 1954), eigenvalues by Sturm-sequence bisection, eigenvectors by inverse iteration
// on the tridiagonal matrix (Wilkinson), close roots handled as clusters orthogonalised by
// Gram-Schmidt with random restarts, and back-transformation with the stored rotations.
#include "toolbox/maths/givens.hpp"

#include <algorithm>
#include <cmath>

#include "platform/io.hpp"
#include "platform/random.hpp"
#include "toolbox/maths/maths_detail.hpp"

namespace toolbox_maths {

using platform::Array;
using platform::ArrayView;
using platform::index_t;

namespace {

using detail::scale_exponent;

// Single-precision constants widened to double.
constexpr double bisection_tol = 1.000000045813705e-18;  // 1e-18
constexpr double close_tol = 9.9999998245167e-14;        // 1e-13: cluster width and convergence ratio
constexpr double tenth = 0.10000000149011612;            // 0.1

// Thresholds in units of the largest element of the matrix as passed (`Work::size`).
constexpr double negligible = 1e-8;   // elements not eliminated in the reduction
constexpr double vanishing = 1e-21;   // Sturm sequence terms taken as zero
constexpr double tiny_pivot = 1e-30;  // smallest pivot of the factorisation

constexpr double tiny_component = 1e-30;  // iteration vector terms too small for their logarithm
constexpr const char* record_converged = "('GIVENS:',1H0,10I5)";
constexpr const char* record_not_converged = "('GIVENS:',1H0,I4,E16.8,I3,3E18.8)";
constexpr const char* record_cluster = "('GIVENS:',1H0,10I5)";
constexpr const char* record_trouble = "('GIVENS:',1H0,I4,I3)";

// The work vectors of one call, all of the extent of `e` (the iteration vector two more).
struct Work {
  Array<double> c, b, bsq, row, sine, r, s1, s2, mark, rlen, y;
  double size = 1.0;  // the unit of the thresholds (1 for the zero matrix)
  double unit = 1.0;  // the power of two the matrix was divided by before the solution
  explicit Work(index_t m)
      : c("diagonal", m), b("offdiagonal", m), bsq("bsquare", m), row("row", m), sine("sine", m), r("pivot", m),
        s1("super1", m), s2("super2", m), mark("interchange", m), rlen("rlength", m), y("y", m + 2) {}
};

// Position of element (i, j), i <= j, in the packed upper triangle.
index_t upper(index_t n, index_t i, index_t j) {
  if (i > j) std::swap(i, j);
  return (i - 1) * n - (i - 1) * (i - 2) / 2 + (j - i + 1);
}

// Stored rotation: the sine, plus 3 when the cosine is negative; 0 for no rotation.
double encode(double cs, double sn) { return cs < 0.0 ? sn + 3.0 : sn; }
void decode(double stored, double& cs, double& sn) {
  if (stored > 1.5) {
    sn = stored - 3.0;
    cs = -std::sqrt(1.0 - sn * sn);
  } else {
    sn = stored;
    cs = std::sqrt(1.0 - sn * sn);
  }
}

void tridiagonalise(ArrayView<double> h, index_t n, Work& w) {
  for (index_t k = 1; k <= n; ++k) w.row(k) = h(k);
  for (index_t i = 1; i <= n - 2; ++i) {
    const index_t p = i + 1;
    w.c(i) = w.row(i);
    // Row i: rotations in the planes (p, j) that eliminate (i, j) against (i, p); the cosines are
    // kept in the eliminated places of the row
    for (index_t j = i + 2; j <= n; ++j) {
      const index_t k = j - i - 1;
      const double x = w.row(j);
      if (std::fabs(x) < negligible * w.size) {
        w.row(j) = 1.0;
        w.sine(k) = 0.0;
        continue;
      }
      const double y = w.row(p);
      const double rr = std::sqrt(y * y + x * x);
      w.row(j) = y / rr;
      w.sine(k) = x / rr;
      w.row(p) = rr;
    }
    // Similarity transformation of the trailing submatrix p..n by R(i+2), ..., R(n)
    for (index_t j = i + 2; j <= n; ++j) {
      const double sn = w.sine(j - i - 1);
      if (sn == 0.0) continue;
      const double cs = w.row(j);
      const double a = h(upper(n, p, p));
      const double f = h(upper(n, p, j));
      const double d = h(upper(n, j, j));
      const double u = cs * a + sn * f;
      const double t = sn * d + cs * f;
      h(upper(n, p, p)) = cs * u + sn * t;
      h(upper(n, p, j)) = cs * t - sn * u;
      h(upper(n, j, j)) = (a * sn - f * cs) * sn + (cs * d - sn * f) * cs;
      for (index_t l = p + 1; l <= n; ++l) {
        if (l == j) continue;
        const double hp = h(upper(n, p, l));
        const double hj = h(upper(n, j, l));
        h(upper(n, p, l)) = cs * hp + sn * hj;
        h(upper(n, j, l)) = cs * hj - sn * hp;
      }
    }
    w.b(i) = w.row(p);
    // Stored rotations in place of the eliminated elements; row p becomes the current row
    for (index_t j = i + 2; j <= n; ++j) {
      const double sn = w.sine(j - i - 1);
      h(upper(n, i, j)) = sn == 0.0 ? 0.0 : encode(w.row(j), sn);
    }
    for (index_t l = p; l <= n; ++l) w.row(l) = h(upper(n, p, l));
  }
  w.c(n - 1) = h(upper(n, n - 1, n - 1));
  w.b(n - 1) = h(upper(n, n - 1, n));
  w.c(n) = h(upper(n, n, n));
  w.b(n) = 0.0;
}

// Number of positive terms of the Sturm sequence of T - xI.
index_t positive_terms(const Work& w, index_t n, double x) {
  index_t count = 0;
  double q = 0.0;
  bool restart = true;
  for (index_t j = 1; j <= n;) {
    q = restart ? w.c(j) - x : w.c(j) - x - w.bsq(j - 1) / q;
    if (std::fabs(q) < vanishing * w.size) {
      // A vanishing term: counted positive, the next one not positive, restart two places on
      ++count;
      j += 2;
      restart = true;
      continue;
    }
    if (q > 0.0) ++count;
    restart = false;
    ++j;
  }
  return count;
}

// Sturm bisection for e(1..nroot); returns the norm bound of T.
double bisect(ArrayView<double> e, index_t n, index_t nroot, Work& w) {
  double bound = 0.0;
  for (index_t k = 1; k <= n; ++k) {
    const double below = k > 1 ? std::fabs(w.b(k - 1)) : 0.0;
    bound = std::max(bound, std::fabs(w.c(k)) + std::fabs(w.b(k)) + below);
    w.bsq(k) = w.b(k) * w.b(k);
  }
  const double delta = bisection_tol * bound;
  for (index_t k = 1; k <= nroot; ++k) e(k) = bound;
  double lower = -bound;
  for (index_t k = 1; k <= nroot; ++k) {
    double upper_end = e(k);
    for (;;) {
      const double x = (lower + upper_end) / 2.0;
      // (a matrix holding values that are not numbers ends here too)
      if (x - lower <= delta || upper_end - x <= delta || std::isnan(x)) {
        e(k) = x;
        break;
      }
      const index_t at_or_below = n - positive_terms(w, n, x);
      if (at_or_below < k) {
        lower = x;
      } else {
        upper_end = x;
        for (index_t kk = k; kk <= std::min(at_or_below, nroot); ++kk) e(kk) = x;
      }
    }
  }
  return bound;
}

// Gaussian elimination of T - mu I with partial pivoting: pivots r, super-diagonals s1 and s2,
// multipliers in bsq, interchanges marked.
void factorise(Work& w, index_t n, double mu) {
  const double smallest = tiny_pivot * w.size;
  double u = w.c(1) - mu;
  double z = w.b(1);
  for (index_t k = 1; k <= n - 1; ++k) {
    const double bk = w.b(k);
    double pivot, other;
    double next_u, next_z;
    if (std::fabs(u) < std::fabs(bk)) {
      // Interchange of rows k and k+1
      w.mark(k) = 1.0;
      pivot = bk;
      other = u;
      w.s1(k) = w.c(k + 1) - mu;
      w.s2(k) = w.b(k + 1);
      if (std::fabs(pivot) <= smallest) pivot = smallest;
      const double mult = other / pivot;
      next_u = z - mult * w.s1(k);
      next_z = -mult * w.s2(k);
      w.bsq(k) = mult;
    } else {
      // No interchange (both zero: the pivot becomes tiny and the multiplier 0)
      w.mark(k) = 0.0;
      pivot = u;
      other = bk;
      w.s1(k) = z;
      w.s2(k) = 0.0;
      if (std::fabs(pivot) <= smallest) pivot = smallest;
      const double mult = other / pivot;
      next_u = w.c(k + 1) - mu - mult * z;
      next_z = w.b(k + 1);
      w.bsq(k) = mult;
    }
    w.r(k) = pivot;
    u = next_u;
    z = next_z;
  }
  w.r(n) = std::fabs(u) <= smallest ? smallest : u;
  w.s1(n) = 0.0;
  w.s2(n) = 0.0;
  w.mark(n) = 0.0;
  w.bsq(n) = 0.0;
}

// Forward elimination of y with the stored interchanges and multipliers.
void forward(Work& w, index_t n) {
  for (index_t k = 1; k <= n - 1; ++k) {
    if (w.mark(k) != 0.0) std::swap(w.y(k), w.y(k + 1));
    w.y(k + 1) -= w.bsq(k) * w.y(k);
  }
}

// Back substitution in the upper factor, scaling y down by 1e-5 while a quotient would exceed e^36.
void back_substitute(Work& w, index_t n) {
  w.y(n + 1) = 0.0;
  w.y(n + 2) = 0.0;
  for (index_t k = n; k >= 1; --k) {
    const double log_r = std::log(std::fabs(w.r(k)));
    for (;;) {
      const double t = w.y(k) - w.s1(k) * w.y(k + 1) - w.s2(k) * w.y(k + 2);
      const double log_t = std::fabs(t) <= tiny_component ? -30.0 : std::log(std::fabs(t));
      // A numerator at the floor (or not finite) is not made smaller by scaling
      if (!(log_t - log_r > 36.0) || std::fabs(t) <= tiny_component || !std::isfinite(t)) {
        w.y(k) = t / w.r(k);
        break;
      }
      for (index_t l = 1; l <= n; ++l) w.y(l) *= 1e-5;
    }
  }
}

// Convergence measures of y for (T - lambda I): largest residual and largest component.
void residual(const Work& w, index_t n, double lambda, double& rho, double& eta) {
  rho = 0.0;
  eta = 0.0;
  for (index_t k = 1; k <= n; ++k) {
    double t = (w.c(k) - lambda) * w.y(k);
    if (k > 1) t += w.b(k - 1) * w.y(k - 1);
    if (k < n) t += w.b(k) * w.y(k + 1);
    rho = std::max(rho, std::fabs(t));
    eta = std::max(eta, std::fabs(w.y(k)));
  }
}

// Random start vector from the minimal-standard generator, seeded at the first draw of the call.
void random_start(Work& w, index_t n, bool& seeded) {
  if (!seeded) {
    platform::minstd_seed(259);
    seeded = true;
  }
  for (index_t k = 1; k <= n; ++k) w.y(k) = static_cast<double>(platform::minstd_draw());
}

void back_transform(ArrayView<double> h, ArrayView<double> v, index_t n, index_t nvect) {
  for (index_t vec = 1; vec <= nvect; ++vec) {
    const index_t base = (vec - 1) * n;
    for (index_t i = n - 2; i >= 1; --i) {
      const index_t p = i + 1;
      for (index_t j = n; j >= i + 2; --j) {
        const double stored = h(upper(n, i, j));
        if (stored == 0.0) continue;
        double cs, sn;
        decode(stored, cs, sn);
        const double yp = v(base + p);
        const double yj = v(base + j);
        v(base + p) = cs * yp - sn * yj;
        v(base + j) = sn * yp + cs * yj;
      }
    }
  }
}

// h = 2^e h at the positions of the packed matrix of order n that hold matrix elements after the
// reduction (all but the stored rotations of rows 1..n-2, right of the super-diagonal).
void scale_matrix_elements(ArrayView<double> h, index_t n, int e, bool reduced) {
  for (index_t i = 1; i <= n; ++i)
    for (index_t j = i; j <= n; ++j)
      if (!reduced || n < 3 || i > n - 2 || j < i + 2) h(upper(n, i, j)) = std::ldexp(h(upper(n, i, j)), e);
}

// The solution after the order-1 case and the unit of the thresholds, in `w`.
void solve(int iout, ArrayView<double> h, ArrayView<double> e, ArrayView<double> v, int n, int nroot, int nvect,
           Work& w) {
  // Tridiagonal form (order 2 is tridiagonal already)
  if (n == 2) {
    w.c(1) = h(1);
    w.b(1) = h(2);
    w.c(2) = h(3);
    w.b(2) = 0.0;
  } else {
    tridiagonalise(h, n, w);
  }

  // Eigenvalues by Sturm bisection
  const double bound = bisect(e, n, nroot, w);
  if (nvect <= 0) return;

  // Eigenvectors by inverse iteration
  const double eps = close_tol * bound;
  bool seeded = false;
  index_t l = 0;  // position in the current cluster of close roots
  for (index_t i = 1; i <= nvect; ++i) {
    const double lambda = e(i);
    // Equal roots are close also when the bound, and with it eps, is 0 (the zero matrix)
    const bool next_close = i < nvect && (std::fabs(e(i + 1) - lambda) < eps || e(i + 1) == lambda);
    if (next_close || l > 0) ++l;
    const index_t base = (i - 1) * n;
    int attempt = 1;
    int m = 0;  // random starts
    int j = 0;  // failures
    factorise(w, n, lambda);
    if (l >= 2) {
      m = 1;
      random_start(w, n, seeded);
    } else {
      for (index_t k = 1; k <= n; ++k) w.y(k) = 1.0;
    }

    int iter = 1;
    back_substitute(w, n);  // iteration 1: the upper factor only
    for (;;) {
      // Further iteration and convergence test
      forward(w, n);
      back_substitute(w, n);
      ++iter;
      double rho, eta;
      residual(w, n, lambda, rho, eta);
      // A cluster member that orthogonalisation has wiped out entirely counts as failed
      bool failed = l >= 2 && eta == 0.0;
      if (!failed) {
        const double ratio = rho / eta;
        if (ratio <= close_tol * w.size) {
          if (iter > 2) platform::write_fmt(iout, record_converged, static_cast<int>(i), iter);
        } else {
          platform::write_fmt(iout, record_not_converged, static_cast<int>(i), close_tol * w.size * w.unit, iter,
                              rho * w.unit, eta, ratio * w.unit);
          if (iter == 2) continue;
        }
      }

      double length2 = 0.0;
      if (!failed) {
        // Accepted vector, scaled to a largest component of 1
        for (index_t k = 1; k <= n; ++k) w.y(k) /= eta;
        for (index_t k = 1; k <= n; ++k) length2 += w.y(k) * w.y(k);
        // Gram-Schmidt against the earlier members of the cluster
        if (l >= 2)
          for (index_t q = i - l + 1; q <= i - 1; ++q) {
            const index_t qb = (q - 1) * n;
            double dot = 0.0;
            for (index_t k = 1; k <= n; ++k) dot += w.y(k) * v(qb + k);
            const double coef = dot * w.rlen(q);
            for (index_t k = 1; k <= n; ++k) w.y(k) -= coef * v(qb + k);
            const double removed = coef * dot / length2;
            length2 *= 1.0 - removed;
            if (removed > 0.75) failed = true;
          }
      }

      if (failed) {
        const int failures = j++;
        if (failures == 0) {
          // One more pass of the orthogonalised vector
          iter = 1;
          continue;
        }
        if (attempt == 1) {
          // Second attempt with a shift moved off the cluster
          attempt = 2;
          const double g1 = i - l >= 1 ? lambda - e(i - l) : bound;
          index_t wnext = nroot;
          for (index_t k = i + 1; k <= nroot; ++k)
            if (e(k) - e(k - 1) >= eps) {
              wnext = k;
              break;
            }
          const double g2 = e(wnext) - lambda;
          const double mu = lambda + close_tol * std::max(std::fabs(lambda), std::min(g1, g2)) * tenth;
          factorise(w, n, mu);
          j = 0;
          iter = 1;
          continue;
        }
        if (m++ <= 13) {
          // A new random start
          random_start(w, n, seeded);
          iter = 1;
          back_substitute(w, n);
          continue;
        }
        // Fourteen random starts have failed
        platform::write_fmt(iout, record_trouble, static_cast<int>(i), static_cast<int>(l), m);
        platform::write_free(iout, "Givens is in trouble => Fin PGM ??");
        return;
      }
      if (l >= 2 && m > 2) platform::write_fmt(iout, record_cluster, static_cast<int>(i), static_cast<int>(l), m, j);

      // Storage of the vector (and of its reciprocal squared length inside a cluster)
      for (index_t k = 1; k <= n; ++k) v(base + k) = w.y(k);
      if (l >= 1) w.rlen(i) = 1.0 / length2;
      break;
    }
    if (!next_close) l = 0;
  }

  // Back-transformation with the stored rotations, and unit length
  if (n >= 3) back_transform(h, v, n, nvect);
  for (index_t vec = 1; vec <= nvect; ++vec) {
    const index_t base = (vec - 1) * n;
    double length2 = 0.0;
    for (index_t k = 1; k <= n; ++k) length2 += v(base + k) * v(base + k);
    const double length = std::sqrt(length2);
    for (index_t k = 1; k <= n; ++k) v(base + k) /= length;
  }
}

}  // namespace

void givens(int iout, ArrayView<double> h_arg, ArrayView<double> e_arg, ArrayView<double> v_arg, int n, int nroot,
            int nvect) {
  const ArrayView<double> h = h_arg.reshaped("h", h_arg.size());
  const ArrayView<double> e = e_arg.reshaped("e", e_arg.size());
  const ArrayView<double> v = v_arg.reshaped("v", v_arg.size());

  // Order 1
  if (n <= 1) {
    e(1) = h(1);
    v(1) = 1.0;
    return;
  }

  Work w(e.size());
  double size = 0.0;
  for (index_t k = 1; k <= static_cast<index_t>(n) * (n + 1) / 2; ++k) size = std::fmax(size, std::fabs(h(k)));
  // A matrix of extreme size is solved scaled by a power of two: the eigenvalues and the matrix
  // elements left in `h` are scaled back after, the vectors are of unit length either way
  const int scale = scale_exponent(size);
  if (scale != 0) {
    scale_matrix_elements(h, n, -scale, false);
    size = std::ldexp(size, -scale);
    w.unit = std::ldexp(1.0, scale);
  }
  if (size > 0.0) w.size = size;
  solve(iout, h, e, v, n, nroot, nvect, w);
  if (scale != 0) {
    scale_matrix_elements(h, n, scale, true);
    for (index_t k = 1; k <= nroot; ++k) e(k) = std::ldexp(e(k), scale);
  }
}

}  // namespace toolbox_maths
