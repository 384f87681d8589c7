// The PROCAR reader on arbitrary bytes: it reads the projections or stops clearly. The first byte
// chooses the k-point (1 to 4) and whether two spin components are asked for.
#include <string>

#include "fuzz_support.hpp"
#include "platform/array.hpp"
#include "platform/stop.hpp"
#include "platform/units.hpp"
#include "toolbox/molecules/electronic/procar.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz_support::setup();
  if (size == 0) return 0;
  const int kpsel = data[0] % 4 + 1;
  const bool spinpol = (data[0] & 0x10) != 0;
  const std::string path = fuzz_support::write_input("PROCAR", data + 1, size - 1);
  // The caller's arrays (40 bands, 12 ions) are made once and cleared for each input.
  static platform::Array<double, 3> c2mo("c2mo", 2, 40, 9 * 12);
  static platform::Array<double, 2> epsmo("epsmo", 2, 40), occmo("occmo", 2, 40);
  c2mo.fill(0.0);
  epsmo.fill(0.0);
  occmo.fill(0.0);
  int nkpts = 0, nbands = 0, nions = 0;
  try {
    platform::ConsoleCapture console;
    toolbox_molecules::read_procar(path, 41, c2mo, epsmo, occmo, kpsel, spinpol, nkpts, nbands, nions);
  } catch (const platform::RunStop&) {
  }
  fuzz_support::close_units();
  return 0;
}
