#include "toolbox/molecules/analysis/solvent_box.hpp"

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <system_error>

#include "platform/argument_checks.hpp"
#include "platform/array_assign.hpp"
#include "platform/io.hpp"
#include "platform/stop.hpp"
#include "platform/text.hpp"
#include "platform/text_arrays.hpp"
#include "platform/units.hpp"
#include "toolbox/maths/geometry.hpp"
#include "toolbox/maths/random.hpp"
#include "toolbox/molecules/analysis/centring.hpp"
#include "toolbox/molecules/analysis/coulomb_annealing.hpp"
#include "toolbox/molecules/analysis/distances.hpp"
#include "toolbox/molecules/structure_files/elements.hpp"
#include "toolbox/molecules/analysis/inertia.hpp"
#include "toolbox/molecules/analysis/periodic.hpp"
#include "toolbox/molecules/structure_files/poscar_general.hpp"
#include "toolbox/text/console.hpp"

namespace toolbox_molecules {

using platform::Array;
using platform::ArrayView;
using platform::renamed;

namespace {

constexpr double probe_radius = 1.3;                  // Angstrom
constexpr double four_pi_over_3 = 4.1887902047863905;  // volume of the unit sphere
constexpr double avogadro = 6.02214085774e23;          // 1 / mol
constexpr int poscar_unit = 556;

// A real truncated toward zero as an 8-byte integer; beyond that range, or not a number, the most
// negative one (a narrow integer field then shows asterisks).
std::int64_t truncated(double v) {
  const double t = std::trunc(v);
  if (!(t >= -9.2e18 && t <= 9.2e18)) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(t);
}

}  // namespace

void put1solventinthebox(ArrayView<const double> ms, ArrayView<const double> xs, ArrayView<const double> ys,
                         ArrayView<const double> zs, int n, double a, double b, double c,
                         ArrayView<double> xsr_arg, ArrayView<double> ysr_arg, ArrayView<double> zsr_arg,
                         double& xg, double& yg, double& zg) {
  const auto xsr = renamed(xsr_arg, "xsr");
  const auto ysr = renamed(ysr_arg, "ysr");
  const auto zsr = renamed(zsr_arg, "zsr");
  const auto m = renamed(ms, "ms");

  const double alpha = toolbox_maths::spread(0, 0.0, 360.0);
  const double beta = toolbox_maths::spread(0, 0.0, 360.0);
  const double gamma = toolbox_maths::spread(0, 0.0, 360.0);

  // Random orientation
  platform::assign_whole<double>(xsr, xs);
  platform::assign_whole<double>(ysr, ys);
  platform::assign_whole<double>(zsr, zs);
  toolbox_maths::rotation3d(false, 6, alpha, beta, gamma, 1, n, xsr, ysr, zsr);

  // Random centre of mass (all target components non-negative: every axis moves)
  const double cx = toolbox_maths::spread(0, 0.0, a);
  const double cy = toolbox_maths::spread(0, 0.0, b);
  const double cz = toolbox_maths::spread(0, 0.0, c);
  centermolecgm(n, xsr, ysr, zsr, m, cx, cy, cz);

  // The centre as it now stands, wrapped once into the box
  double mass = 0.0, sx = 0.0, sy = 0.0, sz = 0.0;
  for (int i = 1; i <= n; ++i) {
    mass += m(i);
    sx += m(i) * xsr(i);
    sy += m(i) * ysr(i);
    sz += m(i) * zsr(i);
  }
  xg = sx / mass;
  yg = sy / mass;
  zg = sz / mass;
  pbcat(xg, yg, zg, a, b, c);
}

void solventgeneration(int width, int unit, ArrayView<double> xs_arg, ArrayView<double> ys_arg,
                       ArrayView<double> zs_arg, ArrayView<const std::string> tsymbats_arg, int natsolv, int nsolv,
                       ArrayView<double> xsd_arg, ArrayView<double> ysd_arg, ArrayView<double> zsd_arg,
                       ArrayView<std::string> tsymbatsd_arg, int& ntotal, double a, double b, double c) {
  platform::require_lengths(tsymbats_arg, 4, "tsymbats");
  platform::require_lengths(tsymbatsd_arg, 4, "tsymbatsd");
  const auto xs = renamed(xs_arg, "xs");
  const auto ys = renamed(ys_arg, "ys");
  const auto zs = renamed(zs_arg, "zs");
  const auto tsymbats = renamed(tsymbats_arg, "tsymbats");
  const auto xsd = renamed(xsd_arg, "xsd");
  const auto ysd = renamed(ysd_arg, "ysd");
  const auto zsd = renamed(zsd_arg, "zsd");
  const auto tsymbatsd = renamed(tsymbatsd_arg, "tsymbatsd");
  // The molecule's atoms exist in every molecule array
  platform::leading(xs, natsolv, "xs");
  platform::leading(ys, natsolv, "ys");
  platform::leading(zs, natsolv, "zs");
  platform::leading(tsymbats, natsolv, "tsymbats");

  // Title and banner
  std::string title(200, ' ');
  platform::write_fmt(title, R"~((a,f6.2,"A x ",f6.2,"A x ",f6.2,"A"))~", "Generation of solvent molecules in a box ",
                      a, b, c);
  toolbox_abc::printncf(unit, width, "-");
  toolbox_abc::printcenteredf(unit, width, platform::trim(title));
  toolbox_abc::printncf(unit, width, "-");

  // Atomic numbers and masses
  Array<int> numat("numat", xs.extent());
  Array<double> atms("atms", xs.extent());
  double molar_mass = 0.0;
  for (int i = 1; i <= natsolv; ++i) {
    numat(i) = numatomique1(platform::substring(tsymbats(i), 1, 2, "tsymbats"));
    atms(i) = parametres_molecules::atwght(numat(i));
    molar_mass += atms(i);
  }

  // Principal moments of inertia and the equivalent ellipsoid (reported only)
  double xcm = 0.0, ycm = 0.0, zcm = 0.0;
  Array<double> eig("eig", 3);
  inertie3m(natsolv, atms, xs, ys, zs, xcm, ycm, zcm, eig, true, unit);
  Array<double> abc("abc", 3);
  inertie2abc2(eig, abc);
  platform::write_fmt(6, R"~(("Dimension of the ellipsoid w/o Rvdw: ",3(2x,f10.2)))~", abc);

  // Hard-sphere radius: half the largest extent with the van der Waals radii, plus the probe
  double rmax = 0.0;
  for (int i = 1; i <= natsolv; ++i) {
    for (int j = 1; j <= natsolv; ++j) {
      const double extent = rij(xs, ys, zs, i, j) + parametres_molecules::vdwradsb(numat(i)) / 100.0 +
                            parametres_molecules::vdwradsb(numat(j)) / 100.0;
      if (extent > rmax) rmax = extent;
    }
  }
  const double radius = probe_radius + 0.5 * rmax;
  platform::write_fmt(6, R"~(("Solvent radius (hard sphere model) w Rvdw & Probe radius: ",f6.1," A"))~", radius);

  // Volumes: does the solvent fit?
  const double vbox = (a * b) * c;
  const double vtot = (((radius * radius) * radius) * four_pi_over_3) * nsolv;
  platform::write_fmt(6, R"~(("Volume of the box: ",f13.1," A3"))~", vbox);
  platform::write_fmt(6, R"~(("Volume occupied by one solvent molecules: ",f13.1," A3"))~", vtot / nsolv);
  platform::write_fmt(6, R"~(("Maxium number of solvent molecules that can occupy the current box: ",i4))~",
                      truncated(nsolv * vbox / vtot));
  if (vtot > vbox) {
    // No file of an earlier run may pass for the result of this one
    std::error_code ignored;
    std::filesystem::remove("solvent1.POSCAR", ignored);
    platform::write_fmt(6, R"~(("Volume occupied by the solvent molecules is larger than the volume of the box"))~");
    platform::write_fmt(6, R"~(("Reduce the density parameter (currently ",i4,") in the ""FillWith"" field"))~",
                        nsolv);
    platform::program_stop();
  }
  const double molecules = static_cast<double>(static_cast<float>(nsolv));
  platform::write_fmt(6, R"~(("Volumetric mass density: ",f13.2," g/L"))~",
                      (molecules * molar_mass) / ((vbox * 1e-27) * avogadro));

  // The molecule centred on the origin, then nsolv random copies
  centermolecgm(natsolv, xs, ys, zs, atms, 0.0, 0.0, 0.0);
  Array<double> xsr("xsr", xs.extent());
  Array<double> ysr("ysr", ys.extent());
  Array<double> zsr("zsr", zs.extent());
  Array<double> xgd("xgd", nsolv);
  Array<double> ygd("ygd", nsolv);
  Array<double> zgd("zgd", nsolv);
  // Seeded once for the run: every copy then gets its own draws of orientation and centre.
  toolbox_maths::init_random_seed2();
  for (int k = 1; k <= nsolv; ++k) {
    double xg = 0.0, yg = 0.0, zg = 0.0;
    put1solventinthebox(atms, xs, ys, zs, natsolv, a, b, c, xsr, ysr, zsr, xg, yg, zg);
    for (int j = 1; j <= natsolv; ++j) {
      const int at = (k - 1) * natsolv + j;
      xsd(at) = xsr(j);
      ysd(at) = ysr(j);
      zsd(at) = zsr(j);
      tsymbatsd(at) = tsymbats(j);
    }
    xgd(k) = xg;
    ygd(k) = yg;
    zgd(k) = zg;
  }
  ntotal = natsolv * nsolv;

  // Spread the centres through the periodic box, then move each copy onto its centre
  Array<double> charges("q", nsolv);
  charges.fill(1.0);
  maximizesolvent(nsolv, xgd, ygd, zgd, charges, a, b, c);
  for (int k = 1; k <= nsolv; ++k) {
    for (int j = 1; j <= natsolv; ++j) {
      const int at = (k - 1) * natsolv + j;
      xsr(j) = xsd(at);
      ysr(j) = ysd(at);
      zsr(j) = zsd(at);
    }
    centermolecgm(natsolv, xsr, ysr, zsr, atms, xgd(k), ygd(k), zgd(k));
    for (int j = 1; j <= natsolv; ++j) {
      const int at = (k - 1) * natsolv + j;
      xsd(at) = xsr(j);
      ysd(at) = ysr(j);
      zsd(at) = zsr(j);
    }
  }

  // Atoms grouped by symbol in the file
  Array<int> list("list", ntotal);
  reclass_poscar(ntotal, tsymbatsd, list);
  platform::open_unit(poscar_unit, "solvent1.POSCAR", platform::FileStatus::unknown);
  write_poscar(poscar_unit, 6, 3, a, b, c, 90.0, 90.0, 90.0, title, ntotal, tsymbatsd, xsd, ysd, zsd, list,
               "Cartesian", 0);
  platform::close_unit(poscar_unit);
  toolbox_abc::printncf(unit, width, "-");
}

}  // namespace toolbox_molecules
