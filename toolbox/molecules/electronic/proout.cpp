#include "toolbox/molecules/electronic/proout.hpp"

#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/io.hpp"
#include "platform/stop.hpp"
#include "platform/text.hpp"
#include "platform/units.hpp"
#include "toolbox/molecules/electronic/orbitals.hpp"
#include "toolbox/molecules/electronic/vasp_counts.hpp"
#include "toolbox/text/console.hpp"
#include "toolbox/text/conversions.hpp"
#include "toolbox/text/line_reader.hpp"

namespace toolbox_molecules {

using platform::Array;
using platform::ArrayView;
using toolbox_abc::Fields;
using toolbox_abc::LineReader;

namespace {

constexpr int coefficients_unit = 7;  // "MOs.tmp"
constexpr int augmentation_unit = 8;  // "aMOs.tmp"
constexpr int max_types = 1000;

constexpr std::string_view scratch_layout = "(i8,\" .\",4x,i2,3x,i2,3x,i3,7x,i3,1x,i4,2x,i3,\" . \",a3,2(2x,f13.6))";
constexpr std::string_view coefficients_header =
    "       typion kpoint nions/type nat nMOs typOA   realpart        impart";
constexpr std::string_view augmentation_header = "       typion kpoint nions/type nat nMOs typOA     realpart";

// The numbers of a file read as free-form reads take them: each read starts on a new record and
// takes its blank-separated values from as many records as it needs; the rest of its last record
// is not read, and a read of no value passes over one record.
class FreeReads {
 public:
  explicit FreeReads(LineReader& in) : in_(in) {}
  // Starts a read on the next record; `what` names the values in a failure.
  void start(std::string_view what) {
    what_ = what;
    record_ = in_.need(what);
    fields_ = Fields(record_);
  }
  double real() { return in_.real_field(field(), what_, record_); }
  int integer() { return in_.int_field(field(), what_, record_); }
  std::string_view record() const { return record_; }
  const LineReader& reader() const { return in_; }

 private:
  std::string_view field() {
    for (std::string_view f = fields_.next();; f = fields_.next()) {
      if (!f.empty()) return f;
      record_ = in_.need(what_);
      fields_ = Fields(record_);
    }
  }

  LineReader& in_;
  std::string_view what_, record_;
  Fields fields_{std::string_view()};
};

// One read of `count` values into buf(first .. first + count - 1).
void read_values(FreeReads& reads, ArrayView<double> buf, int first, int count, std::string_view what) {
  if (count > 0) (void)buf(first + count - 1);  // the whole range must lie in the buffer
  reads.start(what);
  for (int k = 0; k < count; ++k) buf(first + k) = reads.real();
}

// What the file describes, as far as the copying steps need it: the counts line, the ion types
// of the last k-point and the checks of the counts against the file's size.
struct ProoutShape {
  int nkpts = 0, nbands = 0, norb = 9;
  int ntypes = 0;
  std::int64_t nall = 0;        // ions over all types
  std::int64_t record_cap = 0;  // no count may ask for this many records
  std::uintmax_t file_bytes = 0;
  Array<int> nionsptype{"nionsptype", max_types};
};

// a * b, or `cap` when it would exceed it (every factor is at least 0).
std::int64_t times(std::int64_t a, std::int64_t b, std::int64_t cap) {
  if (a == 0 || b == 0) return 0;
  if (a > cap / b) return cap;
  return a * b;
}

std::int64_t occupation_records(int nbands) { return nbands / 9 + (nbands % 9 != 0 ? 1 : 0); }

// The title and counts records. Every record holds at least its line end, so no count may ask for
// more records than the file has bytes: a wrong count stops here rather than after a long read or
// a large array.
void read_counts(LineReader& in, std::string_view name, ProoutShape& shape, int& nions) {
  (void)in.need("the title record");
  const VaspCounts counts = read_vasp_counts(in, "the counts line '# of k-points: ...'");
  shape.nkpts = counts.nkpts;
  shape.nbands = counts.nbands;
  nions = counts.nions;
  platform::write_free(6, shape.nkpts, shape.nbands, nions);
  if (shape.norb != 9 && shape.norb != 16)
    platform::runtime_stop("read_proout: norb is " + std::to_string(shape.norb) +
                           "; it must be 9 or 16 orbital slots per ion");
  std::error_code size_error;
  shape.file_bytes = std::filesystem::file_size(name, size_error);
  shape.record_cap = size_error ? INT64_MAX : static_cast<std::int64_t>(shape.file_bytes) + 1;
  if (times(shape.nkpts, 1 + occupation_records(shape.nbands), shape.record_cap) >= shape.record_cap)
    in.fail("the counts line asks for " + std::to_string(shape.nkpts) + " k-points of " +
            std::to_string(shape.nbands) + " bands, more records than the file of " +
            std::to_string(shape.file_bytes) + " bytes holds");
  // Without a k-point the bands are still walked (by band, then k-point): their count too must be
  // one the file can describe.
  if (occupation_records(shape.nbands) >= shape.record_cap)
    in.fail("the counts line asks for " + std::to_string(shape.nbands) + " bands, more than the file of " +
            std::to_string(shape.file_bytes) + " bytes can describe");
}

// The type line of a k-point: the number of types, a number not used, the ions of each type.
void read_types(FreeReads& reads, ProoutShape& shape) {
  const LineReader& in = reads.reader();
  reads.start("the type line (number of types, a number not used, ions of each type)");
  shape.ntypes = reads.integer();
  (void)reads.integer();
  if (shape.ntypes < 0) in.fail("negative number of ion types " + std::to_string(shape.ntypes), reads.record());
  if (shape.ntypes > 0) (void)shape.nionsptype(shape.ntypes);  // more types than the table holds
  shape.nall = 0;
  for (int t = 1; t <= shape.ntypes; ++t) {
    shape.nionsptype(t) = reads.integer();
    if (shape.nionsptype(t) < 0)
      in.fail("negative number of ions " + std::to_string(shape.nionsptype(t)) + " of type " + std::to_string(t),
              reads.record());
    shape.nall += shape.nionsptype(t);
  }
  const std::int64_t cap = shape.record_cap;
  if (shape.nall >= cap)
    in.fail("the type line gives " + std::to_string(shape.nall) + " ions, more than the file of " +
                std::to_string(shape.file_bytes) + " bytes can describe",
            reads.record());
  // The coefficient part holds 2 (4 with f orbitals) records per k-point, ion and band.
  if (times(times(times(shape.nkpts, shape.nall, cap), shape.nbands, cap), shape.norb == 16 ? 4 : 2, cap) >= cap)
    in.fail("the type line gives " + std::to_string(shape.nall) + " ions, which with " +
                std::to_string(shape.nkpts) + " k-points and " + std::to_string(shape.nbands) +
                " bands need more records than the file of " + std::to_string(shape.file_bytes) + " bytes holds",
            reads.record());
}

// Types and occupations, once per k-point; the last k-point's are kept.
void read_types_and_occupations(FreeReads& reads, ProoutShape& shape, ArrayView<double, 2> occmo, int ispin) {
  Array<double> buf("buf", 9);
  for (int j = 1; j <= shape.nkpts; ++j) {
    read_types(reads, shape);
    const int full = shape.nbands / 9;
    const int rest = shape.nbands % 9;
    for (int r = 0; r <= full; ++r) {
      const int count = r < full ? 9 : rest;
      if (count == 0) break;
      read_values(reads, buf, 1, count, "an occupation");
      for (int k = 1; k <= count; ++k) occmo(ispin, 9 * r + k) = buf(k);
    }
  }
  const std::int64_t cap = shape.record_cap;
  if (times(times(times(shape.nkpts, shape.nall, cap), shape.nbands, cap), 16, cap) > INT32_MAX)
    reads.reader().fail(std::to_string(shape.nkpts) + " k-points, " + std::to_string(shape.nall) + " ions and " +
                        std::to_string(shape.nbands) + " bands are more values than the reader numbers");
}

// One scratch line on `unit`, echoed on standard output when verbose.
template <class... V>
void scratch_line(int unit, bool verbose, const V&... values) {
  platform::write_fmt(unit, scratch_layout, values...);
  if (verbose) platform::write_fmt(6, scratch_layout, values...);
}

// The coefficient part, by type, k-point, ion and band: real and imaginary parts by VASP column,
// copied to "MOs.tmp". Gives the number of lines written.
int copy_coefficients(FreeReads& reads, const ProoutShape& shape, bool verbose) {
  Array<double> buf("buf", 32);
  int counter = 0;
  int before = 0;  // ions of the types before t
  for (int t = 1; t <= shape.ntypes && shape.nbands > 0; ++t) {
    for (int j = 1; j <= shape.nkpts; ++j) {
      for (int i = 1; i <= shape.nionsptype(t); ++i) {
        const int n = before + i;
        for (int b = 1; b <= shape.nbands; ++b) {
          read_values(reads, buf, 1, 9, "a projection (real or imaginary part)");
          read_values(reads, buf, 10, 9, "a projection (real or imaginary part)");
          if (shape.norb == 16) {
            read_values(reads, buf, 19, 9, "a projection (real or imaginary part)");
            read_values(reads, buf, 28, 5, "a projection (real or imaginary part)");
          }
          for (int m = 1; m <= shape.norb; ++m) {
            ++counter;
            scratch_line(coefficients_unit, verbose, counter, t, j, i, n, b, m, typeoa(m), buf(2 * m - 1),
                         buf(2 * m));
          }
        }
      }
    }
    before += shape.nionsptype(t);
  }
  return counter;
}

// Where an ion of the whole list (1..N) stands among the types: its type and its index within it.
struct IonPlace {
  int type;
  int within;
};

IonPlace place_of(int n, const ProoutShape& shape) {
  int before = 0;
  for (int t = 1; t <= shape.ntypes; ++t) {
    if (n <= before + shape.nionsptype(t)) return {t, n - before};
    before += shape.nionsptype(t);
  }
  return {shape.ntypes, n - before + shape.nionsptype(shape.ntypes)};  // not reached for n within 1..N
}

// The augmentation values of one band and k-point with f orbitals: the 16 values of every ion in
// turn, 9 to a record, the last record read even when it holds none.
void copy_augmentation_block16(FreeReads& reads, const ProoutShape& shape, ArrayView<double> block, int j, int b,
                               bool verbose, int& counter) {
  const int total = static_cast<int>(16 * shape.nall);
  for (int r = 0; r < total / 9; ++r) read_values(reads, block, 9 * r + 1, 9, "an augmentation value");
  read_values(reads, block, 9 * (total / 9) + 1, total % 9, "an augmentation value");
  for (int v = 0; v < total; ++v) {
    const int n = v / 16 + 1;
    const int m = v % 16 + 1;
    const IonPlace p = place_of(n, shape);
    ++counter;
    scratch_line(augmentation_unit, verbose, counter, p.type, j, p.within, n, b, m, typeoa(m), block(v + 1));
  }
}

// The augmentation part, by band and k-point, copied to "aMOs.tmp". Gives the number of lines
// written.
int copy_augmentation(FreeReads& reads, const ProoutShape& shape, bool verbose) {
  Array<double> buf("buf", 9);
  Array<double> block("block", shape.norb == 16 && shape.nbands > 0 && shape.nall > 0
                                   ? static_cast<int>(16 * shape.nall)
                                   : 1);
  int counter = 0;
  for (int b = 1; b <= shape.nbands; ++b) {
    for (int j = 1; j <= shape.nkpts; ++j) {
      if (shape.norb == 16) {
        copy_augmentation_block16(reads, shape, block, j, b, verbose, counter);
        continue;
      }
      int first_of_type = 0;
      for (int t = 1; t <= shape.ntypes; ++t) {
        for (int i = 1; i <= shape.nionsptype(t); ++i) {
          read_values(reads, buf, 1, 9, "an augmentation value");
          for (int m = 1; m <= 9; ++m) {
            ++counter;
            scratch_line(augmentation_unit, verbose, counter, t, j, i, first_of_type + i, b, m, typeoa(m), buf(m));
          }
        }
        first_of_type += shape.nionsptype(t);
      }
    }
  }
  return counter;
}

// Reads `lines` scratch lines back from `unit` (after its header) and, for those of the last
// k-point, sets (or, with `add`, adds to) cmo(ispin, norb * (n - 1) + oamv(m), b) the first value.
void take_back(int unit, std::string_view what, int lines, bool add, int nkpts, int norb, int ispin,
               ArrayView<double, 3> cmo) {
  platform::rewind_unit(unit);
  LineReader in(unit, what);
  (void)in.need("the header line");
  for (int k = 1; k <= lines; ++k) {
    // "line . type kpoint ion-in-type ion band column . label value [value]"
    const std::string_view record = in.need("a scratch line");
    Fields f(record);
    (void)f.next();
    (void)f.next();
    int fields[6];
    for (int& v : fields) v = in.int_field(f.next(), "an index", record);
    (void)f.next();
    (void)f.next();
    const double value = in.real_field(f.next(), "a value", record);
    const int j = fields[1], n = fields[3], b = fields[4], m = fields[5];
    if (j != nkpts) continue;
    double& c = cmo(ispin, norb * (n - 1) + oamv(m), b);
    c = add ? c + value : value;
  }
}

}  // namespace

void read_proout(std::string_view base, int unit, int ispin, ArrayView<double, 3> cmo_in,
                 ArrayView<double, 2> occmo_in, int /*unused*/, int& nkpts, int& nbands, int& nions, bool verbose,
                 int norb) {
  const auto cmo = platform::renamed(cmo_in, "cmo");
  const auto occmo = platform::renamed(occmo_in, "occmo");

  // File name: base, a point and the spin digit, in 256 columns.
  const std::string digit = toolbox_abc::i2c(1, ispin);
  const std::string fname = platform::fixed(std::string(platform::trim(base)) + "." + digit, 256);
  const std::string_view name = toolbox_abc::open_existing_or_stop(unit, fname);
  platform::write_free(6, "**** Reading PROOUT.", digit);

  LineReader in(unit, "PROOUT");
  FreeReads reads(in);
  ProoutShape shape;
  shape.norb = norb;
  read_counts(in, name, shape, nions);
  nkpts = shape.nkpts;
  nbands = shape.nbands;
  read_types_and_occupations(reads, shape, occmo, ispin);

  platform::open_unit(coefficients_unit, "MOs.tmp", platform::FileStatus::unknown);
  platform::open_unit(augmentation_unit, "aMOs.tmp", platform::FileStatus::unknown);
  platform::write_free(coefficients_unit, coefficients_header);
  if (verbose) platform::write_free(6, coefficients_header);
  (void)copy_coefficients(reads, shape, verbose);
  platform::write_free(6, "... Real and Imaginary part have been read");
  (void)in.need("the record before the augmentation part");

  if (verbose) {
    toolbox_abc::printnc(80, "-");
    platform::write_free(6, "Augmentation part");
    platform::write_free(6, augmentation_header);
  }
  platform::write_free(augmentation_unit, augmentation_header);
  const int lines = copy_augmentation(reads, shape, verbose);
  platform::close_unit(unit);
  platform::write_free(6, "... Augmentation part has been read");

  // Back from the scratch files: real part, then the augmentation added to it. With several
  // k-points the coefficients are those of the last one, whose types and occupations are the ones
  // kept: its real part plus its own augmentation.
  take_back(coefficients_unit, "scratch file", lines, false, nkpts, norb, ispin, cmo);
  take_back(augmentation_unit, "scratch file", lines, true, nkpts, norb, ispin, cmo);
  platform::close_unit(coefficients_unit);
  platform::close_unit(augmentation_unit);
}

}  // namespace toolbox_molecules
