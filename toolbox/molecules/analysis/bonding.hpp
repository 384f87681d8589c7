// Covalent bonding and connectivity.
//
// The bonding rule: atoms of atomic numbers Zi and Zj at distance d are bonded when
//   d < ((covradsb(Zi) + covradsb(Zj)) / 100) * 1.3f
// (radii in pm, the factor 1.3 held in single precision, the comparison strict). An element symbol
// that the lookup does not know stops the run with a bounds failure naming covradsb.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/array.hpp"

namespace toolbox_molecules {

// False when `bonded` is non-zero (the elements are then not looked up); otherwise whether d is
// below the bonding threshold of the elements of the two symbols (first two characters).
bool ywarningij(int bonded, std::string_view si, std::string_view sj, double d);

// For every pair i > j of atoms 1..nat with ybound(i, j) zero that is closer than its bonding
// threshold, one line on unit 6; true when at least one line was written.
bool ywarning(platform::ArrayView<const int, 2> ybound, platform::ArrayView<const std::string> s,
              platform::ArrayView<const double> xloc, platform::ArrayView<const double> yloc,
              platform::ArrayView<const double> zloc, int nat);

// Sets ybound(i, j) = ybound(j, i) = 1 for every bonded pair among atoms istart+1..istart+n; the
// atomic numbers come from the symbols s (lsymb true) or from natm. Nothing else of ybound is
// written. Adds the elapsed clock ticks to `ticks`.
void topologyg(platform::ArrayView<int, 2> ybound, platform::ArrayView<const int> natm,
               platform::ArrayView<const std::string> s, platform::ArrayView<const double> xloc,
               platform::ArrayView<const double> yloc, platform::ArrayView<const double> zloc, int istart, int n,
               bool lsymb, std::int64_t& ticks);

// tablelc(1..nlc) = the atoms of 1..nat, in increasing order, that have at most maxc other atoms
// closer than rcut (strictly).
void identify_less_coordinated_atoms(platform::ArrayView<const double> xloc, platform::ArrayView<const double> yloc,
                                     platform::ArrayView<const double> zloc, int nat, int& nlc,
                                     platform::ArrayView<int> tablelc, int maxc, double rcut);

// Row i of tabc: the bonded partners of atom i (non-zero entries of row i of ytopol) in increasing
// order in columns 1..k, and k in column maxc+1. More than maxc partners: three lines on unit 6
// and a stop of the run (status 0).
void table_connectivity(platform::ArrayView<int, 2> tabc, platform::ArrayView<const int, 2> ytopol, int nat,
                        int maxc);

}  // namespace toolbox_molecules
