#include "toolbox/molecules/electronic/proout.hpp"

#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/argument_checks.hpp"
#include "platform/io.hpp"
#include "platform/stop.hpp"
#include "platform/text.hpp"
#include "platform/units.hpp"
#include "toolbox/molecules/electronic/orbitals.hpp"
#include "toolbox/text/console.hpp"
#include "toolbox/text/conversions.hpp"

namespace toolbox_molecules {

using platform::Array;
using platform::ArrayView;

namespace {

constexpr int coefficients_unit = 7;   // "MOs.tmp"
constexpr int augmentation_unit = 8;   // "aMOs.tmp"
constexpr int max_types = 1000;

constexpr std::string_view scratch_layout =
    "(i8,\" .\",4x,i2,3x,i2,3x,i3,7x,i3,1x,i4,2x,i3,\" . \",a3,2(2x,f13.6))";
constexpr std::string_view coefficients_header =
    "       typion kpoint nions/type nat nMOs typOA   realpart        impart";
constexpr std::string_view augmentation_header =
    "       typion kpoint nions/type nat nMOs typOA     realpart";

// Reads one free-form record of `count` values into buf(first .. first + count - 1).
void read_values(int unit, ArrayView<double> buf, int first, int count) {
  if (count > 0) (void)buf(first + count - 1);  // the whole range must lie in the buffer
  platform::read_free(unit, ArrayView<double>("buf", count > 0 ? &buf(first) : buf.data(), count));
}

// Where an ion of the whole list (1..N) stands among the types: its type and its index within it.
struct IonPlace {
  int type;
  int within;
};

IonPlace place_of(int n, int ntypes, ArrayView<const int> nionsptype) {
  int before = 0;
  for (int t = 1; t <= ntypes; ++t) {
    if (n <= before + nionsptype(t)) return {t, n - before};
    before += nionsptype(t);
  }
  return {ntypes, n - before + nionsptype(ntypes)};  // not reached for n within 1..N
}

// A count of the file that cannot be right stops the run, naming the file and its line.
[[noreturn]] void count_stop(std::string_view file, int line, const std::string& problem) {
  platform::runtime_stop("PROOUT file '" + std::string(file) + "', line " + std::to_string(line) + ": " + problem);
}

// a * b, or `cap` when it would exceed it (every factor is at least 0).
std::int64_t times(std::int64_t a, std::int64_t b, std::int64_t cap) {
  if (a == 0 || b == 0) return 0;
  if (a > cap / b) return cap;
  return a * b;
}

// One scratch line on `unit`, echoed on standard output when verbose.
template <class... V>
void scratch_line(int unit, bool verbose, const V&... values) {
  platform::write_fmt(unit, scratch_layout, values...);
  if (verbose) platform::write_fmt(6, scratch_layout, values...);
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
  const std::string_view name = platform::trim(fname);
  if (!platform::file_exists(name)) {
    platform::write_free(6, fname, " does not exist. EXIT");
    platform::program_stop();
  }
  platform::open_unit(unit, name, platform::FileStatus::old);
  platform::write_free(6, "**** Reading PROOUT.", digit);

  std::string first(80, ' ');
  platform::read_free(unit, first);
  std::string label14(14, ' '), label20(20, ' '), label19(19, ' ');
  platform::read_fmt(unit, "(a14,i5,a20,i4,a19,i4)", label14, nkpts, label20, nbands, label19, nions);
  platform::write_free(6, nkpts, nbands, nions);
  if (norb != 9 && norb != 16)
    platform::runtime_stop("read_proout: norb is " + std::to_string(norb) + "; it must be 9 or 16 orbital slots per ion");
  if (nkpts < 0 || nbands < 0 || nions < 0) count_stop(name, 2, "negative count in the counts line");

  // Every record holds at least its line end, so no count may ask for more records than the file
  // has bytes: a wrong count stops here rather than after a long read or a large array.
  std::error_code size_error;
  const auto file_bytes = std::filesystem::file_size(name, size_error);
  const std::int64_t cap = size_error ? INT64_MAX : static_cast<std::int64_t>(file_bytes) + 1;
  const std::int64_t occupation_records = nbands / 9 + (nbands % 9 != 0 ? 1 : 0);
  if (times(nkpts, 1 + occupation_records, cap) >= cap)
    count_stop(name, 2,
               "the counts line asks for " + std::to_string(nkpts) + " k-points of " + std::to_string(nbands) +
                   " bands, more records than the file of " + std::to_string(file_bytes) + " bytes holds");

  // Types and occupations, once per k-point; the last k-point's are kept.
  Array<int> nionsptype_store("nionsptype", max_types);
  const ArrayView<int> nionsptype = nionsptype_store;
  Array<double> buf("buf", 32);
  int ntypes = 0;
  std::int64_t nall = 0;
  for (int j = 1; j <= nkpts; ++j) {
    const int type_line = 3 + static_cast<int>((j - 1) * (1 + occupation_records));
    int ignored = 0;
    platform::read_free(unit, ntypes, ignored);
    platform::backspace_unit(unit);
    if (ntypes < 0) count_stop(name, type_line, "negative number of ion types " + std::to_string(ntypes));
    platform::read_free(unit, ntypes, ignored, platform::leading(nionsptype, ntypes, "nionsptype"));
    nall = 0;
    for (int t = 1; t <= ntypes; ++t) {
      if (nionsptype(t) < 0)
        count_stop(name, type_line, "negative number of ions " + std::to_string(nionsptype(t)) + " of type " +
                                        std::to_string(t));
      nall += nionsptype(t);
    }
    if (nall >= cap)
      count_stop(name, type_line,
                 "the type line gives " + std::to_string(nall) + " ions, more than the file of " +
                     std::to_string(file_bytes) + " bytes can describe");
    // The coefficient part holds 2 (4 with f orbitals) records per k-point, ion and band.
    if (times(times(times(nkpts, nall, cap), nbands, cap), norb == 16 ? 4 : 2, cap) >= cap)
      count_stop(name, type_line,
                 "the type line gives " + std::to_string(nall) + " ions, which with " + std::to_string(nkpts) +
                     " k-points and " + std::to_string(nbands) + " bands need more records than the file of " +
                     std::to_string(file_bytes) + " bytes holds");
    const int full = nbands / 9;
    const int rest = nbands % 9;
    for (int r = 0; r <= full; ++r) {
      const int count = r < full ? 9 : rest;
      if (count == 0) break;
      read_values(unit, buf, 1, count);
      for (int k = 1; k <= count; ++k) occmo(ispin, 9 * r + k) = buf(k);
    }
  }

  if (times(times(times(nkpts, nall, cap), nbands, cap), 16, cap) > INT32_MAX)
    platform::runtime_stop("PROOUT file '" + std::string(name) + "': " + std::to_string(nkpts) + " k-points, " +
                           std::to_string(nall) + " ions and " + std::to_string(nbands) +
                           " bands are more values than the reader numbers");

  platform::open_unit(coefficients_unit, "MOs.tmp", platform::FileStatus::unknown);
  platform::open_unit(augmentation_unit, "aMOs.tmp", platform::FileStatus::unknown);
  platform::write_free(coefficients_unit, coefficients_header);
  if (verbose) platform::write_free(6, coefficients_header);

  // Coefficient part: type, k-point, ion, band; real and imaginary parts by VASP column.
  int counter = 0;
  int before = 0;  // ions of the types before t
  for (int t = 1; t <= ntypes && nbands > 0; ++t) {
    for (int j = 1; j <= nkpts; ++j) {
      for (int i = 1; i <= nionsptype(t); ++i) {
        const int n = before + i;
        for (int b = 1; b <= nbands; ++b) {
          read_values(unit, buf, 1, 9);
          read_values(unit, buf, 10, 9);
          if (norb == 16) {
            read_values(unit, buf, 19, 9);
            read_values(unit, buf, 28, 5);
          }
          for (int m = 1; m <= norb; ++m) {
            ++counter;
            scratch_line(coefficients_unit, verbose, counter, t, j, i, n, b, m, typeoa(m), buf(2 * m - 1),
                         buf(2 * m));
          }
        }
      }
    }
    before += nionsptype(t);
  }
  platform::write_free(6, "... Real and Imaginary part have been read");
  platform::read_free(unit);

  if (verbose) {
    toolbox_abc::printnc(80, "-");
    platform::write_free(6, "Augmentation part");
    platform::write_free(6, augmentation_header);
  }
  platform::write_free(augmentation_unit, augmentation_header);

  // Augmentation part: band, k-point, then the ions.
  counter = 0;
  Array<double> block("block", norb == 16 && nbands > 0 && nall > 0 ? static_cast<int>(16 * nall) : 1);
  for (int b = 1; b <= nbands; ++b) {
    for (int j = 1; j <= nkpts; ++j) {
      if (norb == 16) {
        const int total = static_cast<int>(16 * nall);
        for (int r = 0; r < total / 9; ++r) read_values(unit, block, 9 * r + 1, 9);
        read_values(unit, block, 9 * (total / 9) + 1, total % 9);  // read even when empty
        for (int v = 0; v < total; ++v) {
          const int n = v / 16 + 1;
          const int m = v % 16 + 1;
          const IonPlace p = place_of(n, ntypes, nionsptype);
          ++counter;
          scratch_line(augmentation_unit, verbose, counter, p.type, j, p.within, n, b, m, typeoa(m), block(v + 1));
        }
      } else {
        int first_of_type = 0;
        for (int t = 1; t <= ntypes; ++t) {
          for (int i = 1; i <= nionsptype(t); ++i) {
            read_values(unit, buf, 1, 9);
            for (int m = 1; m <= 9; ++m) {
              ++counter;
              scratch_line(augmentation_unit, verbose, counter, t, j, i, first_of_type + i, b, m, typeoa(m),
                           buf(m));
            }
          }
          first_of_type += nionsptype(t);
        }
      }
    }
  }
  platform::close_unit(unit);
  platform::write_free(6, "... Augmentation part has been read");

  // Back from the scratch files: real part, then the augmentation added to it. With several
  // k-points the coefficients are those of the last one, whose types and occupations are the ones
  // kept: its real part plus its own augmentation.
  int line = 0, t = 0, j = 0, i = 0, n = 0, b = 0, m = 0;
  std::string dot1(1, ' '), dot2(1, ' '), label(3, ' ');
  double re = 0, im = 0;
  platform::rewind_unit(coefficients_unit);
  platform::read_free(coefficients_unit);
  for (int k = 1; k <= counter; ++k) {
    platform::read_free(coefficients_unit, line, dot1, t, j, i, n, b, m, dot2, label, re, im);
    if (j == nkpts) cmo(ispin, norb * (n - 1) + oamv(m), b) = re;
  }
  platform::rewind_unit(augmentation_unit);
  platform::read_free(augmentation_unit);
  for (int k = 1; k <= counter; ++k) {
    platform::read_free(augmentation_unit, line, dot1, t, j, i, n, b, m, dot2, label, re);
    if (j == nkpts) cmo(ispin, norb * (n - 1) + oamv(m), b) += re;
  }
  platform::close_unit(coefficients_unit);
  platform::close_unit(augmentation_unit);
}

}  // namespace toolbox_molecules
