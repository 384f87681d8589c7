/*
 * Checks the element tables indexed by atomic number 1 to 121, the shell-type tables, symbol
 * lookup, mass conversion, the s- and p-block tests and the initial module data. The tables are
 * 1-based arrays whose out-of-range indexes stop with code 2, which several cases expect. Lookup
 * finds symbols only below fictitious_at, so the later rows have data but cannot be reached by
 * symbol.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <string_view>

#include "platform/array.hpp"
#include "support/stops.hpp"
#include "toolbox/molecules/structure_files/elements.hpp"
#include "toolbox/molecules/structure_files/module_data.hpp"

namespace {

using parametres_molecules::atsymb;
using parametres_molecules::atwght;
using parametres_molecules::covradsb;
using parametres_molecules::vdwradsb;
using platform::Array;
using toolbox_molecules::numatomique1;

TEST(ElementTable, RowsAsTabulated) {
  struct Row {
    int z;
    std::string_view symbol;
    double mass, covalent, vdw;
  };
  // Masses are the widened single-precision values.
  const Row rows[] = {
      {1, "H ", 1.0078999996185303, 32, 109},
      {2, "HE", 4.002600193023682, 46, 140},
      {8, "O ", 15.99940013885498, 63, 152},
      {26, "FE", 55.845001220703125, 116, 200},
      {78, "PT", 195.0780029296875, 123, 175},
      {103, "LR", 262, 161, 200},
      {104, "RF", 261, 0, 200},
      {107, "BH", 264, 0, 200},
      {108, "X ", 277, 0, 200},
      {109, "CP", 268, 0, 200},
      {110, "HP", 0, 0, 180},
      {120, "DD", 0, 0, 200},
      {121, "D ", 2.0136001110076904, 32, 109},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.z);
    EXPECT_EQ(atsymb(r.z), r.symbol);
    EXPECT_EQ(atwght(r.z), r.mass);
    EXPECT_EQ(covradsb(r.z), r.covalent);
    EXPECT_EQ(vdwradsb(r.z), r.vdw);
  }
  // The mass equals the float literal widened to double, so the table holds single-precision
  // values.
  EXPECT_EQ(atwght(1), static_cast<double>(1.0079f));
  // The table spans 1 to 121; reading 122 or 0 stops, naming the array and the bound.
  EXPECT_STOP(atwght(122), 2, "'atwght' above upper bound of 121");
  EXPECT_STOP(covradsb(0), 2, "'covradsb' below lower bound of 1");
}

// The whole van der Waals column: Bondi's radii (A. Bondi, J. Phys. Chem. 68 (1964) 441) on the
// rows of their own elements, except hydrogen and deuterium at 109 pm, uranium (Bondi 186) left at
// the 200 pm that stands for a radius not given, and the pseudo-atom HP at 180.
TEST(ElementTable, VanDerWaalsRadiiAreBondisOnTheirOwnRows) {
  const std::map<int, double> bondi = {
      {2, 140},  {3, 182},  {6, 170},  {7, 155},  {8, 152},  {9, 147},  {10, 154}, {11, 227}, {12, 173},
      {14, 210}, {15, 180}, {16, 180}, {17, 175}, {18, 188}, {19, 275}, {28, 163}, {29, 140}, {30, 139},
      {31, 187}, {33, 185}, {34, 190}, {35, 185}, {36, 202}, {46, 163}, {47, 172}, {48, 158}, {49, 193},
      {50, 217}, {52, 206}, {53, 198}, {54, 216}, {78, 175}, {79, 166}, {80, 155}, {81, 196}, {82, 202},
  };
  const std::map<int, double> own = {{1, 109}, {110, 180}, {121, 109}};
  for (int z = 1; z <= parametres_molecules::element_count; ++z) {
    SCOPED_TRACE(std::string(atsymb(z)));
    const auto b = bondi.find(z);
    const auto o = own.find(z);
    // Bondi's value if listed, else the row's own value, else 200.
    EXPECT_EQ(vdwradsb(z), b != bondi.end() ? b->second : o != own.end() ? o->second : 200.0) << z;
  }
}

TEST(ElementTable, EverySymbolFindsItsOwnRowUpToSeaborgium) {
  for (int z = 1; z <= 121; ++z) {
    SCOPED_TRACE(z);
    ASSERT_EQ(atsymb(z).size(), 2u);
    // Every row's symbol is two characters; lookup gives z below fictitious_at (107) and 0 from
    // there on.
    EXPECT_EQ(numatomique1(atsymb(z)), z < parametres_molecules::fictitious_at ? z : 0);
  }
  EXPECT_EQ(parametres_molecules::fictitious_at, 107);
  // Covalent radii are nonzero through Lr (103) and 0 from Rf on, as the rows above show.
  EXPECT_EQ(parametres_molecules::maxatcrsb, 103);
}

// Codes 1 to 5 are s to g and 12 is sp with 4 orbitals; codes 6 to 11 are blank with 0 orbitals.
TEST(ShellTables, NamesAndOrbitalCounts) {
  using parametres_molecules::nbao;
  using parametres_molecules::typao;
  const std::string_view names[] = {"s ", "p ", "d ", "f ", "g ", "  ", "  ", "  ", "  ", "  ", "  ", "sp"};
  const int counts[] = {1, 3, 5, 7, 9, 0, 0, 0, 0, 0, 0, 4};
  for (int code = 1; code <= 12; ++code) {
    EXPECT_EQ(typao(code), names[code - 1]) << code;
    EXPECT_EQ(nbao(code), counts[code - 1]) << code;
  }
  EXPECT_STOP(nbao(13), 2, "'nbao'");
}

TEST(ElementLookup, Symbols) {
  struct Case {
    std::string_view symbol;
    int z;
  };
  const Case cases[] = {
      {"h", 1},
      {"H", 1},
      {"h ", 1},
      {"H ", 1},
      {"He", 2},
      {"HE", 2},
      {"Ca", 20},
      {"C ", 6},
      {"c", 6},
      {"cl", 17},
      {"Fe1", 26},
      {"Fe_pv", 26},
      {"Sg", 106},
      {"Bh", 0},
      {"D ", 0},
      {"X ", 0},
      {"Cp", 0},
      {"hh", 0},
      {"  ", 0},
      {"", 0},
      {"Hx", 0},
      // Potential names: the element part before the first '_' or '/'.
      {"C_s", 6},
      {"Fe_sv", 26},
      {"O_h", 8},
      {"H_h", 1},
      {"Pt_pv/5a1e", 78},
      {"C/a1b2", 6},
      {"_sv", 0},
  };
  // Case is ignored and a single letter may come with or without padding. Trailing digits and any
  // part after '_' or '/' are cut off, and two-letter symbols win over one, so "Ca" gives 20, not
  // 6. Unknown pairs such as "Hx" give 0.
  for (const Case& c : cases) EXPECT_EQ(numatomique1(c.symbol), c.z) << '"' << c.symbol << '"';
}

TEST(ElementLookup, ArraysOfFourCharacterSymbols) {
  Array<std::string> symb("tsymb", 6);
  const char* labels[] = {"Fe1 ", "C   ", "Ca  ", "h   ", "Bh  ", "XX  "};
  for (int i = 1; i <= 6; ++i) symb(i) = labels[i - 1];
  Array<int> numat("numat", 6);
  numat.fill(-1);
  // Only the first nat entries are filled; "Bh" gives 0 and the sixth keeps its -1.
  toolbox_molecules::numatomique(5, symb, numat);
  const int expected[] = {26, 6, 20, 1, 0, -1};  // the sixth is beyond nat
  for (int i = 1; i <= 6; ++i) EXPECT_EQ(numat(i), expected[i - 1]) << i;

  EXPECT_STOP(toolbox_molecules::numatomique(7, symb, numat), 2, "'tsymb' above upper bound of 6");
  symb(6) = "XX";
  // Each symbol must be four characters long; "XX" is refused even at an index past nat.
  EXPECT_STOP(toolbox_molecules::numatomique(1, symb, numat), 2, "dummy argument 'symb' (2/4)");
}

TEST(AtomicMasses, GramsKilogramsAndPerAtom) {
  Array<int> numat("numat", 3);
  numat(1) = 8;
  numat(2) = 1;
  numat(3) = 121;
  Array<double> atm("atm", 3);
  // gpm gives the table mass, kgpm multiplies it by 0.001, and kg further divides by
  // 6.02214085774e23.
  toolbox_molecules::atomicmassgpm(3, numat, atm);
  EXPECT_EQ(atm(1), 15.99940013885498);
  EXPECT_EQ(atm(2), 1.0078999996185303);
  EXPECT_EQ(atm(3), 2.0136001110076904);

  toolbox_molecules::atomicmasskgpm(3, numat, atm);
  EXPECT_EQ(atm(1), 15.99940013885498 * 0.001);

  toolbox_molecules::atomicmasskg(3, numat, atm);
  EXPECT_EQ(atm(1), 15.99940013885498 * 0.001 / 6.02214085774e23);
  EXPECT_EQ(atm(2), 1.0078999996185303 * 0.001 / 6.02214085774e23);

  atm.fill(7.0);
  // A count of 0 leaves the array untouched.
  toolbox_molecules::atomicmassgpm(0, numat, atm);
  EXPECT_EQ(atm(1), 7.0);
}

TEST(AtomicMasses, ElementNotFoundStops) {
  Array<int> numat("numat", 2);
  numat(1) = 6;
  numat(2) = 0;  // what the lookup gives for an unknown symbol
  Array<double> atm("atm", 2);
  // 0 is refused with the index of the atom, and so is 122, beyond the table.
  EXPECT_STOP(toolbox_molecules::atomicmassgpm(2, numat, atm), 2,
              "Atom 2 has no element (atomic number 0): its element symbol is not one of the element table, so it "
              "has no mass");
  numat(2) = 122;
  EXPECT_STOP(toolbox_molecules::atomicmasskgpm(2, numat, atm), 2, "Atom 2 has no element (atomic number 122)");
  numat(2) = 1;
  EXPECT_STOP(toolbox_molecules::atomicmasskg(3, numat, atm), 2, "'numat' above upper bound of 2");
}

TEST(Blocks, SAndPBlockNumbers) {
  struct Case {
    int z;
    bool s, p;
  };
  const Case cases[] = {
      {1, true, false},   {2, false, false},  {3, true, false},    {4, true, false},   {5, false, true},
      {10, false, true},  {11, true, false},  {12, true, false},   {13, false, true},  {18, false, true},
      {19, true, false},  {20, true, false},  {21, false, false},  {30, false, false}, {31, false, true},
      {36, false, true},  {37, true, false},  {38, true, false},   {49, false, true},  {54, false, true},
      {55, true, false},  {56, true, false},  {57, false, false},  {80, false, false}, {81, false, true},
      {86, false, true},  {87, true, false},  {88, true, false},   {89, false, false}, {112, false, false},
      {113, false, true}, {118, false, true}, {119, false, false}, {0, false, false},  {-3, false, false},
  };
  // s-block means H and groups 1 and 2 except He; p-block means groups 13 to 18. La, Ac, 119, 0
  // and negatives are in neither.
  for (const Case& c : cases) {
    EXPECT_EQ(toolbox_molecules::sbloc(c.z), c.s) << c.z;
    EXPECT_EQ(toolbox_molecules::pbloc(c.z), c.p) << c.z;
  }
}

TEST(ModuleData, InitialValues) {
  // Month names are padded to nine characters, and the date, time and zone strings have the fixed
  // lengths checked below.
  EXPECT_EQ(variables_time::month(1), "January  ");
  EXPECT_EQ(variables_time::month(9), "September");
  EXPECT_EQ(variables_time::month(12), "December ");
  for (int m = 1; m <= 12; ++m) EXPECT_EQ(variables_time::month(m).size(), 9u);
  EXPECT_EQ(variables_time::date.size(), 8u);
  EXPECT_EQ(variables_time::time.size(), 10u);
  EXPECT_EQ(variables_time::zone.size(), 5u);
  EXPECT_EQ(variables_time::values.size(), 8);
  EXPECT_EQ(variables_time::dnpfcs, 0);
  EXPECT_EQ(variables_time::seccs, 0.0);

  // The xyz arrays hold 70000 atoms, and index 70001 stops.
  EXPECT_EQ(variables_xyz::x.size(), 70000);
  EXPECT_EQ(variables_xyz::tsymbat(70000), "    ");
  EXPECT_STOP(variables_xyz::z(70001), 2, "'z' above upper bound of 70000");
}

}  // namespace
