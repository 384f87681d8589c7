// Reading text files line by line: views of the records of a unit, the line number kept, and
// failures that name the file, the line and its text. The readers find their place by what a line
// says (a label, a first word) and parse numbers from the views without locale.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/record_stream.hpp"

namespace toolbox_abc {

// A record without its trailing carriage return (files written on Windows).
std::string_view without_cr(std::string_view record);

// Whether a record holds nothing but blanks (spaces, tabs, carriage returns).
bool is_blank(std::string_view record);

// The record from its first non-blank character on.
std::string_view after_blanks(std::string_view record);

// Whether the record, leading blanks passed over, begins with `word`.
bool starts_with_word(std::string_view record, std::string_view word);

// Blank-separated fields of a record, taken one at a time.
class Fields {
 public:
  explicit Fields(std::string_view text) : rest_(text) {}
  // The next field, or an empty view when none is left.
  std::string_view next();
  // How many fields are left (the cursor does not move).
  int count_left() const;
  std::string_view rest() const { return rest_; }

 private:
  std::string_view rest_;
};

// A whole field as a number: nothing else in it, no overflow. An integer is [sign] digits; a real
// is [sign] (digits [. [digits]] | . digits) [(E|e|D|d) [sign] digits], one sign at most before the
// mantissa and before the exponent's digits, the Fortran exponent letters D and d taken as E. The
// one rule of every reader for numbers: only these plain decimal forms are numbers, so "nan",
// "inf", "infinity" (any case, any sign), hexadecimal forms, "+-5", a field with anything after
// the number ("1e-400abc") and values beyond the range of a double ("1e999", and "1" and 310 zeros
// then "e-1") are refused, and the reader stops naming the file, the line and the text. A real
// accepted is the correctly rounded double of the whole field; a value below the smallest double
// ("1e-999", "-1e-400", "0." and 330 zeros then "1") is 0 with the field's sign.
std::optional<int> parse_int(std::string_view field);
std::optional<double> parse_real(std::string_view field);

namespace line_reader_detail {
// parse_real without its direct scan of plain decimals: the general path alone, which the tests
// hold the fast one to.
std::optional<double> parse_real_plain(std::string_view field);
}  // namespace line_reader_detail

// Opens the file named by `name`, trailing blanks removed, on `unit` for reading, and gives that
// name. When no such file exists, writes "<name> does not exist. EXIT" on standard output (`name`
// as passed, its trailing blanks kept) and stops the run after the message.
std::string_view open_existing_or_stop(int unit, std::string_view name);

// The records of an open unit with the number of the line last read (from 1), counted on from the
// unit's own count: a reader made in the middle of a file (the next frame of an XYZ file) names
// the file's lines.
class LineReader {
 public:
  LineReader(int unit, std::string_view what);

  // The next record (the unit has dropped a CR LF line end whole); false at the end of the file.
  bool next(std::string_view& record) {
    if (!stream_->next_record(record)) {
      backed_ = false;
      return false;
    }
    line_ += backed_ ? 0 : 1;
    backed_ = false;
    return true;
  }
  // The next record that is not blank; false at the end of the file.
  bool next_nonblank(std::string_view& record);
  // The next record, which must exist: the end of the file stops the run, saying what was expected.
  std::string_view need(std::string_view expected);
  std::string_view need_nonblank(std::string_view expected);
  // The same, the expectation being "<expected> <number>" (built only when the file ends).
  std::string_view need(std::string_view expected, int number);
  std::string_view need_nonblank(std::string_view expected, int number);
  // Passes over records up to one whose first non-blank character is `stop1` or `stop2`, which is
  // left to be read again (or to the end of the file); gives the number of records passed over
  // whose first non-blank character is `counted`.
  int pass_over(char stop1, char stop2, char counted) {
    const char stops[2] = {stop1, stop2};
    const int first = line_ + (backed_ ? 0 : 1);  // the line of the first record looked at
    const platform::RecordStream::Passed passed = stream_->pass_over(std::string_view(stops, 2), counted);
    line_ = first + passed.records - (passed.stopped ? 0 : 1);
    backed_ = passed.stopped;
    return passed.counted;
  }
  // Makes the record last returned the next one again.
  void back();

  int line() const { return line_; }
  std::string where() const;  // "PROCAR file 'x' (unit 41), line 12"

  // Stops the run (status 2): "<where>: <problem>: '<text>'".
  [[noreturn]] void fail(std::string_view problem, std::string_view text) const;
  // Stops the run (status 2): "<where>: <problem>".
  [[noreturn]] void fail(std::string_view problem) const;
  // Stops the run (status 2) at the end of the file: "<what> <file> ends after line N: expected
  // <problem>", or for a file with no record at all "<what> <file> is empty: expected <problem>".
  [[noreturn]] void fail_at_end(std::string_view problem) const;

  // A field of the current line as a number, or a stop naming what it should have been.
  int int_field(std::string_view field, std::string_view what, std::string_view record) const;
  double real_field(std::string_view field, std::string_view what, std::string_view record) const;

 private:
  platform::RecordStream* stream_;
  std::string what_;
  int line_ = 0;
  bool backed_ = false;
};

}  // namespace toolbox_abc
