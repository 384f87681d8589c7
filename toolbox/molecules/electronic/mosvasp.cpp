/*
 * Writes the MO exchange file, reads it back, and reshapes and summarises the coefficient arrays
 * cmo(spin, orbital, MO). rw_mosvasp opens the file and passes it either to write_mos, or to
 * read_header and then read_mos. The reader expects the records in the writer's order: a header,
 * then for each MO a heading, an energy record, an occupation record and nions * norb coefficient
 * lines. Each record is split at its blanks through LineReader, so a field the writer widened for
 * a large value still reads back. faddmosvasp and sortmosvasp rearrange cmo in place, and
 * spdf_charmovasp and spdf_charmosvasp sum and print the s/p/d/f weight of each MO.
 */
#include "toolbox/molecules/electronic/mosvasp.hpp"

#include <initializer_list>
#include <string>

#include "platform/io.hpp"
#include "platform/stop.hpp"
#include "platform/text.hpp"
#include "platform/units.hpp"
#include "toolbox/text/line_reader.hpp"
#include "toolbox/molecules/electronic/orbitals.hpp"
#include "toolbox/molecules/structure_files/fields.hpp"

namespace toolbox_molecules {

using toolbox_abc::after_blanks;
using toolbox_abc::Fields;
using toolbox_abc::LineReader;

using platform::Array;
using platform::ArrayView;

namespace {

// rw_mosvasp opens this name with unknown status, so every mode, writing or reading, works on this
// one file.
constexpr std::string_view file_name = "MOsVASP.dat";

// The records are blank-separated fields of fixed widths: "(i3,2x,a3,2(3x,f13.6),2(3x,f6.2))" for
// a coefficient line, f13.6 for the energies, f8.6 for the occupations, i4 for the counts. A value
// too wide for its field gets a field just wide enough for it (the blanks before it stay), so the
// file always reads back; the reader takes the fields by the blanks between them.
void write_header(int unit, int nbands, int nions, bool spinpol) {
  // L1 writes the flag as T or F, so the record splits into exactly the seven blank-separated
  // fields that read_header checks, e.g. Spin, Polarized:, T, Nbands:, 12, Nions:, 7.
  platform::write_fmt(unit,
                      "(\"Spin Polarized: \",L1,\"  Nbands: \"," + fields::integer(nbands, 4) + ",\"  Nions: \"," +
                          fields::integer(nions, 4) + ")",
                      spinpol, nbands, nions);
}

// "(<lead>,f(a),<gap>,f(b),...)": the values of one record, each in its field of width w and d
// decimals, widened where it does not fit.
std::string values_layout(std::string_view lead, std::string_view gap, std::initializer_list<double> values, int w,
                          int d) {
  std::string layout = "(" + std::string(lead);
  // The gap goes only between values, so {ea, eb} with lead 11x and gap 3x gives
  // "(11x,f13.6,3x,f13.6)", and a single value gives "(11x,f13.6)".
  bool first = true;
  for (double v : values) {
    if (!first) layout += "," + std::string(gap);
    layout += "," + fields::real(v, w, d);
    first = false;
  }
  return layout + ")";
}

void write_coefficients(int unit, int ion, std::string_view label, double a) {
  // The percentage is 100 a², e.g. a = 0.1 gives 1.0; read_mos reads this field and discards it.
  const double pa = 100.0 * a * a;
  platform::write_fmt(unit,
                      "(" + fields::integer(ion, 3) + ",2x,a3,3x," + fields::real(a, 13, 6) + ",3x," +
                          fields::real(pa, 13, 6) + ")",
                      ion, label, a, pa);
}

void write_coefficients(int unit, int ion, std::string_view label, double a, double b) {
  // With two spin components the record holds 6 fields (ion, label, a, b, pa, pb), which is the 2
  // + 2 * s count that read_mos requires.
  const double pa = 100.0 * a * a, pb = 100.0 * b * b;
  platform::write_fmt(unit,
                      "(" + fields::integer(ion, 3) + ",2x,a3,3x," + fields::real(a, 13, 6) + ",3x," +
                          fields::real(b, 13, 6) + ",3x," + fields::real(pa, 6, 2) + ",3x," +
                          fields::real(pb, 6, 2) + ")",
                      ion, label, a, b, pa, pb);
}

void write_mos(int unit, ArrayView<const double, 3> cmo, ArrayView<const double, 2> occmo,
               ArrayView<const double, 2> epsmo, int nbands, int nions, bool spinpol, int norb) {
  write_header(unit, nbands, nions, spinpol);
  for (int m = 1; m <= nbands; ++m) {
    platform::write_fmt(unit, "(\"**************************************** MO \"," + fields::integer(m, 4) + ")", m);
    if (spinpol) {
      const double ea = hartree_ev * epsmo(1, m), eb = hartree_ev * epsmo(2, m);
      platform::write_fmt(unit, values_layout("11x", "3x", {ea, eb}, 13, 6), ea, eb);
      platform::write_fmt(unit, values_layout("16x", "8x", {occmo(1, m), occmo(2, m)}, 8, 6), occmo(1, m),
                          occmo(2, m));
    } else {
      // One spin component holds both electrons of an orbital: the file gets twice the occupation.
      const double e = hartree_ev * epsmo(1, m), occupation = 2.0 * occmo(1, m);
      platform::write_fmt(unit, values_layout("11x", "3x", {e}, 13, 6), e);
      platform::write_fmt(unit, values_layout("16x", "8x", {occupation}, 8, 6), occupation);
    }
    for (int i = 1; i <= nions; ++i) {
      for (int k = 1; k <= norb; ++k) {
        // Coefficient index for ion i and slot k, e.g. norb 9, ion 2, slot 3 gives c = 12; the
        // label is that of the VASP column which oavm assigns to slot k.
        const int c = norb * (i - 1) + k;
        const std::string_view label = typeoa(oavm(k));
        if (spinpol)
          write_coefficients(unit, i, label, cmo(1, c, m), cmo(2, c, m));
        else
          write_coefficients(unit, i, label, cmo(1, c, m));
      }
    }
  }
}

// The next record split into its fields, of which there must be `count`. What was expected is
// "<expected>", or "<expected> <mo>" for a record of MO `mo` (mo > 0): the text is built only for
// a failure, as these records are read by the million.
Fields record_of(LineReader& in, std::string_view expected, int mo, int count, std::string_view& record) {
  // The two-argument form lets LineReader build the MO number into its message only when it has to
  // report a failure.
  record = mo > 0 ? in.need(expected, mo) : in.need(expected);
  Fields f(record);
  if (f.count_left() != count)
    in.fail("expected " + std::string(expected) + (mo > 0 ? " " + std::to_string(mo) : std::string()) + " (" +
                std::to_string(count) + " fields), found " + std::to_string(f.count_left()) + " fields in",
            record);
  return f;
}

// "Spin Polarized: T  Nbands:   12  Nions:    7"
void read_header(LineReader& in, bool& spinpol, int& nbands, int& nions) {
  std::string_view record;
  Fields f = record_of(in, "the header \"Spin Polarized: <T|F>  Nbands: <n>  Nions: <n>\"", 0, 7, record);
  const std::string_view spin = f.next(), polarized = f.next(), flag = f.next(), bands_label = f.next(),
                         bands = f.next(), ions_label = f.next(), ions = f.next();
  if (spin != "Spin" || polarized != "Polarized:" || bands_label != "Nbands:" || ions_label != "Nions:")
    in.fail("expected the header \"Spin Polarized: <T|F>  Nbands: <n>  Nions: <n>\"", record);
  // A logical field: an optional point, then T or F; the rest of the field is not read.
  const std::string_view letter = flag.substr(flag.front() == '.' && flag.size() > 1 ? 1 : 0, 1);
  if (letter == "T" || letter == "t")
    spinpol = true;
  else if (letter == "F" || letter == "f")
    spinpol = false;
  else
    in.fail("expected the spin flag T or F, found '" + std::string(flag) + "' in", record);
  nbands = in.int_field(bands, "the number of bands", record);
  nions = in.int_field(ions, "the number of ions", record);
  // The counts are checked after both are read, so a header is accepted only if both counts are
  // zero or more.
  if (nbands < 0 || nions < 0)
    in.fail("negative count of bands or ions in the header: Nbands " + std::to_string(nbands) + ", Nions " +
            std::to_string(nions));
}

void read_mos(LineReader& in, ArrayView<double, 3> cmo, ArrayView<double, 2> occmo, ArrayView<double, 2> epsmo,
              int nbands, int nions, bool spinpol, ArrayView<int> nocc, int norb) {
  // s is the number of energy, occupation and coefficient fields per record: 1 or 2.
  const int s = spin_count(spinpol);
  std::string_view record;
  for (int m = 1; m <= nbands; ++m) {
    // "**************************************** MO    1": the number is not used.
    record = in.need("the heading of MO", m);
    // The heading only has to start, after its blanks, with '*' and to contain " MO"; the MO
    // number written after it is not compared with m.
    if (after_blanks(record).substr(0, 1) != "*" || record.find(" MO") == std::string_view::npos)
      in.fail("expected the heading of MO " + std::to_string(m), record);

    Fields energies = record_of(in, "the energy record of MO", m, s, record);
    for (int k = 1; k <= s; ++k) epsmo(k, m) = in.real_field(energies.next(), "an energy", record);
    Fields occupations = record_of(in, "the occupation record of MO", m, s, record);
    for (int k = 1; k <= s; ++k) occmo(k, m) = in.real_field(occupations.next(), "an occupation", record);
    // Counts the MOs whose occupation as read is above 0.05; without spin polarisation the file
    // holds doubled occupations, and occmo keeps those doubled values.
    if (occmo(1, m) > 0.05) ++nocc(1);
    if (spinpol && occmo(2, m) > 0.05) ++nocc(2);

    // "  1  s          0.012346       -0.012346     0.02     0.02": ion, label, coefficients,
    // percentages (the ion, the label and the percentages are not used).
    for (int i = 1; i <= nions; ++i) {
      for (int k = 1; k <= norb; ++k) {
        const int c = norb * (i - 1) + k;
        // Without spin polarisation a record has 4 fields (ion, label, coefficient, percentage),
        // so a file written with two spin components is rejected here.
        Fields f = record_of(in, "a coefficient line of MO", m, 2 + 2 * s, record);
        (void)in.int_field(f.next(), "the ion number", record);
        // The label is skipped; the slot comes from the line's position, so norb must match the
        // writer's or the coefficients land in the wrong slots.
        f.next();
        for (int q = 1; q <= s; ++q) cmo(q, c, m) = in.real_field(f.next(), "a coefficient", record);
        for (int q = 1; q <= s; ++q) (void)in.real_field(f.next(), "a percentage", record);
      }
    }
  }
  // Integer division truncates: 7 counted MOs give nocc(1) = 3.
  if (!spinpol) nocc(1) = nocc(1) / 2;
}

}  // namespace

void rw_mosvasp(int unit, std::string_view rw, ArrayView<double, 3> cmo_in, ArrayView<double, 2> occmo_in,
                ArrayView<double, 2> epsmo_in, int& nbands, int& nions, bool& spinpol, ArrayView<int> nocc_in,
                int norb) {
  platform::require_min_length(rw, 2, "rw");
  const auto cmo = platform::renamed(cmo_in, "cmo");
  const auto occmo = platform::renamed(occmo_in, "occmo");
  const auto epsmo = platform::renamed(epsmo_in, "epsmo");
  const auto nocc = platform::renamed(nocc_in, "nocc");
  // Only the first two characters select the mode, so "R2xyz" acts as "R2".
  const std::string_view mode = rw.substr(0, 2);

  // The file is opened before the mode is checked, so an unknown mode still opens and closes it.
  platform::open_unit(unit, file_name, platform::FileStatus::unknown);
  if (mode == "WW") {
    write_mos(unit, cmo, occmo, epsmo, nbands, nions, spinpol, norb);
  } else if (mode == "R1" || mode == "R2") {
    LineReader in(unit, "MOsVASP");
    read_header(in, spinpol, nbands, nions);
    if (mode == "R2") {
      // read_mos only increments nocc, so the counts start from zero here; "R1" leaves nocc as
      // given.
      nocc(1) = 0;
      nocc(2) = 0;
      read_mos(in, cmo, occmo, epsmo, nbands, nions, spinpol, nocc, norb);
    }
  }
  platform::close_unit(unit);
}

void faddmosvasp(ArrayView<double, 3> cmo_in, int nmo, int nions) {
  const auto cmo = platform::renamed(cmo_in, "cmo");
  for (int s = 1; s <= 2; ++s) {
    for (int m = 1; m <= nmo; ++m) {
      for (int i = nions; i >= 1; --i) {
        // Ions go from last to first and slots downward because the target 16(i-1)+k is never
        // below the source 9(i-1)+k; e.g. ion 2 slot 1 moves from 10 to 17 before ion 1 is
        // touched. Both spin components are processed whatever the data, so cmo needs an extent of
        // 2 in its first index.
        for (int k = 9; k >= 1; --k) cmo(s, 16 * (i - 1) + k, m) = cmo(s, 9 * (i - 1) + k, m);
        for (int k = 16; k >= 10; --k) cmo(s, 16 * (i - 1) + k, m) = 0.0;
      }
    }
  }
}

void sortmosvasp(ArrayView<double, 3> cmo_in, ArrayView<const int> ndexs_in, int nions, int nmo, bool spinpol,
                 int norb) {
  const auto cmo = platform::renamed(cmo_in, "cmo");
  const auto ndexs = platform::renamed(ndexs_in, "ndexs");
  const int size = nions * norb;
  // A negative size gives an empty work array, and the loops below then do nothing.
  Array<double> ctmp("ctmp", size > 0 ? size : 0);
  for (int s = 1; s <= spin_count(spinpol); ++s) {
    for (int m = 1; m <= nmo; ++m) {
      for (int p = 1; p <= size; ++p) {
        const int q = (p - 1) / norb + 1;
        const int o = (p - 1) % norb;
        // p is split into ion q and 0-based slot o, e.g. norb 9, p = 11 gives q = 2, o = 1; with
        // ndexs(2) = 1 the value goes to position 2. ndexs must be a permutation of 1..nions for
        // every position to be filled.
        ctmp(norb * (ndexs(q) - 1) + o + 1) = cmo(s, p, m);
      }
      // The copy back waits until the whole MO is permuted, because permuting in place would
      // overwrite blocks not yet moved.
      for (int p = 1; p <= size; ++p) cmo(s, p, m) = ctmp(p);
    }
  }
}

void spdf_charmovasp(int ispin, int imo, ArrayView<const double, 3> cmo_in, ArrayView<const double, 2> /*epsmo*/,
                     ArrayView<const double, 2> /*occmo*/, int nions, int /*nmo*/, ArrayView<double> spdf_in,
                     int norb) {
  const auto cmo = platform::renamed(cmo_in, "cmo");
  const auto spdf = platform::renamed(spdf_in, "spdf");
  double sums[4] = {0.0, 0.0, 0.0, 0.0};
  for (int j = 1; j <= nions * norb; ++j) {
    const double c = cmo(ispin, j, imo);
    // The slot repeats every norb entries, e.g. norb 9, j = 14 gives slot 5, which is a d slot;
    // with norb 9 the f sum stays 0.
    sums[slot_class((j - 1) % norb + 1) - 1] += c * c;
  }
  for (int k = 1; k <= 4; ++k) spdf(k) = 100.0 * sums[k - 1];
}

void spdf_charmosvasp(int ispin, ArrayView<const double, 3> cmo_in, ArrayView<const double, 2> epsmo_in,
                      ArrayView<const double, 2> occmo_in, int nions, int nmo, int norb, double efactor) {
  const auto cmo = platform::renamed(cmo_in, "cmo");
  const auto epsmo = platform::renamed(epsmo_in, "epsmo");
  const auto occmo = platform::renamed(occmo_in, "occmo");
  // Headings are printed only for ispin 1 or 2; the MO lines follow for any ispin.
  if (ispin == 1 || ispin == 2) {
    platform::write_free(6, ispin == 1 ? "Alpha MOs" : "Beta MOs");
    platform::write_free(6, " MO[occ]       e        s     p     d     f");
  }
  Array<double> spdf("spdf", 4);
  for (int m = 1; m <= nmo; ++m) {
    spdf_charmovasp(ispin, m, cmo, epsmo, occmo, nions, nmo, spdf, norb);
    const double occupation = occmo(ispin, m);
    const double energy = efactor * epsmo(ispin, m);
    // "(i4,"[",f3.1,"]",3x,f7.2,4x,4(f4.0,2x))", each field widened for a value too wide for it.
    std::string layout = "(" + fields::integer(m, 4) + ",\"[\"," + fields::real(occupation, 3, 1) + ",\"]\",3x," +
                         fields::real(energy, 7, 2) + ",4x";
    // Each s, p, d and f percentage gets an f4.0 field, widened where the value does not fit.
    for (int k = 1; k <= 4; ++k) layout += "," + fields::real(spdf(k), 4, 0) + ",2x";
    platform::write_fmt(6, layout + ")", m, occupation, energy, spdf);
  }
}

}  // namespace toolbox_molecules
