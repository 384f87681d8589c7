#include "toolbox/molecules/structure_files/poscar.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/io.hpp"
#include "platform/text.hpp"
#include "toolbox/molecules/structure_files/fields.hpp"

namespace toolbox_molecules {

using platform::Array;
using platform::ArrayView;

void read_poscar(toolbox_abc::LineReader& in, PoscarHeader& header, ArrayView<std::string> symbat,
                 ArrayView<double> x, ArrayView<double> y, ArrayView<double> z) {
  constexpr int max_species = 30;
  const auto room = static_cast<int>(std::min({symbat.size(), x.size(), y.size(), z.size()}));
  header = read_poscar_header(in, 6, HeaderRoom{max_species, room, "the structure reader"});

  int nat = 0;
  for (std::size_t k = 0; k < header.symbols.size(); ++k) {
    for (int i = nat + 1; i <= nat + header.counts[k]; ++i) platform::assign(symbat(i), header.symbols[k]);
    nat += header.counts[k];
  }
  platform::write_fmt(6, "(\"Total number of atoms: \",i6)", nat);

  // Coordinates: the first three numbers of each line, with a selective line its three flags.
  char flags[3];
  for (int i = 1; i <= nat; ++i) read_atom_line(in, i, nat, x(i), y(i), z(i), header.selective ? &flags : nullptr);
}

void read_poscar(int unit, double& a, double& b, double& c, std::string& title, int& nat,
                 ArrayView<std::string> symbat, ArrayView<double> x, ArrayView<double> y, ArrayView<double> z,
                 int& direct) {
  toolbox_abc::LineReader in(unit, "POSCAR");
  PoscarHeader header;
  read_poscar(in, header, symbat, x, y, z);
  // The title as an (a80) input gives it (a UTF-8 character cut by the 80 columns gives way to
  // blanks): the first 80 columns, blank-padded, into a longer text;
  // their last characters into a shorter one.
  const std::string columns = fields::title(header.title, 80);
  if (title.size() >= 80)
    title = columns + std::string(title.size() - 80, ' ');
  else
    title = columns.substr(80 - title.size());
  a = header.vectors[0][0];
  b = header.vectors[1][1];
  c = header.vectors[2][2];
  nat = header.nat;
  direct = header.direct ? 1 : 0;
}

void cell(ArrayView<const double> a1, ArrayView<const double> a2, ArrayView<const double> a3, double& la, double& lb,
          double& lc, double& alpha, double& beta, double& gamma, double& vol) {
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
