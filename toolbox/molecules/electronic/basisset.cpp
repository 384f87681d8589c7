#include "toolbox/molecules/electronic/basisset.hpp"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <vector>

#include "platform/io.hpp"
#include "platform/stop.hpp"
#include "platform/text.hpp"
#include "platform/text_arrays.hpp"
#include "platform/units.hpp"
#include "toolbox/molecules/structure_files/elements.hpp"
#include "toolbox/text/line_reader.hpp"
#include "toolbox/molecules/electronic/orbitals.hpp"
#include "toolbox/text/console.hpp"

namespace toolbox_molecules {

using toolbox_abc::Fields;
using toolbox_abc::LineReader;

using platform::Array;
using platform::ArrayView;

namespace {

// One library record: its first 80 columns cut into blank-separated words.
struct LibraryLine {
  std::string_view text;
  std::vector<std::string_view> words;

  void take(std::string_view record) {
    text = record.substr(0, std::min<std::size_t>(record.size(), 80));
    words.clear();
    Fields f(text);
    for (std::string_view w = f.next(); !w.empty(); w = f.next()) words.push_back(w);
  }
  std::string_view word(std::size_t k) const { return k <= words.size() ? words[k - 1] : std::string_view(); }
  bool separator() const { return word(1).starts_with("****"); }
  // A blank record or a comment ("!" first), as libraries hold between their sets.
  bool between_sets() const { return words.empty() || words.front().starts_with('!'); }
};

// Shell-type code of a shell kind; 0 for a kind that is not one of the six.
int shell_code(std::string_view kind) {
  const std::string k = toolbox_abc::upcase(kind);
  if (k == "S") return 1;
  if (k == "P") return 2;
  if (k == "D") return 3;
  if (k == "F") return 4;
  if (k == "G") return 5;
  if (k == "SP") return 12;
  return 0;
}

// Whether a word opens the block of effective core potentials that the Basis Set Exchange writes
// after the sets ("RB-ECP", any case).
bool opens_potentials(std::string_view word) {
  return word.size() > 4 && toolbox_abc::upcase(word.substr(word.size() - 4)) == "-ECP";
}

// Passes over a block of effective core potentials as Gaussian reads one, from its name line: a
// name, the highest angular momentum L of its components and the number of core electrons
// ("RB-ECP 2 28"), then L + 1 components, each a title line ("d-ul potential"), a line holding
// the number of its terms, and that many lines of three numbers: the power of r (an integer), the
// exponent and the coefficient.
void pass_over_potentials(LineReader& in, LibraryLine& line) {
  const std::string name(line.word(1));
  const int highest =
      in.int_field(line.word(2), "the highest angular momentum of the potentials " + name, line.text);
  if (highest < 0) in.fail("a negative highest angular momentum of the potentials " + name, line.text);
  const int core = in.int_field(line.word(3), "the number of core electrons of the potentials " + name, line.text);
  if (core < 0) in.fail("a negative number of core electrons of the potentials " + name, line.text);
  const std::string components = std::to_string(static_cast<long long>(highest) + 1);
  for (int c = 0; c <= highest; ++c) {
    const std::string component =
        "component " + std::to_string(c + 1) + " of " + components + " of the potentials " + name;
    in.need("the title line of " + component);
    line.take(in.need("the number of terms of " + component));
    const int terms = in.int_field(line.word(1), "the number of terms of " + component, line.text);
    if (terms < 0) in.fail("a negative number of terms of " + component, line.text);
    for (int t = 1; t <= terms; ++t) {
      const std::string term = "term " + std::to_string(t) + " of " + std::to_string(terms) + " of " + component;
      line.take(in.need(term + " (power of r, exponent and coefficient)"));
      in.int_field(line.word(1), "the power of r of " + term, line.text);
      in.real_field(line.word(2), "the exponent of " + term, line.text);
      in.real_field(line.word(3), "the coefficient of " + term, line.text);
    }
  }
}

// An integer word of the element line; a missing word is 0.
int element_integer(const LineReader& in, const LibraryLine& line, std::size_t k) {
  if (line.word(k).empty()) return 0;
  return in.int_field(line.word(k), k == 2 ? "the element line's second word" : "the element line's third word",
                      line.text);
}

// The square of the scale factor of a shell line, by which Gaussian scales the shell's exponents:
// 1 for a factor of 1, of 0 (which Gaussian takes as 1) or none, whose product keeps every bit.
double scale_square(const LineReader& in, const LibraryLine& line) {
  if (line.word(3).empty()) return 1.0;
  const double factor = in.real_field(line.word(3), "the scale factor of the shell", line.text);
  if (factor < 0.0) in.fail("a negative scale factor", line.text);
  return factor == 0.0 ? 1.0 : factor * factor;
}

// The shells of one set, up to the "****" record that closes it (left to be read again).
void read_shells(LineReader& in, Basisset& set, LibraryLine& line) {
  int s = 0, k = 0, nbf = 0;
  for (;;) {
    ++s;
    line.take(in.need("a shell line (kind and number of primitives)"));
    const int code = shell_code(line.word(1));
    if (code == 0)
      in.fail("expected a shell line whose kind is S, P, D, F, G or SP, found '" + std::string(line.word(1)) +
                  "' in",
              line.text);
    const int primitives = in.int_field(line.word(2), "the number of primitives of the shell", line.text);
    if (primitives < 0) in.fail("negative number of primitives", line.text);
    const double square = scale_square(in, line);
    const std::string element(platform::trim(set.symbg));
    if (s > max_basis_shells)
      in.fail("element " + element + " has more than the " + std::to_string(max_basis_shells) +
                  " shells a set holds",
              line.text);
    if (primitives > max_basis_primitives - k)
      in.fail("the shells of element " + element + " give more than the " + std::to_string(max_basis_primitives) +
                  " primitives a set holds (" + std::to_string(static_cast<long long>(k) + primitives) +
                  " with this one)",
              line.text);
    set.ncong(s) = primitives;
    set.ntypg(s) = code;
    nbf += parametres_molecules::nbao(code);
    for (int q = 1; q <= primitives; ++q) {
      ++k;
      line.take(in.need("primitive " + std::to_string(q) + " of " + std::to_string(primitives) + " of the shell"));
      if (line.separator())
        in.fail("the shell gives " + std::to_string(primitives) + " primitives, but the set closes after " +
                    std::to_string(q - 1),
                line.text);
      const double exponent = in.real_field(line.word(1), "the exponent", line.text);
      set.exg(k) = exponent * square;
      if (!std::isfinite(set.exg(k)) || (set.exg(k) == 0.0) != (exponent == 0.0))
        in.fail("the exponent scaled by the square of the shell's scale factor lies beyond the range of a double",
                line.text);
      if (code >= 1 && code <= 5) {
        set.coefg(k, code) = in.real_field(line.word(2), "the contraction coefficient", line.text);
      } else {
        set.coefg(k, 1) = in.real_field(line.word(2), "the s coefficient", line.text);
        set.coefg(k, 2) = in.real_field(line.word(3), "the p coefficient", line.text);
      }
    }
    set.nshellg = s;
    set.nprimg = k;
    set.nbfg = nbf;

    // Look ahead: a "****" record closes the set.
    line.take(in.need("a shell line or the **** record that closes the set (a library ends with ****)"));
    in.back();
    if (line.separator()) return;
  }
}

void list_sets(ArrayView<const Basisset> bset, int nbs) {
  namespace io = platform::io_detail;
  platform::write_free(6, "Basis Sets found in the library");
  for (int b = 1; b <= nbs; ++b) {
    const Basisset& set = bset(b);
    std::vector<io::OutValue> values{io::out_value(std::string_view(set.symbg))};
    for (int m = 1; m <= set.nshellg; ++m) {
      values.push_back(io::out_value(parametres_molecules::typao(set.ntypg(m))));
      values.push_back(io::out_value(set.ncong(m)));
    }
    io::write_layout(platform::unit_stream(6), "(3x,A4,2x,5(a2,\"[\",i2,\"]\"))", values, true,
                     std::source_location::current());
  }
}

}  // namespace

void initbs(ArrayView<Basisset> bset_in, int& nbs) {
  const auto bset = platform::renamed(bset_in, "bset");
  nbs = 0;
  for (Basisset& set : bset) {
    set.exg.fill(0.0);
    set.coefg.fill(0.0);
    set.ncong.fill(0);
    set.ntypg.fill(0);
    set.iword2g = 0;
    set.iword3g = 0;
  }
}

void read_basisset(ArrayView<Basisset> bset_in, int& nbs, int unit, bool verbose) {
  const auto bset = platform::renamed(bset_in, "bset");
  initbs(bset, nbs);
  LineReader in(unit, "basis-set library");
  LibraryLine line;
  std::string_view record;
  while (in.next(record)) {
    line.take(record);
    if (line.separator() || line.between_sets()) continue;
    if (opens_potentials(line.word(1))) {
      pass_over_potentials(in, line);
      continue;
    }
    // A leading minus before the symbol ("-H 0", as Gaussian allows) is not part of it.
    std::string_view symbol = line.word(1);
    if (symbol.size() > 1 && symbol.front() == '-') symbol.remove_prefix(1);
    const std::string symbg =
        platform::fixed(toolbox_abc::upcase(symbol.substr(0, std::min<std::size_t>(symbol.size(), 4))), 4);
    const int word2 = element_integer(in, line, 2);
    const int word3 = element_integer(in, line, 3);
    // The element line of a block of potentials ("RB 0", then "RB-ECP 3 28").
    std::string_view next;
    if (in.next(next)) {
      line.take(next);
      if (opens_potentials(line.word(1))) {
        pass_over_potentials(in, line);
        continue;
      }
      in.back();
    }
    ++nbs;
    Basisset& set = bset(nbs);
    set.symbg = symbg;
    set.iword2g = word2;
    set.iword3g = word3;
    read_shells(in, set, line);
  }
  if (verbose) list_sets(bset, nbs);
}

void pointerbasisset(ArrayView<const Basisset> bset_in, int nbs, ArrayView<const std::string> symb_in, int nat,
                     ArrayView<int> pbs_in, int& nbftot) {
  platform::require_lengths(symb_in, 4, "symb");
  const auto bset = platform::renamed(bset_in, "bset");
  const auto symb = platform::renamed(symb_in, "symb");
  const auto pbs = platform::renamed(pbs_in, "pbs");
  for (int i = 1; i <= nat; ++i) {
    const std::string wanted = toolbox_abc::upcase(element_symbol(symb(i)));
    int found = 0;
    for (int b = 1; b <= nbs && found == 0; ++b)
      if (toolbox_abc::upcase(bset(b).symbg) == wanted) found = b;
    if (found == 0) {
      platform::write_free(6, "Error. Basis set not found for element ", symb(i));
      platform::write_free(6, "Exit.");
      platform::program_stop();
    }
    pbs(i) = found;
    nbftot += bset(found).nbfg;
  }
}

}  // namespace toolbox_molecules
