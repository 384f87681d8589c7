#include "toolbox/molecules/electronic/mosvasp.hpp"

#include <string>

#include "platform/io.hpp"
#include "platform/stop.hpp"
#include "platform/text.hpp"
#include "platform/units.hpp"
#include "toolbox/molecules/electronic/orbitals.hpp"

namespace toolbox_molecules {

using platform::Array;
using platform::ArrayView;

namespace {

constexpr std::string_view file_name = "MOsVASP.dat";
constexpr std::string_view coefficient_layout = "(i3,2x,a3,2(3x,f13.6),2(3x,f6.2))";

void write_mos(int unit, ArrayView<double, 3> cmo, ArrayView<double, 2> occmo, ArrayView<double, 2> epsmo,
               int nbands, int nions, bool spinpol, int norb) {
  platform::write_fmt(unit, "(\"Spin Polarized: \",L1,\"  Nbands: \",i4,\"  Nions: \",i4)", spinpol, nbands, nions);
  for (int m = 1; m <= nbands; ++m) {
    platform::write_fmt(unit, "(\"**************************************** MO \",i4)", m);
    if (spinpol) {
      platform::write_fmt(unit, "(11x,2(f13.6,3x))", hartree_ev * epsmo(1, m), hartree_ev * epsmo(2, m));
      platform::write_fmt(unit, "(16x,2(f8.6,8x))", occmo(1, m), occmo(2, m));
    } else {
      occmo(1, m) = 2.0 * occmo(1, m);
      platform::write_fmt(unit, "(11x,2(f13.6,3x))", hartree_ev * epsmo(1, m));
      platform::write_fmt(unit, "(16x,2(f8.6,8x))", occmo(1, m));
    }
    for (int i = 1; i <= nions; ++i) {
      for (int k = 1; k <= norb; ++k) {
        const int c = norb * (i - 1) + k;
        const std::string_view label = typeoa(oavm(k));
        if (spinpol) {
          const double a = cmo(1, c, m), b = cmo(2, c, m);
          platform::write_fmt(unit, coefficient_layout, i, label, a, b, 100.0 * a * a, 100.0 * b * b);
        } else {
          const double a = cmo(1, c, m);
          platform::write_fmt(unit, coefficient_layout, i, label, a, 100.0 * a * a);
        }
      }
    }
  }
}

void read_mos(int unit, ArrayView<double, 3> cmo, ArrayView<double, 2> occmo, ArrayView<double, 2> epsmo,
              int nbands, int nions, bool spinpol, ArrayView<int> nocc, int norb) {
  std::string heading(44, ' '), label(3, ' ');
  int number = 0, ion = 0;
  double percent_a = 0, percent_b = 0;
  for (int m = 1; m <= nbands; ++m) {
    platform::read_fmt(unit, "(a44,i4)", heading, number);
    if (spinpol) {
      platform::read_fmt(unit, "(11x,2(f13.6,3x))", epsmo(1, m), epsmo(2, m));
      platform::read_fmt(unit, "(16x,2(f8.6,8x))", occmo(1, m), occmo(2, m));
      if (occmo(1, m) > 0.05) ++nocc(1);
      if (occmo(2, m) > 0.05) ++nocc(2);
    } else {
      platform::read_fmt(unit, "(11x,2(f13.6,3x))", epsmo(1, m));
      platform::read_fmt(unit, "(16x,2(f8.6,8x))", occmo(1, m));
      if (occmo(1, m) > 0.05) ++nocc(1);
    }
    for (int i = 1; i <= nions; ++i) {
      for (int k = 1; k <= norb; ++k) {
        const int c = norb * (i - 1) + k;
        if (spinpol)
          platform::read_fmt(unit, coefficient_layout, ion, label, cmo(1, c, m), cmo(2, c, m), percent_a, percent_b);
        else
          platform::read_fmt(unit, coefficient_layout, ion, label, cmo(1, c, m), percent_a);
      }
    }
  }
  if (!spinpol) nocc(1) = nocc(1) / 2;
}

}  // namespace

void rw_mosvasp(int unit, std::string_view rw, ArrayView<double, 3> cmo_in, ArrayView<double, 2> occmo_in,
                ArrayView<double, 2> epsmo_in, int& nbands, int& nions, bool& spinpol, ArrayView<int> nocc_in,
                int norb) {
  platform::require_min_length(rw, 2, "rw");
  const auto cmo = platform::renamed(cmo_in, "cmo");
  const auto occmo = platform::renamed(occmo_in, "occmo");
  const auto epsmo = platform::renamed(epsmo_in, "epsmo");
  const auto nocc = platform::renamed(nocc_in, "nocc");
  const std::string_view mode = rw.substr(0, 2);

  platform::open_unit(unit, file_name, platform::FileStatus::unknown);
  if (mode == "WW") {
    write_mos(unit, cmo, occmo, epsmo, nbands, nions, spinpol, norb);
  } else if (mode == "R1" || mode == "R2") {
    std::string label16(16, ' '), label10(10, ' '), label9(9, ' ');
    platform::read_fmt(unit, "(a16,L1,a10,i4,a9,i4)", label16, spinpol, label10, nbands, label9, nions);
    if (nbands < 0 || nions < 0)
      platform::runtime_stop(platform::unit_stream(unit).describe() +
                             ", line 1: negative count of bands or ions in the header: Nbands " +
                             std::to_string(nbands) + ", Nions " + std::to_string(nions));
    if (mode == "R2") {
      nocc(1) = 0;
      nocc(2) = 0;
      read_mos(unit, cmo, occmo, epsmo, nbands, nions, spinpol, nocc, norb);
    }
  }
  platform::close_unit(unit);
}

void faddmosvasp(ArrayView<double, 3> cmo_in, int nmo, int nions) {
  const auto cmo = platform::renamed(cmo_in, "cmo");
  for (int s = 1; s <= 2; ++s) {
    for (int m = 1; m <= nmo; ++m) {
      for (int i = nions; i >= 1; --i) {
        for (int k = 9; k >= 1; --k) cmo(s, 16 * (i - 1) + k, m) = cmo(s, 9 * (i - 1) + k, m);
        for (int k = 16; k >= 10; --k) cmo(s, 16 * (i - 1) + k, m) = 0.0;
      }
    }
  }
}

void sortmosvasp(ArrayView<double, 3> cmo_in, ArrayView<const int> ndexs_in, int nions, int nmo, bool spinpol,
                 int norb) {
  const auto cmo = platform::renamed(cmo_in, "cmo");
  const auto ndexs = platform::renamed(ndexs_in, "ndexs");
  const int size = nions * norb;
  Array<double> ctmp("ctmp", size > 0 ? size : 0);
  for (int s = 1; s <= spin_count(spinpol); ++s) {
    for (int m = 1; m <= nmo; ++m) {
      for (int p = 1; p <= size; ++p) {
        const int q = (p - 1) / norb + 1;
        const int o = (p - 1) % norb;
        ctmp(norb * (ndexs(q) - 1) + o + 1) = cmo(s, p, m);
      }
      for (int p = 1; p <= size; ++p) cmo(s, p, m) = ctmp(p);
    }
  }
}

void spdf_charmovasp(int ispin, int imo, ArrayView<const double, 3> cmo_in, ArrayView<const double, 2> /*epsmo*/,
                     ArrayView<const double, 2> /*occmo*/, int nions, int /*nmo*/, ArrayView<double> spdf_in,
                     int norb) {
  const auto cmo = platform::renamed(cmo_in, "cmo");
  const auto spdf = platform::renamed(spdf_in, "spdf");
  double sums[4] = {0.0, 0.0, 0.0, 0.0};
  for (int j = 1; j <= nions * norb; ++j) {
    const double c = cmo(ispin, j, imo);
    sums[slot_class((j - 1) % norb + 1) - 1] += c * c;
  }
  for (int k = 1; k <= 4; ++k) spdf(k) = 100.0 * sums[k - 1];
}

void spdf_charmosvasp(int ispin, ArrayView<const double, 3> cmo_in, ArrayView<const double, 2> epsmo_in,
                      ArrayView<const double, 2> occmo_in, int nions, int nmo, int norb, double efactor) {
  const auto cmo = platform::renamed(cmo_in, "cmo");
  const auto epsmo = platform::renamed(epsmo_in, "epsmo");
  const auto occmo = platform::renamed(occmo_in, "occmo");
  if (ispin == 1 || ispin == 2) {
    platform::write_free(6, ispin == 1 ? "Alpha MOs" : "Beta MOs");
    platform::write_free(6, " MO[occ]       e        s     p     d     f");
  }
  Array<double> spdf("spdf", 4);
  for (int m = 1; m <= nmo; ++m) {
    spdf_charmovasp(ispin, m, cmo, epsmo, occmo, nions, nmo, spdf, norb);
    const double occupation = occmo(ispin, m);
    const double energy = efactor * epsmo(ispin, m);
    platform::write_fmt(6, "(i4,\"[\",f3.1,\"]\",3x,f7.2,4x,4(f4.0,2x))", m, occupation, energy, spdf);
  }
}

}  // namespace toolbox_molecules
