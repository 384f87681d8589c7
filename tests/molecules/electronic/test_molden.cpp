/*
 * Tests the two Molden writers. wmoldenformatgen writes one section per call, chosen by a section
 * number, to the Molden unit. It draws on atoms, basis sets, MO energies, occupations and
 * coefficients, total energies, and frames read from a second unit. wmoldenformat writes the basis
 * part from stored 80-column lines instead. Water holds a three-atom system that gen passes on,
 * and write_sections opens the Molden file, calls gen for each listed section in order, closes it
 * and returns the text. Tests compare exact text, or split records at blanks as a Molden reader
 * does to check that widened fields still read back, and check stops by code and message.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <vector>
#include <string>

#include "platform/array.hpp"
#include "platform/text.hpp"
#include "platform/units.hpp"
#include "support/process.hpp"
#include "support/stops.hpp"
#include "toolbox/molecules/electronic/basisset.hpp"
#include "toolbox/molecules/electronic/molden.hpp"

namespace {

using platform::Array;
using namespace toolbox_molecules;

// Molden output unit and the unit the frames file is opened on for the geometries section; both
// are handed to InScratch.
constexpr int molden_unit = 46;
constexpr int frames_unit = 47;

struct InScratch : test_support::InScratchDir {
  InScratch() : InScratchDir({molden_unit, frames_unit}) {}
};

// Water with one basis set per element, two MOs per spin of three coefficients.
struct Water {
  // Arrays are indexed from 1: emo and occup by (spin, MO), mo by (spin, coefficient, MO), and pbs
  // gives each atom's basis set, 1 for O and 2 for both H.
  int nat = 3;
  Array<int> numat{"numat", 3};
  // txyz must be 80 columns; the failure test shows that a 79-column one stops.
  std::string txyz = std::string(80, ' ');
  Array<std::string> symb{"symb", 3};
  Array<double> x{"x", 3}, y{"y", 3}, z{"z", 3};
  Array<double, 2> emo{"emo", 2, 2}, occup{"occup", 2, 2};
  Array<double, 3> mo{"mo", 2, 3, 2};
  Array<double> e{"e", 2};
  Array<Basisset> bset{"bset", 2};
  Array<int> pbs{"pbs", 3};
  Water() {
    // Each symbol fills 4 columns; the failure test shows that a one-character symbol stops.
    const char* s[] = {"O   ", "H   ", "H   "};
    const double xs[] = {0.0, 0.757, -0.757}, zs[] = {0.117, -0.469, -0.469};
    for (int i = 1; i <= 3; ++i) {
      symb(i) = s[i - 1];
      numat(i) = i == 1 ? 8 : 1;
      x(i) = xs[i - 1];
      z(i) = zs[i - 1];
      pbs(i) = i == 1 ? 1 : 2;
    }
    // Energies are in hartree and are written in eV with two decimals: -0.5 becomes -13.61 and
    // 0.25 becomes 6.80.
    emo(1, 1) = -0.5;
    emo(1, 2) = 0.25;
    emo(2, 1) = -0.4;
    emo(2, 2) = 0.3;
    occup(1, 1) = 1.0;
    occup(2, 1) = 1.0;
    // Alpha coefficient j of MO i is 0.1*j + 0.01*i, so 0.11 for j=1, i=1; beta ones are -0.1*j +
    // 0.01*i, so -0.09 there.
    for (int s2 = 1; s2 <= 2; ++s2)
      for (int j = 1; j <= 3; ++j)
        for (int i = 1; i <= 2; ++i) mo(s2, j, i) = (s2 == 1 ? 0.1 : -0.1) * j + 0.01 * i;
    e(1) = -76.0;
    e(2) = -76.25;
    // O: one s shell of 2 primitives and one sp shell of 2; H: one s shell of 1.
    Basisset& o = bset(1);
    o.symbg = "O   ";
    // iword3g reaches the [PSEUDO] record of each atom that uses the set: 6 for O and 1 for H.
    o.iword3g = 6;
    o.nshellg = 2;
    o.ntypg(1) = 1;
    o.ncong(1) = 2;
    // Shell code 12 is written as an sp shell, whose primitives use both coefficient columns.
    o.ntypg(2) = 12;
    o.ncong(2) = 2;
    const double ex[] = {130.70932, 23.808861, 5.0331513, 1.1695961};
    // Exponents run over the shells in order: the s shell takes the first two and the sp shell the
    // last two.
    for (int k = 1; k <= 4; ++k) o.exg(k) = ex[k - 1];
    o.coefg(1, 1) = 0.15432897;
    o.coefg(2, 1) = 0.53532814;
    o.coefg(3, 1) = -0.09996723;
    o.coefg(3, 2) = 0.15591627;
    o.coefg(4, 1) = 0.39951283;
    o.coefg(4, 2) = 0.60768372;
    Basisset& h = bset(2);
    h.symbg = "H   ";
    h.iword3g = 1;
    h.nshellg = 1;
    h.ntypg(1) = 1;
    h.ncong(1) = 1;
    h.exg(1) = 1.0;
    h.coefg(1, 1) = 1.0;
  }
  // In the whole-file test, section 1 writes the [Molden Format] head, 2 [Atoms], 3 the shell
  // declarations, [PSEUDO] and [GTO], 4 [MO], 5 [GEOCONV] and 6 [GEOMETRIES]. The two trailing
  // arguments are the MO and coefficient counts, and nstep counts both the frames and the energies
  // listed.
  void gen(int section, bool lbeta = true, int nstep = 2) {
    wmoldenformatgen(frames_unit, molden_unit, section, nat, numat, txyz, symb, x, y, z, emo, mo, e, occup, nstep,
                     bset, pbs, lbeta, 2, 3);
  }
};

std::string write_sections(InScratch& scratch, Water& w, std::initializer_list<int> sections) {
  // The unit is opened with unknown status, and the file is read back only after the unit is
  // closed.
  platform::open_unit(molden_unit, "water.molden", platform::FileStatus::unknown);
  for (int s : sections) w.gen(s);
  platform::close_unit(molden_unit);
  return scratch.dir.read("water.molden");
}

// A coordinate too wide for its 13 columns gets the columns it needs; the others keep theirs.
TEST(WmoldenformatGen, WideCoordinatesKeepTheirDigits) {
  // -1234567.500000 has 15 characters, more than the 13 columns, and is written whole after the
  // usual two blanks; the zeros keep their width.
  InScratch scratch;
  Water w;
  w.x(1) = -1234567.5;
  w.y(2) = 99999999.25;
  w.z(3) = 999999.999999;
  EXPECT_EQ(write_sections(scratch, w, {2}), R"([Atoms] Angs
O       1    8  -1234567.500000       0.000000       0.117000
H       2    1       0.757000  99999999.250000      -0.469000
H       3    1      -0.757000       0.000000  999999.999999
)");
}

// The number after the blank-separated word `key` of a record, as a Molden reader takes it.
double value_after(const std::string& record, const std::string& key) {
  // Words are read with >>, so any run of blanks separates them; a missing key or a word after it
  // that is not a number records a failure.
  std::istringstream in(record);
  std::string word;
  while (in >> word)
    if (word == key) {
      double v = 0;
      in >> v;
      EXPECT_FALSE(in.fail()) << record;
      return v;
    }
  ADD_FAILURE() << "no " << key << " in '" << record << "'";
  return 0;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  // A final newline adds no empty entry, so the count equals the records written.
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

// The alpha MO 1 of water with the energy (hartree), the occupation and coefficient 1 of a case:
// values that fit keep their fields byte for byte; the others get wider fields, a blank before them,
// and read back.
TEST(WmoldenformatGen, MoValuesInFieldsWideEnough) {
  const double ev = 27.2113957;
  struct Case {
    const char* name;
    double energy, occupation, coefficient;
    const char* records;  // the four records of the MO's head and first coefficient
  };
  const std::vector<Case> cases = {
      {"widest that fit", -999999999.99 / ev, -99999.999999, -99999.999999, R"( Ene=-999999999.99
 Spin= Alpha
 Occup=-99999.999999
    1  -99999.999999)"},
      {"small values", 0.0, 0.5, -0.5, R"( Ene=         0.00
 Spin= Alpha
 Occup=     0.500000
    1      -0.500000)"},
      {"energy of ten thousand million eV", -1.0e10 / ev, 2.0, 0.25, R"( Ene= -10000000000.00
 Spin= Alpha
 Occup=     2.000000
    1       0.250000)"},
      {"occupation and coefficient beyond 13 columns", 0.25, 1.0e6, 123456789.0, R"( Ene=         6.80
 Spin= Alpha
 Occup= 1000000.000000
    1  123456789.000000)"},
      {"negative wide values", -1.0e12 / ev, -1.0e7, -1.0e7, R"( Ene= -1000000000000.00
 Spin= Alpha
 Occup= -10000000.000000
    1  -10000000.000000)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InScratch scratch;
    Water w;
    w.emo(1, 1) = c.energy;
    w.occup(1, 1) = c.occupation;
    w.mo(1, 1, 1) = c.coefficient;
    // lines[0] is the [MO] head, lines[1] to [4] are alpha MO 1's Ene, Spin, Occup and first
    // coefficient, and lines[5] is its second coefficient, 0.21 from the fixture.
    const auto lines = lines_of(write_sections(scratch, w, {4}));
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ(lines[1] + "\n" + lines[2] + "\n" + lines[3] + "\n" + lines[4], c.records);
    EXPECT_EQ(lines[5], "    2       0.210000") << "the next record keeps its fields";
    // Read back by the words of the records.
    const std::string ene = lines[1].substr(lines[1].find('=') + 1);
    const std::string occ = lines[3].substr(lines[3].find('=') + 1);
    // The energy is compared after rounding to the two decimals written; occupation and
    // coefficient are written with six decimals and are expected back unchanged.
    EXPECT_DOUBLE_EQ(std::stod(ene), std::round(ev * c.energy * 100) / 100);
    EXPECT_DOUBLE_EQ(std::stod(occ), c.occupation);
    EXPECT_DOUBLE_EQ(value_after(lines[4], "1"), c.coefficient);
  }
}

// Counts and indices beyond their integer fields: an index of 100000 coefficients, a thousand
// atoms, atomic numbers and primitive counts of three digits.
TEST(WmoldenformatGen, IndicesInFieldsWideEnough) {
  InScratch scratch;
  // One basis set of 100 primitives serves all 1000 atoms through pbs, and one MO has 100000
  // coefficients, of which only the last two are nonzero.
  const int nat = 1000, ncoef = 100000;
  Array<int> numat("numat", nat), pbs("pbs", nat);
  Array<std::string> symb("symb", nat);
  Array<double> x("x", nat), y("y", nat), z("z", nat), e("e", 1);
  Array<double, 2> emo("emo", 1, 1), occup("occup", 1, 1);
  Array<double, 3> mo("mo", 1, ncoef, 1);
  Array<Basisset> bset("bset", 1);
  symb.fill("Xx12");
  numat.fill(1);
  numat(nat) = 1000;
  pbs.fill(1);
  mo(1, ncoef, 1) = 0.5;
  mo(1, 99999, 1) = -0.5;
  Basisset& set = bset(1);
  set.iword3g = 100;
  set.nshellg = 1;
  set.ntypg(1) = 1;
  set.ncong(1) = 100;
  for (int p = 1; p <= 100; ++p) set.exg(p) = 1.0, set.coefg(p, 1) = 1.0;
  const std::string txyz(80, ' ');
  platform::open_unit(molden_unit, "big.molden", platform::FileStatus::unknown);
  // Only sections 2, 3 and 4 are written, with no frames unit; lbeta false writes the alpha MO
  // only.
  for (int section : {2, 3, 4})
    wmoldenformatgen(0, molden_unit, section, nat, numat, txyz, symb, x, y, z, emo, mo, e, occup, 0, bset, pbs,
                     false, 1, ncoef);
  platform::close_unit(molden_unit);
  const auto lines = lines_of(scratch.dir.read("big.molden"));
  // Expected count: [Atoms] and one record per atom; [5D7F], [PSEUDO] and one record per atom;
  // [GTO] and, per atom, a set header, a shell line, 100 primitives and a blank; then [MO], Ene,
  // Spin, Occup and one record per coefficient.
  ASSERT_EQ(lines.size(), 1u + nat + 2u + nat + 1u + nat * (2u + 100u + 1u) + 4u + ncoef);
  EXPECT_EQ(lines[999], "Xx12  999    1       0.000000       0.000000       0.000000");
  EXPECT_EQ(lines[1000], "Xx12 1000  1000       0.000000       0.000000       0.000000");
  // In [PSEUDO], index 999 takes five columns while 1000 is written as '  1000' with an extra
  // blank before it.
  EXPECT_EQ(lines[nat + 2 + 999], "Xx12  999  100");
  EXPECT_EQ(lines[nat + 2 + 1000], "Xx12  1000  100");
  const std::size_t gto = 2u * nat + 3u;  // "[GTO]"
  EXPECT_EQ(lines[gto + 2], "s   100  1.00");
  // Index 100000 takes six columns while the coefficient value keeps its 15-column width.
  EXPECT_EQ(lines[lines.size() - 2], "99999      -0.500000");
  EXPECT_EQ(lines.back(), "100000       0.500000");
}

// An atom index is kept apart from a symbol of four characters by at least one blank, from index
// 10000 on (where i5 is full) and beyond 5 digits; a shorter symbol leaves the usual fields. Each
// record splits at blanks into the six values written, as a Molden reader takes them.
TEST(WmoldenformatGen, AtomIndexApartFromTheSymbol) {
  InScratch scratch;
  const int nat = 100000;
  Array<int> numat("numat", nat), pbs("pbs", nat);
  Array<std::string> symb("symb", nat);
  Array<double> x("x", nat), y("y", nat), z("z", nat), e("e", 1);
  Array<double, 2> emo("emo", 1, 1), occup("occup", 1, 1);
  Array<double, 3> mo("mo", 1, 1, 1);
  Array<Basisset> bset("bset", 1);
  // A label of 4 characters fills the symbol's columns; a potential name is written as its element
  symb.fill("Pt12");
  symb(10001) = "Pt_p";
  numat.fill(78);
  // For i = 9999: x = 7399.26 + 0.74*4 = 7402.22; y = -0.5*0, a negative zero printed as
  // -0.000000; z = 9.999.
  for (int i = 1; i <= nat; ++i) {
    x(i) = 7399.26 + 0.74 * (i % 5);
    y(i) = -0.5 * (i % 3);
    z(i) = i / 1000.0;
  }
  const std::string txyz(80, ' ');
  platform::open_unit(molden_unit, "atoms.molden", platform::FileStatus::unknown);
  // Only section 2 is written, with zero MO and coefficient counts.
  wmoldenformatgen(0, molden_unit, 2, nat, numat, txyz, symb, x, y, z, emo, mo, e, occup, 0, bset, pbs, false, 0, 0);
  platform::close_unit(molden_unit);
  const auto lines = lines_of(scratch.dir.read("atoms.molden"));
  ASSERT_EQ(lines.size(), 1u + nat);
  const std::string expected = R"(Pt12 9999   78    7402.220000      -0.000000       9.999000
Pt12 10000   78    7399.260000      -0.500000      10.000000
Pt  10001   78    7400.000000      -1.000000      10.001000
Pt12 99999   78    7402.220000      -0.000000      99.999000
Pt12 100000   78    7399.260000      -0.500000     100.000000
)";
  EXPECT_EQ(lines[9999] + "\n" + lines[10000] + "\n" + lines[10001] + "\n" + lines[99999] + "\n" + lines[100000] +
                "\n",
            expected);
  for (int i = 1; i <= nat; ++i) {
    std::istringstream in(lines[static_cast<std::size_t>(i)]);
    std::string symbol;
    int index = 0, number = 0;
    double v[3] = {};
    in >> symbol >> index >> number >> v[0] >> v[1] >> v[2];
    ASSERT_FALSE(in.fail()) << lines[static_cast<std::size_t>(i)];
    ASSERT_EQ(symbol, i == 10001 ? "Pt" : "Pt12") << i;
    ASSERT_EQ(index, i);
    ASSERT_EQ(number, 78) << i;
    ASSERT_NEAR(v[0], x(i), 5e-7) << i;
    ASSERT_NEAR(v[1], y(i), 5e-7) << i;
    ASSERT_NEAR(v[2], z(i), 5e-7) << i;
  }
}

// A library's shell scale factor reaches the [GTO] section as scaled exponents (by its square, as
// Gaussian applies it) under the factor 1.00.
TEST(WmoldenformatGen, ScaledExponentsOfALibrary) {
  constexpr int library_unit = 48;
  InScratch scratch;
  Water w;
  // The library's O shell carries scale factor 1.24, so its exponent is written as 3.42525091 *
  // 1.24^2 = 5.2666658 under factor 1.00; H's factor 1.00 leaves its exponent as read.
  scratch.dir.write("library.gbs",
                    "O 0\nS 1 1.24\n 3.42525091 0.15432897\n****\nH 0\nS 1 1.00\n 3.42525091 0.15432897\n****\n");
  platform::open_unit(library_unit, "library.gbs", platform::FileStatus::old);
  int nbs = 0;
  read_basisset(w.bset, nbs, library_unit, false);
  platform::close_unit(library_unit);
  const std::string gto = write_sections(scratch, w, {3});
  EXPECT_NE(gto.find("           1   0\ns    1  1.00\n 0.5266665799D+01   0.1543289700D+00\n"), std::string::npos)
      << gto;
  EXPECT_NE(gto.find("           2   0\ns    1  1.00\n 0.3425250910D+01   0.1543289700D+00\n"), std::string::npos)
      << gto;
}

TEST(WmoldenformatGen, WholeFile) {
  InScratch scratch;
  Water w;
  scratch.dir.write("frames.xyz",
                    "3\nstep 1\nO 0.0 0.0 0.1\nH 0.7 0.0 -0.4\nH -0.7 0.0 -0.4\n"
                    "3\nstep 2\nO 0.0 0.0 0.2\nH 0.8 0.0 -0.5\nH -0.8 0.0 -0.5\n");
  // The frames unit is opened old on a two-frame XYZ file. Section 6 copies each frame with its
  // title padded to 80 columns and coordinates in ten decimals. Section 5 lists e under energy and
  // 1.0 for every force and step entry, and sections 7 and 0 add no text here.
  platform::open_unit(frames_unit, "frames.xyz", platform::FileStatus::old);
  EXPECT_EQ(write_sections(scratch, w, {1, 2, 3, 4, 5, 6, 7, 0}), R"([Molden Format]
[Atoms] Angs
O       1    8       0.000000       0.000000       0.117000
H       2    1       0.757000       0.000000      -0.469000
H       3    1      -0.757000       0.000000      -0.469000
[5D7F]
[PSEUDO]
O       1   6
H       2   1
H       3   1
[GTO]
           1   0
s    2  1.00
 0.1307093200D+03   0.1543289700D+00
 0.2380886100D+02   0.5353281400D+00
sp   2  1.00
 0.5033151300D+01  -0.9996723000D-01   0.1559162700D+00
 0.1169596100D+01   0.3995128300D+00   0.6076837200D+00

           2   0
s    1  1.00
 0.1000000000D+01   0.1000000000D+01

           3   0
s    1  1.00
 0.1000000000D+01   0.1000000000D+01

[MO]
 Ene=       -13.61
 Spin= Alpha
 Occup=     1.000000
    1       0.110000
    2       0.210000
    3       0.310000
 Ene=         6.80
 Spin= Alpha
 Occup=     0.000000
    1       0.120000
    2       0.220000
    3       0.320000
 Ene=       -10.88
 Spin= Beta
 Occup=     1.000000
    1      -0.090000
    2      -0.190000
    3      -0.290000
 Ene=         8.16
 Spin= Beta
 Occup=     0.000000
    1      -0.080000
    2      -0.180000
    3      -0.280000
[GEOCONV]
energy
  -76.000000000000000     
  -76.250000000000000     
max-force
 1.0
 1.0
rms-force
 1.0
 1.0
max-step
 1.0
 1.0
rms-step
 1.0
 1.0
[GEOMETRIES] XYZ
           3
step 1                                                                          
O           0.0000000000        0.0000000000        0.1000000000
H           0.7000000000        0.0000000000       -0.4000000000
H          -0.7000000000        0.0000000000       -0.4000000000
           3
step 2                                                                          
O           0.0000000000        0.0000000000        0.2000000000
H           0.8000000000        0.0000000000       -0.5000000000
H          -0.8000000000        0.0000000000       -0.5000000000
)");
}

// A frame title of more than 80 bytes, read as 80 bytes that end inside "é", is copied as 80 bytes
// of whole characters: the unfinished character gives way to a blank.
TEST(WmoldenformatGen, GeometryTitlesEndOnACharacterBoundary) {
  InScratch scratch;
  Water w;
  // 79 bytes of a plus the first byte of é make the 80 bytes read; that lone byte becomes a blank,
  // so the title is 79 a and one blank.
  scratch.dir.write("frames.xyz", "1\n" + std::string(79, 'a') + "\xC3\xA9t\xC3\xA9\nO 0.0 0.0 0.1\n");
  platform::open_unit(frames_unit, "frames.xyz", platform::FileStatus::old);
  platform::open_unit(molden_unit, "water.molden", platform::FileStatus::unknown);
  w.gen(6, false, 1);
  platform::close_unit(molden_unit);
  EXPECT_EQ(scratch.dir.read("water.molden"), R"([GEOMETRIES] XYZ
           1
aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa 
O           0.0000000000        0.0000000000        0.1000000000
)");
}

// The spherical shell kinds are declared before the basis sets: 5 d and 7 f always, 9 g when a g
// shell is written for one of the atoms.
TEST(WmoldenformatGen, DeclaresSphericalShellKinds) {
  struct Case {
    const char* name;
    // The shell codes in the cases are 1 for s, 3 for d, 4 for f and 5 for g; with atoms 1 only O
    // is written, so H's g shell brings no [9G].
    int hydrogen_shell;  // shell code of the hydrogen set's one shell
    int atoms;
    const char* declared;
  };
  const Case cases[] = {
      {"s and sp shells", 1, 3, "[5D7F]\n[PSEUDO]\n"},
      {"a d shell", 3, 3, "[5D7F]\n[PSEUDO]\n"},
      {"an f shell", 4, 3, "[5D7F]\n[PSEUDO]\n"},
      {"a g shell", 5, 3, "[5D7F]\n[9G]\n[PSEUDO]\n"},
      {"a g shell of a set no atom written uses", 5, 1, "[5D7F]\n[PSEUDO]\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InScratch scratch;
    Water w;
    w.nat = c.atoms;
    w.bset(2).ntypg(1) = c.hydrogen_shell;
    const std::string text = write_sections(scratch, w, {3});
    EXPECT_EQ(text.substr(0, std::string(c.declared).size()), c.declared);
    // Only when an H atom is written does its g shell appear in [GTO].
    if (c.hydrogen_shell == 5 && c.atoms == 3) {
      EXPECT_NE(text.find("\n           2   0\ng    1  1.00\n"), std::string::npos) << text;
    }
  }
}

TEST(WmoldenformatGen, EmptyCounts) {
  InScratch scratch;
  Water w;
  // With nat 0, nstep 0 and zero MOs, each section writes only its head records.
  w.nat = 0;
  platform::open_unit(molden_unit, "water.molden", platform::FileStatus::unknown);
  w.gen(2);
  w.gen(3);
  w.gen(5, false, 0);
  w.gen(6, false, 0);
  wmoldenformatgen(frames_unit, molden_unit, 4, 0, w.numat, w.txyz, w.symb, w.x, w.y, w.z, w.emo, w.mo, w.e, w.occup,
                   0, w.bset, w.pbs, true, 0, 3);
  platform::close_unit(molden_unit);
  EXPECT_EQ(scratch.dir.read("water.molden"),
            "[Atoms] Angs\n[5D7F]\n[PSEUDO]\n[GTO]\n[GEOCONV]\nenergy\nmax-force\nrms-force\nmax-step\nrms-step\n"
            "[GEOMETRIES] XYZ\n[MO]\n");
}

TEST(WmoldenformatGen, AlphaOnlyWithOneSpinRow) {
  InScratch scratch;
  Water w;
  Array<double, 2> emo("emo", 1, 2), occup("occup", 1, 2);
  Array<double, 3> mo("mo", 1, 3, 2);
  platform::open_unit(molden_unit, "water.molden", platform::FileStatus::unknown);
  // With lbeta false one spin row of emo, occup and mo is enough; with lbeta true the writer
  // reaches for a second row and stops naming 'emo'.
  wmoldenformatgen(0, molden_unit, 4, 3, w.numat, w.txyz, w.symb, w.x, w.y, w.z, emo, mo, w.e, occup, 0, w.bset,
                   w.pbs, false, 2, 3);
  EXPECT_STOP(wmoldenformatgen(0, molden_unit, 4, 3, w.numat, w.txyz, w.symb, w.x, w.y, w.z, emo, mo, w.e, occup, 0,
                               w.bset, w.pbs, true, 2, 3),
              2, "array 'emo'");
}

TEST(WmoldenformatGen, Failures) {
  InScratch scratch;
  // Each block starts from a fresh Water and breaks one input: txyz one column short, a
  // one-character symbol, shell code 13, an atom pointing at set 3 of 2, and 21 shells.
  platform::open_unit(molden_unit, "water.molden", platform::FileStatus::unknown);
  {
    Water w;
    w.txyz = std::string(79, ' ');
    EXPECT_STOP(w.gen(1), 2, "txyz");
  }
  {
    Water w;
    w.symb(3) = "H";
    EXPECT_STOP(w.gen(1), 2, "symb");
  }
  {
    Water w;
    w.bset(2).ntypg(1) = 13;
    EXPECT_STOP(w.gen(3), 2, "array 'typao'");
  }
  {
    Water w;
    w.pbs(2) = 3;
    EXPECT_STOP(w.gen(3), 2, "array 'bset'");
  }
  {
    Water w;
    for (int m = 3; m <= 20; ++m) w.bset(1).ntypg(m) = 2;  // empty p shells
    w.bset(1).nshellg = 21;
    EXPECT_STOP(w.gen(3), 2, "array 'ntypg'");
  }
  {
    Water w;
    w.gen(9);  // no such section: nothing written
  }
  platform::close_unit(molden_unit);
  // The file holds no record starting with [9, so section 9 added no such head.
  EXPECT_EQ(scratch.dir.read("water.molden").find("[9"), std::string::npos);
}

TEST(Wmoldenformat, StoredBasisLinesAndClosedShellMos) {
  InScratch scratch;
  Water w;
  // wmoldenformat writes, for each atom, the nbasis(k) stored lines basis(k, 1..) of its set k =
  // pbs(atom), each at all 80 columns: two lines for O and one for H.
  w.nat = 2;
  // mo is indexed (coefficient, MO) with a single spin; energies of -0.5 and 0.1 hartree are
  // written as -13.61 and 2.72 eV.
  Array<double, 2> mo("mo", 2, 2);
  Array<double> emo("emo", 2), occup("occup", 2);
  mo(1, 1) = 0.7;
  mo(2, 1) = 0.3;
  mo(1, 2) = -0.3;
  mo(2, 2) = 0.7;
  emo(1) = -0.5;
  emo(2) = 0.1;
  occup(1) = 2.0;
  Array<int> nbasis("nbasis", 2);
  nbasis(1) = 2;
  nbasis(2) = 1;
  Array<std::string, 2> basis("basisset", 2, 2);
  for (auto& line : basis) line = std::string(80, ' ');
  basis(1, 1).replace(0, 10, " s    1 1.");
  basis(1, 2).replace(0, 9, " 1.0  1.0");
  basis(2, 1).replace(0, 5, " p 1 ");
  platform::open_unit(molden_unit, "two.molden", platform::FileStatus::unknown);
  for (int s : {3, 4})
    wmoldenformat(0, molden_unit, s, 2, w.numat, w.txyz, w.symb, w.x, w.y, w.z, mo, emo, w.e, occup, 0, nbasis,
                  basis, w.pbs);
  platform::close_unit(molden_unit);
  const std::string pad = std::string(70, ' ');
  // Each stored line comes out at 80 columns, trailing blanks included: 10 characters plus 70
  // blanks, 9 plus 70 plus one, and 5 plus 70 plus five.
  EXPECT_EQ(scratch.dir.read("two.molden"), "[GTO]\n           1   0\n s    1 1." + pad + "\n 1.0  1.0" + pad +
                                                " \n\n           2   0\n p 1 " + pad + "     \n\n" + R"([MO]
 Ene=       -13.61
 Spin= Alpha
 Occup=     2.000000
    1       0.700000
    2       0.300000
 Ene=         2.72
 Spin= Alpha
 Occup=     0.000000
    1      -0.300000
    2       0.700000
)");
  // A stored line shorter than 80 columns stops with a message naming basisset, even on a call for
  // section 1.
  basis(2, 2) = "short";
  EXPECT_STOP(wmoldenformat(0, molden_unit, 1, 2, w.numat, w.txyz, w.symb, w.x, w.y, w.z, mo, emo, w.e, occup, 0,
                            nbasis, basis, w.pbs),
              2, "basisset");
}

}  // namespace
