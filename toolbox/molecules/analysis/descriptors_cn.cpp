// Coordination numbers, their groups and the generalised coordination numbers of the atoms of
// one metal, with the Jmol commands that colour them.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/io.hpp"
#include "platform/stop.hpp"
#include "platform/text.hpp"
#include "platform/text_arrays.hpp"
#include "platform/units.hpp"
#include "toolbox/molecules/analysis/descriptors.hpp"
#include "toolbox/molecules/analysis/neighbour_grid.hpp"
#include "toolbox/molecules/structure_files/elements.hpp"
#include "toolbox/text/console.hpp"

namespace toolbox_molecules {

using platform::Array;
using platform::ArrayView;
using platform::renamed;

namespace {

// clang-format off
// Coordination scale, white to dark blue; entry k for CN k, entry 13 for CN above 12.
constexpr std::array<std::string_view, 13> cn_colours{{
    "xFFFFFF",  //  1
    "xEDEEF7",  //  2
    "xDBDDEF",  //  3
    "xC9CCE8",  //  4
    "xB7BBE0",  //  5
    "xA5AAD9",  //  6
    "x9399D1",  //  7
    "x8188C9",  //  8
    "x6F77C2",  //  9
    "x5D66BA",  // 10
    "x4B55B3",  // 11
    "x3944AB",  // 12
    "x2833A4",  // 13
}};
// clang-format on

// Longest list of atom indices in a group's select line.
constexpr std::size_t select_list_length = 10000;

double single(double v) { return static_cast<double>(static_cast<float>(v)); }
double single(int v) { return static_cast<double>(static_cast<float>(v)); }
double single(std::int64_t v) { return static_cast<double>(static_cast<float>(v)); }

std::string_view colour(int k) { return cn_colours[static_cast<std::size_t>(k - 1)]; }

// A real as a 4-byte integer, by `round` (nearest, halves away from zero) or by truncation toward
// zero; a value beyond the 4-byte range, or not a number, gives the most negative integer, which no
// narrow integer field can show.
int to_int(double v, bool round) {
  const double r = round ? std::round(v) : std::trunc(v);
  if (!(r >= -2147483648.0 && r <= 2147483647.0)) return std::numeric_limits<int>::min();
  return static_cast<int>(r);
}
int nint(double v) { return to_int(v, true); }

void jmol_heading(int iout) {
  platform::write_fmt(iout, R"~(("--------------"))~");
  platform::write_fmt(iout, R"~(("jmol commands:"))~");
  platform::write_fmt(iout, R"~(("--------------"))~");
}

void colour_scheme(int iout) {
  platform::write_fmt(iout, R"~(("set usercolorscheme ",13("[",a7,"] ")))~", std::span(cn_colours));
}

// The two Jmol scripts of a difference file (isosurface or atoms), ranged over -d..d, and the
// legend of the values ref - d .. ref + d.
void difference_scripts(int iout, std::string_view load_layout, double ref, double d) {
  jmol_heading(iout);
  platform::write_fmt(iout, load_layout);
  platform::write_fmt(iout, R"~(("set isosurfacePropertySmoothing false"))~");
  platform::write_fmt(iout, R"~(("isosurface s1 vdw resolution 10.0 map variable CN"))~");
  platform::write_fmt(iout, R"~(("color isosurface range ",f6.2,2x,f6.2))~", -d, d);
  colour_scheme(iout);
  platform::write_fmt(iout, R"~(("color isosurface ""user"""))~");
  platform::write_fmt(iout, R"~(("frank off"))~");
  platform::write_free(iout);
  platform::write_fmt(iout, R"~(("or"))~");
  platform::write_fmt(iout, load_layout);
  platform::write_fmt(iout, R"~(("select all"))~");
  colour_scheme(iout);
  platform::write_fmt(iout, R"~(("color atoms variable CN ""user"" range ",f6.2,2x,f6.2))~", -d, d);
  platform::write_fmt(iout, R"~(("frank off"))~");
  platform::write_free(iout);
  platform::write_fmt(iout, R"~(("Color scale:"))~");
  for (int k = 1; k <= 13; ++k)
    platform::write_fmt(iout, R"~(("CN: ",f5.2,3x,"[",a7,"]"))~", ref - d + (k - 1) * 2 * d / 12, colour(k));
}

// CN.dat (and CNref.dat with a reference), and the groups by CN: ncn(k) atoms listed in row k of
// ncnt for k = 1..12, and 13 for more than 12.
void write_cn_files(int n, ArrayView<const int> cnat, double cnref, ArrayView<int> ncn, ArrayView<int, 2> ncnt) {
  const bool with_cnref = cnref != 0.0;
  platform::open_unit(6666, "CN.dat", platform::FileStatus::unknown);
  if (with_cnref) platform::open_unit(6667, "CNref.dat", platform::FileStatus::unknown);
  for (int i = 1; i <= n; ++i) {
    platform::write_free(6666, cnat(i));
    if (with_cnref) platform::write_free(6667, cnat(i) - nint(cnref));
    if (cnat(i) >= 1) {
      const int k = std::min(cnat(i), 13);
      ncn(k) += 1;
      ncnt(k, ncn(k)) = i;
    }
  }
  platform::close_unit(6666);
  if (with_cnref) platform::close_unit(6667);
}

// The count of every group with its colour, the average CN, then one select line and one colour
// line per group. Every index is written whole: a group whose list would pass
// select_list_length characters goes on with further select and colour lines.
void report_cn_groups(int iout, ArrayView<const int> ncn, ArrayView<const int, 2> ncnt, double average_cn) {
  for (int k = 1; k <= 12; ++k) {
    if (ncn(k) != 0) platform::write_fmt(iout, R"~(("CN ",i2,": ",i5," atoms [",a7,"]"))~", k, ncn(k), colour(k));
  }
  if (ncn(13) != 0) platform::write_fmt(iout, R"~(("CN>12: ",i5," atoms [",a7,"]"))~", ncn(13), colour(13));
  platform::write_fmt(iout, R"~(("CN written in CN.dat"))~");
  platform::write_fmt(iout, R"~(("Average CN: ",f5.2))~", average_cn);
  jmol_heading(iout);
  for (int k = 1; k <= 13; ++k) {
    if (ncn(k) == 0) continue;
    std::string list;
    const auto write_group_lines = [&] {
      platform::write_fmt(iout, R"~(("select (atomno=[",a,"])"))~", platform::trim(list));
      platform::write_fmt(iout, R"~(("color atoms [",a7,"]"))~", colour(k));
    };
    for (int m = 1; m <= ncn(k); ++m) {
      std::string number(10, ' ');
      platform::write_fmt(number, "(i10)", ncnt(k, m));
      const std::string_view digits = platform::trim_both(number);
      if (!list.empty() && list.size() + 1 + digits.size() > select_list_length) {
        write_group_lines();
        list.clear();
      }
      list += ' ';
      list += digits;
    }
    write_group_lines();
  }
}

// The reference CN report and its scripts, or the two lines that say there is no reference.
void report_cn_reference(int iout, double cnref) {
  if (cnref != 0.0) {
    const double d = std::min(13.0 - cnref, cnref - 1.0);
    platform::write_fmt(iout, R"~(("Reference coordination number (CNref): ",i2))~", nint(cnref));
    platform::write_fmt(iout, R"~(("(CN - CNref) written in CNref.dat"))~");
    difference_scripts(iout, R"~(("CN=load(""CNref.dat"")"))~", cnref, d);
  } else {
    platform::write_fmt(iout, R"~(("No reference coordination value (CNref) given as input"))~");
    platform::write_fmt(iout, R"~(("Unable to calculate (CN-CNref)"))~");
  }
}

// gCN.dat (and gCNref.dat with a reference, left open): each atom's generalised CN, the sum of
// its neighbours' CN over cnmax. Returns the average gCN.
double write_gcn_files(int n, ArrayView<const int> cnat, const detail::NeighbourLists& nn, double cnmax,
                       double gcnref, ArrayView<double> cng) {
  const bool with_gcnref = gcnref != 0.0;
  platform::open_unit(6666, "gCN.dat", platform::FileStatus::unknown);
  if (with_gcnref) platform::open_unit(6667, "gCNref.dat", platform::FileStatus::unknown);
  double gcn_sum = 0.0;
  for (int i = 1; i <= n; ++i) {
    double neighbour_cn = 0.0;
    for (int m = 1; m <= cnat(i); ++m) neighbour_cn += single(cnat(nn.neighbour(i, m)));
    cng(i) = neighbour_cn / single(cnmax);
    platform::write_free(6666, cng(i));
    if (with_gcnref) platform::write_free(6667, cng(i) - gcnref);
    gcn_sum += cng(i);
  }
  platform::close_unit(6666);
  return gcn_sum / single(n);
}

// The average gCN, its Jmol script and its colour scale.
void report_gcn(int iout, double average_gcn) {
  platform::write_fmt(iout, R"~(("gCN written in gCN.dat"))~");
  platform::write_fmt(iout, R"~(("Average gCN: ",f5.2))~", average_gcn);
  jmol_heading(iout);
  platform::write_fmt(iout, R"~(("gCN=load(""gCN.dat"")"))~");
  platform::write_fmt(iout, R"~(("select all"))~");
  colour_scheme(iout);
  platform::write_fmt(iout, R"~(("color atoms variable gCN ""user"" range ",f6.2,2x,f6.2))~", 1.0, 13.0);
  platform::write_fmt(iout, R"~(("frank off"))~");
  platform::write_free(iout);
  platform::write_fmt(iout, R"~(("Color scale:"))~");
  for (int k = 1; k <= 13; ++k)
    platform::write_fmt(iout, R"~(("gCN: ",f5.2,3x,"[",a7,"]"))~", static_cast<double>(k), colour(k));
}

// The reference gCN report and its scripts (gCNref.dat closed first), or the two lines that say
// there is no reference.
void report_gcn_reference(int iout, double gcnref) {
  if (gcnref != 0.0) {
    platform::close_unit(6667);
    const double d = std::min(13.0 - gcnref, gcnref - 1.0);
    platform::write_fmt(iout, R"~(("Reference coordination number (gCNref): ",f5.2))~", gcnref);
    platform::write_fmt(iout, R"~(("(generalized CN - gCNref) written in gCNref.dat"))~");
    difference_scripts(iout, R"~(("CN=load(""gCNref.dat"")"))~", gcnref, d);
  } else {
    platform::write_fmt(iout, R"~(("No reference coordination value (gCNref) given as input"))~");
    platform::write_fmt(iout, R"~(("Unable to calculate (gCN-gCNref)"))~");
  }
}

// Stops the run when no atom holds the metal (`mm` the 4 characters that name it): a coordination
// among its atoms would be zeros that say nothing. The message names the metal and the symbols
// present, each once (the first 20 of them).
void require_metal(int n, const Array<bool>& of_metal, std::string_view metal, std::string_view mm,
                   ArrayView<const std::string> symbat) {
  for (int i = 1; i <= n; ++i)
    if (of_metal(i)) return;
  constexpr std::size_t shown = 20;
  std::vector<std::string_view> present;
  int more = 0;
  for (int i = 1; i <= n; ++i) {
    const std::string_view symbol = platform::trim(symbat(i));
    if (std::find(present.begin(), present.end(), symbol) != present.end()) continue;
    if (present.size() < shown)
      present.push_back(symbol);
    else
      ++more;
  }
  std::string list;
  for (const std::string_view symbol : present) list += (list.empty() ? "'" : ", '") + std::string(symbol) + "'";
  if (more > 0) list += " and " + std::to_string(more) + " more";
  platform::runtime_stop("cn_nps: no atom of the " + std::to_string(std::max(n, 0)) + " holds the metal " +
                         std::string(platform::trim(metal)) + " (mm '" + std::string(platform::trim(mm)) +
                         "'); the symbols present: " + (list.empty() ? "none" : list));
}

}  // namespace

void cn_nps(int iout, int n, ArrayView<const double> x, ArrayView<const double> y, ArrayView<const double> z,
            double rmax, double cnmax, double cnref, double gcnref, const std::string& mm,
            ArrayView<const std::string> symbat_arg) {
  platform::require_min_length(mm, 4, "mm");
  platform::require_lengths(symbat_arg, 4, "symbat");
  const auto symbat = renamed(symbat_arg, "symbat");
  const std::string metal = toolbox_abc::upcase(element_symbol(platform::substring(mm, 1, 4, "mm")));
  // The atoms of the metal: their element parts equal the metal's, all four characters compared
  Array<bool> of_metal("of_metal", n);
  for (int i = 1; i <= n; ++i) of_metal(i) = toolbox_abc::upcase(element_symbol(symbat(i))) == metal;
  require_metal(n, of_metal, metal, platform::substring(mm, 1, 4, "mm"), symbat);

  Array<int> cnat("cnat", n);
  Array<int, 2> ncnt("ncnt", 13, n);
  Array<double> cng("cng", n);
  Array<int> ncn("ncn", 13);

  platform::write_fmt(iout, R"~(("Rmax used for CN calculation: ",f5.2,"    Metal: ",a))~", rmax,
                      platform::trim(metal));
  platform::write_fmt(iout, R"~(("-----------------------------"))~");
  platform::write_fmt(iout, R"~(("Standard Coordination numbers"))~");
  platform::write_fmt(iout, R"~(("-----------------------------"))~");

  // Neighbour lists among the atoms of the metal
  const detail::NeighbourLists nn = detail::neighbour_lists("cn_nps", n, x, y, z, rmax, of_metal);
  for (int i = 1; i <= n; ++i) cnat(i) = nn.count(i);
  std::int64_t cn_sum = 0;
  for (int i = 1; i <= n; ++i) cn_sum += cnat(i);
  const double average_cn = single(cn_sum) / single(n);
  write_cn_files(n, cnat, cnref, ncn, ncnt);
  report_cn_groups(iout, ncn, ncnt, average_cn);
  report_cn_reference(iout, cnref);

  // Generalised coordination numbers
  platform::write_free(iout);
  platform::write_fmt(iout, R"~(("--------------------------------"))~");
  platform::write_fmt(iout, R"~(("Generalized Coordination numbers"))~");
  platform::write_fmt(iout, R"~(("--------------------------------"))~");
  platform::write_fmt(iout, R"~(("Maximum coordination number (CNmax): ",i2))~", to_int(cnmax, false));
  const double average_gcn = write_gcn_files(n, cnat, nn, cnmax, gcnref, cng);
  report_gcn(iout, average_gcn);
  report_gcn_reference(iout, gcnref);
}

}  // namespace toolbox_molecules
