#include "toolbox/molecules/structure_files/elements.hpp"

#include <algorithm>
#include <cstddef>
#include <string>

#include "platform/argument_checks.hpp"
#include "platform/stop.hpp"
#include "platform/text.hpp"
#include "toolbox/text/console.hpp"

namespace toolbox_molecules {

using parametres_molecules::atsymb;
using parametres_molecules::atwght;
using parametres_molecules::element_count;
using parametres_molecules::fictitious_at;
using platform::ArrayView;

std::string element_symbol(std::string_view symbol) {
  const std::size_t end = std::min(symbol.find_first_of("_/"), symbol.size());
  return platform::fixed(platform::substring(symbol, 1, static_cast<std::ptrdiff_t>(end), "symbol"), 4);
}

int numatomique1(std::string_view symbol) {
  // The element's symbol as a text of 2 characters.
  const std::string key = toolbox_abc::upcase(platform::fixed(element_symbol(symbol), 2));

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

namespace {

// The mass (g/mol) of atom i of atomic number z; an atom without an element (0, the lookup's answer
// to a symbol it does not know) stops the run naming it.
double mass_of(int i, int z) {
  if (z < 1 || z > element_count)
    platform::runtime_stop("Atom " + std::to_string(i) + " has no element (atomic number " + std::to_string(z) +
                           "): its element symbol is not one of the element table, so it has no mass");
  return atwght(z);
}

}  // namespace

void atomicmassgpm(int nat, ArrayView<const int> numat, ArrayView<double> atm) {
  for (int i = 1; i <= nat; ++i) atm(i) = mass_of(i, numat(i));
}

void atomicmasskgpm(int nat, ArrayView<const int> numat, ArrayView<double> atm) {
  for (int i = 1; i <= nat; ++i) atm(i) = mass_of(i, numat(i)) * 0.001;
}

void atomicmasskg(int nat, ArrayView<const int> numat, ArrayView<double> atm) {
  for (int i = 1; i <= nat; ++i) atm(i) = mass_of(i, numat(i)) * 0.001 / 6.02214085774e23;
}

bool sbloc(int z) {
  switch (z) {
    // clang-format off
    case 1: case 3: case 4: case 11: case 12: case 19: case 20:
    case 37: case 38: case 55: case 56: case 87: case 88:
      // clang-format on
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
