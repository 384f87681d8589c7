#include "toolbox/molecules/structure_files/xyz.hpp"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/argument_checks.hpp"
#include "platform/io.hpp"
#include "platform/stop.hpp"
#include "platform/text.hpp"
#include "platform/units.hpp"
#include "toolbox/molecules/structure_files/fields.hpp"
#include "toolbox/molecules/structure_files/counts.hpp"
#include "toolbox/molecules/structure_files/elements.hpp"
#include "toolbox/text/line_reader.hpp"
#include "toolbox/text/record_fields.hpp"

namespace toolbox_molecules {

using platform::Array;
using platform::ArrayView;

namespace {

void write_frame(int unit, int nat, std::string_view title_layout, std::string_view title,
                 ArrayView<const std::string> sloc, ArrayView<const double> xloc, ArrayView<const double> yloc,
                 ArrayView<const double> zloc) {
  platform::require_lengths(sloc, 4, "sloc");
  const auto s = platform::leading(sloc, nat, "sloc");
  const auto x = platform::leading(xloc, nat, "xloc");
  const auto y = platform::leading(yloc, nat, "yloc");
  const auto z = platform::leading(zloc, nat, "zloc");

  platform::write_free(unit, nat);
  platform::write_fmt(unit, title_layout, title);
  for (int i = 1; i <= nat; ++i) {
    const std::string symbol = element_symbol(s(i));
    const std::string f[3] = {fields::real(x(i), 18, 10), fields::real(y(i), 18, 10), fields::real(z(i), 18, 10)};
    if (f[0] == "f18.10" && f[1] == "f18.10" && f[2] == "f18.10")
      platform::write_fmt(unit, "(a4,3(2x,f18.10))", symbol, x(i), y(i), z(i));
    else  // a coordinate too wide for its 18 columns gets the columns it needs
      platform::write_fmt(unit, "(a4,2x," + f[0] + ",2x," + f[1] + ",2x," + f[2] + ")", symbol, x(i), y(i), z(i));
  }
  platform::flush_unit(unit);
}

// The atom count of a frame, from the first word of its first line that is not blank; a negative
// count, or with `room` one the rest of the file cannot hold, stops the run.
int read_count(toolbox_abc::LineReader& in, int unit, bool room) {
  const std::string_view record = in.need_nonblank("the atom count of an XYZ frame");
  std::string buffer;
  const int nat = in.int_field(toolbox_abc::free_fields(record, buffer).next(), "the atom count", record);
  if (nat < 0) in.fail("a negative atom count: " + std::to_string(nat), record);
  std::uintmax_t bytes = 0;
  if (room && !counts::file_can_hold(unit, nat, bytes))
    in.fail("the atom count " + std::to_string(nat) + " is more atoms than the " + std::to_string(bytes) +
                " bytes of the file can hold",
            record);
  return nat;
}

// The atom lines of a frame: a symbol and three finite numbers each, from its own line; what
// follows them is not read.
void read_atoms(toolbox_abc::LineReader& in, int nat, ArrayView<std::string> s, ArrayView<double> x,
                ArrayView<double> y, ArrayView<double> z) {
  for (int i = 1; i <= nat; ++i) {
    const std::string_view record = in.need("the line of atom", i);
    std::string buffer;
    toolbox_abc::Fields fields = toolbox_abc::free_fields(record, buffer);
    platform::assign(s(i), fields.next());
    double* const value[3] = {&x(i), &y(i), &z(i)};
    for (double* v : value) {
      const std::string_view word = fields.next();
      if (word.empty())
        in.fail("expected the symbol and the three coordinates of atom " + std::to_string(i) + " on its line",
                record);
      const auto number = toolbox_abc::parse_real(word);
      *v = number ? *number : in.real_field(word, "a coordinate of atom " + std::to_string(i), record);
    }
  }
}

}  // namespace

void writexyz(int unit, int nat, const std::string& txyzloc, ArrayView<const std::string> sloc,
              ArrayView<const double> xloc, ArrayView<const double> yloc, ArrayView<const double> zloc) {
  platform::require_min_length(txyzloc, 80, "txyzloc");
  write_frame(unit, nat, "(a80)", fields::title(txyzloc, 80), sloc, xloc, yloc, zloc);
}

void writexyz2(int unit, int nat, const std::string& title, ArrayView<const std::string> sloc,
               ArrayView<const double> xloc, ArrayView<const double> yloc, ArrayView<const double> zloc) {
  write_frame(unit, nat, "(a)", title, sloc, xloc, yloc, zloc);
}

void readxyz(int unit, int& nat, std::string& title, ArrayView<std::string> sloc, ArrayView<double> xloc,
             ArrayView<double> yloc, ArrayView<double> zloc) {
  platform::require_lengths(sloc, 4, "sloc");
  platform::assign(title, "");
  toolbox_abc::LineReader in(unit, "XYZ");
  nat = read_count(in, unit, false);
  const auto s = platform::leading(sloc, nat, "sloc");
  const auto x = platform::leading(xloc, nat, "xloc");
  const auto y = platform::leading(yloc, nat, "yloc");
  const auto z = platform::leading(zloc, nat, "zloc");
  platform::read_fmt(platform::InText(in.need("the title line of an XYZ frame")), "(a80)", title);
  // A character cut by the 80 columns gives way to blanks, as on output.
  fields::cut_title(title, 80);
  read_atoms(in, nat, s, x, y, z);
}

void readxyza(int unit, int& nat, std::string& txyzloc, Array<std::string>& sloc, Array<double>& xloc,
              Array<double>& yloc, Array<double>& zloc) {
  // sloc is created here with texts of 4 characters.
  platform::require_min_length(txyzloc, 80, "txyzloc");
  txyzloc.replace(0, 80, 80, ' ');
  toolbox_abc::LineReader in(unit, "XYZ");
  // The count is refused before it sizes anything: each atom needs a record of its own.
  nat = read_count(in, unit, true);
  platform::allocate_new(sloc, nat, "sloc");
  platform::allocate_new(xloc, nat, "xloc");
  platform::allocate_new(yloc, nat, "yloc");
  platform::allocate_new(zloc, nat, "zloc");
  sloc.fill(std::string(4, ' '));
  txyzloc.replace(0, 80, fields::title(in.need("the title line of an XYZ frame"), 80));
  read_atoms(in, nat, sloc, xloc, yloc, zloc);
}

void scalexyz(int /*nat*/, ArrayView<double> x, ArrayView<double> y, ArrayView<double> z, double f) {
  for (double& v : x) v *= f;
  for (double& v : y) v *= f;
  for (double& v : z) v *= f;
}

}  // namespace toolbox_molecules
