// Sorting and index ordering: results on small tables, agreement with the standard library on
// random data, stability of the merge sort, and the bounds failures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "support/sanitizers.hpp"
#include "platform/array.hpp"
#include "support/stops.hpp"
#include "toolbox/maths/sorting.hpp"

namespace {

using platform::Array;
using platform::ArrayView;
using namespace toolbox_maths;

// Copies the words into a 1-based array named "names", word k landing at names(k + 1); that name
// is what bound failures print, as in the Concat stop below.
Array<std::string> keys(const std::vector<std::string>& words) {
  Array<std::string> names("names", static_cast<int>(words.size()));
  for (std::size_t k = 0; k < words.size(); ++k) names(static_cast<int>(k) + 1) = words[k];
  return names;
}

// Copies the values into a 1-based array of the same size; the name is passed so that each test's
// expected stop message can name the array, for instance 'x' or 'ndex'.
Array<int> ints(const std::vector<int>& values, const char* name = "l") {
  Array<int> a(name, static_cast<int>(values.size()));
  std::copy(values.begin(), values.end(), a.begin());
  return a;
}

// Flattens an array into a vector so that EXPECT_EQ can compare it against a literal and print
// both sides on failure.
std::vector<int> contents(const Array<int>& a) { return {a.begin(), a.end()}; }

TEST(Odorder, OrdersByKeyKeepingEqualKeysInInputOrder) {
  struct Case {
    std::vector<std::string> names;
    std::vector<int> list;
    std::vector<int> expected;
  };
  // The list holds 1-based positions into names and is reordered by their keys. In the first case,
  // keys Zn, Fe, O, Fe give Fe(2), Fe(4), O(3), Zn(1). The second case starts from 4, 3, 2, 1, so
  // the two Fe come out as 4 then 2: their order in the list, not their index order.
  const Case cases[] = {
      {{"Zn  ", "Fe  ", "O   ", "Fe  "}, {1, 2, 3, 4}, {2, 4, 3, 1}},
      {{"Zn  ", "Fe  ", "O   ", "Fe  "}, {4, 3, 2, 1}, {4, 2, 3, 1}},
      // Byte order: capitals before small letters
      {{"ag  ", "Zn  "}, {1, 2}, {2, 1}},
      {{"ag  ", "Fe  ", "Ag  "}, {1, 2, 3}, {3, 2, 1}},
      // Trailing blanks compare as blanks: "C" before "Ca"
      {{"Ca  ", "C   ", "Cl  "}, {1, 2, 3}, {2, 1, 3}},
      {{"Zn  "}, {1}, {1}},
  };
  for (const Case& c : cases) {
    Array<std::string> names = keys(c.names);
    Array<int> l = ints(c.list);
    // The count comes first, and only the list is reordered; names is only read.
    odorder(static_cast<int>(c.list.size()), names, l);
    EXPECT_EQ(contents(l), c.expected);
  }
}

// With a count below 2, an unordered list of two comes back as it went in.
TEST(Odorder, ShortListsAreLeftAlone) {
  Array<std::string> names = keys({"Zn  ", "Fe  "});
  Array<int> l = ints({2, 1});
  odorder(1, names, l);
  EXPECT_EQ(contents(l), (std::vector<int>{2, 1}));
  odorder(0, names, l);
  EXPECT_EQ(contents(l), (std::vector<int>{2, 1}));
}

TEST(Odorder, AgreesWithStableSortOnRandomLists) {
  // Two symbols differ only in case, so the reference ordering must separate "Fe  " from "fe  " by
  // byte value, as std::string's operator< does.
  const std::vector<std::string> symbols = {"H   ", "C   ", "O   ", "Fe  ", "fe  ", "N   "};
  std::mt19937 gen(7);
  for (int n : {2, 3, 5, 16, 33, 100}) {
    std::vector<std::string> words(n);
    for (auto& w : words) w = symbols[gen() % symbols.size()];
    std::vector<int> list(n);
    std::iota(list.begin(), list.end(), 1);
    // Shuffling makes the input order of equal keys differ from index order, so the check tests
    // stability rather than a tie broken by index.
    std::shuffle(list.begin(), list.end(), gen);
    std::vector<int> expected = list;
    // Positions are 1-based, hence words[a - 1].
    std::stable_sort(expected.begin(), expected.end(), [&](int a, int b) { return words[a - 1] < words[b - 1]; });
    Array<std::string> names = keys(words);
    Array<int> l = ints(list);
    odorder(n, names, l);
    EXPECT_EQ(contents(l), expected) << "n = " << n;
  }
}

TEST(Concat, TakesTheFirstListOnEqualKeysAndAppendsTheRest) {
  Array<std::string> names = keys({"B   ", "A   ", "B   ", "C   "});
  Array<int> list1 = ints({2, 1}, "list1");  // A, B
  Array<int> list2 = ints({3, 4}, "list2");  // B, C
  Array<int> list("list", 4);
  // list1 gives A(2), B(1) and list2 gives B(3), C(4). The merge yields A, then the tied B from
  // the first list before the one from the second, then C, which is {2, 1, 3, 4}. With the lists
  // swapped, the tie takes 3 first, giving {2, 3, 1, 4}.
  concat(names, 2, list1, 2, list2, list);
  EXPECT_EQ(contents(list), (std::vector<int>{2, 1, 3, 4}));
  concat(names, 2, list2, 2, list1, list);
  EXPECT_EQ(contents(list), (std::vector<int>{2, 3, 1, 4}));
}

TEST(Concat, StopsOnAnIndexBelowOne) {
  Array<std::string> names = keys({"A   ", "B   "});
  Array<int> list1 = ints({0}, "list1");
  Array<int> list2 = ints({1}, "list2");
  Array<int> list("list", 2);
  // The entry 0 is used as a position in names, so the stop is a lower-bound failure of that array
  // with exit code 2.
  EXPECT_STOP(concat(names, 1, list1, 1, list2, list), 2, "array 'names' below lower bound");
}

TEST(Sortascend, SortsAndFindsTheFirstMinimum) {
  Array<int> x = ints({3, 1, 2}, "x");
  sortascend(x, 3);
  EXPECT_EQ(contents(x), (std::vector<int>{1, 2, 3}));

  Array<int> y = ints({5, 1, 1, 0}, "x");
  // y is 5, 1, 1, 0. The minimum of positions 1..3 is 1, first met at position 2; over 1..4 it is
  // the 0 at position 4.
  EXPECT_EQ(findminimum(y, 1, 3), 2);
  EXPECT_EQ(findminimum(y, 1, 4), 4);
  EXPECT_EQ(findminimum(y, 3, 2), 3);  // end <= start

  // Only x(1..n) takes part
  Array<int> z = ints({4, 3, 9, 1}, "x");
  sortascend(z, 3);
  EXPECT_EQ(contents(z), (std::vector<int>{3, 4, 9, 1}));

  std::mt19937 gen(11);
  std::vector<int> values(57);
  // Values from -10 to 9 over 57 entries force many duplicates and negatives.
  for (int& v : values) v = static_cast<int>(gen() % 20) - 10;
  Array<int> w = ints(values, "x");
  sortascend(w, 57);
  std::sort(values.begin(), values.end());
  EXPECT_EQ(contents(w), values);
}

TEST(Sortascend, StopsWhenTheCountExceedsTheArray) {
  Array<int> x = ints({3, 1, 2}, "x");
  // A count one past the array's size stops on the upper bound. findminimum checks both ends of
  // its range: a start of 0 and an end of 4 each fail.
  EXPECT_STOP(sortascend(x, 4), 2, "array 'x' above upper bound of 3");
  EXPECT_STOP(findminimum(x, 0, 2), 2, "array 'x' below lower bound");
  EXPECT_STOP(findminimum(x, 1, 4), 2, "array 'x' above upper bound");
}

TEST(Exchanges, SwapTwoValues) {
  int a = 1, b = 2;
  swaps(a, b);
  EXPECT_EQ(a, 2);
  EXPECT_EQ(b, 1);
  iswap(a, b);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 2);
  double x = 1.5, y = -2.5;
  toolbox_maths::swap(x, y);
  EXPECT_EQ(x, -2.5);
  EXPECT_EQ(y, 1.5);
}

TEST(Reclasv, MovesEachValueToItsTarget) {
  Array<double> a("a", 4);
  const double values[] = {10.0, 20.0, 30.0, 40.0};
  std::copy(std::begin(values), std::end(values), a.begin());
  Array<int> ndex = ints({3, 1, 4, 2}, "ndex");
  // Each a(k) moves to position ndex(k): 10 to 3, 20 to 1, 30 to 4 and 40 to 2, which reads 20,
  // 40, 10, 30.
  reclasv(a, ndex, 4);
  EXPECT_EQ(std::vector<double>(a.begin(), a.end()), (std::vector<double>{20.0, 40.0, 10.0, 30.0}));
}

TEST(Reclasv, StopsOnATargetOutsideTheArray) {
  Array<double> a("a", 2);
  Array<int> ndex = ints({1, 3}, "ndex");
  // A target of 3 overruns a working array named 'aloc' whose bound matches a. A shorter ndex
  // stops when its entry 2 is read.
  EXPECT_STOP(reclasv(a, ndex, 2), 2, "array 'aloc' above upper bound of 2");
  Array<int> short_ndex = ints({1}, "ndex");
  EXPECT_STOP(reclasv(a, short_ndex, 2), 2, "array 'ndex' above upper bound of 1");
}

TEST(ShellSorts, SmallCases) {
  Array<double> a("a", 3);
  a(1) = 1.0, a(2) = 3.0, a(3) = 2.0;
  // The sort is descending: 1, 3, 2 becomes 3, 2, 1.
  shell2(a, 3);
  EXPECT_EQ(std::vector<double>(a.begin(), a.end()), (std::vector<double>{3.0, 2.0, 1.0}));

  Array<double> b("a", 2);
  b(1) = 1.0, b(2) = 2.0;
  Array<int> ind = ints({1, 2}, "ind");
  // ind is permuted along with b, so it records where each sorted value came from.
  shell(b, ind, 2);
  EXPECT_EQ(std::vector<double>(b.begin(), b.end()), (std::vector<double>{2.0, 1.0}));
  EXPECT_EQ(contents(ind), (std::vector<int>{2, 1}));

  // Equal values are never exchanged
  Array<int> ia = ints({5, 5, 5, 5, 5}, "ia");
  Array<int> companion = ints({1, 2, 3, 4, 5}, "ind");
  // With every key equal, the companion array shows whether any exchange took place.
  shellint(ia, companion, 5);
  EXPECT_EQ(contents(companion), (std::vector<int>{1, 2, 3, 4, 5}));

  // n = 1 and n = 0 change nothing
  shell2(a, 1);
  shell2(a, 0);
  EXPECT_EQ(std::vector<double>(a.begin(), a.end()), (std::vector<double>{3.0, 2.0, 1.0}));
}

TEST(ShellSorts, SortDescendingWithCompanionsOnRandomData) {
  std::mt19937 gen(3);
  // The sizes include powers of two and their neighbours, and the values from 0 to 49 repeat for
  // the larger n.
  for (int n : {2, 3, 7, 8, 9, 31, 64, 65, 200}) {
    std::vector<double> values(n);
    for (double& v : values) v = static_cast<double>(gen() % 50);
    Array<double> a("a", n);
    Array<double> a2("a", n);
    Array<int> ia("ia", n);
    Array<int> ind("ind", n);
    Array<int> ind2("ind", n);
    for (int k = 1; k <= n; ++k) {
      a(k) = a2(k) = values[k - 1];
      ia(k) = static_cast<int>(values[k - 1]);
      ind(k) = ind2(k) = k;
    }
    shell(a, ind, n);
    shell2(a2, n);
    // shellint sorts the same values as integers, carrying its own companion array.
    shellint(ia, ind2, n);
    std::vector<double> expected = values;
    std::sort(expected.begin(), expected.end(), std::greater<>());
    EXPECT_EQ(std::vector<double>(a.begin(), a.end()), expected) << "n = " << n;
    EXPECT_EQ(std::vector<double>(a2.begin(), a2.end()), expected) << "n = " << n;
    for (int k = 1; k <= n; ++k) {
      EXPECT_EQ(values[ind(k) - 1], a(k));  // companion follows its value
      EXPECT_EQ(static_cast<int>(values[ind2(k) - 1]), ia(k));
    }
    // Sorting the companions back must give 1..n, which shows that each index was kept exactly
    // once.
    std::vector<int> perm(ind.begin(), ind.end());
    std::sort(perm.begin(), perm.end());
    for (int k = 1; k <= n; ++k) EXPECT_EQ(perm[k - 1], k);
  }
}

// The pass count halves n down to a last gap of 1 for every count, the powers of two and the
// counts just beside them up to the largest integer included, and the thousands of counts from
// 2^23 on where a single-precision logarithm of n comes out one pass short.
TEST(ShellSorts, TheLastPassHasGapOne) {
  using sorting_detail::shell_passes;
  std::vector<int> counts;
  for (int n = 1; n <= 5000; ++n) counts.push_back(n);
  for (int n = (1 << 23) - 100; n <= (1 << 23) + 5000; ++n) counts.push_back(n);
  for (int k = 1; k <= 30; ++k)
    for (int d = -3; d <= 3; ++d) counts.push_back((1 << k) + d);
  // The largest int checks that the halving reaches gap 1 at the top of the range too.
  counts.push_back(std::numeric_limits<int>::max());
  for (int n : counts) {
    // The counts 2^1 - 3 and 2^1 - 2 are -1 and 0 and are skipped here; zero and a negative count
    // are checked separately below.
    if (n < 1) continue;
    // passes is the floor of log2 n. For 5 it is 2, and 5 >> 2 is 1; for 2^23 + 5000 it is 23.
    const int passes = shell_passes(n);
    EXPECT_EQ(n >> passes, 1) << n;  // the gap of the last pass
    // The shift is done in 64 bits, so the check itself stays in range for every count.
    EXPECT_EQ(static_cast<std::int64_t>(1) << passes <= n, true) << n;
  }
  EXPECT_EQ(shell_passes(1), 0);
  EXPECT_EQ(shell_passes(0), 0);
  EXPECT_EQ(shell_passes(-4), 0);
  EXPECT_EQ(shell_passes(1 << 23), 23);
  EXPECT_EQ(shell_passes(1 << 24), 24);
}

using test_support::sanitized;

// A descending run of n values with its first two exchanged: only a pass of gap 1 puts it right,
// and every other pass is a single sweep, so counts of 2^23 and 2^24 sort in a second or two.
void expect_large_count_sorted(int n, bool companions) {
  // For n = 4 the values are 2, 3, 1, 0: descending from n - 1, apart from the first two being
  // exchanged.
  const auto value = [n](int k) { return n - (k == 1 ? 2 : k == 2 ? 1 : k); };
  {
    Array<double> a("a", n);
    for (int k = 1; k <= n; ++k) a(k) = value(k);
    shell2(a, n);
    EXPECT_TRUE(std::is_sorted(a.begin(), a.end(), std::greater<>())) << "shell2 " << n;
  }
  if (!companions) return;
  {
    Array<double> a("a", n);
    Array<int> ind("ind", n);
    for (int k = 1; k <= n; ++k) a(k) = value(k), ind(k) = k;
    shell(a, ind, n);
    EXPECT_TRUE(std::is_sorted(a.begin(), a.end(), std::greater<>())) << "shell " << n;
    // The largest value, n - 1, started at position 2, so after the sort the companions' first two
    // entries read 2, 1.
    EXPECT_EQ(ind(1), 2);
    EXPECT_EQ(ind(2), 1);
  }
  {
    Array<int> ia("ia", n), ind("ind", n);
    for (int k = 1; k <= n; ++k) ia(k) = value(k), ind(k) = k;
    shellint(ia, ind, n);
    EXPECT_TRUE(std::is_sorted(ia.begin(), ia.end(), std::greater<>())) << "shellint " << n;
    EXPECT_EQ(ind(1), 2);
    EXPECT_EQ(ind(2), 1);
  }
}

// (Under the sanitizers these counts take minutes: TheLastPassHasGapOne stands for them there.)
TEST(ShellSorts, CountOf2To23EndsSorted) {
  // sanitized comes from test_support and marks a sanitizer build.
  if (sanitized) GTEST_SKIP() << "too long under the sanitizers";
  expect_large_count_sorted(1 << 23, true);
}

TEST(ShellSorts, CountOf2To24EndsSorted) {
  if (sanitized) GTEST_SKIP() << "too long under the sanitizers";
  expect_large_count_sorted(1 << 24, false);  // the three sorts share their passes
}

TEST(ShellSorts, StopWhenTheCountExceedsAnArray) {
  Array<double> a("a", 3);
  Array<int> ind("ind", 2);
  EXPECT_STOP(shell2(a, 4), 2, "array 'a' above upper bound of 3");
  a(1) = 1.0, a(2) = 2.0, a(3) = 3.0;
  // ind has 2 entries for a count of 3, so the stop names 'ind' rather than 'a'.
  EXPECT_STOP(shell(a, ind, 3), 2, "array 'ind' above upper bound of 2");
}

}  // namespace
