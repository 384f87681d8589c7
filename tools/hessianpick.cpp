#include "tools/hessianpick.hpp"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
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
#include "toolbox/molecules/structure_files/poscar_header.hpp"
#include "toolbox/text/console.hpp"
#include "toolbox/text/line_reader.hpp"
#include "toolbox/text/record_fields.hpp"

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
// so that a failed run neither leaves a partial file nor destroys an earlier output. The file is
// named for removal on a signal before any signal can end the run while it exists. A folder that
// takes no new file (read-only, or the descriptors' folder of a pipe given as <(...)) stops the run
// saying so.
std::string temporary_name_for(const std::string& outfile) {
  std::vector<char> pattern(outfile.begin(), outfile.end());
  const char suffix[] = ".tmpXXXXXX";
  pattern.insert(pattern.end(), suffix, suffix + sizeof suffix);
  sigset_t all, previous;
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, &previous);
  const int fd = mkstemp(pattern.data());
  const int error = errno;
  if (fd >= 0) platform::remove_after_signal(pattern.data());
  sigprocmask(SIG_SETMASK, &previous, nullptr);
  if (fd < 0) {
    const std::string reason = std::strerror(error);
    const std::filesystem::path folder = std::filesystem::path(outfile).parent_path();
    platform::runtime_stop("Cannot write the output '" + outfile +
                           "': the output is written beside the structure file, and its folder '" +
                           (folder.empty() ? std::string(".") : folder.string()) + "' takes no new file (" + reason +
                           "); a pipe such as <(cat CONTCAR) has such a folder: give the structure file as a file, "
                           "or as a named pipe, in a folder that can be written");
  }
  // mkstemp makes the file private; give it the permissions an ordinary new file would have.
  const mode_t mask = umask(0);
  umask(mask);
  fchmod(fd, 0666 & ~mask);
  close(fd);
  return pattern.data();
}

// The structure as read, with its cell as VASP applies it: the lattice vectors (rows) and the
// Cartesian coordinates multiplied by the factors of the scale line.
struct Structure {
  toolbox_molecules::PoscarHeader header;
  Array<double> x{"x", max_atoms}, y{"y", max_atoms}, z{"z", max_atoms};
  Array<std::string> symbols{"symbols", max_atoms};
  toolbox_molecules::periodic::Cell cell;
  double cartesian_scale[3] = {1, 1, 1};
  double diameter = 0;  // the sum of the lengths of the scaled lattice vectors
};

// The range in which every distance of the structure is taken without overflow: each component of
// a scaled lattice vector, each Cartesian coordinate (Angstrom) and each fraction at most 2^100
// (about 1.27e30) in magnitude; the longest lattice vector at least 2^-100 Angstrom long (about
// 7.9e-31) and every other at least 2^-100 of it.
constexpr double extent_limit = 0x1p100;
constexpr const char* extent_text = "2^100 (1.2676506002282294e30)";

double length(const double v[3]) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

// What keeps three lattice vectors (rows) outside that range ("" when nothing does).
std::string extent_fault(const double v[3][3]) {
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k)
      if (!(std::abs(v[i][k]) <= extent_limit))
        return "lattice vector a" + std::to_string(i + 1) + " has a component beyond " + extent_text +
               " Angstrom, the range in which its distances are taken";
  const double longest = std::max({length(v[0]), length(v[1]), length(v[2])});
  if (!(longest >= 1 / extent_limit))
    return "the lattice vectors are shorter than 2^-100 (7.8886090522101181e-31) Angstrom, the range in which "
           "their distances are taken";
  for (int i = 0; i < 3; ++i)
    if (!(length(v[i]) >= longest / extent_limit))
      return "lattice vector a" + std::to_string(i + 1) +
             " is shorter than 2^-100 of the longest, the range in which its distances are taken";
  return "";
}

// The cell of the header, the scale applied; a fault stops the run naming the line it comes from.
void make_scaled_cell(Structure& s) {
  namespace periodic = toolbox_molecules::periodic;
  const toolbox_molecules::PoscarHeader& h = s.header;
  constexpr int scale_line = 2, first_vector_line = 3;
  // The volume test of the vectors as written takes them scaled by a power of two, which changes
  // no ratio and keeps every size of vector within the arithmetic of make_cell.
  double largest = 0;
  for (const auto& vector : h.vectors)
    for (const double e : vector) largest = std::max(largest, std::abs(e));
  double written[3][3];
  const int shift = largest > 0 ? std::ilogb(largest) : 0;
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k) written[i][k] = std::ldexp(h.vectors[i][k], -shift);
  periodic::Cell as_written;
  if (!periodic::make_cell(written, as_written)) {
    // A vector too short against the longest is named on its own line.
    const std::string ratio = extent_fault(written);
    for (int i = 0; i < 3 && !ratio.empty(); ++i)
      if (ratio.find("vector a" + std::to_string(i + 1)) != std::string::npos)
        toolbox_molecules::header_fault(h, first_vector_line + i, ratio);
    toolbox_molecules::header_fault(h, first_vector_line,
                                    "the lattice vectors span no volume, or one negligible against their lengths");
  }
  double scaled[3][3];
  const std::string fault = periodic::apply_scale(h.vectors, h.scale, h.scale_count, scaled, s.cartesian_scale);
  if (!fault.empty()) toolbox_molecules::header_fault(h, scale_line, fault);
  // Vectors beyond the range as written are named on their own lines, those the scale takes
  // beyond it on the scale line.
  const std::string unscaled = extent_fault(h.vectors);
  const std::string outside = extent_fault(scaled);
  if (!outside.empty()) {
    int line = scale_line;
    for (int i = 0; i < 3 && !unscaled.empty(); ++i)
      if (unscaled.find("vector a" + std::to_string(i + 1)) != std::string::npos) line = first_vector_line + i;
    toolbox_molecules::header_fault(h, line, line == scale_line ? "scaled by this line, " + outside : outside);
  }
  if (!periodic::make_cell(scaled, s.cell))
    toolbox_molecules::header_fault(h, scale_line, "the scaled lattice vectors span no volume");
  s.diameter = length(s.cell.vectors[0]) + length(s.cell.vectors[1]) + length(s.cell.vectors[2]);
}

// Reads the structure once (its header kept for the copy) and makes its cell.
void read_structure(int unit, Structure& s) {
  s.symbols.fill(std::string(4, ' '));
  toolbox_abc::LineReader in(unit, "POSCAR");
  toolbox_molecules::read_poscar(in, s.header, s.symbols, s.x, s.y, s.z);
  make_scaled_cell(s);
}

// Stops the run on the coordinate line of atom j, read again to be named as the reader names it.
[[noreturn]] void atom_fault(const Structure& s, int j, const std::string& problem) {
  platform::rewind_unit(structure_unit);
  toolbox_abc::LineReader in(structure_unit, "POSCAR");
  const int line = static_cast<int>(s.header.lines.size()) + j;
  std::string_view record;
  for (int l = 1; l <= line; ++l) record = in.need("the coordinates of atom", j);
  in.fail("atom " + std::to_string(j) + " of " + std::to_string(s.header.nat) + ": " + problem, record);
}

// The positions of the atoms in Angstrom, Cartesian and fractional. An atom whose coordinates
// lie beyond the range of the distances stops the run naming its line.
toolbox_molecules::periodic::Atoms positions(const Structure& s) {
  const int nat = s.header.nat;
  const toolbox_molecules::periodic::Cell& cell = s.cell;
  toolbox_molecules::periodic::Atoms at;
  for (int i = 0; i < 3; ++i) {
    at.cart[i].resize(static_cast<std::size_t>(nat));
    at.frac[i].resize(static_cast<std::size_t>(nat));
  }
  const char* const axis[3] = {"x", "y", "z"};
  for (int j = 1; j <= nat; ++j) {
    const double read[3] = {s.x(j), s.y(j), s.z(j)};
    const auto k = static_cast<std::size_t>(j - 1);
    for (int i = 0; i < 3; ++i) {
      if (s.header.direct) {
        if (!(std::abs(read[i]) <= extent_limit))
          atom_fault(s, j,
                     std::string("the fraction ") + axis[i] + " lies beyond " + extent_text +
                         ", the range in which its distances are taken");
      } else if (!toolbox_molecules::periodic::product_within(read[i], s.cartesian_scale[i], at.cart[i][k]) ||
                 !(std::abs(at.cart[i][k]) <= extent_limit)) {
        atom_fault(s, j,
                   std::string("the Cartesian ") + axis[i] + " coordinate, scaled, lies beyond " + extent_text +
                       " Angstrom, the range in which its distances are taken");
      }
    }
    for (int i = 0; i < 3; ++i) {
      if (s.header.direct) {
        at.frac[i][k] = read[i];
        at.cart[i][k] = read[0] * cell.vectors[0][i] + read[1] * cell.vectors[1][i] + read[2] * cell.vectors[2][i];
        if (!(std::abs(at.cart[i][k]) <= extent_limit))
          atom_fault(s, j,
                     std::string("its Cartesian ") + axis[i] + " coordinate lies beyond " + extent_text +
                         " Angstrom, the range in which its distances are taken");
      }
    }
    if (!s.header.direct)
      for (int i = 0; i < 3; ++i) {
        at.frac[i][k] = at.cart[0][k] * cell.inverse[0][i] + at.cart[1][k] * cell.inverse[1][i] +
                        at.cart[2][k] * cell.inverse[2][i];
        if (!(std::abs(at.frac[i][k]) <= extent_limit))
          atom_fault(s, j,
                     std::string("its fraction ") + axis[i] + " lies beyond " + extent_text +
                         ", the range in which its distances are taken");
      }
  }
  return at;
}

// SELECTCAR records, one a line, each an atom index and a radius (values separated by blanks or
// commas; text after the radius that is not a number is a comment). Blank lines are passed over;
// a file without a record stops the run.
struct Selection {
  int n = 0;
  Array<int> atom{"atom", max_records};
  Array<double> radius{"radius", max_records};
};

// Stops the run on a record read over two lines, naming the first as the line reader names a line.
[[noreturn]] void record_fault(const std::string& where, std::string_view problem, std::string_view text) {
  platform::runtime_stop(where + ": " + std::string(problem) + ": '" + std::string(text) + "'");
}

// The radius of an index that stands alone on its line `where`: the single value of the next line
// that is not blank.
double radius_from_next_line(toolbox_abc::LineReader& in, const std::string& where, std::string_view index_line) {
  const std::string alone = "atom index '" + std::string(platform::trim_both(index_line)) + "' of " +
                            where.substr(where.rfind("line ")) + " (alone on its line)";
  std::string_view record;
  if (!in.next_nonblank(record)) in.fail_at_end("the radius of " + alone);
  std::string buffer;
  toolbox_abc::Fields fields = toolbox_abc::free_fields(record, buffer);
  const auto radius = toolbox_abc::parse_real(fields.next());
  if (!radius) in.fail("expected only the radius of " + alone, record);
  const std::string_view second = fields.next();
  if (!second.empty() && toolbox_abc::looks_numeric(second))
    in.fail("expected only the radius of " + alone + ", found a record of its own", record);
  return *radius;
}

void read_selection(int unit, const std::string& posfile, int nat, Selection& sel) {
  toolbox_abc::LineReader in(unit, "SELECTCAR");
  std::string_view record;
  while (in.next_nonblank(record)) {
    const std::string text(record);
    const std::string where = in.where();
    auto fault = [&](const std::string& problem) { record_fault(where, problem, text); };
    std::string buffer;
    toolbox_abc::Fields fields = toolbox_abc::free_fields(text, buffer);
    const auto index = toolbox_abc::parse_int(fields.next());
    const std::string_view radius_word = fields.next();
    if (!index) fault("expected an atom index and a radius");
    double r = 0;
    if (radius_word.empty()) {
      r = radius_from_next_line(in, where, text);
    } else {
      const auto radius = toolbox_abc::parse_real(radius_word);
      if (!radius) fault("expected an atom index and a radius");
      r = *radius;
      const std::string_view third = fields.next();
      // A comma in the line may be a decimal comma that split the radius in two.
      if (!third.empty() && toolbox_abc::looks_numeric(third))
        fault("a third number '" + std::string(third) + "': a record holds an atom index and one radius" +
              (text.find(',') != std::string::npos ? " (a decimal point, not a comma: 2.9)" : ""));
    }
    if (*index < 1 || *index > nat)
      fault("atom index " + std::to_string(*index) + " outside 1.." + std::to_string(nat) + " (" + posfile +
            " holds " + std::to_string(nat) + " atoms)");
    if (sel.n == max_records) fault("more than the " + std::to_string(max_records) + " records this tool holds");
    ++sel.n;
    sel.atom(sel.n) = *index;
    sel.radius(sel.n) = r;
  }
  // A run without a record would give VASP nothing to compute.
  if (sel.n == 0) in.fail_at_end("at least one record (an atom index and a radius)");
}

// Each record marks its atom and every atom within its radius; each listed atom keeps the radius
// of its last record (mark and own radius per atom, from 1).
void select_atoms(const toolbox_molecules::periodic::Neighbourhood& neighbourhood, double diameter,
                  const Selection& sel, Array<int>& mark, Array<double>& own_radius) {
  for (int k = 1; k <= sel.n; ++k) {
    const int p = sel.atom(k);
    mark(p) = 1;
    // A radius beyond the sum of the lattice vectors' lengths reaches every atom, as that sum does.
    neighbourhood.mark_within(p - 1, std::min(sel.radius(k), diameter), mark.data());
  }
  for (int k = 1; k <= sel.n; ++k) own_radius(sel.atom(k)) = sel.radius(k);
}

// The header as read: the lines through the last counts line, each in 80 columns or its whole
// length when longer; the selective line; the coordinate-mode line in 80 columns.
void write_header(int unit, const toolbox_molecules::PoscarHeader& h) {
  for (int l = 1; l <= h.counts_line; ++l) {
    const std::string& line = h.lines[static_cast<std::size_t>(l - 1)];
    write_fmt(unit, "(a)", platform::fixed(line, std::max<std::size_t>(80, platform::len_trim(line))));
  }
  write_fmt(unit, "(\"Selective Dynamics\")");
  write_fmt(unit, "(a)", platform::fixed(h.lines.back(), 80));
}

// One coordinate record per atom, as read, with its flags; the console names each atom marked.
// Returns the number of modes.
int write_atoms(int unit, const Structure& s, const Array<int>& mark, const Array<double>& own_radius) {
  int modes = 0;
  for (int j = 1; j <= s.header.nat; ++j) {
    const char* flags = "F F F";
    // A radius written with a minus sign excludes, -0 (or a value that underflows to it) too.
    if (mark(j) == 1 && !std::signbit(own_radius(j))) {
      write_fmt(6, "(\"Atom \",i4,\" (\",a4,\") Selected\")", j, s.symbols(j));
      flags = "T T T";
      modes += 3;
    } else if (mark(j) == 1) {
      write_fmt(6, "(\"Atom \",i4,\" (\",a4,\") eXcluded\")", j, s.symbols(j));
    }
    write_free(unit, s.x(j), s.y(j), s.z(j), "    ", flags);
  }
  return modes;
}

// The banner, the advised INCAR settings, the command and the default files.
void write_introduction(const std::string& posfile, const std::string& selfile) {
  banner();
  write_free(6, "Recommended INCAR file options");
  write_free(6, "IBRION = 5; NFREE = 2; NSW = 1; POTIM=0.0005; ediff=1.e-7");
  write_free(6);
  write_free(6, "Command: Hessianpick -POS POSCAR_file -V SELECTCAR_file");
  write_free(6, "Default: Hessianpick -POS ", posfile, " -V ", selfile);
}

struct Files {
  std::string posfile = "CONTCAR";
  std::string selfile = "SELECTCAR";
  std::string outfile = "CONTCARv";
};

// The options, in any order; file names are taken whole. False after -h or --help.
bool read_options(Files& files) {
  const int nargs = platform::command_argument_count();
  for (int i = 1; i <= nargs;) {
    const std::string argument = platform::command_argument(i);
    if (platform::same_text(argument, "-POS")) {
      files.posfile = option_value(i + 1, "Please indicate the name of the POSCAR or CONTCAR file.");
      files.outfile = std::string(trim(files.posfile)) + "v";
      i += 2;
    } else if (platform::same_text(argument, "-V")) {
      files.selfile = option_value(i + 1, "Please indicate the name of the SELECTCAR file.");
      i += 2;
    } else if (argument == "-h" || argument == "--help") {
      write_help();
      return false;
    } else {
      write_free(6, "EXIT!!! ", "Unknown argument '", argument, "'");
      write_free(6, usage);
      platform::program_stop();
    }
  }
  files.posfile = trim(files.posfile);
  files.selfile = trim(files.selfile);
  return true;
}

// The existence checks, structure file first, then the three units; the output goes to a
// temporary file, whose name is returned.
std::string open_files(const Files& files) {
  require_file(files.posfile);
  require_file(files.selfile);
  platform::open_unit(selection_unit, files.selfile, platform::FileStatus::old);
  platform::open_unit(structure_unit, files.posfile, platform::FileStatus::old);
  const std::string partial = temporary_name_for(files.outfile);
  platform::open_unit(output_unit, partial, platform::FileStatus::unknown);
  platform::discard_on_failure(output_unit);
  return partial;
}

// The output takes its name once it is complete and what the run has printed has reached standard
// output: a run that cannot write either leaves no file and an earlier output as it was. The line
// naming the output comes once the output has its name.
void finish_output(const std::string& partial, const Files& files) {
  platform::flush_unit(output_unit);
  platform::flush_unit(platform::stdout_unit);
  platform::close_unit(output_unit);
  if (std::rename(partial.c_str(), files.outfile.c_str()) != 0) {
    const int error = errno;
    std::remove(partial.c_str());
    platform::runtime_stop("Cannot move '" + partial + "' onto '" + files.outfile + "': " + std::strerror(error));
  }
  platform::keep_after_signal(partial);
  write_fmt(6, "(a,\" file made from \",a,\" and \",a,\" files.\")", files.outfile, files.posfile, files.selfile);
}

}  // namespace

void run() {
  Files files;
  write_introduction(files.posfile, files.selfile);
  if (!read_options(files)) return;
  const std::string partial = open_files(files);

  Structure structure;
  read_structure(structure_unit, structure);
  toolbox_molecules::periodic::Atoms atoms = positions(structure);
  Selection selection;
  read_selection(selection_unit, files.posfile, structure.header.nat, selection);
  write_free(6, selection.n, selection.atom.view().reshaped("atom", selection.n));

  Array<int> mark("yttt", max_atoms);
  Array<double> own_radius("rr", max_atoms);
  // The positions are made as soon as the structure is read and the neighbourhood lives to the end
  // of the run: in runs repeated in one process (the benchmark), memory freed before the output is
  // written is given back to the system and taken again, page by page.
  const toolbox_molecules::periodic::Neighbourhood neighbourhood(structure.cell, std::move(atoms));
  select_atoms(neighbourhood, structure.diameter, selection, mark, own_radius);

  write_header(output_unit, structure.header);
  const int modes = write_atoms(output_unit, structure, mark, own_radius);
  write_fmt(6, "(i4,\" modes will be calculated\")", modes);
  finish_output(partial, files);
}

}  // namespace hessianpick
