// The PROOUT reader on arbitrary bytes: it fills the coefficients or stops clearly, quickly and
// in memory proportional to the input. The first byte chooses 9 or 16 orbital slots per ion.
#include <string>

#include "fuzz_support.hpp"
#include "platform/array.hpp"
#include "platform/stop.hpp"
#include "platform/units.hpp"
#include "toolbox/molecules/electronic/proout.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz_support::setup();
  if (size == 0) return 0;
  const int norb = (data[0] & 1) != 0 ? 16 : 9;
  fuzz_support::write_input("PROOUT.1", data + 1, size - 1);
  // The caller's arrays (12 ions of 16 slots, 40 bands) are made once and cleared for each input.
  static platform::Array<double, 3> cmo("cmo", 2, 16 * 12, 40);
  static platform::Array<double, 2> occmo("occmo", 2, 40);
  cmo.fill(0.0);
  occmo.fill(0.0);
  int nkpts = 0, nbands = 0, nions = 0;
  try {
    platform::ConsoleCapture console;
    toolbox_molecules::read_proout("PROOUT", 43, 1, cmo, occmo, 0, nkpts, nbands, nions, false, norb);
  } catch (const platform::RunStop&) {
  }
  fuzz_support::close_units();
  return 0;
}
