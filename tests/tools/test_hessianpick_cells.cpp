// Hessianpick in cells of every shape: its selections against a minimum-image search written here,
// by brute force over the neighbouring cells, from a reading of the structure of its own.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "support/process.hpp"
#include "support/samples.hpp"

namespace {

using test_support::ProcessResult;
using test_support::read_file;
using test_support::run_process;
using test_support::ScratchDir;

struct Structure {
  double lattice[3][3];                   // scaled rows a1, a2, a3
  std::vector<std::vector<double>> cart;  // Cartesian positions, scaled
};

// The POSCAR layout as VASP reads it: scale (one value, the volume when negative, or three factors
// of the x, y and z components), three vectors, symbols, counts, an optional selective line, the
// mode, the coordinates.
Structure parse(const std::string& text) {
  std::istringstream in(text);
  std::string line;
  std::getline(in, line);  // title
  std::getline(in, line);
  double factors[3] = {0, 0, 0};
  std::istringstream(line) >> factors[0] >> factors[1] >> factors[2];
  const bool three = factors[2] > 0;
  const double scale = factors[0];
  Structure s{};
  for (auto& v : s.lattice) {
    std::getline(in, line);
    std::istringstream(line) >> v[0] >> v[1] >> v[2];
  }
  const double(&m)[3][3] = s.lattice;
  const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                     m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                     m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
  const double f = scale > 0 ? scale : std::cbrt(-scale / std::abs(det));
  for (int k = 0; k < 3; ++k)
    if (!three) factors[k] = f;
  for (auto& v : s.lattice)
    for (int k = 0; k < 3; ++k) v[k] *= factors[k];
  std::getline(in, line);  // symbols
  std::getline(in, line);
  std::istringstream counts(line);
  int nat = 0;
  for (int k; counts >> k;) nat += k;
  std::getline(in, line);
  if (line.find_first_not_of(' ') != std::string::npos && (line[line.find_first_not_of(' ')] | 0x20) == 's')
    std::getline(in, line);
  // VASP's rule: a mode word beginning with C, c, K or k is Cartesian, every other word Direct.
  const char mode = static_cast<char>(line[line.find_first_not_of(' ')] | 0x20);
  const bool direct = mode != 'c' && mode != 'k';
  for (int i = 0; i < nat; ++i) {
    std::getline(in, line);
    double u[3];
    std::istringstream(line) >> u[0] >> u[1] >> u[2];
    std::vector<double> r(3);
    for (int k = 0; k < 3; ++k)
      r[k] = direct ? u[0] * s.lattice[0][k] + u[1] * s.lattice[1][k] + u[2] * s.lattice[2][k] : u[k] * factors[k];
    s.cart.push_back(r);
  }
  return s;
}

// The flags every atom should carry after one record (p, radius): the shortest distance over the
// images in the 7 x 7 x 7 neighbouring cells.
std::vector<std::string> expected_flags(const Structure& s, int p, double radius) {
  std::vector<std::string> flags;
  for (const auto& rj : s.cart) {
    double best = INFINITY;
    for (int n1 = -3; n1 <= 3; ++n1)
      for (int n2 = -3; n2 <= 3; ++n2)
        for (int n3 = -3; n3 <= 3; ++n3) {
          double d2 = 0;
          for (int k = 0; k < 3; ++k) {
            const double d =
                s.cart[p - 1][k] - rj[k] + n1 * s.lattice[0][k] + n2 * s.lattice[1][k] + n3 * s.lattice[2][k];
            d2 += d * d;
          }
          best = std::min(best, std::sqrt(d2));
        }
    flags.push_back(best <= radius ? "T T T" : "F F F");
  }
  return flags;
}

std::vector<std::string> flags_of(const std::string& output) {
  std::istringstream in(output);
  std::string line;
  std::vector<std::string> flags;
  for (int i = 0; std::getline(in, line); ++i)
    if (i >= 9) flags.push_back(line.substr(line.size() - 5));
  return flags;
}

std::vector<std::string> coordinate_lines(const std::string& output) {
  std::istringstream in(output);
  std::string line;
  std::vector<std::string> lines;
  for (int i = 0; std::getline(in, line); ++i)
    if (i >= 9) lines.push_back(line);
  return lines;
}

int selected(const std::vector<std::string>& flags) {
  int n = 0;
  for (const auto& f : flags) n += f == "T T T";
  return n;
}

struct Outcome {
  ProcessResult result;
  std::string output;
};

Outcome hessianpick(const std::string& structure, const std::string& selection) {
  ScratchDir dir;
  dir.write("CONTCAR", structure);
  dir.write("SELECTCAR", selection);
  Outcome run{run_process(HESSIANPICK_EXE, {}, dir.path()), ""};
  run.output = dir.read("CONTCARv");
  return run;
}

TEST(HessianpickCells, HexagonalPlatinumSlab) {
  SKIP_WITHOUT_SAMPLES();
  const std::string text = read_file(test_support::sample("CONTCAR.Pt_NCH_slab_sd"));
  const Structure s = parse(text);
  const Outcome run = hessianpick(text, "1 3.0\n");
  ASSERT_EQ(run.result.status, 0) << run.result.err;
  const auto flags = flags_of(run.output);
  EXPECT_EQ(selected(flags), 10);
  EXPECT_EQ(flags, expected_flags(s, 1, 3.0));
  // Other atoms and radii, up to radii beyond the cell's own lengths.
  for (const auto& [p, r] :
       std::vector<std::pair<int, double>>{{5, 2.9}, {60, 4.0}, {117, 3.5}, {110, 6.5}, {1, 17.0}}) {
    const Outcome other = hessianpick(text, std::to_string(p) + " " + std::to_string(r) + "\n");
    EXPECT_EQ(flags_of(other.output), expected_flags(s, p, r)) << p << " " << r;
  }
}

TEST(HessianpickCells, ScaledCellsAndFractionsWrittenAsRead) {
  SKIP_WITHOUT_SAMPLES();
  // Primitive fcc cell, scale 3.57, Cartesian: B and N are 1.546 Angstrom apart, 0.433 unscaled.
  for (const char* name : {"POSCAR.cubicbn_cartesian_sd", "POSCAR.water_sd"}) {
    const std::string text = read_file(test_support::sample(name));
    const Structure s = parse(text);
    for (double r : {0.0, 0.9, 1.0, 1.6, 2.6}) {
      const Outcome run = hessianpick(text, "1 " + std::to_string(r) + "\n");
      ASSERT_EQ(run.result.status, 0) << name << run.result.err;
      EXPECT_EQ(flags_of(run.output), expected_flags(s, 1, r)) << name << " " << r;
    }
  }
  // Water at scale 0.529 (Bohr): the hydrogens lie 0.97 Angstrom from the oxygen, 1.84 unscaled.
  const Outcome water = hessianpick(read_file(test_support::sample("POSCAR.water_sd")), "1 1.0\n");
  EXPECT_EQ(flags_of(water.output), (std::vector<std::string>(3, "T T T")));
}

// Cells written here: triclinic, a negative scale (the volume), three scale factors, atoms outside
// the cell, and a primitive fcc cell in Direct coordinates.
struct CellCase {
  const char* name;
  std::string header;  // title to the counts line
  std::string coordinates;
  int atom;
  double radius;
};

class Cells : public testing::TestWithParam<CellCase> {};

TEST_P(Cells, SelectTheMinimumImageNeighbourhoodAndWriteTheValuesRead) {
  const CellCase& c = GetParam();
  const std::string text = c.header + c.coordinates;
  const Outcome run = hessianpick(text, std::to_string(c.atom) + " " + std::to_string(c.radius) + "\n");
  ASSERT_EQ(run.result.status, 0) << run.result.err;
  const auto flags = flags_of(run.output);
  EXPECT_EQ(flags, expected_flags(parse(text), c.atom, c.radius));
  EXPECT_GT(selected(flags), 1);
  EXPECT_EQ(run.output.find("NaN"), std::string::npos) << run.output;
  // Direct coordinates come back as the numbers read, whatever the cell.
  std::istringstream in(c.coordinates.substr(c.coordinates.find('\n') + 1));
  for (const std::string& line : coordinate_lines(run.output)) {
    double expected[3], written[3];
    std::string read_line;
    std::getline(in, read_line);
    std::istringstream(read_line) >> expected[0] >> expected[1] >> expected[2];
    std::istringstream(line) >> written[0] >> written[1] >> written[2];
    for (int k = 0; k < 3; ++k) EXPECT_DOUBLE_EQ(written[k], expected[k]) << line;
  }
}

const std::string fcc_direct = "fcc Cu primitive\n1.0\n0.0 1.805 1.805\n1.805 0.0 1.805\n1.805 1.805 0.0\nCu\n4\n";

INSTANTIATE_TEST_SUITE_P(
    HessianpickCells, Cells,
    testing::Values(CellCase{"PrimitiveFccDirect", fcc_direct,
                             "Direct\n0.0 0.0 0.0\n0.5 0.0 0.0\n0.25 0.25 0.25\n0.9 0.95 0.1\n", 1, 2.6},
                    CellCase{"Triclinic", "triclinic\n1.0\n4.0 0.0 0.0\n1.3 3.7 0.0\n-0.9 1.1 5.2\nC O\n3 2\n",
                             "Direct\n0.05 0.05 0.05\n0.95 0.9 0.02\n0.5 0.5 0.5\n0.1 0.97 0.93\n0.6 0.1 0.9\n", 1,
                             2.2},
                    CellCase{"NegativeScaleIsTheVolume",
                             "volume 125\n-125.0\n1.0 0.0 0.0\n0.5 0.8660254 0.0\n0.0 0.0 1.6\nAu\n4\n",
                             "Direct\n0.0 0.0 0.0\n0.96 0.02 0.0\n0.5 0.5 0.5\n0.02 0.97 0.95\n", 1, 2.0},
                    // Fractions 0.1 and 0.3 of 10 Angstrom are 2 apart (0.2 taken as Cartesian).
                    CellCase{"FractionalModeWord", "words\n1.0\n10.0 0.0 0.0\n0.0 10.0 0.0\n0.0 0.0 10.0\nAr\n3\n",
                             "Fractional\n0.1 0.5 0.5\n0.3 0.5 0.5\n0.12 0.5 0.5\n", 1, 1.0},
                    CellCase{"ModeWordX", "words\n1.0\n10.0 0.0 0.0\n0.0 10.0 0.0\n0.0 0.0 10.0\nAr\n3\n",
                             "X\n0.1 0.5 0.5\n0.3 0.5 0.5\n0.12 0.5 0.5\n", 1, 1.0},
                    CellCase{"ModeWordLowerK", "words\n1.0\n10.0 0.0 0.0\n0.0 10.0 0.0\n0.0 0.0 10.0\nAr\n3\n",
                             "k\n1.0 5.0 5.0\n3.0 5.0 5.0\n1.2 5.0 5.0\n", 1, 1.0},
                    CellCase{"VolumeWithCartesianCoordinates",
                             "volume 250\n-250.0\n1.0 0.0 0.0\n0.5 0.8660254 0.0\n0.0 0.0 1.6\nAu\n4\n",
                             "Cartesian\n0.0 0.0 0.0\n0.9 0.05 0.0\n0.5 0.5 0.5\n0.1 0.8 1.5\n", 1, 2.5},
                    CellCase{"ThreeFactorsWithDirectCoordinates",
                             "three\n2.0 1.0 3.0\n2.0 0.0 0.0\n1.0 4.0 0.0\n0.5 0.5 2.0\nAr\n4\n",
                             "Direct\n0.0 0.0 0.0\n0.9 0.1 0.95\n0.5 0.5 0.5\n0.3 0.8 0.1\n", 1, 3.0},
                    CellCase{"ThreeFactorsWithCartesianCoordinates",
                             "three\n2.0 1.0 3.0\n2.0 0.0 0.0\n1.0 4.0 0.0\n0.5 0.5 2.0\nAr\n4\n",
                             "Cartesian\n0.0 0.0 0.0\n1.8 0.4 1.9\n1.0 2.0 1.0\n0.6 3.2 0.2\n", 1, 3.0},
                    CellCase{"AtomsOutsideTheCell", "outside\n1.0\n6.0 0.0 0.0\n0.0 6.0 0.0\n0.0 0.0 6.0\nNe\n3\n",
                             "Direct\n1.1 0.0 0.0\n-1.8 0.0 0.0\n2.5 0.5 0.5\n", 1, 2.0}),
    [](const testing::TestParamInfo<CellCase>& p) { return std::string(p.param.name); });

TEST(HessianpickCells, ThreeScaleFactorsScaleTheComponents) {
  // x stretched twice: atoms 1 Angstrom apart along x in the file are 2 apart in the cell.
  const std::string text =
      "three\n2.0 1.0 1.0\n5.0 0.0 0.0\n0.0 10.0 0.0\n0.0 0.0 10.0\nAr\n3\nCartesian\n"
      "1.0 5.0 5.0\n2.0 5.0 5.0\n1.0 6.5 5.0\n";
  const Outcome near = hessianpick(text, "1 1.6\n");
  ASSERT_EQ(near.result.status, 0) << near.result.err;
  EXPECT_EQ(flags_of(near.output), (std::vector<std::string>{"T T T", "F F F", "T T T"}));
  const Outcome far = hessianpick(text, "1 2.0\n");
  EXPECT_EQ(flags_of(far.output), (std::vector<std::string>{"T T T", "T T T", "T T T"}));
  // Cartesian coordinates are written as read, unscaled.
  EXPECT_NE(far.output.find(
                "\n   2.0000000000000000        5.0000000000000000        5.0000000000000000          T T T\n"),
            std::string::npos)
      << far.output;
}

TEST(HessianpickCells, CellsVaspRefusesStopNamingTheLine) {
  const std::string coordinates = "Ne\n1\nDirect\n0 0 0\n";
  const struct {
    std::string header;
    std::string message;
  } cases[] = {
      {"flat\n1.0\n1 0 0\n0 1 0\n2 2 0\n", "line 3: the lattice vectors span no volume"},
      {"zero\n0.0\n1 0 0\n0 1 0\n0 0 1\n", "line 2: a scale factor of zero: '0.0'"},
      {"word\nabc\n1 0 0\n0 1 0\n0 0 1\n", "line 2: expected one scale factor or three: 'abc'"},
      {"three\n1.0 -1.0 1.0\n1 0 0\n0 1 0\n0 0 1\n",
       "line 2: three scale factors must all be positive: '1.0 -1.0 1.0'"},
      {"volume of a flat cell\n-10.0\n1 0 0\n0 1 0\n1 1 0\n", "line 3: the lattice vectors span no volume"},
  };
  for (const auto& c : cases) {
    const Outcome run = hessianpick(c.header + coordinates, "1 1.0\n");
    EXPECT_EQ(run.result.status, 2) << c.header;
    EXPECT_NE(run.result.err.find("Runtime error: POSCAR "), std::string::npos) << run.result.err;
    EXPECT_NE(run.result.err.find("file 'CONTCAR', " + c.message), std::string::npos) << run.result.err;
    EXPECT_EQ(run.output, "");
  }
}

}  // namespace

namespace {

// A radius far beyond the cell selects every atom at once, without a search over the images it
// covers (the fuzzer's 202202 Angstrom once ran for minutes).
TEST(HessianpickCells, HugeRadiusSelectsEveryAtom) {
  const std::string text =
      "slab\n1.0\n5.5 0.0 0.0\n2.75 4.763 0.0\n0.0 0.0 20.0\nPt O\n3 1\nDirect\n"
      "0.0 0.0 0.1\n0.5 0.0 0.1\n0.0 0.5 0.1\n0.33 0.33 0.2\n";
  const Outcome run = hessianpick(text, "\n\n1 202202\n");
  ASSERT_EQ(run.result.status, 0) << run.result.err;
  EXPECT_EQ(flags_of(run.output), std::vector<std::string>(4, "T T T"));
}

}  // namespace

namespace {

// A primitive fcc cell in Direct coordinates has no diagonal to divide by: radius 0 selects the
// listed atom alone, and every number written is one that was read.
TEST(HessianpickCells, PrimitiveFccAtRadiusZero) {
  const Outcome run =
      hessianpick(fcc_direct + "Direct\n0.0 0.0 0.0\n0.5 0.0 0.0\n0.25 0.25 0.25\n0.9 0.95 0.1\n", "1 0.0\n");
  ASSERT_EQ(run.result.status, 0) << run.result.err;
  EXPECT_EQ(flags_of(run.output), (std::vector<std::string>{"T T T", "F F F", "F F F", "F F F"}));
  EXPECT_EQ(run.output.find("NaN"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find(
                "\n  0.90000000000000002       0.94999999999999996       0.10000000000000001          F F F\n"),
            std::string::npos)
      << run.output;
}

}  // namespace
