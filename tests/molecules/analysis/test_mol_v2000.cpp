#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/array.hpp"
#include "platform/text.hpp"
#include "platform/units.hpp"
#include "support/process.hpp"
#include "support/stops.hpp"
#include "toolbox/molecules/analysis/mol_v2000.hpp"
#include "support/samples.hpp"

namespace {

using platform::Array;
using platform::FileStatus;
using toolbox_molecules::read_mol_v2000;

constexpr int mol_unit = 23;

std::string temp_path(const std::string& name) { return test_support::unique_temp_path("molv2000_" + name); }

void put_file(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// A unit open for the life of the object, closed even when a stop leaves the test early.
struct OpenUnit {
  int unit;
  OpenUnit(int u, const std::string& path) : unit(u) { platform::open_unit(u, path, FileStatus::old); }
  ~OpenUnit() { platform::close_unit(unit); }
};

// The results of one read, in arrays not yet created.
struct Molecule {
  int nat = -7;
  int nbonds = -7;
  std::string title = std::string(80, 'x');
  Array<std::string> sloc{"sloc"};
  Array<double> xloc{"xloc"}, yloc{"yloc"}, zloc{"zloc"};
  Array<int> chargeat{"chargeat"};
  Array<int, 2> tbondsloc{"tbondsloc"};
  Array<bool, 2> bound{"bound"};

  void read_from(const std::string& path) {
    OpenUnit u(mol_unit, path);
    read_mol_v2000(mol_unit, nat, title, sloc, xloc, yloc, zloc, chargeat, nbonds, tbondsloc, bound);
  }
  void read_text(const std::string& name, const std::string& text) {
    const std::string path = temp_path(name);
    put_file(path, text);
    read_from(path);
  }
  int bonded_pairs() const {
    int count = 0;
    for (bool b : bound) count += b ? 1 : 0;
    return count;
  }
};

// Header block and counts line of a molecule of nat atoms and nbonds bonds, as Open Babel
// writes them.
std::string header(int nat, int nbonds) {
  char counts[64];
  std::snprintf(counts, sizeof counts, "%3d%3d  0  0  0  0  0  0  0  0999 V2000\n", nat, nbonds);
  return "name\n OpenBabel02221919423D\n\n" + std::string(counts);
}

// Four atoms on a line, bonded in a chain 1-2-3-4.
const std::string chain4 = header(4, 3) +
                           "    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
                           "    1.5000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
                           "    3.0000    0.0000    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0\n"
                           "    4.5000   -1.2500    2.0000 Na  0  0  0  0  0  0  0  0  0  0  0  0\n"
                           "  1  2  2  0  0  0  0\n"
                           "  2  3  1  0  0  0  0\n"
                           "  3  4  1  0  0  0  0\n";

TEST(ReadMolV2000, Culgi09Sample) {
  SKIP_WITHOUT_SAMPLES();
  Molecule m;
  m.read_from(test_support::sample("/culgi_09.mol"));
  EXPECT_EQ(m.nat, 20);
  EXPECT_EQ(m.nbonds, 19);
  EXPECT_EQ(m.title, platform::fixed("culgi_09", 80));
  ASSERT_EQ(m.sloc.extent(), 20);
  EXPECT_EQ(m.sloc(1), "C   ");
  EXPECT_EQ(m.sloc(8), "O   ");
  EXPECT_EQ(m.sloc(19), "N   ");
  EXPECT_EQ(m.sloc(20), "H   ");
  EXPECT_DOUBLE_EQ(m.xloc(1), 0.3670);
  EXPECT_DOUBLE_EQ(m.yloc(1), 1.7596);
  EXPECT_DOUBLE_EQ(m.zloc(18), -3.6843);
  // M  CHG  2  18  -1  19   1, which supersedes the charge codes of the atom block
  for (int i = 1; i <= 20; ++i) {
    const int expected = i == 18 ? -1 : i == 19 ? 1 : 0;
    EXPECT_EQ(m.chargeat(i), expected) << "atom " << i;
  }
  ASSERT_EQ(m.tbondsloc.extent(1), 19);
  ASSERT_EQ(m.tbondsloc.extent(2), 3);
  const int first[3] = {1, 2, 2}, stereo[3] = {3, 4, 1}, last[3] = {19, 20, 1};
  for (int c = 1; c <= 3; ++c) {
    EXPECT_EQ(m.tbondsloc(1, c), first[c - 1]);
    EXPECT_EQ(m.tbondsloc(6, c), stereo[c - 1]);  // "  3  4  1  6": the stereo column is skipped
    EXPECT_EQ(m.tbondsloc(19, c), last[c - 1]);
  }
  EXPECT_EQ(m.bonded_pairs(), 38);
  EXPECT_TRUE(m.bound(7, 18));
  EXPECT_TRUE(m.bound(18, 7));
  EXPECT_FALSE(m.bound(1, 3));
  EXPECT_FALSE(m.bound(1, 1));

  // Without its M  CHG record the file's atom block gives the same charges: codes 5 (-1) and 3 (+1)
  std::ifstream in(test_support::sample("/culgi_09.mol"));
  std::string text;
  for (std::string line; std::getline(in, line);)
    if (line.rfind("M  CHG", 0) != 0) text += line + "\n";
  Molecule codes;
  codes.read_text("culgi_codes.mol", text);
  for (int i = 1; i <= 20; ++i) EXPECT_EQ(codes.chargeat(i), m.chargeat(i)) << "atom " << i;
}

TEST(ReadMolV2000, EthaneSampleHasBlankTitleAndNoCharges) {
  SKIP_WITHOUT_SAMPLES();
  Molecule m;
  m.read_from(test_support::sample("/ethane.mol"));
  EXPECT_EQ(m.title, std::string(80, ' '));
  EXPECT_EQ(m.nat, 8);
  EXPECT_EQ(m.nbonds, 7);
  for (int i = 1; i <= 8; ++i) EXPECT_EQ(m.chargeat(i), 0);
  EXPECT_EQ(m.sloc(2), "C   ");
  EXPECT_EQ(m.sloc(8), "H   ");
  EXPECT_DOUBLE_EQ(m.zloc(5), -1.1880);
  // "  5  1  1": the bond table keeps the file's order of the atoms.
  EXPECT_EQ(m.tbondsloc(5, 1), 5);
  EXPECT_EQ(m.tbondsloc(5, 2), 1);
  EXPECT_TRUE(m.bound(1, 5));
  EXPECT_TRUE(m.bound(5, 1));
  EXPECT_EQ(m.bonded_pairs(), 14);
}

// A molecule name longer than the 80 columns kept, cut inside a UTF-8 character: the title keeps
// whole characters only.
TEST(ReadMolV2000, TitleCutAtACharacterBoundary) {
  Molecule m;
  m.read_text("utf8name.mol", std::string(79, 'a') + "\xC3\xA9t\xC3\xA9" + chain4.substr(4) + "M  END\n");
  EXPECT_EQ(m.title, std::string(79, 'a') + " ");
  EXPECT_EQ(m.nat, 4);
}

TEST(ReadMolV2000, MoleculeWithoutProperties) {
  Molecule m;
  m.read_text("chain.mol", chain4 + "M  END\n");
  EXPECT_EQ(m.nat, 4);
  EXPECT_EQ(m.nbonds, 3);
  EXPECT_EQ(m.title, platform::fixed("name", 80));
  EXPECT_EQ(m.sloc(4), "Na  ");
  EXPECT_DOUBLE_EQ(m.yloc(4), -1.25);
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(m.chargeat(i), 0);
  EXPECT_EQ(m.tbondsloc(1, 3), 2);
  EXPECT_EQ(m.bonded_pairs(), 6);
}

// Property blocks after the bond block, and the charges they leave on the four atoms.
TEST(ReadMolV2000, ChargeRecords) {
  struct Case {
    const char* name;
    std::string properties;
    std::vector<int> charges;
  };
  const std::vector<Case> cases = {
      {"two pairs", "M  CHG  2   1  -1   4   1\nM  END\n", {-1, 0, 0, 1}},
      {"lower case", "m  chg  2   1  -1   4   1\nm  end\n", {-1, 0, 0, 1}},
      {"later replaces", "M  CHG  1   2   3\nM  CHG  2   2  -2   3   1\nM  END\n", {0, -2, 1, 0}},
      {"same record twice", "M  CHG  2   3   1   3  -1\nM  END\n", {0, 0, -1, 0}},
      {"other properties", "M  ISO  1   1  13\nM  RAD  1   2   2\n\n   \nM  END\n", {0, 0, 0, 0}},
      // Reading ends at the molecule's M  END: a later molecule's charges are its own
      {"after M END", "M  END\n$$$$\n\n\n\n  0  0\nM  CHG  1   3  -1\nM  END\n", {0, 0, 0, 0}},
      {"after $$$$ without M END", "$$$$\nM  CHG  1   3  -1\n", {0, 0, 0, 0}},
      // Words longer than 20 characters outside the charge records change nothing
      {"long words elsewhere", "M  ALS   1  2 F C   N   123456789012345678901\nM  END\n", {0, 0, 0, 0}},
      {"M CHG not first", "A  CHG  1   1   1\nM  XCHG 1   1   1\nM  END\n", {0, 0, 0, 0}},
      {"signed charges", "M  CHG  3   1  +1   2  -2   4  +3\nM  END\n", {1, -2, 0, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Molecule m;
    m.read_text("charges.mol", chain4 + c.properties);
    for (int i = 1; i <= 4; ++i) EXPECT_EQ(m.chargeat(i), c.charges[i - 1]) << "atom " << i;
  }
}

TEST(ReadMolV2000, CountsLineFields) {
  // Benzene's counts line: the first two values, whatever follows.
  std::string benzene = header(6, 6);
  for (int i = 1; i <= 6; ++i) benzene += "    1.0000    2.0000    3.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n";
  for (int i = 1; i <= 6; ++i)
    benzene += "  " + std::to_string(i) + "  " + std::to_string(i % 6 + 1) + "  " + std::to_string(1 + i % 2) + "\n";
  benzene += "M  END\n";
  Molecule m;
  m.read_text("benzene.mol", benzene);
  EXPECT_EQ(m.nat, 6);
  EXPECT_EQ(m.nbonds, 6);
  EXPECT_EQ(m.tbondsloc(6, 2), 1);
  EXPECT_EQ(m.bonded_pairs(), 12);

  // Counts of 100 or more touch: "122121" is 122 atoms and 121 bonds, and so are atom numbers in
  // the bond block ("100101" is atoms 100 and 101).
  std::string chain = header(122, 121);
  for (int i = 1; i <= 122; ++i) {
    char atom[80];
    std::snprintf(atom, sizeof atom, "%10.4f%10.4f%10.4f C   0  0  0  0  0  0  0  0  0  0  0  0\n", 1.5 * i, 0.0,
                  0.0);
    chain += atom;
  }
  for (int i = 1; i <= 121; ++i) {
    char bond[40];
    std::snprintf(bond, sizeof bond, "%3d%3d%3d  0  0  0  0\n", i, i + 1, 1);
    chain += bond;
  }
  chain += "M  END\n";
  Molecule big;
  big.read_text("touching.mol", chain);
  EXPECT_EQ(big.nat, 122);
  EXPECT_EQ(big.nbonds, 121);
  EXPECT_EQ(big.xloc.extent(), 122);
  EXPECT_DOUBLE_EQ(big.xloc(122), 183.0);
  EXPECT_EQ(big.tbondsloc(100, 1), 100);
  EXPECT_EQ(big.tbondsloc(100, 2), 101);
  EXPECT_EQ(big.tbondsloc(100, 3), 1);
  EXPECT_TRUE(big.bound(101, 100));
  EXPECT_EQ(big.bonded_pairs(), 242);
}

TEST(ReadMolV2000, RecordsThatDoNotFollowTheColumns) {
  // Hand-written records are read by their words; coordinates that touch by the columns.
  const std::string text =
      "t\n\n\n2 1\n"
      "-1000.0000-1000.0000 2000.0000 Cl  0  0  0  0  0  0  0  0  0  0  0  0\n"
      "0.5 1.5D0 -2 Na 0 3\n"
      "1 2 1\n"
      "M  END\n";
  Molecule m;
  m.read_text("handwritten.mol", text);
  EXPECT_EQ(m.nat, 2);
  EXPECT_EQ(m.nbonds, 1);
  EXPECT_DOUBLE_EQ(m.xloc(1), -1000.0);
  EXPECT_DOUBLE_EQ(m.yloc(1), -1000.0);
  EXPECT_DOUBLE_EQ(m.zloc(1), 2000.0);
  EXPECT_EQ(m.sloc(1), "Cl  ");
  EXPECT_DOUBLE_EQ(m.yloc(2), 1.5);
  EXPECT_EQ(m.sloc(2), "Na  ");
  EXPECT_EQ(m.chargeat(2), 1);  // charge code 3
  EXPECT_TRUE(m.bound(1, 2));
}

TEST(ReadMolV2000, AtomBlockChargeCodesWithoutChargeRecords) {
  // Codes 0..7: 0, +3, +2, +1, 0 (doublet radical), -1, -2, -3
  std::string text = header(8, 0);
  for (int code = 0; code <= 7; ++code) {
    char atom[80];
    std::snprintf(atom, sizeof atom, "    0.0000    0.0000%10.4f N   0%3d  0  0  0  0  0  0  0  0  0  0\n",
                  1.0 * code, code);
    text += atom;
  }
  const int expected[8] = {0, 3, 2, 1, 0, -1, -2, -3};
  Molecule m;
  m.read_text("codes.mol", text + "M  END\n");
  for (int i = 1; i <= 8; ++i) EXPECT_EQ(m.chargeat(i), expected[i - 1]) << "atom " << i;
  // One charge record supersedes every code of the block
  Molecule n;
  n.read_text("codes_chg.mol", text + "M  CHG  1   1   2\nM  END\n");
  for (int i = 1; i <= 8; ++i) EXPECT_EQ(n.chargeat(i), i == 1 ? 2 : 0) << "atom " << i;
}

TEST(ReadMolV2000, TwoMoleculesOfOneFileAreReadOneAfterTheOther) {
  const std::string first = header(2, 1) + "0 0 0 O\n1 0 0 H\n  1  2  1\nM  CHG  1   1  -1\nM  END\n";
  const std::string second =
      "second\n OpenBabel\n\n  1  0  0  0  0  0  0  0  0  0999 V2000\n"
      "    0.0000    0.0000    0.0000 Na  0  0  0  0  0  0  0  0  0  0  0  0\n"
      "M  CHG  1   1   1\nM  END\n";
  // A third molecule whose name line is blank: the record after "M  END" is its first.
  const std::string third = "\n\n\n  1  0  0  0  0  0  0  0  0  0999 V2000\n0 0 0 K\nM  END\n";
  const std::string path = temp_path("two.mol");
  put_file(path, first + second + third);
  OpenUnit u(mol_unit, path);
  Molecule a, b, c;
  read_mol_v2000(mol_unit, a.nat, a.title, a.sloc, a.xloc, a.yloc, a.zloc, a.chargeat, a.nbonds, a.tbondsloc,
                 a.bound);
  read_mol_v2000(mol_unit, b.nat, b.title, b.sloc, b.xloc, b.yloc, b.zloc, b.chargeat, b.nbonds, b.tbondsloc,
                 b.bound);
  read_mol_v2000(mol_unit, c.nat, c.title, c.sloc, c.xloc, c.yloc, c.zloc, c.chargeat, c.nbonds, c.tbondsloc,
                 c.bound);
  EXPECT_EQ(c.title, std::string(80, ' '));
  EXPECT_EQ(c.nat, 1);
  EXPECT_EQ(c.sloc(1), "K   ");
  EXPECT_EQ(a.nat, 2);
  EXPECT_EQ(a.chargeat(1), -1);
  EXPECT_EQ(a.chargeat(2), 0);
  EXPECT_EQ(b.title, platform::fixed("second", 80));
  EXPECT_EQ(b.nat, 1);
  EXPECT_EQ(b.sloc(1), "Na  ");
  EXPECT_EQ(b.chargeat(1), 1);
}

// An SD file: each molecule's "M  END" is followed by data items ("> <NAME>", its value lines, a
// blank line) and "$$$$". Each read passes over them, so the next read takes the next molecule;
// values that look like records of the format change nothing.
TEST(ReadMolV2000, SdFileIsReadMoleculeByMolecule) {
  const std::string water =
      "    0.0000    0.0000    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0\n"
      "    0.9572    0.0000    0.0000 H   0  0  0  0  0  0  0  0  0  0  0  0\n"
      "   -0.2400    0.9266    0.0000 H   0  0  0  0  0  0  0  0  0  0  0  0\n"
      "  1  2  1  0  0  0  0\n"
      "  1  3  1  0  0  0  0\n";
  const std::string text = "962\n  -OEChem-03012412003D\n\n  3  2  0     0  0  0  0  0  0999 V2000\n" + water +
                           "M  END\n"
                           "> <PUBCHEM_COMPOUND_CID>\n962\n\n"
                           "> <PUBCHEM_CONFORMER_RMSD>\n0.4\n\n"
                           "> <NOTES>\nM  CHG  1   1  -1\nM  END\n  1  0  0  0  0  0  0  0  0  0999 V2000\n\n"
                           "$$$$\n"
                           // A molecule with a blank name and no data items.
                           "\n  RDKit          3D\n\n  1  0  0  0  0  0  0  0  0  0999 V2000\n"
                           "    0.0000    0.0000    0.0000 Na  0  0  0  0  0  0  0  0  0  0  0  0\n"
                           "M  CHG  1   1   1\nM  END\n$$$$\n"
                           // A data header as RDKit writes it; the file ends without "$$$$".
                           "hydroxide\n\n\n  2  1  0  0  0  0  0  0  0  0999 V2000\n"
                           "    0.0000    0.0000    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0\n"
                           "    0.9700    0.0000    0.0000 H   0  0  0  0  0  0  0  0  0  0  0  0\n"
                           "  1  2  1  0\nM  CHG  1   1  -1\nM  END\n>  <name>  (3) \nhydroxide\n\n";
  const std::string path = temp_path("three.sdf");
  put_file(path, text);
  OpenUnit u(mol_unit, path);
  Molecule m[3];
  for (Molecule& x : m)
    read_mol_v2000(mol_unit, x.nat, x.title, x.sloc, x.xloc, x.yloc, x.zloc, x.chargeat, x.nbonds, x.tbondsloc,
                   x.bound);
  EXPECT_EQ(m[0].title, platform::fixed("962", 80));
  EXPECT_EQ(m[0].nat, 3);
  EXPECT_EQ(m[0].nbonds, 2);
  EXPECT_DOUBLE_EQ(m[0].yloc(3), 0.9266);
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(m[0].chargeat(i), 0) << "atom " << i;
  EXPECT_EQ(m[1].title, std::string(80, ' '));
  EXPECT_EQ(m[1].nat, 1);
  EXPECT_EQ(m[1].sloc(1), "Na  ");
  EXPECT_EQ(m[1].chargeat(1), 1);
  EXPECT_EQ(m[2].title, platform::fixed("hydroxide", 80));
  EXPECT_EQ(m[2].nat, 2);
  EXPECT_EQ(m[2].chargeat(1), -1);
  EXPECT_TRUE(m[2].bound(2, 1));
  // The file is read to its end: a further read stops, saying a molecule was expected.
  Molecule more;
  EXPECT_STOP(read_mol_v2000(mol_unit, more.nat, more.title, more.sloc, more.xloc, more.yloc, more.zloc,
                             more.chargeat, more.nbonds, more.tbondsloc, more.bound),
              2, "three.sdf' ends after line 42: expected the header block of a molecule");
}

// The two sample molecules as one SD file, each with data items: read one after the other, each
// gives what it gives alone.
TEST(ReadMolV2000, SamplesAsOneSdFile) {
  SKIP_WITHOUT_SAMPLES();
  const auto contents = [](const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  const std::string culgi = test_support::sample("/culgi_09.mol"), ethane = test_support::sample("/ethane.mol");
  const std::string path = temp_path("samples.sdf");
  put_file(path, contents(culgi) + "> <ID>\nculgi_09\n\n> <SOURCE>\nOpen Babel\n\n$$$$\n" + contents(ethane) +
                     "> <ID>\nethane\n\n$$$$\n");
  Molecule alone[2];
  alone[0].read_from(culgi);
  alone[1].read_from(ethane);
  OpenUnit u(mol_unit, path);
  for (const Molecule& expected : alone) {
    Molecule m;
    read_mol_v2000(mol_unit, m.nat, m.title, m.sloc, m.xloc, m.yloc, m.zloc, m.chargeat, m.nbonds, m.tbondsloc,
                   m.bound);
    EXPECT_EQ(m.title, expected.title);
    ASSERT_EQ(m.nat, expected.nat);
    ASSERT_EQ(m.nbonds, expected.nbonds);
    for (int i = 1; i <= m.nat; ++i) {
      EXPECT_EQ(m.sloc(i), expected.sloc(i));
      EXPECT_EQ(m.zloc(i), expected.zloc(i));
      EXPECT_EQ(m.chargeat(i), expected.chargeat(i));
    }
    for (int k = 1; k <= m.nbonds; ++k) EXPECT_EQ(m.tbondsloc(k, 2), expected.tbondsloc(k, 2));
  }
}

// A failure in a molecule after data items names the line of the file.
TEST(ReadMolV2000, FailureAfterDataItemsNamesTheLineOfTheFile) {
  const std::string path = temp_path("bad.sdf");
  put_file(path,
           chain4 + "M  END\n> <ID>\n1\n\n$$$$\n" + header(2, 1) + "0 0 0 C\n1 0 0 C\n  1  2  9\nM  END\n$$$$\n");
  OpenUnit u(mol_unit, path);
  Molecule a, b;
  read_mol_v2000(mol_unit, a.nat, a.title, a.sloc, a.xloc, a.yloc, a.zloc, a.chargeat, a.nbonds, a.tbondsloc,
                 a.bound);
  EXPECT_STOP(read_mol_v2000(mol_unit, b.nat, b.title, b.sloc, b.xloc, b.yloc, b.zloc, b.chargeat, b.nbonds,
                             b.tbondsloc, b.bound),
              2, "bad.sdf', line 23: expected a bond type from 1 to 8 for bond 1, found 9 in: '  1  2  9'");
}

// A failure in a later molecule of a file names the line of the file.
TEST(ReadMolV2000, FailureInALaterMoleculeNamesTheLineOfTheFile) {
  const std::string path = temp_path("later.mol");
  put_file(path, chain4 + "M  END\n" + "second\n\n\n  1  0\n0 nan 0 C\nM  END\n");
  OpenUnit u(mol_unit, path);
  Molecule a, b;
  read_mol_v2000(mol_unit, a.nat, a.title, a.sloc, a.xloc, a.yloc, a.zloc, a.chargeat, a.nbonds, a.tbondsloc,
                 a.bound);
  EXPECT_STOP(read_mol_v2000(mol_unit, b.nat, b.title, b.sloc, b.xloc, b.yloc, b.zloc, b.chargeat, b.nbonds,
                             b.tbondsloc, b.bound),
              2,
              "later.mol', line 17: expected the y coordinate of atom 1 (a finite number), found 'nan' in: "
              "'0 nan 0 C'");
}

// Counts that cannot be right stop before any array is created, naming the file and the line.
TEST(ReadMolV2000, CountsTheFileCannotHold) {
  struct Case {
    const char* name;
    std::string text;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"negative atoms", "t\n\n\n -5  0  0  0  0  0  0  0  0  0999 V2000\n", "line 4: negative count of atoms -5"},
      {"negative bonds", "t\n\n\n  1 -2\n0 0 0 C\n", "line 4: negative count of bonds -2"},
      {"more than the file holds", "t\n\n\n999999  0  0  0  0  0  0  0  0999 V2000\n0 0 0 C\n",
       "line 4: the counts line asks for 999 atoms and 999 bonds, more records than the file of"},
      {"free-form huge count", "t\n\n\n 200000000 0\n",
       "line 4: the counts line asks for 200000000 atoms and 0 bonds, more than the 999 of each that a V2000"},
      {"free-form count beyond the layout", "t\n\n\n 1000 0\n" + std::string(40000, '\n'),
       "line 4: the counts line asks for 1000 atoms and 0 bonds, more than the 999 of each that a V2000"},
      {"V3000", "t\n\n\n  0  0  0     0  0            999 V3000\n",
       "line 4: a V3000 connection table, which this reader does not read"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Molecule m;
    EXPECT_STOP(m.read_text("counts.mol", c.text), 2, c.message);
    EXPECT_FALSE(m.xloc.allocated());
    EXPECT_FALSE(m.bound.allocated());
  }
}

TEST(ReadMolV2000, EmptyMolecule) {
  Molecule m;
  m.read_text("empty.mol", header(0, 0) + "M  END\n");
  EXPECT_EQ(m.nat, 0);
  EXPECT_EQ(m.nbonds, 0);
  EXPECT_TRUE(m.sloc.allocated());
  EXPECT_TRUE(m.chargeat.allocated());
  EXPECT_TRUE(m.bound.allocated());
  EXPECT_EQ(m.xloc.size(), 0);
  EXPECT_EQ(m.tbondsloc.extent(1), 0);
  EXPECT_EQ(m.tbondsloc.extent(2), 3);
  EXPECT_EQ(m.bound.size(), 0);
}

TEST(ReadMolV2000, BondOfAnAtomToItself) {
  Molecule m;
  m.read_text("self.mol", header(2, 1) + "0 0 0 H\n1 0 0 H\n  2  2  1\nM  END\n");
  EXPECT_TRUE(m.bound(2, 2));
  EXPECT_EQ(m.bonded_pairs(), 1);
}

TEST(ReadMolV2000, TitleLengths) {
  const std::string long_name(90, 'n');
  struct Case {
    const char* name;
    std::string record;
    std::size_t length;
    std::string expected;
  };
  const std::vector<Case> cases = {
      // A longer title keeps blanks after column 80.
      {"long text", "culgi_09", 100, platform::fixed("culgi_09", 100)},
      {"long record", long_name, 100, std::string(80, 'n') + std::string(20, ' ')},
      // A shorter one takes the rightmost of the 80 columns when the record has them all...
      {"short text", std::string(70, 'a') + "0123456789xyz", 10, "0123456789"},
      // ...and, as a gfortran program reads it, the characters present when the record is shorter.
      {"short record", "culgi_09", 10, "culgi_09  "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Molecule m;
    m.title = std::string(c.length, 'x');
    m.read_text("title.mol", c.record + "\n\n\n  0  0\nM  END\n");
    EXPECT_EQ(m.title, c.expected);
  }
}

TEST(ReadMolV2000, OutputArrayAlreadyCreated) {
  const std::vector<std::string> order = {"xloc", "yloc", "zloc", "sloc", "chargeat", "tbondsloc", "bound"};
  const std::string path = temp_path("twice.mol");
  put_file(path, chain4);
  for (std::size_t k = 0; k < order.size(); ++k) {
    SCOPED_TRACE(order[k]);
    Molecule m;
    Array<std::string>& s = m.sloc;
    if (order[k] == "xloc") m.xloc.allocate(1);
    if (order[k] == "yloc") m.yloc.allocate(1);
    if (order[k] == "zloc") m.zloc.allocate(1);
    if (order[k] == "sloc") s.allocate(1);
    if (order[k] == "chargeat") m.chargeat.allocate(1);
    if (order[k] == "tbondsloc") m.tbondsloc.allocate(1, 1);
    if (order[k] == "bound") m.bound.allocate(1, 1);
    EXPECT_STOP(m.read_from(path), 2, "already allocated variable '" + order[k] + "'");
    // The arrays before it in the order stay created, with the file's atom count.
    const std::vector<bool> created = {m.xloc.allocated(), m.yloc.allocated(),     m.zloc.allocated(),
                                       m.sloc.allocated(), m.chargeat.allocated(), m.tbondsloc.allocated(),
                                       m.bound.allocated()};
    for (std::size_t j = 0; j < order.size(); ++j) EXPECT_EQ(created[j], j <= k) << order[j];
    if (k > 0) {
      EXPECT_EQ(m.xloc.extent(), 4);
    }
  }
}

// A bond of an atom outside 1..nat, or of a type outside the format's 1..8, stops the run naming
// the file, the line and the record (the second atom is tested first).
TEST(ReadMolV2000, BondsOutsideTheMoleculeOrTheFormat) {
  struct Case {
    const char* name;
    std::string bond;
    std::string problem;
  };
  const std::vector<Case> cases = {
      {"second atom", "  1  7  1", "expected the atoms of bond 1 among atoms 1 to 2, found atom 7 in"},
      {"first atom", "  0  2  1", "expected the atoms of bond 1 among atoms 1 to 2, found atom 0 in"},
      {"both atoms", "  5  9  1", "expected the atoms of bond 1 among atoms 1 to 2, found atom 9 in"},
      {"negative atom", "1 -2 1", "expected the atoms of bond 1 among atoms 1 to 2, found atom -2 in"},
      // Atom numbers of 100 or more touch: read by their columns.
      {"touching atoms", "100101  1  0  0", "expected the atoms of bond 1 among atoms 1 to 2, found atom 101 in"},
      {"type 0", "  1  2  0  0  0  0", "expected a bond type from 1 to 8 for bond 1, found 0 in"},
      {"type 9", "  1  2  9  0  0  0", "expected a bond type from 1 to 8 for bond 1, found 9 in"},
      {"negative type", "  1  2 -1", "expected a bond type from 1 to 8 for bond 1, found -1 in"},
      {"huge type", "1 2 2000000000", "expected a bond type from 1 to 8 for bond 1, found 2000000000 in"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Molecule m;
    EXPECT_STOP(m.read_text("badbond.mol", header(2, 1) + "0 0 0 C\n1 0 0 C\n" + c.bond + "\nM  END\n"), 2,
                "badbond.mol', line 7: " + c.problem + ": '" + c.bond + "'");
    EXPECT_FALSE(m.bound.allocated());
  }
  // Every type of the format is stored as read.
  std::string text = header(2, 8) + "0 0 0 C\n1 0 0 C\n";
  for (int type = 1; type <= 8; ++type) text += "  1  2" + std::string("  ") + std::to_string(type) + "  0\n";
  Molecule m;
  m.read_text("types.mol", text + "M  END\n");
  for (int k = 1; k <= 8; ++k) EXPECT_EQ(m.tbondsloc(k, 3), k);
  EXPECT_EQ(m.bonded_pairs(), 2);
}

// A file that ends after complete atom and bond blocks, without the molecule's M  END, holds the
// whole molecule (as Open Babel reads it): its charge records are applied; a file cut within a
// block still stops (MissingOrUnreadableRecords). A "$$$$" closes a molecule of an SD file.
TEST(ReadMolV2000, FileEndingWithoutMEndIsReadWhole) {
  struct Case {
    const char* name;
    std::string text;
    int nat, nbonds, charge1;
  };
  const std::vector<Case> cases = {
      {"after the bond block", chain4, 4, 3, 0},
      {"after a charge record", chain4 + "M  CHG  1   1  -1\n", 4, 3, -1},
      {"after other properties", chain4 + "M  ISO  1   1  13\n\n", 4, 3, 0},
      {"after the atom block", header(1, 0) + "0 0 0 C   0  3\n", 1, 0, 1},
      {"after the counts line", header(0, 0), 0, 0, 0},
      {"after a $$$$", chain4 + "M  CHG  1   1  -1\n$$$$\n", 4, 3, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Molecule m;
    m.read_text("ends.mol", c.text);
    EXPECT_EQ(m.nat, c.nat);
    EXPECT_EQ(m.nbonds, c.nbonds);
    if (c.nat > 0) {
      EXPECT_EQ(m.chargeat(1), c.charge1);
    }
    if (c.nbonds > 0) {
      EXPECT_TRUE(m.bound(3, 4));
    }
  }
  // The next read of such a file finds its end.
  const std::string path = temp_path("ends_twice.mol");
  put_file(path, chain4);
  OpenUnit u(mol_unit, path);
  Molecule first, second;
  read_mol_v2000(mol_unit, first.nat, first.title, first.sloc, first.xloc, first.yloc, first.zloc, first.chargeat,
                 first.nbonds, first.tbondsloc, first.bound);
  EXPECT_EQ(first.nat, 4);
  EXPECT_STOP(read_mol_v2000(mol_unit, second.nat, second.title, second.sloc, second.xloc, second.yloc, second.zloc,
                             second.chargeat, second.nbonds, second.tbondsloc, second.bound),
              2, "ends_twice.mol' ends after line 11: expected the header block of a molecule");
}

// "S  SKPnnn" hides the nnn lines after it: a charge record or a whole molecule among them is not
// read, and the lines after them are.
TEST(ReadMolV2000, SkipRecordsHideTheirLines) {
  const std::string hidden_molecule = "M  END\n$$$$\n" + chain4 + "M  CHG  1   2   1\nM  END\n";
  const std::string path = temp_path("skip.sdf");
  put_file(path, chain4 + "S  SKP  2\nM  CHG  1   1  -1\nM  END\nM  CHG  1   3   2\nM  END\n$$$$\n" + chain4 +
                     "S  SKP 15\n" + hidden_molecule + "M  END\n$$$$\n" + header(1, 0) + "0 0 0 Cl\nM  END\n");
  OpenUnit u(mol_unit, path);
  Molecule m[3];
  for (Molecule& one : m)
    read_mol_v2000(mol_unit, one.nat, one.title, one.sloc, one.xloc, one.yloc, one.zloc, one.chargeat, one.nbonds,
                   one.tbondsloc, one.bound);
  EXPECT_EQ(m[0].chargeat(1), 0);
  EXPECT_EQ(m[0].chargeat(3), 2);
  EXPECT_EQ(m[1].nat, 4);
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(m[1].chargeat(i), 0) << i;
  EXPECT_EQ(m[2].nat, 1);
  EXPECT_EQ(m[2].sloc(1), "Cl  ");
  // A skip record without its count stops naming its line.
  Molecule bad;
  EXPECT_STOP(bad.read_text("skip_bad.mol", chain4 + "S  SKP abc\nM  END\n"), 2,
              "skip_bad.mol', line 12: expected the number of lines an S  SKP record passes over: 'S  SKP abc'");
}

// The counts line of a writer carries the version tag in columns 35-39: a count missing or doubled
// moves it, and the counts would be the wrong fields (ethane without its atom count would be read
// as 7 atoms and 0 bonds).
TEST(ReadMolV2000, CountsLineOutOfItsColumns) {
  const std::vector<std::string> lines = {
      "  7  0  0  0  0  0  0  0  0999 V2000",        // the atom count of "  8  7 ..." removed
      "  8  0  0  0  0  0  0  0  0999 V2000",        // the bond count removed
      "  8  7  7  0  0  0  0  0  0  0  0999 V2000",  // a count doubled
      "  8  7  0  0  0  0  0  0  0  0999V2000",
      "  a  7  0  0  0  0  0  0  0  0999 V2000",  // the tag in place, a count unreadable
      "      7  0  0  0  0  0  0  0  0999 V2000",
  };
  for (const std::string& counts : lines) {
    SCOPED_TRACE(counts);
    Molecule m;
    EXPECT_STOP(m.read_text("counts.mol", "ethane\n\n\n" + counts + "\n"), 2,
                "counts.mol', line 4: expected the counts line in its columns: atoms in 1-3, bonds in 4-6, V2000 in "
                "35-39: '" +
                    counts + "'");
    EXPECT_FALSE(m.xloc.allocated());
  }
  // Other writers' forms of the line: blank obsolete fields, a lower-case tag, fields after it.
  for (const std::string counts :
       {"  2  1  0     0  0            999 V2000", "  2  1  0  0  0  0  0  0  0  0999 v2000",
        "  2  1  0  0  0  0  0  0  0  0  1 V2000 extra"}) {
    SCOPED_TRACE(counts);
    Molecule m;
    m.read_text("forms.mol", "t\n\n\n" + counts + "\n0 0 0 C\n1 0 0 O\n  1  2  2\nM  END\n");
    EXPECT_EQ(m.nat, 2);
    EXPECT_EQ(m.nbonds, 1);
    EXPECT_EQ(m.tbondsloc(1, 3), 2);
  }
}

TEST(ReadMolV2000, BadChargeRecords) {
  // The record is line 12 of the file; nothing of a record that cannot be read is stored.
  std::string many = "M  CHG 49";
  for (int p = 1; p <= 48; ++p) many += p % 2 ? " 1 1" : " 1 -1";
  many += " 2";
  struct Case {
    const char* name;
    std::string record;
    std::string problem;
  };
  const std::vector<Case> cases = {
      {"atom above nat", "M  CHG  1   5   1", "M  CHG record: atom 5 of pair 1 is outside 1 to 4"},
      {"atom 0", "M  CHG  2   1   1   0  -1", "M  CHG record: atom 0 of pair 2 is outside 1 to 4"},
      {"fewer pairs than announced", "M  CHG  2   1   1",
       "M  CHG record announces 2 pairs of atom and charge and holds 1"},
      {"a charge missing", many, "M  CHG record announces 49 pairs of atom and charge and holds 48"},
      {"no pair count", "M  CHG", "M  CHG record without a readable number of pairs"},
      {"pair count not a number", "M  CHG  x   1   1", "M  CHG record without a readable number of pairs"},
      {"negative pair count", "M  CHG -1   1   1", "M  CHG record with a negative number of pairs -1"},
      {"atom not a number", "M  CHG  1   a   1", "M  CHG record: cannot read the atom index 'a' of pair 1"},
      {"charge not a number", "M  CHG  1   1  1.5", "M  CHG record: cannot read the charge '1.5' of pair 1"},
      {"charge beyond an integer", "M  CHG  1   1   123456789012345678901",
       "M  CHG record: cannot read the charge '123456789012345678901' of pair 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Molecule m;
    // A record of more than 200 characters is quoted by its first 200.
    const std::string quoted = c.record.size() <= 200 ? c.record : c.record.substr(0, 200) + "...";
    EXPECT_STOP(m.read_text("badcharge.mol", chain4 + c.record + "\nM  END\n"), 2,
                "badcharge.mol', line 12: " + c.problem + ": '" + quoted + "'");
  }
}

TEST(ReadMolV2000, ChargeRecordOfManyPairs) {
  // 60 pairs on one record: every one is read (the last charge of an atom stands).
  std::string record = "M  CHG 60";
  for (int p = 1; p <= 60; ++p) record += " " + std::to_string(p % 4 + 1) + " " + std::to_string(p % 7 - 3);
  Molecule m;
  m.read_text("many.mol", chain4 + record + "\nM  END\n");
  // Pair p gives atom p mod 4 + 1 the charge p mod 7 - 3: pairs 60, 57, 58 and 59 come last.
  const int expected[] = {1, -2, -1, 0};
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(m.chargeat(i), expected[i - 1]) << "atom " << i;
}

// Records that are missing or cannot be read stop the run naming the file, the line, what was
// expected and the record.
TEST(ReadMolV2000, MissingOrUnreadableRecords) {
  struct Case {
    const char* name;
    std::string text;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"empty file", "", "short.mol' is empty: expected the header block of a molecule"},
      {"name line only", "t\n", "short.mol' ends after line 1: expected the program line of the header block"},
      {"no counts line", "t\n\n\n", "short.mol' ends after line 3: expected the counts line"},
      {"unreadable count", "t\n\n\n  a  1\n", "short.mol', line 4: expected the atom and bond counts: '  a  1'"},
      {"one count", "t\n\n\n  8\n", "short.mol', line 4: expected the atom and bond counts: '  8'"},
      {"short atom block", header(2, 0) + "0 0 0 C\n",
       "short.mol' ends after line 5: expected the record of atom 2"},
      {"unreadable coordinate", header(1, 0) + "0 x 0 C\n",
       "short.mol', line 5: expected the y coordinate of atom 1 (a finite number), found 'x' in: '0 x 0 C'"},
      {"no symbol", header(1, 0) + "0 0 0\n",
       "short.mol', line 5: expected the coordinates and the element symbol of atom 1: '0 0 0'"},
      {"short bond block", header(2, 2) + "0 0 0 C\n1 0 0 C\n  1  2  1\n",
       "short.mol' ends after line 7: expected the record of bond 2"},
      {"unreadable bond", header(2, 1) + "0 0 0 C\n1 0 0 C\n  1  x  1\n",
       "short.mol', line 7: expected the two atoms and the type of bond 1: '  1  x  1'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Molecule m;
    EXPECT_STOP(m.read_text("short.mol", c.text), 2, "MOL V2000 unit 23, file '");
    Molecule again;
    EXPECT_STOP(again.read_text("short.mol", c.text), 2, c.message);
  }
}

// A coordinate must be a finite number: NaN, an infinity or a value beyond the range of a double
// stops the run naming the file, the line and the text, whether the record follows the columns or
// is read by its words.
TEST(ReadMolV2000, CoordinatesThatAreNotFiniteNumbers) {
  struct Case {
    std::string atom;
    std::string problem;
  };
  const std::string tail = "   0  0  0  0  0  0  0  0  0  0  0  0";
  const std::vector<Case> cases = {
      {"       nan    0.0000    0.0000 C" + tail, "x coordinate of atom 2 (a finite number), found 'nan'"},
      {"    0.0000       NaN    0.0000 C" + tail, "y coordinate of atom 2 (a finite number), found 'NaN'"},
      {"    0.0000    0.0000       inf C" + tail, "z coordinate of atom 2 (a finite number), found 'inf'"},
      {"    0.0000    0.0000     1e999 C" + tail, "z coordinate of atom 2 (a finite number), found '1e999'"},
      {"   -1.0d999    0.0000    0.0000 C", "x coordinate of atom 2 (a finite number), found '-1.0d999'"},
      {"0 0 -inf C", "z coordinate of atom 2 (a finite number), found '-inf'"},
      {"0 -nan 0 C", "y coordinate of atom 2 (a finite number), found '-nan'"},
      {"1E+999 0 0 C", "x coordinate of atom 2 (a finite number), found '1E+999'"},
      {"0 0 +Infinity Na", "z coordinate of atom 2 (a finite number), found '+Infinity'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.atom);
    Molecule m;
    EXPECT_STOP(m.read_text("nonfinite.mol", header(2, 0) + "0 0 0 C\n" + c.atom + "\nM  END\n"), 2,
                "nonfinite.mol', line 6: expected the " + c.problem + " in: '" + c.atom + "'");
  }
}

// CR LF line ends give the values of LF ones.
TEST(ReadMolV2000, WindowsLineEnds) {
  std::string crlf;
  for (const char ch : chain4 + "M  CHG  1   2  -1\nM  END\n")
    crlf += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
  Molecule lf, windows;
  lf.read_text("lf.mol", chain4 + "M  CHG  1   2  -1\nM  END\n");
  windows.read_text("crlf.mol", crlf);
  EXPECT_EQ(windows.title, lf.title);
  EXPECT_EQ(windows.nat, 4);
  EXPECT_EQ(windows.nbonds, 3);
  for (int i = 1; i <= 4; ++i) {
    EXPECT_EQ(windows.sloc(i), lf.sloc(i));
    EXPECT_EQ(windows.xloc(i), lf.xloc(i));
    EXPECT_EQ(windows.zloc(i), lf.zloc(i));
    EXPECT_EQ(windows.chargeat(i), lf.chargeat(i));
  }
  EXPECT_EQ(windows.chargeat(2), -1);
  for (int k = 1; k <= 3; ++k) EXPECT_EQ(windows.tbondsloc(k, 3), lf.tbondsloc(k, 3));
}

}  // namespace
