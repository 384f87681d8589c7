#include "toolbox/molecules/electronic/procar.hpp"

#include <array>
#include <string>

#include "platform/io.hpp"
#include "platform/units.hpp"
#include "toolbox/text/line_reader.hpp"
#include "toolbox/molecules/electronic/orbitals.hpp"
#include "toolbox/molecules/electronic/vasp_counts.hpp"

namespace toolbox_molecules {

using toolbox_abc::Fields;
using toolbox_abc::LineReader;
using toolbox_abc::parse_int;
using toolbox_abc::starts_with_word;

using platform::ArrayView;

namespace {

// The orbital columns of an ion record, in the order VASP writes them; the last one is "dx2" in
// older files and "x2-y2" from VASP 5.4.4 on.
constexpr std::array<std::string_view, 9> orbital_columns{"s", "py", "pz", "px", "dxy", "dyz", "dz2", "dxz", "dx2"};
constexpr std::string_view heading_text = "'ion s py pz px dxy dyz dz2 dxz dx2 tot'";
constexpr std::string_view ion_heading_expected = "the ion heading 'ion s py pz px dxy dyz dz2 dxz dx2 tot'";

// What follows the "tot" record of a band: nothing (LORBIT = 11), two records of nine values per
// ion (the phase of the layout before VASP 5.4.4) or one record of nine real and imaginary pairs
// and the charge per ion, closed by a "charge" record (VASP 5.4.4 on).
enum class PhaseBlock { unknown, none, two_records_per_ion, pairs_and_charge };

using Counts = VaspCounts;

struct Targets {
  ArrayView<double, 3> c2mo;
  ArrayView<double, 2> epsmo, occmo;
};

// The value that follows `label` in a band record.
double value_after_label(const LineReader& in, std::string_view record, std::string_view label) {
  const std::size_t at = record.find(label);
  if (at == std::string_view::npos)
    in.fail("expected a band record 'band N # energy E # occ. O', without '" + std::string(label) + "'", record);
  Fields f(record.substr(at + label.size()));
  return in.real_field(f.next(), std::string("the value after '") + std::string(label) + "'", record);
}

void check_ion_heading(const LineReader& in, std::string_view record) {
  Fields f(record);
  if (f.next() != "ion") in.fail("expected the ion heading " + std::string(heading_text), record);
  const int columns = f.count_left();
  if (columns == 17)
    in.fail("this PROCAR has f columns; the reader holds the nine s, p and d columns " + std::string(heading_text),
            record);
  if (columns != 10) in.fail("expected the ion heading " + std::string(heading_text), record);
  for (std::size_t m = 0; m < orbital_columns.size(); ++m) {
    const std::string_view word = f.next();
    if (word != orbital_columns[m] && !(m == 8 && word == "x2-y2"))
      in.fail("expected the ion heading " + std::string(heading_text), record);
  }
  if (f.next() != "tot") in.fail("expected the ion heading " + std::string(heading_text), record);
}

// An ion record or a phase record: the ion number first.
Fields ion_record(const LineReader& in, std::string_view record, int ion, std::string_view what) {
  Fields f(record);
  const std::string_view first = f.next();
  const auto number = parse_int(first);
  if (!number || *number != ion)
    in.fail("expected the " + std::string(what) + " of ion " + std::to_string(ion), record);
  return f;
}

// Passes over the phase block of a band, if there is one, and tells which kind it is.
PhaseBlock pass_phase_block(LineReader& in, int nions) {
  std::string_view record;
  if (!in.next_nonblank(record)) return PhaseBlock::none;
  if (!starts_with_word(record, "ion")) {
    // A non-collinear PROCAR (LNONCOLLINEAR) follows the ion records and the "tot" record of a
    // band with three more such blocks, the magnetisation along x, y and z, each opening with the
    // record of ion 1.
    Fields f(record);
    if (parse_int(f.next()))
      in.fail(
          "this PROCAR is non-collinear (the ion records of a band are followed by their magnetisation along x, "
          "y and z); the reader holds collinear PROCARs only and does not read it",
          record);
    in.back();
    return PhaseBlock::none;
  }
  if (nions == 0) return PhaseBlock::two_records_per_ion;
  record = in.need("the phase record of ion 1");
  Fields f = ion_record(in, record, 1, "phase record");
  const int values = f.count_left();
  if (values == 9) {
    for (int k = 2; k <= 2 * nions; ++k) {
      const int ion = (k + 1) / 2;
      ion_record(in, in.need("a phase record of ion", ion), ion, "phase record");
    }
    return PhaseBlock::two_records_per_ion;
  }
  if (values != 19)
    in.fail("expected a phase record of 9 values, or of 9 real and imaginary pairs and the charge", record);
  for (int ion = 2; ion <= nions; ++ion)
    ion_record(in, in.need("the phase record of ion", ion), ion, "phase record");
  record = in.need("the 'charge' record");
  if (!starts_with_word(record, "charge")) in.fail("expected the 'charge' record after the phase records", record);
  return PhaseBlock::pairs_and_charge;
}

// One band read record by record and checked; stored in spin s when `store`.
void read_band(LineReader& in, const Counts& counts, int s, int b, bool store, const Targets& out,
               PhaseBlock& layout) {
  std::string_view record = in.need_nonblank("the record of band", b);
  {
    Fields f(record);
    if (f.next() != "band") in.fail("expected the record of band " + std::to_string(b) + " ('band ...')", record);
    const auto number = parse_int(f.next());
    if (!number || *number != b) in.fail("expected the record of band " + std::to_string(b), record);
  }
  const double energy = value_after_label(in, record, "# energy");
  const double occupation = value_after_label(in, record, "# occ.");
  if (store) {
    out.epsmo(s, b) = energy;
    out.occmo(s, b) = occupation;
  }

  check_ion_heading(in, in.need_nonblank(ion_heading_expected));
  for (int i = 1; i <= counts.nions; ++i) {
    record = in.need("the record of ion", i);
    Fields f = ion_record(in, record, i, "record");
    std::array<std::string_view, 10> fields;
    for (std::string_view& field : fields) field = f.next();
    if (fields[9].empty() || !f.next().empty())
      in.fail("expected the ion number, 9 orbital values and the total in the record of ion " + std::to_string(i),
              record);
    for (int col = 1; col <= 9; ++col) {
      const double value = in.real_field(fields[static_cast<std::size_t>(col - 1)], "an orbital value", record);
      if (store) out.c2mo(s, b, 9 * (i - 1) + col) = value;
    }
    (void)in.real_field(fields[9], "the ion's total", record);
  }
  if (in.next_nonblank(record) && !starts_with_word(record, "tot")) in.back();

  const PhaseBlock found = pass_phase_block(in, counts.nions);
  if (layout == PhaseBlock::unknown) layout = found;
  if (found != layout)
    in.fail("band " + std::to_string(b) +
            " is not laid out as the first band of the file (its phase block differs)");
}

// Passes over the bands of a k-point that is not stored, up to the next k-point or counts record
// (left to be read) or the end of the file; gives the number of band records met.
int pass_kpoint(LineReader& in) { return in.pass_over('k', '#', 'b'); }

}  // namespace

void read_procar(std::string_view fname, int unit, ArrayView<double, 3> c2mo_in, ArrayView<double, 2> epsmo_in,
                 ArrayView<double, 2> occmo_in, int kpsel, bool spinpol, int& nkpts, int& nbands, int& nions) {
  const Targets out{platform::renamed(c2mo_in, "c2mo"), platform::renamed(epsmo_in, "epsmo"),
                    platform::renamed(occmo_in, "occmo")};

  toolbox_abc::open_existing_or_stop(unit, fname);
  platform::write_free(6, "**** Reading PROCAR");

  LineReader in(unit, "PROCAR");
  (void)in.need("the title record 'PROCAR ...'");

  PhaseBlock layout = PhaseBlock::unknown;
  Counts first_counts;
  for (int s = 1; s <= spin_count(spinpol); ++s) {
    const Counts counts =
        read_vasp_counts(in, s == 1 ? "the counts line '# of k-points: ...'"
                                    : "the counts line of the second spin component (a PROCAR of one spin component "
                                      "read as spin-polarised?)");
    nkpts = counts.nkpts;
    nbands = counts.nbands;
    nions = counts.nions;
    if (s == 1) {
      first_counts = counts;
    } else if (counts.nkpts != first_counts.nkpts || counts.nbands != first_counts.nbands ||
               counts.nions != first_counts.nions) {
      in.fail("the counts of the second spin component differ from those of the first");
    }
    for (int j = 1; j <= counts.nkpts; ++j) {
      const std::string_view record =
          in.need_nonblank("the line of k-point " + std::to_string(j) + " of " + std::to_string(counts.nkpts));
      Fields f(record);
      const auto number = f.next() == "k-point" ? parse_int(f.next()) : std::nullopt;
      if (!number || *number != j)
        in.fail("expected the line of k-point " + std::to_string(j) + " ('k-point " + std::to_string(j) + " : ...')",
                record);
      // The chosen k-point is read and checked record by record; so is the first band of the
      // file, which tells the layout. Other bands are passed over.
      const bool store = j == kpsel;
      int bands = 0;
      if (store) {
        for (int b = 1; b <= counts.nbands; ++b) read_band(in, counts, s, b, true, out, layout);
        bands = counts.nbands;
      } else {
        if (layout == PhaseBlock::unknown && counts.nbands > 0) {
          read_band(in, counts, s, 1, false, out, layout);
          bands = 1;
        }
        bands += pass_kpoint(in);
      }
      if (bands != counts.nbands) {
        in.fail("k-point " + std::to_string(j) + " holds " + std::to_string(bands) +
                " band records where the counts line gives " + std::to_string(counts.nbands));
      }
    }
  }
  platform::close_unit(unit);
}

}  // namespace toolbox_molecules
