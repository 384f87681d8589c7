#include "toolbox/molecules/structure_files/periodic_cell.hpp"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <numeric>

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

}  // namespace

bool make_cell(const double vectors[3][3], Cell& cell) {
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k) {
      if (!std::isfinite(vectors[i][k])) return false;
      cell.vectors[i][k] = vectors[i][k];
    }
  const double(&m)[3][3] = cell.vectors;
  const double det = determinant(m);
  if (!(std::abs(det) > 0) || !std::isfinite(det)) return false;
  cell.along_axes = m[0][1] == 0 && m[0][2] == 0 && m[1][0] == 0 && m[1][2] == 0 && m[2][0] == 0 && m[2][1] == 0;
  // The inverse by cofactors: inverse[k][i] = cofactor(i, k) / det.
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k) {
      const int i1 = (i + 1) % 3, i2 = (i + 2) % 3, k1 = (k + 1) % 3, k2 = (k + 2) % 3;
      cell.inverse[k][i] = (m[i1][k1] * m[i2][k2] - m[i1][k2] * m[i2][k1]) / det;
    }
  for (int i = 0; i < 3; ++i)
    cell.reach[i] = std::sqrt(cell.inverse[0][i] * cell.inverse[0][i] + cell.inverse[1][i] * cell.inverse[1][i] +
                              cell.inverse[2][i] * cell.inverse[2][i]);
  return std::isfinite(cell.reach[0]) && std::isfinite(cell.reach[1]) && std::isfinite(cell.reach[2]);
}

Neighbourhood::Neighbourhood(const Cell& cell, const Atoms& atoms)
    : cell_(cell), atoms_(atoms), nat_(static_cast<int>(atoms.frac[0].size())) {
  for (int i = 0; i < 3; ++i) frac_[i] = atoms.frac[i];
  // Pairwise reduction: b_i -= m b_k with m the nearest integer of (b_i . b_k) / (b_k . b_k),
  // until no pair changes; the fractions follow (f_k += m f_i keeps every position).
  double b[3][3];
  std::copy(&cell.vectors[0][0], &cell.vectors[0][0] + 9, &b[0][0]);
  auto dot = [](const double* u, const double* v) { return u[0] * v[0] + u[1] * v[1] + u[2] * v[2]; };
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
        for (std::size_t j = 0; j < frac_[k].size(); ++j) frac_[k][j] += m * frac_[i][j];
      }
  }
  Cell basis;
  if (make_cell(b, basis)) {
    basis.along_axes = cell.along_axes;
    cell_ = basis;
  } else {  // rounding left no volume: the cell as written
    for (int i = 0; i < 3; ++i) frac_[i] = atoms.frac[i];
  }
  double largest = 0;
  for (const auto& f : frac_)
    for (const double v : f) largest = std::max(largest, std::abs(v));
  // The separation of two fractions is rounded by at most an ulp of the larger: that, and a
  // margin far above it, is the room the window leaves.
  slack_ = 1e-9 + 4 * DBL_EPSILON * largest;
  plain_ = !(largest < 0x1p50) || slack_ > 0.01;
  if (plain_) return;
  std::vector<double> wrapped(atoms.frac[0].size());
  for (std::size_t j = 0; j < wrapped.size(); ++j) wrapped[j] = frac_[0][j] - std::floor(frac_[0][j]);
  order_.resize(wrapped.size());
  std::iota(order_.begin(), order_.end(), 0);
  std::sort(order_.begin(), order_.end(), [&](int i, int j) { return wrapped[i] < wrapped[j]; });
  sorted_.resize(wrapped.size());
  for (int i = 1; i < 3; ++i) others_[i - 1].resize(wrapped.size());
  for (std::size_t k = 0; k < order_.size(); ++k) {
    const auto j = static_cast<std::size_t>(order_[k]);
    sorted_[k] = wrapped[j];
    others_[0][k] = frac_[1][j];
    others_[1][k] = frac_[2][j];
  }
}

void Neighbourhood::windows(double radius, double window[3]) const {
  for (int i = 0; i < 3; ++i) window[i] = radius * cell_.reach[i] * (1 + 1e-9) + 1e-12;
}

// Whether the nearest image of atom j lies within `radius` of atom q. First the image that the
// nearest integer of each fraction gives; when it lies beyond the radius, every translation whose
// fractions stay within the window. That search is bounded by the cell, not by the radius: the
// radius is then below the distance of an image already found.
bool Neighbourhood::within(int q, int j, double radius, const double window[3]) const {
  double shift[3], rest[3];
  for (int i = 0; i < 3; ++i) {
    const double t = frac_[i][static_cast<std::size_t>(q)] - frac_[i][static_cast<std::size_t>(j)];
    shift[i] = plain_ ? std::nearbyint(t) : nearest_integer(t);
    rest[i] = t - shift[i];
    if (!(std::abs(rest[i]) <= window[i])) return false;
  }
  const auto& r = atoms_.cart;
  const auto uq = static_cast<std::size_t>(q), uj = static_cast<std::size_t>(j);
  const double dx = r[0][uq] - r[0][uj], dy = r[1][uq] - r[1][uj], dz = r[2][uq] - r[2][uj];
  const double* a1 = cell_.vectors[0];
  const double* a2 = cell_.vectors[1];
  const double* a3 = cell_.vectors[2];
  auto image_within = [&](double n1, double n2, double n3) {
    const double ex = dx - (n1 * a1[0] + n2 * a2[0] + n3 * a3[0]);
    const double ey = dy - (n1 * a1[1] + n2 * a2[1] + n3 * a3[1]);
    const double ez = dz - (n1 * a1[2] + n2 * a2[2] + n3 * a3[2]);
    return std::sqrt(ex * ex + ey * ey + ez * ez) <= radius;
  };
  if (image_within(shift[0], shift[1], shift[2])) return true;
  double lo[3], hi[3];
  for (int i = 0; i < 3; ++i) {
    lo[i] = shift[i] + std::ceil(rest[i] - window[i]);
    hi[i] = shift[i] + std::floor(rest[i] + window[i]);
  }
  for (double n1 = lo[0]; n1 <= hi[0]; ++n1)
    for (double n2 = lo[1]; n2 <= hi[1]; ++n2)
      for (double n3 = lo[2]; n3 <= hi[2]; ++n3)
        if (image_within(n1, n2, n3)) return true;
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
  const double centre = frac_[0][static_cast<std::size_t>(q)] - std::floor(frac_[0][static_cast<std::size_t>(q)]);
  // Within the window the second and third fractions are tested first, from copies in the same
  // order; `within` repeats every test before it measures.
  const double q1 = frac_[1][static_cast<std::size_t>(q)], q2 = frac_[2][static_cast<std::size_t>(q)];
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
