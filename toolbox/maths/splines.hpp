// Cubic splines through points (x(i), y(i)) with strictly increasing abscissae: three independent
// builder/evaluator pairs.
//   splinenew / ispline:    Forsythe, Malcolm and Moler, coefficients b, c, d per interval;
//   buildspline / spline:   Numerical Recipes, second derivatives with clamped or natural ends;
//   spli / interp:          natural spline, second derivatives by one tridiagonal solve.
// With the second derivatives y2, between points k-1 and k (h = x(k) - x(k-1),
// A = (x(k) - u) / h, B = (u - x(k-1)) / h) the spline is
//   A·y(k-1) + B·y(k) + ((A³ - A)·y2(k-1) + (B³ - B)·y2(k))·h² / 6.
// The evaluators form the product with h² on mantissas, the exponents added apart, so abscissae
// far apart (h² beyond the doubles) give the spline's value; where the plain product neither
// overflows nor underflows the result is the plain formula's to the bit. splinenew forms the
// products of its end conditions with the squares of the end widths in the same way.
#pragma once

#include "platform/array.hpp"

namespace toolbox_maths {

// FMM coefficients: on x(i) <= u <= x(i+1) the spline is y(i) + b(i)t + c(i)t² + d(i)t³,
// t = u - x(i). The five arrays have n entries. n < 2 writes nothing; n = 2 gives the line.
void splinenew(platform::ArrayView<const double> x, platform::ArrayView<const double> y,
               platform::ArrayView<double> b, platform::ArrayView<double> c, platform::ArrayView<double> d, int n);
// The FMM spline at u; y(1) at or left of x(1), y(n) at or right of x(n) (no extrapolation).
double ispline(double u, platform::ArrayView<const double> x, platform::ArrayView<const double> y,
               platform::ArrayView<const double> b, platform::ArrayView<const double> c,
               platform::ArrayView<const double> d, int n);

// Second derivatives y2 of the spline with end slopes yp1 and ypn; a slope above 9.9e29 (pass
// 1e30) asks for a natural end (second derivative 0). At most 1001 points.
void buildspline(platform::ArrayView<const double> x, platform::ArrayView<const double> y, int n, double yp1,
                 double ypn, platform::ArrayView<double> y2);
// The spline of buildspline at x (extrapolated with the end cubics outside [xa(1), xa(n)]).
// An interval of zero width writes "bad xa input in spline" and goes on.
double spline(platform::ArrayView<const double> xa, platform::ArrayView<const double> ya,
              platform::ArrayView<const double> y2a, int n, double x);

// Second derivatives of the natural spline (zero at both ends).
void spli(int n, platform::ArrayView<const double> valx, platform::ArrayView<const double> valy,
          platform::ArrayView<double> taby2);
// y = the natural spline at x: tyi(1) at or left of txi(1), 0 right of txi(n), tyi(k) on node k.
// An x that is not a number stops the run with a message naming it.
void interp(double x, platform::ArrayView<const double> txi, platform::ArrayView<const double> tyi,
            platform::ArrayView<const double> tab2, double& y, int n);

}  // namespace toolbox_maths
