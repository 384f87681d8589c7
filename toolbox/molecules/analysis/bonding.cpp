/*
 * Decides covalent bonds by comparing each pair distance with a threshold built from two tabulated
 * radii. covalent_threshold turns two atomic numbers into that length. ywarningij and ywarning use
 * it to report close pairs that the ybound table leaves unbonded, and topologyg uses it to fill
 * ybound symmetrically. identify_less_coordinated_atoms counts neighbours within a plain cut-off
 * instead, and table_connectivity turns a 0/1 bond matrix into per-atom partner lists.
 */
#include "toolbox/molecules/analysis/bonding.hpp"

#include "platform/array.hpp"
#include "platform/io.hpp"
#include "platform/stop.hpp"
#include "toolbox/molecules/analysis/distances.hpp"
#include "toolbox/molecules/structure_files/elements.hpp"
#include "toolbox/text/timers.hpp"

namespace toolbox_molecules {

using parametres_molecules::covradsb;
using platform::Array;
using platform::ArrayView;

namespace {

// The factor 1.3 as a single-precision constant, widened.
constexpr double bond_factor = static_cast<double>(1.3f);

// Bonding threshold (Angstrom) of two atomic numbers: the radii in pm summed, divided by 100, then
// multiplied by the factor. An atomic number outside the table stops the run naming covradsb.
double covalent_threshold(int zi, int zj) {
  // Worked example: radii 76 and 31 give (107 / 100) * 1.3f, about 1.391 Angstrom; the factor
  // widened from single precision is slightly below 1.3.
  const double ri = covradsb(zi);
  const double rj = covradsb(zj);
  return ((ri + rj) / 100.0) * bond_factor;
}

}  // namespace

bool ywarningij(int bonded, std::string_view si, std::string_view sj, double d) {
  // Returning early skips the element lookups, so a bonded pair with a symbol unknown to the table
  // never stops the run.
  if (bonded != 0) return false;
  const int zi = numatomique1(si);
  const int zj = numatomique1(sj);
  return d < covalent_threshold(zi, zj);
}

bool ywarning(ArrayView<const int, 2> ybound_arg, ArrayView<const std::string> s_arg, ArrayView<const double> xloc,
              ArrayView<const double> yloc, ArrayView<const double> zloc, int nat) {
  if (nat < 1) return false;
  const auto ybound = platform::renamed(ybound_arg, "ybound");
  const auto s = platform::renamed(s_arg, "s");
  bool warned = false;
  // Only the lower triangle i > j is visited and only ybound(i, j) is read; nat = 1 gives no pair
  // and false.
  for (int i = 2; i <= nat; ++i)
    for (int j = 1; j < i; ++j) {
      const double d = rij(xloc, yloc, zloc, i, j);
      const int bonded = ybound(i, j);
      const std::string& si = s(i);
      const std::string& sj = s(j);
      if (!ywarningij(bonded, si, sj, d)) continue;
      // Recomputed only for the message; it is the same threshold ywarningij just compared
      // against.
      const double threshold = covalent_threshold(numatomique1(si), numatomique1(sj));
      platform::write_fmt(6,
                          "(\"  !! (\",a4,1x,i4,\") - (\",a4,1x,i4,\")  : \",f4.2,\"(covalent threshold: \","
                          "f4.2,\")\")",
                          si, i, sj, j, d, threshold);
      // Later pairs are still checked, so every offending pair gets its own line.
      warned = true;
    }
  return warned;
}

void topologyg(ArrayView<int, 2> ybound_arg, ArrayView<const int> natm_arg, ArrayView<const std::string> s_arg,
               ArrayView<const double> xloc, ArrayView<const double> yloc, ArrayView<const double> zloc, int istart,
               int n, bool lsymb, std::int64_t& ticks) {
  std::int64_t t0 = 0, rate = 0, tmax = 0;
  toolbox_time::mtpsi(t0, rate, tmax);

  const auto ybound = platform::renamed(ybound_arg, "ybound");
  const auto natm = platform::renamed(natm_arg, "natm");
  const auto s = platform::renamed(s_arg, "s");
  // Indices are absolute: the block istart+1..istart+n is addressed in the caller's full numbering
  // of ybound, natm, s and the coordinates.
  for (int i = istart + 1; i <= istart + n; ++i)
    for (int j = istart + 1; j < i; ++j) {
      int zi, zj;
      if (lsymb) {
        zi = numatomique1(s(i));
        zj = numatomique1(s(j));
      } else {
        zi = natm(i);
        zj = natm(j);
      }
      const double threshold = covalent_threshold(zi, zj);
      const double d = rij(xloc, yloc, zloc, i, j);
      // Strict test: a pair exactly at the threshold is not bonded. Entries are only ever set to 1
      // here, never cleared.
      if (d < threshold) {
        ybound(i, j) = 1;
        ybound(j, i) = 1;
      }
    }

  // t0 comes from mtpsi at entry, so the ticks of this call alone are added.
  ticks += toolbox_time::mtpsfi() - t0;
}

void identify_less_coordinated_atoms(ArrayView<const double> xloc, ArrayView<const double> yloc,
                                     ArrayView<const double> zloc, int nat, int& nlc, ArrayView<int> tablelc_arg,
                                     int maxc, double rcut) {
  if (nat <= 0) {
    nlc = 0;
    return;
  }
  const auto tablelc = platform::renamed(tablelc_arg, "tablelc");

  // Atoms closer than rcut, the atom itself counted and then taken off
  Array<int> count("ncoord", nat);
  for (int i = 1; i <= nat; ++i)
    for (int j = 1; j <= nat; ++j)
      if (rcut > rij(xloc, yloc, zloc, i, j)) ++count(i);
  for (int i = 1; i <= nat; ++i) --count(i);

  nlc = 0;
  // Ascending i, so tablelc comes out in increasing atom order and needs room for nat entries at
  // worst.
  for (int i = 1; i <= nat; ++i)
    if (count(i) <= maxc) {
      ++nlc;
      tablelc(nlc) = i;
    }
}

void table_connectivity(ArrayView<int, 2> tabc_arg, ArrayView<const int, 2> ytopol_arg, int nat, int maxc) {
  if (nat <= 0) return;
  const auto tabc = platform::renamed(tabc_arg, "tabc");
  const auto ytopol = platform::renamed(ytopol_arg, "ytopol");
  // Example: maxc = 6 puts partners in columns 1..6 and their count in column 7.
  const int ncol = maxc + 1;  // the column of the count
  for (int i = 1; i <= nat; ++i) {
    tabc(i, ncol) = 0;
    for (int j = 1; j <= nat; ++j) {
      if (ytopol(i, j) == 0) continue;
      // Checked before storing, so the (maxc+1)-th partner stops the run rather than writing past
      // column maxc.
      if (tabc(i, ncol) >= maxc) {
        platform::write_free(6, "!!! Error in table_connectivity");
        platform::write_free(6, "The connectivity of atom ", i, " exceeds the", " maximum coordination number (",
                             tabc(i, ncol) + 1, ncol, ")");
        platform::write_free(6, "STOP !!!");
        platform::program_stop();
      }
      // Partners go in increasing j because row i is scanned left to right.
      const int next = tabc(i, ncol) + 1;
      tabc(i, next) = j;
      tabc(i, ncol) = next;
    }
  }
}

}  // namespace toolbox_molecules
