// The scale line as the general reader returns it: a scale and vectors that give VASP's cell when
// the scale is applied, so that what is read and written again is the same structure for VASP.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>

#include "platform/array.hpp"
#include "platform/units.hpp"
#include "support/process.hpp"
#include "support/stops.hpp"
#include "toolbox/molecules/structure_files/poscar_general.hpp"

namespace {

using platform::Array;
using platform::FileStatus;

constexpr int in_unit = 33;
constexpr int out_unit = 34;

std::string temp_path(const std::string& name) { return test_support::unique_temp_path("poscar_scale_" + name); }

struct Read {
  double scale = 0;
  Array<double> a1{"a1", 3}, a2{"a2", 3}, a3{"a3", 3};
  std::string title = std::string(80, ' ');
  int nat = 0, seldyn = -1, direct = -1, nsp = 0;
  Array<std::string> symbat{"symbat"}, optseldyn{"optseldyn"};
  Array<double> xx{"xx"}, yy{"yy"}, zz{"zz"};
  Array<int> nsymbdif{"nsymbdif", 4};
  Array<std::string> symbdif{"symbdif", 4};
  Read() { symbdif.fill("    "); }

  void from_file(const std::string& path) {
    platform::ConsoleCapture quiet;
    platform::open_unit(in_unit, path, FileStatus::old);
    struct Close {
      ~Close() { platform::close_unit(in_unit); }
    } close;
    toolbox_molecules::read_poscargen(6, in_unit, scale, a1, a2, a3, title, nat, symbat, xx, yy, zz, seldyn,
                                      optseldyn, direct, nsp, nsymbdif, symbdif);
  }
  void from_text(const std::string& name, const std::string& text) {
    const std::string path = temp_path(name);
    std::ofstream(path, std::ios::binary) << text;
    from_file(path);
  }
  // Written by write_poscargen and read again.
  Read round_trip(const std::string& name) const {
    const std::string path = temp_path(name + ".out");
    platform::open_unit(out_unit, path, FileStatus::unknown);
    toolbox_molecules::write_poscargen(6, out_unit, scale, a1, a2, a3, title, nat, symbat, xx, yy, zz, seldyn,
                                       optseldyn, direct, nsp, nsymbdif, symbdif);
    platform::close_unit(out_unit);
    Read again;
    again.from_file(path);
    return again;
  }
  // The cell VASP builds: the scale applied to the vectors.
  double cell(int i, int k) const {
    const Array<double>* v[3] = {&a1, &a2, &a3};
    return scale * (*v[i - 1])(k);
  }
};

const std::string vectors = "2.0 0.0 0.0\n1.0 4.0 0.0\n0.5 0.5 2.0\nAr\n2\n";

TEST(ReadPoscargenScale, OneFactorIsReturnedAsRead) {
  Read r;
  r.from_text("one", "one\n1.5\n" + vectors + "Cartesian\n1.0 2.0 3.0\n0.5 0.5 0.5\n");
  EXPECT_EQ(r.scale, 1.5);
  EXPECT_EQ(r.a2(2), 4.0);
  EXPECT_EQ(r.xx(1), 1.0);
}

// A negative scale is the volume of the cell: the factor that gives it is returned.
TEST(ReadPoscargenScale, AVolumeBecomesItsFactor) {
  for (const char* mode : {"Direct", "Cartesian"}) {
    SCOPED_TRACE(mode);
    Read r;
    // The vectors span 16 cubic Angstrom: a volume of 128 asks for a factor of 2.
    r.from_text("volume", std::string("volume\n-128.0\n") + vectors + mode + "\n0.1 0.2 0.3\n0.5 0.5 0.5\n");
    EXPECT_DOUBLE_EQ(r.scale, 2.0);
    EXPECT_EQ(r.a1(1), 2.0);
    EXPECT_EQ(r.a3(3), 2.0);
    EXPECT_EQ(r.yy(1), 0.2);
    const Read again = r.round_trip("volume");
    EXPECT_EQ(again.scale, r.scale);
    for (int i = 1; i <= 3; ++i)
      for (int k = 1; k <= 3; ++k) EXPECT_EQ(again.cell(i, k), r.cell(i, k));
  }
  // A volume that is not a cube of a factor times the written one.
  Read r;
  r.from_text("volume_odd", "odd\n-100\n" + vectors + "Direct\n0 0 0\n0.5 0.5 0.5\n");
  EXPECT_NEAR(r.scale * r.scale * r.scale * 16.0, 100.0, 1e-12);
}

// Three factors scale the x, y and z components: they are applied to the vectors and, in a
// Cartesian file, to the coordinates, and the scale is 1; written and read again, the cell and
// the positions are VASP's.
TEST(ReadPoscargenScale, ThreeFactorsAreFoldedIn) {
  Read cartesian;
  cartesian.from_text("three_cart", "three\n2.0 1.0 3.0\n" + vectors + "Cartesian\n1.0 2.0 3.0\n0.5 0.25 0.1\n");
  EXPECT_EQ(cartesian.scale, 1.0);
  EXPECT_EQ(cartesian.a1(1), 4.0);
  EXPECT_EQ(cartesian.a2(1), 2.0);
  EXPECT_EQ(cartesian.a2(2), 4.0);
  EXPECT_EQ(cartesian.a3(1), 1.0);
  EXPECT_EQ(cartesian.a3(2), 0.5);
  EXPECT_EQ(cartesian.a3(3), 6.0);
  EXPECT_EQ(cartesian.xx(1), 2.0);
  EXPECT_EQ(cartesian.yy(1), 2.0);
  EXPECT_EQ(cartesian.zz(1), 9.0);
  EXPECT_EQ(cartesian.zz(2), 3.0 * 0.1);
  const Read again = cartesian.round_trip("three_cart");
  EXPECT_EQ(again.scale, 1.0);
  for (int i = 1; i <= 3; ++i)
    for (int k = 1; k <= 3; ++k) EXPECT_EQ(again.cell(i, k), cartesian.cell(i, k));
  EXPECT_EQ(again.zz(1), 9.0);
  EXPECT_EQ(again.xx(2), 1.0);

  Read direct;
  direct.from_text("three_direct", "three\n2.0 1.0 3.0\n" + vectors + "Direct\n0.1 0.2 0.3\n0.5 0.5 0.5\n");
  EXPECT_EQ(direct.scale, 1.0);
  EXPECT_EQ(direct.a3(3), 6.0);
  EXPECT_EQ(direct.xx(1), 0.1);
  EXPECT_EQ(direct.zz(1), 0.3);
}

// A scale VASP cannot apply stops the run naming the file and the scale line.
TEST(ReadPoscargenScale, ScalesThatGiveNoCellStop) {
  const struct {
    std::string text;
    const char* message;
  } cases[] = {
      {"zero\n0.0\n" + vectors + "Direct\n0 0 0\n0 0 0\n", "line 2: a scale factor of zero: '0.0'"},
      {"three\n1.0 -1.0 1.0\n" + vectors + "Direct\n0 0 0\n0 0 0\n",
       "line 2: three scale factors must all be positive: '1.0 -1.0 1.0'"},
      {"flat\n-10\n1 0 0\n0 1 0\n1 1 0\nAr\n2\nDirect\n0 0 0\n0 0 0\n",
       "line 2: a volume asked of lattice vectors that span none: '-10'"},
      {"huge\n1.0 1.0 1e300\n" + vectors + "Cartesian\n0 0 0\n0 0 1e10\n",
       "line 10: the coordinates of atom 2, scaled by the three factors of line 2, pass the range of a double"},
      {"huge\n1.0 1.0 1e300\n1 0 0\n0 1 0\n0 0 1e10\nAr\n2\nDirect\n0 0 0\n0 0 0\n",
       "line 2: the scaled lattice vectors pass the range of a double"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Read r, again;
    EXPECT_STOP(r.from_text("bad", c.text), 2, c.message);
    EXPECT_STOP(again.from_text("bad", c.text), 2, "POSCAR unit 33, file '");
  }
}

}  // namespace
