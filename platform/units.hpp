// Units: integer numbers naming open sequential text files, as the toolbox routines receive them.
// Unit 6 is standard output and unit 5 standard input; others are opened by name. A file that
// exists is opened for reading alone and for writing only when a record is written to it. The
// records of unit 6 go into C's `stdout`, in call order with what the program writes there
// itself, or, in a program that asks for it, into a buffer that the signal handlers can write out.
#pragma once

#include <source_location>
#include <string>
#include <string_view>

#include "platform/record_stream.hpp"

namespace platform {

enum class FileStatus {
  old,      // the file must exist
  unknown,  // created when missing, overwritten from the first write on
};

inline constexpr int stdin_unit = 5;
inline constexpr int stdout_unit = 6;

// Opens `file` on `unit`; a failure stops the run (status 2) naming the unit and the file.
void open_unit(int unit, std::string_view file, FileStatus status,
               std::source_location where = std::source_location::current());
// The same with a status test of the caller's own: 0 on success, else a positive code.
int open_unit_status(int unit, std::string_view file, FileStatus status);
// A unit so marked is deleted instead of kept when the run ends through a stop.
void discard_on_failure(int unit);

void close_unit(int unit);
void rewind_unit(int unit, std::source_location where = std::source_location::current());
void backspace_unit(int unit, std::source_location where = std::source_location::current());
void flush_unit(int unit);

bool unit_is_open(int unit);
bool file_exists(std::string_view name);
// Name of the file open on `unit` ("" when none).
std::string unit_file_name(int unit);

// The record stream of an open unit; an unopened unit stops the run.
RecordStream& unit_stream(int unit, std::source_location where = std::source_location::current());

// End of the run: every open unit is closed (flushed), or, after a failure, the units marked for
// discarding are deleted. Called by the process end and by the stop handler. A failed write of
// standard output stops the run (status 2, "write error on standard output: <reason>"), here as
// at every write and flush of unit 6; on the way out of a failed run it is only told on standard
// error.
void units_end_of_run(bool failed);

// Makes unit 6 hold its records in a static buffer of 64 KB instead of C's `stdout`, each whole
// when it fits, written with write(2) when the next record does not fit, at a flush, at every end
// of the run and after each record on a terminal, and by the signal handlers of stop.hpp before
// the process ends. For a program that prints through the units alone (the tool): called once by
// its process entry, first. What the program writes to `stdout` itself is written out before the
// buffer at each of these times.
void use_signal_safe_console();

// Writes out what unit 6's buffer holds and has not yet written, with write(2) alone, every signal
// held back during each write so that no byte is written twice: safe in a signal handler. Nothing
// when unit 6 writes into C's `stdout` (a signal handler cannot write that stream). The records
// of the other units are not written.
void write_pending_output();

// Opens /dev/null on each of descriptors 0, 1 and 2 that is closed, so that no file the run opens
// takes its place: for reading on 1 and 2 (a write of standard output then fails and is told),
// for writing on 0. For a command-line tool, called by its process entry before anything else.
void open_closed_standard_descriptors();

// Redirects unit 6 into a text for the life of the object (console output checked in tests).
class ConsoleCapture {
 public:
  ConsoleCapture();
  ~ConsoleCapture();
  ConsoleCapture(const ConsoleCapture&) = delete;
  ConsoleCapture& operator=(const ConsoleCapture&) = delete;
  // Everything written so far, records ended by '\n' (an open record not included).
  std::string text() const;

 private:
  std::string captured_;
  void* previous_;
};

}  // namespace platform
