// Sorting and index ordering: an ascending selection sort of integers, three descending Shell
// sorts, a stable merge sort of an index list by text keys, a scatter by target positions and
// three exchanges of two values. Vectors are 1-based with their count n beside them.
#pragma once

#include <string>

#include "platform/array.hpp"

namespace toolbox_maths {

// Sorts x(1..n) ascending in place (selection sort).
void sortascend(platform::ArrayView<int> x, int n);

// Index of the first smallest value among x(start..end); start when end <= start.
int findminimum(platform::ArrayView<const int> x, int start, int end);

// Exchanges of two values.
void swaps(int& a, int& b);
void iswap(int& a, int& b);
void swap(double& a, double& b);

// Reorders the index list l(1..n) so that names(l(1)), names(l(2)), ... ascend in byte order
// (case-sensitive, trailing blanks compared as blanks); stable (top-down merge sort).
void odorder(int n, platform::ArrayView<const std::string> names, platform::ArrayView<int> l);

// Merges the key-sorted index lists list1(1..nlist1) and list2(1..nlist2) into list; on equal keys
// the entry of list1 comes first.
void concat(platform::ArrayView<const std::string> names, int nlist1, platform::ArrayView<const int> list1,
            int nlist2, platform::ArrayView<const int> list2, platform::ArrayView<int> list);

// Moves a(i) to position ndex(i), i = 1..n; ndex(1..n) is meant to be a permutation of 1..size of a.
void reclasv(platform::ArrayView<double> a, platform::ArrayView<const int> ndex, int n);

// Descending Shell sorts of a(1..n) or ia(1..n); shellint and shell move ind(k) with the value.
void shell2(platform::ArrayView<double> a, int n);
void shellint(platform::ArrayView<int> ia, platform::ArrayView<int> ind, int n);
void shell(platform::ArrayView<double> a, platform::ArrayView<int> ind, int n);

namespace sorting_detail {
// The number of passes of the Shell sorts for n values: floor(log2 n), the last gap being 1 (0
// for n <= 1).
int shell_passes(int n);
}  // namespace sorting_detail

}  // namespace toolbox_maths
