#include "toolbox/molecules/structure_files/poscar_header.hpp"

#include <cctype>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "platform/array.hpp"
#include "platform/io.hpp"
#include "platform/stop.hpp"
#include "platform/text.hpp"
#include "toolbox/molecules/structure_files/elements.hpp"
#include "toolbox/text/record_fields.hpp"

namespace toolbox_molecules {

using toolbox_abc::Fields;
using toolbox_abc::LineReader;

namespace {

// The next line, kept in the header with the way messages name it; the view lasts until the next
// line is kept.
std::string_view keep_line(LineReader& in, PoscarHeader& header, std::string_view expected) {
  header.lines.emplace_back(in.need(expected));
  header.where.push_back(in.where());
  return header.lines.back();
}

void read_scale(LineReader& in, PoscarHeader& header) {
  const std::string_view record = keep_line(in, header, "the scale factor");
  std::string buffer;
  Fields fields = toolbox_abc::free_fields(record, buffer);
  int k = 0;
  for (std::string_view word = fields.next(); !word.empty() && toolbox_abc::looks_numeric(word);
       word = fields.next()) {
    if (k == 3) in.fail("expected one scale factor or three, found more numbers", record);
    header.scale[k++] = in.real_field(word, "a scale factor", record);
  }
  if (k != 1 && k != 3) in.fail("expected one scale factor or three", record);
  header.scale_count = k;
  if (k == 1) header.scale[1] = header.scale[2] = header.scale[0];
}

void read_vectors(LineReader& in, PoscarHeader& header) {
  for (int i = 0; i < 3; ++i) {
    const std::string name = "lattice vector a" + std::to_string(i + 1);
    const std::string_view record = keep_line(in, header, name);
    std::string buffer;
    Fields fields = toolbox_abc::free_fields(record, buffer);
    for (int k = 0; k < 3; ++k) {
      const std::string_view word = fields.next();
      if (word.empty()) in.fail("expected the three components of " + name + " on its line", record);
      header.vectors[i][k] = in.real_field(word, "a component of " + name, record);
    }
  }
}

// The symbols of one line, added to the header's.
void add_symbols(const LineReader& in, PoscarHeader& header, std::string_view record, const HeaderRoom& room) {
  std::string buffer;
  Fields fields = toolbox_abc::free_fields(record, buffer);
  for (std::string_view word = fields.next(); !word.empty(); word = fields.next()) {
    // Newer VASP versions follow the name of the potential with '/' and its hash ("Fe_pv/a1b2c3d4").
    const std::string_view full = word;
    word = word.substr(0, word.find('/'));
    if (word.empty()) in.fail("an element symbol '" + std::string(full) + "' without its name", record);
    if (toolbox_abc::looks_numeric(word))
      in.fail("a number '" + std::string(word) + "' among the element symbols", record);
    if (static_cast<int>(header.symbols.size()) == room.species)
      in.fail("more element symbols than the " + std::to_string(room.species) + " species of " +
                  std::string(room.holder),
              record);
    header.symbols.emplace_back(word);
  }
}

// Whether a word names an element as a symbol on a line of its own does: an element symbol, any
// case, followed by nothing, by digits, or by '_' or '/' and anything ("Fe", "fe", "Fe2", "Fe_pv").
bool names_an_element(std::string_view word) {
  std::size_t n = 0;
  while (n < word.size() && std::isalpha(static_cast<unsigned char>(word[n])) != 0) ++n;
  if (n == 0 || n > 2) return false;
  if (n < word.size() && std::isdigit(static_cast<unsigned char>(word[n])) == 0 && word[n] != '_' && word[n] != '/')
    return false;
  return numatomique1(word.substr(0, n)) != 0;
}

// The first word of a line, commas taken as blanks ("" when the line is blank).
std::string first_word(std::string_view record) {
  std::string buffer;
  Fields fields = toolbox_abc::free_fields(record, buffer);
  return std::string(fields.next());
}

void read_symbols(LineReader& in, PoscarHeader& header, const HeaderRoom& room) {
  std::string_view record = keep_line(in, header, "the line of element symbols");
  const std::string first = first_word(record);
  if (first.empty()) return;
  if (toolbox_abc::looks_numeric(first))
    in.fail(
        "no line of element symbols before the atom counts (the older layout without it): add a line with "
        "one symbol per species above",
        record);
  add_symbols(in, header, record, room);
  // Symbols go on over the lines that begin with an element symbol.
  for (;;) {
    record = in.need("the atom counts");
    const std::string word = first_word(record);
    if (!names_an_element(word)) {
      in.back();
      return;
    }
    header.lines.emplace_back(record);
    header.where.push_back(in.where());
    add_symbols(in, header, header.lines.back(), room);
  }
}

// One count per symbol, over as many lines as they take; what follows the last is not read.
void read_counts(LineReader& in, PoscarHeader& header, const HeaderRoom& room) {
  const int n = static_cast<int>(header.symbols.size());
  std::int64_t total = 0;
  while (static_cast<int>(header.counts.size()) < n) {
    const int k = static_cast<int>(header.counts.size());
    const std::string_view record = keep_line(in, header,
                                              "the atom counts of all " + std::to_string(n) + " element symbols (" +
                                                  std::to_string(k) + " read)");
    std::string buffer;
    Fields fields = toolbox_abc::free_fields(record, buffer);
    for (std::string_view word = fields.next(); !word.empty() && static_cast<int>(header.counts.size()) < n;
         word = fields.next()) {
      const int done = static_cast<int>(header.counts.size());
      const auto count = toolbox_abc::parse_int(word);
      if (!count)
        in.fail("expected " + std::to_string(n) + " atom counts, one per element symbol, but '" + std::string(word) +
                    "' after " + std::to_string(done) + " of them is not an integer",
                record);
      if (*count < 0)
        in.fail("a negative atom count of species " + std::to_string(done + 1) + ": " + std::to_string(*count),
                record);
      total += *count;
      if (total > std::numeric_limits<int>::max())
        in.fail("the atom counts add up to more than " + std::to_string(std::numeric_limits<int>::max()) + " atoms",
                record);
      header.counts.push_back(*count);
    }
    if (room.atoms >= 0 && total > room.atoms)
      in.fail("the atom counts add up to " + std::to_string(total) + " atoms, more than the " +
                  std::to_string(room.atoms) + " this program holds",
              record);
  }
  header.nat = static_cast<int>(total);
  header.counts_line = static_cast<int>(header.lines.size());
}

void report_symbols(int msgunit, const PoscarHeader& header) {
  const auto n = static_cast<platform::index_t>(header.symbols.size());
  platform::Array<std::string> shown("symbdif", n);
  for (platform::index_t k = 1; k <= n; ++k)
    shown(k) = platform::fixed(header.symbols[static_cast<std::size_t>(k - 1)], 4);
  platform::write_fmt(msgunit, "(\"Read symbols: \",20(1x,a4))", shown.view());
}

// As VASP reads them: the line after the counts is the selective line when its first word begins
// with S or s, and the line after the counts, or after the selective line, is the mode line
// whatever it holds. A mode word beginning with C, c, K or k is Cartesian, every other word
// Direct, and so is a blank line.
void read_mode(LineReader& in, PoscarHeader& header, int msgunit) {
  constexpr std::string_view expected = "the coordinate mode (Direct or Cartesian)";
  std::string word = first_word(keep_line(in, header, expected));
  if (word.starts_with('S') || word.starts_with('s')) {
    header.selective = true;
    word = first_word(keep_line(in, header, expected));
  }
  platform::write_fmt(msgunit, "(\"Direct or Cartesian: \",a)", word);
  const bool cartesian =
      word.starts_with('C') || word.starts_with('c') || word.starts_with('K') || word.starts_with('k');
  header.direct = !cartesian;
  header.mode = word;
}

}  // namespace

PoscarHeader read_poscar_header(LineReader& in, int msgunit, const HeaderRoom& room) {
  PoscarHeader header;
  header.title = keep_line(in, header, "the title line");
  read_scale(in, header);
  read_vectors(in, header);
  read_symbols(in, header, room);
  report_symbols(msgunit, header);
  if (header.symbols.empty()) {
    // A blank symbols line: the counts line is passed over.
    keep_line(in, header, "the atom counts");
    header.counts_line = static_cast<int>(header.lines.size());
  } else {
    read_counts(in, header, room);
  }
  read_mode(in, header, msgunit);
  return header;
}

void header_fault(const PoscarHeader& header, int line, std::string_view problem) {
  const auto k = static_cast<std::size_t>(line - 1);
  platform::runtime_stop(header.where.at(k) + ": " + std::string(problem) + ": '" + header.lines.at(k) + "'");
}

void read_atom_line(LineReader& in, int atom, int nat, double& x, double& y, double& z, char (*flags)[3]) {
  const std::string_view record = in.need("the coordinates of atom", atom);
  std::string buffer;
  Fields fields = toolbox_abc::free_fields(record, buffer);
  // The words of a failure message are made only when it is given.
  auto atom_name = [&] { return "atom " + std::to_string(atom) + " of " + std::to_string(nat); };
  const char* const axis[3] = {"x", "y", "z"};
  double* const value[3] = {&x, &y, &z};
  for (int k = 0; k < 3; ++k) {
    const std::string_view word = fields.next();
    if (word.empty())
      in.fail("expected the three coordinates of " + atom_name() + (flags ? " and its three flags" : "") +
                  " on its line",
              record);
    const auto v = toolbox_abc::parse_real(word);
    *value[k] =
        v ? *v : in.real_field(word, "the " + std::string(axis[k]) + " coordinate of " + atom_name(), record);
  }
  if (!flags) return;
  for (int k = 0; k < 3; ++k) {
    const std::string_view flag = fields.next();
    if (flag.empty())
      in.fail("expected the three selective-dynamics flags of " + atom_name() + " after its coordinates", record);
    const char letter = flag.size() > 1 && flag[0] == '.' ? flag[1] : flag[0];
    if (letter != 'T' && letter != 't' && letter != 'F' && letter != 'f')
      in.fail("the selective-dynamics flag '" + std::string(flag) + "' of " + atom_name() + " is neither T nor F",
              record);
    (*flags)[k] = letter;
  }
}

}  // namespace toolbox_molecules
