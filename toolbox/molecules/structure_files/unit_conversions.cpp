/*
 * Converts energies, temperatures and times between units and prints a table of the factors. Each
 * function is one expression with its constants written out; the block below lists the constants
 * they use. testconversions calls every conversion with 1.0 and prints each result under a Time,
 * Energy or Temperature heading, so the table shows the factor for one unit.
 */
#include "toolbox/molecules/structure_files/unit_conversions.hpp"

#include <string>
#include <string_view>

#include "platform/io.hpp"
#include "platform/text.hpp"
#include "platform/units.hpp"

namespace parametres_molecules {

// Constants as used below:
//   Avogadro constant           6.02214085774e23 /mol
//   elementary charge           1.602176620898e-19 C
//   Planck constant             6.62607004081e-34 J s
//   speed of light              299792458 m/s
//   Rydberg constant            10973731.56850865 /m
//   Faraday constant (NA e)     96485.33290025657 C/mol
//   gas constant (NA kB)        8.314459910045175 J/(mol K), 0.008314459910045174 kJ/(mol K)
//   calorie                     4.184 J

double ckcalpm2k(double x) { return 4.184 * x / 0.008314459910045174; }
// R in kJ/(mol K) divided by 4.184 kJ per kcal: ck2kcalpm(1.0) is about 0.001987 kcal/mol.
double ck2kcalpm(double x) { return 0.008314459910045174 * x / 4.184; }
double ck2jpm(double x) { return 8.314459848 * x; }
double cjpm2k(double x) { return x / 8.314459910045175; }
// Twice the Rydberg energy R h c, taken in joules and divided by e: ch2ev(1.0) is about 27.211 eV.
double ch2ev(double x) { return (x + x) * 10973731.56850865 * 6.62607004081e-34 * 299792458 / 1.602176620898e-19; }
// N_A e turns eV per particle into J/mol (about 96485 for 1 eV), 0.001 turns that into kJ/mol and
// 4.184 into kcal/mol: cev2kcalpm(1.0) is about 23.06.
double cev2kcalpm(double x) { return 6.02214085774e23 * x * 1.602176620898e-19 * 0.001 / 4.184; }
// The Faraday constant is N_A e, so this undoes cev2jpm's product.
double cjpm2ev(double x) { return x / 96485.33290025657; }
double cev2jpm(double x) { return 6.02214085774e23 * x * 1.602176620898e-19; }
double ckj2kcal(double x) { return x / 4.184; }
double ckcal2kj(double x) { return 4.184 * x; }
double cj2cal(double x) { return x / 4.184; }
double ccal2j(double x) { return 4.184 * x; }
double cj2kcal(double x) { return x / 4184; }
double ckcal2j(double x) { return 4.184 * x * 1000; }
double cps2s(double x) { return 1e-12 * x; }
double cs2ps(double x) { return 1e12 * x; }
double cfs2s(double x) { return 1e-15 * x; }
double cs2fs(double x) { return 1e15 * x; }

void testconversions() {
  const int out = platform::stdout_unit;
  const std::string equals(66, '=');
  const std::string dashes(66, '-');
  // The label goes in a field of 28 characters so that the values line up in one column.
  auto factor = [&](std::string_view label, double value) {
    platform::write_free(out, platform::fixed(label, 28), value);
  };

  platform::write_free(out, equals);
  platform::write_free(out, "      Printing conversion factors of variables_molecules");
  platform::write_free(out, equals);
  platform::write_free(out);

  platform::write_free(out, "Time");
  platform::write_free(out, dashes);
  factor("s > fs", cs2fs(1.0));
  factor("s > ps", cs2ps(1.0));
  factor("fs > s", cfs2s(1.0));
  factor("ps > s", cps2s(1.0));

  platform::write_free(out);
  platform::write_free(out, "Energy");
  platform::write_free(out, dashes);
  factor("kcal to J", ckcal2j(1.0));
  factor("J to kcal", cj2kcal(1.0));
  factor("cal > J", ccal2j(1.0));
  factor("J > cal", cj2cal(1.0));
  factor("eV > J/mol", cev2jpm(1.0));
  factor("J/mol > eV", cjpm2ev(1.0));
  factor("eV > kcal/mol", cev2kcalpm(1.0));
  factor("hartree > eV", ch2ev(1.0));

  platform::write_free(out);
  platform::write_free(out, "Temperature");
  platform::write_free(out, dashes);
  factor("K > J/mol", ck2jpm(1.0));
  factor("J/mol > K", cjpm2k(1.0));
  factor("K > kcal/mol", ck2kcalpm(1.0));
  factor("kcal/mol > K", ckcalpm2k(1.0));
  platform::write_free(out, equals);
}

}  // namespace parametres_molecules
