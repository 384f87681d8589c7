// Gaussian basis sets, one record per element, read from a library file of "****"-separated
// blocks: an element line (symbol and two integers), then shell lines (kind and number of
// primitives), each followed by its primitive lines (exponent and coefficient; exponent, s and p
// coefficients for an sp shell). A shell line's third word is its scale factor: as Gaussian does,
// the shell's exponents are kept multiplied by its square; a factor of 1, of 0 (which Gaussian
// takes as 1) or none leaves them as written. Numbers may have E or D exponents; words are
// separated by blanks or tabs in the first 80 columns of a record. Between the sets (before the first element line
// and after each "****" record) blank records and comments beginning with "!" are passed over, as
// in the Gaussian-94 files of the Basis Set Exchange. A leading minus before the element symbol
// ("-H 0", as Gaussian allows) is dropped. A block of effective core potentials (an element line
// and a line "RB-ECP 3 28", or that line alone: a name ending in "-ECP", the highest angular
// momentum L and the number of core electrons), which the Exchange writes after the sets and files
// joined by hand hold between them, is passed over by its own counts: L + 1 components, each a
// title line, a line holding its number of terms N and N lines of a power of r (an integer), an
// exponent and a coefficient; the sets after it are read. A set holds at most max_basis_shells
// (20) shells and max_basis_primitives (140) primitives in all.
//
//   ! a comment
//   ****
//   Fe 0 0
//   S 3 1.00
//   3.42525091 0.15432897
//   ...
//   ****
#pragma once

#include <string>

#include "platform/array.hpp"

namespace toolbox_molecules {

inline constexpr int max_basis_shells = 20;
inline constexpr int max_basis_primitives = 140;

// One element's basis set; plain data, copied as a whole.
struct Basisset {
  std::string symbg = std::string(4, ' ');                   // element symbol, upper case
  platform::Array<double> exg{"exg", max_basis_primitives};  // exponents, primitive by primitive
  // coefg(k, t): coefficient of primitive k for shell kind t (1 s, 2 p, 3 d, 4 f, 5 g)
  platform::Array<double, 2> coefg{"coefg", max_basis_primitives, 5};
  platform::Array<int> ncong{"ncong", max_basis_shells};  // primitives of each shell
  platform::Array<int> ntypg{"ntypg", max_basis_shells};  // shell-type code (1..5 s..g, 12 sp)
  int iword2g = 0;                                        // second word of the element line
  int iword3g = 0;                                        // third word of the element line
  int nshellg = 0;                                        // number of shells
  int nprimg = 0;                                         // number of primitives
  int nbfg = 0;                                           // number of basis functions
};

// nbs = 0; exg, coefg, ncong, ntypg, iword2g and iword3g cleared in every record of bset.
void initbs(platform::ArrayView<Basisset> bset, int& nbs);

// Reads the sets of the library open on `unit` from its current position to its end (neither
// rewound nor closed) into bset(1..nbs). `verbose` lists the sets read on standard output. A word
// that is not the number its place needs, a shell kind other than S, P, D, F, G or SP, a negative
// number of primitives, a negative scale factor or one that takes an exponent beyond the range of
// a double, a set of more shells or primitives than a Basisset holds (named with its element and
// the limit), a set not closed by a **** record, or a block of potentials that its
// counts do not describe (a count that is not an integer of 0 or more, a term without its three
// numbers, the end of the file within it) stops the run (status 2) naming the file, the line
// (counted from where the unit stood) and its text.
void read_basisset(platform::ArrayView<Basisset> bset, int& nbs, int unit, bool verbose);

// pbs(i) = the first set of bset(1..nbs) whose symbol equals the element part of symb(i) (texts of
// 4, element_symbol, case ignored: "Fe_p" and "fe" find the set of Fe), for atoms 1..nat; nbftot
// grows by each atom's number of basis functions. An atom without a set prints "Error. Basis set
// not found for element <symb as passed>" and "Exit." and stops the run.
void pointerbasisset(platform::ArrayView<const Basisset> bset, int nbs, platform::ArrayView<const std::string> symb,
                     int nat, platform::ArrayView<int> pbs, int& nbftot);

}  // namespace toolbox_molecules
