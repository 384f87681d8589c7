// Energy, temperature and time conversions. Each function holds its own constants and evaluates
// its expression left to right as written, which fixes the last bits of the result (two values of
// the gas constant are in use: 8.314459848 J/(mol K) for K to J/mol, the product of the Avogadro
// and Boltzmann constants, 8.314459910045175, everywhere else).
#pragma once

namespace parametres_molecules {

double ckcalpm2k(double x);   // kcal/mol to K
double ck2kcalpm(double x);   // K to kcal/mol
double ck2jpm(double x);      // K to J/mol
double cjpm2k(double x);      // J/mol to K
double ch2ev(double x);       // hartree to eV (2 R h c / e)
double cev2kcalpm(double x);  // eV to kcal/mol
double cjpm2ev(double x);     // J/mol to eV
double cev2jpm(double x);     // eV to J/mol
double ckj2kcal(double x);    // kJ to kcal
double ckcal2kj(double x);    // kcal to kJ
double cj2cal(double x);      // J to cal
double ccal2j(double x);      // cal to J
double cj2kcal(double x);     // J to kcal
double ckcal2j(double x);     // kcal to J
double cps2s(double x);       // ps to s
double cs2ps(double x);       // s to ps
double cfs2s(double x);       // fs to s
double cs2fs(double x);       // s to fs

// Prints the table of conversion factors on unit 6.
void testconversions();

}  // namespace parametres_molecules
