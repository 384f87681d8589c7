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

constexpr double probe_radius = 1.3;                   // Angstrom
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
                         ArrayView<const double> zs, int n, double a, double b, double c, ArrayView<double> xsr_arg,
                         ArrayView<double> ysr_arg, ArrayView<double> zsr_arg, double& xg, double& yg, double& zg) {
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

namespace {

// The title (200 characters) and the banner on `unit`: the title centred between two rules.
std::string box_banner(int width, int unit, double a, double b, double c) {
  std::string title(200, ' ');
  platform::write_fmt(title, R"~((a,f6.2,"A x ",f6.2,"A x ",f6.2,"A"))~",
                      "Generation of solvent molecules in a box ", a, b, c);
  toolbox_abc::printncf(unit, width, "-");
  toolbox_abc::printcenteredf(unit, width, platform::trim(title));
  toolbox_abc::printncf(unit, width, "-");
  return title;
}

// The hard-sphere radius of the molecule: half its largest extent with the van der Waals radii,
// plus the probe radius.
double hard_sphere_radius(ArrayView<const double> xs, ArrayView<const double> ys, ArrayView<const double> zs,
                          ArrayView<const int> numat, int natsolv) {
  double rmax = 0.0;
  for (int i = 1; i <= natsolv; ++i) {
    for (int j = 1; j <= natsolv; ++j) {
      const double extent = rij(xs, ys, zs, i, j) + parametres_molecules::vdwradsb(numat(i)) / 100.0 +
                            parametres_molecules::vdwradsb(numat(j)) / 100.0;
      if (extent > rmax) rmax = extent;
    }
  }
  return probe_radius + 0.5 * rmax;
}

// The volumes of the box and of the molecules, and the density; when the molecules do not fit,
// the two records and a stop of the run (any solvent1.POSCAR of an earlier run removed).
void check_volumes(int nsolv, double radius, double molar_mass, double a, double b, double c) {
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
}

// Block k of the molecule arrays, copied into the molecule-sized xsr, ysr, zsr or back.
void copy_block(int k, int natsolv, ArrayView<double> xsd, ArrayView<double> ysd, ArrayView<double> zsd,
                ArrayView<double> xsr, ArrayView<double> ysr, ArrayView<double> zsr, bool into_block) {
  for (int j = 1; j <= natsolv; ++j) {
    const int at = (k - 1) * natsolv + j;
    if (into_block) {
      xsd(at) = xsr(j), ysd(at) = ysr(j), zsd(at) = zsr(j);
    } else {
      xsr(j) = xsd(at), ysr(j) = ysd(at), zsr(j) = zsd(at);
    }
  }
}

// The molecule arrays of a box, the copies of the molecule placed in them and the centres.
struct SolventCopies {
  ArrayView<double> xsd, ysd, zsd;
  ArrayView<std::string> tsymbatsd;
  Array<double> xsr, ysr, zsr;  // one copy, of the extents of the molecule
  Array<double> xgd, ygd, zgd;  // the centre of every copy
};

// nsolv random copies of the molecule (centred on the origin) from one seeding of the generator,
// every copy with its own draws of orientation and centre.
void place_copies(SolventCopies& box, ArrayView<const double> atms, ArrayView<const double> xs,
                  ArrayView<const double> ys, ArrayView<const double> zs, ArrayView<const std::string> tsymbats,
                  int natsolv, int nsolv, double a, double b, double c) {
  toolbox_maths::init_random_seed2();
  for (int k = 1; k <= nsolv; ++k) {
    double xg = 0.0, yg = 0.0, zg = 0.0;
    put1solventinthebox(atms, xs, ys, zs, natsolv, a, b, c, box.xsr, box.ysr, box.zsr, xg, yg, zg);
    copy_block(k, natsolv, box.xsd, box.ysd, box.zsd, box.xsr, box.ysr, box.zsr, true);
    for (int j = 1; j <= natsolv; ++j) box.tsymbatsd((k - 1) * natsolv + j) = tsymbats(j);
    box.xgd(k) = xg;
    box.ygd(k) = yg;
    box.zgd(k) = zg;
  }
}

// The centres spread through the periodic box by the Coulomb annealing, then every copy moved
// onto its centre (atoms are not wrapped into the box).
void spread_copies(SolventCopies& box, ArrayView<const double> atms, int natsolv, int nsolv, double a, double b,
                   double c) {
  Array<double> charges("q", nsolv);
  charges.fill(1.0);
  maximizesolvent(nsolv, box.xgd, box.ygd, box.zgd, charges, a, b, c);
  for (int k = 1; k <= nsolv; ++k) {
    copy_block(k, natsolv, box.xsd, box.ysd, box.zsd, box.xsr, box.ysr, box.zsr, false);
    centermolecgm(natsolv, box.xsr, box.ysr, box.zsr, atms, box.xgd(k), box.ygd(k), box.zgd(k));
    copy_block(k, natsolv, box.xsd, box.ysd, box.zsd, box.xsr, box.ysr, box.zsr, true);
  }
}

// solvent1.POSCAR, the atoms grouped by symbol.
void write_box(const std::string& title, int ntotal, const SolventCopies& box, double a, double b, double c) {
  Array<int> list("list", ntotal);
  reclass_poscar(ntotal, box.tsymbatsd, list);
  platform::open_unit(poscar_unit, "solvent1.POSCAR", platform::FileStatus::unknown);
  write_poscar(poscar_unit, 6, 3, a, b, c, 90.0, 90.0, 90.0, title, ntotal, box.tsymbatsd, box.xsd, box.ysd, box.zsd,
               list, "Cartesian", 0);
  platform::close_unit(poscar_unit);
}

}  // namespace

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
  // The molecule's atoms exist in every molecule array
  platform::leading(xs, natsolv, "xs");
  platform::leading(ys, natsolv, "ys");
  platform::leading(zs, natsolv, "zs");
  platform::leading(tsymbats, natsolv, "tsymbats");
  const std::string title = box_banner(width, unit, a, b, c);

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

  const double radius = hard_sphere_radius(xs, ys, zs, numat, natsolv);
  platform::write_fmt(6, R"~(("Solvent radius (hard sphere model) w Rvdw & Probe radius: ",f6.1," A"))~", radius);
  check_volumes(nsolv, radius, molar_mass, a, b, c);

  // The molecule centred on the origin, then its copies placed, spread and written
  centermolecgm(natsolv, xs, ys, zs, atms, 0.0, 0.0, 0.0);
  SolventCopies box{renamed(xsd_arg, "xsd"),           renamed(ysd_arg, "ysd"),
                    renamed(zsd_arg, "zsd"),           renamed(tsymbatsd_arg, "tsymbatsd"),
                    Array<double>("xsr", xs.extent()), Array<double>("ysr", ys.extent()),
                    Array<double>("zsr", zs.extent()), Array<double>("xgd", nsolv),
                    Array<double>("ygd", nsolv),       Array<double>("zgd", nsolv)};
  place_copies(box, atms, xs, ys, zs, tsymbats, natsolv, nsolv, a, b, c);
  ntotal = natsolv * nsolv;
  spread_copies(box, atms, natsolv, nsolv, a, b, c);
  write_box(title, ntotal, box, a, b, c);
  toolbox_abc::printncf(unit, width, "-");
}

}  // namespace toolbox_molecules
