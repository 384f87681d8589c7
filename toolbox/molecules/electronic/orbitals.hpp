// Molecular orbitals of a VASP calculation as the electronic-structure readers and writers hold
// them: caller-owned arrays indexed by spin, atomic orbital and MO, and the tables that map the
// orbital order of the VASP files onto the order of those arrays.
//
//   cmo(spin, orbital, MO)   orbital coefficients; orbital = norb * (ion - 1) + slot
//   epsmo(spin, MO)          MO energies (hartree, except where a routine says eV)
//   occmo(spin, MO)          MO occupations
//
// norb is 9 (s, p, d) or 16 (s, p, d, f) slots per ion, in the slot order
//   s, px, py, pz, dz2, dxz, dyz, dx2, dxy, f0, f1, f-1, f2, f-2, f3, f-3.
// Spin 1 is alpha, 2 beta; a logical `spinpol` true means two spin components.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "platform/array.hpp"

namespace toolbox_molecules {

// eV per hartree, the one value used by every electronic-structure routine.
inline constexpr double hartree_ev = 27.2113957;

inline constexpr int vasp_orbital_count = 16;

// One orbital column of the VASP files: its label and the slot of cmo that receives it.
struct VaspOrbitalRow {
  std::string_view label;  // 3 characters
  int slot;
};

// clang-format off
inline constexpr std::array<VaspOrbitalRow, vasp_orbital_count> vasp_orbital_rows{{
    {"s  ",  1},  //  1
    {"py ",  3},  //  2
    {"pz ",  4},  //  3
    {"px ",  2},  //  4
    {"dxy",  9},  //  5
    {"dyz",  7},  //  6
    {"dz2",  5},  //  7
    {"dxz",  6},  //  8
    {"dx2",  8},  //  9
    {"f-3", 16},  // 10
    {"f-2", 14},  // 11
    {"f-1", 12},  // 12
    {"f0 ", 10},  // 13
    {"f1 ", 11},  // 14
    {"f2 ", 13},  // 15
    {"f3 ", 15},  // 16
}};
// clang-format on

namespace detail {

inline constexpr auto vasp_labels = [] {
  std::array<std::string_view, vasp_orbital_count> labels{};
  for (std::size_t m = 0; m < labels.size(); ++m) labels[m] = vasp_orbital_rows[m].label;
  return labels;
}();
inline constexpr auto vasp_to_slot = [] {
  std::array<int, vasp_orbital_count> slots{};
  for (std::size_t m = 0; m < slots.size(); ++m) slots[m] = vasp_orbital_rows[m].slot;
  return slots;
}();
inline constexpr auto slot_to_vasp = [] {
  std::array<int, vasp_orbital_count> columns{};
  for (std::size_t m = 0; m < columns.size(); ++m)
    columns[static_cast<std::size_t>(vasp_orbital_rows[m].slot - 1)] = static_cast<int>(m) + 1;
  return columns;
}();

}  // namespace detail

// By VASP column 1..16: the orbital label, and the slot of cmo that the column goes to.
inline const platform::ArrayView<const std::string_view> typeoa("typeoa", detail::vasp_labels.data(),
                                                                vasp_orbital_count);
inline const platform::ArrayView<const int> oamv("oamv", detail::vasp_to_slot.data(), vasp_orbital_count);
// By slot 1..16: the VASP column of the slot (the inverse of oamv).
inline const platform::ArrayView<const int> oavm("oavm", detail::slot_to_vasp.data(), vasp_orbital_count);

// Number of spin components: 2 for spin-polarised data, else 1.
constexpr int spin_count(bool spinpol) { return spinpol ? 2 : 1; }

// Class of an orbital slot: 1 s (slot 1), 2 p (2 to 4), 3 d (5 to 9), 4 f (10 and above).
int slot_class(int slot);

}  // namespace toolbox_molecules
