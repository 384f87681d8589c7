/*
 * Holds the command line in a function-local static vector that set_command_line replaces whole.
 * Before it is set, the count is 0 and every argument is empty.
 */
#include "platform/args.hpp"

namespace platform {

namespace {
std::vector<std::string>& arguments() {
  static std::vector<std::string> stored;
  return stored;
}
}  // namespace

void set_command_line(int argc, const char* const* argv) { arguments().assign(argv, argv + argc); }

int command_argument_count() { return arguments().empty() ? 0 : static_cast<int>(arguments().size()) - 1; }

std::string command_argument(int n) {
  if (n < 0 || n >= static_cast<int>(arguments().size())) return {};
  return arguments()[static_cast<std::size_t>(n)];
}

}  // namespace platform
