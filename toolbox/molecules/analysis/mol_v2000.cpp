#include "toolbox/molecules/analysis/mol_v2000.hpp"

#include <charconv>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <source_location>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/argument_checks.hpp"
#include "platform/io.hpp"
#include "platform/record_stream.hpp"
#include "platform/stop.hpp"
#include "platform/text.hpp"
#include "platform/units.hpp"
#include "toolbox/text/console.hpp"

namespace toolbox_molecules {

using platform::Array;

namespace {

constexpr int property_columns = 300;  // a property record is read as this many columns

// Shortest records the blocks can hold ("0 0 0 C" for an atom, "1 2 1" for a bond): a count that
// asks for more than the file's size allows is refused before any array is created.
constexpr std::int64_t shortest_atom_record = 7;
constexpr std::int64_t shortest_bond_record = 5;

bool is_blank(char ch) { return ch == ' ' || ch == '\t' || ch == '\r'; }

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
  return s;
}

// Columns first..first+width-1 (1-based) of a record, blank beyond its end.
std::string_view columns(std::string_view record, std::size_t first, std::size_t width) {
  if (record.size() < first) return {};
  return record.substr(first - 1, width);
}

std::optional<int> integer_of(std::string_view text) {
  text = trimmed(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  int value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// A real as a MOL file writes it; a Fortran exponent letter D is taken as E.
std::optional<double> real_of(std::string_view text) {
  text = trimmed(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty() || text.size() > 64) return std::nullopt;
  std::string copy(text);
  for (char& ch : copy)
    if (ch == 'd' || ch == 'D') ch = 'e';
  double value = 0.0;
  const auto [end, ec] = std::from_chars(copy.data(), copy.data() + copy.size(), value);
  if (ec != std::errc() || end != copy.data() + copy.size()) return std::nullopt;
  return value;
}

// Blank- or comma-separated words of a record.
std::vector<std::string_view> words_of(std::string_view record) {
  std::vector<std::string_view> words;
  std::size_t i = 0;
  while (i < record.size()) {
    while (i < record.size() && (is_blank(record[i]) || record[i] == ',')) ++i;
    const std::size_t start = i;
    while (i < record.size() && !is_blank(record[i]) && record[i] != ',') ++i;
    if (i > start) words.push_back(record.substr(start, i - start));
  }
  return words;
}

std::string upper(std::string_view s) {
  std::string u(s);
  for (char& ch : u)
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
  return u;
}

// The records of the unit, with failures that name the file, the line and the text.
class MolRecords {
 public:
  explicit MolRecords(int unit) : in_(platform::unit_stream(unit)), unit_(unit) {}

  // The next record; the end of the file stops the run naming what was being read.
  std::string_view next(std::string_view what) {
    std::string_view record;
    if (!in_.next_record(record)) platform::runtime_stop("End of file in the " + std::string(what) + ": " + in_.describe_end());
    return record;
  }
  // The next record, or nothing at the end of the file.
  std::optional<std::string_view> next_if_any() {
    std::string_view record;
    if (!in_.next_record(record)) return std::nullopt;
    return record;
  }
  [[noreturn]] void fail(const std::string& problem, std::string_view record) const {
    platform::runtime_stop(in_.describe_at() + ": " + problem + ": \"" + std::string(trimmed(record)) + "\"");
  }
  // Bytes of the file on the unit, when known.
  std::optional<std::int64_t> file_bytes() const {
    std::error_code error;
    const auto size = std::filesystem::file_size(platform::unit_file_name(unit_), error);
    if (error) return std::nullopt;
    return static_cast<std::int64_t>(size);
  }

 private:
  platform::RecordStream& in_;
  int unit_;
};

// Counts line "aaabbblllfffcccsssxxxrrrpppiiimmmvvvvvv": atoms in columns 1-3 and bonds in columns
// 4-6, which touch once a count reaches 100 (column 7 then starts the next field, blank in every
// writer's files). A hand-written line whose first two values do not stand in those columns is
// read by its words.
std::string read_counts(MolRecords& in, int& nat, int& nbonds) {
  const std::string record(in.next("counts line"));
  if (upper(record).find("V3000") != std::string::npos)
    in.fail("a V3000 connection table, which this reader does not read", record);
  const auto fixed_atoms = integer_of(columns(record, 1, 3));
  const auto fixed_bonds = integer_of(columns(record, 4, 3));
  if (fixed_atoms && fixed_bonds && (record.size() <= 6 || is_blank(record[6]))) {
    nat = *fixed_atoms;
    nbonds = *fixed_bonds;
    return record;
  }
  const auto words = words_of(record);
  const auto free_atoms = words.size() >= 2 ? integer_of(words[0]) : std::nullopt;
  const auto free_bonds = words.size() >= 2 ? integer_of(words[1]) : std::nullopt;
  if (!free_atoms || !free_bonds) in.fail("cannot read the atom and bond counts", record);
  nat = *free_atoms;
  nbonds = *free_bonds;
  return record;
}

constexpr int max_v2000_count = 999;

// Refuses counts that are negative, beyond what the layout's fields hold, or beyond what the rest
// of the file can hold.
void check_counts(MolRecords& in, std::string_view record, int nat, int nbonds) {
  if (nat < 0 || nbonds < 0)
    in.fail("negative count of " + std::string(nat < 0 ? "atoms " + std::to_string(nat) : "bonds " + std::to_string(nbonds)),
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
    case 1: return 3;
    case 2: return 2;
    case 3: return 1;
    case 5: return -1;
    case 6: return -2;
    case 7: return -3;
    default: return 0;
  }
}

// Atom record "xxxxx.xxxxyyyyy.yyyyzzzzz.zzzz aaaddcccssshhh...": coordinates in columns 1-10,
// 11-20 and 21-30, symbol in 32-34, charge code in 37-39. A record that does not follow the
// columns is read by its words: x, y, z, symbol, and mass difference and charge code if present.
void read_atom(MolRecords& in, std::string_view record, double& x, double& y, double& z, std::string& symbol,
               int& code) {
  const auto cx = real_of(columns(record, 1, 10));
  const auto cy = real_of(columns(record, 11, 10));
  const auto cz = real_of(columns(record, 21, 10));
  const std::string_view csym = trimmed(columns(record, 32, 3));
  const bool by_columns = cx && cy && cz && record.size() >= 32 && is_blank(record[30]) && !csym.empty() &&
                          csym.find(' ') == std::string_view::npos;
  std::string_view sym;
  if (by_columns) {
    x = *cx, y = *cy, z = *cz;
    sym = csym;
    code = integer_of(columns(record, 37, 3)).value_or(0);
  } else {
    const auto words = words_of(record);
    const auto wx = words.size() >= 4 ? real_of(words[0]) : std::nullopt;
    const auto wy = words.size() >= 4 ? real_of(words[1]) : std::nullopt;
    const auto wz = words.size() >= 4 ? real_of(words[2]) : std::nullopt;
    if (!wx || !wy || !wz) in.fail("cannot read the coordinates and the symbol of an atom", record);
    x = *wx, y = *wy, z = *wz;
    sym = words[3];
    code = words.size() >= 6 ? integer_of(words[5]).value_or(0) : 0;
  }
  symbol.assign(4, ' ');
  symbol.replace(0, std::min<std::size_t>(4, sym.size()), sym.substr(0, 4));
}

// Bond record "111222tttsssxxxrrrccc": first atom, second atom, bond type, each in three columns;
// a record that does not follow the columns is read by its words.
void read_bond(MolRecords& in, std::string_view record, int& first, int& second, int& type) {
  const auto c1 = integer_of(columns(record, 1, 3));
  const auto c2 = integer_of(columns(record, 4, 3));
  const auto c3 = integer_of(columns(record, 7, 3));
  if (c1 && c2 && c3 && (record.size() <= 9 || is_blank(record[9]))) {
    first = *c1, second = *c2, type = *c3;
    return;
  }
  const auto words = words_of(record);
  const auto w1 = words.size() >= 3 ? integer_of(words[0]) : std::nullopt;
  const auto w2 = words.size() >= 3 ? integer_of(words[1]) : std::nullopt;
  const auto w3 = words.size() >= 3 ? integer_of(words[2]) : std::nullopt;
  if (!w1 || !w2 || !w3) in.fail("cannot read the two atoms and the type of a bond", record);
  first = *w1, second = *w2, type = *w3;
}

// A property record "M  CHG n a1 c1 ... an cn": its first two words, upper-cased, are M and CHG.
bool first_words_are(std::string_view record, std::string_view w1, std::string_view w2) {
  const auto words = words_of(record.substr(0, std::min<std::size_t>(record.size(), property_columns)));
  return words.size() >= 2 && upper(words[0]) == w1 && upper(words[1]) == w2;
}

// Applies the charges of one charge record "M  CHG n a1 c1 ... an cn": n pairs of atom index and
// charge; a later charge of an atom replaces an earlier one. The whole record is checked before a
// charge is stored; a record that cannot be read stops the run naming the file, the line and the
// record.
void apply_charge_record(MolRecords& in, std::string_view record, Array<int>& chargeat) {
  const auto words = words_of(record);
  const auto npairs = words.size() >= 3 ? integer_of(words[2]) : std::nullopt;
  if (!npairs) in.fail("M  CHG record without a readable number of pairs", record);
  if (*npairs < 0) in.fail("M  CHG record with a negative number of pairs " + std::to_string(*npairs), record);
  const std::size_t present = (words.size() - 3) / 2;
  if (static_cast<std::size_t>(*npairs) > present)
    in.fail("M  CHG record announces " + std::to_string(*npairs) + " pairs of atom and charge and holds " +
                std::to_string(present),
            record);
  const int nat = static_cast<int>(chargeat.extent());
  std::vector<std::pair<int, int>> pairs;
  for (std::size_t p = 0; p < static_cast<std::size_t>(*npairs); ++p) {
    const std::string_view atom_word = words[3 + 2 * p], charge_word = words[4 + 2 * p];
    const auto atom = integer_of(atom_word);
    const auto charge = integer_of(charge_word);
    const std::string pair = "pair " + std::to_string(p + 1);
    if (!atom) in.fail("M  CHG record: cannot read the atom index '" + std::string(atom_word) + "' of " + pair, record);
    if (!charge) in.fail("M  CHG record: cannot read the charge '" + std::string(charge_word) + "' of " + pair, record);
    if (*atom < 1 || *atom > nat)
      in.fail("M  CHG record: atom " + std::to_string(*atom) + " of " + pair + " is outside 1 to " +
                  std::to_string(nat),
              record);
    pairs.emplace_back(*atom, *charge);
  }
  for (const auto& [atom, charge] : pairs) chargeat(atom) = charge;
}

// The property block up to this molecule's "M  END" (or the "$$$$" that closes a molecule of an SD
// file, or the end of the file). Charge records set the charges; when there is none, the charge
// codes of the atom block stand.
void read_properties(MolRecords& in, Array<int>& chargeat, const std::vector<int>& block_charges) {
  bool charge_records = false;
  while (const auto record = in.next_if_any()) {
    if (first_words_are(*record, "M", "END")) break;
    if (trimmed(*record) == "$$$$") break;
    if (!first_words_are(*record, "M", "CHG")) continue;
    if (!charge_records) chargeat.fill(0);  // the charge records supersede the atom block
    charge_records = true;
    apply_charge_record(in, *record, chargeat);
  }
  if (!charge_records)
    for (int i = 1; i <= static_cast<int>(block_charges.size()); ++i)
      chargeat(i) = block_charges[static_cast<std::size_t>(i - 1)];
}

// Marks both (i, j) and (j, i) of a bond; an atom outside 1..nat stops the run naming `bound`,
// the second atom being tested first.
void mark_bond(Array<bool, 2>& bound, int nat, int i, int j,
               std::source_location where = std::source_location::current()) {
  if (j < 1 || j > nat) platform::bounds_stop("bound", 2, j, 1, nat, where);
  if (i < 1 || i > nat) platform::bounds_stop("bound", 1, i, 1, nat, where);
  bound(i, j) = true;
  bound(j, i) = true;
}

}  // namespace

void read_mol_v2000(int unit, int& nat, std::string& title, Array<std::string>& sloc, Array<double>& xloc,
                    Array<double>& yloc, Array<double>& zloc, Array<int>& chargeat, int& nbonds,
                    Array<int, 2>& tbondsloc, Array<bool, 2>& bound) {
  // Header block: the molecule name, then the program and comment lines.
  title.assign(title.size(), ' ');
  platform::read_fmt(unit, "(a80)", title);
  MolRecords in(unit);
  in.next("header block");
  in.next("header block");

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
    read_atom(in, in.next("atom block"), xloc(i), yloc(i), zloc(i), sloc(i), code);
    block_charges[static_cast<std::size_t>(i - 1)] = charge_of_code(code);
  }

  // Bond block.
  platform::allocate_new(tbondsloc, nbonds, 3, "tbondsloc");
  for (int k = 1; k <= nbonds; ++k)
    read_bond(in, in.next("bond block"), tbondsloc(k, 1), tbondsloc(k, 2), tbondsloc(k, 3));

  platform::allocate_new(bound, nat, nat, "bound");
  bound.fill(false);
  for (int k = 1; k <= nbonds; ++k) mark_bond(bound, nat, tbondsloc(k, 1), tbondsloc(k, 2));

  // Property block, to this molecule's M  END.
  read_properties(in, chargeat, block_charges);
}

}  // namespace toolbox_molecules
