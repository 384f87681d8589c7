#include "toolbox/molecules/analysis/mol_v2000_typing.hpp"

#include <source_location>
#include <string_view>
#include <vector>

#include "platform/argument_checks.hpp"
#include "platform/io.hpp"
#include "platform/stop.hpp"
#include "platform/text.hpp"
#include "toolbox/molecules/structure_files/elements.hpp"

namespace toolbox_molecules {

using platform::Array;
using platform::ArrayView;

namespace {

constexpr int max_neighbours = 12;
constexpr std::size_t label_length = 12;

constexpr int hydrogen = 1, boron = 5, carbon = 6, nitrogen = 7, oxygen = 8, fluorine = 9;
constexpr int silicon = 14, phosphorus = 15, sulfur = 16, chlorine = 17, bromine = 35;

// What the element rules look at, for one atom.
struct AtomFacts {
  int index;       // atom number, for the warnings
  int npibd;       // multiple bonds (a triple bond counts once)
  bool triple;     // one of them is a triple bond
  int order_sum;   // sum of the bond orders
  int charge;      // formal charge
  bool planar;     // the caller's planarity flag
  bool bound2npi;  // a neighbour has a multiple bond
  bool methyl;
  bool nitro;
  bool carboxyl;
};

// Three records on `iout` about a nitrogen or phosphorus of the pi system that is not planar.
void warn_not_planar(int iout, int atom, std::string_view first_layout) {
  platform::write_fmt(iout, first_layout, atom);
  platform::write_fmt(iout, "(\"but it is not \"\"planar\"\".\")");
  platform::write_fmt(iout, "(\"You just found a bug, or your molecule is crappy\")");
}

// The element rules: each rule whose condition holds replaces the label of an earlier one, so the
// last rule that holds decides; an empty result means that no rule holds.

std::string_view boron_label(const AtomFacts& a, bool lhyb) {
  if (a.npibd == 0 && (a.bound2npi || a.planar)) return lhyb ? "B sp2" : "B";
  return {};
}

std::string_view carbon_label(const AtomFacts& a, bool lhyb) {
  std::string_view label;
  if (a.npibd == 0) label = "C sp3";
  if (a.npibd == 0 && a.planar) label = lhyb ? "C sp2" : "#C";
  if (a.npibd == 0 && a.bound2npi && a.methyl) label = lhyb ? "Me pi" : "#Me";
  if (a.npibd == 1) label = lhyb ? "C sp2" : "#C";
  if (a.npibd == 2) label = lhyb ? "C sp" : "#Csp";
  // A triple bond counts once among the multiple bonds, yet makes its carbon sp, as two double
  // bonds do.
  if (a.npibd == 1 && a.triple) label = lhyb ? "C sp" : "#Csp";
  return label;
}

std::string_view nitrogen_label(const AtomFacts& a, bool lhyb, int iout) {
  std::string_view label;
  if (lhyb) {
    if (a.npibd == 0) label = "N sp3";
    if (a.npibd == 0 && (a.bound2npi || a.planar)) label = "N2 sp2";
    if (a.npibd == 1 && a.order_sum == 3) label = "N1 sp2";
    if (a.npibd == 1 && a.order_sum == 4) label = "N2 sp2";
    if (a.npibd == 1 && a.order_sum == 3 && a.triple) label = "N1 sp";  // a nitrile's nitrogen
    return label;
  }
  if (a.npibd == 0) label = "N sp3";
  if (a.npibd == 0 && (a.bound2npi || a.planar)) label = "#N2";
  if (a.npibd == 1 && a.order_sum == 3) label = "#N1";
  if (a.charge == 1) label = "N+ sp3";
  if (a.npibd == 1 && a.charge == 1 && a.order_sum == 4 && a.planar) label = "#N+";
  if (a.npibd == 1 && !a.planar)
    warn_not_planar(iout, a.index, "(\"Strange! Atom \",i3,\"(N+) is found to belong to the pi system\")");
  if (a.nitro) label = "#N+";
  return label;
}

std::string_view oxygen_label(const AtomFacts& a, bool lhyb) {
  std::string_view label;
  if (lhyb) {
    if (a.npibd == 0) label = "O sp3";
    if (a.npibd == 0 && a.bound2npi) label = "O2 sp2";
    if (a.npibd == 0 && a.bound2npi && a.charge == -1) label = "O1 sp";
    if (a.npibd == 1) label = "O1 sp";
    return label;
  }
  if (a.npibd == 0) label = "O sp3";
  if (a.npibd == 1 && a.order_sum == 2) label = "#O1";
  if (a.npibd == 0 && (a.bound2npi || a.planar)) label = "#O2";
  if (a.charge == 1) label = "#O+ sp3";
  if (a.npibd == 0 && a.bound2npi && a.charge == 1) label = "#O+";
  if (a.npibd == 1 && a.charge == 1) label = "#O+";
  if (a.npibd == 0 && !a.bound2npi && a.charge == -1) label = "O- not conj.";
  if (a.nitro || a.carboxyl) label = "#O1";
  return label;
}

// Fluorine, chlorine and bromine: a halogen on a multiple-bonded neighbour.
std::string_view halogen_label(const AtomFacts& a, bool lhyb, int z) {
  if (!(a.npibd == 0 && a.bound2npi)) return {};
  switch (z) {
    case fluorine:
      return lhyb ? "F" : "\"F";
    case chlorine:
      return lhyb ? "Cl" : "#Cl";
    default:
      return lhyb ? "Br" : "#Br";
  }
}

// Silicon, phosphorus and sulfur have rules of the pi-system set only.
std::string_view silicon_label(const AtomFacts& a) {
  std::string_view label;
  if (a.npibd == 0) label = "Si sp3";
  if (a.npibd == 0 && a.planar) label = "#Si";
  if (a.npibd == 1) label = "#Si";
  if (a.npibd == 2) label = "#Sisp";
  return label;
}

std::string_view phosphorus_label(const AtomFacts& a, int iout) {
  std::string_view label;
  if (a.npibd == 0) label = "P sp3";
  if (a.npibd == 0 && (a.bound2npi || a.planar)) label = "#P2";
  if (a.npibd == 1 && a.order_sum == 3) label = "#P1";
  if (a.npibd == 1 && a.charge == 1 && a.order_sum == 4 && a.planar) label = "#P+";
  if (a.charge == 1 && a.order_sum == 4 && !a.planar) label = "P+ sp3";
  if (a.npibd == 1 && !a.planar)
    warn_not_planar(iout, a.index, "(\"Strange! Atom \",i3,\"(P+) is found to belong to the pi system\")");
  return label;
}

std::string_view sulfur_label(const AtomFacts& a) {
  std::string_view label;
  if (a.npibd == 0) label = "S sp3";
  if (a.npibd == 1 && a.order_sum == 2) label = "#S1";
  if (a.npibd == 0 && (a.bound2npi || a.planar)) label = "#S2";
  if (a.npibd == 0 && a.bound2npi && a.charge == -1) label = "#S-";
  if (a.npibd == 0 && !a.bound2npi && a.charge == -1) label = "S not conj.";
  return label;
}

// The label of an atom that keeps its symbol: its element's 4 characters and 8 blanks.
std::string symbol_label(const std::string& symbol) { return element_symbol(symbol) + std::string(8, ' '); }

// The label of a p-block atom; the other p-block elements are labelled with their symbol.
std::string p_block_label(const AtomFacts& a, int z, bool lhyb, int iout, const std::string& symbol) {
  switch (z) {
    case boron:
      return std::string(boron_label(a, lhyb));
    case carbon:
      return std::string(carbon_label(a, lhyb));
    case nitrogen:
      return std::string(nitrogen_label(a, lhyb, iout));
    case oxygen:
      return std::string(oxygen_label(a, lhyb));
    case fluorine:
    case chlorine:
    case bromine:
      return std::string(halogen_label(a, lhyb, z));
    case silicon:
      return lhyb ? std::string() : std::string(silicon_label(a));
    case phosphorus:
      return lhyb ? std::string() : std::string(phosphorus_label(a, iout));
    case sulfur:
      return lhyb ? std::string() : std::string(sulfur_label(a));
    default:
      return symbol_label(symbol);
  }
}

// Number of neighbours of atom i with atomic number z (a neighbour counted once per bond).
int neighbours_of_element(int i, int z, const Array<int>& nof_nn, const Array<int, 2>& nn, const Array<int>& numat) {
  int count = 0;
  for (int m = 1; m <= nof_nn(i); ++m)
    if (numat(nn(i, m)) == z) ++count;
  return count;
}

// Marks atom i and each of its oxygen neighbours in `flag`.
void mark_with_oxygens(int i, Array<bool>& flag, const Array<int>& nof_nn, const Array<int, 2>& nn,
                       const Array<int>& numat) {
  flag(i) = true;
  for (int m = 1; m <= nof_nn(i); ++m)
    if (numat(nn(i, m)) == oxygen) flag(nn(i, m)) = true;
}

}  // namespace

void analyze_mol_v2000(int iout, int nat, int /*unused*/, ArrayView<const std::string> symb, int nbonds,
                       ArrayView<const int, 2> tbonds, Array<std::string>& ctype, Array<int>& numat,
                       Array<int>& npibd, Array<int, 2>& nn, Array<int>& nof_nn, int /*unused*/,
                       ArrayView<const bool> planaratom, ArrayView<const int> atchg, bool lhyb, int /*unused*/) {
  // ctype is created here with texts of 12 characters, which is its declared length.
  platform::require_lengths(symb, 4, "symb");
  const auto s = platform::leading(symb, nat, "symb");
  const auto planar = platform::leading(planaratom, nat, "planaratom");
  const auto charge = platform::leading(atchg, nat, "atchg");
  const std::source_location here = std::source_location::current();
  if (nbonds > tbonds.extent(1)) platform::bounds_stop("tbonds", 1, nbonds, 1, tbonds.extent(1), here);
  if (nbonds > 0 && tbonds.extent(2) < 3) platform::bounds_stop("tbonds", 2, 3, 1, tbonds.extent(2), here);

  const int n = nat > 0 ? nat : 0;
  platform::allocate_new(numat, n, "numat");
  platform::allocate_new(npibd, n, "npibd");
  platform::allocate_new(ctype, n, "ctype");
  platform::allocate_new(nn, n, max_neighbours, "nn");
  platform::allocate_new(nof_nn, n, "nof_nn");
  Array<int> nbondsatom("nbondsatom", n);
  Array<bool> triple("triple", n);
  Array<bool> bound2npi("bound2npi", n), methyl("methyl", n), nitro("nitro", n), carboxyl("carboxyl", n);
  ctype.fill(std::string(label_length, ' '));

  numatomique(nat, s, numat);

  // Bond pass: multiple bonds of p-block atoms, bond-order sums, neighbour lists.
  for (int k = 1; k <= nbonds; ++k) {
    const int i = tbonds(k, 1);
    const int j = tbonds(k, 2);
    const int b = tbonds(k, 3);
    if (b > 1) {
      if (pbloc(numat(i))) npibd(i) += 1;
      if (pbloc(numat(j))) npibd(j) += 1;
    }
    if (b == 3) triple(i) = triple(j) = true;
    nbondsatom(i) += b;
    nbondsatom(j) += b;
    nof_nn(i) += 1;
    nn(i, nof_nn(i)) = j;
    nof_nn(j) += 1;
    nn(j, nof_nn(j)) = i;
  }

  // Flags.
  for (int i = 1; i <= nat; ++i)
    for (int m = 1; m <= nof_nn(i); ++m)
      if (npibd(nn(i, m)) > 0) bound2npi(i) = true;
  for (int i = 1; i <= nat; ++i)
    methyl(i) = numat(i) == carbon && npibd(i) == 0 && nof_nn(i) >= 1 &&
                (neighbours_of_element(i, hydrogen, nof_nn, nn, numat) == 3 ||
                 neighbours_of_element(i, carbon, nof_nn, nn, numat) == 3);
  for (int i = 1; i <= nat; ++i)
    if (numat(i) == nitrogen && nbondsatom(i) == 4 && charge(i) == 1 &&
        neighbours_of_element(i, oxygen, nof_nn, nn, numat) == 2)
      mark_with_oxygens(i, nitro, nof_nn, nn, numat);
  for (int i = 1; i <= nat; ++i)
    if (numat(i) == carbon && nbondsatom(i) == 4 && npibd(i) == 1 && charge(i) == 0 &&
        neighbours_of_element(i, oxygen, nof_nn, nn, numat) == 2)
      mark_with_oxygens(i, carboxyl, nof_nn, nn, numat);

  // Typing.
  std::vector<int> neighbours;
  for (int i = 1; i <= nat; ++i) {
    const int z = numat(i);
    if (pbloc(z)) {
      neighbours.clear();
      for (int m = 1; m <= nof_nn(i); ++m) neighbours.push_back(nn(i, m));
      platform::write_free(6, "at ", i, "  nb neighb. ", nof_nn(i), "  list neighb. ", neighbours, "  pi bonds ",
                           npibd(i), "  planar Atom? ", planar(i));
      platform::write_free(6, "                       Methyl pi ", methyl(i), "    2nd neighb pi", bound2npi(i));
      const AtomFacts facts{i,         npibd(i),     triple(i), nbondsatom(i), charge(i),
                            planar(i), bound2npi(i), methyl(i), nitro(i),      carboxyl(i)};
      ctype(i) = platform::fixed(p_block_label(facts, z, lhyb, iout, s(i)), label_length);
    } else if (z == hydrogen) {
      ctype(i) = platform::fixed("H", label_length);
    } else {
      ctype(i) = symbol_label(s(i));
    }
  }
}

}  // namespace toolbox_molecules
