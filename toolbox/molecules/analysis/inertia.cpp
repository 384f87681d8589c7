#include "toolbox/molecules/analysis/inertia.hpp"

#include <cmath>
#include <string_view>

#include "platform/argument_checks.hpp"
#include "platform/io.hpp"
#include "platform/text.hpp"
#include "toolbox/maths/givens.hpp"
#include "toolbox/maths/jacobi.hpp"

namespace toolbox_molecules {

using platform::Array;
using platform::ArrayView;

namespace {

// The first n atoms of the caller's coordinate arrays (n beyond an extent stops the run naming
// the array), with the centre and the weights of one variant.
struct Atoms {
  ArrayView<const double> x, y, z, m;
  int n;
  bool weighted;
  Atoms(int count, ArrayView<const double> xa, ArrayView<const double> ya, ArrayView<const double> za)
      : x(platform::leading(xa, count, "x")), y(platform::leading(ya, count, "y")),
        z(platform::leading(za, count, "z")), n(count), weighted(false) {}
  Atoms(int count, ArrayView<const double> xa, ArrayView<const double> ya, ArrayView<const double> za,
        ArrayView<const double> ma)
      : Atoms(count, xa, ya, za) {
    m = platform::leading(ma, count, "m");
    weighted = true;
  }
  double w(int i) const { return weighted ? m(i) : 1.0; }
};

struct Centre {
  double x = 0.0, y = 0.0, z = 0.0;
};

// Centroid: the coordinate sums divided by n.
Centre centroid(const Atoms& a) {
  double sx = 0.0, sy = 0.0, sz = 0.0;
  for (int i = 1; i <= a.n; ++i) {
    sx += a.x(i);
    sy += a.y(i);
    sz += a.z(i);
  }
  const double count = a.n;
  return {sx / count, sy / count, sz / count};
}

// Centre of mass; `total` receives the sum of the masses.
Centre centre_of_mass(const Atoms& a, double& total) {
  double sx = 0.0, sy = 0.0, sz = 0.0;
  total = 0.0;
  for (int i = 1; i <= a.n; ++i) {
    sx += a.m(i) * a.x(i);
    sy += a.m(i) * a.y(i);
    sz += a.m(i) * a.z(i);
    total += a.m(i);
  }
  return {sx / total, sy / total, sz / total};
}

enum class Tensor { inertia, second_moment };

// The full symmetric 3x3 tensor of the atoms about `c` with their weights, divided by `divisor`
// (1 for the plain sums).
Array<double, 2> tensor(const Atoms& a, const Centre& c, Tensor kind, double divisor) {
  double sxx = 0.0, syy = 0.0, szz = 0.0, sxy = 0.0, sxz = 0.0, syz = 0.0;
  for (int i = 1; i <= a.n; ++i) {
    const double w = a.w(i);
    const double dx = a.x(i) - c.x;
    const double dy = a.y(i) - c.y;
    const double dz = a.z(i) - c.z;
    if (kind == Tensor::inertia) {
      sxx += w * (dy * dy + dz * dz);
      syy += w * (dx * dx + dz * dz);
      szz += w * (dx * dx + dy * dy);
      sxy -= w * dx * dy;
      sxz -= w * dx * dz;
      syz -= w * dy * dz;
    } else {
      sxx += w * dx * dx;
      syy += w * dy * dy;
      szz += w * dz * dz;
      sxy += w * dx * dy;
      sxz += w * dx * dz;
      syz += w * dy * dz;
    }
  }
  if (divisor != 1.0) {
    sxx /= divisor;
    syy /= divisor;
    szz /= divisor;
    sxy /= divisor;
    sxz /= divisor;
    syz /= divisor;
  }
  Array<double, 2> t("tensor", 3, 3);
  t(1, 1) = sxx;
  t(2, 2) = syy;
  t(3, 3) = szz;
  t(1, 2) = t(2, 1) = sxy;
  t(1, 3) = t(3, 1) = sxz;
  t(2, 3) = t(3, 2) = syz;
  return t;
}

// hdiag on the tensor: lambda(1..3) ascending, vectors in the columns of `t`.
void ascending_eigen(Array<double, 2>& tens, Array<double>& lambda, Array<double, 2>& t) {
  toolbox_maths::hdiag(3, tens, t);
  for (int k = 1; k <= 3; ++k) lambda(k) = tens(k, k);
}

constexpr std::string_view axis_names[3] = {"x", "y", "z"};

// The eigenvalues with `value_layout`, then row k of the vector matrix labelled x, y, z with
// `row_layout`.
void print_eigen(int unit, std::string_view value_layout, std::string_view row_layout,
                 ArrayView<const double> lambda, ArrayView<const double, 2> t) {
  platform::write_fmt(unit, value_layout, lambda(1), lambda(2), lambda(3));
  for (int k = 1; k <= 3; ++k) platform::write_fmt(unit, row_layout, axis_names[k - 1], t(k, 1), t(k, 2), t(k, 3));
}

// Matching of the principal axes to x, y, z (inertie4, inertie4m).
void match_axes(ArrayView<const double> lambda, ArrayView<const double, 2> t, ArrayView<double> eig_arg,
                ArrayView<std::string> lab_arg) {
  const auto eig = eig_arg.reshaped("eig", 3);
  const auto lab = lab_arg.reshaped("lab", 3);
  for (int c = 1; c <= 3; ++c) platform::require_length(lab(c), 2, "lab");
  constexpr std::string_view start[3] = {"Ia", "Ib", "Ic"};
  constexpr std::string_view matched[3] = {"Ix", "Iy", "Iz"};
  int slot[3] = {1, 2, 3};
  bool matched_axis[3] = {false, false, false};
  for (int c = 1; c <= 3; ++c) platform::assign(lab(c), start[c - 1]);
  for (int k = 1; k <= 3; ++k)
    for (int c = 1; c <= 3; ++c)
      if (std::fabs(t(c, k)) >= 0.99) {
        slot[c - 1] = k;
        matched_axis[c - 1] = true;
        platform::assign(lab(c), matched[c - 1]);
      }
  // The axes that no eigenvector matched take the eigenvalues that no axis took, in ascending
  // order, so that each principal value appears once.
  bool taken[3] = {false, false, false};
  for (int c = 1; c <= 3; ++c)
    if (matched_axis[c - 1]) taken[slot[c - 1] - 1] = true;
  int next = 1;
  for (int c = 1; c <= 3; ++c) {
    if (matched_axis[c - 1]) continue;
    while (taken[next - 1]) ++next;
    slot[c - 1] = next;
    taken[next - 1] = true;
  }
  for (int c = 1; c <= 3; ++c) eig(c) = lambda(slot[c - 1]);
}

// Common part of inertie4 and inertie4m once the tensor is built.
void shape_axes(Array<double, 2>& tens, ArrayView<double> eig, bool lprint, ArrayView<std::string> lab) {
  Array<double> lambda("lambda", 3);
  Array<double, 2> t("t", 3, 3);
  ascending_eigen(tens, lambda, t);
  if (lprint) print_eigen(6, "(3x,3(f9.3,2x))", "(a1,2x,3(f9.3,2x))", lambda, t);
  match_axes(lambda, t, eig, lab);
}

}  // namespace

void inertie1(int n, ArrayView<const double> x, ArrayView<const double> y, ArrayView<const double> z,
              ArrayView<double> ratio_arg, int iout) {
  const auto ratio = ratio_arg.reshaped("ratio", 2);
  const Atoms atoms(n, x, y, z);
  // Moments about the origin
  Array<double, 2> tens = tensor(atoms, Centre{}, Tensor::inertia, static_cast<double>(n));

  // Givens on the packed upper triangle: three eigenvalues, no vectors
  Array<double> h("h", 6);
  h(1) = tens(1, 1);
  h(2) = tens(1, 2);
  h(3) = tens(1, 3);
  h(4) = tens(2, 2);
  h(5) = tens(2, 3);
  h(6) = tens(3, 3);
  Array<double> e("e", 3);
  Array<double> v("v", 9);
  toolbox_maths::givens(iout, h, e, v, 3, 3, 0);

  ratio(1) = e(1) / e(2);
  ratio(2) = e(3) / e(2);
  platform::write_fmt(iout, "(\" *** Moments d'inertie [1] : \",2(2x,f5.2))", ratio(1), ratio(2));
  platform::write_fmt(iout, "(\" *** Moments d'inertie     : \",3(2x,f10.2))", e(1), e(2), e(3));
}

void inertie2(int n, ArrayView<const double> x, ArrayView<const double> y, ArrayView<const double> z,
              ArrayView<double> r_arg, int iout) {
  const auto r = r_arg.reshaped("r", 3);
  const Atoms atoms(n, x, y, z);
  Array<double, 2> tens = tensor(atoms, centroid(atoms), Tensor::second_moment, 1.0);
  Array<double> lambda("lambda", 3);
  Array<double, 2> t("t", 3, 3);
  ascending_eigen(tens, lambda, t);

  // Shape factors: square roots of the eigenvalues relative to their mean, normalised by their
  // geometric mean; the eigenvalues themselves when one of them is (nearly) zero
  constexpr double third = static_cast<double>(1.0f / 3.0f);
  double f[3];
  if (lambda(1) > 1e-5 && lambda(2) > 1e-5 && lambda(3) > 1e-5) {
    const double mean = (lambda(1) + lambda(2) + lambda(3)) * third;
    for (int k = 1; k <= 3; ++k) f[k - 1] = std::sqrt(lambda(k) / mean);
    const double g = std::pow(f[0] * f[1] * f[2], third);
    for (double& fk : f) fk /= g;
  } else {
    for (int k = 1; k <= 3; ++k) f[k - 1] = lambda(k);
  }
  platform::write_fmt(iout, "(\" *** Moments d'inertie [2] : \",3(2x,f5.2))", f[0], f[1], f[2]);
  for (int k = 1; k <= 3; ++k) r(k) = f[k - 1];
}

void inertie3(int n, ArrayView<const double> x, ArrayView<const double> y, ArrayView<const double> z,
              ArrayView<double> eig_arg, bool lprint) {
  const auto eig = eig_arg.reshaped("eig", 3);
  const Atoms atoms(n, x, y, z);
  Array<double, 2> tens = tensor(atoms, centroid(atoms), Tensor::inertia, static_cast<double>(n));
  Array<double> lambda("lambda", 3);
  Array<double, 2> t("t", 3, 3);
  ascending_eigen(tens, lambda, t);
  for (int k = 1; k <= 3; ++k) eig(k) = lambda(k);
  if (lprint) print_eigen(6, "(3x,3(f6.1,2x))", "(a1,2x,3(f6.1,2x))", lambda, t);
}

void inertie3m(int n, ArrayView<const double> m, ArrayView<const double> x, ArrayView<const double> y,
               ArrayView<const double> z, double& xcm, double& ycm, double& zcm, ArrayView<double> eig_arg,
               bool lprint, int iout) {
  const auto eig = eig_arg.reshaped("eig", 3);
  const Atoms atoms(n, x, y, z, m);
  double total = 0.0;
  const Centre g = centre_of_mass(atoms, total);
  xcm = g.x;
  ycm = g.y;
  zcm = g.z;
  Array<double, 2> tens = tensor(atoms, g, Tensor::inertia, 1.0);

  // Jacobi rotations, the eigenvalues left in their order
  Array<double, 2> t("t", 3, 3);
  toolbox_maths::calljacobi(tens, 3, eig, t, 0);
  if (lprint)
    print_eigen(iout, "(\"Momentum of inertia [3M] / mass_unit.dist**2: \",3(f10.3,2x))", "(a1,2x,3(f9.3,2x))", eig,
                t);
}

void inertie4(int n, ArrayView<const double> x, ArrayView<const double> y, ArrayView<const double> z,
              ArrayView<double> eig, bool lprint, ArrayView<std::string> lab) {
  const Atoms atoms(n, x, y, z);
  // Divided by the count held in single precision
  Array<double, 2> tens =
      tensor(atoms, centroid(atoms), Tensor::second_moment, static_cast<double>(static_cast<float>(n)));
  shape_axes(tens, eig, lprint, lab);
}

void inertie4m(int n, ArrayView<const double> x, ArrayView<const double> y, ArrayView<const double> z,
               ArrayView<const double> m, ArrayView<double> eig, bool lprint, ArrayView<std::string> lab) {
  const Atoms atoms(n, x, y, z, m);
  double total = 0.0;
  const Centre g = centre_of_mass(atoms, total);
  Array<double, 2> tens = tensor(atoms, g, Tensor::second_moment, total);
  shape_axes(tens, eig, lprint, lab);
}

void inertie2abc1(ArrayView<const double> eig_arg, ArrayView<double> abc_arg) {
  const auto eig = eig_arg.reshaped("eig", 3);
  const auto abc = abc_arg.reshaped("abc", 3);
  for (int k = 1; k <= 3; ++k) abc(k) = 2.0 * std::sqrt(5.0 * eig(k));
}

void inertie2abc2(ArrayView<const double> eig_arg, ArrayView<double> abc_arg) {
  const auto eig = eig_arg.reshaped("eig", 3);
  const auto abc = abc_arg.reshaped("abc", 3);
  const double i1 = eig(1), i2 = eig(2), i3 = eig(3);
  // A combination that is 0 exactly (a planar or linear molecule) comes out of the eigensolver
  // within rounding of 0, of either sign: within 1e-12 of the moments' size it counts as 0
  const double residue = 1e-12 * ((std::fabs(i1) + std::fabs(i2)) + std::fabs(i3));
  const auto axis = [residue](double combination) {
    return 2.0 * std::sqrt(2.5 * (std::fabs(combination) <= residue ? 0.0 : combination));
  };
  abc(1) = axis((i3 + i2) - i1);
  abc(2) = axis((i3 - i2) + i1);
  abc(3) = axis((i2 - i3) + i1);
}

}  // namespace toolbox_molecules
