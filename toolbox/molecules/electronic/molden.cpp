#include "toolbox/molecules/electronic/molden.hpp"

#include <string>

#include "platform/io.hpp"
#include "platform/text.hpp"
#include "platform/text_arrays.hpp"
#include "toolbox/molecules/structure_files/elements.hpp"
#include "toolbox/molecules/structure_files/fields.hpp"
#include "toolbox/molecules/electronic/orbitals.hpp"
#include "toolbox/molecules/structure_files/xyz.hpp"

namespace toolbox_molecules {

using platform::Array;
using platform::ArrayView;

namespace {

void record(int unit, std::string_view text) { platform::write_fmt(unit, "(a)", text); }

// The atoms, the geometry steps and the frames: the sections both writers share.
struct Atoms {
  int nat;
  ArrayView<const int> numat;
  ArrayView<const std::string> symb;
  ArrayView<const double> x, y, z;
};

// Work arrays for one XYZ frame, with the extents of the caller's atom arrays.
struct Frame {
  Array<std::string> symb;
  Array<double> x, y, z;
  std::string title = std::string(80, ' ');
  explicit Frame(const Atoms& a)
      : symb("symb", a.symb.extent()), x("x", a.x.extent()), y("y", a.y.extent()), z("z", a.z.extent()) {
    symb.fill(std::string(4, ' '));
  }
};

// A field that follows a label or a text field with no blank of its own: when the value does not
// fit and its field widens, one blank keeps it apart from what precedes it.
std::string apart(std::string field, std::string_view usual) { return field == usual ? field : "1x," + field; }

// The symbol and the atom index of an [Atoms] record: a4 and i5, with one blank between them when
// the symbol fills its 4 columns and the index its 5 ("Fe12 10000"), or when the index needs more.
std::string symbol_and_index(std::string_view symbol, int i) {
  const std::string index = fields::integer(i, 5);
  const bool meet = index == "i5" && platform::len_trim(symbol) >= 4 && i >= 10000;
  return "(a4," + (meet ? "1x," + index : apart(index, "i5"));
}

void write_atoms(int unit, const Atoms& a) {
  record(unit, "[Atoms] Angs");
  for (int i = 1; i <= a.nat; ++i) {
    const double x = a.x(i), y = a.y(i), z = a.z(i);
    const std::string symbol = element_symbol(a.symb(i));
    const std::string layout = symbol_and_index(symbol, i) + ",2x," + fields::integer(a.numat(i), 3) + ",2x," +
                               fields::real(x, 13, 6) + ",2x," + fields::real(y, 13, 6) + ",2x," +
                               fields::real(z, 13, 6) + ")";
    platform::write_fmt(unit, layout, symbol, i, a.numat(i), x, y, z);
  }
}

void write_geoconv(int unit, int nstep, ArrayView<const double> e) {
  record(unit, "[GEOCONV]");
  record(unit, "energy");
  for (int k = 1; k <= nstep; ++k) platform::write_free(unit, e(k));
  for (std::string_view heading : {"max-force", "rms-force", "max-step", "rms-step"}) {
    record(unit, heading);
    for (int k = 1; k <= nstep; ++k) platform::write_free(unit, "1.0");
  }
}

void write_geometries(int iread, int iwrite, int nstep, const Atoms& a) {
  Frame f(a);
  record(iwrite, "[GEOMETRIES] XYZ");
  for (int k = 1; k <= nstep; ++k) {
    int n = 0;
    readxyz(iread, n, f.title, f.symb, f.x, f.y, f.z);
    writexyz(iwrite, n, f.title, f.symb, f.x, f.y, f.z);
  }
}

// One MO: energy (in eV), spin, occupation, then its coefficients; each value is taken when its
// record is written.
template <class Energy, class Occupation, class Coefficient>
void write_mo(int unit, Energy energy, std::string_view spin, Occupation occupation, int ncoef, Coefficient c) {
  const double ev = hartree_ev * energy();
  platform::write_fmt(unit, "(\" Ene=\"," + apart(fields::real(ev, 13, 2), "f13.2") + ")", ev);
  platform::write_fmt(unit, spin);
  const double occ = occupation();
  platform::write_fmt(unit, "(\" Occup=\"," + apart(fields::real(occ, 13, 6), "f13.6") + ")", occ);
  for (int j = 1; j <= ncoef; ++j) {
    const double cj = c(j);
    platform::write_fmt(unit, "(" + fields::integer(j, 5) + ",2x," + fields::real(cj, 13, 6) + ")", j, cj);
  }
}

Atoms atoms_of(int nat, ArrayView<const int> numat, ArrayView<const std::string> symb, ArrayView<const double> x,
               ArrayView<const double> y, ArrayView<const double> z) {
  return {nat,
          platform::renamed(numat, "numat"),
          platform::renamed(symb, "symb"),
          platform::renamed(x, "x"),
          platform::renamed(y, "y"),
          platform::renamed(z, "z")};
}

// Sections 1, 2, 5 and 6; false for the others.
bool write_common(int iread, int iwrite, int isection, const Atoms& a, int nstep, ArrayView<const double> e) {
  switch (isection) {
    case 1:
      record(iwrite, "[Molden Format]");
      return true;
    case 2:
      write_atoms(iwrite, a);
      return true;
    case 5:
      write_geoconv(iwrite, nstep, platform::renamed(e, "e"));
      return true;
    case 6:
      write_geometries(iread, iwrite, nstep, a);
      return true;
    default:
      return false;
  }
}

// Whether a g shell is among the shells that section 3 writes for atoms 1..nat. Indices outside
// the arrays are passed over here: the writing itself stops on them, after what it has written.
bool writes_g_shells(int nat, ArrayView<const Basisset> bset, ArrayView<const int> pbs) {
  for (int i = 1; i <= nat && i <= pbs.ubound(); ++i) {
    if (i < pbs.lbound()) continue;
    const int b = pbs(i);
    if (b < bset.lbound() || b > bset.ubound()) continue;
    const Basisset& set = bset(b);
    for (int m = 1; m <= set.nshellg && m <= max_basis_shells; ++m)
      if (set.ntypg(m) == 5) return true;
  }
  return false;
}

}  // namespace

void wmoldenformat(int iread, int iwrite, int isection, int nat, ArrayView<const int> numat, std::string_view txyz,
                   ArrayView<const std::string> symb, ArrayView<const double> x, ArrayView<const double> y,
                   ArrayView<const double> z, ArrayView<const double, 2> mo_in, ArrayView<const double> emo_in,
                   ArrayView<const double> e, ArrayView<const double> occup_in, int nstep,
                   ArrayView<const int> nbasis_in, ArrayView<const std::string, 2> basisset_in,
                   ArrayView<const int> pbs_in) {
  platform::require_min_length(txyz, 80, "txyz");
  platform::require_lengths(symb, 4, "symb");
  for (const std::string& line : basisset_in) platform::require_length(line, 80, "basisset");

  const Atoms a = atoms_of(nat, numat, symb, x, y, z);
  if (write_common(iread, iwrite, isection, a, nstep, e)) return;

  const auto mo = platform::renamed(mo_in, "mo");
  const auto emo = platform::renamed(emo_in, "emo");
  const auto occup = platform::renamed(occup_in, "occup");
  const auto nbasis = platform::renamed(nbasis_in, "nbasis");
  const auto basisset = platform::renamed(basisset_in, "basisset");
  const auto pbs = platform::renamed(pbs_in, "pbs");

  if (isection == 3) {
    record(iwrite, "[GTO]");
    for (int i = 1; i <= nat; ++i) {
      platform::write_free(iwrite, i, "  0");
      const int b = pbs(i);
      for (int k = 1; k <= nbasis(b); ++k) platform::write_fmt(iwrite, "(a80)", basisset(b, k));
      platform::write_free(iwrite);
    }
  } else if (isection == 4) {
    record(iwrite, "[MO]");
    for (int i = 1; i <= nat; ++i)
      write_mo(
          iwrite, [&] { return emo(i); }, "(\" Spin= Alpha\")", [&] { return occup(i); }, nat,
          [&](int j) { return mo(j, i); });
  }
}

void wmoldenformatgen(int iread, int iwrite, int isection, int nat, ArrayView<const int> numat,
                      std::string_view txyz, ArrayView<const std::string> symb, ArrayView<const double> x,
                      ArrayView<const double> y, ArrayView<const double> z, ArrayView<const double, 2> emo_in,
                      ArrayView<const double, 3> mo_in, ArrayView<const double> e,
                      ArrayView<const double, 2> occup_in, int nstep, ArrayView<const Basisset> bset_in,
                      ArrayView<const int> pbs_in, bool lbeta, int nmo, int ncoef) {
  platform::require_min_length(txyz, 80, "txyz");
  platform::require_lengths(symb, 4, "symb");

  const Atoms a = atoms_of(nat, numat, symb, x, y, z);
  if (write_common(iread, iwrite, isection, a, nstep, e)) return;

  const auto emo = platform::renamed(emo_in, "emo");
  const auto mo = platform::renamed(mo_in, "mo");
  const auto occup = platform::renamed(occup_in, "occup");
  const auto bset = platform::renamed(bset_in, "bset");
  const auto pbs = platform::renamed(pbs_in, "pbs");

  if (isection == 3) {
    // Spherical functions: 5 d and 7 f always, 9 g when a g shell is written (a Molden reader takes
    // undeclared g functions as the 15 Cartesian ones).
    record(iwrite, "[5D7F]");
    if (writes_g_shells(nat, bset, pbs)) record(iwrite, "[9G]");
    record(iwrite, "[PSEUDO]");
    for (int i = 1; i <= nat; ++i)
      platform::write_fmt(iwrite,
                          "(a4,2x," + fields::integer(i, 3) + ",2x," + fields::integer(bset(pbs(i)).iword3g, 2) +
                              ")",
                          element_symbol(a.symb(i)), i, bset(pbs(i)).iword3g);
    record(iwrite, "[GTO]");
    for (int i = 1; i <= nat; ++i) {
      const Basisset& set = bset(pbs(i));
      platform::write_free(iwrite, i, "  0");
      int p = 0;  // primitives numbered over the shells of the set
      for (int m = 1; m <= set.nshellg; ++m) {
        const int code = set.ntypg(m);
        platform::write_fmt(iwrite, "(a2,2x," + fields::integer(set.ncong(m), 2) + ",2x,\"1.00\")",
                            parametres_molecules::typao(code), set.ncong(m));
        for (int q = 1; q <= set.ncong(m); ++q) {
          ++p;
          if (code >= 1 && code <= 5)
            platform::write_fmt(iwrite, "(d17.10,2x,d17.10)", set.exg(p), set.coefg(p, code));
          else if (code == 12)
            platform::write_fmt(iwrite, "(d17.10,2(2x,d17.10))", set.exg(p), set.coefg(p, 1), set.coefg(p, 2));
        }
      }
      platform::write_free(iwrite);
    }
  } else if (isection == 4) {
    record(iwrite, "[MO]");
    const auto spin_mos = [&](int s, std::string_view label) {
      for (int i = 1; i <= nmo; ++i)
        write_mo(
            iwrite, [&] { return emo(s, i); }, label, [&] { return occup(s, i); }, ncoef,
            [&](int j) { return mo(s, j, i); });
    };
    spin_mos(1, "(\" Spin= Alpha\")");
    if (lbeta) spin_mos(2, "(\" Spin= Beta\")");
  }
}

}  // namespace toolbox_molecules
