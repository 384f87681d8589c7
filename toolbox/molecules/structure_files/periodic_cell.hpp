// The periodic cell of a POSCAR/CONTCAR structure as VASP applies it (any three lattice vectors,
// already scaled), and the atoms within a radius of one atom by the minimum-image distance: the
// shortest distance between the atom and any periodic image of the other.
#pragma once

#include <string>
#include <vector>

namespace toolbox_molecules::periodic {

struct Cell {
  double vectors[3][3] = {};  // vectors[i] is a(i + 1), rows, Angstrom
  double inverse[3][3] = {};  // fractional = cartesian . inverse
  double reach[3] = {};       // |column i of inverse|: a distance d moves fraction i by at most d * reach[i]
  bool along_axes = false;    // a1, a2, a3 along x, y, z (an orthorhombic cell as written)
};

// The determinant of three vectors (rows): the signed volume they span.
double determinant(const double m[3][3]);

// The largest lattice-vector component make_cell takes: its arithmetic stays finite up to it.
inline constexpr double max_cell_component = 0x1p300;

// The cell of three lattice vectors; false when they span no volume, or one within the rounding
// of a double against the product of their lengths (64 epsilon of it), or hold a value that is not
// a finite number or one beyond max_cell_component, or when an element of the inverse would
// pass 2^500 (vectors of lengths too unequal for the arithmetic of a double).
bool make_cell(const double vectors[3][3], Cell& cell);

// a * b and a / b, formed only when the binary exponents of a and b show that the result stays
// below 2^1023 (a result within a factor of four of the largest double may be refused too): false
// otherwise, and for a division by zero, the result left as it was.
bool product_within(double a, double b, double& product);
bool quotient_within(double a, double b, double& quotient);

// The lattice as VASP applies the scale line of a structure file to the vectors as written (rows):
// one positive factor multiplies them, one negative factor is the volume of the cell, and three
// factors, all positive, scale their x, y and z components. `scaled` receives the vectors and
// `factors` the factor of each component (Cartesian coordinates are scaled by them too). Returns
// what is wrong with the scale ("" when nothing is): three factors not all positive, a factor of
// zero, a volume asked of vectors that span none, or a result that would pass the range of a
// double (nothing overflows on the way: the volume of vectors of any size is measured scaled by
// a power of two).
std::string apply_scale(const double vectors[3][3], const double scale[3], int scale_count, double scaled[3][3],
                        double factors[3]);

// Positions of atoms 0..nat-1, Cartesian (Angstrom) and fractional, in arrays of their own.
struct Atoms {
  std::vector<double> cart[3];
  std::vector<double> frac[3];
};

// Answers "which atoms lie within r of atom q" for one structure. It works in a reduced basis of
// the same lattice (each vector shortened by whole multiples of the others while that shortens
// it), so that however sheared the cell as written, few images need a look. An image n of atom j can only
// be within r when each fraction of the separation, (f_q - f_j - n)_i, is at most r * reach_i:
// the atoms are kept in the order of their first fraction (brought into [0, 1)), so that only
// those of a window around f_q need measuring; each image that passes the three fraction tests is
// measured in Cartesian coordinates, from the difference of the two positions minus the lattice
// translation, and compared with r by its square root. When the nearest image by the fractions
// lies beyond r, the other images are searched level by level in a Lenstra-Lenstra-Lovasz reduced
// basis, nearest first: a few images a level, whatever the radius or the size of the coordinates.
class Neighbourhood {
 public:
  // The atoms are kept (moved in, or copied); their fractions are rewritten in the reduced basis.
  Neighbourhood(const Cell& cell, Atoms atoms);
  // Sets mark[j] = 1 for every atom j within `radius` of atom q (0-based), q itself included
  // when radius >= 0.
  void mark_within(int q, double radius, int* mark) const;
  // The same, every atom put through the three fraction tests: the plain form, against which the
  // window is proven.
  void mark_within_every_atom(int q, double radius, int* mark) const;

 private:
  bool within(int q, int j, double radius, const double window[3]) const;
  bool image_within(int q, int j, double radius, const double n[3]) const;
  void windows(double radius, double window[3]) const;

  // The search basis: search_[k] = sum over i of to_cell_[k][i] * cell_.vectors[i] (whole
  // numbers), with its Gram-Schmidt vectors, their squared lengths and the coefficients
  // mu_[k][i] = search_[k] . star_[i] / norm2_[i] (i < k).
  double search_[3][3] = {};
  double to_cell_[3][3] = {};
  double star_[3][3] = {};
  double norm2_[3] = {};
  double mu_[3][3] = {};

  Cell cell_;    // the reduced basis
  Atoms atoms_;  // fractions in the reduced basis
  int nat_ = 0;
  bool plain_ = false;             // fractions too large for the window to be exact
  double slack_ = 0;               // rounding room of the window
  std::vector<int> order_;         // atoms by their first fraction in [0, 1)
  std::vector<double> sorted_;     // those fractions, in that order
  std::vector<double> others_[2];  // the second and third fractions, in that order
};

}  // namespace toolbox_molecules::periodic
