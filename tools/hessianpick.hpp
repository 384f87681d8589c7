// Hessianpick: marks the atoms of a POSCAR/CONTCAR structure whose displacements VASP is to
// compute, from a SELECTCAR list of (atom, radius) records, and writes the structure again with
// Selective Dynamics flags. Distances are minimum-image distances through the full lattice of
// the structure, scale factor applied, in any cell VASP accepts.
#pragma once

namespace hessianpick {

// The whole run, from the banner to the report; returns at its normal end.
void run();

}  // namespace hessianpick
