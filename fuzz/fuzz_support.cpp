#include "fuzz_support.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/stop.hpp"
#include "platform/units.hpp"

// AddressSanitizer's defaults, tuned for many small inputs (ASAN_OPTIONS given at run time still
// take precedence):
// - every stop is a thrown exception, after which the whole fake stack kept for use-after-return
//   checks is swept: a fake stack of 64 KiB a size class keeps the checks and makes the sweep cheap;
// - freed memory is held back (poisoned) for the next 64 MB of frees rather than 256 MB: many
//   inputs' worth, and fresh pages are not faulted in for every allocation.
extern "C" const char* __asan_default_options() { return "max_uar_stack_size_log=16:quarantine_size_mb=64"; }

namespace fuzz_support {

namespace {

std::filesystem::path& scratch() {
  static std::filesystem::path dir;
  return dir;
}

void remove_scratch() {
  std::error_code ignored;
  std::filesystem::current_path(scratch().parent_path(), ignored);
  std::filesystem::remove_all(scratch(), ignored);
}

// The input is written and read again for every run: a folder in memory keeps that from reaching
// a disk (a rewritten file on ext4 is flushed when it is closed).
std::filesystem::path scratch_parent() {
  std::error_code ec;
  if (const char* chosen = std::getenv("HESSIANPICK_FUZZ_SCRATCH"); chosen && *chosen) return chosen;
  if (std::filesystem::is_directory("/dev/shm", ec) && access("/dev/shm", W_OK) == 0) return "/dev/shm";
  return std::filesystem::temp_directory_path();
}

}  // namespace

void setup() {
  static const bool done = [] {
    platform::set_stop_handler(&platform::throw_stops);
    scratch() = scratch_parent() / ("hessianpick-fuzz-" + std::to_string(getpid()));
    std::filesystem::create_directories(scratch());
    std::filesystem::current_path(scratch());
    std::atexit(remove_scratch);  // a crash or a timeout leaves the folder for a look
    return true;
  }();
  (void)done;
}

std::string write_input(const std::string& name, const std::uint8_t* data, std::size_t size) {
  const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) std::abort();  // the scratch folder itself is broken: nothing can be tested
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::write(fd, data + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) std::abort();
    done += static_cast<std::size_t>(n);
  }
  ::close(fd);
  return name;
}

void close_units() { platform::units_end_of_run(false); }

}  // namespace fuzz_support
