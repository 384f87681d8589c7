#include "toolbox/molecules/electronic/eigenval.hpp"

#include <string>

#include "platform/io.hpp"
#include "platform/stop.hpp"
#include "platform/text.hpp"
#include "platform/units.hpp"
#include "toolbox/molecules/electronic/orbitals.hpp"

namespace toolbox_molecules {

void read_eigenval(std::string_view feigenval, int unit, bool spinpol, int& nbands,
                   platform::ArrayView<double, 2> e_in) {
  platform::require_min_length(feigenval, 40, "feigenval");
  const auto e = platform::renamed(e_in, "e");
  const std::string_view name40 = feigenval.substr(0, 40);
  const std::string_view name = platform::trim(name40);
  if (!platform::file_exists(name)) {
    platform::write_free(6, name40, " does not exist. EXIT");
    platform::program_stop();
  }
  platform::open_unit(unit, name, platform::FileStatus::old);
  platform::write_free(6, "**** Reading EIGENVAL");

  for (int k = 1; k <= 5; ++k) platform::read_free(unit);
  int electrons = 0, kpoints = 0;
  platform::read_free(unit, electrons, kpoints, nbands);
  for (int k = 1; k <= 2; ++k) platform::read_free(unit);  // blank line and k-point line

  std::string word4(4, ' ');
  for (int b = 1; b <= nbands; ++b) {
    if (spinpol) {
      platform::read_free(unit, word4, e(1, b), e(2, b));
      e(1, b) /= hartree_ev;
      e(2, b) /= hartree_ev;
    } else {
      platform::read_free(unit, word4, e(1, b));
      e(1, b) /= hartree_ev;
    }
  }
}

}  // namespace toolbox_molecules
