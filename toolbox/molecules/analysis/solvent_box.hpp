// Generation of an orthorhombic box filled with copies of one solvent molecule, written as the
// POSCAR file "solvent1.POSCAR" (unit 556): each copy gets a random orientation and a random
// centre, the centres are spread through the periodic box by the Coulomb annealing of
// maximizesolvent, and each copy is moved onto its final centre.
#pragma once

#include <string>

#include "platform/array.hpp"

namespace toolbox_molecules {

// Builds the box a x b x c (Angstrom) of nsolv copies of the molecule xs, ys, zs, tsymbats
// (natsolv atoms, symbols of 4 characters): sizes the molecule (inertia, equivalent ellipsoid,
// hard-sphere radius with the van der Waals radii and a 1.3 A probe), stops the run after two
// records (status 3, any solvent1.POSCAR of an earlier run removed) when the molecules do not fit,
// seeds the platform generator once, reports the volumes and the density, and fills xsd,
// ysd, zsd, tsymbatsd molecule by molecule (atom j of molecule k at (k - 1) natsolv + j);
// ntotal = natsolv nsolv. xs, ys, zs come back centred on the molecule's centre of mass. The
// report goes to `unit` with rules of `width` characters; the sizes, volumes and density to unit 6.
void solventgeneration(int width, int unit, platform::ArrayView<double> xs, platform::ArrayView<double> ys,
                       platform::ArrayView<double> zs, platform::ArrayView<const std::string> tsymbats, int natsolv,
                       int nsolv, platform::ArrayView<double> xsd, platform::ArrayView<double> ysd,
                       platform::ArrayView<double> zsd, platform::ArrayView<std::string> tsymbatsd, int& ntotal,
                       double a, double b, double c);

// One randomly placed copy of the molecule xs, ys, zs (n atoms, masses ms): draws from the platform
// generator as it stands (the caller seeds it once, so that successive copies differ), rotates
// the copy by three random angles (rotation3d), moves its centre
// of mass to a random point of the box; xsr, ysr, zsr (of the extents of xs, ys, zs) receive the
// copy and xg, yg, zg its centre of mass wrapped into the box.
void put1solventinthebox(platform::ArrayView<const double> ms, platform::ArrayView<const double> xs,
                         platform::ArrayView<const double> ys, platform::ArrayView<const double> zs, int n, double a,
                         double b, double c, platform::ArrayView<double> xsr, platform::ArrayView<double> ysr,
                         platform::ArrayView<double> zsr, double& xg, double& yg, double& zg);

}  // namespace toolbox_molecules
