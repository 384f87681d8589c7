// Extrema of sampled curves from sign changes of neighbouring differences, and maximum searches
// on plain arrays.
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

using platform::ArrayView;
using platform::stdout_unit;

namespace {

using detail::shortest;

void append(xtrema_set& list, double x, double y) {
  const int n = list.n + 1;
  list.x(n) = x;  // a 5001st entry stops the run with a bounds failure
  list.y(n) = y;
  list.n = n;
}

}  // namespace

// Method: a walk over the samples that tracks the direction of the curve; a change of the sign of
// y(k+1) - y(k) marks sample k as an extremum (a zero difference never changes the direction).
void find_xtrema(double x0, double /*unused*/, double h, ArrayView<const double> y, double xstart, double xend,
                 xtrema_set& minf, xtrema_set& maxf) {
  minf.n = 0;
  maxf.n = 0;
  if (!(h > 0.0)) platform::runtime_stop("find_xtrema: the grid step h = " + shortest(h) + " is not positive");
  if (!std::isfinite(x0))
    platform::runtime_stop("find_xtrema: the first abscissa x0 = " + shortest(x0) + " is not a finite number");
  if (std::isnan(xstart) || std::isnan(xend))
    platform::runtime_stop("find_xtrema: the range " + shortest(xstart) + " to " + shortest(xend) +
                           " is not a range of numbers");

  // Locate t, the last sample at or before xstart; x ends as the abscissa of sample t + 1.
  const auto ny = static_cast<int>(y.extent());
  double x = x0;
  int t = 0;
  while (x <= xstart && t < ny) {
    x = x + h;
    ++t;
  }
  // A range that starts before the grid starts at its first sample, which has no sample before it
  // to be an extremum: the walk begins at sample 2.
  if (t == 0) {
    t = 1;
    x = x + h;
  }
  // Sample k needs sample k + 1: the walk ends at sample ny - 1 at the latest.
  if (t + 1 > ny - 1) return;

  // Initial direction: rising when the curve goes up after sample t; a flat start counts as falling.
  bool rising = y(t + 1) - y(t) > 0;

  // Walk: sample k at abscissa x, up to xend or the last sample but one.
  for (int k = t + 1; k <= ny - 1 && x <= xend; ++k) {
    const double d = y(k + 1) - y(k);
    if (!rising && d > 0) {
      append(minf, x, y(k));
      rising = true;
    } else if (rising && d < 0) {
      append(maxf, x, y(k));
      rising = false;
    }
    x = x + h;
  }
}

double dernum(double a, double b, double h) { return (a - b) / h; }

void ismaximum(ArrayView<const double> f, int /*unused*/, int i, double h, int& ismax, int& imax) {
  ismax = 0;
  double d = 0.0;
  int k = i - 9;
  for (; k <= i + 10; ++k) {
    d = (f(k) - f(k - 1)) / h;
    if (!(d > 0.0)) break;
  }
  if (d < 0.0) {
    ismax = 1;
    imax = k;
  }
}

double findmaximum(ArrayView<const double> f, int n, int& imax) {
  imax = 1;
  double fmax = f(1);
  for (int i = 2; i <= n; ++i) {
    if (f(i) > fmax) {
      fmax = f(i);
      imax = i;
    }
  }
  return fmax;
}

void find1stmaximum(ArrayView<const double> f, int n, int& imax) {
  int ilargest = 0;
  const double fmax = findmaximum(f, n, ilargest);
  // The first local peak that is positive and higher than a tenth of the largest sample.
  for (int i = 2; i <= n - 1; ++i) {
    if (f(i) > 0.0 && f(i) > f(i + 1) && f(i) > fmax / 10.0) {
      imax = i;
      return;
    }
  }
  platform::write_free(stdout_unit, "Abort. 1st maximum not found");
  platform::program_stop();
}

}  // namespace toolbox_maths
