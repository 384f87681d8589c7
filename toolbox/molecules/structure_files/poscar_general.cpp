#include "toolbox/molecules/structure_files/poscar_general.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/argument_checks.hpp"
#include "platform/io.hpp"
#include "platform/stop.hpp"
#include "platform/text.hpp"
#include "platform/units.hpp"
#include "toolbox/molecules/structure_files/fields.hpp"
#include "toolbox/molecules/structure_files/counts.hpp"
#include "toolbox/molecules/structure_files/elements.hpp"
#include "toolbox/molecules/structure_files/periodic_cell.hpp"
#include "toolbox/molecules/structure_files/poscar_header.hpp"
#include "toolbox/text/line_reader.hpp"

namespace toolbox_molecules {

using platform::Array;
using platform::ArrayView;

namespace {

// The layout of three reals written as `usual` ("(3(f21.16,1x))"): that layout itself when the
// three fit their fields, otherwise one with each field as wide as its value needs, each preceded
// by `before` and followed by `after`, and ending with `tail`.
std::string coordinate_layout(double x, double y, double z, const char* usual, const char* before, const char* after,
                              int w, int d, const char* tail) {
  const std::string usual_field = "f" + std::to_string(w) + "." + std::to_string(d);
  const std::string f[3] = {fields::real(x, w, d), fields::real(y, w, d), fields::real(z, w, d)};
  if (f[0] == usual_field && f[1] == usual_field && f[2] == usual_field) return usual;
  std::string layout = "(";
  for (int k = 0; k < 3; ++k) layout += (k ? "," : "") + std::string(before) + f[k] + after;
  return layout + tail + ")";
}

// A layout that writes n items of `item` ("a4,3x") on one record, however many they are.
std::string one_record(std::string_view item, std::size_t n) {
  return "(" + std::to_string(std::max<std::size_t>(n, 1)) + "(" + std::string(item) + "))";
}

// Species counts on one record, each in the field `before` "i<w>" `after` ("2x,", "i6", ""); a
// count too wide for its w columns gets a field of its own width, the others keep theirs.
void write_counts(int unit, ArrayView<const int> counts, const char* before, int w, const char* after) {
  bool fit = true;
  for (const int n : counts) fit = fit && fields::integer(n, w) == "i" + std::to_string(w);
  if (fit) {
    platform::write_fmt(unit, one_record(std::string(before) + "i" + std::to_string(w) + after, counts.size()),
                        counts);
    return;
  }
  std::string layout = "(";
  for (int k = 1; k <= static_cast<int>(counts.size()); ++k)
    layout += (k > 1 ? "," : "") + std::string(before) + fields::integer(counts(k), w) + after;
  platform::write_fmt(unit, layout + ")", counts);
}

// The element of each species symbol, as the symbols line of a written file names it: a potential
// name that 4 characters cut ("Ru_p" of "Ru_pv") would name a potential that does not exist.
Array<std::string> element_symbols(ArrayView<const std::string> symbols) {
  Array<std::string> elements("symbdif", static_cast<platform::index_t>(symbols.size()));
  for (platform::index_t k = 1; k <= elements.size(); ++k) elements(k) = element_symbol(symbols(k));
  return elements;
}

}  // namespace

void read_poscargen(int msgunit, int unit, double& scale, ArrayView<double> a1, ArrayView<double> a2,
                    ArrayView<double> a3, std::string& title, int& nat, Array<std::string>& symbat,
                    Array<double>& xx, Array<double>& yy, Array<double>& zz, int& seldyn,
                    Array<std::string>& optseldyn, int& direct, int& nsp, ArrayView<int> nsymbdif,
                    ArrayView<std::string> symbdif) {
  // symbat (4 characters) and optseldyn (5) are created here with their lengths.
  platform::require_min_length(title, 80, "title");
  platform::require_lengths(symbdif, 4, "symbdif");
  for (std::string& symbol : symbdif) platform::assign(symbol, "");
  for (int& count : nsymbdif) count = 0;
  seldyn = 0;
  nat = 0;

  // The header: title, scale, lattice vectors, species, mode.
  toolbox_abc::LineReader in(unit, "POSCAR");
  const auto room = static_cast<int>(std::min(symbdif.size(), nsymbdif.size()));
  const PoscarHeader header = read_poscar_header(in, msgunit, HeaderRoom{room, -1, "the caller's species arrays"});
  title.replace(0, 80, fields::title(header.title, 80));
  // The scale as VASP applies it: one factor is returned as read, a volume as its factor; three
  // factors are applied here to the vectors (and below to Cartesian coordinates), scale 1.
  double factors[3];
  double vectors[3][3];
  const std::string scale_fault =
      toolbox_molecules::periodic::apply_scale(header.vectors, header.scale, header.scale_count, vectors, factors);
  if (!scale_fault.empty()) header_fault(header, 2, scale_fault);
  const bool folded = header.scale_count == 3;
  scale = folded ? 1.0 : header.scale[0] > 0 ? header.scale[0] : factors[0];
  for (int k = 0; k < 3; ++k) {
    a1(k + 1) = folded ? vectors[0][k] : header.vectors[0][k];
    a2(k + 1) = folded ? vectors[1][k] : header.vectors[1][k];
    a3(k + 1) = folded ? vectors[2][k] : header.vectors[2][k];
  }
  nsp = static_cast<int>(header.symbols.size());
  for (int k = 1; k <= nsp; ++k) {
    platform::assign(symbdif(k), header.symbols[static_cast<std::size_t>(k - 1)]);
    nsymbdif(k) = header.counts[static_cast<std::size_t>(k - 1)];
  }
  seldyn = header.selective ? 1 : 0;
  direct = header.direct ? 1 : 0;
  // The counts are refused before they size anything: each atom needs a record of its own.
  const int total = header.nat;
  std::uintmax_t bytes = 0;
  if (!counts::file_can_hold(unit, total, bytes))
    header_fault(header, header.counts_line,
                 "the atom total " + std::to_string(total) + " is more atoms than the " + std::to_string(bytes) +
                     " bytes of the file can hold");

  // The per-atom arrays, handed to the caller.
  platform::allocate_new(xx, total, "xx");
  platform::allocate_new(yy, total, "yy");
  platform::allocate_new(zz, total, "zz");
  platform::allocate_new(symbat, total, "symbat");
  platform::allocate_new(optseldyn, total, "optseldyn");
  symbat.fill(std::string(4, ' '));
  optseldyn.fill(std::string(5, ' '));

  for (int k = 1; k <= nsp; ++k) {
    for (int i = nat + 1; i <= nat + nsymbdif(k); ++i) symbat(i) = symbdif(k);
    nat += nsymbdif(k);
  }
  platform::write_fmt(msgunit, "(\"Total number of atoms: \",i6)", nat);

  // Coordinates as written, one line an atom; with the selective line, the letter of each of the
  // three flags.
  for (int i = 1; i <= nat; ++i) {
    if (seldyn == 0) {
      read_atom_line(in, i, nat, xx(i), yy(i), zz(i));
    } else {
      char flags[3];
      read_atom_line(in, i, nat, xx(i), yy(i), zz(i), &flags);
      optseldyn(i) = {flags[0], ' ', flags[1], ' ', flags[2]};
    }
    if (folded && direct == 0) {
      double* const value[3] = {&xx(i), &yy(i), &zz(i)};
      for (int k = 0; k < 3; ++k)
        if (!toolbox_molecules::periodic::product_within(*value[k], factors[k], *value[k]))
          in.fail("the coordinates of atom " + std::to_string(i) +
                  ", scaled by the three factors of line 2, pass the range of a double");
    }
  }
}

void write_poscargen(int /*msgunit*/, int unit, double scale, ArrayView<const double> a1, ArrayView<const double> a2,
                     ArrayView<const double> a3, const std::string& title, int nat,
                     ArrayView<const std::string> /*symbat*/, ArrayView<const double> x, ArrayView<const double> y,
                     ArrayView<const double> z, int seldyn, ArrayView<const std::string> optseldyn, int direct,
                     int nsp, ArrayView<const int> nsymbdif, ArrayView<const std::string> symbdif) {
  platform::require_lengths(symbdif, 4, "symbdif");
  const auto xs = platform::leading(x, nat, "x");
  const auto ys = platform::leading(y, nat, "y");
  const auto zs = platform::leading(z, nat, "z");
  const auto flags = platform::leading(optseldyn, nat, "optseldyn");

  platform::write_fmt(unit, "(a80)", fields::title(title, 80));
  platform::write_free(unit, scale);
  platform::write_free(unit, a1(1), a1(2), a1(3));
  platform::write_free(unit, a2(1), a2(2), a2(3));
  platform::write_free(unit, a3(1), a3(2), a3(3));
  // The elements of the species on one line and the counts on the next, however many species.
  const auto symbols = element_symbols(platform::leading(symbdif, nsp, "symbdif"));
  platform::write_fmt(unit, one_record("a4,3x", static_cast<std::size_t>(nsp)), symbols.view());
  write_counts(unit, platform::leading(nsymbdif, nsp, "nsymbdif"), "", 6, ",1x");
  if (seldyn != 0) platform::write_fmt(unit, "(\"Selective Dynamics\")");
  if (direct != 0)
    platform::write_fmt(unit, "(\"Direct\")");
  else
    platform::write_fmt(unit, "(\"Cartesian\")");

  for (int i = 1; i <= nat; ++i) {
    if (seldyn != 0)
      platform::write_fmt(unit,
                          coordinate_layout(xs(i), ys(i), zs(i), "(3(f21.16,1x),2x,a)", "", ",1x", 21, 16, ",2x,a"),
                          xs(i), ys(i), zs(i), platform::trim(flags(i)));
    else
      platform::write_fmt(unit, coordinate_layout(xs(i), ys(i), zs(i), "(3(f21.16,1x))", "", ",1x", 21, 16, ""),
                          xs(i), ys(i), zs(i));
  }
}

void write_poscar(int unit, int logunit, int itype, double a, double b, double c, double /*alpha*/, double /*beta*/,
                  double /*gamma*/, const std::string& title, int nat, ArrayView<const std::string> symbat,
                  ArrayView<const double> x, ArrayView<const double> y, ArrayView<const double> z,
                  ArrayView<const int> ind, const std::string& directcart, int /*unused*/) {
  platform::require_min_length(directcart, 9, "directcart");

  // Species: runs of equal symbols in the written order, counted before anything is written.
  constexpr int max_species = 121;
  int runs = nat > 0 ? 1 : 0;
  for (int j = 2; j <= nat; ++j)
    if (!platform::same_text(symbat(ind(j)), symbat(ind(j - 1)))) ++runs;
  if (runs > max_species)
    platform::runtime_stop("write_poscar, " + platform::unit_stream(unit).describe() + ": the " +
                           std::to_string(nat) + " atoms in the order given form " + std::to_string(runs) +
                           " species (runs of equal symbols), more than the " + std::to_string(max_species) +
                           " this writer holds");
  Array<std::string> symbdif("symbdif", max_species);
  Array<int> nsymbdif("nsymbdif", max_species);
  symbdif.fill(std::string(4, ' '));
  int nsp = 0;
  for (int j = 1; j <= nat; ++j) {
    if (j > 1 && platform::same_text(symbat(ind(j)), symbat(ind(j - 1)))) {
      ++nsymbdif(nsp);
    } else {
      ++nsp;
      platform::assign(symbdif(nsp), symbat(ind(j)));
      nsymbdif(nsp) = 1;
    }
  }

  platform::write_free(unit, platform::trim(title));
  platform::write_free(unit, " 1.00");
  if (logunit > 0) platform::write_free(logunit);

  // The cell of the requested kind.
  const char* kind = nullptr;
  std::array<std::array<double, 3>, 3> v{};
  switch (itype) {
    case 1:
      kind = "(\"Cubic Supercell\")";
      v = {{{a, 0.0, 0.0}, {0.0, a, 0.0}, {0.0, 0.0, a}}};
      break;
    case 2:
      kind = "(\"Quadratic Supercell\")";
      v = {{{a, 0.0, 0.0}, {0.0, a, 0.0}, {0.0, 0.0, c}}};
      break;
    case 3:
      kind = "(\"Orthorombic Supercell\")";
      v = {{{a, 0.0, 0.0}, {0.0, b, 0.0}, {0.0, 0.0, c}}};
      break;
    case 4:
      kind = "(\"Hexagonal Supercell\")";
      v = {{{a, 0.0, 0.0}, {-0.5 * b, b * 1.7320508075688772 * 0.5, 0.0}, {0.0, 0.0, c}}};
      break;
    default:
      break;
  }
  if (kind != nullptr) {
    if (logunit > 0) platform::write_fmt(logunit, kind);
    auto write_vector = [](int to, const std::array<double, 3>& e) {
      platform::write_fmt(to, coordinate_layout(e[0], e[1], e[2], "(3(2x,f15.8))", "2x,", "", 15, 8, ""), e[0], e[1],
                          e[2]);
    };
    for (const auto& vector : v) write_vector(unit, vector);
    if (logunit > 0)
      for (const auto& vector : v) write_vector(logunit, vector);
  }

  // The elements of the species on one line and the counts on the next, however many species.
  platform::write_fmt(unit, one_record("4x,a4", static_cast<std::size_t>(nsp)),
                      element_symbols(symbdif.view().reshaped("symbdif", nsp)).view());
  write_counts(unit, nsymbdif.view().reshaped("nsymbdif", nsp), "2x,", 6, "");
  platform::write_fmt(unit, "(a9)", directcart);
  for (int i = 1; i <= nat; ++i) {
    const double xi = x(ind(i)), yi = y(ind(i)), zi = z(ind(i));
    platform::write_fmt(unit, coordinate_layout(xi, yi, zi, "(3(2x,f19.10))", "2x,", "", 19, 10, ""), xi, yi, zi);
  }
}

}  // namespace toolbox_molecules
