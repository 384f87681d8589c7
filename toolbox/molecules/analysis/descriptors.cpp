// Effective valence electrons, electron counts and effective coordination numbers.
#include "toolbox/molecules/analysis/descriptors.hpp"

#include <array>
#include <span>
#include <string_view>

#include "platform/io.hpp"
#include "platform/text.hpp"
#include "platform/text_arrays.hpp"
#include "platform/units.hpp"
#include "toolbox/molecules/analysis/effective_coordination.hpp"
#include "toolbox/molecules/analysis/neighbour_grid.hpp"
#include "toolbox/molecules/structure_files/elements.hpp"
#include "toolbox/text/console.hpp"

namespace toolbox_molecules {

using platform::Array;
using platform::ArrayView;
using platform::renamed;

namespace {

// Length of the rule line of the electron-count report.
constexpr int wides = 80;

// One row of the effective-valence table: a symbol and its electron count. The lookup compares the
// key with the whole trimmed, upper-cased element part, so "PR3" matches only that exact text.
struct EffectiveValence {
  std::string_view key;  // upper-case symbol, compared whole
  double electrons;
};

// clang-format off
constexpr std::array<EffectiveValence, 12> effective_valence{{
    {"AG", 10.0},
    {"AU",  1.0},
    {"C",   4.0},
    {"CO",  2.0},
    {"H",   1.0},
    {"IR",  7.0},
    {"OS",  6.0},
    {"PD",  9.0},
    {"PR3", 2.0},
    {"PT",  8.0},
    {"RH",  8.0},
    {"RU",  7.0},
}};

// Electron-count scale, dark red through white to black; entry 1 for 8 electrons, 13 for 20.
constexpr std::array<std::string_view, 13> elcount_colours{{
    "x730213",  //  1
    "x990003",  //  2
    "xc60006",  //  3
    "xF30004",  //  4
    "xF87D6A",  //  5
    "xFFD0D0",  //  6
    "xFFFFFF",  //  7
    "xD2D6F8",  //  8
    "x7E7AF8",  //  9
    "x0212FF",  // 10
    "x0003B6",  // 11
    "x000073",  // 12
    "x000000",  // 13
}};
// clang-format on

double single(double v) { return static_cast<double>(static_cast<float>(v)); }
// Rounds through float and back to double, so a count such as 12 is exact, while a fraction such
// as 1/3 loses its low bits.
double single(int v) { return static_cast<double>(static_cast<float>(v)); }

}  // namespace

// Each atom is looked up by a linear search of the 12 rows, stopping at the first match. The
// caller must preset effvale, because an unknown symbol leaves its entry untouched.
void assigneffvale(ArrayView<const std::string> symbl_arg, ArrayView<double> effvale_arg, int n) {
  platform::require_lengths(symbl_arg, 4, "symbl");
  const auto symbl = renamed(symbl_arg, "symbl");
  const auto effvale = renamed(effvale_arg, "effvale");
  for (int i = 1; i <= n; ++i) {
    // The element part is trimmed and upper-cased before the lookup, so "Ru_p" and "ru" both
    // become "RU".
    const std::string key = toolbox_abc::upcase(platform::trim(element_symbol(symbl(i))));
    bool known = false;
    for (const EffectiveValence& row : effective_valence) {
      if (row.key == key) {
        effvale(i) = row.electrons;
        known = true;
        break;
      }
    }
    // Only a warning is written here. The run goes on, and effvale(i) keeps its old value.
    if (!known)
      platform::write_free(6, "Warning !! Effective Number of Valence Electrons not defined for atom: ", i,
                           symbl(i));
  }
}

void elcount_nps(int iout, int n, ArrayView<const double> x, ArrayView<const double> y, ArrayView<const double> z,
                 double rmax, ArrayView<const double> effvalenceel_arg, ArrayView<double> elcnt_arg) {
  const auto effvalenceel = renamed(effvalenceel_arg, "effvalenceel");
  const auto elcnt = renamed(elcnt_arg, "elcnt");
  toolbox_abc::printncf(iout, wides, "=");
  platform::write_fmt(iout, R"~(("Electron Count"))~");
  platform::write_fmt(iout, R"~(("--------------"))~");

  // Neighbour lists over all atoms, whatever their element
  const detail::NeighbourLists nn = detail::neighbour_lists("elcount_nps", n, x, y, z, rmax, {});
  Array<int> cnat("cnat", n);
  // cnat(i) serves twice: as atom i's loop bound, and as the divisor when atom i is itself a
  // neighbour of another atom.
  for (int i = 1; i <= n; ++i) cnat(i) = nn.count(i);

  // Own electrons plus a share of each neighbour's
  platform::open_unit(6666, "elcnt.dat", platform::FileStatus::unknown);
  for (int i = 1; i <= n; ++i) {
    double share = 0.0;
    for (int k = 1; k <= cnat(i); ++k) {
      const int j = nn.neighbour(i, k);
      // Each neighbour spreads its electrons evenly over its own neighbours. For example, a
      // neighbour with 8 electrons and 4 neighbours adds 2.0.
      share += effvalenceel(j) / single(cnat(j));
    }
    elcnt(i) = single(effvalenceel(i)) + share;
    // One free-form record is written per atom, in index order, so line i of elcnt.dat belongs to
    // atom i.
    platform::write_free(6666, elcnt(i));
  }
  platform::close_unit(6666);

  platform::write_fmt(iout, R"~(("Electron Count values written in elcnt.dat"))~");
  platform::write_fmt(iout, R"~(("--------------"))~");
  platform::write_fmt(iout, R"~(("jmol commands:"))~");
  platform::write_fmt(iout, R"~(("--------------"))~");
  platform::write_fmt(iout, R"~(("elc=load(""elcnt.dat"")"))~");
  platform::write_fmt(iout, R"~(("select all"))~");
  // All 13 colours go on one Jmol line, in scale order.
  platform::write_fmt(iout, R"~(("set usercolorscheme ",13("[",a7,"] ")))~", std::span(elcount_colours));
  // The range 8 to 20 spans 13 whole electron counts, one colour each.
  platform::write_fmt(iout, R"~(("color atoms variable elc ""user"" range ",f6.2,2x,f6.2))~", 8.0, 20.0);
  platform::write_fmt(iout, R"~(("frank off"))~");
  platform::write_free(iout);
  platform::write_fmt(iout, R"~(("Color scale:"))~");
  // The legend maps k = 1..13 to Nel = 7 + k, that is 8..20, beside colour k.
  for (int k = 1; k <= 13; ++k)
    platform::write_fmt(iout, R"~(("Nel: ",f3.0,3x,"[",a7,"]"))~", static_cast<double>(7 + k),
                        elcount_colours[static_cast<std::size_t>(k - 1)]);
}

void ecn_nps(int /*unused*/, int n, ArrayView<const double> x, ArrayView<const double> y,
             ArrayView<const double> z) {
  Array<double> ecn("ecn", n);
  // The effective coordination numbers are computed here. Bad coordinates stop the run before
  // ECN.dat is opened.
  detail::effective_coordination(n, x, y, z, ecn);
  platform::open_unit(6666, "ECN.dat", platform::FileStatus::unknown);
  // One free-form record is written per atom, in order, with nothing printed to the report.
  for (int i = 1; i <= n; ++i) platform::write_free(6666, ecn(i));
  platform::close_unit(6666);
}

}  // namespace toolbox_molecules
