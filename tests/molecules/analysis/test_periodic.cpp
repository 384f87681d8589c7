#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>
#include <vector>

#include "platform/array.hpp"
#include "support/stops.hpp"
#include "toolbox/molecules/analysis/periodic.hpp"

namespace {

using platform::Array;
using namespace toolbox_molecules;

// One coordinate through pbc (x axis, a = 10) and pbc1.
struct FoldCase {
  double in;
  double wrapped;  // pbc
  double folded;   // pbc1
};

// pbc and pbcat wrap into the box whatever the distance; pbc1 folds into the centred box by
// whole edges, so every result is an image of the value.
TEST(Periodic, WrapIntoTheBoxAndFoldIntoTheCentredBox) {
  const FoldCase cases[] = {
      {10.0, 0.0, 0.0},
      {-0.5, 9.5, -0.5},
      {25.0, 5.0, -5.0},
      {-12.0, 8.0, -2.0},
      {6.0, 6.0, -4.0},
      {-7.0, 3.0, 3.0},
      {5.0, 5.0, -5.0},
      {-5.0, 5.0, -5.0},
      {12.0, 2.0, 2.0},
      {0.0, 0.0, 0.0},
      {9.999, 9.999, 9.999 - 10.0},
      {4.999, 4.999, 4.999},
      {-1e6 - 3.0, 7.0, -3.0},
  };
  for (const FoldCase& fc : cases) {
    Array<double> x("x", 1), y("y", 1), z("z", 1);
    x(1) = fc.in;
    pbc(1, x, y, z, 10.0, 10.0, 10.0);
    EXPECT_DOUBLE_EQ(x(1), fc.wrapped) << "pbc of " << fc.in;
    x(1) = fc.in;
    pbc1(1, x, y, z, 10.0, 10.0, 10.0);
    EXPECT_DOUBLE_EQ(x(1), fc.folded) << "pbc1 of " << fc.in;
    double px = fc.in, py = 0.0, pz = 0.0;
    pbcat(px, py, pz, 10.0, 10.0, 10.0);
    EXPECT_DOUBLE_EQ(px, fc.wrapped) << "pbcat of " << fc.in;
  }
}

TEST(Periodic, WrapUsesTheEdgeOfEachAxisAndOnlyAtomsOneToN) {
  Array<double> x("x", 2), y("y", 2), z("z", 2);
  x(1) = 4.0, y(1) = 4.0, z(1) = 4.0;
  x(2) = -1.0, y(2) = -1.0, z(2) = -1.0;
  pbc(1, x, y, z, 3.0, 5.0, 2.0);
  EXPECT_DOUBLE_EQ(x(1), 1.0);
  EXPECT_DOUBLE_EQ(y(1), 4.0);
  EXPECT_DOUBLE_EQ(z(1), 0.0);  // two edges away
  EXPECT_DOUBLE_EQ(x(2), -1.0);
  EXPECT_STOP(pbc(3, x, y, z, 1.0, 1.0, 1.0), 2, "'x'");
}

// Coordinates many edges away, at box sizes from 1e-13 to 1e12: the place in the box is that of the
// remainder by the edge (the values are v = k L + r with k whole and r in [0, L)).
TEST(Periodic, WrapBringsFarCoordinatesIntoTheBox) {
  struct Case {
    double multiple, remainder;  // of the edge
  };
  const Case cases[] = {{2, 0.5},      {3, 0},          {-2, 0.25}, {-3, 0},
                        {-1000, 0.75}, {123456, 0.125}, {-7, 0.5},  {5, 0.875}};
  for (double edge : {1e-13, 0.5, 10.0, 1e12}) {
    for (const Case& c : cases) {
      const double v = (c.multiple + c.remainder) * edge;
      Array<double> x("x", 1), y("y", 1), z("z", 1);
      x(1) = v, y(1) = v, z(1) = v;
      pbc(1, x, y, z, edge, 2.0 * edge, 4.0 * edge);
      // (v itself is rounded: a remainder of 0 may come out just below the edge)
      const double off = std::fabs(x(1) - c.remainder * edge);
      EXPECT_LE(std::fmin(off, edge - off), 1e-15 * std::fabs(v)) << v << " in " << edge;
      EXPECT_GE(x(1), 0.0);
      EXPECT_LT(x(1), edge);
      EXPECT_GE(y(1), 0.0);
      EXPECT_LT(y(1), 2.0 * edge);
      EXPECT_GE(z(1), 0.0);
      EXPECT_LT(z(1), 4.0 * edge);
      double px = v, py = v, pz = v;
      pbcat(px, py, pz, edge, 2.0 * edge, 4.0 * edge);
      EXPECT_EQ(px, x(1));
      EXPECT_EQ(py, y(1));
      EXPECT_EQ(pz, z(1));
      EXPECT_FALSE(std::signbit(x(1)));  // no negative zero
    }
  }
  // Within one edge of the box, one shift as before: v - L on [L, 2L), v + L on [-L, 0)
  std::mt19937 gen(3);
  std::uniform_real_distribution<double> u(-10.0, 20.0);
  for (int k = 0; k < 2000; ++k) {
    const double v = u(gen);
    Array<double> x("x", 1), y("y", 1), z("z", 1);
    x(1) = v;
    pbc(1, x, y, z, 10.0, 10.0, 10.0);
    EXPECT_EQ(x(1), v >= 10.0 ? v - 10.0 : v < 0.0 ? v + 10.0 : v) << v;
  }
}

TEST(Periodic, NeighbourListsAreSymmetricOrderedAndIncludeTheBound) {
  // Atoms on a line at 0, 1, 2.5 and 3.5; cut-off 1 + 0.5
  Array<double> x("px", 4), y("py", 4), z("pz", 4);
  x(1) = 0.0, x(2) = 1.0, x(3) = 2.5, x(4) = 3.5;
  Array<int, 2> nn("list", 4, 3);
  nn.fill(-7);
  Array<int> inn("count", 6);
  inn.fill(9);
  nnlist(4, x, y, z, nn, inn, 1.0, 0.5);
  EXPECT_EQ(inn(1), 1);
  EXPECT_EQ(nn(1, 1), 2);
  EXPECT_EQ(inn(2), 2);
  EXPECT_EQ(nn(2, 1), 1);
  EXPECT_EQ(nn(2, 2), 3);  // exactly 1.5 apart
  EXPECT_EQ(inn(3), 2);
  EXPECT_EQ(nn(3, 1), 2);
  EXPECT_EQ(nn(3, 2), 4);
  EXPECT_EQ(inn(4), 1);
  EXPECT_EQ(nn(4, 1), 3);
  EXPECT_EQ(inn(5), 0);  // the whole extent is zeroed
  EXPECT_EQ(inn(6), 0);
  EXPECT_EQ(nn(1, 2), -7);  // beyond the count: untouched
}

TEST(Periodic, NeighbourListOfOneAtomAndTooSmallLists) {
  Array<double> x("x", 3), y("y", 3), z("z", 3);
  Array<int, 2> nn("nn", 3, 1);
  Array<int> inn("inn", 3);
  nnlist(1, x, y, z, nn, inn, 1.0, 1.0);
  EXPECT_EQ(inn(1), 0);
  // Three coincident atoms need two columns
  EXPECT_STOP(nnlist(3, x, y, z, nn, inn, 1.0, 1.0), 2, "'nn'");
  Array<int> short_inn("short", 2);
  EXPECT_STOP(nnlist(3, x, y, z, nn, short_inn, 0.0, 0.0), 2, "'inn'");
}

TEST(Periodic, NeighbourCountIncludesTheBoundAndNeverTheAtomItself) {
  Array<double> x("x", 4), y("y", 4), z("z", 4);
  x(2) = 2.0, y(3) = 2.0000001, z(4) = -1.0;
  EXPECT_EQ(nnb(x, y, z, 4, 1, 2.0), 2);
  EXPECT_EQ(nnb(x, y, z, 4, 1, 0.0), 0);
  EXPECT_EQ(nnb(x, y, z, 3, 1, 5.0), 2);
  EXPECT_STOP(nnb(x, y, z, 4, 0, 1.0), 2, "'xloc'");
  EXPECT_STOP(nnb(x, y, z, 5, 1, 1.0), 2, "'xloc'");
}

// Packed coordinates of points given as (x, y, z) triples.
Array<double> packed(const std::vector<std::array<double, 3>>& points) {
  const int n = static_cast<int>(points.size());
  Array<double> p("p", 3 * n);
  for (int i = 1; i <= n; ++i) {
    p(i) = points[i - 1][0];
    p(n + i) = points[i - 1][1];
    p(2 * n + i) = points[i - 1][2];
  }
  return p;
}

TEST(Periodic, IsolatedAtomsHaveAtMostTwoOthersWithinTheCutOff) {
  // Atom 1 has three neighbours within 1 (bound included), atoms 2 to 4 have one each
  // (atom 1), atom 5 has none.
  const Array<double> p = packed({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, -1}, {9, 9, 9}});
  Array<int> iso("iso", 7);
  iso.fill(-3);
  int nisole = -1;
  test_atomeisole(p, 5, 1.0, iso, nisole);
  EXPECT_EQ(nisole, 4);
  EXPECT_EQ(iso(1), 2);
  EXPECT_EQ(iso(2), 3);
  EXPECT_EQ(iso(3), 4);
  EXPECT_EQ(iso(4), 5);
  EXPECT_EQ(iso(5), 0);
  EXPECT_EQ(iso(7), 0);

  const Array<double> one = packed({{1, 2, 3}});
  test_atomeisole(one, 1, 1.0, iso, nisole);
  EXPECT_EQ(nisole, 1);
  EXPECT_EQ(iso(1), 1);

  Array<int> small("small", 3);
  EXPECT_STOP(test_atomeisole(p, 5, 1.0, small, nisole), 2, "'atomeisole'");
  EXPECT_STOP(test_atomeisole(p, 6, 1.0, iso, nisole), 2, "'p'");
}

TEST(Periodic, RepairMovesAnAtomOutwardPastItsNearestNeighbour) {
  const std::vector<std::array<double, 3>> points{{0, 0, 0}, {2, 0, 0}, {10, 0, 0}, {0, 2, 0}};
  Array<double> p = packed(points);
  // G = (3, 0.5, 0); atom 3's nearest is atom 2, d = 8; with dr = 1 it moves to
  // G + (r_2 - G) * 9 / 8.
  Array<int> iso("iso", 1);
  iso(1) = 3;
  cancel_atomeisole(p, 4, 1.0, iso, 1);
  EXPECT_DOUBLE_EQ(p(3), 3.0 + (2.0 - 3.0) * 9.0 / 8.0);
  EXPECT_DOUBLE_EQ(p(4 + 3), 0.5 + (0.0 - 0.5) * 9.0 / 8.0);
  EXPECT_DOUBLE_EQ(p(8 + 3), 0.0);
  // The other atoms keep their places
  EXPECT_DOUBLE_EQ(p(1), 0.0);
  EXPECT_DOUBLE_EQ(p(2), 2.0);
  EXPECT_DOUBLE_EQ(p(4 + 4), 2.0);
}

TEST(Periodic, RepairOfAClusterCentredOnTheOriginScalesTheNeighbour) {
  // Centroid exactly 0; atom 1's nearest neighbour is atom 2 (d = 1), dr = 0.5: the new position
  // is r_2 * 1.5.
  Array<double> p = packed({{-3, 0, 0}, {-2, 0, 0}, {2, 0, 0}, {3, 0, 0}});
  Array<int> iso("iso", 2);
  iso(1) = 1;
  iso(2) = 4;
  cancel_atomeisole(p, 4, 0.5, iso, 2);
  EXPECT_DOUBLE_EQ(p(1), -3.0);
  EXPECT_DOUBLE_EQ(p(4), 3.0);
}

TEST(Periodic, RepairTiesGoToTheHighestIndexAndNothingListedChangesNothing) {
  // Atom 2 is 1 from atoms 1 and 3; the tie goes to atom 3.
  Array<double> p = packed({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
  const Array<double> before = p;
  Array<int> iso("iso", 1);
  iso(1) = 2;
  cancel_atomeisole(p, 3, 1.0, iso, 0);
  for (int i = 1; i <= 9; ++i) EXPECT_EQ(p(i), before(i));
  cancel_atomeisole(p, 3, 1.0, iso, 1);
  // G = (1, 0, 0); r_3 - G = (1, 0, 0), d = 1: (1 + 1) / 1 -> x = 1 + 2
  EXPECT_DOUBLE_EQ(p(2), 3.0);
}

TEST(Periodic, RepairOfALoneAtomOrOfAnAtomOutsideTheCluster) {
  Array<double> p = packed({{1, 2, 3}});
  Array<int> iso("iso", 1);
  iso(1) = 1;
  cancel_atomeisole(p, 1, 1.0, iso, 1);
  EXPECT_DOUBLE_EQ(p(1), 1.0);
  EXPECT_DOUBLE_EQ(p(2), 2.0);
  EXPECT_DOUBLE_EQ(p(3), 3.0);

  Array<double> q = packed({{0, 0, 0}, {1, 0, 0}});
  iso(1) = 3;
  EXPECT_STOP(cancel_atomeisole(q, 2, 1.0, iso, 1), 2, "'xloc'");
  iso(1) = 1;
  EXPECT_STOP(cancel_atomeisole(q, 2, 1.0, iso, 2), 2, "'atomeisole'");
}

}  // namespace
