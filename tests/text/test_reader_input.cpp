// Every reader of the toolbox, and the tool, on input as users have it. Files written on Windows
// (CR LF line ends) or beginning with a UTF-8 byte-order mark give what the same file with LF line
// ends gives, values, texts and console report alike; a number that is not finite and an empty
// file stop every reader in one shape of message, naming the file, the line and the text.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <regex>
#include <stdexcept>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/array.hpp"
#include "platform/io.hpp"
#include "platform/text.hpp"
#include "platform/units.hpp"
#include "platform/stop.hpp"
#include "support/process.hpp"
#include "toolbox/molecules/analysis/mol_v2000.hpp"
#include "toolbox/molecules/electronic/basisset.hpp"
#include "toolbox/molecules/electronic/eigenval.hpp"
#include "toolbox/molecules/electronic/mosvasp.hpp"
#include "toolbox/molecules/electronic/procar.hpp"
#include "toolbox/molecules/electronic/proout.hpp"
#include "toolbox/molecules/structure_files/poscar.hpp"
#include "toolbox/molecules/structure_files/poscar_header.hpp"
#include "toolbox/molecules/structure_files/poscar_general.hpp"
#include "toolbox/molecules/structure_files/xyz.hpp"
#include "toolbox/text/records.hpp"

namespace {

using platform::Array;
using platform::FileStatus;
namespace fs = std::filesystem;

// Unit number that every reader here opens or is handed. Each scratch folder is also given units 7
// and 8, which read_proout_values closes after its reader.
constexpr int unit = 47;

// What a reader gave, as text: numbers with all their digits, texts quoted with their control
// characters shown.
class Values {
 public:
  // %.17g prints enough digits to tell any two doubles apart, so a value shifted by even one unit
  // in the last place by a CR or a byte-order mark makes the texts differ. The trailing blank
  // separates one value from the next.
  Values& operator<<(double v) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.17g ", v);
    text_ += buf;
    return *this;
  }
  Values& operator<<(int v) {
    text_ += std::to_string(v) + " ";
    return *this;
  }
  // A logical is written T or F, as in the selective-dynamics columns.
  Values& operator<<(bool v) {
    text_ += v ? "T " : "F ";
    return *this;
  }
  // Texts are quoted so that trailing blanks count. A CR is written as \r, which lets the line-end
  // test search the baseline for it. Any byte from 0x80 up is written as \xNN, so a byte-order
  // mark carried into a title or symbol shows in the text.
  Values& operator<<(std::string_view s) {
    text_ += '"';
    for (const char c : s) {
      if (c == '\r')
        text_ += "\\r";
      else if (static_cast<unsigned char>(c) >= 0x80)
        text_ += hex(static_cast<unsigned char>(c));
      else
        text_ += c;
    }
    text_ += "\" ";
    return *this;
  }
  // This overload is needed because a string literal would otherwise go to the bool overload. The
  // pointer-to-bool conversion is a standard conversion and outranks the user-defined conversion
  // to string_view.
  Values& operator<<(const char* s) { return *this << std::string_view(s); }
  // Elements are written in the array's iteration order, and each array ends its own line. Two
  // arrays with the same values but a different shape can therefore still differ in the text.
  template <class T, int R>
  Values& operator<<(const Array<T, R>& a) {
    for (const auto& e : a) *this << e;
    text_ += "\n";
    return *this;
  }
  const std::string& text() const { return text_; }

 private:
  // One byte becomes four characters, for example 239 gives \xEF.
  static std::string hex(unsigned char c) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "\\x%02X", c);
    return buf;
  }
  std::string text_;
};

// The next record of the unit, read into 80 columns.
std::string record80(int u) {
  // The line is preset to 80 blanks and read with an a80 edit descriptor. Whatever the record
  // holds, CR included, lands in those columns and shows through Values.
  std::string line(80, ' ');
  platform::read_fmt(u, "(a80)", line);
  return line;
}

// --- the files, with LF line ends, and what each reader gives for them -----------------------

using Files = std::vector<std::pair<std::string, std::string>>;

const std::string poscar =
    "Water in a box\n"
    "  1.0\n"
    "    15.0  0.0  0.0\n"
    "     0.0 14.0  0.0\n"
    "     0.0  0.0 13.0\n"
    "   O    H\n"
    "     1     2\n"
    "Selective Dynamics\n"
    "Direct\n"
    "  0.000000  0.000000  0.000000 T T T\n"
    "  0.074983  0.903122  0.000000 T T F\n"
    "  0.074983  0.096878  0.000000 F F F\n";

// The file is read twice, once by read_poscar and once, after a rewind, by the header reader.
// Console messages are appended so that a variant producing a different warning also fails the
// comparison.
std::string read_poscar_values(const fs::path&) {
  platform::open_unit(unit, "POSCAR", FileStatus::old);
  double a = 0, b = 0, c = 0;
  std::string title(80, ' ');
  int nat = 0, direct = 0;
  Array<std::string> symbat("symbat", 10);
  symbat.fill("    ");
  Array<double> x("x", 10), y("y", 10), z("z", 10);
  // The capture must exist before the reader runs, so that everything the reader prints is
  // collected until the return.
  platform::ConsoleCapture console;
  toolbox_molecules::read_poscar(unit, a, b, c, title, nat, symbat, x, y, z, direct);
  Values v;
  v << a << b << c << title << nat << direct << symbat << x << y << z;
  // The header lines as the tool copies them.
  platform::rewind_unit(unit);
  toolbox_abc::LineReader in(unit, "POSCAR");
  const toolbox_molecules::PoscarHeader header =
      toolbox_molecules::read_poscar_header(in, 6, {.species = 10, .atoms = 10, .holder = "the test"});
  // The count of header lines is printed as well as the lines themselves, so an extra or missing
  // line is caught, not only a changed one.
  v << static_cast<int>(header.lines.size());
  for (const std::string& line : header.lines) v << line;
  platform::close_unit(unit);
  return v.text() + console.text();
}

std::string read_poscargen_values(const fs::path&) {
  platform::open_unit(unit, "POSCAR", FileStatus::old);
  double scale = 0;
  Array<double> a1("a1", 3), a2("a2", 3), a3("a3", 3);
  std::string title(80, ' ');
  int nat = 0, seldyn = 0, direct = 0, nsp = 0;
  // These arrays are passed without sizes and are printed afterwards exactly as the reader left
  // them.
  Array<std::string> symbat("symbat"), optseldyn("optseldyn");
  Array<double> xx("xx"), yy("yy"), zz("zz");
  Array<int> nsymbdif("nsymbdif", 10);
  Array<std::string> symbdif("symbdif", 10);
  symbdif.fill("    ");
  platform::ConsoleCapture console;
  toolbox_molecules::read_poscargen(6, unit, scale, a1, a2, a3, title, nat, symbat, xx, yy, zz, seldyn, optseldyn,
                                    direct, nsp, nsymbdif, symbdif);
  platform::close_unit(unit);
  Values v;
  v << scale << a1 << a2 << a3 << title << nat << symbat << xx << yy << zz << seldyn << optseldyn << direct << nsp
    << nsymbdif << symbdif;
  return v.text() + console.text();
}

// Two frames of three atoms. readxyz takes the first frame and readxyza takes the second from the
// same unit.
const std::string xyz =
    "3\n"
    "water, frame 1\n"
    "O   0.000000  0.000000  0.117300\n"
    "H   0.000000  0.757200 -0.469200\n"
    "H   0.000000 -0.757200 -0.469200\n"
    "3\n"
    "water, frame 2\n"
    "O   0.000000  0.000000  0.127300\n"
    "H   0.000000  0.767200 -0.469200\n"
    "H   0.000000 -0.767200 -0.469200\n";

std::string read_xyz_values(const fs::path&) {
  platform::open_unit(unit, "water.xyz", FileStatus::old);
  Values v;
  int nat = 0;
  std::string title(40, ' ');
  Array<std::string> s("s", 5);
  s.fill("    ");
  Array<double> x("x", 5), y("y", 5), z("z", 5);
  toolbox_molecules::readxyz(unit, nat, title, s, x, y, z);
  v << nat << title << s << x << y << z;
  std::string txyz(80, ' ');
  Array<std::string> sa("sa");
  Array<double> xa("xa"), ya("ya"), za("za");
  // This is called on the still-open unit without a rewind, so it reads from wherever readxyz
  // stopped. Swapping the two calls would change which frame each one sees.
  toolbox_molecules::readxyza(unit, nat, txyz, sa, xa, ya, za);
  v << nat << txyz << sa << xa << ya << za;
  platform::close_unit(unit);
  return v.text();
}

const std::string mol =
    "hydroxide\n"
    " OpenBabel05111306193D\n"
    "\n"
    "  2  1  0  0  0  0  0  0  0  0999 V2000\n"
    "    0.0000    0.0000    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0\n"
    "    0.9700    0.0000    0.0000 H   0  0  0  0  0  0  0  0  0  0  0  0\n"
    "  1  2  1  0  0  0  0\n"
    "M  CHG  1   1  -1\n"
    "M  END\n";

std::string read_mol_values(const fs::path&) {
  platform::open_unit(unit, "hydroxide.mol", FileStatus::old);
  int nat = 0, nbonds = 0;
  std::string title(80, ' ');
  Array<std::string> sloc("sloc");
  Array<double> x("x"), y("y"), z("z");
  Array<int> charge("chargeat");
  Array<int, 2> bonds("tbondsloc");
  Array<bool, 2> bound("bound");
  toolbox_molecules::read_mol_v2000(unit, nat, title, sloc, x, y, z, charge, nbonds, bonds, bound);
  platform::close_unit(unit);
  Values v;
  v << nat << nbonds << title << sloc << x << y << z << charge << bonds << bound;
  return v.text();
}

const std::string basis_library =
    "****\n"
    "Fe 0 26\n"
    "s 2 1.00\n"
    "   3.4252509   0.1543290\n"
    "   0.6239137   0.5353281\n"
    "Sp 3 1.00\n"
    "   5.0331513  -0.0999672   0.1559163\n"
    "   1.1695961   0.3995128   0.6076837\n"
    "   0.3803890   0.7001155   0.3919574\n"
    "****\n"
    "H 1 2\n"
    "D 1\n"
    "   0.8000000   1.0000000\n"
    "****\n";

// bset holds three entries. nbs is set by the reader, and only entries 1 to nbs are printed, using
// one-based indexing.
std::string read_basis_values(const fs::path&) {
  platform::open_unit(unit, "library.gbs", FileStatus::old);
  Array<toolbox_molecules::Basisset> bset("bset", 3);
  int nbs = 0;
  platform::ConsoleCapture console;
  toolbox_molecules::read_basisset(bset, nbs, unit, true);
  platform::close_unit(unit);
  Values v;
  v << nbs;
  for (int k = 1; k <= nbs; ++k) {
    const auto& b = bset(k);
    v << b.symbg << b.exg << b.coefg << b.ncong << b.ntypg << b.iword2g << b.iword3g << b.nshellg << b.nprimg
      << b.nbfg;
  }
  return v.text() + console.text();
}

const std::string procar =
    "PROCAR lm decomposed\n"
    "# of k-points:    1         # of bands:   2         # of ions:   2\n"
    "\n"
    " k-point    1 :    0.12500000 0.12500000 0.12500000     weight = 1.00000000\n"
    "\n"
    "band   1 # energy   -1.87962713 # occ.  1.00000000\n"
    " \n"
    "ion      s     py     pz     px    dxy    dyz    dz2    dxz    dx2    tot\n"
    "  1  0.317  0.010  0.010  0.010  0.001  0.001  0.000  0.001  0.000  0.351\n"
    "  2  0.318  0.011  0.012  0.013  0.002  0.003  0.004  0.005  0.006  0.374\n"
    "tot  0.635  0.021  0.022  0.023  0.003  0.004  0.004  0.006  0.006  0.725\n"
    " \n"
    "band   2 # energy    1.01931650 # occ.  0.50000000\n"
    " \n"
    "ion      s     py     pz     px    dxy    dyz    dz2    dxz    dx2    tot\n"
    "  1  0.000  0.003  0.000  0.006  0.000  0.002  0.027  0.001  0.408  0.448\n"
    "  2  0.100  0.203  0.300  0.406  0.500  0.602  0.727  0.801  0.908  4.547\n"
    "tot  0.100  0.206  0.300  0.412  0.500  0.604  0.754  0.802  1.316  4.995\n"
    " \n";

// The reader is given the file name and the unit itself, so no open_unit call appears here. c2mo
// is shaped 1 by 2 by 18.
std::string read_procar_values(const fs::path&) {
  Array<double, 3> c2mo("c2mo", 1, 2, 18);
  Array<double, 2> epsmo("epsmo", 1, 2), occmo("occmo", 1, 2);
  int nkpts = 0, nbands = 0, nions = 0;
  platform::ConsoleCapture console;
  toolbox_molecules::read_procar("PROCAR", unit, c2mo, epsmo, occmo, 1, false, nkpts, nbands, nions);
  Values v;
  v << nkpts << nbands << nions << c2mo << epsmo << occmo;
  return v.text() + console.text();
}

// A header, one k-point and two bands. The blank record and " after the bands" follow, so that the
// position the reader leaves can be checked.
const std::string eigenval =
    "    1    1    1    2\n"
    "  0.1482975E+02  0.2757716E-09  0.2757716E-09  0.2757716E-09  0.5000000E-15\n"
    "  1.000000000000000E-004\n"
    "  CAR \n"
    " unknown system                          \n"
    "   10    1    2\n"
    " \n"
    "  0.0  0.0  0.0  1.0\n"
    "   1   27.2113957  -54.4227914\n"
    "   2    0.0         13.60569785\n"
    " \n"
    " after the bands\n";

std::string read_eigenval_values(const fs::path&) {
  Array<double, 2> e("e", 2, 2);
  int nbands = 0;
  platform::ConsoleCapture console;
  toolbox_molecules::read_eigenval(platform::fixed("EIGENVAL", 40), unit, true, nbands, e);
  Values v;
  // Since C++17 the operands of a chained << are evaluated left to right, so the first record80
  // reads the record right after the bands and the second reads the one after it.
  v << nbands << e << record80(unit) << record80(unit);
  platform::close_unit(unit);
  return v.text() + console.text();
}

// A PROOUT of one k-point, one ion and two bands, nine orbital slots: counts, types,
// occupations, per band two records of real and imaginary parts, a skipped record, then per band
// one record of augmentation values.
std::string proout_text() {
  // Header records: the counts, a line of three integers, and the two band occupations.
  std::string t =
      "PROOUT\n"
      "# of k-points:    1         # of bands:   2         # of ions:   1\n"
      " 1 99 1\n"
      " 0.5000000 0.2500000\n";
  auto values = [&](double first, int count) {
    for (int k = 0; k < count; ++k) {
      char buf[20];
      std::snprintf(buf, sizeof buf, " %.7f", first + 0.0101 * k);
      t += buf;
    }
    t += "\n";
  };
  // For each band, the real parts come first (starting at 0.1 or 0.2) and the imaginary parts
  // follow (starting at 0.19 or 0.29). This is the order the comment above describes.
  for (int b = 1; b <= 2; ++b) {
    values(0.1 * b, 9);
    values(0.1 * b + 0.09, 9);
  }
  t += " augmentation part\n";
  // These records come after the skipped record; band b's augmentation values start at 0.001 * b.
  for (int b = 1; b <= 2; ++b) values(0.001 * b, 9);
  return t;
}

std::string read_proout_values(const fs::path& dir) {
  Array<double, 3> cmo("cmo", 1, 9, 2);
  Array<double, 2> occmo("occmo", 1, 2);
  int nkpts = 0, nbands = 0, nions = 0;
  platform::ConsoleCapture console;
  toolbox_molecules::read_proout("PROOUT", unit, 1, cmo, occmo, 0, nkpts, nbands, nions, false, 9);
  // Units 7 and 8 are closed before MOs.tmp and aMOs.tmp are read back, because both files are
  // compared as part of the result.
  platform::close_unit(7);
  platform::close_unit(8);
  Values v;
  v << nkpts << nbands << nions << cmo << occmo << test_support::read_file(dir / "MOs.tmp")
    << test_support::read_file(dir / "aMOs.tmp");
  return v.text() + console.text();
}

// MOsVASP.dat as the toolbox writes it: two MOs of one ion, nine slots, spin polarised.
std::string mosvasp_text() {
  // Values are chosen so each element is distinct. epsmo(s, mo) = -0.1 * mo + 0.01 * s, for
  // example -0.08 for spin 2, MO 1. cmo(s, c, mo) = 0.0123 * c * s / mo, for example 0.1107 for c
  // 9, spin 2, MO 2.
  Array<double, 3> cmo("cmo", 2, 9, 2);
  Array<double, 2> occmo("occmo", 2, 2), epsmo("epsmo", 2, 2);
  Array<int> nocc("nocc", 2);
  for (int s = 1; s <= 2; ++s)
    for (int mo = 1; mo <= 2; ++mo) {
      epsmo(s, mo) = -0.1 * mo + 0.01 * s;
      occmo(s, mo) = mo == 1 ? 1.0 : 0.0;
      for (int c = 1; c <= 9; ++c) cmo(s, c, mo) = 0.0123 * c * s / mo;
    }
  int nbands = 2, nions = 1;
  bool spinpol = true;
  // The file is written in a scratch folder of its own and returned as text. read_variant then
  // writes it again in each variant. Because the Reader's files function calls this, the file is
  // regenerated on every read.
  test_support::InScratchDir scratch({unit});
  toolbox_molecules::rw_mosvasp(unit, "WW", cmo, occmo, epsmo, nbands, nions, spinpol, nocc, 9);
  return scratch.dir.read("MOsVASP.dat");
}

std::string read_mosvasp_values(const fs::path&) {
  Array<double, 3> cmo("cmo", 2, 9, 2);
  Array<double, 2> occmo("occmo", 2, 2), epsmo("epsmo", 2, 2);
  Array<int> nocc("nocc", 2);
  int nbands = 0, nions = 0;
  // spinpol starts false, so a true in the output can only have come from the file.
  bool spinpol = false;
  toolbox_molecules::rw_mosvasp(unit, "R2", cmo, occmo, epsmo, nbands, nions, spinpol, nocc, 9);
  Values v;
  v << nbands << nions << spinpol << cmo << occmo << epsmo << nocc;
  return v.text();
}

// The label is indented. The record after it is what record80 returns once identification has
// stopped.
const std::string labelled =
    "  LABEL here\n"
    "value 5\n";

std::string read_identification_values(const fs::path&) {
  platform::open_unit(unit, "labelled.txt", FileStatus::old);
  int found = 0;
  toolbox_abc::identification(3, platform::fixed("LABEL", 80), found, unit, 1);
  Values v;
  // The record read after identification shows where it left the unit.
  v << found << record80(unit);
  platform::close_unit(unit);
  return v.text();
}

// The tool on a structure and a selection, with a blank line among the selection's records.
const std::string contcar =
    "four atoms\n"
    "   1.0000000000000000\n"
    "    10.0000000000000000    0.0000000000000000    0.0000000000000000\n"
    "     0.0000000000000000   10.0000000000000000    0.0000000000000000\n"
    "     0.0000000000000000    0.0000000000000000   10.0000000000000000\n"
    "   Cu   H\n"
    "     2     2\n"
    "Selective dynamics\n"
    "Direct\n"
    "  0.2  0.5  0.5  F F F\n"
    "  0.8  0.5  0.5  F F F\n"
    "  0.5  0.5  0.5  T T T\n"
    "  0.5  0.5  0.7  T T T\n";
const std::string selectcar = "3 1.0\n\n1 0.5\n";

// The tool runs in the scratch folder with no arguments. Its status, both output streams and the
// CONTCARv it writes all join the compared text, so a line-end difference in any of them shows.
std::string run_hessianpick(const fs::path& dir) {
  const auto result = test_support::run_process(HESSIANPICK_EXE, {}, dir);
  EXPECT_EQ(result.status, 0) << result.out << result.err;
  Values v;
  v << result.status << result.out << result.err << test_support::read_file(dir / "CONTCARv");
  return v.text();
}

// name is both the trace label and the key for reader_named. files is called afresh for each run.
// read receives the scratch folder that holds those files.
struct Reader {
  const char* name;
  std::function<Files()> files;  // with LF line ends
  std::string (*read)(const fs::path& dir);
};

// The function-local static is built once on first call and shared by every test. Names must match
// the reader fields of number_sites exactly.
const std::vector<Reader>& readers() {
  static const std::vector<Reader> table = {
      {"read_poscar",
       [] {
         return Files{{"POSCAR", poscar}};
       },
       read_poscar_values},
      {"read_poscargen",
       [] {
         return Files{{"POSCAR", poscar}};
       },
       read_poscargen_values},
      {"readxyz and readxyza",
       [] {
         return Files{{"water.xyz", xyz}};
       },
       read_xyz_values},
      {"read_mol_v2000",
       [] {
         return Files{{"hydroxide.mol", mol}};
       },
       read_mol_values},
      {"read_basisset",
       [] {
         return Files{{"library.gbs", basis_library}};
       },
       read_basis_values},
      {"read_procar",
       [] {
         return Files{{"PROCAR", procar}};
       },
       read_procar_values},
      {"read_eigenval",
       [] {
         return Files{{"EIGENVAL", eigenval}};
       },
       read_eigenval_values},
      {"read_proout",
       [] {
         return Files{{"PROOUT.1", proout_text()}};
       },
       read_proout_values},
      {"rw_mosvasp",
       [] {
         return Files{{"MOsVASP.dat", mosvasp_text()}};
       },
       read_mosvasp_values},
      {"identification",
       [] {
         return Files{{"labelled.txt", labelled}};
       },
       read_identification_values},
      {"Hessianpick",
       [] {
         return Files{{"CONTCAR", contcar}, {"SELECTCAR", selectcar}};
       },
       run_hessianpick},
  };
  return table;
}

// A CR goes before each LF, for example "a\nb\n" becomes "a\r\nb\r\n". A CR already present would
// be kept as it stands.
std::string with_crlf(const std::string& text) {
  std::string out;
  for (const char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

const std::string bom = "\xEF\xBB\xBF";

struct Variant {
  const char* name;
  std::string (*apply)(const std::string&);
};
// The first entry must stay the plain LF case, because the line-end test takes variants[0] as the
// expected result.
const Variant variants[] = {
    {"LF", [](const std::string& t) { return t; }},
    {"CR LF", [](const std::string& t) { return with_crlf(t); }},
    {"BOM", [](const std::string& t) { return bom + t; }},
    {"BOM and CR LF", [](const std::string& t) { return bom + with_crlf(t); }},
};

// What the reader gives for its files in the variant, in a scratch folder of its own; a stop is
// what it gives too.
std::string read_variant(const Reader& reader, const Variant& variant) {
  // A fresh scratch folder per call keeps files that a reader writes, such as MOs.tmp or CONTCARv,
  // from carrying over to the next variant. A stop becomes text, so it fails the comparison
  // instead of ending the loop.
  const Files files = reader.files();
  test_support::InScratchDir scratch({unit, 7, 8});
  for (const auto& [name, text] : files) scratch.dir.write(name, variant.apply(text));
  try {
    return reader.read(scratch.dir.path());
  } catch (const platform::RunStop& stop) {
    return "stop: " + stop.message();
  }
}

TEST(LineEnds, EveryReaderGivesTheSameValuesForWindowsLineEndsAndAByteOrderMark) {
  for (const Reader& reader : readers()) {
    SCOPED_TRACE(reader.name);
    // The baseline must be non-empty, must not be a stop and must hold no CR. Otherwise every
    // variant could match a broken baseline.
    const std::string expected = read_variant(reader, variants[0]);
    ASSERT_FALSE(expected.empty());
    EXPECT_FALSE(expected.starts_with("stop: ")) << expected;
    EXPECT_EQ(expected.find("\\r"), std::string::npos) << expected;
    // The LF variant is run again here, which also checks that a repeat run gives the same text.
    for (const Variant& variant : variants) {
      SCOPED_TRACE(variant.name);
      EXPECT_EQ(read_variant(reader, variant), expected);
    }
  }
}

// --- numbers that are not finite, and empty files: one rule and one message shape -----------

// The text with word `word` (from 1) of line `line` (from 1) replaced by `text`, right-aligned in
// the word's columns where it fits, so that readers of fixed columns find it in its place.
std::string replace_word(const std::string& text, int line, int word, std::string_view by) {
  // The line start is found by skipping line-1 newlines, and words are split on blanks only. The
  // line and the word must exist, and the word must end in a blank or a newline.
  std::size_t start = 0;
  for (int l = 1; l < line; ++l) start = text.find('\n', start) + 1;
  std::size_t p = start;
  for (int w = 1;; ++w) {
    while (text[p] == ' ') ++p;
    const std::size_t q = text.find_first_of(" \n", p);
    if (w == word) {
      std::string put(by);
      // A shorter replacement is padded on the left to the word's width. For example, replacing
      // 0.903122 (8 columns) with nan gives five blanks then nan. A longer one, such as -Infinity,
      // widens the line instead.
      if (put.size() < q - p) put.insert(0, q - p - put.size(), ' ');
      return text.substr(0, p) + put + text.substr(q);
    }
    p = q;
  }
}

// Where each reader's files hold a number: the file, the line and the word.
struct NumberSite {
  const char* reader;
  const char* file;
  int line;
  int word;
};
const NumberSite number_sites[] = {
    {"read_poscar", "POSCAR", 11, 2},
    {"read_poscar", "POSCAR", 4, 2},
    {"read_poscargen", "POSCAR", 11, 2},
    {"read_poscargen", "POSCAR", 2, 1},
    {"readxyz and readxyza", "water.xyz", 4, 3},
    {"read_mol_v2000", "hydroxide.mol", 6, 1},
    {"read_basisset", "library.gbs", 4, 1},
    {"read_procar", "PROCAR", 9, 3},
    {"read_procar", "PROCAR", 6, 5},
    {"read_eigenval", "EIGENVAL", 9, 2},
    {"read_proout", "PROOUT.1", 5, 2},
    {"rw_mosvasp", "MOsVASP.dat", 4, 1},
};

// This is a linear search. An unknown name throws logic_error, which makes the test fail.
const Reader& reader_named(std::string_view name) {
  for (const Reader& r : readers())
    if (r.name == name) return r;
  throw std::logic_error("no reader " + std::string(name));
}

// What the reader gives once its file `file` is changed by `change`: a stop's message, or "".
std::string stop_of(const Reader& reader, const std::string& file,
                    const std::function<std::string(const std::string&)>& change) {
  // Only the named file is changed; the reader's other files are written unchanged. A return of ""
  // means the reader finished without a stop, which then fails the caller's checks.
  test_support::InScratchDir scratch({unit, 7, 8});
  for (const auto& [name, text] : reader.files()) scratch.dir.write(name, name == file ? change(text) : text);
  try {
    reader.read(scratch.dir.path());
  } catch (const platform::RunStop& stop) {
    return stop.message();
  }
  return "";
}

// These cover lower and mixed case, signs, a spelled-out infinity, and exponents too large for a
// double, in both e and d form.
const char* const not_finite[] = {"nan", "NaN", "-nan", "inf", "-Infinity", "1e999", "-1d999"};

// Every reader refuses a number that is not finite, naming itself, the unit, the file, the line
// and the text: "<reader> unit U, file 'F', line L: <what was expected>...'<text>'".
TEST(ReaderRules, ANumberThatIsNotFiniteStopsNamingTheFileTheLineAndTheText) {
  for (const NumberSite& site : number_sites) {
    for (const char* bad : not_finite) {
      SCOPED_TRACE(std::string(site.reader) + ", line " + std::to_string(site.line) + ": " + bad);
      const std::string message = stop_of(reader_named(site.reader), site.file, [&](const std::string& t) {
        return replace_word(t, site.line, site.word, bad);
      });
      // The message must start with the reader name, then the unit, then the file name (possibly
      // after a path), then the line, then a quoted text containing the bad word. Any + or . in
      // the bad word is escaped so that it matches literally.
      const std::regex shape("[A-Za-z0-9 .-]+ unit [0-9]+, file '[^']*" + std::string(site.file) + "', line " +
                             std::to_string(site.line) + ": .*'[^']*" +
                             std::regex_replace(bad, std::regex("[+.]"), "\\$&") + ".*'.*");
      EXPECT_TRUE(std::regex_match(message, shape)) << message;
    }
  }
}

// The tool gives the same verdict on its structure and on its selection file, with status 2.
TEST(ReaderRules, TheToolRefusesANumberThatIsNotFinite) {
  const Reader& tool = reader_named("Hessianpick");
  // In CONTCAR the first coordinate of the first Cu atom is replaced. In SELECTCAR the second word
  // of the record after the blank line is replaced.
  const std::pair<std::string, std::string> sites[] = {{"CONTCAR", "line 10"}, {"SELECTCAR", "line 3"}};
  for (const auto& [file, line] : sites) {
    for (const char* bad : not_finite) {
      SCOPED_TRACE(file + ": " + bad);
      // Here the tool is run directly rather than through run_hessianpick, whose check expects
      // status 0.
      test_support::ScratchDir dir;
      for (const auto& [name, text] : tool.files())
        dir.write(name, name != file        ? text
                        : file == "CONTCAR" ? replace_word(text, 10, 1, bad)
                                            : replace_word(text, 3, 2, bad));
      const auto result = test_support::run_process(HESSIANPICK_EXE, {}, dir.path());
      EXPECT_EQ(result.status, 2);
      EXPECT_NE(result.err.find("file '" + file + "', " + line + ": "), std::string::npos) << result.err;
      EXPECT_NE(result.err.find(bad), std::string::npos) << result.err;
      // A refused input must leave no output file behind.
      EXPECT_FALSE(std::filesystem::exists(dir.path() / "CONTCARv"));
    }
  }
}

// An empty file stops every reader of a structure or an output file, saying that it is empty and
// naming it.
TEST(ReaderRules, AnEmptyFileIsSaidToBeEmpty) {
  // read_basisset, identification and the tool are left out of this list. Each reader listed gets
  // an empty file, while its other files stay as given.
  const std::pair<const char*, const char*> files[] = {
      {"read_poscar", "POSCAR"},           {"read_poscargen", "POSCAR"},  {"readxyz and readxyza", "water.xyz"},
      {"read_mol_v2000", "hydroxide.mol"}, {"read_procar", "PROCAR"},     {"read_eigenval", "EIGENVAL"},
      {"read_proout", "PROOUT.1"},         {"rw_mosvasp", "MOsVASP.dat"},
  };
  for (const auto& [reader, file] : files) {
    SCOPED_TRACE(reader);
    const std::string message = stop_of(reader_named(reader), file, [](const std::string&) { return ""; });
    EXPECT_NE(message.find(std::string("file '") + file + "'"), std::string::npos) << message;
    EXPECT_NE(message.find("empty"), std::string::npos) << message;
  }
}

}  // namespace
