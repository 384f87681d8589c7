#include "tools/hessianpick.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/args.hpp"
#include "platform/array.hpp"
#include "platform/io.hpp"
#include "platform/stop.hpp"
#include "platform/text.hpp"
#include "platform/units.hpp"
#include "toolbox/molecules/structure_files/periodic_cell.hpp"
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

constexpr const char* usage = "Usage: Hessianpick [-POS POSCAR_file] [-V SELECTCAR_file] [-h | --help]";

// The answer to -h or --help, after the banner and the default line.
void write_help() {
  write_free(6, usage);
  write_free(6, "  -POS  the structure file (POSCAR or CONTCAR layout); the output is its name followed by v");
  write_free(6, "  -V    the SELECTCAR file: one atom index and one radius (Angstrom) a line");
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
  toolbox_molecules::periodic::Cell cell;
  double cartesian_scale[3] = {1, 1, 1};
};

[[noreturn]] void cell_failure(const std::string& posfile, int line, const std::string& why) {
  platform::runtime_stop("File " + posfile + ", line " + std::to_string(line) + ": " + why);
}

// Lines 2 to 5 of the structure, read again from its start; the unit is rewound afterwards.
Lattice read_lattice(int unit, const std::string& posfile) {
  Lattice lattice;
  platform::rewind_unit(unit);
  platform::read_free(unit);  // the title
  std::string scale_line(256, ' ');
  platform::read_fmt(unit, "(a)", scale_line);
  double scale[3] = {0, 0, 0};
  const bool three = platform::read_free_status(std::string_view(scale_line), scale[0], scale[1], scale[2]).ok();
  if (!three && !platform::read_free_status(std::string_view(scale_line), scale[0]).ok())
    cell_failure(posfile, 2, "'" + std::string(trim(scale_line)) + "' is not a scale factor");
  double v[3][3];
  for (auto& vector : v) platform::read_free(unit, vector[0], vector[1], vector[2]);
  platform::rewind_unit(unit);

  toolbox_molecules::periodic::Cell as_written;
  if (!toolbox_molecules::periodic::make_cell(v, as_written)) cell_failure(posfile, 3, "the lattice vectors span no volume");
  if (three) {
    for (int k = 0; k < 3; ++k) {
      if (!(scale[k] > 0)) cell_failure(posfile, 2, "three scale factors must all be positive");
      lattice.cartesian_scale[k] = scale[k];
    }
  } else if (scale[0] > 0) {
    for (double& f : lattice.cartesian_scale) f = scale[0];
  } else if (scale[0] < 0) {
    const double volume = std::abs(toolbox_molecules::periodic::determinant(v));
    for (double& f : lattice.cartesian_scale) f = std::cbrt(-scale[0] / volume);
  } else {
    cell_failure(posfile, 2, "a scale factor of zero or not a number");
  }
  for (auto& vector : v)
    for (int k = 0; k < 3; ++k) vector[k] *= lattice.cartesian_scale[k];
  if (!toolbox_molecules::periodic::make_cell(v, lattice.cell))
    cell_failure(posfile, 2, "the scaled lattice vectors span no volume");
  return lattice;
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
    } else if (argument == "-h" || argument == "--help") {
      write_help();
      return;
    } else {
      write_free(6, "EXIT!!! ", "Unknown argument '", argument, "'");
      write_free(6, usage);
      platform::program_stop();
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
  const Lattice lattice = read_lattice(structure_unit, posfile);
  const toolbox_molecules::periodic::Cell& cell = lattice.cell;
  toolbox_molecules::periodic::Atoms at;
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
        at.cart[i][k] = read[i] * lattice.cartesian_scale[i];
      }
    }
    if (direct == 0)
      for (int i = 0; i < 3; ++i)
        at.frac[i][k] = at.cart[0][k] * cell.inverse[0][i] + at.cart[1][k] * cell.inverse[1][i] +
                        at.cart[2][k] * cell.inverse[2][i];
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
  const toolbox_molecules::periodic::Neighbourhood neighbourhood(cell, std::move(at));
  for (int k = 1; k <= n; ++k) {
    const int p = atom(k);
    yttt(p) = 1;
    neighbourhood.mark_within(p - 1, radius(k), yttt.data());
  }
  // 9. Each listed atom keeps the radius of its last record.
  for (int k = 1; k <= n; ++k) rr(atom(k)) = radius(k);

  // 10. Header copy: the lines through the last counts line (symbols and counts may each run over
  // several), each in 80 columns or its whole length when longer; the selective line; the
  // coordinate-mode line.
  const int header_lines = toolbox_molecules::poscar_layout::lines_through_counts(structure_unit);
  platform::rewind_unit(structure_unit);
  for (int l = 1; l <= header_lines; ++l) {
    std::string_view record;
    if (!platform::unit_stream(structure_unit).next_record(record)) record = {};
    write_fmt(output_unit, "(a)", platform::fixed(record, std::max<std::size_t>(80, platform::len_trim(record))));
  }
  std::string line(80, ' ');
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
    // The coordinates as they were read, fractional or Cartesian.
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
