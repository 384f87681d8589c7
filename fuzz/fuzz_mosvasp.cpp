// The MOsVASP.dat reader on arbitrary bytes: it reads the MOs into the caller's arrays or stops
// clearly. The first byte chooses 9 or 16 orbital slots per ion.
#include <string>

#include "fuzz_support.hpp"
#include "platform/array.hpp"
#include "platform/stop.hpp"
#include "platform/units.hpp"
#include "toolbox/molecules/electronic/mosvasp.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz_support::setup();
  if (size == 0) return 0;
  const int norb = (data[0] & 1) != 0 ? 16 : 9;
  fuzz_support::write_input("MOsVASP.dat", data + 1, size - 1);
  platform::Array<double, 3> cmo("cmo", 2, 16 * 4, 8);
  platform::Array<double, 2> occmo("occmo", 2, 8), epsmo("epsmo", 2, 8);
  platform::Array<int> nocc("nocc", 2);
  int nbands = 0, nions = 0;
  bool spinpol = false;
  try {
    toolbox_molecules::rw_mosvasp(45, "R2", cmo, occmo, epsmo, nbands, nions, spinpol, nocc, norb);
  } catch (const platform::RunStop&) {
  }
  fuzz_support::close_units();
  return 0;
}
