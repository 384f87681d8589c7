#include "toolbox/molecules/analysis/mol_v2000.hpp"

#include <source_location>

#include "platform/argument_checks.hpp"
#include "platform/io.hpp"
#include "platform/stop.hpp"
#include "platform/text.hpp"
#include "platform/argument_checks.hpp"
#include "toolbox/text/console.hpp"
#include "toolbox/text/conversions.hpp"
#include "toolbox/text/tokenizers.hpp"

namespace toolbox_molecules {

using platform::Array;

namespace {

constexpr int property_columns = 300;  // a property record is read as this many columns
constexpr int max_words = 100;         // words of a property record
constexpr int word_length = 20;

// A property record "M  CHG n a1 c1 ... an cn": its first two words, upper-cased, are M and CHG.
bool is_charge_record(int nwords, const Array<std::string>& words) {
  return nwords >= 2 && platform::same_text(toolbox_abc::upcase(words(1)), "M") &&
         platform::same_text(toolbox_abc::upcase(words(2)), "CHG");
}

// Reads every remaining record of `unit` and applies the charges of its charge records; a later
// charge of an atom replaces an earlier one. Returns at the end of the file.
void read_charges(int unit, Array<int>& chargeat) {
  std::string line(property_columns, ' ');
  Array<std::string> words("words", max_words);
  words.fill(std::string(word_length, ' '));
  for (;;) {
    line.assign(property_columns, ' ');
    // Text records cannot be unreadable; any status other than success ends the block, so that a
    // failing unit cannot keep the loop going on a stale record.
    if (!platform::read_fmt_status(unit, "(a300)", line).ok()) return;
    int nwords = 0;
    toolbox_abc::decrypt_genlong(line, nwords, words);
    if (!is_charge_record(nwords, words)) continue;
    const int npairs = toolbox_abc::c2i(words(3));
    for (int p = 1; p <= npairs; ++p) {
      const int atom = toolbox_abc::c2i(words(2 * p + 2));
      const int charge = toolbox_abc::c2i(words(2 * p + 3));
      chargeat(atom) = charge;
    }
  }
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
  // sloc is created here with texts of 4 characters, which is its declared length.

  // Header block: the molecule name, then the program and comment lines.
  title.assign(title.size(), ' ');
  platform::read_fmt(unit, "(a80)", title);
  platform::read_free(unit);
  platform::read_free(unit);

  // Counts line: the first two values.
  platform::read_free(unit, nat, nbonds);
  const int n = nat > 0 ? nat : 0;

  // Atom block.
  platform::allocate_new(xloc, n, "xloc");
  platform::allocate_new(yloc, n, "yloc");
  platform::allocate_new(zloc, n, "zloc");
  platform::allocate_new(sloc, n, "sloc");
  platform::allocate_new(chargeat, n, "chargeat");
  sloc.fill(std::string(4, ' '));
  chargeat.fill(0);
  for (int i = 1; i <= nat; ++i) platform::read_free(unit, xloc(i), yloc(i), zloc(i), sloc(i));

  // Bond block.
  platform::allocate_new(tbondsloc, nbonds, 3, "tbondsloc");
  for (int k = 1; k <= nbonds; ++k) platform::read_free(unit, tbondsloc(k, 1), tbondsloc(k, 2), tbondsloc(k, 3));

  platform::allocate_new(bound, n, n, "bound");
  bound.fill(false);
  for (int k = 1; k <= nbonds; ++k) mark_bond(bound, n, tbondsloc(k, 1), tbondsloc(k, 2));

  // Property lines, to the end of the file.
  read_charges(unit, chargeat);
}

}  // namespace toolbox_molecules
