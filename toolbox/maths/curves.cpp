// Numerical derivatives of sampled curves, and the printers of extrema and zero lists.
#include <algorithm>
#include <cmath>
#include <string>

#include "platform/array.hpp"
#include "platform/io.hpp"
#include "platform/stop.hpp"
#include "platform/text.hpp"
#include "platform/units.hpp"
#include "toolbox/maths/curves.hpp"

namespace toolbox_maths {

using platform::Array;
using platform::ArrayView;
using platform::Dim;
using platform::stdout_unit;
using platform::trim;
using platform::write_fmt;
using platform::write_free;

// Method: repeated central differences. dvn(i, 1) is the first central difference (over two grid
// steps) at sample ii + i; each higher order is the central difference of the order below, so
// dvn(0, nd) = sum over k of (-1)^k binomial(nd, k) y(ii + nd - 2k) / (2h)^nd.
double deriv(double h, ArrayView<const double> y, int ii, int nd) {
  if (nd < 1) platform::runtime_stop("deriv: the order nd = " + std::to_string(nd) + " is below 1");
  const int ny = static_cast<int>(y.extent());
  write_free(stdout_unit, ii, nd, "ii+nd,ii-nd", ii + nd, ii - nd);
  write_free(stdout_unit, "size(y) ", ny);

  // The table of differences; it starts zero-filled, so a stencil that does not fit gives 0.
  Array<double, 2> dvn("dvn", Dim{-nd, nd}, nd);

  const bool stencil_fits = ii - nd > 1 && ii + nd + 1 <= ny;
  if (stencil_fits) {
    // First differences, centred on samples ii + nd down to ii - nd.
    for (int i = nd; i >= -nd; --i) {
      write_free(stdout_unit, "         ", i, "un", ii + i + 1, ii + i - 1);
      dvn(i, 1) = (y(ii + i + 1) - y(ii + i - 1)) / (h + h);
      write_free(stdout_unit, "         ", i, "UN", dvn(i, 1));
    }
    // Higher orders: differences of the order below.
    for (int j = 2; j <= nd; ++j) {
      for (int i = nd - j; i >= j - nd; --i) {
        dvn(i, j) = (dvn(i + 1, j - 1) - dvn(i - 1, j - 1)) / (h + h);
        write_free(stdout_unit, "        ", i, j, dvn(i, j));
      }
    }
  }
  return dvn(0, nd);
}

void print_xtrema(const xtrema_set& minf, const xtrema_set& maxf, std::string_view title) {
  write_fmt(stdout_unit, R"(("Minima",1x,a))", trim(title));
  for (int i = 1; i <= minf.n; ++i) write_fmt(stdout_unit, R"((i3,":",2x,f6.2,2x,f10.2))", i, minf.x(i), minf.y(i));
  write_fmt(stdout_unit, R"(("Maxima",1x,a))", trim(title));
  for (int i = 1; i <= maxf.n; ++i) write_fmt(stdout_unit, R"((i3,":",2x,f6.2,2x,f10.2))", i, maxf.x(i), maxf.y(i));
}

namespace {

// One block of print_xtremaref: every calculated extremum within 0.2 of each reference one.
void print_matches(const xtrema_set& calc, const xtrema_set& ref) {
  constexpr double tolerance = 0.2;
  for (int i = 1; i <= ref.n; ++i) {
    bool found = false;
    for (int j = 1; j <= calc.n; ++j) {
      if (std::abs(ref.x(i) - calc.x(j)) < tolerance) {
        write_fmt(stdout_unit, R"((i3,":",2x,f6.2,2x,f6.2,2x,f10.2,2x,f10.2))", i, ref.x(i), calc.x(j), ref.y(i),
                  calc.y(j));
        found = true;
      }
    }
    if (!found)
      write_fmt(stdout_unit, R"((i3,":",2x,f6.2,2x," -----",2x,f10.2,2x,"    ------"))", i, ref.x(i), ref.y(i));
  }
}

}  // namespace

void print_xtremaref(const xtrema_set& minf, const xtrema_set& maxf, const xtrema_set& minrf,
                     const xtrema_set& maxrf) {
  write_fmt(stdout_unit, R"(("Minima ref/calc"))");
  print_matches(minf, minrf);
  write_fmt(stdout_unit, R"(("Maxima ref/calc"))");
  print_matches(maxf, maxrf);
}

// Side by side by position, up to the larger count: the shorter list shows its stored entries
// beyond its count (zero for entries never filled).
void print_xtremarefl(const xtrema_set& minf, const xtrema_set& maxf, const xtrema_set& minrf,
                      const xtrema_set& maxrf) {
  write_fmt(stdout_unit, R"(("Minima ref/calc"))");
  for (int i = 1; i <= std::max(minf.n, minrf.n); ++i)
    write_fmt(stdout_unit, R"((i3,":",2x,f6.2,2x,f6.2,2x,f10.2,2x,f10.2))", i, minrf.x(i), minf.x(i), minrf.y(i),
              minf.y(i));
  write_fmt(stdout_unit, R"(("Maxima ref/calc"))");
  for (int i = 1; i <= std::max(maxf.n, maxrf.n); ++i)
    write_fmt(stdout_unit, R"((i3,":",2x,f6.2,2x,f10.2,2x,f10.2,2x,f10.2))", i, maxrf.x(i), maxf.x(i), maxrf.y(i),
              maxf.y(i));
}

void print_zerod(const zerod_set& zerod, std::string_view text1, std::string_view text2) {
  write_fmt(stdout_unit, R"(("Zero of ",a, " derivative ",a))", trim(text1), trim(text2));
  for (int i = 1; i <= zerod.n; ++i) {
    const char* sign = zerod.ddy(i) < 0 ? "+" : "-";
    write_fmt(stdout_unit, R"((i3,":",2x,f6.2,2x,a1,5x,"y_interpolated: ",f10.2))", i, zerod.x(i), sign, zerod.y(i));
  }
}

void print_zerodrefcalc(const zerod_set& zerod1r, const zerod_set& zerod2r, const zerod_set& zerod3r,
                        const zerod_set& zerod4r, const zerod_set& zerod1, const zerod_set& zerod2,
                        const zerod_set& zerod3, const zerod_set& zerod4) {
  constexpr double tolerance = 0.1;
  write_fmt(stdout_unit, R"(("Ref/Calc 1st Derivative     2nd D=0 at...   3rd D=0 at...   4th D=0 at..."))");
  for (int i = 1; i <= zerod1r.n; ++i) {
    bool found = false;
    for (int j = 1; j <= zerod1.n; ++j) {
      if (std::abs(zerod1r.x(i) - zerod1.x(j)) < tolerance && zerod1.ddy(j) * zerod1r.ddy(i) > 0) {
        const char* label = zerod1r.ddy(i) < 0 ? "Max" : "Min";
        write_fmt(stdout_unit, R"((i3,":",a3,2x,f6.2,2x,f6.2,3(3x,f6.2,"/",f6.2)))", i, label, zerod1r.x(i),
                  zerod1.x(j), zerod2r.x(i), zerod2.x(j), zerod3r.x(i), zerod3.x(j), zerod4r.x(i), zerod4.x(j));
        found = true;
      }
    }
    if (!found) write_fmt(stdout_unit, R"((i3,":",2x,f6.2,2x," -----"))", i, zerod1r.x(i));
  }
}

}  // namespace toolbox_maths
