/*
 * Checks the molecule unit conversions of parametres_molecules in three ways. Each factor function
 * is compared bit for bit against a fixed double. Two gas-constant conversions are shown not to
 * undo each other. The table printed by testconversions is captured from the console and compared
 * as one string.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/units.hpp"
#include "toolbox/molecules/structure_files/unit_conversions.hpp"

namespace {

using namespace parametres_molecules;

// Every value compared bit for bit: the order of evaluation fixes the last bits.
TEST(Conversions, FactorsBitExact) {
  // Each row names its function for the failure message, gives an argument and expects an exact
  // double. The cjpm2k row at 8.314459910045175 gives exactly 1, so cjpm2k divides by a constant
  // other than the 8.314459848 that ck2jpm(1) returns. The ch2ev row at -2 checks that the sign
  // carries through.
  struct Case {
    const char* name;
    double (*f)(double);
    double x;
    double expected;
  };
  const Case cases[] = {
      {"ch2ev", ch2ev, 1, 27.211386020965236},
      {"cev2jpm", cev2jpm, 1, 96485.33290025657},
      {"cjpm2ev", cjpm2ev, 1, 1.0364269572804062e-05},
      {"cev2kcalpm", cev2kcalpm, 1, 23.060548016313714},
      {"ck2jpm", ck2jpm, 1, 8.314459848},
      {"cjpm2k", cjpm2k, 1, 0.12027239421671188},
      {"cjpm2k", cjpm2k, 8.314459910045175, 1},
      {"ck2kcalpm", ck2kcalpm, 1, 0.00198720361138747},
      {"ckcalpm2k", ckcalpm2k, 1, 503.21969740272255},
      {"ckj2kcal", ckj2kcal, 1, 0.2390057361376673},
      {"ckcal2kj", ckcal2kj, 1, 4.184},
      {"cj2cal", cj2cal, 1, 0.2390057361376673},
      {"ccal2j", ccal2j, 1, 4.184},
      {"cj2kcal", cj2kcal, 1, 0.0002390057361376673},
      {"cj2kcal", cj2kcal, 4184, 1},
      {"ckcal2j", ckcal2j, 1, 4184},
      {"cps2s", cps2s, 1, 1e-12},
      {"cs2ps", cs2ps, 1, 1e12},
      {"cfs2s", cfs2s, 1, 1e-15},
      {"cs2fs", cs2fs, 1, 1e15},
      {"ch2ev", ch2ev, -2, -54.42277204193047},
  };
  // The comparison is exact; the name and argument streamed after it tell which row failed.
  for (const Case& c : cases) EXPECT_EQ(c.f(c.x), c.expected) << c.name << "(" << c.x << ")";
}

// ck2jpm(1) is 8.314459848, but cjpm2k undoes 8.314459910045175, so 1 K taken to J/mol and back is
// not 1. The second check pins that the two constants differ.
TEST(Conversions, TwoGasConstantsDoNotRoundTrip) {
  EXPECT_NE(cjpm2k(ck2jpm(1.0)), 1.0);
  EXPECT_NE(ck2jpm(1.0), 8.314459910045175);
}

TEST(Conversions, TableOfFactors) {
  // The capture collects everything testconversions prints, so the whole table, headings and rules
  // included, is checked as one text.
  platform::ConsoleCapture capture;
  testconversions();
  // Free-form records: the trailing blanks after fixed-point numbers belong to the records.
  const std::string expected = R"( ==================================================================
       Printing conversion factors of variables_molecules
 ==================================================================

 Time
 ------------------------------------------------------------------
 s > fs                         1000000000000000.0     
 s > ps                         1000000000000.0000     
 fs > s                         1.0000000000000001E-015
 ps > s                         9.9999999999999998E-013

 Energy
 ------------------------------------------------------------------
 kcal to J                      4184.0000000000000     
 J to kcal                      2.3900573613766730E-004
 cal > J                        4.1840000000000002     
 J > cal                       0.23900573613766729     
 eV > J/mol                     96485.332900256573     
 J/mol > eV                     1.0364269572804062E-005
 eV > kcal/mol                  23.060548016313714     
 hartree > eV                   27.211386020965236     

 Temperature
 ------------------------------------------------------------------
 K > J/mol                      8.3144598480000003     
 J/mol > K                     0.12027239421671188     
 K > kcal/mol                   1.9872036113874701E-003
 kcal/mol > K                   503.21969740272255     
 ==================================================================
)";
  // Any change to a digit, to the exponent form (E-015 against E-005) or to the count of leading
  // or trailing blanks of a record makes this comparison fail.
  EXPECT_EQ(capture.text(), expected);
}

}  // namespace
