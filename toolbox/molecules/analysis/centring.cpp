/*
 * Repositions coordinate sets and derives simple geometry from them, on 1-based views renamed so
 * that bounds failures name the arrays. centermolecgm shifts atoms by their mass-weighted centre.
 * centermolecg and centermoleco share the centroid helper and shift by the plain centroid.
 * histogram_rij writes the distance of every pair of selected atoms to a file, reclass_poscar
 * builds a permutation grouping atoms by symbol, and rmsd compares two sets atom by atom.
 */
#include "toolbox/molecules/analysis/centring.hpp"

#include <cmath>
#include <filesystem>
#include <system_error>

#include "platform/io.hpp"
#include "platform/text.hpp"
#include "platform/text_arrays.hpp"
#include "platform/units.hpp"
#include "toolbox/maths/sorting.hpp"
#include "toolbox/molecules/analysis/distances.hpp"
#include "toolbox/molecules/structure_files/elements.hpp"
#include "toolbox/text/conversions.hpp"

namespace toolbox_molecules {

using platform::ArrayView;

void centermolecgm(int n, ArrayView<double> x_arg, ArrayView<double> y_arg, ArrayView<double> z_arg,
                   ArrayView<const double> m_arg, double xc, double yc, double zc) {
  // Returning early for n <= 0 keeps the mass sums from being divided when no atom was summed.
  if (n <= 0) return;
  const auto x = platform::renamed(x_arg, "x");
  const auto y = platform::renamed(y_arg, "y");
  const auto z = platform::renamed(z_arg, "z");
  const auto m = platform::renamed(m_arg, "m");

  double total = 0.0, sx = 0.0, sy = 0.0, sz = 0.0;
  for (int i = 1; i <= n; ++i) {
    total += m(i);
    sx += m(i) * x(i);
    sy += m(i) * y(i);
    sz += m(i) * z(i);
  }
  // Centre component = sum of m(i)·x(i) over the total mass; all three are found before any
  // coordinate moves.
  const double gx = sx / total;
  const double gy = sy / total;
  const double gz = sz / total;

  // Each axis moves only when its target component is zero or more
  for (int i = 1; i <= n; ++i) {
    // A negative target leaves that axis untouched. Example: xc = -1 keeps every x, while yc = 0
    // brings the weighted centre to y = 0.
    if (xc >= 0.0) x(i) = x(i) - gx + xc;
    if (yc >= 0.0) y(i) = y(i) - gy + yc;
    if (zc >= 0.0) z(i) = z(i) - gz + zc;
  }
}

namespace {
// The centroid of atoms 1..n.
void centroid(int n, ArrayView<const double> x, ArrayView<const double> y, ArrayView<const double> z, double& cx,
              double& cy, double& cz) {
  double sx = 0.0, sy = 0.0, sz = 0.0;
  for (int i = 1; i <= n; ++i) {
    sx += x(i);
    sy += y(i);
    sz += z(i);
  }
  // The atom count widened to double, so each component is the plain arithmetic mean.
  const double count = n;
  cx = sx / count;
  cy = sy / count;
  cz = sz / count;
}
}  // namespace

void centermolecg(int n, ArrayView<double> x_arg, ArrayView<double> y_arg, ArrayView<double> z_arg, double xc,
                  double yc, double zc) {
  // Guards the division by n inside centroid.
  if (n <= 0) return;
  const auto x = platform::renamed(x_arg, "x");
  const auto y = platform::renamed(y_arg, "y");
  const auto z = platform::renamed(z_arg, "z");
  double cx, cy, cz;
  // The centroid is taken before the loop, which overwrites the coordinates it was computed from.
  centroid(n, x, y, z, cx, cy, cz);
  for (int i = 1; i <= n; ++i) {
    x(i) = x(i) - cx + xc;
    y(i) = y(i) - cy + yc;
    z(i) = z(i) - cz + zc;
  }
}

// Same as centermolecg with target (0, 0, 0), written without the additions.
void centermoleco(int n, ArrayView<double> x_arg, ArrayView<double> y_arg, ArrayView<double> z_arg) {
  if (n <= 0) return;
  const auto x = platform::renamed(x_arg, "x");
  const auto y = platform::renamed(y_arg, "y");
  const auto z = platform::renamed(z_arg, "z");
  double cx, cy, cz;
  centroid(n, x, y, z, cx, cy, cz);
  for (int i = 1; i <= n; ++i) {
    x(i) = x(i) - cx;
    y(i) = y(i) - cy;
    z(i) = z(i) - cz;
  }
}

void histogram_rij(ArrayView<const std::string> symb_arg, ArrayView<const double> x, ArrayView<const double> y,
                   ArrayView<const double> z, int /*unused*/, ArrayView<const int> ndex_arg,
                   ArrayView<const int> listatoms_arg, int n) {
  const auto symb = platform::renamed(symb_arg, "symb");
  const auto ndex = platform::renamed(ndex_arg, "ndex");
  const auto listatoms = platform::renamed(listatoms_arg, "listatoms");
  // Every symbol must be 4 characters long before element_symbol reads it.
  platform::require_lengths(symb, 4, "symb");

  constexpr int unit = 101;
  // The file is made anew: with fewer than two atoms it holds no pair, and a caller must not
  // find the distances of an earlier run in it.
  std::error_code ignored;
  // The error code is dropped on purpose: an absent file is the normal case.
  std::filesystem::remove("Distances.dat", ignored);
  platform::open_unit(unit, "Distances.dat", platform::FileStatus::unknown);
  // Two indirections: ndex(k) picks a position in listatoms, and listatoms gives the atom index
  // into symb and the coordinates.
  for (int k = 2; k <= n; ++k)
    for (int l = 1; l < k; ++l) {
      const int a = listatoms(ndex(k));
      const int b = listatoms(ndex(l));
      const std::string sa = element_symbol(symb(a));
      const std::string sb = element_symbol(symb(b));
      const double d = rij(x, y, z, a, b);
      platform::write_free(unit, platform::trim(sa), "-", platform::trim(sb), ",", toolbox_abc::i2c(6, a), "-",
                           toolbox_abc::i2c(6, b), ",", d);
    }
  platform::close_unit(unit);
}

void reclass_poscar(int nat, ArrayView<const std::string> symbols, ArrayView<int> list_arg) {
  const auto list = platform::renamed(list_arg, "list");
  // The identity permutation is the input that odorder rearranges, which keeps equal symbols in
  // input order.
  for (int i = 1; i <= nat; ++i) list(i) = i;
  toolbox_maths::odorder(nat, symbols, list);
}

double rmsd(ArrayView<const double> x1, ArrayView<const double> y1, ArrayView<const double> z1,
            ArrayView<const double> x2, ArrayView<const double> y2, ArrayView<const double> z2, int nat1, int nat2) {
  // The warning does not stop the computation: only nat1 atoms are compared, so both sets must
  // hold at least nat1 of them.
  if (nat1 != nat2) {
    platform::write_free(6, "Warning in RMSD: nat1 .ne. nat2");
    platform::write_free(6, "RMSD calculated for nat1 atoms only");
  }
  // Atoms paired by index; the distance is squared again
  double sum = 0.0;
  for (int i = 1; i <= nat1; ++i) {
    // Distance between atom i of the first set and atom i of the second; its square adds to the
    // sum of squared deviations.
    const double d = rijm1m2(x1, y1, z1, x2, y2, z2, i, i);
    sum += d * d;
  }
  return std::sqrt(sum / static_cast<double>(nat1));
}

}  // namespace toolbox_molecules
