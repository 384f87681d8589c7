#include "toolbox/molecules/structure_files/counts.hpp"

#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>

#include "platform/stop.hpp"
#include "platform/units.hpp"

namespace toolbox_molecules::counts {

namespace {

[[noreturn]] void refuse(int unit, const std::string& why) {
  platform::runtime_stop(why + " (" + platform::unit_stream(unit).describe_at() + ")");
}

}  // namespace

int checked_total(int unit, platform::ArrayView<const int> counts, int n, std::string_view what) {
  std::int64_t total = 0;
  for (int k = 1; k <= n; ++k) {
    const int count = counts(k);
    if (count < 0) refuse(unit, "Negative atom " + std::string(what) + " " + std::to_string(k) + ": " + std::to_string(count));
    total += count;
    if (total > std::numeric_limits<int>::max())
      refuse(unit, "The atom counts add up to more than " + std::to_string(std::numeric_limits<int>::max()) + " atoms");
  }
  return static_cast<int>(total);
}

void check_count(int unit, int count, std::string_view what) {
  if (count < 0) refuse(unit, "Negative " + std::string(what) + ": " + std::to_string(count));
}

void check_room(int unit, int nat, std::string_view what) {
  const std::string name = platform::unit_file_name(unit);
  if (name.empty() || nat <= 0) return;
  std::error_code error;
  const auto bytes = std::filesystem::file_size(name, error);
  if (error) return;
  // The shortest record of an atom is one character and its line end.
  if (static_cast<std::uintmax_t>(nat) > bytes / 2 + 1)
    refuse(unit, "The " + std::string(what) + " " + std::to_string(nat) + " is more atoms than the " +
                     std::to_string(bytes) + " bytes of the file can hold");
}

}  // namespace toolbox_molecules::counts
