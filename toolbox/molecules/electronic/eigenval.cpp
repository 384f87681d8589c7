/*
 * Reads an EIGENVAL file from its start into the band energies e(spin, band) of its first k-point
 * only. The first record's fourth integer (ISPIN) is checked against spinpol, and header records 2
 * to 5 are skipped. The next record gives nbands. The band records must then follow in order, and
 * each energy is divided by hartree_ev as it is stored. Every malformed record stops through the
 * LineReader's fail and names the file's text.
 */
#include "toolbox/molecules/electronic/eigenval.hpp"

#include <string>

#include "platform/io.hpp"
#include "platform/text.hpp"
#include "platform/units.hpp"
#include "toolbox/text/line_reader.hpp"
#include "toolbox/molecules/electronic/orbitals.hpp"

namespace toolbox_molecules {

using toolbox_abc::Fields;
using toolbox_abc::LineReader;

void read_eigenval(std::string_view feigenval, int unit, bool spinpol, int& nbands,
                   platform::ArrayView<double, 2> e_in) {
  platform::require_min_length(feigenval, 40, "feigenval");
  const auto e = platform::renamed(e_in, "e");
  toolbox_abc::open_existing_or_stop(unit, feigenval);
  platform::write_free(6, "**** Reading EIGENVAL");

  LineReader in(unit, "EIGENVAL");
  // The first record ends with ISPIN, the number of spin components of the calculation.
  std::string_view record = in.need("the first record (ions, ions, history, ISPIN)");
  {
    Fields f(record);
    // The first three integers are read only to check that they are integers.
    for (int k = 1; k <= 3; ++k) (void)in.int_field(f.next(), "an integer", record);
    const int ispin = in.int_field(f.next(), "ISPIN, the fourth integer", record);
    if (ispin != 1 && ispin != 2) in.fail("ISPIN is neither 1 nor 2", record);
    // ISPIN 2 with spinpol false is accepted; only spin_count(spinpol) energies per band are read,
    // and any further fields are left unread.
    if (spinpol && ispin == 1)
      in.fail("two spin components asked for, but the file's ISPIN (fourth integer) is 1", record);
  }
  for (int k = 2; k <= 5; ++k) (void)in.need("the header record " + std::to_string(k));
  record = in.need("the counts record (electrons, k-points, bands)");
  {
    Fields f(record);
    (void)in.int_field(f.next(), "the number of electrons", record);
    (void)in.int_field(f.next(), "the number of k-points", record);
    const int count = in.int_field(f.next(), "the number of bands", record);
    if (count < 0) in.fail("negative number of bands", record);
    nbands = count;
  }
  record = in.need_nonblank("the line of the first k-point");
  {
    Fields f(record);
    // The first k-point's line must hold exactly four fields; blank records before it are skipped
    // by need_nonblank.
    if (f.count_left() != 4) in.fail("expected the first k-point's line of 3 coordinates and a weight", record);
  }

  const int nspin = spin_count(spinpol);
  for (int b = 1; b <= nbands; ++b) {
    record = in.need("the record of band", b);
    Fields f(record);
    // A band number out of sequence stops the run, so the records must be consecutive from 1.
    if (in.int_field(f.next(), "the band number", record) != b)
      in.fail("expected the record of band " + std::to_string(b), record);
    for (int s = 1; s <= nspin; ++s)
      e(s, b) =
          in.real_field(f.next(), s == 1 ? "the band energy" : "the second spin's band energy", record) / hartree_ev;
  }
}

}  // namespace toolbox_molecules
