#include "toolbox/molecules/electronic/basisset.hpp"

#include <string_view>
#include <vector>

#include "platform/io.hpp"
#include "platform/stop.hpp"
#include "platform/text.hpp"
#include "platform/text_arrays.hpp"
#include "platform/units.hpp"
#include "toolbox/molecules/structure_files/elements.hpp"
#include "toolbox/molecules/electronic/orbitals.hpp"
#include "toolbox/text/console.hpp"
#include "toolbox/text/conversions.hpp"
#include "toolbox/text/tokenizers.hpp"

namespace toolbox_molecules {

using platform::Array;
using platform::ArrayView;

namespace {

// One library record, 80 columns, cut into blank-separated words.
struct LibraryLine {
  std::string text = std::string(80, ' ');
  Array<std::string> words{"cvar", 10};
  int nwords = 0;

  LibraryLine() { words.fill(std::string(20, ' ')); }
  void split() {
    words.fill(std::string(20, ' '));
    toolbox_abc::decrypt_gen(text, nwords, words);
  }
  bool separator() const { return words(1).compare(0, 4, "****") == 0; }
  const std::string& word(int k) const { return words(k); }
};

// Shell-type code of a shell kind; 0 for a kind that is not one of the six.
int shell_code(std::string_view kind) {
  const std::string k = toolbox_abc::upcase(platform::trim(kind));
  if (k == "S") return 1;
  if (k == "P") return 2;
  if (k == "D") return 3;
  if (k == "F") return 4;
  if (k == "G") return 5;
  if (k == "SP") return 12;
  return 0;
}

// The shells of one set, up to the "****" record that closes it (left to be read again).
void read_shells(int unit, Basisset& set, LibraryLine& line) {
  int s = 0, k = 0, nbf = 0;
  for (;;) {
    ++s;
    platform::read_fmt(unit, "(a80)", line.text);
    line.split();
    set.ncong(s) = toolbox_abc::c2i(line.word(2));
    if (const int code = shell_code(line.word(1)); code != 0) set.ntypg(s) = code;
    nbf += parametres_molecules::nbao(set.ntypg(s));
    for (int q = 1; q <= set.ncong(s); ++q) {
      ++k;
      platform::read_fmt(unit, "(a80)", line.text);
      line.split();
      set.exg(k) = toolbox_abc::c2r(line.word(1));
      const int code = set.ntypg(s);
      if (code >= 1 && code <= 5) {
        set.coefg(k, code) = toolbox_abc::c2r(line.word(2));
      } else if (code == 12) {
        set.coefg(k, 1) = toolbox_abc::c2r(line.word(2));
        set.coefg(k, 2) = toolbox_abc::c2r(line.word(3));
      }
    }
    set.nshellg = s;
    set.nprimg = k;
    set.nbfg = nbf;

    // Look ahead: a "****" record closes the set.
    platform::read_fmt(unit, "(a80)", line.text);
    line.split();
    platform::backspace_unit(unit);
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
  LibraryLine line;
  while (platform::read_fmt_status(unit, "(a80)", line.text).ok()) {
    line.split();
    if (line.separator()) continue;
    ++nbs;
    Basisset& set = bset(nbs);
    set.symbg = toolbox_abc::upcase(std::string_view(line.word(1)).substr(0, 4));
    set.iword2g = toolbox_abc::c2i(line.word(2));
    set.iword3g = toolbox_abc::c2i(line.word(3));
    read_shells(unit, set, line);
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
    const std::string wanted = toolbox_abc::upcase(symb(i));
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
