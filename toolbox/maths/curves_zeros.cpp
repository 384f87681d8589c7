// Zeros of the nd-th derivative of a sampled curve, and searches among such zeros.
#include <cmath>

#include "platform/array.hpp"
#include "platform/io.hpp"
#include "platform/stop.hpp"
#include "platform/units.hpp"
#include "toolbox/maths/curves.hpp"

namespace toolbox_maths {

using platform::Array;
using platform::ArrayView;
using platform::stdout_unit;

namespace {

void clear(zerod_set& zerod) {
  zerod.n = 0;
  zerod.nmin = 0;
  zerod.nmax = 0;
  zerod.x.fill(0.0);
  zerod.y.fill(0.0);
  zerod.xmax.fill(0.0);
  zerod.xmin.fill(0.0);
  zerod.ymax.fill(0.0);
  zerod.ymin.fill(0.0);
}

}  // namespace

// Method: the nd-th derivative is tabulated on the samples by `deriv`; a strict sign change
// between samples i - 1 and i marks a zero, placed by linear interpolation of the two derivative
// values, and classified by the sign of the (nd+1)-th derivative at sample i (negative: maximum).
//
// Two cases the walk leaves open are settled here:
// - No sample from 2 on lies at or before xstart (xstart < x0 + h): the search starts at sample 2,
//   the first one differentiated. When x0 > xend no sample is differentiated and the list stays
//   empty.
// - xstart off the grid: the running abscissa that bounds the search starts at xstart, but each
//   zero is placed with the grid abscissa of sample i (accumulated from x0), so that it does not
//   move by the offset of xstart. With xstart on the grid both abscissae are the same.
void find_zero_nthderivative(int nd, double x0, double h, ArrayView<const double> y, double xstart, double xend,
                             zerod_set& zerod) {
  Array<double> dy("dy", y.extent());
  clear(zerod);
  dy(1) = 0.0;

  // First pass: tabulate the derivative from sample 2 on, up to the first sample beyond xend;
  // istart is the last sample at or before xstart, xgrid_start its abscissa.
  int istart = 0;
  double xgrid_start = 0.0;
  if (!(x0 <= xend)) return;
  double x = x0;
  double xgrid_2 = 0.0;
  int i = 1;
  do {
    ++i;
    x = x + h;
    if (i == 2) xgrid_2 = x;
    dy(i) = deriv(h, y, i, nd);
    if (x <= xstart) {
      istart = i;
      xgrid_start = x;
    }
  } while (x <= xend);

  // Second pass: look for sign changes from istart on. x bounds the pass; xi is the grid
  // abscissa of sample i.
  double xi = xgrid_start;
  if (istart > 0) {
    x = xstart;
  } else {
    istart = 2;
    x = xgrid_2;
    xi = xgrid_2;
  }
  const double xlast = xend - static_cast<double>(nd) * h;
  i = istart;
  while (xstart <= x && x <= xlast) {
    if (dy(i) * dy(i - 1) < 0.0) {
      // A zero between samples i - 1 and i.
      const int n = zerod.n + 1;
      const double a = (dy(i) - dy(i - 1)) / h;
      zerod.x(n) = -((dy(i) - xi * a) / a);
      zerod.value(n) = deriv(h, y, i, nd);
      zerod.ddy(n) = deriv(h, y, i, nd + 1);
      const double s = (y(i) - y(i - 1)) / h;
      zerod.y(n) = zerod.x(n) * s + (y(i) - xi * s);
      zerod.n = n;
      // Classification by the next derivative.
      if (zerod.ddy(n) < 0.0) {
        const int m = zerod.nmax + 1;
        zerod.xmax(m) = zerod.x(n);
        zerod.ymax(m) = zerod.y(n);
        zerod.nmax = m;
      } else {
        const int m = zerod.nmin + 1;
        zerod.xmin(m) = zerod.x(n);
        zerod.ymin(m) = zerod.y(n);
        zerod.nmin = m;
      }
    }
    x = x + h;
    xi = xi + h;
    ++i;
  }
}

int find1stmaximumacc(const zerod_set& zero1d, int nth) {
  int count = 0;
  for (int i = 1; i <= zero1d.n - 1; ++i) {
    if (zero1d.ddy(i) < 0.0) {
      if (count == nth) return i;
      ++count;
    }
  }
  platform::write_free(stdout_unit, "Abort. 1st maximum not found");
  platform::program_stop();
}

// The candidates are the maxima of zero1d, xmax(1..nmax): their count is what bounds the search.
int closestmax2(const zerod_set& zero1dr, int i, const zerod_set& zero1d) {
  double dmin = 1000000.0;
  int closest = 0;
  for (int j = 1; j <= zero1d.nmax; ++j) {
    const double distance = std::abs(zero1dr.x(i) - zero1d.xmax(j));
    if (distance < dmin) {
      dmin = distance;
      closest = j;
    }
  }
  return closest;
}

}  // namespace toolbox_maths
