/*
 * Prints a real matrix in blocks of columns: each block writes one header line of column numbers,
 * then one formatted line per row, gathering that row's values for the block into a reused vector.
 */
#include "toolbox/text/matrix_print.hpp"

#include <algorithm>
#include <vector>

#include "platform/io.hpp"

namespace toolbox_abc {

void pmx1(platform::ArrayView<const double, 2> s, int nrow, int ncol, int unit, int mode) {
  // The caller's matrix with its own extents, under the routine's name and indexed from 1.
  const platform::ArrayView<const double, 2> m("s", s.data(), s.extent(1), s.extent(2));
  const int block = mode == 1 ? 4 : 8;
  std::vector<int> columns;
  std::vector<double> values;
  for (int j1 = 1; j1 <= ncol; j1 += block) {
    // The last block may be short: with ncol 10 and block 4, the blocks are 1..4, 5..8 and 9..10.
    const int j2 = std::min(j1 + block - 1, ncol);
    columns.clear();
    for (int j = j1; j <= j2; ++j) columns.push_back(j);
    platform::write_fmt(unit, "(//,5x,8(6x,i4,6x))", columns);
    for (int i = 1; i <= nrow; ++i) {
      values.clear();
      for (int j = j1; j <= j2; ++j) values.push_back(m(i, j));
      platform::write_fmt(unit, "(i4,1x,8(d14.7,2x))", i, values);
    }
  }
}

}  // namespace toolbox_abc
