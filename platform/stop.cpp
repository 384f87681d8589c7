#include "platform/stop.hpp"

#include <cfenv>
#include <cstdint>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <cxxabi.h>
#include <execinfo.h>
#include <unistd.h>

#include "platform/code_places.hpp"
#include "platform/units.hpp"

namespace platform {

namespace {

StopHandler current_handler = &terminate_process;

// "#6  hessianpick::run() in /path/Hessianpick(+0x8919)": one line per frame, names demangled,
// each with the offset that `addr2line -f -e <file>` resolves (also when the file has no symbols).
void write_backtrace() {
  void* frames[64];
  const int count = backtrace(frames, 64);
  std::fputs("\nError termination. Backtrace:\n", stderr);
  for (int i = 0; i < count; ++i) {
    const CodePlace place = code_place(frames[i]);
    char* demangled = nullptr;
    if (place.function) {
      int status = 0;
      demangled = abi::__cxa_demangle(place.function, nullptr, nullptr, &status);
    }
    const char* name = demangled ? demangled : place.function ? place.function : "??";
    if (place.object[0] != '\0')
      std::fprintf(stderr, "#%-2d %s in %s(+0x%jx)\n", i, name, place.object,
                   static_cast<std::uintmax_t>(place.offset));
    else
      std::fprintf(stderr, "#%-2d %s at %p\n", i, name, frames[i]);
    std::free(demangled);
  }
}

// The same for the signal path, without allocating: names as the symbol table holds them.
void write_backtrace_raw() {
  void* frames[64];
  const int count = backtrace(frames, 64);
  for (int i = 0; i < count; ++i) {
    const CodePlace place = code_place(frames[i]);
    char line[1024];
    std::size_t n = 0;
    auto put = [&](const char* text) {
      for (; *text && n < sizeof line - 1; ++text) line[n++] = *text;
    };
    auto put_number = [&](std::uintmax_t value, unsigned base) {
      char digits[24];
      int k = 0;
      do {
        digits[k++] = "0123456789abcdef"[value % base];
        value /= base;
      } while (value > 0);
      while (k > 0 && n < sizeof line - 1) line[n++] = digits[--k];
    };
    put("#");
    put_number(static_cast<std::uintmax_t>(i), 10);
    put(i < 10 ? "  " : " ");
    put(place.function ? place.function : "??");
    put(" in ");
    put(place.object[0] != '\0' ? place.object : "??");
    put("(+0x");
    put_number(place.object[0] != '\0' ? place.offset : reinterpret_cast<std::uintptr_t>(frames[i]), 16);
    put(")\n");
    [[maybe_unused]] auto written = write(STDERR_FILENO, line, n);
  }
}

// The message as it is printed: whole, a NUL byte in it shown as "\0".
std::string printable(std::string_view message) {
  std::string text;
  text.reserve(message.size());
  for (char c : message) {
    if (c == '\0')
      text += "\\0";
    else
      text += c;
  }
  return text;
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

void write_text(const char* text) { [[maybe_unused]] auto written = write(STDERR_FILENO, text, std::strlen(text)); }

// The signals that end a run through these handlers: the floating-point trap, then the ones
// that end a process from outside or from a reader of standard output that has gone.
constexpr int ending_signals[] = {SIGFPE, SIGINT, SIGTERM, SIGHUP, SIGPIPE};

// Every handler: the files named for removal go first, then the message (the trap's alone), then
// what standard output holds (a reader that has gone makes that write fail, not end the
// process), the backtrace of the trap, and the end of the process by the signal itself. The
// handlers hold back each other's signals, so that none of them runs inside another.
extern "C" void on_ending_signal(int signal_number, siginfo_t* info, void*) {
  for (int k = 0; k < doomed_slots; ++k)
    if (doomed_in_use[k]) unlink(doomed_paths[k]);
  const bool trap = signal_number == SIGFPE;
  if (trap)
    write_text("\nProgram received signal SIGFPE: Floating-point exception - erroneous arithmetic operation.\n");
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, nullptr);
  // A trap that the arithmetic raised (not one sent by kill) cannot stand inside the C library's
  // stdio, so the C stream can be written out too.
  if (trap && info != nullptr && info->si_code > 0) std::fflush(stdout);
  write_pending_output();
  if (trap) {
    write_text("\nBacktrace for this error:\n");
    write_backtrace_raw();
  }
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  sigaction(signal_number, &default_action, nullptr);
  sigset_t own;
  sigemptyset(&own);
  sigaddset(&own, signal_number);
  pthread_sigmask(SIG_UNBLOCK, &own, nullptr);
  raise(signal_number);
  _exit(128 + signal_number);
}

// Installs the handler for one signal; one the process was started ignoring stays ignored when
// `keep_ignored` (a run under nohup, or in the background of a shell, keeps its signals).
void handle_ending_signal(int signal_number, bool keep_ignored) {
  struct sigaction action {};
  if (keep_ignored && sigaction(signal_number, nullptr, &action) == 0 && action.sa_handler == SIG_IGN) return;
  action = {};
  action.sa_sigaction = on_ending_signal;
  action.sa_flags = SA_SIGINFO | SA_RESTART;
  sigemptyset(&action.sa_mask);
  for (const int s : ending_signals) sigaddset(&action.sa_mask, s);
  sigaction(signal_number, &action, nullptr);
}

}  // namespace

RunStop::RunStop(StopInfo info)
    : std::runtime_error(info.message.empty() ? std::string("program stop") : printable(info.message)),
      info_(std::move(info)) {}

void terminate_process(const StopInfo& info) {
  const bool failed = info.status == exit_runtime || info.status == exit_allocation;
  // Whatever the status, the run did not reach its end: files marked for discarding go.
  units_end_of_run(true);
  if (failed) {
    const std::string message = printable(info.message);
    std::fprintf(stderr, "At line %u of file %s\nRuntime error: ", static_cast<unsigned>(info.where.line()),
                 info.where.file_name());
    std::fwrite(message.data(), 1, message.size(), stderr);
    std::fputc('\n', stderr);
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
  dispatch({exit_allocation, "Error allocating " + std::to_string(bytes) + " bytes: " + std::string(reason), where});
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

bool remove_after_signal(std::string_view path) {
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

void keep_after_signal(std::string_view path) {
  const std::string full = absolute_path(path);
  for (int k = 0; k < doomed_slots; ++k)
    if (doomed_in_use[k] && full == doomed_paths[k]) doomed_in_use[k] = 0;
}

void trap_floating_overflow() {
  feenableexcept(FE_OVERFLOW);
  handle_ending_signal(SIGFPE, false);
  // An exception that nothing catches ends the run through std::terminate: standard output is
  // written out first, then the handler that was there says what was thrown.
  static std::terminate_handler previous = std::get_terminate();
  std::set_terminate([] {
    std::fflush(stdout);
    write_pending_output();
    if (previous) previous();
    std::abort();
  });
}

void trap_ending_signals() {
  for (const int s : ending_signals)
    if (s != SIGFPE) handle_ending_signal(s, true);
}

}  // namespace platform
