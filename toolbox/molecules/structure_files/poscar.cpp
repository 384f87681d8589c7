#include "toolbox/molecules/structure_files/poscar.hpp"

#include <cmath>

#include "platform/io.hpp"
#include "platform/stop.hpp"
#include "platform/text.hpp"
#include "toolbox/molecules/structure_files/counts.hpp"
#include "toolbox/text/console.hpp"

namespace toolbox_molecules {

using platform::Array;
using platform::ArrayView;

void read_poscar(int unit, double& a, double& b, double& c, std::string& title, int& nat,
                 ArrayView<std::string> symbat, ArrayView<double> x, ArrayView<double> y,
                 ArrayView<double> z, int& direct) {
  constexpr int max_species = 30;
  Array<std::string> symbdif("symbdif", max_species);
  Array<int> count("count", max_species);
  symbdif.fill(std::string(4, ' '));
  double unused = 0;

  // Title, then the scale line, which is never applied.
  platform::read_fmt(unit, "(a80)", title);
  platform::read_free(unit);

  // Lattice vectors: only the diagonal is kept.
  platform::read_free(unit, a, unused, unused);
  platform::read_free(unit, unused, b, unused);
  platform::read_free(unit, unused, unused, c);

  // Element symbols: the first 80 columns, then up to 30 words of 4 characters.
  std::string line(255, ' ');
  platform::read_fmt(unit, "(a80)", line);
  const platform::IoStatus words = platform::read_free_status(line, symbdif);
  if (words.error()) {
    platform::write_free(6, "Unexpected unkown error");
    platform::program_stop();
  }
  int nspecies = 0;
  while (symbdif(nspecies + 1) != "    ") ++nspecies;  // a 30th symbol has no blank entry after it
  platform::write_fmt(6, "(\"Read symbols: \",20(1x,a4))", symbdif.view().reshaped("symbdif", nspecies));

  // Counts, one per species, refused when negative or beyond an integer's range in sum.
  platform::read_free(unit, count.view().reshaped("count", nspecies));
  counts::checked_total(unit, count.view(), nspecies, "count of species");

  // An optional selective line, then the coordinate mode.
  std::string mode(80, ' ');
  platform::read_free(unit, mode);
  if (mode[0] == 'S' || mode[0] == 's') platform::read_free(unit, mode);
  platform::write_fmt(6, "(\"Direct or Cartesian: \",a)", platform::trim(mode));
  direct = 0;
  if (toolbox_abc::upcase(mode.substr(0, 1)) == "D") direct = 1;

  nat = 0;
  for (int k = 1; k <= nspecies; ++k) {
    for (int i = nat + 1; i <= nat + count(k); ++i) platform::assign(symbat(i), symbdif(k));
    nat += count(k);
  }
  platform::write_fmt(6, "(\"Total number of atoms: \",i6)", nat);

  // Coordinates: the first three numbers of each line.
  for (int i = 1; i <= nat; ++i) platform::read_free(unit, x(i), y(i), z(i));
}

void cell(ArrayView<const double> a1, ArrayView<const double> a2, ArrayView<const double> a3, double& la,
          double& lb, double& lc, double& alpha, double& beta, double& gamma, double& vol) {
  constexpr double pi = 3.141592653589793;
  auto dot = [](ArrayView<const double> u, ArrayView<const double> v) {
    return u(1) * v(1) + u(2) * v(2) + u(3) * v(3);
  };
  la = std::sqrt(dot(a1, a1));
  lb = std::sqrt(dot(a2, a2));
  lc = std::sqrt(dot(a3, a3));
  alpha = std::acos(dot(a2, a3) / (lb * lc)) * 180.0 / pi;
  beta = std::acos(dot(a1, a3) / (la * lc)) * 180.0 / pi;
  gamma = std::acos(dot(a1, a2) / (la * lb)) * 180.0 / pi;
  vol = la * a2(2) * a3(3);
}

}  // namespace toolbox_molecules
