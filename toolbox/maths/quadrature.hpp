// Closed-form operations: the trapezoid rule on equally spaced samples, the Euclidean norm,
// Gaussian and Lorentzian peak shapes, volumes of five solids, and the greatest common divisor by
// Euclid's algorithm.
// The trapezoid rules, the norm, the Lorentzian and the volumes are right across the range of
// doubles: products are formed on mantissas with the exponents added apart, and sums and squares
// that would overflow or underflow are formed again on terms scaled by powers of two (exact); where
// the plain formulas neither overflow nor underflow, the results are theirs to the bit.
#pragma once

#include "platform/array.hpp"

namespace toolbox_maths {

// The trapezoid rule over [a, b] on f(1..n): (b - a)·S / (2(n - 1)),
// S = f(n) + f(1) + 2f(2) + ... + 2f(n-1). Fewer than 2 samples (n < 2) stop the run with a message
// naming the routine and n.
double trapezoidruleuniformgrid(platform::ArrayView<const double> f, int n, double a, double b);
// The same on an interval of length 1: S / (2(n - 1)).
double trapezoidruleuniformgridbis(platform::ArrayView<const double> f, int n);

// sqrt(v(1)² + ... + v(n)²); 0 when n <= 0.
double norm_gradient(platform::ArrayView<const double> v, int n);

// exp(-t²/2), t = (x - mu) / sigma: height 1 at mu.
double gaussiannotnorm(double x, double sigma, double mu);
// The normal density exp(-t²/2) / (sigma·sqrt(2π)).
double gaussian(double x, double sigma, double mu);
// The Lorentzian of height 1 at x0 and full width w at half height.
double deltaa(double w, double x0, double x);

double volcyl(double r, double h);                  // cylinder
double volellipsoid(double a, double b, double c);  // ellipsoid of semi-axes a, b, c
double volsph(double r);                            // sphere
double volcube(double a, double b, double c);       // rectangular box
double voltd(double a);                             // regular tetrahedron of edge a

// Euclid in place: a becomes the greatest common divisor of a and b, b becomes 0 (no multiple is
// formed, whatever the name says). The remainder is the truncating one, so negative arguments may
// give a negative divisor.
void lcm(int& a, int& b);
// The same, returning the divisor.
int pgcd(int& a, int& b);

}  // namespace toolbox_maths
