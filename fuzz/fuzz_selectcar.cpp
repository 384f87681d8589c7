// A whole Hessianpick run on arbitrary input: the bytes before the first NUL are the SELECTCAR
// file, those after it (when there is one) the structure, else a small hexagonal cell. The run
// ends normally or stops clearly; a stop leaves no partial output behind. The run goes under the
// overflow trap of the process entry, so that a value whose arithmetic overflows is a crash here.
#include <algorithm>
#include <cfenv>
#include <string>

#include "fuzz_support.hpp"
#include "platform/args.hpp"
#include "platform/stop.hpp"
#include "platform/units.hpp"
#include "tools/hessianpick.hpp"

namespace {

const char structure[] =
    "slab\n1.0\n5.5 0.0 0.0\n2.75 4.763 0.0\n0.0 0.0 20.0\nPt O\n3 1\nSelective dynamics\nDirect\n"
    "0.0 0.0 0.1 F F F\n0.5 0.0 0.1 F F F\n0.0 0.5 0.1 F F F\n0.33 0.33 0.2 T T T\n";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz_support::setup();
  const std::uint8_t* end = data + size;
  const std::uint8_t* split = std::find(data, end, std::uint8_t{0});
  fuzz_support::write_input("SELECTCAR", data, static_cast<std::size_t>(split - data));
  if (split != end)
    fuzz_support::write_input("CONTCAR", split + 1, static_cast<std::size_t>(end - split - 1));
  else
    fuzz_support::write_input("CONTCAR", reinterpret_cast<const std::uint8_t*>(structure), sizeof structure - 1);
  const char* argv[] = {"Hessianpick"};
  platform::set_command_line(1, argv);
  feenableexcept(FE_OVERFLOW);
  try {
    platform::ConsoleCapture console;
    hessianpick::run();
  } catch (const platform::RunStop&) {
    platform::units_end_of_run(true);  // what the process end does after a stop
  }
  fedisableexcept(FE_OVERFLOW);
  fuzz_support::close_units();
  return 0;
}
