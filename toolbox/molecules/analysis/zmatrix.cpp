#include "toolbox/molecules/analysis/zmatrix.hpp"

#include <array>
#include <cmath>
#include <limits>

#include "platform/array.hpp"
#include "toolbox/molecules/analysis/distances.hpp"
#include "toolbox/text/timers.hpp"

namespace toolbox_molecules {

using platform::Array;
using platform::ArrayView;
using platform::index_t;

namespace {

constexpr double deg2rad = 0.017453292519943295;
constexpr double pi = 3.141592653589793;
constexpr double two_pi = 6.283185307179586;

// A vector of three reals with a checked view of it.
struct Vec3 {
  std::array<double, 3> v{};
  ArrayView<double> view(std::string_view name) { return ArrayView<double>(name, v.data(), 3); }
  double operator()(int i) const { return v[static_cast<std::size_t>(i - 1)]; }
};

double dot(const Vec3& a, const Vec3& b) { return (a(1) * b(1) + a(2) * b(2)) + a(3) * b(3); }

// The square root of `value`, a sum of terms of at most `magnitude` together: a value within the
// rounding of such a sum from 0 (where a placement lies in a plane of its references) counts as
// 0 exactly; a clearly negative one still gives a non-number.
double root_of_residue(double value, double magnitude) {
  constexpr double rounding = 64.0 * std::numeric_limits<double>::epsilon();
  if (std::fabs(value) <= rounding * magnitude) return 0.0;
  return std::sqrt(value);
}

// Form 0: the third value is the dihedral angle k-C1-C2-C3.
void place_dihedral(ArrayView<const double, 2> c, int c1, int c2, int c3, double d, double ca, double sa, double cb,
                    double sb, Vec3& pk) {
  Vec3 u1, u2, w, m;
  vec(u1.view("u1"), c, c1, c2);
  vec(u2.view("u2"), c, c2, c3);
  const double cos_theta = dot(u1, u2);
  const double sin_theta = std::sqrt(1.0 - cos_theta * cos_theta);
  vprod(w.view("w"), u2.view("u2"), u1.view("u1"));
  for (double& e : w.v) e /= sin_theta;
  vprod(m.view("m"), w.view("w"), u1.view("u1"));
  for (int r = 1; r <= 3; ++r)
    pk.v[static_cast<std::size_t>(r - 1)] = c(r, c1) + d * ((-ca * u1(r) + sa * cb * m(r)) + sa * sb * w(r));
}

// Forms +1 and -1: the third value is the second bond angle k-C1-C3; the sign picks the side.
void place_two_angles(ArrayView<const double, 2> c, int c1, int c2, int c3, int form, double d, double ca, double cb,
                      double alpha, double beta, Vec3& pk) {
  Vec3 u, v, uv;
  vec(u.view("u"), c, c1, c3);
  vec(v.view("v"), c, c2, c1);
  const double q = dot(u, v);
  const double one_q2 = 1.0 - q * q;
  const double r_coef = (ca + q * cb) / one_q2;
  const double s_coef = (-q * ca - cb) / one_q2;

  // The angle C3-C1-C2
  double phi;
  if (q > 0.0)
    phi = std::atan(-std::sqrt(one_q2) / q) + pi;
  else if (q < 0.0)
    phi = std::atan(-std::sqrt(one_q2) / q);
  else
    phi = pi / 2.0;

  // In the plane when the three angles around C1 make a full turn
  double c_coef = 0.0;
  if (!(std::fabs(phi + alpha + beta - two_pi) - 1e-6 < 0.0)) {
    const double normal2 = cb * s_coef + 1.0 - ca * r_coef;
    c_coef =
        form * root_of_residue(normal2, std::fabs(cb * s_coef) + 1.0 + std::fabs(ca * r_coef)) / std::sqrt(one_q2);
  }

  vprod(uv.view("uv"), u.view("u"), v.view("v"));
  for (int r = 1; r <= 3; ++r)
    pk.v[static_cast<std::size_t>(r - 1)] = c(r, c1) + d * ((s_coef * u(r) + r_coef * v(r)) + c_coef * uv(r));
}

// Any other form: the third value is the angle between C1->k and the normal of the plane
// C3-C1-C2; form 2 and the other forms are the two mirror solutions.
void place_normal_angle(ArrayView<const double, 2> c, int c1, int c2, int c3, int form, double d, double ca,
                        double cb, Vec3& pk) {
  Vec3 u, v, n;
  vec(u.view("u"), c, c1, c3);
  vec(v.view("v"), c, c2, c1);
  const double q = dot(u, v);
  const double one_q2 = 1.0 - q * q;
  vprod(n.view("n"), u.view("u"), v.view("v"));
  const double norm = std::sqrt(dot(n, n));

  const double b = norm * cb / one_q2;
  const double along = 1.0 - ca * ca - cb * b * norm;
  double t = root_of_residue(along, 1.0 + ca * ca + std::fabs(cb * b * norm)) / std::sqrt(one_q2);
  if (form != 2) t = -t;
  const double a = ca - q * t;
  for (int r = 1; r <= 3; ++r)
    pk.v[static_cast<std::size_t>(r - 1)] = c(r, c1) + d * ((t * u(r) + a * v(r)) + b * n(r));
}

}  // namespace

void buildz(int nat, ArrayView<const int, 2> iz_arg, ArrayView<const double> bl_arg,
            ArrayView<const double> alph_arg, ArrayView<const double> bet_arg, ArrayView<double> x_arg,
            ArrayView<double> y_arg, ArrayView<double> z_arg, std::int64_t& ticks) {
  std::int64_t t0 = 0, rate = 0, tmax = 0;
  toolbox_time::mtpsi(t0, rate, tmax);

  const auto iz = platform::renamed(iz_arg, "iz");
  const auto bl = platform::renamed(bl_arg, "bl");
  const auto alph = platform::renamed(alph_arg, "alph");
  const auto bet = platform::renamed(bet_arg, "bet");
  const auto x = platform::renamed(x_arg, "x");
  const auto y = platform::renamed(y_arg, "y");
  const auto z = platform::renamed(z_arg, "z");

  // Placement matrix: one column per element of x
  Array<double, 2> cloc("cloc", 3, x.extent());
  Array<double> alpha("alpha", nat > 0 ? nat : 0);
  Array<double> beta("beta", nat > 0 ? nat : 0);
  if (nat >= 1) {
    for (int k = 1; k <= nat; ++k)
      for (int r = 1; r <= 3; ++r) cloc(r, k) = 0.0;
    for (int k = 1; k <= nat; ++k) {
      alpha(k) = alph(k) * deg2rad;
      beta(k) = bet(k) * deg2rad;
    }
  }

  // The first three atoms are given
  for (int k = 1; k <= 3; ++k) {
    cloc(1, k) = x(k);
    cloc(2, k) = y(k);
    cloc(3, k) = z(k);
  }

  const ArrayView<const double, 2> placed = cloc;
  for (int k = 4; k <= nat; ++k) {
    const double sa = std::sin(alpha(k)), ca = std::cos(alpha(k));
    const double sb = std::sin(beta(k)), cb = std::cos(beta(k));
    const int c1 = iz(k, 1), c2 = iz(k, 2), c3 = iz(k, 3), form = iz(k, 4);
    const double d = bl(k);
    Vec3 pk;
    if (form == 0)
      place_dihedral(placed, c1, c2, c3, d, ca, sa, cb, sb, pk);
    else if (form == 1 || form == -1)
      place_two_angles(placed, c1, c2, c3, form, d, ca, cb, alpha(k), beta(k), pk);
    else
      place_normal_angle(placed, c1, c2, c3, form, d, ca, cb, pk);
    for (int r = 1; r <= 3; ++r) cloc(r, k) = pk(r);
  }

  // Rounding residues are written as zero
  for (int k = 1; k <= nat; ++k)
    for (int r = 1; r <= 3; ++r)
      if (std::fabs(cloc(r, k)) < 1e-12) cloc(r, k) = 0.0;

  for (int k = 4; k <= nat; ++k) {
    x(k) = cloc(1, k);
    y(k) = cloc(2, k);
    z(k) = cloc(3, k);
  }

  ticks += toolbox_time::mtpsfi() - t0;
}

void vec(ArrayView<double> r_arg, ArrayView<const double, 2> c_arg, int i, int j) {
  const auto r = platform::renamed(r_arg, "r");
  const auto c = platform::renamed(c_arg, "c");
  const double d1 = c(1, i) - c(1, j);
  const double d2 = c(2, i) - c(2, j);
  const double d3 = c(3, i) - c(3, j);
  const double norm = std::sqrt((d1 * d1 + d2 * d2) + d3 * d3);
  r(1) = d1 / norm;
  r(2) = d2 / norm;
  r(3) = d3 / norm;
}

void vprod(ArrayView<double> w_arg, ArrayView<const double> u_arg, ArrayView<const double> v_arg) {
  const auto w = platform::renamed(w_arg, "w");
  const auto u = platform::renamed(u_arg, "u");
  const auto v = platform::renamed(v_arg, "v");
  // Read everything first: the result may share memory with an operand
  const double u1 = u(1), u2 = u(2), u3 = u(3);
  const double v1 = v(1), v2 = v(2), v3 = v(3);
  w(1) = u2 * v3 - u3 * v2;
  w(2) = u3 * v1 - u1 * v3;
  w(3) = u1 * v2 - u2 * v1;
}

}  // namespace toolbox_molecules
