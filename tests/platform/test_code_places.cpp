// Names of code addresses, as the backtraces of stops print them: looked up in the program's own
// symbol table, with the offset that addr2line takes.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <string>

#include "platform/code_places.hpp"

// Two functions of this file, one visible outside it and one local, kept out of line.
extern "C" __attribute__((noinline)) int code_places_visible(int k) { return k * 3 + 1; }

namespace {

__attribute__((noinline)) int local_function(int k) { return k * 5 - 2; }

const char* start_of(int (*f)(int)) { return reinterpret_cast<const char*>(f); }

std::string own_executable() {
  char path[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  return n > 0 ? std::string(path, static_cast<std::size_t>(n)) : std::string();
}

TEST(CodePlaces, NameTheFunctionsOfTheProgramVisibleOrLocal) {
  ASSERT_EQ(code_places_visible(1) + local_function(1), 7);
  const struct {
    const char* name;
    int (*function)(int);
  } cases[] = {{"code_places_visible", &code_places_visible}, {"local_function", &local_function}};
  for (const auto& c : cases) {
    // An address inside the function, and its first byte as an exact (not a return) address.
    const platform::CodePlace inside = platform::code_place(start_of(c.function) + 2);
    ASSERT_NE(inside.function, nullptr) << c.name;
    EXPECT_NE(std::string(inside.function).find(c.name), std::string::npos) << inside.function;
    EXPECT_EQ(inside.function_offset, 1u) << c.name;
    const platform::CodePlace first = platform::code_place(start_of(c.function), false);
    ASSERT_NE(first.function, nullptr) << c.name;
    EXPECT_STREQ(first.function, inside.function);
    EXPECT_EQ(first.function_offset, 0u);
    EXPECT_EQ(std::string(first.object), own_executable());
  }
}

// A return address is looked up at the call before it: the first byte of a function, taken as the
// return address of a call that ended the function before it, is not named after this function.
TEST(CodePlaces, AReturnAddressBelongsToTheCallBeforeIt) {
  const platform::CodePlace exact = platform::code_place(start_of(&code_places_visible), false);
  const platform::CodePlace returned = platform::code_place(start_of(&code_places_visible), true);
  ASSERT_NE(exact.function, nullptr);
  if (returned.function) {
    EXPECT_STRNE(returned.function, exact.function);
  }
  EXPECT_EQ(returned.offset, exact.offset);
}

// The offset is the address as the file numbers it, which is what addr2line takes: for a program
// loaded at an address of the system's choosing, the address less the start of the program.
TEST(CodePlaces, OffsetIsTheAddressInTheFile) {
  Dl_info info{};
  ASSERT_NE(dladdr(reinterpret_cast<const void*>(&code_places_visible), &info), 0);
  const platform::CodePlace place = platform::code_place(start_of(&code_places_visible), false);
  const auto base = reinterpret_cast<std::uintptr_t>(info.dli_fbase);
  const auto address = reinterpret_cast<std::uintptr_t>(&code_places_visible);
  // A program built at fixed addresses numbers them as they are.
  const std::uintptr_t expected = base == 0x400000 ? address : address - base;
  EXPECT_EQ(place.offset, expected);
}

TEST(CodePlaces, FunctionsOfSharedLibrariesAreNamedFromTheirOwnTables) {
  const platform::CodePlace place = platform::code_place(reinterpret_cast<const void*>(&getpid), false);
  ASSERT_NE(place.object[0], '\0');
  ASSERT_NE(place.function, nullptr);
  EXPECT_NE(std::string(place.function).find("getpid"), std::string::npos) << place.function;
}

TEST(CodePlaces, AnAddressOutsideEveryLoadedObjectHasNoName) {
  int on_the_stack = 0;
  const platform::CodePlace place = platform::code_place(&on_the_stack, false);
  EXPECT_STREQ(place.object, "");
  EXPECT_EQ(place.function, nullptr);
}

}  // namespace
