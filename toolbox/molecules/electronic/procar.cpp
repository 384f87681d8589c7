#include "toolbox/molecules/electronic/procar.hpp"

#include <string>

#include "platform/io.hpp"
#include "platform/stop.hpp"
#include "platform/text.hpp"
#include "platform/units.hpp"
#include "toolbox/molecules/electronic/orbitals.hpp"

namespace toolbox_molecules {

using platform::ArrayView;

namespace {

void skip_records(int unit, int n) {
  for (int k = 1; k <= n; ++k) platform::read_free(unit);
}

}  // namespace

void read_procar(std::string_view fname, int unit, ArrayView<double, 3> c2mo_in, ArrayView<double, 2> epsmo_in,
                 ArrayView<double, 2> occmo_in, int kpsel, bool spinpol, int& nkpts, int& nbands, int& nions) {
  const auto c2mo = platform::renamed(c2mo_in, "c2mo");
  const auto epsmo = platform::renamed(epsmo_in, "epsmo");
  const auto occmo = platform::renamed(occmo_in, "occmo");

  const std::string_view name = platform::trim(fname);
  if (!platform::file_exists(name)) {
    platform::write_free(6, fname, " does not exist. EXIT");
    platform::program_stop();
  }
  platform::open_unit(unit, name, platform::FileStatus::old);
  platform::write_free(6, "**** Reading PROCAR");

  std::string first(80, ' ');
  platform::read_free(unit, first);

  std::string label14(14, ' '), label20(20, ' '), label19(19, ' ');
  std::string word4(4, ' '), word1(1, ' '), word6(6, ' '), word1b(1, ' '), word4b(4, ' ');
  int band_number = 0, ion_number = 0;
  double ion_total = 0;
  platform::Array<double> columns("columns", 9);

  for (int s = 1; s <= spin_count(spinpol); ++s) {
    platform::read_fmt(unit, "(a14,i5,a20,i4,a19,i4)", label14, nkpts, label20, nbands, label19, nions);
    for (int j = 1; j <= nkpts; ++j) {
      skip_records(unit, 2);  // blank line and k-point line
      for (int b = 1; b <= nbands; ++b) {
        if (j != kpsel) {
          skip_records(unit, 3 * nions + 6);
          continue;
        }
        skip_records(unit, 1);
        double energy = 0, occupation = 0;
        platform::read_free(unit, word4, band_number, word1, word6, energy, word1b, word4b, occupation);
        epsmo(s, b) = energy;
        occmo(s, b) = occupation;
        skip_records(unit, 2);  // blank line and column heading
        for (int i = 1; i <= nions; ++i) {
          platform::read_free(unit, ion_number, columns, ion_total);
          for (int col = 1; col <= 9; ++col) c2mo(s, b, 9 * (i - 1) + col) = columns(col);
        }
        skip_records(unit, 2 + 2 * nions);  // totals, phase heading and phase lines
      }
    }
  }
  platform::close_unit(unit);
}

}  // namespace toolbox_molecules
