#include "toolbox/molecules/analysis/mol_v2000.hpp"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/argument_checks.hpp"
#include "platform/io.hpp"
#include "platform/record_stream.hpp"
#include "platform/stop.hpp"
#include "platform/units.hpp"
#include "toolbox/molecules/structure_files/fields.hpp"
#include "toolbox/text/console.hpp"
#include "toolbox/text/fixed_columns.hpp"
#include "toolbox/text/line_reader.hpp"

namespace toolbox_molecules {

using platform::Array;
using toolbox_abc::column_value;
using toolbox_abc::columns;
using toolbox_abc::Fields;
using toolbox_abc::parse_int;
using toolbox_abc::parse_real;
using toolbox_abc::upcase;

namespace {

constexpr std::size_t property_columns = 300;  // a property record is read as this many columns

// Shortest records the blocks can hold ("0 0 0 C" for an atom, "1 2 1" for a bond): a count that
// asks for more than the file's size allows is refused before any array is created.
constexpr std::int64_t shortest_atom_record = 7;
constexpr std::int64_t shortest_bond_record = 5;

constexpr int max_v2000_count = 999;    // three columns a count
constexpr int max_bond_type = 8;        // 1 single, 2 double, 3 triple, 4 aromatic, 5 to 8 query types
constexpr std::size_t tag_column = 35;  // the "V2000" of the counts line, in columns 35-39

// A failure quotes at most this many characters of a record.
constexpr std::size_t shown_text = 200;

// The records of one molecule, read through the line reader. Failures name the file and the line
// as the unit counts them (a molecule of an SD file starts after the records of the ones before
// it), say what was expected and quote the record: "MOL V2000 unit 23, file 'x.sdf', line 14:
// <problem>: '<record>'".
class MolLines {
 public:
  explicit MolLines(int unit) : in_(unit, "MOL V2000"), stream_(platform::unit_stream(unit)), unit_(unit) {}

  // The next record (carriage return removed); false at the end of the file.
  bool next(std::string_view& record) { return in_.next(record); }
  // Makes the record last returned the next one again.
  void back() { in_.back(); }
  // The next record, which must exist: the end of the file stops the run saying what was expected.
  std::string_view need(std::string_view expected) {
    std::string_view record;
    if (!in_.next(record)) fail_at_end(expected);
    return record;
  }
  // The same, the expectation being "<expected> <number>" (built only when the file ends).
  std::string_view need(std::string_view expected, int number) {
    std::string_view record;
    if (!in_.next(record)) fail_at_end(std::string(expected) + " " + std::to_string(number));
    return record;
  }
  [[noreturn]] void fail(std::string_view problem, std::string_view text) const {
    const std::string shown =
        text.size() <= shown_text ? std::string(text) : std::string(text.substr(0, shown_text)) + "...";
    platform::runtime_stop("MOL V2000 " + stream_.describe() + ", line " + std::to_string(stream_.line()) + ": " +
                           std::string(problem) + ": '" + shown + "'");
  }
  [[noreturn]] void fail_at_end(std::string_view expected) const {
    const int lines = stream_.line();
    platform::runtime_stop("MOL V2000 " + stream_.describe() +
                           (lines == 0 ? " is empty" : " ends after line " + std::to_string(lines)) + ": expected " +
                           std::string(expected));
  }
  // Bytes of the file on the unit, when known.
  std::optional<std::int64_t> file_bytes() const {
    std::error_code error;
    const auto size = std::filesystem::file_size(platform::unit_file_name(unit_), error);
    if (error) return std::nullopt;
    return static_cast<std::int64_t>(size);
  }

 private:
  toolbox_abc::LineReader in_;
  const platform::RecordStream& stream_;
  int unit_;
};

// A record read by its words: commas separate them as blanks do.
std::string commas_as_blanks(std::string_view record) {
  std::string text(record);
  std::replace(text.begin(), text.end(), ',', ' ');
  return text;
}

// The record that closes a molecule of an SD file.
bool ends_sd_record(std::string_view record) {
  Fields words(record);
  return words.next() == "$$$$" && words.count_left() == 0;
}

// Counts line "aaabbblllfffcccsssxxxrrrpppiiimmmvvvvvv": atoms in columns 1-3 and bonds in columns
// 4-6, which touch once a count reaches 100, and the version tag "V2000" in columns 35-39. A line
// with the tag follows the columns, so a tag elsewhere means a field is missing or doubled. A line
// without it whose first two values do not stand in their columns (a hand-written file) is read
// by its words.
std::string read_counts(MolLines& in, int& nat, int& nbonds) {
  const std::string record(in.need("the counts line"));
  const std::string capitals = upcase(record);
  if (capitals.find("V3000") != std::string::npos)
    in.fail("a V3000 connection table, which this reader does not read", record);
  const auto fixed_atoms = parse_int(column_value(record, 1, 3));
  const auto fixed_bonds = parse_int(column_value(record, 4, 3));
  const std::size_t tag = capitals.find("V2000");
  if (tag != std::string::npos) {
    if (tag != tag_column - 1 || !fixed_atoms || !fixed_bonds)
      in.fail("expected the counts line in its columns: atoms in 1-3, bonds in 4-6, V2000 in 35-39", record);
  } else if (!fixed_atoms || !fixed_bonds || !toolbox_abc::is_blank(columns(record, 7, 1))) {
    const std::string text = commas_as_blanks(record);
    Fields words(text);
    const auto free_atoms = parse_int(words.next());
    const auto free_bonds = parse_int(words.next());
    if (!free_atoms || !free_bonds) in.fail("expected the atom and bond counts", record);
    nat = *free_atoms;
    nbonds = *free_bonds;
    return record;
  }
  nat = *fixed_atoms;
  nbonds = *fixed_bonds;
  return record;
}

// Refuses counts that are negative, beyond what the layout's fields hold, or beyond what the rest
// of the file can hold.
void check_counts(const MolLines& in, std::string_view record, int nat, int nbonds) {
  if (nat < 0 || nbonds < 0)
    in.fail("negative count of " + (nat < 0 ? "atoms " + std::to_string(nat) : "bonds " + std::to_string(nbonds)),
            record);
  // Three columns a count: a V2000 table holds at most 999 of each (a larger count, possible only
  // on a hand-written line read by its words, would ask for an atoms-by-atoms table beyond any
  // molecule of this layout).
  if (nat > max_v2000_count || nbonds > max_v2000_count)
    in.fail("the counts line asks for " + std::to_string(nat) + " atoms and " + std::to_string(nbonds) +
                " bonds, more than the 999 of each that a V2000 connection table holds",
            record);
  const auto bytes = in.file_bytes();
  if (!bytes) return;
  const std::int64_t needed = shortest_atom_record * nat + shortest_bond_record * nbonds;
  if (needed > *bytes)
    in.fail("the counts line asks for " + std::to_string(nat) + " atoms and " + std::to_string(nbonds) +
                " bonds, more records than the file of " + std::to_string(*bytes) + " bytes holds",
            record);
}

// Formal charge of an atom-block charge code (0 uncharged, 1 +3, 2 +2, 3 +1, 4 doublet radical,
// 5 -1, 6 -2, 7 -3).
int charge_of_code(int code) {
  switch (code) {
    case 1:
      return 3;
    case 2:
      return 2;
    case 3:
      return 1;
    case 5:
      return -1;
    case 6:
      return -2;
    case 7:
      return -3;
    default:
      return 0;
  }
}

// A coordinate of atom `atom` read from a word: a finite number, or a stop quoting the word.
double coordinate_word(const MolLines& in, std::string_view record, std::string_view word, char axis, int atom) {
  const auto value = parse_real(word);
  if (!value)
    in.fail(std::string("expected the ") + axis + " coordinate of atom " + std::to_string(atom) +
                " (a finite number), found '" + std::string(word) + "' in",
            record);
  return *value;
}

// Atom record "xxxxx.xxxxyyyyy.yyyyzzzzz.zzzz aaaddcccssshhh...": coordinates in columns 1-10,
// 11-20 and 21-30, symbol in 32-34, charge code in 37-39. A record that does not follow the
// columns is read by its words: x, y, z, symbol, and mass difference and charge code if present.
// A coordinate that is not a finite number stops the run.
void read_atom(const MolLines& in, std::string_view record, int atom, double& x, double& y, double& z,
               std::string& symbol, int& code) {
  const auto cx = parse_real(column_value(record, 1, 10));
  const auto cy = parse_real(column_value(record, 11, 10));
  const auto cz = parse_real(column_value(record, 21, 10));
  const std::string_view csym = column_value(record, 32, 3);
  const bool by_columns = cx && cy && cz && record.size() >= 32 && toolbox_abc::is_blank(columns(record, 31, 1)) &&
                          !csym.empty() && csym.find(' ') == std::string_view::npos;
  std::string text;
  std::string_view sym;
  if (by_columns) {
    x = *cx, y = *cy, z = *cz;
    sym = csym;
    code = parse_int(column_value(record, 37, 3)).value_or(0);
  } else {
    text = commas_as_blanks(record);
    Fields words(text);
    if (words.count_left() < 4)
      in.fail("expected the coordinates and the element symbol of atom " + std::to_string(atom), record);
    x = coordinate_word(in, record, words.next(), 'x', atom);
    y = coordinate_word(in, record, words.next(), 'y', atom);
    z = coordinate_word(in, record, words.next(), 'z', atom);
    sym = words.next();
    words.next();  // mass difference
    code = parse_int(words.next()).value_or(0);
  }
  symbol.assign(4, ' ');
  symbol.replace(0, std::min<std::size_t>(4, sym.size()), sym.substr(0, 4));
}

// Bond record "111222tttsssxxxrrrccc": first atom, second atom, bond type, each in three columns;
// a record that does not follow the columns is read by its words. Both atoms must be atoms of the
// molecule (the second is tested first) and the type one of the format's 1 to 8.
void read_bond(const MolLines& in, std::string_view record, int bond, int nat, int& first, int& second, int& type) {
  const auto c1 = parse_int(column_value(record, 1, 3));
  const auto c2 = parse_int(column_value(record, 4, 3));
  const auto c3 = parse_int(column_value(record, 7, 3));
  if (c1 && c2 && c3 && toolbox_abc::is_blank(columns(record, 10, 1))) {
    first = *c1, second = *c2, type = *c3;
  } else {
    const std::string text = commas_as_blanks(record);
    Fields words(text);
    const auto w1 = parse_int(words.next());
    const auto w2 = parse_int(words.next());
    const auto w3 = parse_int(words.next());
    if (!w1 || !w2 || !w3) in.fail("expected the two atoms and the type of bond " + std::to_string(bond), record);
    first = *w1, second = *w2, type = *w3;
  }
  for (const int atom : {second, first})
    if (atom < 1 || atom > nat)
      in.fail("expected the atoms of bond " + std::to_string(bond) + " among atoms 1 to " + std::to_string(nat) +
                  ", found atom " + std::to_string(atom) + " in",
              record);
  if (type < 1 || type > max_bond_type)
    in.fail("expected a bond type from 1 to 8 for bond " + std::to_string(bond) + ", found " + std::to_string(type) +
                " in",
            record);
}

// A property record "M  CHG n a1 c1 ... an cn": its first two words, upper-cased, are M and CHG.
bool first_words_are(std::string_view record, std::string_view w1, std::string_view w2) {
  const std::string text = commas_as_blanks(columns(record, 1, property_columns));
  Fields words(text);
  return upcase(words.next()) == w1 && upcase(words.next()) == w2;
}

// Applies the charges of one charge record "M  CHG n a1 c1 ... an cn": n pairs of atom index and
// charge; a later charge of an atom replaces an earlier one. The whole record is checked before a
// charge is stored; a record that cannot be read stops the run naming the file, the line and the
// record.
void apply_charge_record(const MolLines& in, std::string_view record, Array<int>& chargeat) {
  const std::string text = commas_as_blanks(record);
  Fields words(text);
  words.next();
  words.next();
  const auto npairs = parse_int(words.next());
  if (!npairs) in.fail("M  CHG record without a readable number of pairs", record);
  if (*npairs < 0) in.fail("M  CHG record with a negative number of pairs " + std::to_string(*npairs), record);
  const int present = words.count_left() / 2;
  if (*npairs > present)
    in.fail("M  CHG record announces " + std::to_string(*npairs) + " pairs of atom and charge and holds " +
                std::to_string(present),
            record);
  const int nat = static_cast<int>(chargeat.extent());
  std::vector<std::pair<int, int>> pairs;
  for (int p = 1; p <= *npairs; ++p) {
    const std::string_view atom_word = words.next(), charge_word = words.next();
    const auto atom = parse_int(atom_word);
    const auto charge = parse_int(charge_word);
    const std::string pair = "pair " + std::to_string(p);
    if (!atom)
      in.fail("M  CHG record: cannot read the atom index '" + std::string(atom_word) + "' of " + pair, record);
    if (!charge)
      in.fail("M  CHG record: cannot read the charge '" + std::string(charge_word) + "' of " + pair, record);
    if (*atom < 1 || *atom > nat)
      in.fail("M  CHG record: atom " + std::to_string(*atom) + " of " + pair + " is outside 1 to " +
                  std::to_string(nat),
              record);
    pairs.emplace_back(*atom, *charge);
  }
  for (const auto& [atom, charge] : pairs) chargeat(atom) = charge;
}

// After a molecule's "M  END": the data items of an SD file ("> <NAME>" lines and their values)
// up to the "$$$$" that closes the molecule's record are passed over, so that the next read starts
// at the next molecule. Any other record (the next molecule of a file without "$$$$" lines) is
// left to be read again.
void pass_over_data_items(MolLines& in) {
  std::string_view record;
  if (!in.next(record) || ends_sd_record(record)) return;
  if (!toolbox_abc::starts_with_word(record, ">")) {
    in.back();
    return;
  }
  while (in.next(record))
    if (ends_sd_record(record)) return;
}

// The number of lines an "S  SKPnnn" record hides (nnn in columns 7-9, or its third word), or
// nothing when the record is not one.
std::optional<int> skipped_lines(const MolLines& in, std::string_view record) {
  if (!upcase(columns(record, 1, 6)).starts_with("S  SKP")) return std::nullopt;
  auto count = parse_int(column_value(record, 7, 3));
  if (!count) {
    const std::string text = commas_as_blanks(record);
    Fields words(text);
    words.next();
    const std::string_view second = words.next();
    count = parse_int(second.size() > 3 ? second.substr(3) : words.next());
  }
  if (!count || *count < 0) in.fail("expected the number of lines an S  SKP record passes over", record);
  return count;
}

// The property block up to this molecule's "M  END" (or the "$$$$" that closes a molecule of an SD
// file, or the end of the file), then the data items of an SD file. Charge records set the
// charges; when there is none, the charge codes of the atom block stand. An "S  SKPnnn" record
// hides the nnn lines after it.
void read_properties(MolLines& in, Array<int>& chargeat, const std::vector<int>& block_charges) {
  bool charge_records = false;
  std::string_view record;
  for (;;) {
    // A file may end after complete atom and bond blocks without its "M  END" (Open Babel reads
    // such files too): the molecule is whole.
    if (!in.next(record)) break;
    if (ends_sd_record(record)) break;
    if (const auto hidden = skipped_lines(in, record)) {
      for (int k = 0; k < *hidden && in.next(record); ++k) {
      }
      continue;
    }
    if (first_words_are(record, "M", "END")) {
      pass_over_data_items(in);
      break;
    }
    if (!first_words_are(record, "M", "CHG")) continue;
    if (!charge_records) chargeat.fill(0);  // the charge records supersede the atom block
    charge_records = true;
    apply_charge_record(in, record, chargeat);
  }
  if (!charge_records)
    for (int i = 1; i <= static_cast<int>(block_charges.size()); ++i)
      chargeat(i) = block_charges[static_cast<std::size_t>(i - 1)];
}

}  // namespace

void read_mol_v2000(int unit, int& nat, std::string& title, Array<std::string>& sloc, Array<double>& xloc,
                    Array<double>& yloc, Array<double>& zloc, Array<int>& chargeat, int& nbonds,
                    Array<int, 2>& tbondsloc, Array<bool, 2>& bound) {
  // Header block: the molecule name, read as 80 columns of text, then the program and comment lines.
  MolLines in(unit);
  const std::string name(in.need("the header block of a molecule"));
  title.assign(title.size(), ' ');
  platform::read_fmt(platform::InText(name), "(a80)", title);
  // A character cut by the 80 columns gives way to blanks.
  fields::cut_title(title, 80);
  in.need("the program line of the header block");
  in.need("the comment line of the header block");

  // Counts line, checked before any array is created.
  const std::string counts = read_counts(in, nat, nbonds);
  check_counts(in, counts, nat, nbonds);

  // Atom block.
  platform::allocate_new(xloc, nat, "xloc");
  platform::allocate_new(yloc, nat, "yloc");
  platform::allocate_new(zloc, nat, "zloc");
  platform::allocate_new(sloc, nat, "sloc");
  platform::allocate_new(chargeat, nat, "chargeat");
  sloc.fill(std::string(4, ' '));
  chargeat.fill(0);
  std::vector<int> block_charges(static_cast<std::size_t>(nat), 0);
  for (int i = 1; i <= nat; ++i) {
    int code = 0;
    const std::string_view record = in.need("the record of atom", i);
    read_atom(in, record, i, xloc(i), yloc(i), zloc(i), sloc(i), code);
    block_charges[static_cast<std::size_t>(i - 1)] = charge_of_code(code);
  }

  // Bond block.
  platform::allocate_new(tbondsloc, nbonds, 3, "tbondsloc");
  for (int k = 1; k <= nbonds; ++k) {
    const std::string_view record = in.need("the record of bond", k);
    read_bond(in, record, k, nat, tbondsloc(k, 1), tbondsloc(k, 2), tbondsloc(k, 3));
  }

  platform::allocate_new(bound, nat, nat, "bound");
  bound.fill(false);
  for (int k = 1; k <= nbonds; ++k) {
    bound(tbondsloc(k, 1), tbondsloc(k, 2)) = true;
    bound(tbondsloc(k, 2), tbondsloc(k, 1)) = true;
  }

  // Property block, to this molecule's M  END, and the data items of an SD file.
  read_properties(in, chargeat, block_charges);
}

}  // namespace toolbox_molecules
