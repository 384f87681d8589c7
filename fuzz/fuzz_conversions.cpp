// The text-to-number conversions on arbitrary texts: each returns a number or stops clearly.
#include <string_view>

#include "fuzz_support.hpp"
#include "platform/stop.hpp"
#include "toolbox/text/conversions.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz_support::setup();
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    (void)toolbox_abc::c2i(text);
  } catch (const platform::RunStop&) {
  }
  try {
    (void)toolbox_abc::c2r(text);
  } catch (const platform::RunStop&) {
  }
  try {
    (void)toolbox_abc::c2f(text);
  } catch (const platform::RunStop&) {
  }
  return 0;
}
