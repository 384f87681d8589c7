#include "toolbox/molecules/structure_files/poscar.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <string>
#include <string_view>

#include "platform/io.hpp"
#include "platform/stop.hpp"
#include "platform/record_stream.hpp"
#include "platform/text.hpp"
#include "platform/units.hpp"
#include "toolbox/molecules/structure_files/counts.hpp"
#include "toolbox/text/console.hpp"

namespace toolbox_molecules {

using platform::Array;
using platform::ArrayView;

namespace poscar_layout {

std::string quoted(std::string_view line) {
  constexpr std::size_t longest = 160;
  line = platform::trim_both(line);
  if (line.size() > longest) return "'" + std::string(line.substr(0, longest)) + "...'";
  return "'" + std::string(line) + "'";
}

namespace {

bool is_separator(char c) { return c == ' ' || c == '\t' || c == ',' || c == '\r'; }

// The word of `line` that starts at or after `pos` ("" when none); `pos` moves past it.
std::string_view next_word(std::string_view line, std::size_t& pos) {
  while (pos < line.size() && is_separator(line[pos])) ++pos;
  const std::size_t first = pos;
  while (pos < line.size() && !is_separator(line[pos])) ++pos;
  return line.substr(first, pos - first);
}

// A word that begins as a number does: a digit, or a sign or point before one.
bool looks_numeric(std::string_view word) {
  std::size_t i = 0;
  if (i < word.size() && (word[i] == '+' || word[i] == '-')) ++i;
  if (i < word.size() && word[i] == '.') ++i;
  return i < word.size() && std::isdigit(static_cast<unsigned char>(word[i])) != 0;
}

bool read_count(std::string_view word, int& value) {
  if (!word.empty() && word.front() == '+') word.remove_prefix(1);
  const char* end = word.data() + word.size();
  const auto [ptr, error] = std::from_chars(word.data(), end, value);
  return error == std::errc() && ptr == end && !word.empty();
}

[[noreturn]] void refuse(const platform::RecordStream& in, const std::string& why, std::string_view line) {
  platform::runtime_stop(why + ": " + quoted(line) + " (" + in.describe_at() + ")");
}

[[noreturn]] void ends_before(const platform::RecordStream& in, const std::string& what) {
  platform::runtime_stop("The file ends before " + what + " (" + in.describe_end() + ")");
}

}  // namespace

int read_species(int unit, ArrayView<std::string> symbols, ArrayView<int> counts, LongSymbol long_symbol,
                 std::string_view holder, std::string& counts_line) {
  platform::RecordStream& in = platform::unit_stream(unit);
  const platform::index_t room = std::min(symbols.size(), counts.size());
  std::string_view record;
  std::string& line = counts_line;

  // The first symbols line; blank, it leaves no species and its counts line is passed over.
  if (!in.next_record(record)) ends_before(in, "its line of element symbols");
  line.assign(record);
  std::size_t pos = 0;
  const std::string_view first = next_word(line, pos);
  if (first.empty()) {
    platform::read_free(unit);
    return 0;
  }
  if (looks_numeric(first))
    refuse(in,
           "No line of element symbols before the atom counts (the older layout without it): add a line with "
           "one symbol per species above",
           line);

  int n = 0;
  auto add_symbols = [&] {
    std::size_t at = 0;
    for (std::string_view word = next_word(line, at); !word.empty(); word = next_word(line, at)) {
      // Newer VASP versions follow the name of the potential with '/' and its hash ("Fe_pv/a1b2c3d4").
      const std::string_view full = word;
      word = word.substr(0, word.find('/'));
      if (word.empty()) refuse(in, "An element symbol '" + std::string(full) + "' without its name", line);
      if (looks_numeric(word)) refuse(in, "A number '" + std::string(word) + "' among the element symbols", line);
      if (n == room)
        refuse(in, "More element symbols than the " + std::to_string(room) + " species of " + std::string(holder),
               line);
      ++n;
      std::string& symbol = symbols(n);
      if (long_symbol == LongSymbol::refuse && word.size() > symbol.size())
        refuse(in,
               "The element symbol '" + std::string(word) + "' is longer than the " + std::to_string(symbol.size()) +
                   " characters of " + std::string(holder),
               line);
      platform::assign(symbol, word);
    }
  };
  add_symbols();

  // Symbols go on over the lines that begin with one.
  for (;;) {
    if (!in.next_record(record)) ends_before(in, "the atom counts");
    line.assign(record);
    pos = 0;
    const std::string_view word = next_word(line, pos);
    if (word.empty() || looks_numeric(word)) {
      in.back_one_record();
      break;
    }
    add_symbols();
  }

  // Then one count per symbol, over as many lines as they take; what follows the last is ignored.
  int k = 0;
  while (k < n) {
    if (!in.next_record(record))
      ends_before(in, "the atom counts of all " + std::to_string(n) + " element symbols (" + std::to_string(k) +
                          " read)");
    line.assign(record);
    std::size_t at = 0;
    for (std::string_view word = next_word(line, at); k < n && !word.empty(); word = next_word(line, at)) {
      int value = 0;
      if (!read_count(word, value))
        refuse(in,
               "Expected " + std::to_string(n) + " atom counts, one per element symbol, but '" + std::string(word) +
                   "' after " + std::to_string(k) + " of them is not an integer",
               line);
      counts(++k) = value;
    }
  }
  return n;
}

void read_coordinates(int unit, int atom, int nat, double& x, double& y, double& z, char (*flags)[3]) {
  platform::RecordStream& in = platform::unit_stream(unit);
  const std::string what = flags ? "three coordinates and three selective-dynamics flags" : "three coordinates";
  std::string_view record;
  if (!in.next_record(record))
    ends_before(in, "the coordinates of atom " + std::to_string(atom) + " of " + std::to_string(nat));
  auto refuse_line = [&](const std::string& why) {
    refuse(in, "Atom " + std::to_string(atom) + " of " + std::to_string(nat) + ": " + why, record);
  };
  std::string text[3] = {std::string(8, ' '), std::string(8, ' '), std::string(8, ' ')};  // ".TRUE." fits
  const platform::IoStatus status = flags ? platform::read_free_status(record, x, y, z, text[0], text[1], text[2])
                                          : platform::read_free_status(record, x, y, z);
  if (!status.ok()) refuse_line(status.end_of_file() ? "its line does not hold " + what : "cannot read " + what);
  if (!flags) return;
  for (int k = 0; k < 3; ++k) {
    const std::string_view flag = platform::trim(text[k]);
    const char letter = flag.size() > 1 && flag[0] == '.' ? flag[1] : flag.empty() ? ' ' : flag[0];
    if (letter != 'T' && letter != 't' && letter != 'F' && letter != 'f')
      refuse_line("the selective-dynamics flag '" + std::string(flag) + "' is neither T nor F");
    (*flags)[k] = letter;
  }
}

int lines_through_counts(int unit) {
  platform::rewind_unit(unit);
  std::string title(80, ' ');
  platform::read_fmt(unit, "(a80)", title);
  platform::read_free(unit);
  double unused = 0;
  for (int k = 0; k < 3; ++k) platform::read_free(unit, unused, unused, unused);
  Array<std::string> symbols("symbols", 30);
  symbols.fill(std::string(4, ' '));
  Array<int> counts("counts", 30);
  std::string counts_line;
  read_species(unit, symbols, counts, LongSymbol::cut, "the structure reader", counts_line);
  return platform::unit_stream(unit).line();
}

}  // namespace poscar_layout

void read_poscar(int unit, double& a, double& b, double& c, std::string& title, int& nat,
                 ArrayView<std::string> symbat, ArrayView<double> x, ArrayView<double> y,
                 ArrayView<double> z, int& direct) {
  constexpr int max_species = 30;
  Array<std::string> symbdif("symbdif", max_species);
  Array<int> count("count", max_species);
  symbdif.fill(std::string(4, ' '));
  double unused = 0;

  // Title, then the scale line, which is never applied.
  platform::read_fmt(unit, "(a80)", title);
  platform::read_free(unit);

  // Lattice vectors: only the diagonal is kept.
  platform::read_free(unit, a, unused, unused);
  platform::read_free(unit, unused, b, unused);
  platform::read_free(unit, unused, unused, c);

  // Element symbols (each cut to 4 characters) and their counts, refused when negative, beyond
  // an integer's range in sum, or more atoms than the caller's arrays hold.
  std::string counts_line;
  const int nspecies = poscar_layout::read_species(unit, symbdif, count, poscar_layout::LongSymbol::cut,
                                                   "the structure reader", counts_line);
  platform::write_fmt(6, "(\"Read symbols: \",20(1x,a4))", symbdif.view().reshaped("symbdif", nspecies));
  const int total = counts::checked_total(unit, count.view(), nspecies, "count of species");
  const platform::index_t room = std::min({symbat.size(), x.size(), y.size(), z.size()});
  if (total > room)
    platform::runtime_stop("The atom counts add up to " + std::to_string(total) + " atoms, more than the " +
                           std::to_string(room) + " this program holds: " + poscar_layout::quoted(counts_line) + " (" +
                           platform::unit_stream(unit).describe_at() + ")");

  // An optional selective line, then the coordinate mode.
  std::string mode(80, ' ');
  platform::read_free(unit, mode);
  if (mode[0] == 'S' || mode[0] == 's') platform::read_free(unit, mode);
  platform::write_fmt(6, "(\"Direct or Cartesian: \",a)", platform::trim(mode));
  direct = 0;
  if (toolbox_abc::upcase(mode.substr(0, 1)) == "D") direct = 1;

  nat = 0;
  for (int k = 1; k <= nspecies; ++k) {
    for (int i = nat + 1; i <= nat + count(k); ++i) platform::assign(symbat(i), symbdif(k));
    nat += count(k);
  }
  platform::write_fmt(6, "(\"Total number of atoms: \",i6)", nat);

  // Coordinates: the first three numbers of each line.
  for (int i = 1; i <= nat; ++i) poscar_layout::read_coordinates(unit, i, nat, x(i), y(i), z(i));
}

void cell(ArrayView<const double> a1, ArrayView<const double> a2, ArrayView<const double> a3, double& la,
          double& lb, double& lc, double& alpha, double& beta, double& gamma, double& vol) {
  constexpr double pi = 3.141592653589793;
  auto dot = [](ArrayView<const double> u, ArrayView<const double> v) {
    return u(1) * v(1) + u(2) * v(2) + u(3) * v(3);
  };
  la = std::sqrt(dot(a1, a1));
  lb = std::sqrt(dot(a2, a2));
  lc = std::sqrt(dot(a3, a3));
  alpha = std::acos(dot(a2, a3) / (lb * lc)) * 180.0 / pi;
  beta = std::acos(dot(a1, a3) / (la * lc)) * 180.0 / pi;
  gamma = std::acos(dot(a1, a2) / (la * lb)) * 180.0 / pi;
  vol = la * a2(2) * a3(3);
}

}  // namespace toolbox_molecules
