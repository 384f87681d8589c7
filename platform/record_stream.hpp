// The medium under the layout and free-form engines: a sequence of records that can be read one by
// one and written one by one. A unit (file, standard output) and a text variable (internal file)
// are the two kinds; the engines see only this interface.
#pragma once

#include <cstddef>
#include <source_location>
#include <string>
#include <string_view>

namespace platform {

class RecordStream {
 public:
  virtual ~RecordStream() = default;

  // Input: the next record, without its line end; false at the end of the file. The view stays
  // valid until the next operation on the stream.
  virtual bool next_record(std::string_view& record) = 0;
  // Input: moves back one record (the one last returned by next_record), so that it is read again.
  virtual void back_one_record() = 0;

  // Input: what pass_over met.
  struct Passed {
    int records = 0;       // records passed over
    int counted = 0;       // of them, those whose first character is the counted one
    bool stopped = false;  // a record of `stops` was met (else the end of the file)
  };
  // Input: passes over records up to the first whose first character other than blanks and tabs
  // is one of `stops`, which is left to be read next as after back_one_record, or to the end of
  // the file. Counts the records passed over whose first such character is `counted`. The same as
  // next_record record by record; a unit does it over its window directly.
  virtual Passed pass_over(std::string_view stops, char counted);

  // Output: the record being written, open for appending. After a non-advancing write it still
  // holds what that write left; the next write continues it.
  virtual std::string& open_record() = 0;
  // Output: ends the open record.
  virtual void end_record() = 0;
  // Output: a non-advancing write left the open record, even an empty one, for the next write;
  // a file ends it (one line end) when it is closed or read, as any other record.
  virtual void hold_record() {}

  // "unit 11, file 'CONTCAR'" or "internal file": what failure messages name.
  virtual std::string describe() const = 0;
  // Length of a record of an internal file (writes may not go beyond it); 0 for units.
  virtual std::size_t record_length() const { return 0; }
  // Line number in the file of the record last read (or written); 0 when unknown.
  virtual int line() const { return 0; }
  // Whether reading met the end of a file that holds no record at all.
  virtual bool known_empty() const { return false; }

  // What a read failure names: "unit 11, file 'CONTCAR', line 7".
  std::string describe_at() const {
    const int n = line();
    return n > 0 ? describe() + ", line " + std::to_string(n) : describe();
  }
  // What an end of file names: "unit 11, file 'CONTCAR', after line 7", or for a file without
  // records "unit 11, file 'CONTCAR', which is empty".
  std::string describe_end() const {
    if (known_empty()) return describe() + ", which is empty";
    const int n = line();
    return n > 0 ? describe() + ", after line " + std::to_string(n) : describe();
  }
  // The failure of a read at the end of the file: "End of file (unit 11, file 'X', after line 7)",
  // or "End of file: the file is empty (unit 11, file 'X')".
  std::string end_of_file_message() const {
    if (known_empty()) return "End of file: the file is empty (" + describe() + ")";
    return "End of file (" + describe_end() + ")";
  }
};

// A text variable as a one-record file (or, for writing, its fixed length as the record length).
// Writing more records than it holds, or a record longer than the text, stops the run ("End of
// record"), naming the statement's position `where`.
class TextRecords final : public RecordStream {
 public:
  explicit TextRecords(std::string& text, std::source_location where = std::source_location::current())
      : target_(&text), source_(text), where_(where) {}
  explicit TextRecords(std::string_view text, std::source_location where = std::source_location::current())
      : source_(text), where_(where) {}

  bool next_record(std::string_view& record) override;
  void back_one_record() override;
  std::string& open_record() override { return pending_; }
  void end_record() override;
  std::string describe() const override;
  std::size_t record_length() const override { return source_.size(); }

  // Ends a write: a text that received no record is left blank. Whether a record was written.
  bool finish();

 private:
  std::string* target_ = nullptr;
  std::string_view source_;
  std::source_location where_;
  std::string pending_;
  int records_ = 0;
  bool consumed_ = false;
};

}  // namespace platform
