// The element table, one row per atomic number: symbol, molar mass, single-bond covalent radius
// and van der Waals radius.
//
// Symbols are upper case, one-letter symbols followed by a blank. Masses are tabulated in single
// precision (the table's historical form) and widened to double where they are used, so hydrogen
// is 1.0078999996185303 g/mol. Radii are whole picometres: covalent radii stop at lawrencium (0
// from rutherfordium on, except deuterium); van der Waals radii are Bondi's (1964) except those of
// hydrogen and deuterium (109 pm), and 200 pm stands for a radius the table does not give (uranium
// among them, 186 pm in Bondi's table). Rows 108 to 120 are pseudo-atoms with labels of their own, row 121 is
// deuterium; the lookup by symbol never returns them, nor bohrium.
#pragma once

#include <array>
#include <string_view>

namespace parametres_molecules {

struct ElementRow {
  std::string_view symbol;  // 2 characters
  float mass;               // g/mol
  double covalent;          // pm
  double vdw;               // pm
};

inline constexpr int element_count = 121;

// clang-format off
inline constexpr std::array<ElementRow, element_count> element_rows{{
    // sym        mass  cov  vdW       Z
    {"H ",    1.0079f,  32, 109},  //   1 hydrogen
    {"HE",    4.0026f,  46, 140},  //   2 helium
    {"LI",     6.941f, 133, 182},  //   3 lithium
    {"BE",    9.0122f, 102, 200},  //   4 beryllium
    {"B ",    10.811f,  85, 200},  //   5 boron
    {"C ",   12.0107f,  75, 170},  //   6 carbon
    {"N ",   14.0067f,  71, 155},  //   7 nitrogen
    {"O ",   15.9994f,  63, 152},  //   8 oxygen
    {"F ",   18.9984f,  64, 147},  //   9 fluorine
    {"NE",   20.1797f,  67, 154},  //  10 neon
    {"NA",   22.9897f, 155, 227},  //  11 sodium
    {"MG",    24.305f, 139, 173},  //  12 magnesium
    {"AL",   26.9815f, 126, 200},  //  13 aluminium
    {"SI",   28.0855f, 116, 210},  //  14 silicon
    {"P ",   30.9738f, 111, 180},  //  15 phosphorus
    {"S ",    32.065f, 103, 180},  //  16 sulfur
    {"CL",    35.453f,  99, 175},  //  17 chlorine
    {"AR",    39.948f,  96, 188},  //  18 argon
    {"K ",   39.0983f, 196, 275},  //  19 potassium
    {"CA",    40.078f, 171, 200},  //  20 calcium
    {"SC",   44.9559f, 148, 200},  //  21 scandium
    {"TI",    47.867f, 136, 200},  //  22 titanium
    {"V ",   50.9415f, 134, 200},  //  23 vanadium
    {"CR",   51.9961f, 122, 200},  //  24 chromium
    {"MN",    54.938f, 119, 200},  //  25 manganese
    {"FE",    55.845f, 116, 200},  //  26 iron
    {"CO",   58.9332f, 111, 200},  //  27 cobalt
    {"NI",   58.6934f, 110, 163},  //  28 nickel
    {"CU",    63.546f, 112, 140},  //  29 copper
    {"ZN",     65.39f, 118, 139},  //  30 zinc
    {"GA",    69.723f, 124, 187},  //  31 gallium
    {"GE",     72.64f, 121, 200},  //  32 germanium
    {"AS",   74.9216f, 121, 185},  //  33 arsenic
    {"SE",     78.96f, 116, 190},  //  34 selenium
    {"BR",    79.904f, 114, 185},  //  35 bromine
    {"KR",      83.8f, 117, 202},  //  36 krypton
    {"RB",   85.4678f, 210, 200},  //  37 rubidium
    {"SR",     87.62f, 185, 200},  //  38 strontium
    {"Y ",   88.9059f, 163, 200},  //  39 yttrium
    {"ZR",    91.224f, 154, 200},  //  40 zirconium
    {"NB",   92.9064f, 147, 200},  //  41 niobium
    {"MO",     95.94f, 138, 200},  //  42 molybdenum
    {"TC",      98.0f, 128, 200},  //  43 technetium
    {"RU",    101.07f, 125, 200},  //  44 ruthenium
    {"RH",  102.9055f, 125, 200},  //  45 rhodium
    {"PD",    106.42f, 120, 163},  //  46 palladium
    {"AG",  107.8682f, 128, 172},  //  47 silver
    {"CD",   112.411f, 136, 158},  //  48 cadmium
    {"IN",   114.818f, 142, 193},  //  49 indium
    {"SN",    118.71f, 140, 217},  //  50 tin
    {"SB",    121.76f, 140, 200},  //  51 antimony
    {"TE",     127.6f, 136, 206},  //  52 tellurium
    {"I ",  126.9045f, 133, 198},  //  53 iodine
    {"XE",   131.293f, 131, 216},  //  54 xenon
    {"CS",  132.9055f, 232, 200},  //  55 caesium
    {"BA",   137.327f, 196, 200},  //  56 barium
    {"LA",  138.9055f, 180, 200},  //  57 lanthanum
    {"CE",   140.116f, 163, 200},  //  58 cerium
    {"PR",  140.9077f, 176, 200},  //  59 praseodymium
    {"ND",    144.24f, 174, 200},  //  60 neodymium
    {"PM",     145.0f, 173, 200},  //  61 promethium
    {"SM",    150.36f, 172, 200},  //  62 samarium
    {"EU",   151.964f, 168, 200},  //  63 europium
    {"GD",    157.25f, 169, 200},  //  64 gadolinium
    {"TB",  158.9253f, 168, 200},  //  65 terbium
    {"DY",     162.5f, 167, 200},  //  66 dysprosium
    {"HO",  164.9303f, 166, 200},  //  67 holmium
    {"ER",   167.259f, 165, 200},  //  68 erbium
    {"TM",  168.9342f, 164, 200},  //  69 thulium
    {"YB",    173.04f, 170, 200},  //  70 ytterbium
    {"LU",   174.967f, 162, 200},  //  71 lutetium
    {"HF",    178.49f, 152, 200},  //  72 hafnium
    {"TA",  180.9479f, 146, 200},  //  73 tantalum
    {"W ",    183.84f, 137, 200},  //  74 tungsten
    {"RE",   186.207f, 131, 200},  //  75 rhenium
    {"OS",    190.23f, 129, 200},  //  76 osmium
    {"IR",   192.217f, 122, 200},  //  77 iridium
    {"PT",   195.078f, 123, 175},  //  78 platinum
    {"AU",  196.9665f, 124, 166},  //  79 gold
    {"HG",    200.59f, 133, 155},  //  80 mercury
    {"TL",  204.3833f, 144, 196},  //  81 thallium
    {"PB",     207.2f, 144, 202},  //  82 lead
    {"BI",  208.9804f, 151, 200},  //  83 bismuth
    {"PO",     209.0f, 145, 200},  //  84 polonium
    {"AT",     210.0f, 147, 200},  //  85 astatine
    {"RN",     222.0f, 142, 200},  //  86 radon
    {"FR",     223.0f, 223, 200},  //  87 francium
    {"RA",     226.0f, 201, 200},  //  88 radium
    {"AC",     227.0f, 186, 200},  //  89 actinium
    {"TH",  232.0381f, 175, 200},  //  90 thorium
    {"PA",  231.0359f, 169, 200},  //  91 protactinium
    {"U ",  238.0289f, 170, 200},  //  92 uranium
    {"NP",     237.0f, 171, 200},  //  93 neptunium
    {"PU",     244.0f, 172, 200},  //  94 plutonium
    {"AM",     243.0f, 166, 200},  //  95 americium
    {"CM",     247.0f, 166, 200},  //  96 curium
    {"BK",     247.0f, 168, 200},  //  97 berkelium
    {"CF",     251.0f, 168, 200},  //  98 californium
    {"ES",     252.0f, 165, 200},  //  99 einsteinium
    {"FM",     257.0f, 167, 200},  // 100 fermium
    {"MD",     258.0f, 173, 200},  // 101 mendelevium
    {"NO",     259.0f, 176, 200},  // 102 nobelium
    {"LR",     262.0f, 161, 200},  // 103 lawrencium
    {"RF",     261.0f,   0, 200},  // 104 rutherfordium
    {"DB",     262.0f,   0, 200},  // 105 dubnium
    {"SG",     266.0f,   0, 200},  // 106 seaborgium
    {"BH",     264.0f,   0, 200},  // 107 bohrium
    {"X ",     277.0f,   0, 200},  // 108 pseudo-atom
    {"CP",     268.0f,   0, 200},  // 109 pseudo-atom
    {"HP",       0.0f,   0, 180},  // 110 pseudo-atom
    {"OP",       0.0f,   0, 200},  // 111 pseudo-atom
    {"CQ",       0.0f,   0, 200},  // 112 pseudo-atom
    {"HQ",       0.0f,   0, 200},  // 113 pseudo-atom
    {"OQ",       0.0f,   0, 200},  // 114 pseudo-atom
    {"LC",       0.0f,   0, 200},  // 115 pseudo-atom
    {"CC",       0.0f,   0, 200},  // 116 pseudo-atom
    {"HH",       0.0f,   0, 200},  // 117 pseudo-atom
    {"NN",       0.0f,   0, 200},  // 118 pseudo-atom
    {"AA",       0.0f,   0, 200},  // 119 pseudo-atom
    {"DD",       0.0f,   0, 200},  // 120 pseudo-atom
    {"D ",    2.0136f,  32, 109},  // 121 deuterium
}};
// clang-format on

}  // namespace parametres_molecules
