// Rotations, fractional coordinates, vector operations, internal coordinates and planes.
#include "toolbox/maths/geometry.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>
#include <string>

#include "platform/array.hpp"
#include "platform/io.hpp"
#include "platform/stop.hpp"
#include "platform/text.hpp"
#include "toolbox/maths/jacobi.hpp"

namespace toolbox_maths {

using platform::Array;
using platform::ArrayView;

namespace {

constexpr double pi = 3.141592653589793;

// The largest magnitudes for which squares and products of three terms neither overflow nor lose
// precision to underflow; outside them the terms are first scaled by a power of two (exact).
constexpr double safe_big = 0x1p450;
constexpr double safe_small = 0x1p-450;

double max_abs(double x, double y, double z) { return std::max({std::abs(x), std::abs(y), std::abs(z)}); }

bool safe(double big) { return big <= safe_big && big >= safe_small; }

// sqrt((x² + y²) + z²). Within the safe range it is computed as written; otherwise on the terms
// scaled by 2^-e, e the exponent of the largest one, and the root scaled back, so that a length
// that a double holds comes out finite and right (the same as the plain formula wherever that one
// neither overflows nor underflows).
double length3(double x, double y, double z) {
  const double big = max_abs(x, y, z);
  if (safe(big) || big == 0.0 || !std::isfinite(big)) return std::sqrt((x * x + y * y) + z * z);
  const int e = std::ilogb(big);
  const double xs = std::scalbn(x, -e);
  const double ys = std::scalbn(y, -e);
  const double zs = std::scalbn(z, -e);
  return std::scalbn(std::sqrt((xs * xs + ys * ys) + zs * zs), e);
}

// A 3-vector scaled by a power of two so that its largest component has magnitude in [1, 2)
// (exact; directions and angles do not change). A zero or non-finite vector is left as it is.
struct Direction {
  double x, y, z;
};

Direction direction(double x, double y, double z) {
  const double big = max_abs(x, y, z);
  if (big == 0.0 || !std::isfinite(big)) return {x, y, z};
  const int e = std::ilogb(big);
  return {std::scalbn(x, -e), std::scalbn(y, -e), std::scalbn(z, -e)};
}

Direction cross(const Direction& u, const Direction& v) {
  return {u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
}

double dot(const Direction& u, const Direction& v) { return u.x * v.x + u.y * v.y + u.z * v.z; }

bool is_zero(const Direction& u) { return u.x == 0.0 && u.y == 0.0 && u.z == 0.0; }

// An angle in degrees reduced exactly into (-360, 360), then turned into radians as
// (2·angle)·π / 360 or π·angle / 180.
double reduced(double degrees) { return std::fmod(degrees, 360.0); }

// Rotation about a named coordinate axis ('X', 'Y' or 'Z'), the right-handed active rotation.
struct AxisRotation {
  char axis;
  double c;
  double s;

  void apply(double x, double y, double z, double& xr, double& yr, double& zr) const {
    switch (axis) {
      case 'X':
        xr = x;
        yr = y * c - z * s;
        zr = y * s + z * c;
        break;
      case 'Y':
        xr = x * c + z * s;
        yr = y;
        zr = z * c - x * s;
        break;
      default:  // 'Z'
        xr = x * c - y * s;
        yr = x * s + y * c;
        zr = z;
        break;
    }
  }
};

// Checks the axis letter (either case; any other letter stops the run naming the routine and the
// letter), writes the report line when asked and returns the rotation.
AxisRotation axis_rotation(std::string_view routine, bool verbose, int unit, std::string_view xyz, double angle) {
  platform::require_min_length(xyz, 1, "xyz");
  const char letter = xyz.front();
  const char axis = letter == 'x' ? 'X' : letter == 'y' ? 'Y' : letter == 'z' ? 'Z' : letter;
  if (axis != 'X' && axis != 'Y' && axis != 'Z')
    platform::runtime_stop(std::string(routine) + ": the axis '" + std::string(1, letter) + "' is not X, Y or Z");
  if (verbose) platform::write_fmt(unit, R"(("Rotation around ",a1, " axis by ",3(f5.1,"°   ")))", letter, angle);
  const double theta = pi * reduced(angle) / 180.0;
  return {axis, std::cos(theta), std::sin(theta)};
}

}  // namespace

// Method: Rodrigues' rotation formula, R = c·I + s·[u]x + (1 - c)·u·uT, u the axis divided by
// its length.
void rotationaxisgen(bool verbose, int unit, double ux_in, double uy_in, double uz_in, double angle, int n,
                     ArrayView<double> x, ArrayView<double> y, ArrayView<double> z) {
  // An axis of subnormal components, whose length would keep only a few bits, is taken scaled up
  // by a power of two (exact).
  const Direction axis = max_abs(ux_in, uy_in, uz_in) < std::numeric_limits<double>::min()
                             ? direction(ux_in, uy_in, uz_in)
                             : Direction{ux_in, uy_in, uz_in};
  const double length = std::hypot(axis.x, axis.y, axis.z);
  if (!(length > 0.0) || !std::isfinite(length)) {
    std::ostringstream text;
    text << "(" << ux_in << ", " << uy_in << ", " << uz_in << ")";
    platform::runtime_stop("rotationaxisgen: the axis " + text.str() + " has no direction");
  }
  const double ux = axis.x / length;
  const double uy = axis.y / length;
  const double uz = axis.z / length;
  if (verbose) platform::write_fmt(unit, R"(("Rotation by ",1(f5.1,"°   ")))", angle);
  const double theta = (2.0 * reduced(angle)) * pi / 360.0;
  const double c = std::cos(theta);
  const double s = std::sin(theta);
  const double k = 1.0 - c;

  // The rotation matrix.
  const double r11 = k * (ux * ux) + c;
  const double r12 = k * ux * uy - s * uz;
  const double r13 = k * ux * uz + s * uy;
  const double r21 = k * ux * uy + s * uz;
  const double r22 = k * (uy * uy) + c;
  const double r23 = k * uy * uz - s * ux;
  const double r31 = k * ux * uz - s * uy;
  const double r32 = k * uy * uz + s * ux;
  const double r33 = k * (uz * uz) + c;

  // Rotated points, then copied back.
  Array<double> xr("xr", n);
  Array<double> yr("yr", n);
  Array<double> zr("zr", n);
  for (int i = 1; i <= n; ++i) {
    xr(i) = r11 * x(i) + r12 * y(i) + r13 * z(i);
    yr(i) = r21 * x(i) + r22 * y(i) + r23 * z(i);
    zr(i) = r31 * x(i) + r32 * y(i) + r33 * z(i);
  }
  for (int i = 1; i <= n; ++i) {
    x(i) = xr(i);
    y(i) = yr(i);
    z(i) = zr(i);
  }
}

// Method: the direction-cosine matrix of the z-y-x (yaw, pitch, roll) sequence.
void rotation3d(bool verbose, int unit, double a, double b, double c, int i1, int i2, ArrayView<double> x,
                ArrayView<double> y, ArrayView<double> z) {
  if (verbose)
    platform::write_fmt(unit, R"(("Rotation of atoms ",i5," - ",i5," by ",3(f6.1,"°   ")))", i1, i2, a, b, c);
  const double ra = (2.0 * reduced(a)) * pi / 360.0;
  const double rb = (2.0 * reduced(b)) * pi / 360.0;
  const double rc = (2.0 * reduced(c)) * pi / 360.0;
  const double ca = std::cos(ra);
  const double sa = std::sin(ra);
  const double cb = std::cos(rb);
  const double sb = std::sin(rb);
  const double cc = std::cos(rc);
  const double sc = std::sin(rc);

  // The matrix M.
  const double m11 = cb * cc;
  const double m12 = cb * sc;
  const double m13 = -sb;
  const double m21 = sa * sb * cc - ca * sc;
  const double m22 = sa * sb * sc + ca * cc;
  const double m23 = sa * cb;
  const double m31 = ca * sb * cc + sa * sc;
  const double m32 = ca * sb * sc - sa * cc;
  const double m33 = ca * cb;

  // Rotated points i1..i2, then copied back.
  Array<double> xr("xr", x.extent());
  Array<double> yr("yr", y.extent());
  Array<double> zr("zr", z.extent());
  for (int i = i1; i <= i2; ++i) {
    xr(i) = m11 * x(i) + m12 * y(i) + m13 * z(i);
    yr(i) = m21 * x(i) + m22 * y(i) + m23 * z(i);
    zr(i) = m31 * x(i) + m32 * y(i) + m33 * z(i);
  }
  for (int i = i1; i <= i2; ++i) {
    x(i) = xr(i);
    y(i) = yr(i);
    z(i) = zr(i);
  }
}

void rotationaxis(bool verbose, int unit, std::string_view xyz, double angle, int n, ArrayView<double> x,
                  ArrayView<double> y, ArrayView<double> z) {
  const AxisRotation rot = axis_rotation("rotationaxis", verbose, unit, xyz, angle);
  Array<double> xr("xr", x.extent());
  Array<double> yr("yr", y.extent());
  Array<double> zr("zr", z.extent());
  for (int i = 1; i <= n; ++i) {
    const double xi = x(i);
    const double yi = y(i);
    const double zi = z(i);
    rot.apply(xi, yi, zi, xr(i), yr(i), zr(i));
  }
  for (int i = 1; i <= n; ++i) {
    x(i) = xr(i);
    y(i) = yr(i);
    z(i) = zr(i);
  }
}

void rotationaxis1(bool verbose, int unit, std::string_view xyz, double angle, int /*unused*/, double& x, double& y,
                   double& z) {
  const AxisRotation rot = axis_rotation("rotationaxis1", verbose, unit, xyz, angle);
  double xr = 0.0;
  double yr = 0.0;
  double zr = 0.0;
  rot.apply(x, y, z, xr, yr, zr);
  x = xr;
  y = yr;
  z = zr;
}

void rotationaxisv(bool verbose, int unit, std::string_view xyz, double angle, ArrayView<double> vs) {
  const AxisRotation rot = axis_rotation("rotationaxisv", verbose, unit, xyz, angle);
  const auto v = vs.reshaped("v", 3);
  double xr = 0.0;
  double yr = 0.0;
  double zr = 0.0;
  rot.apply(v(1), v(2), v(3), xr, yr, zr);
  v(1) = xr;
  v(2) = yr;
  v(3) = zr;
}

void applytmat2xyz(ArrayView<const double, 2> ts, ArrayView<const double> dx, ArrayView<const double> dy,
                   ArrayView<const double> dz, ArrayView<double> x, ArrayView<double> y, ArrayView<double> z,
                   int n) {
  const auto t = ts.reshaped("t", 3, 3);
  for (int i = 1; i <= n; ++i) {
    x(i) = t(1, 1) * dx(i) + t(2, 1) * dy(i) + t(3, 1) * dz(i);
    y(i) = t(1, 2) * dx(i) + t(2, 2) * dy(i) + t(3, 2) * dz(i);
    z(i) = t(1, 3) * dx(i) + t(2, 3) * dy(i) + t(3, 3) * dz(i);
  }
}

// Within the safe range the distance is computed as written. Otherwise the normal (a, b, c) is
// scaled by 2^-e (e the exponent of its largest component), which leaves the distance unchanged,
// and the point and d / 2^e by a further 2^-k, which scales the distance by 2^-k; the quotient is
// scaled back by 2^k.
double distpt2plan(double a, double b, double c, double d, double x, double y, double z) {
  const double nbig = max_abs(a, b, c);
  const double pbig = std::max(max_abs(x, y, z), std::abs(d));
  const bool plain =
      (safe(nbig) && (safe(pbig) || pbig == 0.0)) || nbig == 0.0 || !std::isfinite(nbig) || !std::isfinite(pbig);
  if (plain) return (a * x + b * y + c * z + d) / std::sqrt(a * a + b * b + c * c);
  const int e = std::ilogb(nbig);
  const double as = std::scalbn(a, -e);
  const double bs = std::scalbn(b, -e);
  const double cs = std::scalbn(c, -e);
  const double xyz = max_abs(x, y, z);
  if (xyz == 0.0 && d == 0.0) return 0.0 / std::sqrt(as * as + bs * bs + cs * cs);
  const int kp = xyz == 0.0 ? std::ilogb(d) - e : std::ilogb(xyz);
  const int k = d == 0.0 ? kp : std::max(kp, std::ilogb(d) - e);
  const double num =
      as * std::scalbn(x, -k) + bs * std::scalbn(y, -k) + cs * std::scalbn(z, -k) + std::scalbn(d, -e - k);
  return std::scalbn(num / std::sqrt(as * as + bs * bs + cs * cs), k);
}

// The two signed distances are compared by their signs, not by their product, which can underflow
// to 0 or overflow.
bool i_oppose_ref_planm(double a, double b, double c, double d, double x1, double y1, double z1, double x2,
                        double y2, double z2) {
  constexpr double near_plane = 0.2;
  const double d1 = distpt2plan(a, b, c, d, x1, y1, z1);
  const double d2 = distpt2plan(a, b, c, d, x2, y2, z2);
  if ((d1 <= 0.0 && d2 >= 0.0) || (d1 >= 0.0 && d2 <= 0.0)) return true;
  return std::abs(d1) < near_plane;
}

// Method: principal axes of the scatter matrix about the centroid; the eigenvector of the smallest
// eigenvalue is the normal of the least-squares plane.
void recherche_planmoyenm(ArrayView<const double> xloc, ArrayView<const double> yloc, ArrayView<const double> zloc,
                          int n, double& a, double& b, double& c, double& d) {
  // Centroid.
  double xm = 0.0;
  double ym = 0.0;
  double zm = 0.0;
  for (int i = 1; i <= n; ++i) {
    xm = xm + xloc(i);
    ym = ym + yloc(i);
    zm = zm + zloc(i);
  }
  xm = xm / static_cast<double>(n);
  ym = ym / static_cast<double>(n);
  zm = zm / static_cast<double>(n);

  // Copies of the points and the scatter matrix about the centroid (not divided by n).
  Array<double> xpolyg("xpolyg", n);
  Array<double> ypolyg("ypolyg", n);
  Array<double> zpolyg("zpolyg", n);
  double spread = 0.0;  // the largest deviation from the centroid
  for (int i = 1; i <= n; ++i) {
    xpolyg(i) = xloc(i);
    ypolyg(i) = yloc(i);
    zpolyg(i) = zloc(i);
    spread = std::fmax(spread, std::fmax(std::fabs(xloc(i) - xm),
                                         std::fmax(std::fabs(yloc(i) - ym), std::fabs(zloc(i) - zm))));
  }
  // Where a sum or a square could overflow or underflow, the plane is fitted to the points scaled
  // by powers of two (exact): by 2^-ec for the centroid and the deviations, by 2^-ed more for the
  // scatter sums, whose scale the eigenvectors do not depend on.
  int ec = 0;
  int ed = 0;
  const bool scaled = !(std::isfinite(xm) && std::isfinite(ym) && std::isfinite(zm) && spread <= safe_big &&
                        (spread >= safe_small || spread == 0.0));
  if (scaled) {
    double size = 0.0;
    for (int i = 1; i <= n; ++i)
      size = std::fmax(size, std::fmax(std::fabs(xloc(i)), std::fmax(std::fabs(yloc(i)), std::fabs(zloc(i)))));
    ec = size > 0.0 && std::isfinite(size) ? std::ilogb(size) + 1 : 0;
    xm = 0.0;
    ym = 0.0;
    zm = 0.0;
    for (int i = 1; i <= n; ++i) {
      xpolyg(i) = std::ldexp(xloc(i), -ec);
      ypolyg(i) = std::ldexp(yloc(i), -ec);
      zpolyg(i) = std::ldexp(zloc(i), -ec);
      xm = xm + xpolyg(i);
      ym = ym + ypolyg(i);
      zm = zm + zpolyg(i);
    }
    xm = xm / static_cast<double>(n);
    ym = ym / static_cast<double>(n);
    zm = zm / static_cast<double>(n);
    spread = 0.0;
    for (int i = 1; i <= n; ++i) {
      xpolyg(i) = xpolyg(i) - xm;
      ypolyg(i) = ypolyg(i) - ym;
      zpolyg(i) = zpolyg(i) - zm;
      spread =
          std::fmax(spread, std::fmax(std::fabs(xpolyg(i)), std::fmax(std::fabs(ypolyg(i)), std::fabs(zpolyg(i)))));
    }
    ed = spread > 0.0 && std::isfinite(spread) ? std::ilogb(spread) + 1 : 0;
    for (int i = 1; i <= n; ++i) {
      xpolyg(i) = std::ldexp(xpolyg(i), -ed);
      ypolyg(i) = std::ldexp(ypolyg(i), -ed);
      zpolyg(i) = std::ldexp(zpolyg(i), -ed);
    }
  }
  // The deviations: about the centroid as passed, or the scaled ones already formed.
  const double xc = scaled ? 0.0 : xm;
  const double yc = scaled ? 0.0 : ym;
  const double zc = scaled ? 0.0 : zm;
  Array<double, 2> s("s", 3, 3);
  for (int i = 1; i <= n; ++i) {
    const double dx = xpolyg(i) - xc;
    const double dy = ypolyg(i) - yc;
    const double dz = zpolyg(i) - zc;
    s(1, 1) = s(1, 1) + dx * dx;
    s(2, 2) = s(2, 2) + dy * dy;
    s(3, 3) = s(3, 3) + dz * dz;
    s(1, 2) = s(1, 2) + dx * dy;
    s(1, 3) = s(1, 3) + dx * dz;
    s(2, 3) = s(2, 3) + dy * dz;
  }
  s(2, 1) = s(1, 2);
  s(3, 1) = s(1, 3);
  s(3, 2) = s(2, 3);

  // Eigenvectors in ascending order of the eigenvalues: column 1 is the normal.
  Array<double, 2> t("t", 3, 3);
  hdiag(3, s, t);
  a = t(1, 1);
  b = t(2, 1);
  c = t(3, 1);
  d = std::ldexp(((-(a * xm)) - b * ym) - c * zm, ec);
}

double modulev(double x, double y, double z) { return length3(x, y, z); }

double vnorm(ArrayView<const double> vs) {
  const auto v = vs.reshaped("v", 3);
  return length3(v(1), v(2), v(3));
}

void pvec(ArrayView<const double> us, ArrayView<const double> vs, ArrayView<double> ws) {
  const auto u = us.reshaped("u", 3);
  const auto v = vs.reshaped("v", 3);
  const auto w = ws.reshaped("w", 3);
  const double w1 = u(2) * v(3) - u(3) * v(2);
  const double w2 = u(3) * v(1) - u(1) * v(3);
  const double w3 = u(1) * v(2) - u(2) * v(1);
  w(1) = w1;
  w(2) = w2;
  w(3) = w3;
}

double pscal(ArrayView<const double> us, ArrayView<const double> vs) {
  const auto u = us.reshaped("u", 3);
  const auto v = vs.reshaped("v", 3);
  return u(1) * v(1) + u(2) * v(2) + u(3) * v(3);
}

namespace {

// Radians to degrees, multiplied by 180 first.
double degrees(double radians) { return radians * 180.0 / pi; }

}  // namespace

// Method: atan2(|u x v|, u . v) on u and v scaled to directions by powers of two, accurate near 0
// and 180 degrees as well (an arccos of the cosine is not). A zero vector has no angle: NaN.
double anglev(ArrayView<const double> us, ArrayView<const double> vs) {
  const auto u = us.reshaped("u", 3);
  const auto v = vs.reshaped("v", 3);
  const Direction du = direction(u(1), u(2), u(3));
  const Direction dv = direction(v(1), v(2), v(3));
  if (is_zero(du) || is_zero(dv)) return std::nan("");
  const Direction w = cross(du, dv);
  return degrees(std::atan2(length3(w.x, w.y, w.z), dot(du, dv)));
}

double angle(ArrayView<const double> x, ArrayView<const double> y, ArrayView<const double> z, int i, int j, int k) {
  double u_data[3] = {};
  const ArrayView<double> u("u", u_data, 3);
  double v_data[3] = {};
  const ArrayView<double> v("v", v_data, 3);
  u(1) = x(i) - x(j);
  u(2) = y(i) - y(j);
  u(3) = z(i) - z(j);
  v(1) = x(k) - x(j);
  v(2) = y(k) - y(j);
  v(3) = z(k) - z(j);
  return anglev(u, v);
}

// Method: the angle between the normals m = b1 x b2 and p = b2 x b3 of the planes i-j-k and
// j-k-l, atan2(|b2|·(b1 . p), m . p), on bond vectors scaled to directions by powers of two (which
// scales both arguments alike). Three collinear atoms have no dihedral angle: NaN.
double diedre(ArrayView<const double> x, ArrayView<const double> y, ArrayView<const double> z, int i, int j, int k,
              int l) {
  // Bond vectors, from atom `from` to atom `to` (x, y, z read in that order).
  const auto bond = [&](int from, int to) {
    const double dx = x(to) - x(from);
    const double dy = y(to) - y(from);
    const double dz = z(to) - z(from);
    return direction(dx, dy, dz);
  };
  const Direction b1 = bond(i, j);
  const Direction b2 = bond(j, k);
  const Direction b3 = bond(k, l);

  // Normals of the two planes.
  const Direction m = cross(b1, b2);
  const Direction p = cross(b2, b3);
  if (is_zero(m) || is_zero(p)) return std::nan("");

  // The angle in (-180, 180], then in [0, 360): a negative angle that rounds to -0 or whose sum
  // with 360 rounds to 360 is 0.
  const double phi = degrees(std::atan2(length3(b2.x, b2.y, b2.z) * dot(b1, p), dot(m, p)));
  if (!(phi < 0.0)) return phi + 0.0;
  const double turned = 360.0 + phi;
  return turned < 360.0 ? turned : 0.0;
}

}  // namespace toolbox_maths
