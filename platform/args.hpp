// The command line, stored once by the process entry.
#pragma once

#include <string>
#include <vector>

namespace platform {

void set_command_line(int argc, const char* const* argv);
// Number of arguments after the program name.
int command_argument_count();
// Argument n (0 is the program name); "" beyond the last.
std::string command_argument(int n);

}  // namespace platform
