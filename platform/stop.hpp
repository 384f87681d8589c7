// Run-time stops.
//
// Every way a run can end early goes through this file: a failed run-time test (index or substring
// out of bounds, a text argument of the wrong length, an array created twice), a read, open or write
// that fails without a status test of its own, a failed allocation, and a program stop after a message.
// The default handler flushes and closes the units, writes the message with a backtrace to standard
// error and ends the process; unit tests install `throw_stops` and catch `RunStop` instead.
#pragma once

#include <cstddef>
#include <source_location>
#include <stdexcept>
#include <string>
#include <string_view>

namespace platform {

// Exit statuses of the process.
inline constexpr int exit_normal = 0;         // the run did its work
inline constexpr int exit_allocation = 1;     // failed allocation
inline constexpr int exit_runtime = 2;        // failed run-time test, or failed read/open/write
inline constexpr int exit_after_message = 3;  // a stop that follows a program message (bad input)

// What a stop carries to its handler. `message` is the text after the source position, without the
// trailing newline ("Index '1001' of dimension 1 of array 'x' above upper bound of 1000"); it is empty
// for a program stop.
struct StopInfo {
  int status = exit_normal;
  std::string message;
  std::source_location where;
};

// Thrown by the `throw_stops` handler, so that a test can catch a stop.
class RunStop : public std::runtime_error {
 public:
  explicit RunStop(StopInfo info);
  int status() const { return info_.status; }
  const std::string& message() const { return info_.message; }
  const std::source_location& where() const { return info_.where; }

 private:
  StopInfo info_;
};

// A handler must not return: it ends the process or throws.
using StopHandler = void (*)(const StopInfo&);

// The default: flush and close every unit (deleting the ones marked for discarding), write
// "At line N of file F" and "Runtime error: <message>" and a backtrace to standard error for a
// failed run-time test or allocation (status 1 or 2), then exit with the status.
[[noreturn]] void terminate_process(const StopInfo& info);
// The test handler: throws RunStop.
[[noreturn]] void throw_stops(const StopInfo& info);

// Installs a handler and returns the previous one.
StopHandler set_stop_handler(StopHandler handler);

// A failed run-time test or a failed read, open or write: status 2.
[[noreturn]] void runtime_stop(std::string message, std::source_location where = std::source_location::current());
// A failed allocation of `bytes` bytes: status 1, "Error allocating N bytes: <reason>".
[[noreturn]] void allocation_stop(std::size_t bytes, std::string_view reason,
                                  std::source_location where = std::source_location::current());
// The run stops after a program message: status 3, nothing on standard error.
[[noreturn]] void program_stop(std::source_location where = std::source_location::current());

// Run-time failure messages shared by the checked types.
[[noreturn]] void bounds_stop(std::string_view name, int dimension, std::ptrdiff_t index, std::ptrdiff_t lower,
                              std::ptrdiff_t upper, std::source_location where);
[[noreturn]] void already_allocated_stop(std::string_view name, std::source_location where);

// Makes a floating-point overflow end the process through SIGFPE (status 136 in a shell): the
// files named to `remove_after_signal` deleted, then the message "Program received signal SIGFPE"
// on standard error, what standard output holds written out, a backtrace, and the end by the
// signal. What standard output holds is unit 6's buffer in a program that asked for it
// (`use_signal_safe_console`, units.hpp), and for a trap the arithmetic raised (not one sent by
// kill) C's `stdout` as well. Called once by the process entry. An exception that nothing
// catches (std::terminate) writes out standard output too.
void trap_floating_overflow();

// Makes SIGINT, SIGTERM, SIGHUP and SIGPIPE end the process as the trap does, with no message
// and no backtrace: the files named to `remove_after_signal` deleted, unit 6's buffer written out
// (in a program that asked for it), and the end by the signal itself (a shell's status 130, 143,
// 129, 141). A signal the process was started ignoring (nohup) stays ignored. Called once by the
// process entry; the sanitizers use none of these signals.
void trap_ending_signals();

// The signal path cannot go through the units (nothing there is safe in a signal handler), so the
// files a failed run must not leave behind are also named here: a fixed table of absolute paths
// that the handlers of the two routines above unlink. False when the table is full or the path
// too long for it.
bool remove_after_signal(std::string_view path);
// Takes a path out of that table again (the file is complete, or has gone another way).
void keep_after_signal(std::string_view path);

}  // namespace platform
