// The molar mass of water from the element table, through the installed toolbox. Arrays are
// 1-based and checked; with the throwing stop handler a bad index reaches the caller as
// platform::RunStop instead of ending the program.
#include <cstdio>
#include <string>

#include "platform/array.hpp"
#include "platform/stop.hpp"
#include "toolbox/molecules/structure_files/elements.hpp"

int main() {
  platform::set_stop_handler(&platform::throw_stops);

  platform::Array<std::string> symbols("symbols", 3);
  symbols(1) = "O   ";
  symbols(2) = "H   ";
  symbols(3) = "H   ";
  platform::Array<int> z("z", 3);
  platform::Array<double> mass("mass", 3);
  toolbox_molecules::numatomique(3, symbols, z);
  toolbox_molecules::atomicmassgpm(3, z, mass);
  std::printf("H2O: %.4f g/mol\n", mass(1) + mass(2) + mass(3));

  try {
    std::printf("%f\n", mass(4));
    return 1;
  } catch (const platform::RunStop& stop) {
    std::printf("stopped: %s\n", stop.message().c_str());
  }
  return 0;
}
