#include "toolbox/molecules/analysis/core_surface.hpp"

#include <cmath>
#include <cstdint>

#include "platform/io.hpp"
#include "toolbox/maths/geometry.hpp"
#include "toolbox/molecules/analysis/distances.hpp"
#include "toolbox/molecules/structure_files/module_data.hpp"
#include "toolbox/text/console.hpp"
#include "toolbox/text/timers.hpp"

namespace toolbox_molecules {

using platform::ArrayView;
using platform::renamed;

namespace {

// Length of the rule lines of the report.
constexpr int wides = 80;

// T(j, P): is atom j a surface atom seen from the point P = (px, py, pz)?
bool surface_seen_from(ArrayView<const double> x, ArrayView<const double> y, ArrayView<const double> z, int n,
                       int j, double px, double py, double pz, double tol) {
  // Plane through atom j perpendicular to P -> j
  const double a = x(j) - px;
  const double b = y(j) - py;
  const double c = z(j) - pz;
  const double d = -(a * x(j) + b * y(j) + c * z(j));
  const double norm = std::sqrt(a * a + b * b + c * c);
  const double sp = (a * px + b * py + c * pz + d) / norm;
  // An atom beyond the plane by tol or more makes j a core atom. An atom on P itself defines no
  // plane: every signed distance is then not a number and j stays a surface atom.
  for (int k = 1; k <= n; ++k) {
    const double sk = (a * x(k) + b * y(k) + c * z(k) + d) / norm;
    if (sk * sp < 0.0 && std::fabs(sk) >= tol) return false;
  }
  return true;
}

void progress_dot(bool verbose) {
  if (verbose) platform::write_fmt_noadvance(6, "(80a1)", ".");
}

}  // namespace

void centre_de_masse(int n, ArrayView<const double> xloc_arg, ArrayView<const double> yloc_arg,
                     ArrayView<const double> zloc_arg, double& xg, double& yg, double& zg) {
  const auto xloc = renamed(xloc_arg, "xloc");
  const auto yloc = renamed(yloc_arg, "yloc");
  const auto zloc = renamed(zloc_arg, "zloc");
  double sx = 0.0, sy = 0.0, sz = 0.0;
  for (int i = 1; i <= n; ++i) {
    sx += xloc(i);
    sy += yloc(i);
    sz += zloc(i);
  }
  const double count = static_cast<double>(static_cast<float>(n));
  xg = sx / count;
  yg = sy / count;
  zg = sz / count;
}

void manalyse_coeur_surface_run1(ArrayView<const double> xloc_arg, ArrayView<const double> yloc_arg,
                                 ArrayView<const double> zloc_arg, double xg, double yg, double zg,
                                 ArrayView<bool> ysloc_arg, int n, double tol, bool verbose) {
  const auto xloc = renamed(xloc_arg, "xloc");
  const auto yloc = renamed(yloc_arg, "yloc");
  const auto zloc = renamed(zloc_arg, "zloc");
  const auto ysloc = renamed(ysloc_arg, "ysloc");

  if (verbose) platform::write_free(6, "Core-surface identification. 1st algorithm");
  for (int i = 1; i <= n; ++i) {
    progress_dot(verbose);
    ysloc(i) = surface_seen_from(xloc, yloc, zloc, n, i, xg, yg, zg, tol);
  }
  if (verbose) platform::write_free(6);
}

void manalyse_coeur_surface_run2(ArrayView<const double> xloc_arg, ArrayView<const double> yloc_arg,
                                 ArrayView<const double> zloc_arg, double xg, double yg, double zg,
                                 ArrayView<bool> ysloc_arg, int n, double tol, bool verbose) {
  const auto xloc = renamed(xloc_arg, "xloc");
  const auto yloc = renamed(yloc_arg, "yloc");
  const auto zloc = renamed(zloc_arg, "zloc");
  const auto ysloc = renamed(ysloc_arg, "ysloc");

  if (verbose) platform::write_free(6, "Core-surface identification. 2nd algorithm");
  for (int i = 1; i <= n; ++i) {
    progress_dot(verbose);
    if (!ysloc(i)) continue;
    // Walk from atom i towards G, one Angstrom at a time, while the last point is 1 A or more away
    const double d0 = toolbox_maths::modulev(xloc(i) - xg, yloc(i) - yg, zloc(i) - zg);
    double qx = xloc(i), qy = yloc(i), qz = zloc(i);
    double s = 1.0;
    while (toolbox_maths::modulev(qx - xg, qy - yg, qz - zg) >= 1.0) {
      const double px = xg + (xloc(i) - xg) * (d0 - s) / d0;
      const double py = yg + (yloc(i) - yg) * (d0 - s) / d0;
      const double pz = zg + (zloc(i) - zg) * (d0 - s) / d0;
      for (int j = 1; j <= n; ++j) {
        if (!ysloc(j)) ysloc(j) = surface_seen_from(xloc, yloc, zloc, n, j, px, py, pz, tol);
      }
      qx = px;
      qy = py;
      qz = pz;
      s += 1.0;
    }
  }
  if (verbose) platform::write_free(6);
}

void manalyse_coeur_surface(ArrayView<const double> x, ArrayView<const double> y, ArrayView<const double> z,
                            int n, int& nsurf, ArrayView<bool> ysurface_arg, double tol, bool verbose) {
  std::int64_t t0 = 0, rate = 0, tmax = 0;
  toolbox_time::mtpsi(t0, rate, tmax);

  double xg = 0.0, yg = 0.0, zg = 0.0;
  centre_de_masse(n, x, y, z, xg, yg, zg);
  manalyse_coeur_surface_run1(x, y, z, xg, yg, zg, ysurface_arg, n, tol, verbose);
  manalyse_coeur_surface_run2(x, y, z, xg, yg, zg, ysurface_arg, n, tol, verbose);

  const auto ysurface = renamed(ysurface_arg, "ysurface");
  nsurf = 0;
  for (int i = 1; i <= n; ++i) {
    if (ysurface(i)) ++nsurf;
  }

  if (verbose) {
    toolbox_abc::printnc(wides, "-");
    platform::write_free(6, "      Number & List of surface atoms");
    platform::write_fmt_noadvance(6, "(I4,3x)", nsurf);
    for (int i = 1; i <= n; ++i) {
      if (ysurface(i)) platform::write_fmt_noadvance(6, "((I4,1x))", i);
    }
    platform::write_free(6);
    toolbox_abc::printnc(wides, "-");
  }

  variables_time::dnpfcs += toolbox_time::mtpsfi() - t0;
}

double mcount_surface(ArrayView<const bool> ysurface_arg, ArrayView<const double>, ArrayView<const double>,
                      ArrayView<const double>, int n) {
  const auto ysurface = renamed(ysurface_arg, "ysurface");
  int count = 0;
  for (int i = 1; i <= n; ++i) {
    if (ysurface(i)) ++count;
  }
  return count;
}

bool mi_oppose_ref_plan(double a, double b, double c, double d, double x1, double y1, double z1, double x2,
                        double y2, double z2) {
  const double norm = std::sqrt(a * a + b * b + c * c);
  const double s1 = (a * x1 + b * y1 + c * z1 + d) / norm;
  const double s2 = (a * x2 + b * y2 + c * z2 + d) / norm;
  return s1 * s2 < 0.0;
}

void mvecteur_g_i(double xg, double yg, double zg, double xi, double yi, double zi, double& a, double& b,
                  double& c, double& d) {
  a = xg - xi;
  b = yg - yi;
  c = zg - zi;
  d = -(a * xg + b * yg + c * zg);
}

}  // namespace toolbox_molecules
