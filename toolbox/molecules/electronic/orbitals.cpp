/*
 * Checks at compile time that the two orbital-order tables invert each other, and maps a cmo slot
 * to its orbital class.
 */
#include "toolbox/molecules/electronic/orbitals.hpp"

namespace toolbox_molecules {

namespace {

// The two orbital-order tables are inverse permutations of 1..16.
constexpr bool tables_are_inverse() {
  // Each VASP column's slot must lie in 1..16, and slot_to_vasp must send that slot back to the
  // same column.
  for (std::size_t m = 0; m < detail::vasp_to_slot.size(); ++m) {
    const int slot = detail::vasp_to_slot[m];
    if (slot < 1 || slot > vasp_orbital_count) return false;
    if (detail::slot_to_vasp[static_cast<std::size_t>(slot - 1)] != static_cast<int>(m) + 1) return false;
  }
  return true;
}
// Editing vasp_orbital_rows so that two columns share a slot stops the build here.
static_assert(tables_are_inverse(), "oamv and oavm must be inverse permutations");

}  // namespace

// Only upper bounds are tested, so a slot of 0 or below counts as s and any slot above 9,
// including above 16, counts as f.
int slot_class(int slot) {
  if (slot <= 1) return 1;
  if (slot <= 4) return 2;
  if (slot <= 9) return 3;
  return 4;
}

}  // namespace toolbox_molecules
