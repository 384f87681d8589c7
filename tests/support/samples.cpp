/*
 * Finds the folder of sample files once per process and builds paths into it.
 */
#include "support/samples.hpp"

#include <cstdlib>
#include <filesystem>

namespace test_support {

const std::string& samples_dir() {
  // The first candidate holding SOURCES.md wins, the environment variable before the built-in
  // default. The result is cached, so later changes to the variable are not seen.
  static const std::string dir = [] {
    namespace fs = std::filesystem;
    const char* env = std::getenv("HESSIANPICK_SAMPLES_DIR");
    for (const std::string& candidate : {std::string(env != nullptr ? env : ""), std::string(SAMPLES_DEFAULT_DIR)}) {
      std::error_code ec;
      if (!candidate.empty() && fs::exists(fs::path(candidate) / "SOURCES.md", ec)) return candidate;
    }
    return std::string();
  }();
  return dir;
}

// A leading '/' avoids a doubled separator.
std::string sample(const std::string& name) { return samples_dir() + (name.starts_with('/') ? "" : "/") + name; }

}  // namespace test_support
