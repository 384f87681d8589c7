// Zeros of the nd-th derivative of a sampled curve, and searches among such zeros.
#include <charconv>
#include <cmath>
#include <string>

#include "platform/array.hpp"
#include "platform/io.hpp"
#include "platform/stop.hpp"
#include "toolbox/maths/maths_detail.hpp"
#include "platform/units.hpp"
#include "toolbox/maths/curves.hpp"

namespace toolbox_maths {

using platform::Array;
using platform::ArrayView;
using platform::stdout_unit;

namespace {

using detail::shortest;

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

// True when the first non-zero value among dy(i+1..ilast) has the sign opposite to `before`.
bool opposite_sign_follows(const Array<double>& dy, int i, int ilast, double before) {
  for (int j = i + 1; j <= ilast; ++j) {
    if (dy(j) != 0.0) return (dy(j) > 0.0) != (before > 0.0);
  }
  return false;
}

// Appends zero n = zerod.n + 1 at abscissa x with the interpolated curve value yx, the derivatives
// taken at sample i, and classifies it by the sign of the next derivative (the sign bit, which a
// negative derivative that underflows keeps as -0).
void record(zerod_set& zerod, double x, double yx, double h, ArrayView<const double> y, int i, int nd) {
  const int n = zerod.n + 1;
  zerod.x(n) = x;
  zerod.value(n) = deriv(h, y, i, nd);
  zerod.ddy(n) = deriv(h, y, i, nd + 1);
  zerod.y(n) = yx;
  zerod.n = n;
  if (std::signbit(zerod.ddy(n))) {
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

}  // namespace

// Method: the nd-th derivative is tabulated on the samples by `deriv`; a strict change of its sign
// between samples i - 1 and i (the signs compared, not their product, which can underflow) marks
// a zero, placed by linear interpolation of the two derivative values, and classified by the sign
// of the (nd+1)-th derivative at sample i (negative: maximum). A derivative of exactly 0 at sample
// i after a non-zero one at sample i - 1 is a zero on sample i when the next non-zero value has the
// other sign: a run of zeros counts once, at its first sample.
//
// Cases the walk leaves open are settled here:
// - No sample from 2 on lies at or before xstart (xstart < x0 + h): the search starts at sample 2,
//   the first one differentiated. When x0 > xend no sample is differentiated and the list stays
//   empty.
// - xend at or beyond the last sample: the tabulation ends with the last sample, and so does the
//   search.
// - xstart off the grid: the running abscissa that bounds the search starts at xstart, but each
//   zero is placed with the grid abscissa of sample i (accumulated from x0), so that it does not
//   move by the offset of xstart. With xstart on the grid both abscissae are the same.
void find_zero_nthderivative(int nd, double x0, double h, ArrayView<const double> y, double xstart, double xend,
                             zerod_set& zerod) {
  if (nd < 1)
    platform::runtime_stop("find_zero_nthderivative: the order nd = " + std::to_string(nd) + " is below 1");
  if (!(h > 0.0))
    platform::runtime_stop("find_zero_nthderivative: the grid step h = " + shortest(h) + " is not positive");
  if (!std::isfinite(x0))
    platform::runtime_stop("find_zero_nthderivative: the first abscissa x0 = " + shortest(x0) +
                           " is not a finite number");
  if (std::isnan(xstart) || std::isnan(xend))
    platform::runtime_stop("find_zero_nthderivative: the range " + shortest(xstart) + " to " + shortest(xend) +
                           " is not a range of numbers");
  clear(zerod);
  const int ny = static_cast<int>(y.extent());
  if (ny < 2) return;
  Array<double> dy("dy", ny);
  dy(1) = 0.0;

  // First pass: tabulate the derivative from sample 2 on, up to the first sample beyond xend or the
  // last sample (ilast); istart is the last sample at or before xstart, xgrid_start its abscissa.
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
  } while (x <= xend && i < ny);
  const int ilast = i;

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
  while (xstart <= x && x <= xlast && i <= ilast) {
    const double before = dy(i - 1);
    const double now = dy(i);
    if ((before < 0.0 && now > 0.0) || (before > 0.0 && now < 0.0)) {
      // A zero between samples i - 1 and i.
      const double a = (now - before) / h;
      const double s = (y(i) - y(i - 1)) / h;
      double xzero = -((now - xi * a) / a);
      double yzero = xzero * s + (y(i) - xi * s);
      if (!(std::isnormal(a) && std::isfinite(xzero) && std::isfinite(yzero))) {
        // The slope or a product with the abscissa left the doubles: the same interpolation by
        // the fraction t of the step back from sample i, which lies in [0, 1].
        const double t = 1.0 / (1.0 - before / now);
        xzero = xi - t * h;
        yzero = (1.0 - t) * y(i) + t * y(i - 1);
      }
      record(zerod, xzero, yzero, h, y, i, nd);
    } else if (now == 0.0 && before != 0.0 && opposite_sign_follows(dy, i, ilast, before)) {
      // A zero on sample i.
      record(zerod, xi, y(i), h, y, i, nd);
    }
    x = x + h;
    xi = xi + h;
    ++i;
  }
}

int find1stmaximumacc(const zerod_set& zero1d, int nth) {
  int count = 0;
  for (int i = 1; i <= zero1d.n - 1; ++i) {
    if (std::signbit(zero1d.ddy(i))) {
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
