// Sorting and index ordering.
//
// Methods: selection sort (sortascend), top-down merge sort of an index list (odorder with its
// merge step concat), Shell's diminishing-increment sort with the gaps n/2, n/4, ..., 1 (shell2,
// shellint, shell).
#include "toolbox/maths/sorting.hpp"

#include <bit>
#include <string_view>

namespace toolbox_maths {

using platform::Array;
using platform::ArrayView;
using platform::index_t;

namespace sorting_detail {

// Number of Shell passes: the number of halvings that take n down to 1, so that the gaps are
// n/2, n/4, ..., 1 and the last pass compares neighbours.
int shell_passes(int n) {
  if (n <= 0) return 0;
  return static_cast<int>(std::bit_width(static_cast<unsigned>(n))) - 1;
}

}  // namespace sorting_detail

namespace {

// Shell's sort, descending; `exchange(k, l)` swaps entries k and l with their companions.
template <class Greater, class Exchange>
void shell_descending(int n, Greater greater, Exchange exchange) {
  const int passes = sorting_detail::shell_passes(n);
  index_t gap = n;
  for (int pass = 1; pass <= passes; ++pass) {
    gap /= 2;
    // Gapped insertion: move the larger value down the chain j, j-gap, ...
    for (index_t j = 1; j <= n - gap; ++j)
      for (index_t k = j; k >= 1; k -= gap) {
        if (!greater(k + gap, k)) break;
        exchange(k, k + gap);
      }
  }
}

// Byte order of two keys of one length (char_traits<char> compares as unsigned char).
bool key_not_greater(const std::string& a, const std::string& b) {
  return std::string_view(a).compare(std::string_view(b)) <= 0;
}

}  // namespace

int findminimum(ArrayView<const int> x, int start, int end) {
  // First smallest value: a later equal one does not displace it
  int value = x(start);
  int where = start;
  for (int k = start + 1; k <= end; ++k)
    if (x(k) < value) {
      value = x(k);
      where = k;
    }
  return where;
}

void sortascend(ArrayView<int> x, int n) {
  // Selection sort
  for (int i = 1; i <= n - 1; ++i) {
    const int k = findminimum(x, i, n);
    iswap(x(i), x(k));
  }
}

void swaps(int& a, int& b) {
  const int t = a;
  a = b;
  b = t;
}

void iswap(int& a, int& b) {
  const int t = a;
  a = b;
  b = t;
}

void swap(double& a, double& b) {
  const double t = a;
  a = b;
  b = t;
}

void odorder(int n, ArrayView<const std::string> names, ArrayView<int> l_arg) {
  if (n < 2) return;
  const ArrayView<int> l = l_arg.reshaped("l", n);
  // Split: the second half is the longer one for odd n
  const int n1 = n / 2;
  const int n2 = n - n1;
  Array<int> work("work", n);
  for (index_t k = 1; k <= n; ++k) work(k) = l(k);
  // Sort each half, then merge them back into l
  const ArrayView<int> first("l", work.data(), n1);
  const ArrayView<int> second("l", work.data() + n1, n2);
  odorder(n1, names, first);
  odorder(n2, names, second);
  concat(names, n1, first, n2, second, l);
}

void concat(ArrayView<const std::string> names, int nlist1, ArrayView<const int> list1_arg, int nlist2,
            ArrayView<const int> list2_arg, ArrayView<int> list_arg) {
  const index_t n1 = nlist1 > 0 ? nlist1 : 0;
  const index_t n2 = nlist2 > 0 ? nlist2 : 0;
  const ArrayView<const int> list1 = list1_arg.reshaped("list1", n1);
  const ArrayView<const int> list2 = list2_arg.reshaped("list2", n2);
  const ArrayView<int> list = list_arg.reshaped("list", n1 + n2);
  index_t i = 1;
  index_t j = 1;
  index_t k = 1;
  // Merge while both lists have entries; equal keys take list1 first
  while (i <= n1) {
    if (j > n2) {
      for (; i <= n1; ++i, ++k) list(k) = list1(i);
      return;
    }
    if (key_not_greater(names(list1(i)), names(list2(j))))
      list(k) = list1(i++);
    else
      list(k) = list2(j++);
    ++k;
  }
  // Rest of list2
  for (; j <= n2; ++j, ++k) list(k) = list2(j);
}

void reclasv(ArrayView<double> a_arg, ArrayView<const int> ndex, int n) {
  const ArrayView<double> a = a_arg.reshaped("a", a_arg.size());
  // Scatter into a work copy (positions that no ndex(i) names keep their old values)
  Array<double> aloc("aloc", a.size());
  for (index_t k = 1; k <= a.size(); ++k) aloc(k) = a(k);
  for (index_t i = 1; i <= n; ++i) aloc(ndex(i)) = a(i);
  for (index_t k = 1; k <= a.size(); ++k) a(k) = aloc(k);
}

void shell2(ArrayView<double> a, int n) {
  shell_descending(
      n, [&](index_t k, index_t l) { return a(k) > a(l); }, [&](index_t k, index_t l) { swap(a(k), a(l)); });
}

void shellint(ArrayView<int> ia, ArrayView<int> ind, int n) {
  shell_descending(
      n, [&](index_t k, index_t l) { return ia(k) > ia(l); },
      [&](index_t k, index_t l) {
        iswap(ia(k), ia(l));
        iswap(ind(k), ind(l));
      });
}

void shell(ArrayView<double> a, ArrayView<int> ind, int n) {
  shell_descending(
      n, [&](index_t k, index_t l) { return a(k) > a(l); },
      [&](index_t k, index_t l) {
        swap(a(k), a(l));
        iswap(ind(k), ind(l));
      });
}

}  // namespace toolbox_maths
