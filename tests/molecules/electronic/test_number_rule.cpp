// One rule for every electronic-structure reader: a text that is no plain decimal number ("nan",
// "inf", a value beyond the range of a double) at the place of a number stops the run, and the
// message has one shape: the reader, the unit, the file, the line, what was expected and the text.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/array.hpp"
#include "platform/text.hpp"
#include "platform/units.hpp"
#include "support/process.hpp"
#include "support/stops.hpp"
#include "toolbox/molecules/electronic/basisset.hpp"
#include "toolbox/molecules/electronic/eigenval.hpp"
#include "toolbox/molecules/electronic/mosvasp.hpp"
#include "toolbox/molecules/electronic/procar.hpp"
#include "toolbox/molecules/electronic/proout.hpp"

namespace {

using platform::Array;
using namespace toolbox_molecules;

constexpr int reader_unit = 48;

struct InScratch : test_support::InScratchDir {
  InScratch() : InScratchDir({reader_unit, 7, 8}) {}
};

// A reader, a file for it with `@` where one number stands, and where and what that number is.
struct ReaderCase {
  const char* reader;  // the reader's name in its messages
  const char* file;
  std::string text;
  int line;              // the line of `@`
  const char* expected;  // what the reader expects there
  std::function<void()> read;
};

std::string with(const std::string& text, const std::string& token) {
  std::string t = text;
  t.replace(t.find('@'), 1, token);
  return t;
}

// The line of `text` (from 1) with `@` replaced by `token`.
std::string line_of(const std::string& text, int line, const std::string& token) {
  std::size_t at = 0;
  for (int k = 1; k < line; ++k) at = text.find('\n', at) + 1;
  return with(text.substr(at, text.find('\n', at) - at), token);
}

std::vector<ReaderCase> reader_cases() {
  static Array<double, 3> c2mo("c2mo", 1, 1, 9), cmo("cmo", 2, 9, 1);
  static Array<double, 2> epsmo("epsmo", 2, 1), occmo("occmo", 2, 1), e("e", 2, 1);
  static Array<int> nocc("nocc", 2);
  static Array<Basisset> bset("bset", 1);
  static int nkpts, nbands, nions, nbs;
  static bool spinpol;
  const std::string nine = " 0.1 0.1 0.1 0.1 0.1 0.1 0.1 0.1 0.1\n";
  const std::string proout =
      "PROOUT\n# of k-points:    1         # of bands:   1         # of ions:   1\n 1 0 1\n @\n" + nine + nine +
      " augmentation\n" + nine;
  return {
      {"PROCAR", "PROCAR",
       "PROCAR lm decomposed\n# of k-points:    1         # of bands:   1         # of ions:   1\n\n"
       " k-point    1 :    0.0 0.0 0.0     weight = 1.0\n\nband   1 # energy   -1.5 # occ.  1.0\n\n"
       "ion      s     py     pz     px    dxy    dyz    dz2    dxz    dx2    tot\n"
       "  1  0.1  0.1  @  0.1  0.1  0.1  0.1  0.1  0.1  0.9\ntot  0.1  0.1  0.1  0.1  0.1  0.1  0.1  0.1  0.1  "
       "0.9\n",
       9, "an orbital value",
       [] { read_procar("PROCAR", reader_unit, c2mo, epsmo, occmo, 1, false, nkpts, nbands, nions); }},
      {"EIGENVAL", "EIGENVAL",
       "    1    1    1    1\n  0.1E+02\n  1.0E-004\n  CAR \n system\n    8    1    1\n \n  0.0  0.0  0.0  1.0\n"
       "   1   @\n",
       9, "the band energy", [] { read_eigenval(platform::fixed("EIGENVAL", 40), reader_unit, false, nbands, e); }},
      {"PROOUT", "PROOUT.1", proout, 4, "an occupation",
       [] { read_proout("PROOUT", reader_unit, 1, cmo, occmo, 0, nkpts, nbands, nions, false, 9); }},
      {"MOsVASP", "MOsVASP.dat",
       "Spin Polarized: F  Nbands:    1  Nions:    1\n**************************************** MO    1\n"
       "               -6.802849\n                2.000000\n  1  s          @       25.000000\n",
       5, "a coefficient",
       [] { rw_mosvasp(reader_unit, "R2", cmo, occmo, epsmo, nbands, nions, spinpol, nocc, 1); }},
      {"basis-set library", "library.gbs", "****\nH 0\nS 1 1.00\n  1.0  @\n****\n", 4, "the contraction coefficient",
       [] {
         platform::open_unit(reader_unit, "library.gbs", platform::FileStatus::old);
         read_basisset(bset, nbs, reader_unit, false);
       }},
  };
}

TEST(ElectronicReaders, RefuseNanInfAndOverflowNamingFileLineAndText) {
  const char* const tokens[] = {"nan", "NaN", "-nan", "inf", "+Inf", "-Infinity", "1e999", "-1.5D+999", "0x1p3"};
  for (const ReaderCase& c : reader_cases()) {
    for (const std::string token : tokens) {
      SCOPED_TRACE(std::string(c.reader) + " " + token);
      InScratch scratch;
      scratch.dir.write(c.file, with(c.text, token));
      platform::ConsoleCapture cap;
      EXPECT_STOP(c.read(), 2,
                  std::string(c.reader) + " unit 48, file '" + c.file + "', line " + std::to_string(c.line) +
                      ": expected " + c.expected + " (a number), found '" + token + "' in: '" +
                      line_of(c.text, c.line, token) + "'");
    }
  }
}

// The same files with plain numbers read, so the table holds what each reader accepts.
TEST(ElectronicReaders, TakePlainDecimalsAndUnderflowToZero) {
  for (const ReaderCase& c : reader_cases()) {
    for (const std::string token : {"0.25", "-2.5E-1", "1d-999"}) {
      SCOPED_TRACE(std::string(c.reader) + " " + token);
      InScratch scratch;
      scratch.dir.write(c.file, with(c.text, token));
      platform::ConsoleCapture cap;
      c.read();
    }
  }
}

}  // namespace
