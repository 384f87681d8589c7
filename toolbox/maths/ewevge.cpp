// The generalised symmetric-definite eigenproblem A x = lambda B x.
//
// Method: Cholesky factorisation B = L L^T (choles), reduction to the standard problem
// C = L^-1 A L^-T (matraf), Householder tridiagonalisation of C (tridia, in the form of EISPACK
// TRED2), implicit-shift QL iteration with the shift refined by Newton's method on the pivot
// recurrence (iqldia), back-transformation x = L^-T z (backtr) and ordering (sortvc).
#include "toolbox/maths/ewevge.hpp"

#include <cmath>

#include "toolbox/maths/maths_detail.hpp"

namespace toolbox_maths {

using platform::ArrayView;
using platform::index_t;

namespace {

// The exponent e for which 2^-e brings the largest magnitude of the lower triangle of the n-by-n
// `m` into [1, 2) (with `even`, into [1, 4) by an even e), when that magnitude lies outside
// [2^-256, 2^256]; 0 inside that range (and for a zero or non-finite magnitude), where the steps
// neither overflow nor underflow. Scaling by a power of two is exact.
int scale_exponent(ArrayView<double, 2> m, index_t n, bool even) {
  double size = 0.0;
  for (index_t j = 1; j <= n; ++j)
    for (index_t i = j; i <= n; ++i) size = std::fmax(size, std::fabs(m(i, j)));
  const int e = detail::scale_exponent(size);
  return even ? e - (e & 1) : e;
}

// m(i, j) = 2^e m(i, j) on the lower triangle of the n-by-n `m`, diagonal included.
void scale_lower(ArrayView<double, 2> m, index_t n, int e) {
  for (index_t j = 1; j <= n; ++j)
    for (index_t i = j; i <= n; ++i) m(i, j) = std::ldexp(m(i, j), e);
}

// `b` as choles leaves it for 2^-e B (e even) turned into what it leaves for B: rows 1..done-1 of
// the upper triangle hold the factor (L^T scaled by 2^-e/2, its diagonal inverted), the rest of
// the diagonal and the strictly lower triangle hold 2^-e B, the rest of the upper triangle the
// caller's values.
void unscale_factor(ArrayView<double, 2> b, index_t n, int e, index_t done) {
  for (index_t j = 1; j <= n; ++j)
    for (index_t i = 1; i <= n; ++i) {
      if (i > j || (i == j && i >= done))
        b(i, j) = std::ldexp(b(i, j), e);
      else if (i == j)
        b(i, j) = std::ldexp(b(i, j), -e / 2);
      else if (i < done)
        b(i, j) = std::ldexp(b(i, j), e / 2);
    }
}

}  // namespace

void ewevge(int na, int nb, int n, ArrayView<double, 2> a_arg, ArrayView<double, 2> b_arg, ArrayView<double> d_arg,
            ArrayView<double> e_arg, int ivec, int iord, int& ierr) {
  const ArrayView<double, 2> a = a_arg.reshaped("a", na, n);
  const ArrayView<double, 2> b = b_arg.reshaped("b", nb, n);
  const ArrayView<double> d = d_arg.reshaped("d", n);
  const ArrayView<double> e = e_arg.reshaped("e", n);

  // Matrices of extreme size are solved as 2^-ea A x = lambda' 2^-eb B x, eb even, and the
  // results scaled back: lambda = 2^(ea-eb) lambda', x = 2^(-eb/2) x' (x^T B x = 1)
  const int ea = scale_exponent(a, n, false);
  const int eb = scale_exponent(b, n, true);
  if (ea != 0) scale_lower(a, n, -ea);
  if (eb != 0) scale_lower(b, n, -eb);

  // B = L L^T
  ierr = 0;
  choles(n, b, nb, ierr);
  if (ierr != 0) {
    if (ea != 0) scale_lower(a, n, ea);
    if (eb != 0) unscale_factor(b, n, eb, ierr);
    return;
  }
  // Standard problem, tridiagonal form, QL iteration
  matraf(n, a, na, b, nb, e);
  tridia(na, n, d, e, a, ivec);
  iqldia(na, n, d, e, a, ivec, ierr);
  if (ierr > 0) {
    ierr += n;
  } else {
    // Eigenvectors of the generalised problem, ordering
    if (ivec != 0) backtr(n, n, b, nb, a, na, a, na, e);
    sortvc(na, n, n, d, a, iord, ivec != 0 ? 1 : 0, e);
    if (ivec != 0 && eb != 0)
      for (index_t j = 1; j <= n; ++j)
        for (index_t i = 1; i <= n; ++i) a(i, j) = std::ldexp(a(i, j), -eb / 2);
  }
  if (ea != eb)
    for (index_t k = 1; k <= n; ++k) d(k) = std::ldexp(d(k), ea - eb);
  if (eb != 0) unscale_factor(b, n, eb, static_cast<index_t>(n) + 1);
}

void choles(int n, ArrayView<double, 2> b_arg, int nb, int& ifail) {
  if (n < ifail) return;
  const ArrayView<double, 2> b = b_arg.reshaped("b", nb, n);
  const index_t start = ifail > 1 ? ifail : 1;
  // Column by column: L(j, i) = (B(j, i) - sum_k L(i, k) L(j, k)) / L(i, i)
  for (index_t i = start; i <= n; ++i)
    for (index_t j = i; j <= n; ++j) {
      double s = b(j, i);
      for (index_t k = 1; k < i; ++k) s -= b(k, i) * b(k, j);
      if (j == i) {
        if (s <= 0.0) {
          ifail = static_cast<int>(i);
          return;
        }
        b(i, i) = 1.0 / std::sqrt(s);
      } else {
        b(i, j) = s * b(i, i);
      }
    }
  ifail = 0;
}

void matraf(int n, ArrayView<double, 2> a_arg, int na, ArrayView<const double, 2> b_arg, int nb,
            ArrayView<double> h_arg) {
  if (n <= 0) return;
  const ArrayView<double, 2> a = a_arg.reshaped("a", na, n);
  const ArrayView<const double, 2> b = b_arg.reshaped("b", nb, n);
  const ArrayView<double> h = h_arg.reshaped("h", n);
  // Full symmetric A from its lower triangle
  for (index_t j = 2; j <= n; ++j)
    for (index_t i = 1; i < j; ++i) a(i, j) = a(j, i);
  // Y = L^-1 A by forward substitution, row by row
  for (index_t i = 1; i <= n; ++i)
    for (index_t j = 1; j <= n; ++j) {
      double s = a(i, j);
      for (index_t l = 1; l < i; ++l) s -= b(l, i) * a(l, j);
      a(i, j) = s * b(i, i);
    }
  // C = Y L^-T, lower triangle, column by column
  for (index_t i = 1; i <= n; ++i) {
    for (index_t k = i; k <= n; ++k) h(k) = a(k, i);
    for (index_t k = i; k <= n; ++k) {
      for (index_t l = 1; l < i; ++l) h(k) -= a(k, l) * b(l, i);
      a(k, i) = h(k) * b(i, i);
    }
  }
}

void tridia(int nm, int n, ArrayView<double> d_arg, ArrayView<double> e_arg, ArrayView<double, 2> a_arg, int ivec) {
  const ArrayView<double, 2> a = a_arg.reshaped("a", nm, n);
  const ArrayView<double> d = d_arg.reshaped("d", n);
  const ArrayView<double> e = e_arg.reshaped("e", n);

  for (index_t j = 1; j <= n; ++j) d(j) = a(n, j);
  if (n == 1) {
    d(1) = a(1, 1);
    e(1) = 0.0;
    a(1, 1) = 1.0;
    return;
  }

  // Householder reflections, last row first, with the row scaled by the sum of its magnitudes
  for (index_t i = n; i >= 2; --i) {
    const index_t l = i - 1;
    double h = 0.0;
    double scale = 0.0;
    if (l >= 2)
      for (index_t k = 1; k <= l; ++k) scale += std::fabs(d(k));
    if (l == 1 || scale == 0.0) {
      // Nothing to annihilate
      e(i) = d(l);
      for (index_t j = 1; j <= l; ++j) {
        d(j) = a(l, j);
        a(i, j) = 0.0;
        a(j, i) = 0.0;
      }
    } else {
      // Householder vector u in d(1..l), H = u^T u / 2
      for (index_t k = 1; k <= l; ++k) {
        d(k) /= scale;
        h += d(k) * d(k);
      }
      double f = d(l);
      double g = -std::copysign(std::sqrt(h), f);
      e(i) = scale * g;
      h -= f * g;
      d(l) = f - g;
      // p = A u / H in e(1..l)
      for (index_t j = 1; j <= l; ++j) e(j) = 0.0;
      for (index_t j = 1; j <= l; ++j) {
        f = d(j);
        a(j, i) = f;
        g = e(j) + a(j, j) * f;
        for (index_t k = j + 1; k <= l; ++k) {
          g += a(k, j) * d(k);
          e(k) += a(k, j) * f;
        }
        e(j) = g;
      }
      // q = p - K u with K = u^T p / 2H
      f = 0.0;
      for (index_t j = 1; j <= l; ++j) {
        e(j) /= h;
        f += e(j) * d(j);
      }
      const double hh = f / (h + h);
      for (index_t j = 1; j <= l; ++j) e(j) -= hh * d(j);
      // A = A - q u^T - u q^T on the lower triangle
      for (index_t j = 1; j <= l; ++j) {
        f = d(j);
        g = e(j);
        for (index_t k = j; k <= l; ++k) a(k, j) = a(k, j) - f * e(k) - g * d(k);
        d(j) = a(l, j);
        a(i, j) = 0.0;
      }
    }
    d(i) = h;
  }

  if (ivec != 0) {
    // Accumulation of the transformations
    for (index_t i = 2; i <= n; ++i) {
      const index_t l = i - 1;
      a(n, l) = a(l, l);
      a(l, l) = 1.0;
      const double h = d(i);
      if (h != 0.0) {
        for (index_t k = 1; k <= l; ++k) d(k) = a(k, i) / h;
        for (index_t j = 1; j <= l; ++j) {
          double g = 0.0;
          for (index_t k = 1; k <= l; ++k) g += a(k, i) * a(k, j);
          for (index_t k = 1; k <= l; ++k) a(k, j) -= g * d(k);
        }
      }
      for (index_t k = 1; k <= l; ++k) a(k, i) = 0.0;
    }
    for (index_t i = 1; i <= n; ++i) {
      d(i) = a(n, i);
      a(n, i) = 0.0;
    }
  } else {
    for (index_t i = 1; i <= n; ++i) d(i) = a(i, i);
  }
  e(1) = 0.0;
  a(n, n) = 1.0;
}

void iqldia(int nm, int n, ArrayView<double> d_arg, ArrayView<double> e_arg, ArrayView<double, 2> z_arg, int ivec,
            int& ierr) {
  ierr = 0;
  if (n == 1) return;
  const ArrayView<double> d = d_arg.reshaped("d", n);
  const ArrayView<double> e = e_arg.reshaped("e", n);
  const ArrayView<double, 2> z = ivec != 0 ? z_arg.reshaped("z", nm, n) : ArrayView<double, 2>();

  // Relative precision (0.005 in single precision halved 46 times and doubled once) and the
  // absolute floor
  double eps = 0.004999999888241291;
  for (int k = 0; k < 46; ++k) eps *= 0.5;
  eps *= 2.0;
  const double tau = 9.999999747378752e-05 * eps;
  const double sqrt_eps = std::sqrt(eps);

  // Off-diagonal moved to e(1..n-1); norm bound
  for (index_t i = 2; i <= n; ++i) e(i - 1) = e(i);
  e(n) = 0.0;
  double h0 = 0.0;
  for (index_t k = 1; k <= n; ++k) {
    const double below = k > 1 ? std::fabs(e(k - 1)) : 0.0;
    h0 = std::fmax(h0, std::fabs(d(k)) + below + std::fabs(e(k)));
  }

  for (index_t l = 1; l <= n; ++l) {
    int iterations = 0;
    for (;;) {
      // Small off-diagonal element splitting the matrix
      index_t m = l;
      for (; m <= n - 1; ++m)
        if ((std::fabs(d(m)) + std::fabs(d(m + 1))) * eps >= std::fabs(e(m)) || std::fabs(e(m)) <= tau * h0) break;
      if (m == l) break;
      if (iterations == 30) {
        ierr = static_cast<int>(l);
        return;
      }
      ++iterations;

      // Wilkinson-type shift from the leading 2-by-2 block
      double g = (d(l + 1) - d(l)) / (2.0 * e(l));
      const double sigma = d(l) - e(l) / (g + std::copysign(std::sqrt(g * g + 1.0), g));

      // Newton refinement of the shift on the bottom-up pivot recurrence of the block l..m
      double mu = sigma;
      if (m > l + 1) {
        const double step_bound = std::fmax(h0 / n, std::fabs(sigma));
        bool settled = false;
        for (int step = 0; step < 6; ++step) {
          double p = d(m) - mu;
          double dp = -1.0;
          for (index_t i = m - 1; i >= l; --i) {
            if (std::fabs(p) >= std::fabs(e(i)) * eps) {
              const double q = e(i) / p;
              dp = dp * q * q - 1.0;
              p = d(i) - mu - e(i) * q;
            } else {
              p = 1.0 / tau;
              dp = (1.0 / tau) * (1.0 / tau);
            }
          }
          if (std::fabs(dp) <= tau) break;
          double delta = p / dp;
          if (std::fabs(delta) > step_bound / 2.0) delta = std::copysign(step_bound, delta);
          mu -= delta;
          if (std::fabs(delta) <= sqrt_eps * step_bound) {
            settled = true;
            break;
          }
        }
        if (!settled) mu = sigma;
      }

      // QL sweep with plane rotations, bottom to top
      double p = d(m) - mu;
      double c = 1.0;
      double s = 1.0;
      double u = 0.0;
      for (index_t i = m - 1; i >= l; --i) {
        const double f = s * e(i);
        const double beta = c * e(i);
        double r;
        if (std::fabs(p) > std::fabs(f)) {
          const double ratio = f / p;
          r = p * std::sqrt(1.0 + ratio * ratio);
        } else {
          const double ratio = p / f;
          r = f * std::sqrt(1.0 + ratio * ratio);
        }
        c = p / r;
        s = f / r;
        e(i + 1) = r;
        g = d(i + 1) - u;
        const double t = (d(i) - g) * s + 2.0 * c * beta;
        u = s * t;
        d(i + 1) = g + u;
        p = c * t - beta;
        if (ivec != 0)
          for (index_t k = 1; k <= n; ++k) {
            const double zi = z(k, i);
            const double zi1 = z(k, i + 1);
            z(k, i + 1) = s * zi + c * zi1;
            z(k, i) = c * zi - s * zi1;
          }
      }
      d(l) -= u;
      e(l) = p;
      e(m) = 0.0;
    }
  }
}

void backtr(int n, int m, ArrayView<const double, 2> r_arg, int nr, ArrayView<double, 2> x_arg, int nx,
            ArrayView<const double, 2> y_arg, int ny, ArrayView<double> h_arg) {
  if (n <= 0) return;
  const ArrayView<const double, 2> r = r_arg.reshaped("r", nr, n);
  const ArrayView<double, 2> x = x_arg.reshaped("x", nx, nx > 0 ? x_arg.size() / nx : 0);
  const ArrayView<const double, 2> y = y_arg.reshaped("y", ny, m > 0 ? m : 0);
  const ArrayView<double> h = h_arg.reshaped("h", n);
  // Back substitution in L^T, last row first
  for (index_t i = n; i >= 1; --i) {
    for (index_t k = i; k <= n; ++k) h(k) = r(i, k);
    for (index_t j = 1; j <= m; ++j) {
      double s = y(i, j);
      for (index_t k = i + 1; k <= n; ++k) s -= h(k) * x(k, j);
      x(i, j) = s * h(i);
    }
  }
}

void sortvc(int nq, int nv, int n, ArrayView<double> d_arg, ArrayView<double, 2> q_arg, int iord, int ivec,
            ArrayView<double> aux_arg) {
  if (n <= 1 || (iord != -1 && iord != 1)) return;
  const ArrayView<double> d = d_arg.reshaped("d", n);
  const ArrayView<double, 2> q = q_arg.reshaped("q", nq, nq > 0 ? q_arg.size() / nq : 0);
  const ArrayView<double> aux = aux_arg.reshaped("aux", aux_arg.size());
  // Selection sort: the first smallest (iord = -1) or largest (iord = 1) value of d(i..n)
  for (index_t i = 1; i < n; ++i) {
    index_t k = i;
    for (index_t l = i + 1; l <= n; ++l)
      if (iord == -1 ? d(l) < d(k) : d(l) > d(k)) k = l;
    if (k == i) continue;
    std::swap(d(i), d(k));
    if (ivec != 0)
      for (index_t r = 1; r <= nv; ++r) std::swap(q(r, i), q(r, k));
    if (ivec > 1) std::swap(aux(i), aux(k));
  }
}

}  // namespace toolbox_maths
