// Process entry of Hessianpick.
#include "platform/args.hpp"
#include "platform/stop.hpp"
#include "platform/units.hpp"
#include "tools/hessianpick.hpp"

int main(int argc, char** argv) {
  platform::open_closed_standard_descriptors();
  // The tool prints through the units alone: their buffer is what a signal writes out.
  platform::use_signal_safe_console();
  platform::set_command_line(argc, argv);
  platform::trap_floating_overflow();
  platform::trap_ending_signals();
  hessianpick::run();
  platform::units_end_of_run(false);
  return platform::exit_normal;
}
