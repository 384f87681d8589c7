// Ends the run in the way its argument names, so that tests can pin exit statuses and messages.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <limits>
#include <stdexcept>
#include <string>

#include "platform/args.hpp"
#include "platform/array.hpp"
#include "platform/io.hpp"
#include "platform/stop.hpp"
#include "platform/text.hpp"
#include "platform/units.hpp"
#include "toolbox/maths/curves.hpp"
#include "toolbox/maths/matrix.hpp"
#include "toolbox/maths/random.hpp"
#include "toolbox/molecules/analysis/bonding.hpp"
#include "toolbox/molecules/analysis/solvent_box.hpp"

int main(int argc, char** argv) {
  platform::set_command_line(argc, argv);
  // Unit 6 as the tool has it, when an argument after the first asks for it.
  for (int k = 2; k <= platform::command_argument_count(); ++k)
    if (platform::command_argument(k) == "signal_safe") platform::use_signal_safe_console();
  platform::trap_floating_overflow();
  const std::string how = platform::command_argument(1);

  // A file marked for discarding, to show what a failed run leaves behind.
  platform::open_unit(20, "partial.out", platform::FileStatus::unknown);
  platform::discard_on_failure(20);
  platform::remove_after_signal("partial.out");
  platform::write_free(20, "partial");

  if (platform::command_argument(2) == "print")
    for (int k = 1; k <= 2000; ++k) platform::write_fmt(6, "(\" printed first \",i0)", k);

  if (how == "bounds") {
    platform::Array<double> x("x", 1000);
    volatile int i = 1001;
    x(i) = 1;
  } else if (how == "length") {
    platform::require_length("abc", 4, "symbol");
  } else if (how == "allocated") {
    platform::Array<int> w("w");
    w.allocate(3);
    w.allocate(4);
  } else if (how == "allocation") {
    platform::Array<double> huge("huge");
    huge.allocate(std::numeric_limits<platform::index_t>::max() / 16);
  } else if (how == "open") {
    platform::open_unit(11, "missing.file", platform::FileStatus::old);
  } else if (how == "read") {
    platform::open_unit(11, "empty.file", platform::FileStatus::unknown);
    int n = 0;
    platform::read_free(11, n);
  } else if (how == "nul") {
    // A message quoting a text that holds a NUL byte.
    using namespace std::string_literals;
    platform::runtime_stop("Bad value 'a\0b' (unit 11, file 'x', line 3)"s);
  } else if (how == "full") {
    // A stop inside the library: the write at the close fails.
    platform::open_unit(21, "/dev/full", platform::FileStatus::unknown);
    platform::write_free(21, "record");
    platform::close_unit(21);
  } else if (how == "stop") {
    platform::write_free(6, "EXIT!!! ", "message");
    platform::program_stop();
  } else if (how == "spread_request") {
    // More distinct integers than the range holds.
    platform::Array<int> drawn("drawn", 5);
    toolbox_maths::array_ispread(0, 5, 1, 3, drawn);
  } else if (how == "connectivity") {
    // Atom 1 bonded to two atoms, with room for one.
    platform::Array<int, 2> tabc("tabc", 3, 2);
    platform::Array<int, 2> ytopol("ytopol", 3, 3);
    ytopol(1, 2) = ytopol(1, 3) = 1;
    toolbox_molecules::table_connectivity(tabc, ytopol, 3, 1);
  } else if (how == "no_maximum") {
    platform::Array<double> flat("flat", 5);
    int imax = 0;
    toolbox_maths::find1stmaximum(flat, 5, imax);
  } else if (how == "ran1_seed") {
    // A large seed makes the congruential sequences negative, out of the shuffle table.
    int iseed = 1000000;
    std::printf("%g\n", toolbox_maths::ran1(iseed));
  } else if (how == "too_much_solvent") {
    // A thousand water molecules in a box of 5 Angstrom.
    platform::Array<double> xs("xs", 3), ys("ys", 3), zs("zs", 3);
    platform::Array<std::string> ts("tsymbats", 3);
    ts(1) = "O   ";
    ts(2) = ts(3) = "H   ";
    xs(2) = 0.96;
    ys(3) = 0.96;
    platform::Array<double> xsd("xsd", 3000), ysd("ysd", 3000), zsd("zsd", 3000);
    platform::Array<std::string> tsd("tsymbatsd", 3000);
    tsd.fill("    ");
    int ntotal = 0;
    toolbox_molecules::solventgeneration(80, 6, xs, ys, zs, ts, 3, 1000, xsd, ysd, zsd, tsd, ntotal, 5, 5, 5);
  } else if (how == "uncaught") {
    platform::write_free(6, "before the exception");
    throw std::runtime_error("nobody catches this");
  } else if (how == "order" || how == "order_exit") {
    // The caller's C and C++ lines around a toolbox line, in the order of the calls.
    std::printf("1 printf before\n");
    std::cout << "2 cout before\n";
    platform::Array<double, 2> a("a", 2, 2), inverse("inverse", 2, 2);
    a(1, 1) = 1;
    a(1, 2) = a(2, 1) = 2;
    a(2, 2) = 4;
    int errorflag = 0;
    toolbox_maths::findinv(a, inverse, 2, errorflag);
    std::printf("4 printf after, errorflag %d\n", errorflag);
    if (how == "order_exit") {
      std::fflush(stdout);
      std::_Exit(0);
    }
  } else if (how == "capture") {
    platform::write_free(6, "before");
    std::string captured;
    {
      platform::ConsoleCapture console;
      platform::write_free(6, "inside");
      captured = console.text();
    }
    platform::write_fmt(6, "(a,a)", "captured:", captured);
  } else if (how == "records") {
    // More records than the buffer of unit 6 holds twice (31 bytes each, so a record stands across
    // each 64 KB boundary), and more than a pipe takes at once.
    for (int k = 1; k <= 6000; ++k) platform::write_free(6, "record", k, "of the run");
  } else if (how == "overflow") {
    // What was printed before the trap: more records than standard output holds at once.
    for (int k = 1; k <= 3000; ++k) platform::write_free(6, "record", k, "before the trap");
    volatile double big = std::numeric_limits<double>::max();
    volatile double result = big * 10.0;
    std::printf("%g\n", result);
  }
  platform::close_unit(20);
  platform::units_end_of_run(false);
  return 0;
}
