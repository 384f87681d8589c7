// Process entry of Hessianpick.
#include "platform/args.hpp"
#include "platform/stop.hpp"
#include "platform/units.hpp"
#include "tools/hessianpick.hpp"

int main(int argc, char** argv) {
  platform::set_command_line(argc, argv);
  platform::trap_floating_overflow();
  hessianpick::run();
  platform::units_end_of_run(false);
  return platform::exit_normal;
}
