#include "toolbox/molecules/structure_files/counts.hpp"

#include <filesystem>
#include <string>

#include "platform/units.hpp"

namespace toolbox_molecules::counts {

bool file_can_hold(int unit, int nat, std::uintmax_t& bytes) {
  bytes = 0;
  const std::string name = platform::unit_file_name(unit);
  if (name.empty() || nat <= 0) return true;
  std::error_code error;
  const auto size = std::filesystem::file_size(name, error);
  if (error) return true;
  bytes = size;
  // The shortest record of an atom is one character and its line end.
  return static_cast<std::uintmax_t>(nat) <= size / 2 + 1;
}

}  // namespace toolbox_molecules::counts
