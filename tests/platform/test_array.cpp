// The checked array: bounds, column-major layout, views and creation once.
#include <gtest/gtest.h>

#include "platform/array.hpp"
#include "support/stops.hpp"

namespace {

using platform::Array;
using platform::ArrayView;
using platform::Dim;

TEST(Array, ColumnMajorAndOneBased) {
  Array<int, 2> a("a", 2, 3);
  for (int j = 1; j <= 3; ++j)
    for (int i = 1; i <= 2; ++i) a(i, j) = 10 * i + j;
  // Storage runs with the first index fastest, so a(2,1), which is 21, sits second, before a(1,2),
  // which is 12.
  const std::vector<int> storage(a.begin(), a.end());
  EXPECT_EQ(storage, (std::vector<int>{11, 21, 12, 22, 13, 23}));
  EXPECT_EQ(a.extent(1), 2);
  EXPECT_EQ(a.extent(2), 3);
}

TEST(Array, EveryIndexIsCheckedAndNamed) {
  // Dim{0,4} gives the third dimension a lower bound of 0 and an upper bound of 4. Each message
  // names the index, its dimension, the array and the bound it passed.
  Array<double, 3> t("t", 2, 3, Dim{0, 4});
  EXPECT_STOP(t(3, 1, 0), 2, "Index '3' of dimension 1 of array 't' above upper bound of 2");
  EXPECT_STOP(t(1, 0, 0), 2, "Index '0' of dimension 2 of array 't' below lower bound of 1");
  EXPECT_STOP(t(1, 1, 5), 2, "Index '5' of dimension 3 of array 't' above upper bound of 4");
  EXPECT_NO_THROW(t(2, 3, 0) = 1.0);
}

TEST(Array, CreatedOnceOnly) {
  // An array given a name but no size is unallocated, and any access to it stops naming the array.
  Array<int> w("w");
  EXPECT_FALSE(w.allocated());
  EXPECT_STOP(w(1), 2, "array 'w'");
  w.allocate(5);
  EXPECT_TRUE(w.allocated());
  // New storage starts at zero.
  EXPECT_EQ(w(5), 0);
  // A second allocate without a deallocate first stops; after deallocate, allocate works again
  // with a new size.
  EXPECT_STOP(w.allocate(6), 2, "Attempting to allocate already allocated variable 'w'");
  w.deallocate();
  w.allocate(6);
  EXPECT_EQ(w.size(), 6);
}

TEST(ArrayView, SeesTheCallersMemoryUnderItsOwnShape) {
  Array<double> packed("packed", 6);
  for (int i = 1; i <= 6; ++i) packed(i) = i;
  ArrayView<double, 2> m = packed.view().reshaped("m", 2, 3);
  EXPECT_EQ(m(2, 3), 6.0);
  m(1, 2) = -3;
  EXPECT_EQ(packed(3), -3.0);
  // The reshape must fit within the caller's storage; 7 entries against 6 stops, naming the new
  // shape.
  EXPECT_STOP(packed.view().reshaped("too_big", 7), 2, "too_big");
  ArrayView<const double> column = m.column(3);
  EXPECT_EQ(column(1), 5.0);
  // The column has 2 entries, and its messages name the view it came from, m.
  EXPECT_STOP(column(3), 2, "array 'm'");
}

TEST(ArrayView, RenamedForTheRoutineThatTakesIt) {
  Array<double, 2> caller("caller", 2, 2);
  // renamed shares the caller's storage, but bound errors now name s.
  const ArrayView<double, 2> own = platform::renamed(caller, "s");
  own(2, 2) = 4;
  EXPECT_EQ(caller(2, 2), 4.0);
  EXPECT_STOP(own(3, 1), 2, "array 's'");
}

TEST(Array, CopiesAndMovesKeepTheirNamesAndData) {
  Array<int> a("a", 3);
  a(2) = 7;
  Array<int> b = a;
  b(2) = 8;
  EXPECT_EQ(a(2), 7);
  Array<int> c = std::move(b);
  EXPECT_EQ(c(2), 8);
  // A copy is independent and keeps its source's name, so c, moved from a copy of a, still reports
  // 'a'.
  EXPECT_STOP(c(4), 2, "array 'a'");
}

}  // namespace
