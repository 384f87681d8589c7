/*
 * Appends to the solute's atom arrays every solvent molecule of the box that keeps clear of the
 * solute atoms present on entry, and reports the new atom count on unit 6. Molecules are tested in
 * box order and appended whole. Solvent molecules are never tested against each other, only
 * against the original solute.
 */
#include "toolbox/molecules/analysis/solvation_merge.hpp"

#include "platform/argument_checks.hpp"
#include "platform/io.hpp"
#include "platform/text.hpp"
#include "platform/text_arrays.hpp"
#include "toolbox/molecules/analysis/distances.hpp"
#include "toolbox/molecules/structure_files/elements.hpp"

namespace toolbox_molecules {

using parametres_molecules::vdwradsb;
using platform::ArrayView;

void solvation(ArrayView<double> x_arg, ArrayView<double> y_arg, ArrayView<double> z_arg, int& nat,
               ArrayView<std::string> tsymbat_arg, ArrayView<int> numat_arg, double tol, int nsolv, int natsolv,
               ArrayView<const double> xsd_arg, ArrayView<const double> ysd_arg, ArrayView<const double> zsd_arg,
               int /*unused*/, ArrayView<const std::string> tsymbatsd_arg, ArrayView<const int> numatsd_arg) {
  const auto x = platform::renamed(x_arg, "x");
  const auto y = platform::renamed(y_arg, "y");
  const auto z = platform::renamed(z_arg, "z");
  const auto tsymbat = platform::renamed(tsymbat_arg, "tsymbat");
  const auto numat = platform::renamed(numat_arg, "numat");
  platform::require_lengths(tsymbat, 4, "tsymbat");
  platform::require_lengths(tsymbatsd_arg, 4, "tsymbatsd");
  // The solvent arrays hold every molecule of the box
  const int nsd = nsolv > 0 && natsolv > 0 ? nsolv * natsolv : 0;
  const auto xsd = platform::leading(xsd_arg, nsd, "xsd");
  const auto ysd = platform::leading(ysd_arg, nsd, "ysd");
  const auto zsd = platform::leading(zsd_arg, nsd, "zsd");
  const auto tsymbatsd = platform::leading(tsymbatsd_arg, nsd, "tsymbatsd");
  const auto numatsd = platform::leading(numatsd_arg, nsd, "numatsd");

  // Only the solute atoms present on entry are tested
  const int nstart = nat;
  for (int k = 1; k <= nsolv; ++k) {
    // Atoms of molecule k are entries first + 1 .. first + natsolv; for example, k = 3 with
    // natsolv = 3 gives first = 6 and atoms 7..9.
    const int first = (k - 1) * natsolv;
    bool clash = false;
    for (int j = first + 1; j <= first + natsolv; ++j)
      for (int i = 1; i <= nstart; ++i) {
        const double d = rijm1m2(x, y, z, xsd, ysd, zsd, i, j);
        const double limit = vdwradsb(numat(i)) / 100.0 + vdwradsb(numatsd(j)) / 100.0 + tol;
        // The test is strict, so a distance equal to the limit is no clash. Scanning goes on after
        // a clash is found.
        if (d < limit) clash = true;
      }
    if (clash) continue;

    // The molecule is kept whole, its atoms in their order
    for (int j = 1; j <= natsolv; ++j) {
      // Entries go after the nat atoms held so far, which includes molecules kept earlier. The
      // arrays need room for natsolv more atoms per kept molecule.
      x(nat + j) = xsd(first + j);
      y(nat + j) = ysd(first + j);
      z(nat + j) = zsd(first + j);
      numat(nat + j) = numatsd(first + j);
      tsymbat(nat + j) = tsymbatsd(first + j);
    }
    nat += natsolv;
  }

  platform::write_fmt(6, "(\"Solvation process is completed\")");
  platform::write_fmt(6, "(\"New number of atoms in the box: \",i5)", nat);
}

}  // namespace toolbox_molecules
