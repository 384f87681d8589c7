// Sampled curves on a uniform grid: numerical derivatives by repeated central differences,
// extrema from sign changes of neighbouring differences, zeros of a derivative placed by linear
// interpolation, printers of these lists (with comparison against reference lists) and small
// maximum searches.
//
// Grid: sample k (k = 1, 2, ...) of `y` lies at x0 + (k - 1)·h. The routines that walk the grid
// obtain every abscissa by adding h to the previous one, never by multiplying.
// Lists hold at most 5000 entries; a 5001st entry stops the run with a bounds failure.
// Every printer writes on unit 6.
#pragma once

#include <string_view>

#include "platform/array.hpp"

namespace toolbox_maths {

inline constexpr int xtrema_capacity = 5000;

// A list of extrema; only entries 1..n are part of it. Plain data, copied as a whole.
struct xtrema_set {
  platform::Array<double> x{"x", xtrema_capacity};  // abscissae
  platform::Array<double> y{"y", xtrema_capacity};  // sample values there
  int n = 0;                                        // entries in use
};

// A list of zeros of the nd-th derivative of a sampled curve. Plain data, copied as a whole.
struct zerod_set {
  int n = 0;     // zeros found
  int nmin = 0;  // of which minima (next derivative >= 0, not -0)
  int nmax = 0;  // of which maxima (next derivative < 0, or -0: a negative one that underflowed)
  platform::Array<double> x{"x", xtrema_capacity};          // abscissa of each zero
  platform::Array<double> y{"y", xtrema_capacity};          // curve interpolated linearly there
  platform::Array<double> value{"value", xtrema_capacity};  // nd-th derivative at the sample after
  platform::Array<double> ddy{"ddy", xtrema_capacity};      // (nd+1)-th derivative at that sample
  platform::Array<double> xmax{"xmax", xtrema_capacity};    // maxima, in the order found
  platform::Array<double> xmin{"xmin", xtrema_capacity};    // minima, in the order found
  platform::Array<double> ymax{"ymax", xtrema_capacity};
  platform::Array<double> ymin{"ymin", xtrema_capacity};
};

// The nd-th derivative at sample ii by nd repeated central differences over two grid steps;
// writes its diagnostic records on unit 6. When the stencil ii-nd-1 .. ii+nd+1 does not lie
// within `y`, the result is 0. An order nd < 1 stops the run with a message naming nd.
double deriv(double h, platform::ArrayView<const double> y, int ii, int nd);

// Minima and maxima of the samples whose abscissae lie after xstart and at or before xend: sample
// k is one when the sign of y(k+1) - y(k) differs from the direction the curve had before it (a
// zero difference never changes the direction). A range that reaches to or beyond an end of the
// grid is taken up to that end; the first and last samples are never extrema. A step h that is
// not positive stops the run with a message naming h. The second argument is not read.
void find_xtrema(double x0, double unused, double h, platform::ArrayView<const double> y, double xstart, double xend,
                 xtrema_set& minf, xtrema_set& maxf);

// Zeros of the nd-th derivative between xstart and xend, each classified as a maximum or a
// minimum by the sign of the next derivative. The derivative is tabulated on the samples; a change
// of its sign between two samples is a zero placed by linear interpolation, and a derivative of
// exactly 0 on a sample, with opposite signs before it and after it (after the run of zeros it
// starts), is one zero on that sample. A range that reaches to or beyond the last sample is taken
// up to it. An order nd < 1 or a step h that is not positive stops the run with a message naming
// it.
void find_zero_nthderivative(int nd, double x0, double h, platform::ArrayView<const double> y, double xstart,
                             double xend, zerod_set& zerod);

// Printers (unit 6).
void print_xtrema(const xtrema_set& minf, const xtrema_set& maxf, std::string_view title);
void print_xtremaref(const xtrema_set& minf, const xtrema_set& maxf, const xtrema_set& minrf,
                     const xtrema_set& maxrf);
void print_xtremarefl(const xtrema_set& minf, const xtrema_set& maxf, const xtrema_set& minrf,
                      const xtrema_set& maxrf);
void print_zerod(const zerod_set& zerod, std::string_view text1, std::string_view text2);
void print_zerodrefcalc(const zerod_set& zerod1r, const zerod_set& zerod2r, const zerod_set& zerod3r,
                        const zerod_set& zerod4r, const zerod_set& zerod1, const zerod_set& zerod2,
                        const zerod_set& zerod3, const zerod_set& zerod4);

// (a - b) / h.
double dernum(double a, double b, double h);

// Scans the differences (f(k) - f(k-1)) / h for k = i-9 .. i+10 up to the first that is not
// positive; when it is negative, ismax = 1 and imax = k, else ismax = 0 and imax is not written.
// The second argument is not read.
void ismaximum(platform::ArrayView<const double> f, int unused, int i, double h, int& ismax, int& imax);

// The largest of f(1..n) and its first index.
double findmaximum(platform::ArrayView<const double> f, int n, int& imax);

// imax = the first i in 2..n-1 with f(i) > 0, f(i) > f(i+1) and f(i) above a tenth of the largest
// sample; otherwise "Abort. 1st maximum not found" and the run stops.
void find1stmaximum(platform::ArrayView<const double> f, int n, int& imax);

// The index of the (nth+1)-th maximum among zeros 1..n-1 of the list; otherwise
// "Abort. 1st maximum not found" and the run stops.
int find1stmaximumacc(const zerod_set& zero1d, int nth);

// The index j of the maximum of `zero1d` (its xmax(1..nmax)) nearest to zero i of `zero1dr`
// (its x(i)); the first of equal distances wins. 0 when `zero1d` has no maximum, or none nearer
// than 1000000.
int closestmax2(const zerod_set& zero1dr, int i, const zerod_set& zero1d);

}  // namespace toolbox_maths
