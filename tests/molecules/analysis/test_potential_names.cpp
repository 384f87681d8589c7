// A structure whose symbols line holds VASP potential names ("Ru_pv", "Ru_pv/8ab8b2c1", as VASP 6
// writes them) gives, in every routine that matches a symbol with an element or writes an element
// symbol, what the same structure with element symbols gives.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "platform/array.hpp"
#include "platform/text.hpp"
#include "platform/units.hpp"
#include "support/process.hpp"
#include "support/stops.hpp"
#include "toolbox/molecules/analysis/centring.hpp"
#include "toolbox/molecules/analysis/descriptors.hpp"
#include "toolbox/molecules/analysis/mol_v2000_typing.hpp"
#include "toolbox/molecules/electronic/basisset.hpp"
#include "toolbox/molecules/electronic/molden.hpp"
#include "toolbox/molecules/structure_files/elements.hpp"
#include "toolbox/molecules/structure_files/poscar_general.hpp"
#include "toolbox/molecules/structure_files/xyz.hpp"

namespace {

using platform::Array;
using platform::FileStatus;
using namespace toolbox_molecules;

constexpr int in_unit = 41;
constexpr int out_unit = 42;

// The 79-atom particle of ASE's Octahedron("Ru", 5, cutoff=1, latticeconstant=3.80): the fcc sites
// (i, j, k) a/2, i + j + k even, within the (111) planes |i| + |j| + |k| <= 4 and the (100) planes
// |i|, |j|, |k| <= 3. Its atoms 2.687 Angstrom from their neighbours (the next are 3.80 apart) have
// the CN 6 (24 atoms), 7 (12), 9 (24) and 12 (19).
std::string octahedron_poscar(const std::string& symbol) {
  std::ostringstream text;
  text << "Ru octahedron of 79 atoms\n1.0\n20.0 0.0 0.0\n0.0 20.0 0.0\n0.0 0.0 20.0\n " << symbol
       << "\n 79\nCartesian\n";
  for (int i = -3; i <= 3; ++i)
    for (int j = -3; j <= 3; ++j)
      for (int k = -3; k <= 3; ++k)
        if ((i + j + k + 10) % 2 == 0 && std::abs(i) + std::abs(j) + std::abs(k) <= 4)
          text << 1.9 * i << " " << 1.9 * j << " " << 1.9 * k << "\n";
  return text.str();
}

// One set for each element of the table below.
constexpr const char* basis_library =
    "****\nRu 0\nS 2 1.00\n 2.0 0.5\n 0.5 0.5\nP 1 1.00\n 0.4 1.0\n****\n"
    "Fe 0\nS 1 1.00\n 1.5 1.0\n****\nLi 0\nSP 1 1.00\n 0.7 1.0 1.0\n****\n"
    "O 0\nS 1 1.00\n 5.0 1.0\nD 1 1.00\n 0.8 1.0\n****\nPt 0\nS 1 1.00\n 1.2 1.0\n****\n";

// A structure as read_poscargen reads it from "POSCAR", and the texts of its two POSCAR writers.
struct Structure {
  double scale = 0;
  Array<double> a1{"a1", 3}, a2{"a2", 3}, a3{"a3", 3};
  std::string title = std::string(80, ' ');
  int nat = 0, seldyn = 0, direct = 0, nsp = 0;
  Array<std::string> symbat{"symbat"}, optseldyn{"optseldyn"};
  Array<double> x{"x"}, y{"y"}, z{"z"};
  Array<int> nsymbdif{"nsymbdif", 4};
  Array<std::string> symbdif{"symbdif", 4};
  Array<int> ind{"ind"};
  std::string report;  // what the reader printed

  Structure() {
    symbdif.fill("    ");
    platform::ConsoleCapture cap;
    platform::open_unit(in_unit, "POSCAR", FileStatus::old);
    read_poscargen(6, in_unit, scale, a1, a2, a3, title, nat, symbat, x, y, z, seldyn, optseldyn, direct, nsp,
                   nsymbdif, symbdif);
    platform::close_unit(in_unit);
    report = cap.text();
    ind.allocate(nat);
    for (int i = 1; i <= nat; ++i) ind(i) = i;
  }
  std::string poscargen(const test_support::ScratchDir& dir) const {
    platform::open_unit(out_unit, "POSCAR.gen", FileStatus::unknown);
    write_poscargen(6, out_unit, scale, a1, a2, a3, title, nat, symbat, x, y, z, seldyn, optseldyn, direct, nsp,
                    nsymbdif, symbdif);
    platform::close_unit(out_unit);
    return dir.read("POSCAR.gen");
  }
  std::string poscar_box(const test_support::ScratchDir& dir, double a) const {
    platform::open_unit(out_unit, "POSCAR.box", FileStatus::unknown);
    write_poscar(out_unit, 0, 1, a, a, a, 90.0, 90.0, 90.0, title, nat, symbat, x, y, z, ind, "Cartesian", 0);
    platform::close_unit(out_unit);
    return dir.read("POSCAR.box");
  }
};

// Everything the routines that match or write symbols give for one structure.
struct Results {
  std::vector<std::string> symbols;  // symbat as read
  std::vector<int> numat;
  std::string report, cn, gcn;  // cn_nps
  std::vector<double> effvale;
  int warnings = 0;
  std::vector<int> pbs;
  int nbftot = 0;
  std::string molden, xyz, poscargen, poscar, distances;
  std::vector<std::string> labels;
};

Results run_routines(const test_support::ScratchDir& dir, const std::string& symbol, const std::string& metal) {
  Results r;
  dir.write("POSCAR", octahedron_poscar(symbol));
  const Structure st;
  const int nat = st.nat;
  const auto& symbat = st.symbat;
  const std::string& title = st.title;
  const auto &x = st.x, &y = st.y, &z = st.z;
  r.symbols.assign(symbat.begin(), symbat.end());

  Array<int> numat("numat", nat);
  numatomique(nat, symbat, numat);
  r.numat.assign(numat.begin(), numat.end());

  {
    platform::ConsoleCapture cap;
    cn_nps(6, nat, x, y, z, 3.2, 12.0, 0.0, 0.0, platform::fixed(metal, std::max<std::size_t>(4, metal.size())),
           symbat);
    r.report = cap.text();
  }
  r.cn = dir.read("CN.dat");
  r.gcn = dir.read("gCN.dat");

  Array<double> effvale("effvale", nat);
  effvale.fill(-1.0);
  {
    platform::ConsoleCapture cap;
    assigneffvale(symbat, effvale, nat);
    const std::string out = cap.text();
    for (std::size_t at = out.find("Warning"); at != std::string::npos; at = out.find("Warning", at + 1))
      ++r.warnings;
  }
  r.effvale.assign(effvale.begin(), effvale.end());

  dir.write("basis.gbs", basis_library);
  Array<Basisset> bset("bset", 8);
  int nbs = 0;
  platform::open_unit(in_unit, "basis.gbs", FileStatus::old);
  read_basisset(bset, nbs, in_unit, false);
  platform::close_unit(in_unit);
  Array<int> pbs("pbs", nat);
  pointerbasisset(bset, nbs, symbat, nat, pbs, r.nbftot);
  r.pbs.assign(pbs.begin(), pbs.end());

  // The [Atoms] and [PSEUDO] sections, the XYZ frame and the two POSCAR writers.
  Array<double> e("e", 1);
  Array<double, 2> emo("emo", 1, 1), occup("occup", 1, 1);
  Array<double, 3> mo("mo", 1, 1, 1);
  platform::open_unit(out_unit, "x.molden", FileStatus::unknown);
  for (const int section : {2, 3})
    wmoldenformatgen(0, out_unit, section, nat, numat, title, symbat, x, y, z, emo, mo, e, occup, 0, bset, pbs,
                     false, 0, 0);
  platform::close_unit(out_unit);
  r.molden = dir.read("x.molden");
  platform::open_unit(out_unit, "x.xyz", FileStatus::unknown);
  writexyz(out_unit, nat, title, symbat, x, y, z);
  platform::close_unit(out_unit);
  r.xyz = dir.read("x.xyz");
  r.poscargen = st.poscargen(dir);
  r.poscar = st.poscar_box(dir, 20.0);

  // The pair labels of the distances of the first 4 atoms, and the atom labels of the typing.
  histogram_rij(symbat, x, y, z, 0, st.ind, st.ind, 4);
  r.distances = dir.read("Distances.dat");
  Array<int, 2> tbonds("tbonds", 1, 3);
  Array<std::string> ctype("ctype");
  Array<int> typed_numat("numat"), npibd("npibd"), nof_nn("nof_nn");
  Array<int, 2> nn("nn");
  Array<bool> planar("planaratom", nat);
  Array<int> charge("atchg", nat);
  {
    platform::ConsoleCapture quiet;
    analyze_mol_v2000(6, nat, 0, symbat, 0, tbonds, ctype, typed_numat, npibd, nn, nof_nn, 0, planar, charge, true,
                      0);
  }
  r.labels.assign(ctype.begin(), ctype.end());
  return r;
}

struct SymbolForm {
  std::string written;  // on the symbols line
  std::string element;  // the same structure's element symbol, as written in its place
  std::string metal;    // the metal given to cn_nps
  int z;
  double effvale;  // -1 when the element has no effective valence
};

TEST(PotentialNames, EverySymbolFormGivesWhatItsElementGives) {
  test_support::InScratchDir scratch;
  const std::vector<SymbolForm> forms{
      {"Ru", "Ru", "Ru", 44, 7},    {"Ru_pv", "Ru", "Ru", 44, 7},      {"Ru_pv/8ab8b2c1", "Ru", "Ru_pv", 44, 7},
      {"RU_PV", "RU", "ru", 44, 7}, {"ru_sv/1a2b", "ru", "RU", 44, 7}, {"Pt_pv/5a1e", "Pt", "Pt", 78, 8},
      {"Fe_p", "Fe", "Fe", 26, -1}, {"Li_sv", "Li", "Li_sv", 3, -1},   {"O_s", "O", "O", 8, -1},
  };
  for (const SymbolForm& form : forms) {
    SCOPED_TRACE(form.written);
    const Results named = run_routines(scratch.dir, form.written, form.metal);
    const Results plain = run_routines(scratch.dir, form.element, form.element);
    EXPECT_EQ(element_symbol(form.written), platform::fixed(form.element, 4));
    ASSERT_EQ(named.symbols.size(), 79u);
    EXPECT_EQ(named.numat, std::vector<int>(79, form.z));
    EXPECT_EQ(named.numat, plain.numat);
    EXPECT_NE(named.report.find("CN  6:    24 atoms [xA5AAD9]\nCN  7:    12 atoms [x9399D1]\n"
                                "CN  9:    24 atoms [x6F77C2]\nCN 12:    19 atoms [x3944AB]\n"
                                "CN written in CN.dat\nAverage CN:  8.51\n"),
              std::string::npos)
        << named.report;
    EXPECT_EQ(named.report, plain.report);
    EXPECT_EQ(named.cn, plain.cn);
    EXPECT_EQ(named.gcn, plain.gcn);
    EXPECT_EQ(named.effvale, std::vector<double>(79, form.effvale));
    EXPECT_EQ(named.warnings, form.effvale < 0 ? 79 : 0);
    EXPECT_EQ(named.pbs, plain.pbs);
    EXPECT_EQ(named.nbftot, plain.nbftot);
    EXPECT_EQ(named.molden, plain.molden);
    EXPECT_EQ(named.molden.substr(0, 22), "[Atoms] Angs\n" + platform::fixed(form.element, 4) + "    1");
    EXPECT_EQ(named.xyz, plain.xyz);
    EXPECT_EQ(named.poscargen, plain.poscargen);
    EXPECT_EQ(named.poscar, plain.poscar);
    EXPECT_EQ(named.distances, plain.distances);
    EXPECT_EQ(named.labels, plain.labels);
  }
}

TEST(PotentialNames, SpeciesStayAsReadAndAreWrittenAsTheirElements) {
  test_support::InScratchDir scratch;
  // Two potentials of oxygen are two species, each with its own POTCAR entry
  scratch.dir.write("POSCAR",
                    "water\n1.0\n9 0 0\n0 9 0\n0 0 9\n O_s/1a2b O H_h\n 1 1 2\nCartesian\n"
                    "0 0 0\n3 0 0\n0.9 0 0\n0 0.9 0\n");
  const Structure st;
  EXPECT_EQ(st.report.substr(0, st.report.find('\n')), "Read symbols:  O_s  O    H_h ");
  ASSERT_EQ(st.nsp, 3);
  std::istringstream gen(st.poscargen(scratch.dir)), box(st.poscar_box(scratch.dir, 9.0));
  std::vector<std::string> gen_lines, box_lines;
  for (std::string line; std::getline(gen, line);) gen_lines.push_back(line);
  for (std::string line; std::getline(box, line);) box_lines.push_back(line);
  ASSERT_GE(gen_lines.size(), 7u);
  ASSERT_GE(box_lines.size(), 7u);
  EXPECT_EQ(gen_lines[5], "O      O      H   ");
  EXPECT_EQ(gen_lines[6], "     1      1      2");
  EXPECT_EQ(box_lines[5], "    O       O       H   ");
  EXPECT_EQ(box_lines[6], "       1       1       2");
}

TEST(PotentialNames, AMetalThatNoAtomHoldsStopsCoordinationNumbers) {
  test_support::InScratchDir scratch;
  struct Case {
    std::vector<std::string> symbols;
    std::string mm;
    std::string message;
  };
  const std::vector<Case> cases{
      {{"Pt  ", "Pd  ", "Pt  "},
       "Ru  ",
       "no atom of the 3 holds the metal RU (mm 'Ru'); the symbols present: 'Pt', 'Pd'"},
      {{"Ru_p", "Ru_p"}, "Rh_pv", "no atom of the 2 holds the metal RH (mm 'Rh_p'); the symbols present: 'Ru_p'"},
      // A symbol that differs in its first four characters, blanks included, is not the metal
      {{"pT  ", " Pt ", "Pd  "},
       "ptxx",
       "no atom of the 3 holds the metal PTXX (mm 'ptxx'); the symbols present: 'pT', ' Pt', 'Pd'"},
      {{}, "Pt  ", "no atom of the 0 holds the metal PT (mm 'Pt'); the symbols present: none"},
  };
  for (const Case& c : cases) {
    const int n = static_cast<int>(c.symbols.size());
    Array<double> x("x", n), y("y", n), z("z", n);
    Array<std::string> symbat("symbat", n);
    for (int i = 1; i <= n; ++i) {
      x(i) = i, y(i) = 0, z(i) = 0;
      symbat(i) = c.symbols[static_cast<std::size_t>(i - 1)];
    }
    platform::ConsoleCapture cap;
    EXPECT_STOP(cn_nps(6, n, x, y, z, 3.0, 12.0, 12.0, 7.0, c.mm, symbat), 2, "cn_nps: " + c.message);
    EXPECT_EQ(cap.text(), "") << c.mm;
    EXPECT_EQ(scratch.dir.files(), std::vector<std::string>{}) << c.mm;
  }
}

}  // namespace
