#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/array.hpp"
#include "platform/text.hpp"
#include "platform/units.hpp"
#include "support/process.hpp"
#include "support/stops.hpp"
#include "toolbox/molecules/electronic/procar.hpp"
#include "support/samples.hpp"

namespace {

using platform::Array;
using toolbox_molecules::read_procar;

constexpr int procar_unit = 41;

// The test runs in a scratch directory of its own, the previous one restored afterwards.
struct InScratch : test_support::InScratchDir {
  InScratch() : InScratchDir({procar_unit}) {}
};

// A value that tells where it was read from: spin, k-point, band, ion and VASP column.
double tag(int s, int j, int b, int i, int col) { return s * 10000 + j * 1000 + b * 100 + i * 10 + col; }

// A PROCAR in the "lm decomposed + phase" record pattern, band blocks of 3 * nions + 6 records,
// the second spin's counts line right after the first spin's last band block.
std::string procar_text(int nspin, int nkpts, int nbands, int nions) {
  std::string t = "PROCAR lm decomposed + phase\n";
  char buf[200];
  for (int s = 1; s <= nspin; ++s) {
    std::snprintf(buf, sizeof buf, "# of k-points:%5d         # of bands:%4d         # of ions:%4d\n", nkpts, nbands,
                  nions);
    t += buf;
    for (int j = 1; j <= nkpts; ++j) {
      t += "\n k-point    1 :    0.06250000 0.06250000 0.06250000     weight = 0.00390625\n";
      for (int b = 1; b <= nbands; ++b) {
        std::snprintf(buf, sizeof buf, "\nband %3d # energy %13.8f # occ. %11.8f\n \n", b, -tag(s, j, b, 0, 0) / 100,
                      0.5 * s + 0.001 * j);
        t += buf;
        t += "ion      s     py     pz     px    dxy    dyz    dz2    dxz    dx2    tot\n";
        for (int i = 1; i <= nions; ++i) {
          t += "  " + std::to_string(i);
          for (int col = 1; col <= 9; ++col) t += " " + std::to_string(tag(s, j, b, i, col));
          t += "  9.999\n";
        }
        t += "tot  0.992  0.000  0.000  0.000  0.000  0.000  0.000  0.000  0.000  0.992\n";
        t += "ion      s     py     pz     px    dxy    dyz    dz2    dxz    dx2\n";
        for (int i = 1; i <= 2 * nions; ++i) t += "  1 -0.746  0.000  0.000  0.000  0.000  0.000  0.000  0.000  0.000\n";
      }
    }
  }
  return t;
}

struct Projections {
  Array<double, 3> c2mo;
  Array<double, 2> epsmo, occmo;
  Projections(int nspin, int nbands, int nions)
      : c2mo("c2mo", nspin, nbands, 9 * nions), epsmo("epsmo", nspin, nbands), occmo("occmo", nspin, nbands) {
    c2mo.fill(-7);
    epsmo.fill(-7);
    occmo.fill(-7);
  }
};

TEST(ReadProcar, OnlyTheChosenKpointIsStored) {
  InScratch scratch;
  scratch.dir.write("PROCAR", procar_text(2, 3, 2, 3));
  Projections p(2, 2, 3);
  int nkpts = 0, nbands = 0, nions = 0;
  platform::ConsoleCapture cap;
  read_procar("PROCAR", procar_unit, p.c2mo, p.epsmo, p.occmo, 2, true, nkpts, nbands, nions);
  EXPECT_EQ(cap.text(), " **** Reading PROCAR\n");
  EXPECT_EQ(nkpts, 3);
  EXPECT_EQ(nbands, 2);
  EXPECT_EQ(nions, 3);
  EXPECT_FALSE(platform::unit_is_open(procar_unit));
  for (int s = 1; s <= 2; ++s) {
    for (int b = 1; b <= 2; ++b) {
      EXPECT_DOUBLE_EQ(p.epsmo(s, b), -tag(s, 2, b, 0, 0) / 100) << "energies stay in eV";
      EXPECT_DOUBLE_EQ(p.occmo(s, b), 0.5 * s + 0.002);
      for (int i = 1; i <= 3; ++i)
        for (int col = 1; col <= 9; ++col) EXPECT_EQ(p.c2mo(s, b, 9 * (i - 1) + col), tag(s, 2, b, i, col));
    }
  }
}

TEST(ReadProcar, SecondCountsLineIsThe35thRecord) {
  // 1 k-point, 2 bands, 3 ions: the first spin takes 34 records; the second counts line follows.
  InScratch scratch;
  std::string text = procar_text(2, 1, 2, 3);
  int records = 0;
  std::size_t pos = 0;
  for (; records < 34; ++records) pos = text.find('\n', pos) + 1;
  ASSERT_EQ(text.compare(pos, 14, "# of k-points:"), 0);
  scratch.dir.write("PROCAR", text);
  Projections p(2, 2, 3);
  int nkpts = 0, nbands = 0, nions = 0;
  platform::ConsoleCapture cap;
  read_procar("PROCAR", procar_unit, p.c2mo, p.epsmo, p.occmo, 1, true, nkpts, nbands, nions);
  EXPECT_EQ(p.c2mo(2, 2, 27), tag(2, 1, 2, 3, 9));
  EXPECT_EQ(p.c2mo(1, 1, 1), tag(1, 1, 1, 1, 1));
}

TEST(ReadProcar, KpointOutsideTheFileStoresNothing) {
  InScratch scratch;
  scratch.dir.write("PROCAR", procar_text(1, 2, 2, 1));
  Projections p(1, 2, 1);
  int nkpts = 0, nbands = 0, nions = 0;
  platform::ConsoleCapture cap;
  for (int kpsel : {0, 3}) {
    read_procar("PROCAR", procar_unit, p.c2mo, p.epsmo, p.occmo, kpsel, false, nkpts, nbands, nions);
    EXPECT_EQ(nkpts, 2);
    for (double v : p.c2mo) EXPECT_EQ(v, -7);
    for (double v : p.epsmo) EXPECT_EQ(v, -7);
    for (double v : p.occmo) EXPECT_EQ(v, -7);
  }
}

TEST(ReadProcar, MissingFileNamesItWithItsBlanks) {
  InScratch scratch;
  const std::string name = platform::fixed("no_such_PROCAR", 100);
  Projections p(1, 1, 1);
  int nkpts = 0, nbands = 0, nions = 0;
  platform::ConsoleCapture cap;
  EXPECT_STOP(read_procar(name, procar_unit, p.c2mo, p.epsmo, p.occmo, 1, false, nkpts, nbands, nions), platform::exit_after_message, "");
  EXPECT_EQ(cap.text(), " " + name + " does not exist. EXIT\n");
}

TEST(ReadProcar, MoreBandsThanTheArraysHold) {
  InScratch scratch;
  scratch.dir.write("PROCAR", procar_text(1, 1, 3, 1));
  Projections p(1, 2, 1);
  int nkpts = 0, nbands = 0, nions = 0;
  platform::ConsoleCapture cap;
  EXPECT_STOP(read_procar("PROCAR", procar_unit, p.c2mo, p.epsmo, p.occmo, 1, false, nkpts, nbands, nions), 2,
              "array 'epsmo'");
}

// Real files. The pre-5.4.4 phase layout matches the record pattern; the blank record after
// the first spin is then read as the second counts line, which gives zero counts.
TEST(ReadProcarSamples, PhaseOldLayout) {
  SKIP_WITHOUT_SAMPLES();
  InScratch scratch;
  Projections p(2, 12, 3);
  int nkpts = -1, nbands = -1, nions = -1;
  platform::ConsoleCapture cap;
  read_procar(test_support::sample("/PROCAR.phase_old_layout"), procar_unit, p.c2mo, p.epsmo, p.occmo, 2, true, nkpts, nbands,
              nions);
  EXPECT_EQ(nkpts, 0);
  EXPECT_EQ(nbands, 0);
  EXPECT_EQ(nions, 0);
  EXPECT_DOUBLE_EQ(p.epsmo(1, 1), -42.98151796);
  EXPECT_DOUBLE_EQ(p.occmo(1, 1), 1.0);
  EXPECT_DOUBLE_EQ(p.c2mo(1, 1, 1), 0.496);
  EXPECT_DOUBLE_EQ(p.c2mo(1, 1, 10), 0.496);
  EXPECT_DOUBLE_EQ(p.c2mo(1, 1, 19), 0.001);
  EXPECT_DOUBLE_EQ(p.epsmo(2, 1), -7) << "spin 2 stays empty";
}

TEST(ReadProcarSamples, PhaseOldLayoutLastBandOfFirstKpoint) {
  SKIP_WITHOUT_SAMPLES();
  InScratch scratch;
  Projections p(1, 12, 3);
  int nkpts = 0, nbands = 0, nions = 0;
  platform::ConsoleCapture cap;
  read_procar(test_support::sample("/PROCAR.phase_old_layout"), procar_unit, p.c2mo, p.epsmo, p.occmo, 1, false, nkpts, nbands,
              nions);
  EXPECT_EQ(nkpts, 60);
  EXPECT_EQ(nbands, 12);
  EXPECT_EQ(nions, 3);
  EXPECT_DOUBLE_EQ(p.epsmo(1, 12), 18.48713256);
  EXPECT_DOUBLE_EQ(p.occmo(1, 12), 0.0);
  EXPECT_DOUBLE_EQ(p.c2mo(1, 12, 2), 0.078);   // ion 1, py
  EXPECT_DOUBLE_EQ(p.c2mo(1, 12, 13), 0.084);  // ion 2, px
}

// Layouts outside the pattern: a failed read stops the run. LORBIT=11 has nions + 5 records per
// band, so the second band record read is the "tot" line of band 1; VASP 5.4.4 widened the band
// count of the counts line, so nions reads ":   ".
TEST(ReadProcarSamples, OtherLayoutsStopWithAFailedRead) {
  SKIP_WITHOUT_SAMPLES();
  struct Case {
    const char* file;
    const char* message;
  };
  for (const Case& c : {Case{"/PROCAR.Fe_bcc_spin_lorbit11", "Bad integer for item 2 in list input: '0.000'"},
                        Case{"/PROCAR.phase_spin_vasp544", "integer read of item 6, field ':   '"}}) {
    InScratch scratch;
    Projections p(2, 20, 4);
    int nkpts = 0, nbands = 0, nions = 0;
    platform::ConsoleCapture cap;
    EXPECT_STOP(read_procar(test_support::sample(c.file), procar_unit, p.c2mo, p.epsmo, p.occmo, 1, true, nkpts,
                            nbands, nions),
                2, c.message);
  }
}

}  // namespace
