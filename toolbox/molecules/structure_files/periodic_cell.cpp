#include "toolbox/molecules/structure_files/periodic_cell.hpp"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <numeric>
#include <utility>

namespace toolbox_molecules::periodic {

double determinant(const double m[3][3]) {
  return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
         m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

namespace {

// Nearest integer of t, ties to even, without a library call: adding 1.5 * 2^52 leaves no fraction
// to round. Exact for |t| < 2^51, which the fractions of the window road keep to.
double nearest_integer(double t) {
  constexpr double shifter = 0x1.8p52;
  return (t + shifter) - shifter;
}

double dot(const double* u, const double* v) { return u[0] * v[0] + u[1] * v[1] + u[2] * v[2]; }

// The Gram-Schmidt vectors of the rows of b, their squared lengths, and mu[k][i] for i < k.
void gram_schmidt(const double b[3][3], double star[3][3], double norm2[3], double mu[3][3]) {
  for (int k = 0; k < 3; ++k) {
    std::copy(b[k], b[k] + 3, star[k]);
    for (int i = 0; i < k; ++i) {
      mu[k][i] = dot(b[k], star[i]) / norm2[i];
      for (int c = 0; c < 3; ++c) star[k][c] -= mu[k][i] * star[i][c];
    }
    norm2[k] = dot(star[k], star[k]);
  }
}

// Lenstra-Lenstra-Lovasz reduction (delta 0.99) of the rows of b; u receives the whole numbers
// that make each new row from the old ones. Each Gram-Schmidt length is then at least 0.86 of the
// one before it, which is what keeps the image search short. Bounded in steps: a cell whose
// numbers defeat the reduction keeps the basis it has reached, still a basis of the lattice.
void reduce(double b[3][3], double u[3][3], double star[3][3], double norm2[3], double mu[3][3]) {
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k) u[i][k] = i == k ? 1 : 0;
  gram_schmidt(b, star, norm2, mu);
  int k = 1;
  for (int step = 0; k < 3 && step < 1000; ++step) {
    for (int i = k - 1; i >= 0; --i) {
      const double m = std::nearbyint(mu[k][i]);
      if (m == 0 || !std::isfinite(m)) continue;
      for (int c = 0; c < 3; ++c) {
        b[k][c] -= m * b[i][c];
        u[k][c] -= m * u[i][c];
      }
      gram_schmidt(b, star, norm2, mu);
    }
    if (norm2[k] >= (0.99 - mu[k][k - 1] * mu[k][k - 1]) * norm2[k - 1]) {
      ++k;
    } else {
      std::swap_ranges(b[k], b[k] + 3, b[k - 1]);
      std::swap_ranges(u[k], u[k] + 3, u[k - 1]);
      gram_schmidt(b, star, norm2, mu);
      k = std::max(k - 1, 1);
    }
  }
}

// The whole numbers m with (centre - m)^2 * norm2 <= room, nearest to the centre first, at most
// `most` of them; their count. In a reduced basis an exhaustive search needs at most three a level,
// and more only when the first is taken at once; the bound keeps numbers beyond every precision
// (coordinates of 1e19 Angstrom) from asking for more.
int nearest_first(double centre, double room, double norm2, double* out, int most) {
  if (!(room >= 0) || !(norm2 > 0)) return 0;
  const double half_width = std::sqrt(room / norm2);
  const double m0 = std::nearbyint(centre);
  const double step = centre >= m0 ? 1 : -1;
  int count = 0;
  if (std::abs(centre - m0) <= half_width) out[count++] = m0;
  for (double k = 1; count < most; ++k) {
    const double a = m0 + step * k, b = m0 - step * k;
    const bool take_a = std::abs(centre - a) <= half_width, take_b = std::abs(centre - b) <= half_width;
    if (!take_a && !take_b) break;
    if (take_a) out[count++] = a;
    if (take_b && count < most) out[count++] = b;
  }
  return count;
}

}  // namespace

bool product_within(double a, double b, double& product) {
  // |a| < 2^(ilogb(a) + 1): the product stays below 2^1023 when the exponents add up to 1021.
  if (a != 0 && b != 0 && std::ilogb(a) + std::ilogb(b) > 1021) return false;
  product = a * b;
  return true;
}

bool quotient_within(double a, double b, double& quotient) {
  if (b == 0 || (a != 0 && std::ilogb(a) - std::ilogb(b) > 1022)) return false;
  quotient = a / b;
  return true;
}

bool make_cell(const double vectors[3][3], Cell& cell) {
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k) {
      if (!std::isfinite(vectors[i][k]) || std::abs(vectors[i][k]) > max_cell_component) return false;
      cell.vectors[i][k] = vectors[i][k];
    }
  const double(&m)[3][3] = cell.vectors;
  const double det = determinant(m);
  const double lengths = std::sqrt(dot(m[0], m[0])) * std::sqrt(dot(m[1], m[1])) * std::sqrt(dot(m[2], m[2]));
  if (!(std::abs(det) > 64 * DBL_EPSILON * lengths) || !std::isfinite(det)) return false;
  cell.along_axes = m[0][1] == 0 && m[0][2] == 0 && m[1][0] == 0 && m[1][2] == 0 && m[2][0] == 0 && m[2][1] == 0;
  // The inverse by cofactors: inverse[k][i] = cofactor(i, k) / det.
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k) {
      const int i1 = (i + 1) % 3, i2 = (i + 2) % 3, k1 = (k + 1) % 3, k2 = (k + 2) % 3;
      const double cofactor = m[i1][k1] * m[i2][k2] - m[i1][k2] * m[i2][k1];
      // An inverse beyond 2^500 would overflow in its squares below.
      if (cofactor != 0 && std::ilogb(cofactor) - std::ilogb(det) > 500) return false;
      cell.inverse[k][i] = cofactor / det;
    }
  for (int i = 0; i < 3; ++i)
    cell.reach[i] = std::sqrt(cell.inverse[0][i] * cell.inverse[0][i] + cell.inverse[1][i] * cell.inverse[1][i] +
                              cell.inverse[2][i] * cell.inverse[2][i]);
  return std::isfinite(cell.reach[0]) && std::isfinite(cell.reach[1]) && std::isfinite(cell.reach[2]);
}

std::string apply_scale(const double vectors[3][3], const double scale[3], int scale_count, double scaled[3][3],
                        double factors[3]) {
  if (scale_count == 3) {
    for (int k = 0; k < 3; ++k) {
      if (!(scale[k] > 0)) return "three scale factors must all be positive";
      factors[k] = scale[k];
    }
  } else if (scale[0] > 0) {
    for (int k = 0; k < 3; ++k) factors[k] = scale[0];
  } else if (scale[0] < 0) {
    // The volume of vectors of any size: those beyond 2^300 (or all below 2^-300), whose
    // determinant would overflow (or lose its digits), are measured scaled by a power of two.
    double largest = 0;
    for (int i = 0; i < 3; ++i)
      for (int k = 0; k < 3; ++k) largest = std::max(largest, std::abs(vectors[i][k]));
    if (!(largest > 0)) return "a volume asked of lattice vectors that span none";
    const int e = std::ilogb(largest);
    const int shift = e > 300 || e < -300 ? e : 0;
    double w[3][3];
    for (int i = 0; i < 3; ++i)
      for (int k = 0; k < 3; ++k) w[i][k] = std::ldexp(vectors[i][k], -shift);
    const double volume = std::abs(determinant(w));
    if (!(volume > 0)) return "a volume asked of lattice vectors that span none";
    double ratio = 0;
    if (!quotient_within(-scale[0], volume, ratio))
      return "a volume too large for lattice vectors that span so little";
    const double root = std::cbrt(ratio);
    // The factor of vectors in the subnormal range may itself pass the range of a double.
    if (std::ilogb(root) - shift > 1022) return "a volume too large for lattice vectors that span so little";
    for (int k = 0; k < 3; ++k) factors[k] = std::ldexp(root, -shift);
  } else {
    return "a scale factor of zero";
  }
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k)
      if (!product_within(vectors[i][k], factors[k], scaled[i][k]))
        return "the scaled lattice vectors pass the range of a double";
  return "";
}

Neighbourhood::Neighbourhood(const Cell& cell, Atoms atoms)
    : cell_(cell), atoms_(std::move(atoms)), nat_(static_cast<int>(atoms_.frac[0].size())) {
  // Pairwise reduction: b_i -= m b_k with m the nearest integer of (b_i . b_k) / (b_k . b_k),
  // until no pair changes. The fractions follow (f_k += m f_i keeps every position), step by step
  // once the reduced basis is known to span a volume.
  struct Step {
    int i, k;
    double m;
  };
  std::vector<Step> steps;
  double b[3][3];
  std::copy(&cell.vectors[0][0], &cell.vectors[0][0] + 9, &b[0][0]);
  bool reduced = false;
  for (int round = 0; round < 200 && !reduced; ++round) {
    reduced = true;
    for (int i = 0; i < 3; ++i)
      for (int k = 0; k < 3; ++k) {
        if (i == k) continue;
        const double m = std::nearbyint(dot(b[i], b[k]) / dot(b[k], b[k]));
        if (m == 0 || !std::isfinite(m)) continue;
        reduced = false;
        for (int c = 0; c < 3; ++c) b[i][c] -= m * b[k][c];
        steps.push_back({i, k, m});
      }
  }
  auto& frac = atoms_.frac;
  Cell basis;
  if (make_cell(b, basis)) {
    basis.along_axes = cell.along_axes;
    cell_ = basis;
    for (const Step& step : steps)
      for (std::size_t j = 0; j < frac[step.k].size(); ++j) frac[step.k][j] += step.m * frac[step.i][j];
  }  // else rounding left no volume: the cell as written, and its fractions
  std::copy(&cell_.vectors[0][0], &cell_.vectors[0][0] + 9, &search_[0][0]);
  reduce(search_, to_cell_, star_, norm2_, mu_);
  double largest = 0;
  for (const auto& f : frac)
    for (const double v : f) largest = std::max(largest, std::abs(v));
  // The separation of two fractions is rounded by at most an ulp of the larger: that, and a
  // margin far above it, is the room the window leaves.
  slack_ = 1e-9 + 4 * DBL_EPSILON * largest;
  plain_ = !(largest < 0x1p50) || slack_ > 0.01;
  if (plain_) return;
  const std::vector<double>& first = frac[0];
  auto wrapped = [&](std::size_t j) { return first[j] - std::floor(first[j]); };
  order_.resize(first.size());
  std::iota(order_.begin(), order_.end(), 0);
  std::sort(order_.begin(), order_.end(), [&](int i, int j) {
    return wrapped(static_cast<std::size_t>(i)) < wrapped(static_cast<std::size_t>(j));
  });
  sorted_.resize(first.size());
  for (int i = 1; i < 3; ++i) others_[i - 1].resize(first.size());
  for (std::size_t k = 0; k < order_.size(); ++k) {
    const auto j = static_cast<std::size_t>(order_[k]);
    sorted_[k] = wrapped(j);
    others_[0][k] = frac[1][j];
    others_[1][k] = frac[2][j];
  }
}

void Neighbourhood::windows(double radius, double window[3]) const {
  for (int i = 0; i < 3; ++i) window[i] = radius * cell_.reach[i] * (1 + 1e-9) + 1e-12;
}

// Whether image n of atom j (atom j translated by n1 a1 + n2 a2 + n3 a3) lies within `radius` of
// atom q, measured from the Cartesian positions.
bool Neighbourhood::image_within(int q, int j, double radius, const double n[3]) const {
  const auto& r = atoms_.cart;
  const auto uq = static_cast<std::size_t>(q), uj = static_cast<std::size_t>(j);
  const double* a1 = cell_.vectors[0];
  const double* a2 = cell_.vectors[1];
  const double* a3 = cell_.vectors[2];
  const double ex = r[0][uq] - r[0][uj] - (n[0] * a1[0] + n[1] * a2[0] + n[2] * a3[0]);
  const double ey = r[1][uq] - r[1][uj] - (n[0] * a1[1] + n[1] * a2[1] + n[2] * a3[1]);
  const double ez = r[2][uq] - r[2][uj] - (n[0] * a1[2] + n[1] * a2[2] + n[2] * a3[2]);
  return std::sqrt(ex * ex + ey * ey + ez * ez) <= radius;
}

// Whether the nearest image of atom j lies within `radius` of atom q. First the image that the
// nearest integer of each fraction gives; when it lies beyond the radius, the lattice vectors near
// what is left of the separation, by levels of the reduced search basis (its third Gram-Schmidt
// direction, then the second, then the first), nearest first. Each candidate is measured as the
// first one is.
bool Neighbourhood::within(int q, int j, double radius, const double window[3]) const {
  double shift[3], rest[3];
  for (int i = 0; i < 3; ++i) {
    const double t = atoms_.frac[i][static_cast<std::size_t>(q)] - atoms_.frac[i][static_cast<std::size_t>(j)];
    shift[i] = plain_ ? std::nearbyint(t) : nearest_integer(t);
    rest[i] = t - shift[i];
    if (!(std::abs(rest[i]) <= window[i])) return false;
  }
  if (image_within(q, j, radius, shift)) return true;

  // What is left of the separation, and its coordinates along the Gram-Schmidt directions.
  const auto& r = atoms_.cart;
  const auto uq = static_cast<std::size_t>(q), uj = static_cast<std::size_t>(j);
  double left[3];
  for (int c = 0; c < 3; ++c)
    left[c] = r[c][uq] - r[c][uj] -
              (shift[0] * cell_.vectors[0][c] + shift[1] * cell_.vectors[1][c] + shift[2] * cell_.vectors[2][c]);
  double y[3];
  for (int k = 0; k < 3; ++k) y[k] = dot(left, star_[k]) / norm2_[k];
  // A little more room than the radius, so that rounding here never drops an image that the
  // measurement would take.
  const double reach = radius * (1 + 1e-9) + 1e-12;
  constexpr int most = 8;
  double m2[most], m1[most], m0[most];
  const int n2 = nearest_first(y[2], reach * reach, norm2_[2], m2, most);
  for (int a = 0; a < n2; ++a) {
    const double d2 = y[2] - m2[a];
    const double room1 = reach * reach - d2 * d2 * norm2_[2];
    const double c1 = y[1] - m2[a] * mu_[2][1];
    const int n1 = nearest_first(c1, room1, norm2_[1], m1, most);
    for (int b = 0; b < n1; ++b) {
      const double d1 = c1 - m1[b];
      const double room0 = room1 - d1 * d1 * norm2_[1];
      const double c0 = y[0] - m1[b] * mu_[1][0] - m2[a] * mu_[2][0];
      const int n0 = nearest_first(c0, room0, norm2_[0], m0, most);
      for (int c = 0; c < n0; ++c) {
        if (m0[c] == 0 && m1[b] == 0 && m2[a] == 0) continue;  // the image measured first
        double n[3];
        for (int i = 0; i < 3; ++i)
          n[i] = shift[i] + m0[c] * to_cell_[0][i] + m1[b] * to_cell_[1][i] + m2[a] * to_cell_[2][i];
        if (image_within(q, j, radius, n)) return true;
      }
    }
  }
  return false;
}

void Neighbourhood::mark_within_every_atom(int q, double radius, int* mark) const {
  if (!(radius >= 0)) return;
  double window[3];
  windows(radius, window);
  for (int j = 0; j < nat_; ++j)
    if (within(q, j, radius, window)) mark[j] = 1;
}

void Neighbourhood::mark_within(int q, double radius, int* mark) const {
  if (!(radius >= 0)) return;
  double window[3];
  windows(radius, window);
  const double half = window[0] + slack_;
  if (plain_ || half >= 0.5) {
    mark_within_every_atom(q, radius, mark);
    return;
  }
  // The atoms whose first fraction lies within `half` of atom q's, around the circle [0, 1).
  const double centre =
      atoms_.frac[0][static_cast<std::size_t>(q)] - std::floor(atoms_.frac[0][static_cast<std::size_t>(q)]);
  // Within the window the second and third fractions are tested first, from copies in the same
  // order; `within` repeats every test before it measures.
  const double q1 = atoms_.frac[1][static_cast<std::size_t>(q)], q2 = atoms_.frac[2][static_cast<std::size_t>(q)];
  const double* f1 = others_[0].data();
  const double* f2 = others_[1].data();
  auto visit = [&](double from, double to) {
    auto k = static_cast<std::size_t>(std::lower_bound(sorted_.begin(), sorted_.end(), from) - sorted_.begin());
    for (; k < sorted_.size() && sorted_[k] <= to; ++k) {
      const double t1 = q1 - f1[k], t2 = q2 - f2[k];
      if (std::abs(t1 - nearest_integer(t1)) > window[1] || std::abs(t2 - nearest_integer(t2)) > window[2]) continue;
      const int j = order_[k];
      if (within(q, j, radius, window)) mark[j] = 1;
    }
  };
  const double from = centre - half, to = centre + half;
  if (from < 0) {
    visit(from + 1, 1);
    visit(0, to);
  } else if (to >= 1) {
    visit(from, 1);
    visit(0, to - 1);
  } else {
    visit(from, to);
  }
}

}  // namespace toolbox_molecules::periodic
