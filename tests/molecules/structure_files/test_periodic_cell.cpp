// The minimum-image neighbourhood: the window over sorted fractions marks exactly the atoms that
// testing every atom marks, and both agree with a search over the neighbouring cells.
#include <gtest/gtest.h>

#include <array>
#include <cfenv>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "toolbox/molecules/structure_files/periodic_cell.hpp"

namespace {

using namespace toolbox_molecules::periodic;

Atoms atoms_of(const Cell& cell, const std::vector<std::array<double, 3>>& fractions) {
  Atoms at;
  for (const auto& f : fractions)
    for (int i = 0; i < 3; ++i) {
      at.frac[i].push_back(f[i]);
      at.cart[i].push_back(f[0] * cell.vectors[0][i] + f[1] * cell.vectors[1][i] + f[2] * cell.vectors[2][i]);
    }
  return at;
}

// The shortest distance over the images in the 9 x 9 x 9 cells around the separation with its
// whole cells taken out.
double brute_force(const Cell& cell, const Atoms& at, int q, int j) {
  double whole[3];
  for (int i = 0; i < 3; ++i)
    whole[i] = std::round(at.frac[i][static_cast<std::size_t>(q)] - at.frac[i][static_cast<std::size_t>(j)]);
  double best = INFINITY;
  for (int n1 = -4; n1 <= 4; ++n1)
    for (int n2 = -4; n2 <= 4; ++n2)
      for (int n3 = -4; n3 <= 4; ++n3) {
        double d2 = 0;
        for (int k = 0; k < 3; ++k) {
          const double d = at.cart[k][static_cast<std::size_t>(q)] - at.cart[k][static_cast<std::size_t>(j)] +
                           (n1 - whole[0]) * cell.vectors[0][k] + (n2 - whole[1]) * cell.vectors[1][k] +
                           (n3 - whole[2]) * cell.vectors[2][k];
          d2 += d * d;
        }
        best = std::min(best, std::sqrt(d2));
      }
  return best;
}

TEST(Neighbourhood, WindowMarksWhatEveryAtomTestingMarks) {
  std::mt19937_64 engine(2024);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  int compared = 0, marked = 0;
  for (int trial = 0; trial < 300; ++trial) {
    // Cells from cubic to strongly sheared, atoms inside and outside the cell.
    double v[3][3] = {{2 + 8 * u(engine), 0, 0}, {0, 2 + 8 * u(engine), 0}, {0, 0, 2 + 8 * u(engine)}};
    if (trial % 3 != 0) {
      v[1][0] = (u(engine) - 0.5) * 6;
      v[2][0] = (u(engine) - 0.5) * 4;
      v[2][1] = (u(engine) - 0.5) * 4;
    }
    Cell cell;
    ASSERT_TRUE(make_cell(v, cell));
    std::vector<std::array<double, 3>> fractions;
    const int nat = 1 + static_cast<int>(u(engine) * 60);
    for (int j = 0; j < nat; ++j) {
      const double spread = trial % 5 == 0 ? 6.0 : 1.0;
      fractions.push_back({(u(engine) - 0.5) * spread, u(engine) * spread, u(engine)});
    }
    if (trial % 7 == 0) fractions.push_back(fractions.front());  // an atom at the very same position
    const Atoms at = atoms_of(cell, fractions);
    const Neighbourhood near(cell, at);
    const int n = static_cast<int>(fractions.size());
    for (const double radius : {0.0, 0.5 + 3 * u(engine), 2 + 10 * u(engine)}) {
      const int q = static_cast<int>(u(engine) * n);
      std::vector<int> windowed(static_cast<std::size_t>(n)), every(static_cast<std::size_t>(n));
      near.mark_within(q, radius, windowed.data());
      near.mark_within_every_atom(q, radius, every.data());
      ASSERT_EQ(windowed, every) << "trial " << trial << " radius " << radius;
      for (int j = 0; j < n; ++j) {
        const double d = brute_force(cell, at, q, j);
        if (std::abs(d - radius) > 1e-9) {
          EXPECT_EQ(every[static_cast<std::size_t>(j)], d <= radius ? 1 : 0)
              << "trial " << trial << " atoms " << q << ", " << j << " distance " << d << " radius " << radius;
        }
        ++compared;
        marked += every[static_cast<std::size_t>(j)];
      }
      EXPECT_EQ(every[static_cast<std::size_t>(q)], 1);
    }
  }
  EXPECT_GT(marked, compared / 20);  // the radii reach enough atoms to prove something
}

TEST(Neighbourhood, NegativeOrNanRadiusMarksNothing) {
  const double v[3][3] = {{3, 0, 0}, {0, 3, 0}, {0, 0, 3}};
  Cell cell;
  ASSERT_TRUE(make_cell(v, cell));
  const Atoms at = atoms_of(cell, {{0, 0, 0}, {0.1, 0, 0}});
  const Neighbourhood near(cell, at);
  std::vector<int> mark(2);
  near.mark_within(0, -1.0, mark.data());
  near.mark_within(0, NAN, mark.data());
  EXPECT_EQ(mark, (std::vector<int>{0, 0}));
}

TEST(Neighbourhood, FarFractionsTakeThePlainRoad) {
  const double v[3][3] = {{3, 0, 0}, {1, 3, 0}, {0, 0, 3}};
  Cell cell;
  ASSERT_TRUE(make_cell(v, cell));
  const Atoms at = atoms_of(cell, {{0x1p50, 0, 0}, {0x1p50 + 1, 0.1, 0}, {0.5, 0.5, 0.5}});
  const Neighbourhood near(cell, at);
  std::vector<int> windowed(3), every(3);
  near.mark_within(0, 1.0, windowed.data());
  near.mark_within_every_atom(0, 1.0, every.data());
  EXPECT_EQ(windowed, every);
  EXPECT_EQ(every, (std::vector<int>{1, 1, 0}));
}

TEST(MakeCell, RefusesCellsWithoutVolume) {
  Cell cell;
  const double flat[3][3] = {{1, 0, 0}, {0, 1, 0}, {2, 2, 0}};
  EXPECT_FALSE(make_cell(flat, cell));
  const double nan[3][3] = {{NAN, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  EXPECT_FALSE(make_cell(nan, cell));
  const double hexagonal[3][3] = {{2, 0, 0}, {-1, std::sqrt(3.0), 0}, {0, 0, 5}};
  ASSERT_TRUE(make_cell(hexagonal, cell));
  EXPECT_FALSE(cell.along_axes);
  const double orthorhombic[3][3] = {{2, 0, 0}, {0, 3, 0}, {0, 0, 5}};
  ASSERT_TRUE(make_cell(orthorhombic, cell));
  EXPECT_TRUE(cell.along_axes);
  // A volume within rounding of the product of the lengths is no volume: its inverse would
  // overflow.
  const double degenerate[3][3] = {{10, 0, 0}, {0, 10, 0}, {10, 0, 1e-300}};
  EXPECT_FALSE(make_cell(degenerate, cell));
  const double within_rounding[3][3] = {{1, 0, 0}, {0, 1, 0}, {1, 1, 1e-15}};
  EXPECT_FALSE(make_cell(within_rounding, cell));
  // Whatever the scale of the cell, one of ordinary shape is a cell.
  for (const double size : {1e-13, 1e-6, 1.0, 1e6, 1e12}) {
    const double leaning[3][3] = {{size, 0, 0}, {0.5 * size, 0.8 * size, 0}, {0.3 * size, 0.2 * size, 0.9 * size}};
    EXPECT_TRUE(make_cell(leaning, cell)) << size;
  }
}

// The scale line as VASP applies it, against the volume and lengths computed here: one factor
// multiplies the vectors, a negative one is the volume, three scale the components.
TEST(ApplyScale, OneFactorAVolumeOrThreeFactors) {
  for (const double size : {1e-13, 1e-6, 1.0, 1e6, 1e12}) {
    SCOPED_TRACE(size);
    const double v[3][3] = {{size, 0, 0}, {0.5 * size, 0.8 * size, 0}, {0.3 * size, 0.2 * size, 0.9 * size}};
    const double written_volume = size * size * size * 0.72;  // the product of the diagonal
    double scaled[3][3], factors[3];
    const double two[3] = {2, 0, 0};
    ASSERT_EQ(apply_scale(v, two, 1, scaled, factors), "");
    for (int i = 0; i < 3; ++i)
      for (int k = 0; k < 3; ++k) EXPECT_EQ(scaled[i][k], 2 * v[i][k]);
    const double volume[3] = {-8 * written_volume, 0, 0};
    ASSERT_EQ(apply_scale(v, volume, 1, scaled, factors), "");
    EXPECT_NEAR(determinant(scaled) / (8 * written_volume), 1.0, 1e-14);
    for (const double f : factors) EXPECT_NEAR(f, 2.0, 2e-15);
    const double three[3] = {1, 2, 3};
    ASSERT_EQ(apply_scale(v, three, 3, scaled, factors), "");
    EXPECT_EQ(scaled[2][0], 0.3 * size);
    EXPECT_EQ(scaled[2][1], 2 * (0.2 * size));
    EXPECT_EQ(scaled[2][2], 3 * (0.9 * size));
  }
  const double v[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  const double flat[3][3] = {{1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
  double scaled[3][3], factors[3];
  const double zero[3] = {0, 0, 0}, negative_three[3] = {1, -1, 1}, minus_ten[3] = {-10, 0, 0};
  EXPECT_EQ(apply_scale(v, zero, 1, scaled, factors), "a scale factor of zero");
  EXPECT_EQ(apply_scale(v, negative_three, 3, scaled, factors), "three scale factors must all be positive");
  EXPECT_EQ(apply_scale(flat, minus_ten, 1, scaled, factors), "a volume asked of lattice vectors that span none");
}

// Vectors and scales of any size: a volume is found for vectors whose determinant would overflow
// or vanish, and a result beyond the range of a double is refused; nothing overflows on the way.
TEST(ApplyScale, NothingOverflowsWhateverTheSizes) {
  for (const double size : {1e-320, 1e-200, 1e-120, 1e120, 1e200, 1e300}) {
    SCOPED_TRACE(size);
    const double v[3][3] = {{size, 0, 0}, {0.5 * size, 0.8 * size, 0}, {0.3 * size, 0.2 * size, 0.9 * size}};
    double scaled[3][3], factors[3];
    const double volume[3] = {-720, 0, 0};  // a cell of 10 x 8 x 9 Angstrom
    std::feclearexcept(FE_ALL_EXCEPT);
    const std::string fault = apply_scale(v, volume, 1, scaled, factors);
    EXPECT_FALSE(std::fetestexcept(FE_OVERFLOW));
    if (size < 1e-310) {
      // The factor that makes vectors of the subnormal range 10 Angstrom long passes the range.
      EXPECT_EQ(fault, "a volume too large for lattice vectors that span so little");
      continue;
    }
    ASSERT_EQ(fault, "");
    EXPECT_NEAR(determinant(scaled) / 720, 1.0, 1e-14);
    EXPECT_NEAR(scaled[0][0], 10.0, 1e-13);
  }
  const double unit[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  const double tiny[3][3] = {{1e-300, 0, 0}, {0, 1e-300, 0}, {0, 0, 1e-300}};
  const double big[3][3] = {{1e300, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  const struct {
    const double (*vectors)[3];
    double scale[3];
    int count;
    const char* fault;
  } cases[] = {
      {unit, {1e300, 0, 0}, 1, ""},
      {big, {1e10, 0, 0}, 1, "the scaled lattice vectors pass the range of a double"},
      {big, {1, 1, 1e300}, 3, ""},
      {big, {1e10, 1, 1}, 3, "the scaled lattice vectors pass the range of a double"},
      {tiny, {-1e300, 0, 0}, 1, "a volume too large for lattice vectors that span so little"},
      {unit, {-1e307, 0, 0}, 1, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scale[0]);
    double scaled[3][3], factors[3];
    std::feclearexcept(FE_ALL_EXCEPT);
    EXPECT_EQ(apply_scale(c.vectors, c.scale, c.count, scaled, factors), c.fault);
    EXPECT_FALSE(std::fetestexcept(FE_OVERFLOW));
  }
}

// make_cell refuses, without overflowing, the vectors whose arithmetic would: a component beyond
// 2^300, or lengths so unequal that the inverse would pass 2^500.
TEST(MakeCell, RefusesVectorsBeyondItsArithmetic) {
  const double beyond[3][3] = {{0x1p301, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  const double at_the_limit[3][3] = {{0x1p300, 0, 0}, {0, 0x1p300, 0}, {0, 0, 0x1p300}};
  const double unequal[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1e-310}};
  const double thin[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1e-140}};
  Cell cell;
  std::feclearexcept(FE_ALL_EXCEPT);
  EXPECT_FALSE(make_cell(beyond, cell));
  EXPECT_TRUE(make_cell(at_the_limit, cell));
  EXPECT_EQ(cell.inverse[0][0], 0x1p-300);
  EXPECT_FALSE(make_cell(unequal, cell));
  EXPECT_TRUE(make_cell(thin, cell));
  EXPECT_EQ(cell.inverse[2][2], 1 / 1e-140);
  EXPECT_FALSE(std::fetestexcept(FE_OVERFLOW));
}

TEST(ProductWithin, FormedOnlyWhenItCannotOverflow) {
  double r = -1;
  EXPECT_TRUE(product_within(0x1p500, 0x1p500, r));
  EXPECT_EQ(r, 0x1p1000);
  EXPECT_FALSE(product_within(0x1p500, 0x1p522, r));
  EXPECT_EQ(r, 0x1p1000);
  EXPECT_TRUE(product_within(0.0, 1e308, r));
  EXPECT_EQ(r, 0.0);
  EXPECT_TRUE(product_within(-3.0, 1e-308, r));
  EXPECT_EQ(r, -3.0 * 1e-308);
  EXPECT_TRUE(product_within(0x1.fp510, 0x1.fp510, r));
  EXPECT_FALSE(product_within(0x1p511, 0x1p511, r));
  EXPECT_TRUE(quotient_within(1e300, 1e-2, r));
  EXPECT_EQ(r, 1e300 / 1e-2);
  EXPECT_TRUE(quotient_within(0x1.fp1000, 0x1p-22, r));
  EXPECT_FALSE(quotient_within(0x1p1000, 0x1p-23, r));
  EXPECT_FALSE(quotient_within(1e300, 1e-300, r));
  EXPECT_FALSE(quotient_within(1.0, 0.0, r));
  EXPECT_EQ(r, 0x1.fp1000 / 0x1p-22);
}

}  // namespace

namespace {

// A lattice written with strongly sheared vectors selects what the same lattice written with short
// ones selects, and as quickly.
TEST(Neighbourhood, ShearedBasisOfTheSameLattice) {
  const double short_vectors[3][3] = {{3, 0, 0}, {0.5, 2.5, 0}, {0.2, 0.4, 4}};
  // a2 + 1000 a1 and a3 - 70 a2 + 300 a1: the same lattice.
  const double sheared[3][3] = {{3, 0, 0}, {3000.5, 2.5, 0}, {0.2 - 35 + 900, 0.4 - 175, 4}};
  Cell plain, skew;
  ASSERT_TRUE(make_cell(short_vectors, plain));
  ASSERT_TRUE(make_cell(sheared, skew));
  std::mt19937_64 engine(5);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  std::vector<std::array<double, 3>> fractions;
  for (int j = 0; j < 40; ++j) fractions.push_back({u(engine), u(engine), u(engine)});
  const Atoms in_plain = atoms_of(plain, fractions);
  // The same Cartesian positions, with their fractions in the sheared basis.
  Atoms in_skew = in_plain;
  for (std::size_t j = 0; j < fractions.size(); ++j)
    for (int i = 0; i < 3; ++i)
      in_skew.frac[i][j] = in_plain.cart[0][j] * skew.inverse[0][i] + in_plain.cart[1][j] * skew.inverse[1][i] +
                           in_plain.cart[2][j] * skew.inverse[2][i];
  const Neighbourhood a(plain, in_plain), b(skew, in_skew);
  for (const double radius : {0.7, 1.9, 2.6, 3.3}) {
    for (int q = 0; q < 40; q += 7) {
      std::vector<int> ma(40), mb(40);
      a.mark_within(q, radius, ma.data());
      b.mark_within(q, radius, mb.data());
      EXPECT_EQ(ma, mb) << q << " " << radius;
    }
  }
}

}  // namespace

namespace {

// A cell 1e-12 Angstrom thin whose third vector leans half over each of the others: the lattice
// holds (0, 0, 2e-12), so along z it is all but continuous and the nearest image is the nearest
// point of the centred square net {(1, 0), (0.5, 0.5)} in the plane. Searching the images cell by
// cell along the thin direction would take 10^11 steps a pair.
TEST(Neighbourhood, ThinLeaningCellIsSearchedInAReducedBasis) {
  const double v[3][3] = {{1, 0, 0}, {0, 1, 0}, {0.5, 0.5, 1e-12}};
  Cell cell;
  ASSERT_TRUE(make_cell(v, cell));
  std::mt19937_64 engine(11);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  std::vector<std::array<double, 3>> fractions;
  for (int j = 0; j < 30; ++j) fractions.push_back({u(engine), u(engine), 0});
  const Atoms at = atoms_of(cell, fractions);
  const Neighbourhood near(cell, at);
  auto in_plane = [&](int q, int j) {
    double best = INFINITY;
    for (int n1 = -4; n1 <= 4; ++n1)
      for (int n2 = -4; n2 <= 4; ++n2) {
        const double dx =
            at.cart[0][static_cast<std::size_t>(q)] - at.cart[0][static_cast<std::size_t>(j)] - n1 - 0.5 * n2;
        const double dy =
            at.cart[1][static_cast<std::size_t>(q)] - at.cart[1][static_cast<std::size_t>(j)] - 0.5 * n2;
        best = std::min(best, std::hypot(dx, dy));
      }
    return best;
  };
  int marked = 0;
  for (const double radius : {0.1, 0.25, 0.34}) {
    for (int q = 0; q < 30; q += 3) {
      std::vector<int> mark(30);
      near.mark_within(q, radius, mark.data());
      for (int j = 0; j < 30; ++j) {
        const double d = in_plane(q, j);
        if (std::abs(d - radius) > 1e-9) {
          EXPECT_EQ(mark[static_cast<std::size_t>(j)], d <= radius ? 1 : 0) << q << " " << j;
        }
        marked += mark[static_cast<std::size_t>(j)];
      }
    }
  }
  EXPECT_GT(marked, 60);
}

// Positions of 1e19 cells, beyond the precision of a double: the distances mean little, but the
// search ends (a search that counted cells in doubles at that size never advanced) and the atom
// itself is marked.
TEST(Neighbourhood, PositionsBeyondPrecisionEndTheSearch) {
  const double v[3][3] = {{5.5, 0, 0}, {0, 4.8, 0}, {0, 0, 24}};
  Cell cell;
  ASSERT_TRUE(make_cell(v, cell));
  const Atoms at =
      atoms_of(cell, {{0.5, 0.5, 0.1}, {-1456120128.5, -2.01e19, 0.05}, {0.3, 1e19, 0.2}, {0.1, 0.2, 0.3}});
  const Neighbourhood near(cell, at);
  for (const double radius : {0.5, 3.0, 1e6}) {
    std::vector<int> mark(4);
    near.mark_within(1, radius, mark.data());
    EXPECT_EQ(mark[1], 1);
  }
}

}  // namespace
