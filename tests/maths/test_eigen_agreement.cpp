// The symmetric eigensolvers checked against each other and against the defining properties:
// A v = lambda v, orthonormal vectors, ascending order, on random matrices of orders 1 to 50 and
// on matrices with repeated eigenvalues.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "platform/array.hpp"
#include "platform/units.hpp"
#include "toolbox/maths/ewevge.hpp"
#include "toolbox/maths/givens.hpp"
#include "toolbox/maths/jacobi.hpp"

namespace {

using platform::Array;
using namespace toolbox_maths;

using Matrix = std::vector<std::vector<double>>;

// One solver's answer: ascending eigenvalues and the vectors as columns (vec[k][r]).
struct Eigen {
  std::string solver;
  std::vector<double> values;
  Matrix vectors;
};

Matrix random_symmetric(int n, std::mt19937& gen) {
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  Matrix a(n, std::vector<double>(n));
  for (int i = 0; i < n; ++i)
    for (int j = 0; j <= i; ++j) a[i][j] = a[j][i] = u(gen);
  return a;
}

// Q diag(values) Q^T with Q from the eigenvectors of a random matrix.
Matrix with_spectrum(const std::vector<double>& values, std::mt19937& gen) {
  const int n = static_cast<int>(values.size());
  Matrix r = random_symmetric(n, gen);
  Array<double, 2> c("c", n, n);
  Array<double, 2> q("t", n, n);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) c(i, j) = r[i - 1][j - 1];
  hdiag(n, c, q);
  Matrix a(n, std::vector<double>(n, 0.0));
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j)
      for (int k = 0; k < n; ++k) a[i][j] += q(i + 1, k + 1) * values[k] * q(j + 1, k + 1);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < i; ++j) a[i][j] = a[j][i];
  return a;
}

Eigen by_hdiag(const Matrix& a) {
  const int n = static_cast<int>(a.size());
  Array<double, 2> c("c", n, n);
  Array<double, 2> t("t", n, n);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) c(i, j) = a[i - 1][j - 1];
  hdiag(n, c, t);
  Eigen r{"hdiag", std::vector<double>(n), Matrix(n, std::vector<double>(n))};
  for (int k = 1; k <= n; ++k) {
    r.values[k - 1] = c(k, k);
    for (int i = 1; i <= n; ++i) r.vectors[k - 1][i - 1] = t(i, k);
  }
  return r;
}

Eigen by_calljacobi(const Matrix& a) {
  const int n = static_cast<int>(a.size());
  Array<double, 2> mat("mat", n, n);
  Array<double> ev("eigenv", n);
  Array<double, 2> vec("eigenvect", n, n);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) mat(i, j) = a[i - 1][j - 1];
  calljacobi(mat, n, ev, vec, 1);
  Eigen r{"jacobi", std::vector<double>(n), Matrix(n, std::vector<double>(n))};
  for (int k = 1; k <= n; ++k) {
    r.values[k - 1] = ev(k);
    for (int i = 1; i <= n; ++i) r.vectors[k - 1][i - 1] = vec(i, k);
  }
  return r;
}

Eigen by_givens(const Matrix& a) {
  const int n = static_cast<int>(a.size());
  Array<double> h("h", n * (n + 1) / 2);
  int pos = 1;
  for (int i = 0; i < n; ++i)
    for (int j = i; j < n; ++j) h(pos++) = a[i][j];
  Array<double> e("e", n);
  Array<double> v("v", n * n);
  {
    platform::ConsoleCapture quiet;  // diagnostic records, if any, stay out of the test log
    givens(6, h, e, v, n, n, n);
  }
  Eigen r{"givens", std::vector<double>(n), Matrix(n, std::vector<double>(n))};
  for (int k = 1; k <= n; ++k) {
    r.values[k - 1] = e(k);
    for (int i = 1; i <= n; ++i) r.vectors[k - 1][i - 1] = v((k - 1) * n + i);
  }
  return r;
}

Eigen by_ewevge(const Matrix& a) {
  const int n = static_cast<int>(a.size());
  Array<double, 2> am("a", n, n);
  Array<double, 2> bm("b", n, n);
  Array<double> d("d", n);
  Array<double> e("e", n);
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= n; ++j) am(i, j) = a[i - 1][j - 1];
    bm(i, i) = 1.0;
  }
  int ierr = -1;
  ewevge(n, n, n, am, bm, d, e, 1, -1, ierr);
  EXPECT_EQ(ierr, 0);
  Eigen r{"ewevge", std::vector<double>(n), Matrix(n, std::vector<double>(n))};
  for (int k = 1; k <= n; ++k) {
    r.values[k - 1] = d(k);
    for (int i = 1; i <= n; ++i) r.vectors[k - 1][i - 1] = am(i, k);
  }
  return r;
}

std::vector<double> jacscf_values(const Matrix& a) {
  const int n = static_cast<int>(a.size());
  Array<double> p("a", n * (n + 1) / 2);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= i; ++j) p(i * (i - 1) / 2 + j) = a[i - 1][j - 1];
  Array<double> b("b", n * n);
  Array<double> c("c", n);
  jacscf(p, b, c, n, n, 0, 1e-12);
  std::vector<double> values(c.begin(), c.end());
  std::sort(values.begin(), values.end());
  return values;
}

// hdiag stops rotating once every off-diagonal element is at most 1e-9 times the largest element
// (at most 1 here): its residuals are of that size (column norms of what is left), the others' of
// the rounding errors.
double residual_tolerance(const Eigen& r, int n) {
  return r.solver.starts_with("hdiag") ? 1e-9 * std::sqrt(static_cast<double>(n)) : 1e-10;
}

// Residual, orthonormality and order of one answer.
void check_properties(const Matrix& a, const Eigen& r, double tol) {
  const int n = static_cast<int>(a.size());
  const double residual_tol = std::max(tol, residual_tolerance(r, n));
  for (int k = 0; k < n; ++k) {
    if (k > 0) {
      EXPECT_LE(r.values[k - 1], r.values[k]) << r.solver << " order, n = " << n;
    }
    double worst = 0.0;
    for (int i = 0; i < n; ++i) {
      double av = 0.0;
      for (int j = 0; j < n; ++j) av += a[i][j] * r.vectors[k][j];
      worst = std::max(worst, std::fabs(av - r.values[k] * r.vectors[k][i]));
    }
    EXPECT_LE(worst, residual_tol) << r.solver << " residual of vector " << k + 1 << ", n = " << n;
    for (int l = 0; l <= k; ++l) {
      double dot = 0.0;
      for (int i = 0; i < n; ++i) dot += r.vectors[k][i] * r.vectors[l][i];
      EXPECT_NEAR(dot, k == l ? 1.0 : 0.0, tol)
          << r.solver << " vectors " << k + 1 << ", " << l + 1 << ", n = " << n;
    }
  }
}

// Same eigenvalues; same vectors up to sign where the eigenvalue is well separated (not for
// hdiag, whose vectors are good to its 1e-9 threshold only).
void check_agreement(const Eigen& ref, const Eigen& other, double tol) {
  const int n = static_cast<int>(ref.values.size());
  for (int k = 0; k < n; ++k) {
    EXPECT_NEAR(ref.values[k], other.values[k], tol)
        << ref.solver << " / " << other.solver << " value " << k + 1 << ", n = " << n;
    double gap = 1e300;
    if (k > 0) gap = std::min(gap, ref.values[k] - ref.values[k - 1]);
    if (k + 1 < n) gap = std::min(gap, ref.values[k + 1] - ref.values[k]);
    if (gap < 1e-3 || other.solver.starts_with("hdiag")) continue;
    double dot = 0.0;
    for (int i = 0; i < n; ++i) dot += ref.vectors[k][i] * other.vectors[k][i];
    const double sign = dot < 0.0 ? -1.0 : 1.0;
    double worst = 0.0;
    for (int i = 0; i < n; ++i) worst = std::max(worst, std::fabs(ref.vectors[k][i] - sign * other.vectors[k][i]));
    EXPECT_LE(worst, tol) << ref.solver << " / " << other.solver << " vector " << k + 1 << ", n = " << n;
  }
}

// The eigenvalues of s·A are s times those of A, the vectors the same, for s from 1e-13 to 1e12.
const double scales[] = {1e-13, 1e-12, 1e-10, 1e-9, 1e-8, 1e-6, 1e-3, 1.0, 1e3, 1e6, 1e9, 1e12};

Matrix scaled(const Matrix& a, double s) {
  Matrix b = a;
  for (auto& row : b)
    for (double& v : row) v *= s;
  return b;
}

// One answer for s·A brought back to the scale of A.
Eigen unscaled(Eigen r, double s) {
  for (double& v : r.values) v /= s;
  std::ostringstream name;
  name << r.solver << " at scale " << s;
  r.solver = name.str();
  return r;
}

TEST(EigenAgreement, EveryScaleGivesTheScaledEigenvaluesOfTheReference) {
  // Reference eigenvalues by 40-digit arithmetic (mpmath eigsy)
  const Matrix a = {{2.0, 1.0, 0.5}, {1.0, 2.0, 0.3}, {0.5, 0.3, 1.0}};
  const double reference[] = {0.7696849425259687428586765, 1.080797256273151616665141, 3.149517801200879640476182};
  for (double s : scales) {
    const Matrix b = scaled(a, s);
    for (const Eigen& r : {by_hdiag(b), by_calljacobi(b), by_givens(b), by_ewevge(b)}) {
      const Eigen u = unscaled(r, s);
      check_properties(a, u, 1e-12);
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(u.values[k], reference[k], 1e-14) << u.solver << " value " << k + 1;
    }
    const std::vector<double> scf = jacscf_values(b);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(scf[k] / s, reference[k], 1e-14) << "jacscf at scale " << s;
  }
}

TEST(EigenAgreement, EveryScaleGivesTheEigenpairsOfTheUnitScale) {
  std::mt19937 gen(1913);
  for (int n = 2; n <= 12; n += 2) {
    const Matrix a = random_symmetric(n, gen);
    const Eigen reference = by_ewevge(a);
    for (double s : scales) {
      const Matrix b = scaled(a, s);
      for (const Eigen& r : {by_hdiag(b), by_calljacobi(b), by_givens(b)}) {
        const Eigen u = unscaled(r, s);
        check_properties(a, u, 1e-10);
        check_agreement(reference, u, 1e-10);
      }
    }
  }
}

// Powers of two across the whole range of doubles, around the ends where squares of the elements
// overflow or underflow (2^±511) and where the elements themselves near the ends of the range.
// (A power of two scales exactly, so the eigenvalues of s·A are exactly s times those of A.)
const int scale_exponents[] = {-1000, -998, -990, -980, -900, -700, -600, -512, -511, -510, -400,
                               -300,  -257, -256, -255, -100, 0,    100,  255,  256,  257,  300,
                               400,   510,  511,  512,  600,  700,  900,  980,  990,  998,  1000};

TEST(EigenAgreement, EveryScaleOfTheWholeRangeGivesTheScaledSpectrum) {
  // Spectra with repeated eigenvalues, built as Q diag(values) Q^T, as the reference; and the
  // matrix of ones, whose eigenvalues 0 and 2 are exact
  std::mt19937 gen(23);
  struct Case {
    Matrix a;
    std::vector<double> spectrum;
  };
  std::vector<Case> cases = {{Matrix{{1.0, 1.0}, {1.0, 1.0}}, {0.0, 2.0}}};
  for (const std::vector<double>& spectrum :
       {std::vector<double>{-3.0, 1.0, 1.0, 2.0}, std::vector<double>{1.0, 2.0, 3.0, 4.0, 5.0},
        std::vector<double>{0.5, 0.5, 0.5, -2.0, 4.0, 4.0, 1.0, 1.0, -0.25, 3.0}})
    cases.push_back({with_spectrum(spectrum, gen), spectrum});
  for (Case& c : cases) std::sort(c.spectrum.begin(), c.spectrum.end());

  for (const Case& c : cases) {
    const int n = static_cast<int>(c.a.size());
    for (int k : scale_exponents) {
      const double s = std::ldexp(1.0, k);
      const Matrix b = scaled(c.a, s);
      for (const Eigen& r : {by_hdiag(b), by_calljacobi(b), by_givens(b), by_ewevge(b)}) {
        const Eigen u = unscaled(r, s);
        check_properties(c.a, u, 1e-10);
        for (int l = 0; l < n; ++l)
          EXPECT_NEAR(u.values[l], c.spectrum[l], 1e-10) << u.solver << " (2^" << k << ") value " << l + 1;
      }
      const std::vector<double> scf = jacscf_values(b);
      for (int l = 0; l < n; ++l)
        EXPECT_NEAR(scf[l] / s, c.spectrum[l], 1e-10) << "jacscf at 2^" << k << " value " << l + 1;
    }
  }
}

TEST(EigenAgreement, RepeatedEigenvaluesOfOrder10NearTheEndsOfTheRange) {
  // 40 matrices of order 10 whose eigenvalues are integers from -3 to 3, so most of them
  // repeated, at the scales where squares of the elements overflow or underflow
  std::mt19937 gen(510);
  std::uniform_int_distribution<int> value(-3, 3);
  for (int m = 0; m < 40; ++m) {
    std::vector<double> spectrum(10);
    for (double& v : spectrum) v = value(gen);
    const Matrix a = with_spectrum(spectrum, gen);
    std::sort(spectrum.begin(), spectrum.end());
    for (int k : {-998, -510, 510, 998}) {
      const double s = std::ldexp(1.0, k);
      const Matrix b = scaled(a, s);
      for (const Eigen& r : {by_hdiag(b), by_calljacobi(b), by_givens(b), by_ewevge(b)}) {
        const Eigen u = unscaled(r, s);
        check_properties(a, u, 1e-10);
        for (int l = 0; l < 10; ++l)
          EXPECT_NEAR(u.values[l], spectrum[l], 1e-10) << u.solver << " (2^" << k << ") matrix " << m;
      }
      const std::vector<double> scf = jacscf_values(b);
      for (int l = 0; l < 10; ++l)
        EXPECT_NEAR(scf[l] / s, spectrum[l], 1e-10) << "jacscf at 2^" << k << " matrix " << m;
    }
  }
}

TEST(EigenAgreement, TheMatrixOfOnesAt1e154) {
  // Its eigenvalues are exactly 0 and 2·t for the stored t = 1e154 (whose square overflows)
  for (double t : {1e154, -1e154, 1e300, 1e-300}) {
    const Matrix a = {{t, t}, {t, t}};
    const double big = 2.0 * std::fabs(t);
    for (const Eigen& r : {by_hdiag(a), by_calljacobi(a), by_givens(a), by_ewevge(a)}) {
      const double expected[] = {t < 0.0 ? -big : 0.0, t < 0.0 ? 0.0 : big};
      for (int l = 0; l < 2; ++l)
        EXPECT_NEAR(r.values[l], expected[l], 1e-10 * big) << r.solver << " at " << t << " value " << l + 1;
    }
  }
}

TEST(EigenAgreement, ADiagonalDifferenceFarBelowTheOffDiagonalElement) {
  // A rotation's tangent from 2·a_ij / (a_jj - a_ii) = 2e200: its square overflows. The
  // eigenvalues are -1 and 1 to within 1e-200
  for (const Matrix& a : {Matrix{{0.0, 1.0}, {1.0, 1e-200}}, Matrix{{1e-300, -1.0}, {-1.0, 0.0}},
                          Matrix{{0.0, 1.0, 0.0}, {1.0, 1e-200, 0.0}, {0.0, 0.0, 0.5}}}) {
    const int n = static_cast<int>(a.size());
    for (const Eigen& r : {by_hdiag(a), by_calljacobi(a), by_givens(a), by_ewevge(a)}) {
      check_properties(a, r, 1e-12);
      EXPECT_NEAR(r.values[0], -1.0, 1e-15) << r.solver << ", n = " << n;
      EXPECT_NEAR(r.values[n - 1], 1.0, 1e-15) << r.solver << ", n = " << n;
    }
  }
}

TEST(EigenAgreement, GeneralisedProblemsAtEveryScaleOfBothMatrices) {
  // s·A x = lambda t·B x has the eigenvalues (s/t) times those of A x = lambda B x, and the
  // vectors x/sqrt(t) (x^T B x = 1); A of order 16 with repeated eigenvalues, B diagonal
  std::mt19937 gen(1023);
  const std::vector<double> spectrum = {-1.0, 2.0, 2.0, 3.0,  0.5,  0.5,  0.5, -4.0,
                                        1.0,  1.0, 6.0, -2.0, -2.0, 0.25, 8.0, 3.5};
  const Matrix a = with_spectrum(spectrum, gen);
  const int n = static_cast<int>(spectrum.size());
  std::vector<double> bdiag(n, 1.0);
  const auto solve = [&](double s, double t, std::vector<double>& d, Matrix& x) {
    Array<double, 2> am("a", n, n);
    Array<double, 2> bm("b", n, n);
    Array<double> dd("d", n);
    Array<double> e("e", n);
    for (int i = 1; i <= n; ++i) {
      for (int j = 1; j <= n; ++j) am(i, j) = a[i - 1][j - 1] * s;
      bm(i, i) = bdiag[i - 1] * t;
    }
    int ierr = -1;
    ewevge(n, n, n, am, bm, dd, e, 1, -1, ierr);
    EXPECT_EQ(ierr, 0) << s << " " << t;
    d.assign(dd.begin(), dd.end());
    x.assign(n, std::vector<double>(n));
    for (int k = 1; k <= n; ++k)
      for (int i = 1; i <= n; ++i) x[k - 1][i - 1] = am(i, k);
    // The factor left in b is that of t·B: 1/L(i, i) = 1/sqrt(t·b(i)) on the diagonal
    for (int i = 1; i <= n; ++i)
      EXPECT_NEAR(bm(i, i) * std::sqrt(bdiag[i - 1]) * std::sqrt(t), 1.0, 1e-14) << s << " " << t;
  };
  for (int b = 1; b <= 2; ++b) {
    // B = I, then B = diag(1/4, 1/2, 1, 2, 4, 1/4, ...)
    if (b == 2)
      for (int i = 0; i < n; ++i) bdiag[i] = std::ldexp(1.0, i % 5 - 2);
    std::vector<double> d0;
    Matrix x0;
    solve(1.0, 1.0, d0, x0);
    for (int ks : {-1000, -998, -990, -980, -600, -300, -256, 0, 256, 300, 600, 998}) {
      for (int kt : {-1000, -990, -600, -300, -258, 0, 258, 300, 600, 1000}) {
        if (std::abs(ks - kt) > 1000) continue;  // eigenvalues beyond the range of doubles
        const double s = std::ldexp(1.0, ks);
        const double t = std::ldexp(1.0, kt);
        std::vector<double> d;
        Matrix x;
        solve(s, t, d, x);
        for (int k = 0; k < n; ++k) {
          EXPECT_NEAR(d[k] * t / s, d0[k], 1e-12) << "2^" << ks << ", 2^" << kt << " value " << k + 1;
          // the vector, up to its sign, of a single eigenvalue
          if ((k > 0 && d0[k] - d0[k - 1] < 1e-6) || (k + 1 < n && d0[k + 1] - d0[k] < 1e-6)) continue;
          double dot = 0.0;
          for (int i = 0; i < n; ++i) dot += x[k][i] * x0[k][i];
          const double sign = dot < 0.0 ? -1.0 : 1.0;
          for (int i = 0; i < n; ++i)
            EXPECT_NEAR(x[k][i] * std::sqrt(t) * sign, x0[k][i], 1e-12) << "2^" << ks << ", 2^" << kt;
        }
      }
    }
  }
}

TEST(EigenAgreement, FourSolversAgreeOnRandomMatricesOfOrders1To50) {
  std::mt19937 gen(20190407);
  for (int n = 1; n <= 50; ++n) {
    const Matrix a = random_symmetric(n, gen);
    const Eigen h = by_hdiag(a);
    const Eigen j = by_calljacobi(a);
    const Eigen solvers[] = {h, j, by_givens(a), by_ewevge(a)};
    for (const Eigen& r : solvers) {
      check_properties(a, r, 1e-10);
      check_agreement(j, r, 1e-10);
    }
    const std::vector<double> scf = jacscf_values(a);
    for (int k = 0; k < n; ++k) EXPECT_NEAR(scf[k], j.values[k], 1e-10) << "jacscf value " << k + 1 << ", n = " << n;
    // hdiag alone fixes the sign of its vectors
    for (int k = 0; k < n; ++k) EXPECT_GE(h.vectors[k][0], 0.0);
  }
}

TEST(EigenAgreement, RepeatedEigenvalues) {
  std::mt19937 gen(5);
  const std::vector<std::vector<double>> spectra = {
      {2.0, 2.0},
      {1.0, 1.0, 1.0},
      {-1.0, 3.0, 3.0},
      {1.0, 1.0, 1.0, 2.0, 2.0, 5.0},
      {0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, -2.0, 4.0},
      {-3.0, -3.0, 0.0, 0.0, 0.0, 7.0, 7.0, 7.0, 7.0, 7.0, 1.0, 1.0},
  };
  for (const auto& spectrum : spectra) {
    const Matrix a = with_spectrum(spectrum, gen);
    std::vector<double> expected = spectrum;
    std::sort(expected.begin(), expected.end());
    for (const Eigen& r : {by_hdiag(a), by_calljacobi(a), by_givens(a), by_ewevge(a)}) {
      check_properties(a, r, 1e-10);
      for (std::size_t k = 0; k < expected.size(); ++k)
        EXPECT_NEAR(r.values[k], expected[k], 1e-10) << r.solver << " value " << k + 1;
    }
  }
}

TEST(EigenAgreement, DiagonalAndIdentityMatrices) {
  // Already diagonal, with a repeated value: every solver must still return a full basis
  for (const Matrix& a :
       {Matrix{{3.0, 0.0, 0.0}, {0.0, 1.0, 0.0}, {0.0, 0.0, 2.0}},
        Matrix{{1.0, 0.0, 0.0}, {0.0, 1.0, 0.0}, {0.0, 0.0, 1.0}},
        Matrix{{2.0, 0.0, 0.0, 0.0}, {0.0, -1.0, 0.0, 0.0}, {0.0, 0.0, 2.0, 0.0}, {0.0, 0.0, 0.0, -1.0}}}) {
    for (const Eigen& r : {by_hdiag(a), by_calljacobi(a), by_givens(a), by_ewevge(a)}) check_properties(a, r, 1e-12);
  }
}

}  // namespace
