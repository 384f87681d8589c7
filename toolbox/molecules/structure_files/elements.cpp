#include "toolbox/molecules/structure_files/elements.hpp"

#include <algorithm>

#include "platform/argument_checks.hpp"
#include "toolbox/text/console.hpp"

namespace toolbox_molecules {

using parametres_molecules::atsymb;
using parametres_molecules::atwght;
using parametres_molecules::element_count;
using parametres_molecules::fictitious_at;
using platform::ArrayView;

int numatomique1(std::string_view symbol) {
  // The symbol as a text of 2 characters: a longer one cut, a shorter one blank-padded.
  std::string key(2, ' ');
  key.replace(0, std::min<std::size_t>(2, symbol.size()), symbol.substr(0, 2));
  key = toolbox_abc::upcase(key);

  int k = 1;
  while (k < element_count && toolbox_abc::upcase(atsymb(k)) != key) ++k;
  // The search stops at the last row when nothing matched; that row, like every row from bohrium
  // on, is never a result.
  return k < fictitious_at ? k : 0;
}

void numatomique(int nat, ArrayView<const std::string> symb, ArrayView<int> numat) {
  platform::require_lengths(symb, 4, "symb");
  for (int i = 1; i <= nat; ++i) numat(i) = numatomique1(symb(i));
}

void atomicmassgpm(int nat, ArrayView<const int> numat, ArrayView<double> atm) {
  for (int i = 1; i <= nat; ++i) atm(i) = atwght(numat(i));
}

void atomicmasskgpm(int nat, ArrayView<const int> numat, ArrayView<double> atm) {
  for (int i = 1; i <= nat; ++i) atm(i) = atwght(numat(i)) * 0.001;
}

void atomicmasskg(int nat, ArrayView<const int> numat, ArrayView<double> atm) {
  for (int i = 1; i <= nat; ++i) atm(i) = atwght(numat(i)) * 0.001 / 6.02214085774e23;
}

bool sbloc(int z) {
  switch (z) {
    case 1: case 3: case 4: case 11: case 12: case 19: case 20:
    case 37: case 38: case 55: case 56: case 87: case 88:
      return true;
    default:
      return false;
  }
}

bool pbloc(int z) {
  return (z >= 5 && z <= 10) || (z >= 13 && z <= 18) || (z >= 31 && z <= 36) || (z >= 49 && z <= 54) ||
         (z >= 81 && z <= 86) || (z >= 113 && z <= 118);
}

}  // namespace toolbox_molecules
