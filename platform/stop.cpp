#include "platform/stop.hpp"

#include <cfenv>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <cxxabi.h>
#include <execinfo.h>
#include <unistd.h>

#include "platform/units.hpp"

namespace platform {

namespace {

StopHandler current_handler = &terminate_process;

// "#2  platform::runtime_stop(...) in ./Hessianpick": one line per frame, names demangled.
void write_backtrace() {
  void* frames[64];
  const int count = backtrace(frames, 64);
  std::fputs("\nError termination. Backtrace:\n", stderr);
  char** symbols = backtrace_symbols(frames, count);
  if (!symbols) {
    std::fflush(stderr);
    backtrace_symbols_fd(frames, count, STDERR_FILENO);
    return;
  }
  for (int i = 0; i < count; ++i) {
    // Each symbol reads "binary(mangled+offset) [address]".
    std::string text = symbols[i];
    const auto open = text.find('(');
    const auto plus = text.find('+', open);
    std::string binary = text.substr(0, open);
    std::string name = "??";
    if (open != std::string::npos && plus != std::string::npos && plus > open + 1) {
      name = text.substr(open + 1, plus - open - 1);
      int status = 0;
      if (char* demangled = abi::__cxa_demangle(name.c_str(), nullptr, nullptr, &status)) {
        name = demangled;
        std::free(demangled);
      }
    }
    std::fprintf(stderr, "#%-2d %s in %s\n", i, name.c_str(), binary.c_str());
  }
  std::free(symbols);
}

[[noreturn]] void dispatch(StopInfo info) {
  current_handler(info);
  // A handler that returns would let the run go on past a stop.
  terminate_process(info);
}

// The files the signal path deletes: fixed storage, so that the handler reads it without allocating.
constexpr int doomed_slots = 16;
constexpr std::size_t doomed_path_max = 4096;
char doomed_paths[doomed_slots][doomed_path_max];
volatile std::sig_atomic_t doomed_in_use[doomed_slots];

std::string absolute_path(std::string_view path) {
  if (!path.empty() && path.front() == '/') return std::string(path);
  char here[doomed_path_max];
  if (!getcwd(here, sizeof here)) return std::string(path);
  return std::string(here) + "/" + std::string(path);
}

extern "C" void on_floating_exception(int signal_number) {
  for (int k = 0; k < doomed_slots; ++k)
    if (doomed_in_use[k]) unlink(doomed_paths[k]);
  static const char text[] =
      "\nProgram received signal SIGFPE: Floating-point exception - erroneous arithmetic operation.\n";
  [[maybe_unused]] auto written = write(STDERR_FILENO, text, sizeof text - 1);
  void* frames[64];
  const int count = backtrace(frames, 64);
  static const char head[] = "\nBacktrace for this error:\n";
  written = write(STDERR_FILENO, head, sizeof head - 1);
  backtrace_symbols_fd(frames, count, STDERR_FILENO);
  std::signal(signal_number, SIG_DFL);
  std::raise(signal_number);
}

}  // namespace

RunStop::RunStop(StopInfo info)
    : std::runtime_error(info.message.empty() ? std::string("program stop") : info.message),
      info_(std::move(info)) {}

void terminate_process(const StopInfo& info) {
  const bool failed = info.status == exit_runtime || info.status == exit_allocation;
  // Whatever the status, the run did not reach its end: files marked for discarding go.
  units_end_of_run(true);
  if (failed) {
    std::fprintf(stderr, "At line %u of file %s\nRuntime error: %s\n",
                 static_cast<unsigned>(info.where.line()), info.where.file_name(), info.message.c_str());
    write_backtrace();
  }
  std::fflush(nullptr);
  std::_Exit(info.status);
}

void throw_stops(const StopInfo& info) { throw RunStop(info); }

StopHandler set_stop_handler(StopHandler handler) {
  StopHandler previous = current_handler;
  current_handler = handler ? handler : &terminate_process;
  return previous;
}

void runtime_stop(std::string message, std::source_location where) {
  dispatch({exit_runtime, std::move(message), where});
}

void allocation_stop(std::size_t bytes, std::string_view reason, std::source_location where) {
  dispatch({exit_allocation, "Error allocating " + std::to_string(bytes) + " bytes: " + std::string(reason),
            where});
}

void program_stop(std::source_location where) { dispatch({exit_after_message, {}, where}); }

void bounds_stop(std::string_view name, int dimension, std::ptrdiff_t index, std::ptrdiff_t lower,
                 std::ptrdiff_t upper, std::source_location where) {
  std::string message = "Index '" + std::to_string(index) + "' of dimension " + std::to_string(dimension) +
                        " of array '" + std::string(name) + "'";
  if (index < lower)
    message += " below lower bound of " + std::to_string(lower);
  else
    message += " above upper bound of " + std::to_string(upper);
  runtime_stop(std::move(message), where);
}

void already_allocated_stop(std::string_view name, std::source_location where) {
  runtime_stop("Attempting to allocate already allocated variable '" + std::string(name) + "'", where);
}

bool remove_after_floating_exception(std::string_view path) {
  const std::string full = absolute_path(path);
  if (full.size() >= doomed_path_max) return false;
  for (int k = 0; k < doomed_slots; ++k) {
    if (doomed_in_use[k]) continue;
    std::memcpy(doomed_paths[k], full.c_str(), full.size() + 1);
    doomed_in_use[k] = 1;
    return true;
  }
  return false;
}

void keep_after_floating_exception(std::string_view path) {
  const std::string full = absolute_path(path);
  for (int k = 0; k < doomed_slots; ++k)
    if (doomed_in_use[k] && full == doomed_paths[k]) doomed_in_use[k] = 0;
}

void trap_floating_overflow() {
  feenableexcept(FE_OVERFLOW);
  std::signal(SIGFPE, on_floating_exception);
}

}  // namespace platform
