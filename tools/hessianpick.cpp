#include "tools/hessianpick.hpp"

#include <sys/stat.h>
#include <unistd.h>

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

// Minimum-image distance in the orthorhombic box a x b x c: one correction per component.
double image_distance(double dx, double dy, double dz, double a, double b, double c) {
  auto fold = [](double d, double length) {
    if (std::abs(d) > length / 2) d = d > 0 ? d - length : d + length;
    return d;
  };
  dx = fold(dx, a);
  dy = fold(dy, b);
  dz = fold(dz, c);
  return std::sqrt(dx * dx + dy * dy + dz * dz);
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

  // 6. The structure, in Cartesian coordinates from here on.
  std::string title(80, ' ');
  double a = 0, b = 0, c = 0;
  int nat = 0, direct = 0;
  Array<double> x("x", max_atoms), y("y", max_atoms), z("z", max_atoms);
  Array<std::string> symbols("symbols", max_atoms);
  symbols.fill(std::string(4, ' '));
  toolbox_molecules::read_poscar(structure_unit, a, b, c, title, nat, symbols, x, y, z, direct);
  if (direct != 0) {
    for (int j = 1; j <= nat; ++j) {
      x(j) = x(j) * a;
      y(j) = y(j) * b;
      z(j) = z(j) * c;
    }
  }

  // 7. SELECTCAR records, up to the first read that fails.
  Array<int> atom("atom", max_records);
  Array<double> radius("radius", max_records);
  int i = 1;
  for (;; ++i) {
    int& index = atom(i);
    double& r = radius(i);
    if (!platform::read_free_status(selection_unit, index, r).ok()) break;
  }
  const int n = i - 1;
  write_free(6, n, atom.view().reshaped("atom", n));

  // 8. Selection: each record marks its atom and every atom within its radius.
  Array<int> yttt("yttt", max_atoms);
  Array<double> rr("rr", max_atoms);
  for (int k = 1; k <= n; ++k) {
    const int p = atom(k);
    yttt(p) = 1;
    if (p > nat)
      platform::runtime_stop("SELECTCAR record " + std::to_string(k) + " names atom " + std::to_string(p) +
                             ", but " + posfile + " holds " + std::to_string(nat) + " atoms");
    for (int j = 1; j <= nat; ++j) {
      const double d = image_distance(x(p) - x(j), y(p) - y(j), z(p) - z(j), a, b, c);
      if (d <= radius(k)) yttt(j) = 1;
    }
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
    if (direct != 0)
      write_free(output_unit, x(j) / a, y(j) / b, z(j) / c, "    ", flags);
    else
      write_free(output_unit, x(j), y(j), z(j), "    ", flags);
  }

  // 12. Report; the output takes its name once it is complete.
  write_fmt(6, "(i4,\" modes will be calculated\")", modes);
  platform::close_unit(output_unit);
  if (std::rename(partial.c_str(), outfile.c_str()) != 0)
    platform::runtime_stop("Cannot move '" + partial + "' onto '" + outfile + "': " + std::strerror(errno));
  write_fmt(6, "(a,\" file made from \",a,\" and \",a,\" files.\")", outfile, posfile, selfile);
}

}  // namespace hessianpick
