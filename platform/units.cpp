#include "platform/units.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>

#include "platform/stop.hpp"

namespace platform {

namespace {

// Records are kept in memory: a window of the file's bytes from `base_` on, with the position of
// the next record. Reading slides the window forward a chunk at a time. Writes go into memory and
// reach the disk on flush, close, rewind and at the end of the run; a long run of writes at the end
// of the file is flushed and dropped from memory every few MB.
class FileUnit final : public RecordStream {
 public:
  FileUnit(int number, std::string name, std::FILE* file) : number_(number), name_(std::move(name)), file_(file) {}
  ~FileUnit() override {
    if (file_) std::fclose(file_);
  }
  FileUnit(const FileUnit&) = delete;
  FileUnit& operator=(const FileUnit&) = delete;

  bool next_record(std::string_view& record) override {
    end_open_record();
    if (!loaded_) start_window();
    std::size_t end;
    while ((end = content_.find('\n', pos_)) == std::string::npos && !at_file_end_) read_more();
    if (pos_ >= content_.size()) {
      last_record_ = pos_;
      return false;
    }
    const std::size_t start = pos_;
    if (end == std::string::npos) {  // a last record without a line end
      end = content_.size();
      pos_ = end;
    } else {
      pos_ = end + 1;
    }
    last_record_ = start;
    record = std::string_view(content_).substr(start, end - start);
    return true;
  }

  void back_one_record() override { pos_ = last_record_; }

  std::string& open_record() override { return pending_; }

  void end_record() override {
    if (!loaded_) {  // the first write at the start of the file replaces what it held
      loaded_ = true;
      content_.clear();
    }
    at_file_end_ = true;  // what followed the position is gone
    if (pos_ < content_.size()) {
      content_.resize(pos_);
      synced_ = std::min(synced_, pos_);
    }
    content_ += pending_;
    content_ += '\n';
    pending_.clear();
    pos_ = content_.size();
    dirty_ = true;
    if (content_.size() > (std::size_t{4} << 20)) {
      flush();
      base_ += content_.size();
      content_.clear();
      pos_ = synced_ = 0;
    }
  }

  std::string describe() const override {
    return "unit " + std::to_string(number_) + ", file '" + name_ + "'";
  }

  void flush() {
    end_open_record();
    if (!dirty_ || !file_) return;
    const auto offset = static_cast<long>(base_ + synced_);
    const std::size_t count = content_.size() - synced_;
    bool ok = std::fseek(file_, offset, SEEK_SET) == 0 &&
              std::fwrite(content_.data() + synced_, 1, count, file_) == count && std::fflush(file_) == 0 &&
              ftruncate(fileno(file_), static_cast<off_t>(base_ + content_.size())) == 0;
    if (!ok) runtime_stop("Cannot write to " + describe() + ": " + std::strerror(errno));
    synced_ = content_.size();
    dirty_ = false;
  }

  void rewind() {
    flush();
    loaded_ = false;
    content_.clear();
    base_ = pos_ = synced_ = last_record_ = 0;
  }

  void backspace() {
    end_open_record();
    if (!loaded_ || base_ + pos_ == 0) return;
    if (!step_back() && base_ > 0) {  // the record before lies behind the window
      load_whole_file();
      step_back();
    }
  }

  void close() {
    flush();
    std::fclose(file_);
    file_ = nullptr;
  }

  void discard() {
    std::fclose(file_);
    file_ = nullptr;
    std::remove(name_.c_str());
  }

  const std::string& name() const { return name_; }
  bool discard_on_failure = false;

 private:
  void end_open_record() {
    if (!pending_.empty()) end_record();
  }

  // Reading goes through a window of the file that slides forward: the bytes from base_ on, read
  // a chunk at a time, keeping the record last read for a step back.
  static constexpr std::size_t chunk = std::size_t{1} << 20;

  void start_window() {
    content_.clear();
    base_ = pos_ = synced_ = last_record_ = 0;
    at_file_end_ = false;
    loaded_ = true;
    read_more();
  }

  void read_more() {
    flush();
    const std::size_t keep_from = std::min(pos_, last_record_);
    if (keep_from > 0) {
      content_.erase(0, keep_from);
      base_ += keep_from;
      pos_ -= keep_from;
      last_record_ -= keep_from;
    }
    const std::size_t old_size = content_.size();
    content_.resize(old_size + chunk);
    std::size_t got = 0;
    if (std::fseek(file_, static_cast<long>(base_ + old_size), SEEK_SET) == 0)
      got = std::fread(content_.data() + old_size, 1, chunk, file_);
    if (got < chunk && std::ferror(file_))
      runtime_stop("Cannot read from " + describe() + ": " + std::strerror(errno));
    content_.resize(old_size + got);
    synced_ = content_.size();
    if (got < chunk) at_file_end_ = true;
  }

  // Makes content_ hold the file from its first byte, the position kept (for a step back beyond
  // the window).
  void load_whole_file() {
    if (loaded_ && base_ == 0 && at_file_end_) return;
    flush();
    const std::size_t absolute_pos = base_ + pos_;
    const std::size_t absolute_last = base_ + last_record_;
    start_window();
    while (!at_file_end_) read_more_keeping_all();
    pos_ = std::min(absolute_pos, content_.size());
    last_record_ = std::min(absolute_last, content_.size());
  }

  // Moves the position to the start of the record before it; false, and no move, when that start
  // may lie behind the window.
  bool step_back() {
    if (pos_ == 0) return false;
    std::size_t p = pos_ - 1;  // the line end of the record before the position
    if (pos_ >= content_.size() && last_record_ >= content_.size() && content_.back() != '\n') p = pos_;
    while (p > 0 && content_[p - 1] != '\n') --p;
    if (p == 0 && base_ > 0) return false;
    pos_ = p;
    return true;
  }

  void read_more_keeping_all() {
    pos_ = last_record_ = 0;  // nothing is dropped from the window
    read_more();
  }

  int number_;
  std::string name_;
  std::FILE* file_;
  std::string content_;
  std::string pending_;
  std::size_t base_ = 0;
  std::size_t pos_ = 0;
  std::size_t synced_ = 0;
  std::size_t last_record_ = 0;
  bool loaded_ = false;
  bool at_file_end_ = false;  // content_ reaches the end of the file
  bool dirty_ = false;
};

std::string* console_capture = nullptr;

// Standard output and standard error: records go straight to the C stream (or to a capture).
class ConsoleUnit final : public RecordStream {
 public:
  ConsoleUnit(int number, std::FILE* stream) : number_(number), stream_(stream) {}
  bool next_record(std::string_view&) override { return false; }
  void back_one_record() override {}
  std::string& open_record() override { return pending_; }
  void end_record() override {
    pending_ += '\n';
    if (console_capture && number_ == stdout_unit)
      *console_capture += pending_;
    else
      std::fwrite(pending_.data(), 1, pending_.size(), stream_);
    pending_.clear();
  }
  std::string describe() const override { return "unit " + std::to_string(number_); }
  void flush() {
    if (!pending_.empty() && !(console_capture && number_ == stdout_unit)) {
      std::fwrite(pending_.data(), 1, pending_.size(), stream_);
      pending_.clear();
    }
    std::fflush(stream_);
  }

 private:
  int number_;
  std::FILE* stream_;
  std::string pending_;
};

// Standard input, read line by line.
class InputUnit final : public RecordStream {
 public:
  bool next_record(std::string_view& record) override {
    if (replay_) {
      replay_ = false;
      record = line_;
      return true;
    }
    line_.clear();
    int ch;
    bool any = false;
    while ((ch = std::fgetc(stdin)) != EOF) {
      any = true;
      if (ch == '\n') break;
      line_ += static_cast<char>(ch);
    }
    if (!any) return false;
    record = line_;
    return true;
  }
  void back_one_record() override { replay_ = true; }
  std::string& open_record() override { return pending_; }
  void end_record() override { runtime_stop("Cannot write to unit 5 (standard input)"); }
  std::string describe() const override { return "unit 5"; }

 private:
  std::string line_;
  std::string pending_;
  bool replay_ = false;
};

struct Registry {
  ConsoleUnit out{stdout_unit, stdout};
  ConsoleUnit err{0, stderr};
  InputUnit in;
  std::map<int, std::unique_ptr<FileUnit>> files;

  ~Registry() { close_all(false); }

  void close_all(bool failed) {
    out.flush();
    err.flush();
    for (auto& [number, unit] : files) {
      if (failed && unit->discard_on_failure)
        unit->discard();
      else
        unit->close();
    }
    files.clear();
  }
};

Registry& registry() {
  static Registry r;
  return r;
}

FileUnit* find_file(int unit) {
  auto& files = registry().files;
  auto it = files.find(unit);
  return it == files.end() ? nullptr : it->second.get();
}

bool is_console(int unit) { return unit == stdout_unit || unit == 0 || unit == stdin_unit; }

}  // namespace

int open_unit_status(int unit, std::string_view file, FileStatus status) {
  if (is_console(unit)) return EINVAL;
  if (FileUnit* previous = find_file(unit)) {
    previous->close();
    registry().files.erase(unit);
  }
  const std::string name(file);
  std::FILE* stream = nullptr;
  if (file_exists(name)) {
    stream = std::fopen(name.c_str(), "r+b");
    if (!stream && errno == EACCES && status == FileStatus::old) stream = std::fopen(name.c_str(), "rb");
  } else if (status == FileStatus::old) {
    errno = ENOENT;
  } else {
    stream = std::fopen(name.c_str(), "w+b");
  }
  if (!stream) return errno != 0 ? errno : EIO;
  registry().files[unit] = std::make_unique<FileUnit>(unit, name, stream);
  return 0;
}

void open_unit(int unit, std::string_view file, FileStatus status, std::source_location where) {
  errno = 0;
  const int code = open_unit_status(unit, file, status);
  if (code != 0)
    runtime_stop("Cannot open file '" + std::string(file) + "' on unit " + std::to_string(unit) + ": " +
                     std::strerror(code),
                 where);
}

void discard_on_failure(int unit) {
  if (FileUnit* f = find_file(unit)) f->discard_on_failure = true;
}

void close_unit(int unit) {
  if (FileUnit* f = find_file(unit)) {
    f->close();
    registry().files.erase(unit);
  }
}

void rewind_unit(int unit, std::source_location where) {
  if (is_console(unit)) return;
  FileUnit* f = find_file(unit);
  if (!f) runtime_stop("Cannot rewind unit " + std::to_string(unit) + ": no file is open on it", where);
  f->rewind();
}

void backspace_unit(int unit, std::source_location where) {
  if (is_console(unit)) return;
  FileUnit* f = find_file(unit);
  if (!f) runtime_stop("Cannot backspace unit " + std::to_string(unit) + ": no file is open on it", where);
  f->backspace();
}

void flush_unit(int unit) {
  if (unit == stdout_unit) return registry().out.flush();
  if (unit == 0) return registry().err.flush();
  if (FileUnit* f = find_file(unit)) f->flush();
}

bool unit_is_open(int unit) { return is_console(unit) || find_file(unit) != nullptr; }

bool file_exists(std::string_view name) {
  struct stat info {};
  return !name.empty() && ::stat(std::string(name).c_str(), &info) == 0;
}

std::string unit_file_name(int unit) {
  const FileUnit* f = find_file(unit);
  return f ? f->name() : std::string();
}

RecordStream& unit_stream(int unit, std::source_location where) {
  Registry& r = registry();
  if (unit == stdout_unit) return r.out;
  if (FileUnit* f = find_file(unit)) return *f;
  if (unit == 0) return r.err;
  if (unit == stdin_unit) return r.in;
  runtime_stop("Unit " + std::to_string(unit) + " is not connected to a file", where);
}

void units_end_of_run(bool failed) { registry().close_all(failed); }

ConsoleCapture::ConsoleCapture() : previous_(console_capture) {
  registry().out.flush();
  console_capture = &captured_;
}

ConsoleCapture::~ConsoleCapture() { console_capture = static_cast<std::string*>(previous_); }

std::string ConsoleCapture::text() const { return captured_; }

}  // namespace platform
