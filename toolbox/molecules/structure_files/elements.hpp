// Element data: the element table by atomic number, the Gaussian shell kinds, and the operations on
// them: the element part of a symbol or a VASP potential name, lookup of an element by its symbol,
// atomic masses, s- and p-block tests.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/array.hpp"
#include "toolbox/molecules/structure_files/element_table.hpp"

namespace parametres_molecules {

// First table index that a lookup by symbol never returns (bohrium, then the pseudo-atoms and
// deuterium).
inline constexpr int fictitious_at = 107;
// Last atomic number with a covalent radius.
inline constexpr int maxatcrsb = 103;

namespace detail {

template <class T, class F>
constexpr std::array<T, element_count> element_column(F field) {
  std::array<T, element_count> column{};
  for (std::size_t i = 0; i < column.size(); ++i) column[i] = field(element_rows[i]);
  return column;
}

inline constexpr auto symbols = element_column<std::string_view>([](const ElementRow& r) { return r.symbol; });
inline constexpr auto masses =
    element_column<double>([](const ElementRow& r) { return static_cast<double>(r.mass); });
inline constexpr auto covalent_radii = element_column<double>([](const ElementRow& r) { return r.covalent; });
inline constexpr auto vdw_radii = element_column<double>([](const ElementRow& r) { return r.vdw; });

}  // namespace detail

// The four columns of the element table, indexed by the atomic number 1..121 (read-only).
inline const platform::ArrayView<const std::string_view> atsymb("atsymb", detail::symbols.data(), element_count);
inline const platform::ArrayView<const double> atwght("atwght", detail::masses.data(), element_count);
inline const platform::ArrayView<const double> covradsb("covradsb", detail::covalent_radii.data(), element_count);
inline const platform::ArrayView<const double> vdwradsb("vdwradsb", detail::vdw_radii.data(), element_count);

// Gaussian shell kinds, by the shell-type code of the basis-set records and the Molden files.
struct ShellRow {
  std::string_view name;  // 2 characters
  int orbitals;           // atomic orbitals of the shell
};

inline constexpr int shell_count = 12;

// clang-format off
inline constexpr std::array<ShellRow, shell_count> shell_rows{{
    {"s ", 1},  //  1
    {"p ", 3},  //  2
    {"d ", 5},  //  3
    {"f ", 7},  //  4
    {"g ", 9},  //  5
    {"  ", 0},  //  6 unused
    {"  ", 0},  //  7 unused
    {"  ", 0},  //  8 unused
    {"  ", 0},  //  9 unused
    {"  ", 0},  // 10 unused
    {"  ", 0},  // 11 unused
    {"sp", 4},  // 12 s and p shells sharing their exponents
}};
// clang-format on

namespace detail {

inline constexpr auto shell_names = [] {
  std::array<std::string_view, shell_count> names{};
  for (std::size_t i = 0; i < names.size(); ++i) names[i] = shell_rows[i].name;
  return names;
}();
inline constexpr auto shell_orbitals = [] {
  std::array<int, shell_count> counts{};
  for (std::size_t i = 0; i < counts.size(); ++i) counts[i] = shell_rows[i].orbitals;
  return counts;
}();

}  // namespace detail

// Shell names and numbers of atomic orbitals, indexed by the shell-type code 1..12 (read-only).
inline const platform::ArrayView<const std::string_view> typao("typao", detail::shell_names.data(), shell_count);
inline const platform::ArrayView<const int> nbao("nbao", detail::shell_orbitals.data(), shell_count);

}  // namespace parametres_molecules

namespace toolbox_molecules {

// The element that a symbol or a VASP potential name stands for, as a text of 4 characters: what
// stands before its first '_' or '/', cut or blank-padded to 4, case kept. "Ru_pv/8ab8b2c1",
// "Ru_pv", "Ru_p" (a name cut to 4 characters) and "Ru" give "Ru  ", "O_s" gives "O   ", "Pr3"
// gives "Pr3 ". Every routine that matches a symbol with an element, a metal or a basis set, and
// every writer of element symbols, takes a symbol through this, so that a structure written with
// potential names gives what the same structure with element symbols gives.
std::string element_symbol(std::string_view symbol);

// Atomic number of the element whose table symbol equals the first two characters of
// element_symbol(symbol) (so that the potential names "C_s", "Fe_sv" and "Pt_pv/5a1e" give carbon,
// iron and platinum), ignoring case; 0 when no element up to seaborgium matches. A one-letter
// symbol must be followed by a blank or end there: "C " and "C" are carbon, "Ca" calcium.
int numatomique1(std::string_view symbol);

// numat(i) = numatomique1(symb(i)) for i = 1..nat; the symbols are texts of 4 characters.
void numatomique(int nat, platform::ArrayView<const std::string> symb, platform::ArrayView<int> numat);

// Atomic masses of atoms 1..nat from their atomic numbers: in g/mol, kg/mol and kg per atom. An
// atomic number outside the table (0 for a symbol the lookup does not know) stops the run naming
// the atom.
void atomicmassgpm(int nat, platform::ArrayView<const int> numat, platform::ArrayView<double> atm);
void atomicmasskgpm(int nat, platform::ArrayView<const int> numat, platform::ArrayView<double> atm);
void atomicmasskg(int nat, platform::ArrayView<const int> numat, platform::ArrayView<double> atm);

// Hydrogen, the alkali and the alkaline-earth metals (helium excluded).
bool sbloc(int z);
// Groups 13 to 18, periods 2 to 7 (helium excluded).
bool pbloc(int z);

}  // namespace toolbox_molecules
