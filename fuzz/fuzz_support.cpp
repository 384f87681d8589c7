#include "fuzz_support.hpp"

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/stop.hpp"
#include "platform/units.hpp"

namespace fuzz_support {

void setup() {
  static const bool done = [] {
    platform::set_stop_handler(&platform::throw_stops);
    const auto dir = std::filesystem::temp_directory_path() / ("hessianpick-fuzz-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::filesystem::current_path(dir);
    return true;
  }();
  (void)done;
}

std::string write_input(const std::string& name, const std::uint8_t* data, std::size_t size) {
  std::ofstream(name, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                static_cast<std::streamsize>(size));
  return name;
}

void close_units() { platform::units_end_of_run(false); }

}  // namespace fuzz_support
