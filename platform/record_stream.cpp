/*
 * Implements the generic pass_over on top of next_record and back_one_record, and the internal
 * file as a single record. Reading hands out the whole text once until back_one_record rearms it.
 * Writing gathers the record in pending_ through open_record, end_record copies it over the target
 * text padded with blanks, and finish blanks a target that received nothing.
 */
#include "platform/record_stream.hpp"

#include "platform/stop.hpp"

namespace platform {

RecordStream::Passed RecordStream::pass_over(std::string_view stops, char counted) {
  Passed passed;
  std::string_view record;
  while (next_record(record)) {
    const std::size_t k = record.find_first_not_of(" \t");
    if (k != std::string_view::npos) {
      if (stops.find(record[k]) != std::string_view::npos) {
        // The stopping record is put back so that the caller's next read returns it; it is not
        // counted in records.
        back_one_record();
        passed.stopped = true;
        return passed;
      }
      if (record[k] == counted) ++passed.counted;
    }
    // Blank or empty records count as passed over, but never as counted.
    ++passed.records;
  }
  return passed;
}

bool TextRecords::next_record(std::string_view& record) {
  if (consumed_) return false;
  consumed_ = true;
  record = source_;
  return true;
}

void TextRecords::back_one_record() { consumed_ = false; }

std::string TextRecords::describe() const { return "internal file of length " + std::to_string(source_.size()); }

void TextRecords::end_record() {
  if (!target_) runtime_stop("Cannot write to an " + describe() + " opened for reading", where_);
  if (records_ > 0) runtime_stop("End of record: a second record written into an " + describe(), where_);
  if (pending_.size() > target_->size())
    runtime_stop("End of record: a record of " + std::to_string(pending_.size()) + " characters written into an " +
                     describe(),
                 where_);
  const std::size_t n = pending_.size();
  target_->replace(0, n, pending_);
  // Overwrites the rest of the text with blanks, keeping its length: a text of 10 and a record
  // "abc" give "abc" and 7 blanks.
  target_->replace(n, target_->size() - n, target_->size() - n, ' ');
  pending_.clear();
  ++records_;
}

bool TextRecords::finish() {
  // Only a writable text that has no record yet is touched; after one end_record, finish changes
  // nothing.
  if (records_ == 0 && target_) {
    if (!pending_.empty()) {
      end_record();
    } else {
      target_->assign(target_->size(), ' ');
    }
  }
  return records_ > 0;
}

}  // namespace platform
