// Names for code addresses, for the backtraces of run-time stops.
//
// The loaded object that holds an address is found among the program's own loaded objects, and
// the function around it in that object's symbol table (.symtab, or .dynsym when the file is
// stripped), read from the file itself. This works the same in a fully static program, where the
// C library's backtrace_symbols has no dynamic symbol table to look in, and it names the functions
// local to a file as well. Nothing here allocates: the file is mapped read-only once and kept, so
// that the floating-point signal path may use it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

struct CodePlace {
  // Path of the loaded object (the executable's own path for the program); "" when no loaded
  // object holds the address.
  const char* object = "";
  // The address as the object's file numbers it: what `addr2line -f -e <object>` takes.
  std::uintptr_t offset = 0;
  // The function's name as the symbol table holds it (mangled), or nullptr when the file has no
  // symbol for the address.
  const char* function = nullptr;
  // Offset of the address from the start of that function.
  std::uintptr_t function_offset = 0;
};

// Where `address` lies. For a return address taken from a backtrace pass `return_address` true:
// the function is then looked up one byte earlier, at the call itself, so that a call ending a
// function (a call that does not return) is not named after the function that follows it.
CodePlace code_place(const void* address, bool return_address = true);

}  // namespace platform
