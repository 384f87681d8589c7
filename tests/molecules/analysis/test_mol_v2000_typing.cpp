/*
 * Exercises analyze_mol_v2000, which labels each atom of a molecule and derives per-atom arrays of
 * atomic numbers, multiple-bond counts, neighbour counts and neighbour lists. Tests describe
 * molecules as Molecule values, and Inputs turns them into the routine's 1-based input arrays. run
 * passes those arrays to the routine with a temporary warning unit open, captures the console, and
 * reads the warning file back after the unit closes. Typed receives the outputs, which the routine
 * itself creates. The tests compare trimmed labels in both lhyb modes, the derived arrays, the
 * trace and warning text, and the stop messages raised for bad arguments or outputs that already
 * exist.
 */
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/array.hpp"
#include "platform/text.hpp"
#include "platform/units.hpp"
#include "support/process.hpp"
#include "support/stops.hpp"
#include "toolbox/molecules/analysis/mol_v2000.hpp"
#include "toolbox/molecules/analysis/mol_v2000_typing.hpp"
#include "support/samples.hpp"

namespace {

using platform::Array;
using platform::FileStatus;
using toolbox_molecules::analyze_mol_v2000;

// Both differ from unit 6, the console, so warnings written to the warning unit can be told apart
// from what the routine prints.
constexpr int warning_unit = 24;
constexpr int mol_unit = 25;

std::string temp_path(const std::string& name) { return test_support::unique_temp_path("moltyping_" + name); }

// A unit open for the life of the object, closed even when a stop leaves the test early.
struct OpenUnit {
  int unit;
  // Opening in the constructor pairs it with the close in the destructor, so a unit is never left
  // open into the next test.
  OpenUnit(int u, const std::string& path, FileStatus status) : unit(u) { platform::open_unit(u, path, status); }
  ~OpenUnit() { platform::close_unit(unit); }
};

// A molecule as the caller describes it; atoms are numbered from 1.
struct Molecule {
  std::vector<std::string> symbols;
  std::vector<std::array<int, 3>> bonds;  // atom, atom, bond type
  std::vector<int> planar = {};           // atoms flagged planar
  // Pairs of (atom, charge); atoms that are not listed keep whatever atchg holds when it is
  // created.
  std::vector<std::pair<int, int>> charges = {};
};

// The results of one call, in arrays not yet created, with what it wrote.
struct Typed {
  // Each array carries its name, which is what the stop messages below quote, such as "already
  // allocated variable 'ctype'".
  Array<std::string> ctype{"ctype"};
  Array<int> numat{"numat"}, npibd{"npibd"}, nof_nn{"nof_nn"};
  Array<int, 2> nn{"nn"};
  std::string console;   // unit 6
  std::string warnings;  // the warning unit
};

struct Inputs {
  int nat;
  int nbonds;
  Array<std::string> symb;
  Array<int, 2> tbonds;
  Array<bool> planaratom;
  Array<int> atchg;
  // Sizes each array from the Molecule and fills it with 1-based indices; tests may then overwrite
  // single entries or whole arrays to provoke argument failures.
  explicit Inputs(const Molecule& m)
      : nat(static_cast<int>(m.symbols.size())), nbonds(static_cast<int>(m.bonds.size())), symb("symb", nat),
        tbonds("tbonds", nbonds, 3), planaratom("planaratom", nat), atchg("atchg", nat) {
    // Each symbol is fixed to width 4; ArgumentFailures replaces one such entry with a bare "H"
    // and expects a stop that names 'symb'.
    for (int i = 1; i <= nat; ++i) symb(i) = platform::fixed(m.symbols[i - 1], 4);
    for (int k = 1; k <= nbonds; ++k)
      for (int c = 1; c <= 3; ++c) tbonds(k, c) = m.bonds[k - 1][c - 1];
    for (int i : m.planar) planaratom(i) = true;
    for (auto [i, q] : m.charges) atchg(i) = q;
  }
};

// Runs the routine once, writing into out; a stop raised by the routine propagates to the caller
// after the console text has been saved.
void run(const Inputs& in, bool lhyb, Typed& out) {
  const std::string path = temp_path("warnings.txt");
  // The unit opens with status unknown, so removing the file first leaves only this call's
  // warnings in what is read back.
  std::filesystem::remove(path);
  {
    OpenUnit u(warning_unit, path, FileStatus::unknown);
    platform::ConsoleCapture console;
    // On a stop, the captured console is stored before rethrowing, so callers of EXPECT_STOP can
    // still inspect it; the warning file is not read in that case.
    try {
      analyze_mol_v2000(warning_unit, in.nat, 0, in.symb, in.nbonds, in.tbonds, out.ctype, out.numat, out.npibd,
                        out.nn, out.nof_nn, 0, in.planaratom, in.atchg, lhyb, 0);
    } catch (...) {
      out.console = console.text();
      throw;
    }
    out.console = console.text();
  }
  // This runs after the block has closed the unit, so everything written to it is in the file.
  out.warnings = test_support::read_file(path);
}

// Wraps Inputs and run for tests that expect the call to succeed, returning fresh, uncreated
// outputs that the routine fills.
Typed typed(const Molecule& m, bool lhyb) {
  Typed out;
  run(Inputs(m), lhyb, out);
  return out;
}

// Every label must be 12 characters wide before it is trimmed, so a label of the wrong width fails
// even when its text matches.
std::vector<std::string> labels(const Typed& t) {
  std::vector<std::string> result;
  for (const std::string& label : t.ctype) {
    EXPECT_EQ(label.size(), 12u);
    result.emplace_back(platform::trim(label));
  }
  return result;
}

// Kekulé benzene C1..C6 (bond types 1 and 2 alternating), H7..H12.
Molecule benzene() {
  Molecule m{{"C", "C", "C", "C", "C", "C", "H", "H", "H", "H", "H", "H"}, {}};
  // i % 6 + 1 closes the ring with bond 6-1, and 1 + i % 2 gives type 2 for odd i, so bonds 1-2,
  // 3-4 and 5-6 are double and the others single.
  for (int i = 1; i <= 6; ++i) m.bonds.push_back({i, i % 6 + 1, 1 + i % 2});
  // Hydrogen i + 6 sits on ring carbon i.
  for (int i = 1; i <= 6; ++i) m.bonds.push_back({i, i + 6, 1});
  return m;
}

// Toluene's ring C1..C6 (ring hydrogens left out) and its methyl group C7 H8 H9 H10.
Molecule toluene() {
  Molecule m{{"C", "C", "C", "C", "C", "C", "C", "H", "H", "H"}, {}};
  for (int i = 1; i <= 6; ++i) m.bonds.push_back({i, i % 6 + 1, 1 + i % 2});
  m.bonds.push_back({1, 7, 1});
  for (int h = 8; h <= 10; ++h) m.bonds.push_back({7, h, 1});
  return m;
}

// Nitromethane C1 N2(+) O3 (double) O4(-) H5 H6 H7.
Molecule nitromethane(std::vector<int> planar = {}) {
  // Planar flags default to none, so the warnings test can type the same molecule with and without
  // N2 flagged.
  return {{"C", "N", "O", "O", "H", "H", "H"},
          {{1, 2, 1}, {2, 3, 2}, {2, 4, 1}, {1, 5, 1}, {1, 6, 1}, {1, 7, 1}},
          std::move(planar),
          {{2, 1}, {4, -1}}};
}

// C1 is the methyl carbon, C2 the carboxyl carbon, O3 the double-bonded oxygen and O4 the hydroxyl
// oxygen that carries H8.
const Molecule acetic_acid{{"C", "C", "O", "O", "H", "H", "H", "H"},
                           {{1, 2, 1}, {2, 3, 2}, {2, 4, 1}, {1, 5, 1}, {1, 6, 1}, {1, 7, 1}, {4, 8, 1}}};

TEST(AnalyzeMolV2000, LabelsBothModes) {
  struct Case {
    const char* name;
    Molecule molecule;
    std::vector<std::string> hybridisation;  // lhyb true
    std::vector<std::string> pi_system;      // lhyb false
  };
  const std::vector<std::string> six_h(6, "H");
  // Appends the labels of the six hydrogens, atoms 7 to 12, to the six ring labels.
  auto with_h = [&](std::vector<std::string> v) {
    v.insert(v.end(), six_h.begin(), six_h.end());
    return v;
  };
  // Expected labels are given in atom order; an empty string means the routine leaves that atom's
  // label blank.
  const std::vector<Case> cases = {
      {"lone carbon", {{"C"}, {}}, {"C sp3"}, {"C sp3"}},
      {"lone nitrogen", {{"N"}, {}}, {"N sp3"}, {"N sp3"}},
      {"lone oxygen", {{"O"}, {}}, {"O sp3"}, {"O sp3"}},
      {"lone halogens", {{"F", "Cl", "Br"}, {}}, {"", "", ""}, {"", "", ""}},
      {"benzene", benzene(), with_h(std::vector<std::string>(6, "C sp2")),
       with_h(std::vector<std::string>(6, "#C"))},
      // A triple bond makes its atoms sp, though it counts once among their multiple bonds.
      {"acetylene",
       {{"H", "C", "C", "H"}, {{1, 2, 1}, {2, 3, 3}, {3, 4, 1}}},
       {"H", "C sp", "C sp", "H"},
       {"H", "#Csp", "#Csp", "H"}},
      {"hydrogen cyanide", {{"H", "C", "N"}, {{1, 2, 1}, {2, 3, 3}}}, {"H", "C sp", "N1 sp"}, {"H", "#Csp", "#N1"}},
      {"toluene",
       toluene(),
       {"C sp2", "C sp2", "C sp2", "C sp2", "C sp2", "C sp2", "Me pi", "H", "H", "H"},
       {"#C", "#C", "#C", "#C", "#C", "#C", "#Me", "H", "H", "H"}},
      {"ethane (methyl not on a pi system)",
       {{"C", "C", "H", "H", "H", "H", "H", "H"},
        {{1, 2, 1}, {1, 3, 1}, {1, 4, 1}, {1, 5, 1}, {2, 6, 1}, {2, 7, 1}, {2, 8, 1}}},
       {"C sp3", "C sp3", "H", "H", "H", "H", "H", "H"},
       {"C sp3", "C sp3", "H", "H", "H", "H", "H", "H"}},
      {"nitromethane",
       nitromethane({2}),
       {"Me pi", "N2 sp2", "O1 sp", "O1 sp", "H", "H", "H"},
       {"#Me", "#N+", "#O1", "#O1", "H", "H", "H"}},
      {"acetic acid",
       acetic_acid,
       {"Me pi", "C sp2", "O1 sp", "O2 sp2", "H", "H", "H", "H"},
       {"#Me", "#C", "#O1", "#O1", "H", "H", "H", "H"}},
      {"halogens on a double bond",
       {{"C", "C", "F", "Cl", "Br"}, {{1, 2, 2}, {1, 3, 1}, {2, 4, 1}, {2, 5, 1}}},
       {"C sp2", "C sp2", "F", "Cl", "Br"},
       {"#C", "#C", "\"F", "#Cl", "#Br"}},
      {"planar borane",
       {{"B", "H", "H", "H"}, {{1, 2, 1}, {1, 3, 1}, {1, 4, 1}}, {1}},
       {"B sp2", "H", "H", "H"},
       {"B", "H", "H", "H"}},
      {"borane, not planar",
       {{"B", "H", "H", "H"}, {{1, 2, 1}, {1, 3, 1}, {1, 4, 1}}},
       {"", "H", "H", "H"},
       {"", "H", "H", "H"}},
      {"silane",
       {{"Si", "H", "H", "H", "H"}, {{1, 2, 1}, {1, 3, 1}, {1, 4, 1}, {1, 5, 1}}},
       {"", "H", "H", "H", "H"},
       {"Si sp3", "H", "H", "H", "H"}},
      {"hydrogen sulfide", {{"S", "H", "H"}, {{1, 2, 1}, {1, 3, 1}}}, {"", "H", "H"}, {"S sp3", "H", "H"}},
      {"thioformaldehyde",
       {{"C", "S", "H", "H"}, {{1, 2, 2}, {1, 3, 1}, {1, 4, 1}}},
       {"C sp2", "", "H", "H"},
       {"#C", "#S1", "H", "H"}},
      {"vinyl thiolate",
       {{"C", "C", "S"}, {{1, 2, 2}, {1, 3, 1}}, {}, {{3, -1}}},
       {"C sp2", "C sp2", ""},
       {"#C", "#C", "#S-"}},
      {"methanethiolate",
       {{"C", "S", "H", "H", "H"}, {{1, 2, 1}, {1, 3, 1}, {1, 4, 1}, {1, 5, 1}}, {}, {{2, -1}}},
       {"C sp3", "", "H", "H", "H"},
       {"C sp3", "S not conj.", "H", "H", "H"}},
      {"methoxide",
       {{"C", "O", "H", "H", "H"}, {{1, 2, 1}, {1, 3, 1}, {1, 4, 1}, {1, 5, 1}}, {}, {{2, -1}}},
       {"C sp3", "O sp3", "H", "H", "H"},
       {"C sp3", "O- not conj.", "H", "H", "H"}},
      {"hydronium",
       {{"O", "H", "H", "H"}, {{1, 2, 1}, {1, 3, 1}, {1, 4, 1}}, {}, {{1, 1}}},
       {"O sp3", "H", "H", "H"},
       {"#O+ sp3", "H", "H", "H"}},
      {"ammonium",
       {{"N", "H", "H", "H", "H"}, {{1, 2, 1}, {1, 3, 1}, {1, 4, 1}, {1, 5, 1}}, {}, {{1, 1}}},
       {"N sp3", "H", "H", "H", "H"},
       {"N+ sp3", "H", "H", "H", "H"}},
      {"phosphonium",
       {{"P", "H", "H", "H", "H"}, {{1, 2, 1}, {1, 3, 1}, {1, 4, 1}, {1, 5, 1}}, {}, {{1, 1}}},
       {"", "H", "H", "H", "H"},
       {"P+ sp3", "H", "H", "H", "H"}},
      {"planar phosphorus",
       {{"P", "H", "H", "H"}, {{1, 2, 1}, {1, 3, 1}, {1, 4, 1}}, {1}},
       {"", "H", "H", "H"},
       {"#P2", "H", "H", "H"}},
      {"pyridine-like nitrogen",
       {{"C", "N", "C"}, {{1, 2, 2}, {2, 3, 1}}, {2}},
       {"C sp2", "N1 sp2", "C sp3"},
       {"#C", "#N1", "C sp3"}},
      {"symbols kept",
       {{"Fe", "Xx", "Na", "Al", "I", "He"}, {}},
       {"Fe", "Xx", "Na", "Al", "I", "He"},
       {"Fe", "Xx", "Na", "Al", "I", "He"}},
  };
  // Each molecule is typed twice, once per lhyb mode, and each run gets new, uncreated outputs.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(labels(typed(c.molecule, true)), c.hybridisation);
    EXPECT_EQ(labels(typed(c.molecule, false)), c.pi_system);
  }
}

TEST(AnalyzeMolV2000, DerivedArrays) {
  const Typed t = typed(acetic_acid, false);
  // Expected values for acetic acid atoms 1 to 8; for example, C1 bonds to C2, H5, H6 and H7, so
  // its degree is 4, and only C2 and O3 count a multiple bond.
  const int z[8] = {6, 6, 8, 8, 1, 1, 1, 1};
  const int pi[8] = {0, 1, 1, 0, 0, 0, 0, 0};
  const int degree[8] = {4, 3, 1, 2, 1, 1, 1, 1};
  for (int i = 1; i <= 8; ++i) {
    EXPECT_EQ(t.numat(i), z[i - 1]) << i;
    EXPECT_EQ(t.npibd(i), pi[i - 1]) << i;
    EXPECT_EQ(t.nof_nn(i), degree[i - 1]) << i;
  }
  // Neighbours in bond-table order.
  EXPECT_EQ(t.nn.extent(2), 12);
  // C1 occurs in bonds (1,2), (1,5), (1,6) and (1,7), giving 2, 5, 6, 7; C2 occurs in (1,2), (2,3)
  // and (2,4), giving 1, 3, 4.
  const int c1[4] = {2, 5, 6, 7}, c2[3] = {1, 3, 4};
  for (int m = 1; m <= 4; ++m) EXPECT_EQ(t.nn(1, m), c1[m - 1]);
  for (int m = 1; m <= 3; ++m) EXPECT_EQ(t.nn(2, m), c2[m - 1]);
  // O4 meets C2 first, in bond (2,4), and then H8, in bond (4,8).
  EXPECT_EQ(t.nn(4, 2), 8);

  // A triple bond counts once among the multiple bonds; hydrogen is not a p-block atom.
  const Typed acetylene = typed({{"H", "C", "C", "H"}, {{1, 2, 1}, {2, 3, 3}, {3, 4, 1}}}, true);
  EXPECT_EQ(acetylene.npibd(2), 1);
  EXPECT_EQ(acetylene.npibd(1), 0);
  // Only p-block atoms count their multiple bonds: a double bond to iron counts for carbon only.
  const Typed fe = typed({{"Fe", "C"}, {{1, 2, 2}}}, true);
  EXPECT_EQ(fe.npibd(1), 0);
  EXPECT_EQ(fe.npibd(2), 1);
  EXPECT_EQ(fe.numat(1), 26);
}

TEST(AnalyzeMolV2000, SymbolLabelsArePadded) {
  // Xx is not a known element, so its numat is 0, while its label is still the symbol padded to
  // 12; none of these atoms produces a trace record.
  const Typed t = typed({{"Fe", "Xx", "Ca"}, {}}, false);
  EXPECT_EQ(t.ctype(1), "Fe          ");
  EXPECT_EQ(t.ctype(2), "Xx          ");
  EXPECT_EQ(t.numat(2), 0);
  EXPECT_EQ(t.console, "");
}

TEST(AnalyzeMolV2000, TraceRecordsOfPBlockAtoms) {
  // Formaldehyde with a planar carbon: two p-block atoms, two records each, on unit 6 in both
  // modes although the warning unit is another one.
  const Molecule formaldehyde{{"C", "O", "H", "H"}, {{1, 2, 2}, {1, 3, 1}, {1, 4, 1}}, {1}};
  // Each p-block atom writes two lines: its neighbours, pi-bond count and planar flag, followed by
  // the methyl-pi and second-neighbour-pi flags.
  const std::string expected =
      " at            1   nb neighb.            3   list neighb.            2           3           4"
      "   pi bonds            1   planar Atom?  T\n"
      "                        Methyl pi  F     2nd neighb pi T\n"
      " at            2   nb neighb.            1   list neighb.            1   pi bonds            1"
      "   planar Atom?  F\n"
      "                        Methyl pi  F     2nd neighb pi T\n";
  // The trace does not depend on lhyb, and it causes nothing to be written to the warning unit.
  for (bool lhyb : {true, false}) {
    const Typed t = typed(formaldehyde, lhyb);
    EXPECT_EQ(t.console, expected);
    EXPECT_EQ(t.warnings, "");
  }
  // Only Br, atom 2, gets records; with no neighbours, nothing follows "list neighb.".
  const Typed lone = typed({{"H", "Br"}, {}}, true);
  EXPECT_EQ(lone.console,
            " at            2   nb neighb.            0   list neighb.   pi bonds            0   planar Atom?  F\n"
            "                        Methyl pi  F     2nd neighb pi F\n");
}

TEST(AnalyzeMolV2000, WarningsOnNonPlanarPiAtoms) {
  const std::string nitrogen_warning =
      "Strange! Atom   2(N+) is found to belong to the pi system\n"
      "but it is not \"planar\".\n"
      "You just found a bug, or your molecule is crappy\n";
  const std::string phosphorus_warning =
      "Strange! Atom   2(P+) is found to belong to the pi system\n"
      "but it is not \"planar\".\n"
      "You just found a bug, or your molecule is crappy\n";
  struct Case {
    const char* name;
    Molecule molecule;
    bool lhyb;
    std::string label;
    std::string warnings;
  };
  // Methanimine and its phosphorus analogue: C1=X2, H3 H4 on C1, H5 on X2.
  auto imine = [](const char* x, std::vector<int> planar, std::vector<std::pair<int, int>> charges) {
    return Molecule{{"C", x, "H", "H", "H"}, {{1, 2, 2}, {1, 3, 1}, {1, 4, 1}, {2, 5, 1}}, planar, charges};
  };
  // The warning appears only with lhyb false and only when atom 2 is not flagged planar; the
  // hybridisation mode leaves the warning unit empty.
  const std::vector<Case> cases = {
      {"imine", imine("N", {}, {}), false, "#N1", nitrogen_warning},
      {"charged imine", imine("N", {}, {{2, 1}}), false, "N+ sp3", nitrogen_warning},
      {"planar imine", imine("N", {2}, {}), false, "#N1", ""},
      {"imine, hybridisation labels", imine("N", {}, {}), true, "N1 sp2", ""},
      {"nitro group, not planar", nitromethane(), false, "#N+", nitrogen_warning},
      {"nitro group, planar", nitromethane({2}), false, "#N+", ""},
      {"phosphaalkene", imine("P", {}, {}), false, "#P1", phosphorus_warning},
      {"planar phosphaalkene", imine("P", {2}, {}), false, "#P1", ""},
      {"phosphaalkene, hybridisation labels", imine("P", {}, {}), true, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Typed t = typed(c.molecule, c.lhyb);
    EXPECT_EQ(platform::trim(t.ctype(2)), c.label);
    EXPECT_EQ(t.warnings, c.warnings);
    // Warnings go only to the warning unit and never reach the console.
    EXPECT_EQ(t.console.find("Strange"), std::string::npos);
  }
}

TEST(AnalyzeMolV2000, EmptyMolecule) {
  const Typed t = typed({{}, {}}, false);
  // An empty molecule still has its outputs created, each with zero elements.
  EXPECT_TRUE(t.ctype.allocated());
  EXPECT_TRUE(t.nn.allocated());
  EXPECT_EQ(t.ctype.size(), 0);
  EXPECT_EQ(t.nn.size(), 0);
  EXPECT_EQ(t.console, "");
  EXPECT_EQ(t.warnings, "");
}

// The two samples, read and typed; the charges come from the file.
TEST(AnalyzeMolV2000, Samples) {
  SKIP_WITHOUT_SAMPLES();
  struct Case {
    const char* file;
    std::vector<std::string> hybridisation;
    std::vector<std::string> pi_system;
  };
  // culgi_09: CH2=CH-CH(NH3+)-CH2-CH2-C(=O)O-, atoms 1 2 3 5 6 7 carbon, 8 and 18 oxygen, 19 nitrogen.
  std::vector<std::string> culgi_hyb(20, "H"), culgi_pi(20, "H");
  // Maps heavy-atom numbers in the sample to their expected labels in the two modes; every other
  // atom is expected to be "H".
  const std::vector<std::pair<int, std::array<const char*, 2>>> heavy = {
      {1, {"C sp2", "#C"}},    {2, {"C sp2", "#C"}},    {3, {"C sp3", "C sp3"}},
      {5, {"C sp3", "C sp3"}}, {6, {"C sp3", "C sp3"}}, {7, {"C sp2", "#C"}},
      {8, {"O1 sp", "#O1"}},   {18, {"O1 sp", "#O1"}},  {19, {"N sp3", "N+ sp3"}}};
  for (const auto& [i, l] : heavy) {
    culgi_hyb[i - 1] = l[0];
    culgi_pi[i - 1] = l[1];
  }
  std::vector<std::string> ethane = {"C sp3", "C sp3", "H", "H", "H", "H", "H", "H"};
  const std::vector<Case> cases = {{"culgi_09.mol", culgi_hyb, culgi_pi}, {"ethane.mol", ethane, ethane}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    int nat = 0, nbonds = 0;
    std::string title(80, ' ');
    Array<std::string> sloc("sloc");
    Array<double> x("xloc"), y("yloc"), z("zloc");
    Array<int> charges("chargeat");
    Array<int, 2> bonds("tbondsloc");
    Array<bool, 2> bound("bound");
    {
      OpenUnit u(mol_unit, test_support::sample(c.file), FileStatus::old);
      // Sets nat and nbonds and fills the symbol, coordinate, charge and bond arrays; the unit
      // closes at the end of the block, before the typing runs.
      toolbox_molecules::read_mol_v2000(mol_unit, nat, title, sloc, x, y, z, charges, nbonds, bonds, bound);
    }
    // Sized from nat as read from the file, with no atom flagged planar.
    Array<bool> planar("planaratom", nat);
    for (bool lhyb : {true, false}) {
      Typed t;
      {
        // Unit 6 serves as the warning unit here; the capture keeps that output off the test log
        // and is then discarded.
        platform::ConsoleCapture console;
        analyze_mol_v2000(6, nat, 0, sloc, nbonds, bonds, t.ctype, t.numat, t.npibd, t.nn, t.nof_nn, 0, planar,
                          charges, lhyb, 0);
      }
      EXPECT_EQ(labels(t), lhyb ? c.hybridisation : c.pi_system);
    }
  }
}

TEST(AnalyzeMolV2000, ArgumentFailures) {
  const Molecule water{{"O", "H", "H"}, {{1, 2, 1}, {1, 3, 1}}};
  {
    Inputs in(water);
    // The one-character symbol makes the routine stop with code 2 and a message naming its
    // argument 'symb'.
    in.symb(2) = "H";
    Typed t;
    EXPECT_STOP(run(in, true, t), 2, "dummy argument 'symb'");
    // The stop comes before numat is created, so that output stays uncreated.
    EXPECT_FALSE(t.numat.allocated());
  }
  struct Case {
    const char* name;
    void (*spoil)(Inputs&);
    std::string message;
  };
  // Each case spoils one input of water (nat 3, nbonds 2); for example, setting nbonds to 3 makes
  // the routine index row 3 of a tbonds that has two rows.
  const std::vector<Case> cases = {
      {"nat beyond symb", [](Inputs& in) { in.symb = Array<std::string>("symb", 2), in.symb.fill("H   "); },
       "array 'symb'"},
      {"nat beyond planaratom", [](Inputs& in) { in.planaratom = Array<bool>("planaratom", 2); },
       "array 'planaratom'"},
      {"nat beyond atchg", [](Inputs& in) { in.atchg = Array<int>("atchg", 1); }, "array 'atchg'"},
      {"tbonds short of rows", [](Inputs& in) { in.nbonds = 3; }, "Index '3' of dimension 1 of array 'tbonds'"},
      {"tbonds short of columns", [](Inputs& in) { in.tbonds = Array<int, 2>("tbonds", 2, 2); },
       "Index '3' of dimension 2 of array 'tbonds'"},
      {"bond atom outside", [](Inputs& in) { in.tbonds(2, 2) = 4; }, "Index '4' of dimension 1"},
      {"bond atom zero", [](Inputs& in) { in.tbonds(1, 1) = 0; }, "Index '0' of dimension 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Inputs in(water);
    c.spoil(in);
    Typed t;
    EXPECT_STOP(run(in, false, t), 2, c.message);
  }
}

TEST(AnalyzeMolV2000, ThirteenthBondOfAnAtom) {
  Molecule m{{"C"}, {}};
  // Bonds C1 to H2 through H14, 13 bonds in all, one more than the 12 columns of nn.
  for (int h = 2; h <= 14; ++h) {
    m.symbols.push_back("H");
    m.bonds.push_back({1, h, 1});
  }
  Typed t;
  EXPECT_STOP(run(Inputs(m), true, t), 2, "Index '13' of dimension 2 of array 'nn' above upper bound of 12");
  // The neighbour count reaches 13 before the store into column 13 of nn stops the run.
  EXPECT_EQ(t.nof_nn(1), 13);
}

TEST(AnalyzeMolV2000, OutputArrayAlreadyCreated) {
  // The order in which the routine creates its outputs.
  const std::vector<std::string> order = {"numat", "npibd", "ctype", "nn", "nof_nn"};
  const Inputs in(Molecule{{"C", "O"}, {{1, 2, 2}}});
  for (std::size_t k = 0; k < order.size(); ++k) {
    SCOPED_TRACE(order[k]);
    Typed t;
    if (order[k] == "numat") t.numat.allocate(1);
    if (order[k] == "npibd") t.npibd.allocate(1);
    if (order[k] == "ctype") t.ctype.allocate(1);
    if (order[k] == "nn") t.nn.allocate(1, 1);
    if (order[k] == "nof_nn") t.nof_nn.allocate(1);
    EXPECT_STOP(run(in, true, t), 2, "already allocated variable '" + order[k] + "'");
    const std::vector<bool> created = {t.numat.allocated(), t.npibd.allocated(), t.ctype.allocated(),
                                       t.nn.allocated(), t.nof_nn.allocated()};
    // With j <= k: outputs earlier in the order were created before the stop, the k-th was created
    // by the test itself, and later outputs were never created.
    for (std::size_t j = 0; j < order.size(); ++j) EXPECT_EQ(created[j], j <= k) << order[j];
  }
}

}  // namespace
