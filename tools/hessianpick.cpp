#include "tools/hessianpick.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/args.hpp"
#include "platform/array.hpp"
#include "platform/io.hpp"
#include "platform/stop.hpp"
#include "platform/text.hpp"
#include "platform/units.hpp"
#include "toolbox/molecules/structure_files/poscar.hpp"
#include "toolbox/text/console.hpp"

namespace hessianpick {

namespace {

using platform::Array;
using platform::trim;
using platform::write_fmt;
using platform::write_free;

constexpr int max_atoms = 1000;
constexpr int max_records = 300;
constexpr int selection_unit = 10;
constexpr int structure_unit = 11;
constexpr int output_unit = 12;

void banner() {
  toolbox_abc::printncf(6, 99, "=");
  toolbox_abc::printcenteredf(6, 99, "Hessianpick");
  toolbox_abc::printcenteredf(6, 99, "Release 20190407");
  toolbox_abc::printncf(6, 99, "=");
}

// The value of an option: a blank or missing value, or one that looks like an option, ends the run.
std::string option_value(int i, std::string_view complaint) {
  std::string value = platform::command_argument(i);
  if (trim(value).empty() || value.front() == '-') {
    write_free(6, "EXIT!!! ", complaint);
    platform::program_stop();
  }
  return value;
}

void require_file(const std::string& name) {
  if (!platform::file_exists(trim(name))) {
    write_free(6, "EXIT !!! ", "File ", trim(name), " is not available !!");
    platform::program_stop();
  }
}

// The output is written under a temporary name beside its final one and moved there at the end,
// so that a failed run neither leaves a partial file nor destroys an earlier output.
std::string temporary_name_for(const std::string& outfile) {
  std::vector<char> pattern(outfile.begin(), outfile.end());
  const char suffix[] = ".tmpXXXXXX";
  pattern.insert(pattern.end(), suffix, suffix + sizeof suffix);
  const int fd = mkstemp(pattern.data());
  if (fd < 0)
    platform::runtime_stop("Cannot create a temporary file beside '" + outfile + "': " + std::strerror(errno));
  // mkstemp makes the file private; give it the permissions an ordinary new file would have.
  const mode_t mask = umask(0);
  umask(mask);
  fchmod(fd, 0666 & ~mask);
  close(fd);
  return pattern.data();
}

// The cell as VASP applies it: the lattice vectors (rows) multiplied by the scale factor of line 2.
// A positive scale multiplies the vectors, a negative one is the volume of the cell, and three
// values scale the x, y and z components. Cartesian coordinates are scaled the same way.
struct Lattice {
  double vectors[3][3] = {};  // vectors[i] is a(i + 1), scaled
  double inverse[3][3] = {};  // fractional = cartesian . inverse
  double cartesian_scale[3] = {1, 1, 1};
  double reach[3] = {};  // |column i of inverse|: a distance d changes fraction i by at most d * reach[i]
  bool along_axes = false;  // a1, a2, a3 along x, y, z (an orthorhombic cell as written)
};

[[noreturn]] void cell_failure(const std::string& posfile, int line, const std::string& why) {
  platform::runtime_stop("File " + posfile + ", line " + std::to_string(line) + ": " + why);
}

double determinant(const double m[3][3]) {
  return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
         m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

// Lines 2 to 5 of the structure, read again from its start; the unit is rewound afterwards.
Lattice read_lattice(int unit, const std::string& posfile) {
  Lattice cell;
  platform::rewind_unit(unit);
  platform::read_free(unit);  // the title
  std::string scale_line(256, ' ');
  platform::read_fmt(unit, "(a)", scale_line);
  double scale[3] = {0, 0, 0};
  const bool three = platform::read_free_status(std::string_view(scale_line), scale[0], scale[1], scale[2]).ok();
  if (!three && !platform::read_free_status(std::string_view(scale_line), scale[0]).ok())
    cell_failure(posfile, 2, "'" + std::string(trim(scale_line)) + "' is not a scale factor");
  for (int i = 0; i < 3; ++i) platform::read_free(unit, cell.vectors[i][0], cell.vectors[i][1], cell.vectors[i][2]);
  platform::rewind_unit(unit);

  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k)
      if (!std::isfinite(cell.vectors[i][k])) cell_failure(posfile, 3 + i, "a lattice vector that is not a number");
  const double volume = std::abs(determinant(cell.vectors));
  const double (&v)[3][3] = cell.vectors;
  cell.along_axes = v[0][1] == 0 && v[0][2] == 0 && v[1][0] == 0 && v[1][2] == 0 && v[2][0] == 0 && v[2][1] == 0;
  if (!(volume > 0)) cell_failure(posfile, 3, "the lattice vectors span no volume");

  if (three) {
    for (int k = 0; k < 3; ++k) {
      if (!(scale[k] > 0)) cell_failure(posfile, 2, "three scale factors must all be positive");
      cell.cartesian_scale[k] = scale[k];
    }
  } else if (scale[0] > 0) {
    for (double& f : cell.cartesian_scale) f = scale[0];
  } else if (scale[0] < 0) {
    for (double& f : cell.cartesian_scale) f = std::cbrt(-scale[0] / volume);
  } else {
    cell_failure(posfile, 2, "a scale factor of zero or not a number");
  }
  for (auto& vector : cell.vectors)
    for (int k = 0; k < 3; ++k) vector[k] *= cell.cartesian_scale[k];

  // The inverse by cofactors: inverse[k][i] = cofactor(i, k) / det.
  const double (&m)[3][3] = cell.vectors;
  const double det = determinant(m);
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k) {
      const int i1 = (i + 1) % 3, i2 = (i + 2) % 3, k1 = (k + 1) % 3, k2 = (k + 2) % 3;
      cell.inverse[k][i] = (m[i1][k1] * m[i2][k2] - m[i1][k2] * m[i2][k1]) / det;
    }
  for (int i = 0; i < 3; ++i)
    cell.reach[i] = std::sqrt(cell.inverse[0][i] * cell.inverse[0][i] + cell.inverse[1][i] * cell.inverse[1][i] +
                              cell.inverse[2][i] * cell.inverse[2][i]);
  return cell;
}

// Nearest integer of t, ties to even: adding 1.5 * 2^52 leaves no fraction to round. Exact for
// |t| < 2^51; the selection takes another road when a fraction is that large.
inline double nearest_integer(double t) {
  constexpr double shifter = 0x1.8p52;
  return (t + shifter) - shifter;
}

// Positions of the atoms, Cartesian (Angstrom) and fractional, in arrays of their own.
struct Positions {
  std::vector<double> cart[3];
  std::vector<double> frac[3];
  bool far_fractions = false;  // a fraction of 2^50 or more in magnitude
};

// Whether some image of atom j, among the translations whose fractions stay within `window` of
// the separation, lies within `radius` of atom q (0-based). Each image is measured in Cartesian
// coordinates, from the difference of the two positions minus the lattice translation.
bool image_within(const Lattice& cell, const Positions& at, int q, int j, double radius, const double window[3],
                  bool exact_rounding) {
  double lo[3], hi[3];
  for (int i = 0; i < 3; ++i) {
    const double t = at.frac[i][q] - at.frac[i][j];
    const double shift = exact_rounding ? std::nearbyint(t) : nearest_integer(t);
    const double rest = t - shift;
    lo[i] = shift + std::ceil(rest - window[i]);
    hi[i] = shift + std::floor(rest + window[i]);
  }
  const double dx = at.cart[0][q] - at.cart[0][j], dy = at.cart[1][q] - at.cart[1][j],
               dz = at.cart[2][q] - at.cart[2][j];
  const double* a1 = cell.vectors[0];
  const double* a2 = cell.vectors[1];
  const double* a3 = cell.vectors[2];
  for (double n1 = lo[0]; n1 <= hi[0]; ++n1)
    for (double n2 = lo[1]; n2 <= hi[1]; ++n2)
      for (double n3 = lo[2]; n3 <= hi[2]; ++n3) {
        const double ex = dx - (n1 * a1[0] + n2 * a2[0] + n3 * a3[0]);
        const double ey = dy - (n1 * a1[1] + n2 * a2[1] + n3 * a3[1]);
        const double ez = dz - (n1 * a1[2] + n2 * a2[2] + n3 * a3[2]);
        if (std::sqrt(ex * ex + ey * ey + ez * ez) <= radius) return true;
      }
  return false;
}

// For every atom j, the largest of |(f_q - f_j)_i - nearest integer| / window_i over the three
// fractions i: a loop without branches, which the compiler turns into vector instructions.
void fraction_distances(const double* __restrict f0, const double* __restrict f1, const double* __restrict f2,
                        int q, const double inverse_window[3], int nat, double* __restrict out) {
  const double p0 = f0[q], p1 = f1[q], p2 = f2[q];
  const double s0 = inverse_window[0], s1 = inverse_window[1], s2 = inverse_window[2];
  for (int j = 0; j < nat; ++j) {
    const double t0 = p0 - f0[j], t1 = p1 - f1[j], t2 = p2 - f2[j];
    const double u0 = t0 - nearest_integer(t0), u1 = t1 - nearest_integer(t1), u2 = t2 - nearest_integer(t2);
    out[j] = std::max(std::max(std::abs(u0) * s0, std::abs(u1) * s1), std::abs(u2) * s2);
  }
}

// Marks in `mark` every atom j whose nearest periodic image of atom p lies within `radius`.
// Fractions are compared first: an image n of atom j can only be within the radius when each
// fraction of the separation, (f_p - f_j - n)_i, is at most radius * reach_i; most atoms fail
// that at once. The few that pass are measured image by image. `scratch` has room for nat values.
void mark_within(const Lattice& cell, const Positions& at, int nat, int p, double radius, int* mark,
                 std::vector<double>& scratch) {
  double window[3], inverse_window[3];
  for (int i = 0; i < 3; ++i) {
    window[i] = radius * cell.reach[i] * (1 + 1e-9) + 1e-12;
    inverse_window[i] = 1 / window[i];
  }
  const int q = p - 1;
  const bool exact = at.far_fractions;
  double* measure = scratch.data();
  if (exact)
    std::fill(scratch.begin(), scratch.end(), 0.0);
  else
    fraction_distances(at.frac[0].data(), at.frac[1].data(), at.frac[2].data(), q, inverse_window, nat, measure);
  for (int j = 0; j < nat; ++j)
    if (measure[j] <= 1.0 && image_within(cell, at, q, j, radius, window, exact)) mark[j] = 1;
}

// SELECTCAR: one record per line, an atom index and a radius (free-form; a record holding the
// index alone takes its radius from the next line). Blank lines are passed over, so blank lines at
// the end are the end of the file. Any other record that is not an index and a radius, an index
// outside 1..nat, or one record more than the tool holds stops the run naming the file, the record
// and its text.
bool blank_record(std::string_view record) {
  return record.find_first_not_of(" \t\r") == std::string_view::npos;
}

int read_selection(int unit, const std::string& selfile, const std::string& posfile, int nat, Array<int>& atom,
                   Array<double>& radius) {
  platform::RecordStream& in = platform::unit_stream(unit);
  auto refuse = [&](int line, std::string_view text, const std::string& why) {
    platform::runtime_stop("File " + selfile + ", record " + std::to_string(line) + " '" +
                           std::string(trim(text)) + "': " + why);
  };
  int n = 0, line = 0;
  std::string_view record;
  while (in.next_record(record)) {
    ++line;
    if (blank_record(record)) continue;
    const int first_line = line;
    const std::string text(record);
    int index = 0;
    double r = 0;
    platform::IoStatus status = platform::read_free_status(std::string_view(text), index, r);
    if (status.end_of_file()) {
      // The index alone: its radius is the first value of the next record that is not blank.
      status = platform::read_free_status(std::string_view(text), index);
      bool found = false;
      while (status.ok() && in.next_record(record)) {
        ++line;
        if (blank_record(record)) continue;
        status = platform::read_free_status(record, r);
        found = true;
        break;
      }
      if (status.ok() && !found) refuse(first_line, text, "the radius is missing");
    }
    if (!status.ok()) refuse(first_line, text, "not an atom index and a radius");
    if (index < 1 || index > nat)
      refuse(first_line, text,
             "atom index " + std::to_string(index) + " outside 1.." + std::to_string(nat) + " (" + posfile +
                 " holds " + std::to_string(nat) + " atoms)");
    if (n == max_records)
      refuse(first_line, text, "more than the " + std::to_string(max_records) + " records this tool holds");
    ++n;
    atom(n) = index;
    radius(n) = r;
  }
  return n;
}

}  // namespace

void run() {
  std::string posfile = "CONTCAR";
  std::string selfile = "SELECTCAR";
  std::string outfile = "CONTCARv";

  // 1-2. Banner, advice and usage; the default line always names the default files.
  banner();
  write_free(6, "Recommended INCAR file options");
  write_free(6, "IBRION = 5; NFREE = 2; NSW = 1; POTIM=0.0005; ediff=1.e-7");
  write_free(6);
  write_free(6, "Command: Hessianpick -POS POSCAR_file -V SELECTCAR_file");
  write_free(6, "Default: Hessianpick -POS ", posfile, " -V ", selfile);

  // 3. Options, in any order; file names are taken whole.
  const int nargs = platform::command_argument_count();
  for (int i = 1; i <= nargs;) {
    const std::string argument = platform::command_argument(i);
    if (platform::same_text(argument, "-POS")) {
      posfile = option_value(i + 1, "Please indicate the name of the POSCAR or CONTCAR file.");
      outfile = std::string(trim(posfile)) + "v";
      i += 2;
    } else if (platform::same_text(argument, "-V")) {
      selfile = option_value(i + 1, "Please indicate the name of the SELECTCAR file.");
      i += 2;
    } else {
      i += 1;
    }
  }
  posfile = trim(posfile);
  selfile = trim(selfile);

  // 4-5. Existence checks, structure file first; then the three units.
  require_file(posfile);
  require_file(selfile);
  platform::open_unit(selection_unit, selfile, platform::FileStatus::old);
  platform::open_unit(structure_unit, posfile, platform::FileStatus::old);
  const std::string partial = temporary_name_for(outfile);
  platform::open_unit(output_unit, partial, platform::FileStatus::unknown);
  platform::discard_on_failure(output_unit);
  platform::remove_after_floating_exception(partial);

  // 6. The structure, as read, then its positions in Angstrom, Cartesian and fractional.
  std::string title(80, ' ');
  double a = 0, b = 0, c = 0;
  int nat = 0, direct = 0;
  Array<double> x("x", max_atoms), y("y", max_atoms), z("z", max_atoms);
  Array<std::string> symbols("symbols", max_atoms);
  symbols.fill(std::string(4, ' '));
  toolbox_molecules::read_poscar(structure_unit, a, b, c, title, nat, symbols, x, y, z, direct);
  const Lattice cell = read_lattice(structure_unit, posfile);
  Positions at;
  for (int i = 0; i < 3; ++i) {
    at.cart[i].resize(static_cast<std::size_t>(nat));
    at.frac[i].resize(static_cast<std::size_t>(nat));
  }
  for (int j = 1; j <= nat; ++j) {
    const double read[3] = {x(j), y(j), z(j)};
    const auto k = static_cast<std::size_t>(j - 1);
    for (int i = 0; i < 3; ++i) {
      if (direct != 0) {
        at.frac[i][k] = read[i];
        at.cart[i][k] = read[0] * cell.vectors[0][i] + read[1] * cell.vectors[1][i] + read[2] * cell.vectors[2][i];
      } else {
        at.cart[i][k] = read[i] * cell.cartesian_scale[i];
      }
    }
    if (direct == 0)
      for (int i = 0; i < 3; ++i)
        at.frac[i][k] = at.cart[0][k] * cell.inverse[0][i] + at.cart[1][k] * cell.inverse[1][i] +
                        at.cart[2][k] * cell.inverse[2][i];
    for (int i = 0; i < 3; ++i) at.far_fractions = at.far_fractions || !(std::abs(at.frac[i][k]) < 0x1p50);
  }

  // 7. SELECTCAR records.
  Array<int> atom("atom", max_records);
  Array<double> radius("radius", max_records);
  const int n = read_selection(selection_unit, selfile, posfile, nat, atom, radius);
  write_free(6, n, atom.view().reshaped("atom", n));

  // 8. Selection: each record marks its atom and every atom within its radius (the indices were
  // tested against 1..nat as the records were read).
  Array<int> yttt("yttt", max_atoms);
  Array<double> rr("rr", max_atoms);
  std::vector<double> scratch(static_cast<std::size_t>(nat));
  for (int k = 1; k <= n; ++k) {
    const int p = atom(k);
    yttt(p) = 1;
    if (radius(k) >= 0) mark_within(cell, at, nat, p, radius(k), yttt.data(), scratch);
  }
  // 9. Each listed atom keeps the radius of its last record.
  for (int k = 1; k <= n; ++k) rr(atom(k)) = radius(k);

  // 10. Header copy: seven lines of 80 columns, the selective line, the coordinate-mode line.
  platform::rewind_unit(structure_unit);
  std::string line(80, ' ');
  for (int l = 1; l <= 7; ++l) {
    platform::read_fmt(structure_unit, "(a80)", line);
    write_fmt(output_unit, "(a80)", line);
  }
  platform::read_fmt(structure_unit, "(a80)", line);
  write_fmt(output_unit, "(\"Selective Dynamics\")");
  if (line[0] == 'S' || line[0] == 's') platform::read_fmt(structure_unit, "(a80)", line);
  write_fmt(output_unit, "(a80)", line);

  // 11. One coordinate record per atom, with its flags.
  int modes = 0;
  for (int j = 1; j <= nat; ++j) {
    const char* flags = "F F F";
    if (yttt(j) == 1 && rr(j) >= 0) {
      write_fmt(6, "(\"Atom \",i4,\" (\",a4,\") Selected\")", j, symbols(j));
      flags = "T T T";
      modes += 3;
    } else if (yttt(j) == 1 && rr(j) < 0) {
      write_fmt(6, "(\"Atom \",i4,\" (\",a4,\") eXcluded\")", j, symbols(j));
    }
    // The coordinates as they were read, fractional or Cartesian. Fractions in a cell whose
    // vectors lie along the axes keep the round trip through Angstrom that this output has always
    // made (x * a / a, which may differ from x in its last digit).
    if (direct != 0 && cell.along_axes)
      write_free(output_unit, x(j) * a / a, y(j) * b / b, z(j) * c / c, "    ", flags);
    else
      write_free(output_unit, x(j), y(j), z(j), "    ", flags);
  }

  // 12. Report; the output takes its name once it is complete.
  write_fmt(6, "(i4,\" modes will be calculated\")", modes);
  platform::close_unit(output_unit);
  platform::keep_after_floating_exception(partial);
  if (std::rename(partial.c_str(), outfile.c_str()) != 0)
    platform::runtime_stop("Cannot move '" + partial + "' onto '" + outfile + "': " + std::strerror(errno));
  write_fmt(6, "(a,\" file made from \",a,\" and \",a,\" files.\")", outfile, posfile, selfile);
}

}  // namespace hessianpick
