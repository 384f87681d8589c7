/*
 * Checks the distance kernels: squared and plain distances between atoms of one set or of two
 * sets, between two points, the farthest distance from the centroid of the first n atoms, and the
 * spacing of lattice planes from cell lengths and angles in degrees. Most checks compare exactly,
 * to show that every kernel rounds like rijc and sqrt of it, and the stop cases show which array
 * each kernel names when an index is out of range.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/array.hpp"
#include "support/stops.hpp"
#include "toolbox/molecules/analysis/distances.hpp"

namespace {

using platform::Array;
using namespace toolbox_molecules;

// Four atoms at awkward positions, so that rounding shows.
struct Cloud {
  // Four-element arrays, indexed from 1 like the kernels expect.
  Array<double> x{"x", 4}, y{"y", 4}, z{"z", 4};
  Cloud() {
    const double p[4][3] = {{0.1, 0.2, 0.3}, {1.7, -2.35, 0.01}, {-3.3, 4.4, 5.55}, {0.7, 0.7, -0.7}};
    for (int i = 1; i <= 4; ++i) {
      x(i) = p[i - 1][0];
      y(i) = p[i - 1][1];
      z(i) = p[i - 1][2];
    }
  }
};

TEST(DistanceKernels, PairKernelsAreSymmetricAndConsistent) {
  const Cloud c;
  for (int i = 1; i <= 4; ++i)
    for (int j = 1; j <= 4; ++j) {
      const double d2 = rijc(c.x, c.y, c.z, i, j);
      // Swapping i and j must give the same bits, not just a close value.
      EXPECT_EQ(d2, rijc(c.x, c.y, c.z, j, i));
      // The distance is the square root of exactly the squared distance
      EXPECT_EQ(rij(c.x, c.y, c.z, i, j), std::sqrt(d2));
      EXPECT_EQ(rijcm1m2(c.x, c.y, c.z, c.x, c.y, c.z, i, j), d2);
      EXPECT_EQ(rijm1m2(c.x, c.y, c.z, c.x, c.y, c.z, i, j), std::sqrt(d2));
      EXPECT_EQ(rabc(c.x(i), c.y(i), c.z(i), c.x(j), c.y(j), c.z(j)), d2);
      EXPECT_EQ(rab(c.x(i), c.y(i), c.z(i), c.x(j), c.y(j), c.z(j)), std::sqrt(d2));
      EXPECT_EQ(rij2(c.x(i), c.y(i), c.z(i), c.x(j), c.y(j), c.z(j)), std::sqrt(d2));
    }
  // The distance of an atom from itself is exactly zero.
  EXPECT_EQ(rij(c.x, c.y, c.z, 3, 3), 0.0);
}

TEST(DistanceKernels, SquaresSummedXYThenZ) {
  // (dx^2 + dy^2) + dz^2 differs in the last bit from dx^2 + (dy^2 + dz^2) here
  const double dx = 0.1, dy = 0.1, dz = 0.3;
  const double expected = (dx * dx + dy * dy) + dz * dz;
  // Guards the test itself: if the two groupings agreed, the next check would prove nothing.
  ASSERT_NE(expected, dx * dx + (dy * dy + dz * dz));
  EXPECT_EQ(rabc(dx, dy, dz, 0.0, 0.0, 0.0), expected);
  // A 3-4-12 triangle gives exactly 13.
  EXPECT_DOUBLE_EQ(rab(0.0, 0.0, 0.0, 3.0, 4.0, 12.0), 13.0);
}

TEST(DistanceKernels, TwoSetsPairAtomsOfEachSet) {
  Array<double> x1("a", 2), y1("b", 2), z1("c", 2), x2("d", 3), y2("e", 3), z2("f", 3);
  x1(2) = 1.0;
  x2(3) = 4.0;
  y2(3) = 4.0;
  // New arrays hold zeros here, so the points are (1, 0, 0) and (4, 4, 0): 3 and 4 give 5, and its
  // square 25.
  EXPECT_DOUBLE_EQ(rijm1m2(x1, y1, z1, x2, y2, z2, 2, 3), 5.0);
  EXPECT_DOUBLE_EQ(rijcm1m2(x1, y1, z1, x2, y2, z2, 2, 3), 25.0);
  // The first index is tested against the first set, the second against the second set
  EXPECT_STOP(rijm1m2(x1, y1, z1, x2, y2, z2, 3, 1), 2, "'x1'");
  EXPECT_STOP(rijm1m2(x1, y1, z1, x2, y2, z2, 1, 4), 2, "'x2'");
}

TEST(DistanceKernels, IndexFailuresNameTheKernelArrays) {
  const Cloud c;
  EXPECT_STOP(rij(c.x, c.y, c.z, 0, 1), 2, "'xloc'");
  EXPECT_STOP(rijc(c.x, c.y, c.z, 1, 5), 2, "'xloc'");
  // The second index is tested first
  EXPECT_STOP(rij(c.x, c.y, c.z, 0, 5), 2, "Index '5'");
  Array<double> short_z("zz", 2);
  // A z array of two elements stops for atom 3 even though x and y are long enough.
  EXPECT_STOP(rij(c.x, c.y, short_z, 3, 1), 2, "'zloc'");
}

TEST(DistanceKernels, DmaxFromTheCentroid) {
  Array<double> x("px", 3), y("py", 3), z("pz", 3);
  // No atoms gives the lowest finite double.
  EXPECT_EQ(dmax(0, x, y, z), -1.7976931348623157e308);
  EXPECT_EQ(dmax(-2, x, y, z), -1.7976931348623157e308);
  x(1) = 7.0;
  // One atom is its own centroid, at distance 0.
  EXPECT_EQ(dmax(1, x, y, z), 0.0);
  x(2) = 9.0;
  // x = 7 and 9 have centroid 8, so each atom is 1 away.
  EXPECT_DOUBLE_EQ(dmax(2, x, y, z), 1.0);
  // Centroid of (0,0,0), (3,0,0), (0,3,0) is (1,1,0): the farthest atoms lie sqrt(5) away
  x(1) = 0.0;
  x(2) = 3.0;
  y(3) = 3.0;
  EXPECT_DOUBLE_EQ(dmax(3, x, y, z), std::sqrt(5.0));
  // n larger than the arrays stops naming 'x'.
  EXPECT_STOP(dmax(4, x, y, z), 2, "'x'");
}

TEST(DistanceKernels, DmaxPassesOverNonNumbers) {
  Array<double> x("px", 2), y("py", 2), z("pz", 2);
  x(1) = std::numeric_limits<double>::quiet_NaN();
  // A not-a-number in one coordinate spreads to the centroid and so to the result.
  EXPECT_TRUE(std::isnan(dmax(2, x, y, z)));  // the centroid itself is not a number
  EXPECT_TRUE(std::isnan(dmax(1, x, y, z)));
}

TEST(DistanceKernels, DhklCases) {
  struct Case {
    int h, k, l;
    double a, b, c, alpha, beta, gamma, expected;
  };
  const Case cases[] = {
      {1, 1, 1, 4.0, 4.0, 4.0, 90.0, 90.0, 90.0, 4.0 / std::sqrt(3.0)},
      {1, 0, 0, 4.0, 4.0, 4.0, 90.0, 90.0, 90.0, 4.0},
      {2, 0, 0, 4.0, 4.0, 4.0, 90.0, 90.0, 90.0, 2.0},
      {1, 1, 0, 3.0, 4.0, 5.0, 90.0, 90.0, 90.0, 1.0 / std::sqrt(1.0 / 9.0 + 1.0 / 16.0)},
      // Hexagonal cell: 1/d^2 = 4/3 (h^2 + hk + k^2)/a^2 + l^2/c^2
      {1, 0, 0, 3.0, 3.0, 5.0, 90.0, 90.0, 120.0, 3.0 * std::sqrt(3.0) / 2.0},
      {1, 1, 1, 3.0, 3.0, 5.0, 90.0, 90.0, 120.0, 1.0 / std::sqrt(4.0 / 3.0 * 3.0 / 9.0 + 1.0 / 25.0)},
  };
  for (const Case& t : cases)
    EXPECT_NEAR(dhkl(t.h, t.k, t.l, t.a, t.b, t.c, t.alpha, t.beta, t.gamma), t.expected, 1e-12)
        << t.h << t.k << t.l << " gamma " << t.gamma;
  // For (000) the sum 1/d^2 is zero, so the spacing is infinite.
  EXPECT_EQ(dhkl(0, 0, 0, 4.0, 4.0, 4.0, 90.0, 90.0, 90.0), std::numeric_limits<double>::infinity());
}

}  // namespace
