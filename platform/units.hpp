// Units: integer numbers naming open sequential text files, as the toolbox routines receive them.
// Unit 6 is standard output and unit 5 standard input; others are opened by name. The records of
// standard output are held in a buffer of the program's own and written out when it is full, at a
// flush, at every end of the run (a stop, and the floating-point signal too) and, when standard
// output is a terminal, after each record.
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
// discarding are deleted. Called by the process end and by the stop handler.
void units_end_of_run(bool failed);

// Writes out the records of standard output that the run has made and not yet written, with
// write(2) alone: safe in a signal handler (the floating-point signal calls it before the process
// ends). The records of the other units are not written.
void write_pending_output();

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
