// Hessianpick: marks the atoms of a POSCAR/CONTCAR structure whose displacements VASP is to
// compute, from a SELECTCAR list of (atom, radius) records, and writes the structure again with
// Selective Dynamics flags. Distances are minimum-image distances through the full lattice of
// the structure, scale factor applied, in any cell VASP accepts. Values beyond the range in which
// every distance is taken without overflow stop the run naming their line: a scaled lattice-vector
// component, a Cartesian coordinate or a fraction beyond 2^100 in magnitude, a lattice vector
// shorter than 2^-100 of the longest, or a longest one shorter than 2^-100 Angstrom.
#pragma once

namespace hessianpick {

// The whole run, from the banner to the report; returns at its normal end.
void run();

}  // namespace hessianpick
