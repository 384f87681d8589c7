#include "platform/units.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>

#include "platform/stop.hpp"

namespace platform {

namespace {

// Records are kept in memory: a window of the file's bytes from `base_` on, with the position of
// the next record. Reading slides the window forward a chunk at a time (the bytes are read straight
// into the window, which is never cleared first). Writes go into the window and reach the disk on
// flush, close, rewind and at the end of the run, written from the window itself; a long run of
// writes at the end of the file is flushed every 32 KB, and every 256 KB beyond its first 128 KB,
// the window used again from its start each time.
// Memory is thus a few MB whatever the size of the file, except for a backspace over the
// start of the window, which loads the file from its first byte.
class FileUnit final : public RecordStream {
 public:
  FileUnit(int number, std::string name, int fd) : number_(number), name_(std::move(name)), fd_(fd) {}
  ~FileUnit() override {
    if (fd_ >= 0) ::close(fd_);
  }
  FileUnit(const FileUnit&) = delete;
  FileUnit& operator=(const FileUnit&) = delete;

  bool next_record(std::string_view& record) override {
    if (held_ || !pending_.empty()) end_record();
    if (!loaded_) start_window();
    const char* nl;
    while ((nl = find_line_end(pos_)) == nullptr && !at_file_end_) read_more();
    if (pos_ >= size_) {
      last_record_ = pos_;
      line_ = lines_before_;
      at_end_ = true;
      return false;
    }
    const std::size_t start = pos_;
    std::size_t end;
    if (nl == nullptr) {  // a last record without a line end
      end = size_;
      pos_ = end;
    } else {
      end = static_cast<std::size_t>(nl - buf_.get());
      pos_ = end + 1;
    }
    last_record_ = start;
    line_ = ++lines_before_;
    at_end_ = false;
    record = std::string_view(buf_.get() + start, end - start);
    return true;
  }

  // The loop of next_record over the window, each record looked at where it lies.
  Passed pass_over(std::string_view stops, char counted) override {
    if (held_ || !pending_.empty()) end_record();
    if (!loaded_) start_window();
    Passed passed;
    for (;;) {
      const char* nl;
      while ((nl = find_line_end(pos_)) == nullptr && !at_file_end_) read_more();
      if (pos_ >= size_) {
        last_record_ = pos_;
        line_ = lines_before_;
        at_end_ = true;
        return passed;
      }
      const char* const b = buf_.get();
      const char* const end = nl != nullptr ? nl : b + size_;
      const char* p = b + pos_;
      while (p != end && (*p == ' ' || *p == '\t')) ++p;
      if (p != end) {
        bool stop = false;
        for (const char c : stops) stop = stop || c == *p;
        if (stop) {  // left to be read, as after a step back
          last_record_ = pos_;
          line_ = lines_before_ + 1;
          at_end_ = false;
          passed.stopped = true;
          return passed;
        }
        if (*p == counted) ++passed.counted;
      }
      last_record_ = pos_;
      pos_ = nl != nullptr ? static_cast<std::size_t>(nl - b) + 1 : size_;
      line_ = ++lines_before_;
      ++passed.records;
    }
  }

  void back_one_record() override {
    pos_ = last_record_;
    if (!at_end_ && lines_before_ > 0) lines_before_ = line_ - 1;
    at_end_ = false;
  }

  std::string& open_record() override { return pending_; }

  void hold_record() override { held_ = true; }

  void end_record() override {
    if (!loaded_) {  // the first write at the start of the file replaces what it held
      loaded_ = true;
      size_ = 0;
    }
    at_file_end_ = true;  // what followed the position is gone
    if (pos_ < size_) {
      size_ = pos_;
      synced_ = std::min(synced_, pos_);
    }
    const std::size_t n = pending_.size();
    // A short file is written through a small window, which touches few pages; once the run of
    // writes proves long, the window is larger (fewer, larger writes, which the system also reads
    // back faster).
    const std::size_t window = base_ < long_file ? short_file_window : write_window;
    if (size_ + n + 1 > window && size_ > 0) {  // a long run of writes: on to the disk
      flush_window();
      base_ += size_;
      size_ = pos_ = synced_ = last_record_ = 0;
    }
    reserve(std::max(size_ + n + 1, window));
    std::memcpy(buf_.get() + size_, pending_.data(), n);
    buf_[size_ + n] = '\n';
    size_ += n + 1;
    pending_.clear();
    held_ = false;
    pos_ = size_;
    line_ = ++lines_before_;
    at_end_ = false;
    dirty_ = true;
  }

  std::string describe() const override {
    return "unit " + std::to_string(number_) + ", file '" + name_ + "'";
  }
  int line() const override { return line_; }

  void flush() {
    if (held_ || !pending_.empty()) end_record();
    flush_window();
  }

  // Writes what the window holds beyond the disk's copy.
  void flush_window() {
    if (!dirty_ || fd_ < 0) return;
    std::size_t done = synced_;
    while (done < size_) {
      const ssize_t n = ::pwrite(fd_, buf_.get() + done, size_ - done, static_cast<off_t>(base_ + done));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) runtime_stop("Cannot write to " + describe() + ": " + std::strerror(n < 0 ? errno : EIO));
      done += static_cast<std::size_t>(n);
    }
    if (::ftruncate(fd_, static_cast<off_t>(base_ + size_)) != 0)
      runtime_stop("Cannot write to " + describe() + ": " + std::strerror(errno));
    synced_ = size_;
    dirty_ = false;
  }

  void rewind() {
    flush();
    loaded_ = false;
    size_ = 0;
    base_ = pos_ = synced_ = last_record_ = 0;
    line_ = lines_before_ = 0;
    at_end_ = false;
  }

  void backspace() {
    if (held_ || !pending_.empty()) end_record();
    if (!loaded_ || base_ + pos_ == 0) return;
    if (!step_back() && base_ > 0) {  // the record before lies behind the window
      load_whole_file();
      step_back();
    }
  }

  void close() {
    flush();
    ::close(fd_);
    fd_ = -1;
  }

  void discard() {
    ::close(fd_);
    fd_ = -1;
    std::remove(name_.c_str());
  }

  const std::string& name() const { return name_; }
  bool discard_on_failure = false;

 private:
  // Reading goes through a window of the file that slides forward: the bytes from base_ on, read
  // a chunk at a time, keeping the record last read for a step back.
  static constexpr std::size_t chunk = std::size_t{1} << 20;
  static constexpr std::size_t write_window = std::size_t{256} << 10;
  static constexpr std::size_t short_file_window = std::size_t{32} << 10;
  static constexpr std::size_t long_file = std::size_t{128} << 10;

  const char* find_line_end(std::size_t from) const {
    if (from >= size_) return nullptr;
    return static_cast<const char*>(std::memchr(buf_.get() + from, '\n', size_ - from));
  }

  // Room for `n` bytes in the window, what it holds kept; new room is not cleared.
  void reserve(std::size_t n) {
    if (n <= capacity_) return;
    std::size_t c = capacity_ == 0 ? std::size_t{4} << 10 : capacity_;
    while (c < n) c *= 2;
    auto bigger = std::make_unique_for_overwrite<char[]>(c);
    if (size_ > 0) std::memcpy(bigger.get(), buf_.get(), size_);
    buf_ = std::move(bigger);
    capacity_ = c;
  }

  void start_window() {
    struct stat info {};
    file_bytes_ = ::fstat(fd_, &info) == 0 && info.st_size > 0 ? static_cast<std::size_t>(info.st_size) : 0;
    size_ = 0;
    base_ = pos_ = synced_ = last_record_ = 0;
    line_ = lines_before_ = 0;
    at_end_ = false;
    at_file_end_ = false;
    loaded_ = true;
    read_more();
  }

  void read_more() {
    flush();
    const std::size_t keep_from = std::min(pos_, last_record_);
    if (keep_from > 0) {
      std::memmove(buf_.get(), buf_.get() + keep_from, size_ - keep_from);
      size_ -= keep_from;
      base_ += keep_from;
      pos_ -= keep_from;
      last_record_ -= keep_from;
    }
    // A chunk, or what is left of a smaller file and one byte more (to see its end, or that it grew).
    const std::size_t at = base_ + size_;
    const std::size_t want = at <= file_bytes_ && file_bytes_ - at < chunk ? file_bytes_ - at + 1 : chunk;
    reserve(size_ + want);
    std::size_t got = 0;
    while (got < want) {
      const ssize_t n = ::pread(fd_, buf_.get() + size_ + got, want - got, static_cast<off_t>(base_ + size_ + got));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) runtime_stop("Cannot read from " + describe() + ": " + std::strerror(errno));
      if (n == 0) break;
      got += static_cast<std::size_t>(n);
    }
    size_ += got;
    synced_ = size_;
    if (got < want) at_file_end_ = true;
  }

  // Makes the window hold the file from its first byte, the position kept (for a step back beyond
  // the window).
  void load_whole_file() {
    if (loaded_ && base_ == 0 && at_file_end_) return;
    flush();
    const std::size_t absolute_pos = base_ + pos_;
    const std::size_t absolute_last = base_ + last_record_;
    const int line = line_;
    const int before = lines_before_;
    start_window();
    while (!at_file_end_) read_more_keeping_all();
    pos_ = std::min(absolute_pos, size_);
    last_record_ = std::min(absolute_last, size_);
    line_ = line;
    lines_before_ = before;
  }

  // Moves the position to the start of the record before it; false, and no move, when that start
  // may lie behind the window.
  bool step_back() {
    if (pos_ == 0) return false;
    const char* b = buf_.get();
    std::size_t p = pos_ - 1;  // the line end of the record before the position
    if (pos_ >= size_ && last_record_ >= size_ && b[size_ - 1] != '\n') p = pos_;
    while (p > 0 && b[p - 1] != '\n') --p;
    if (p == 0 && base_ > 0) return false;
    pos_ = p;
    if (lines_before_ > 0) --lines_before_;
    line_ = lines_before_;
    at_end_ = false;
    return true;
  }

  void read_more_keeping_all() {
    pos_ = last_record_ = 0;  // nothing is dropped from the window
    read_more();
  }

  int number_;
  std::string name_;
  int fd_;
  std::unique_ptr<char[]> buf_;
  std::size_t capacity_ = 0;
  std::size_t size_ = 0;  // bytes of the window in use
  std::size_t file_bytes_ = 0;  // size of the file when reading began
  std::string pending_;
  std::size_t base_ = 0;
  std::size_t pos_ = 0;
  std::size_t synced_ = 0;
  std::size_t last_record_ = 0;
  int line_ = 0;          // line number of the record last read or written
  int lines_before_ = 0;  // records before the position
  bool loaded_ = false;
  bool at_file_end_ = false;  // the window reaches the end of the file
  bool at_end_ = false;       // the last read met the end of the file
  bool dirty_ = false;
  bool held_ = false;         // a non-advancing write left a record open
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
      ++number_;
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
    ++number_;
    return true;
  }
  void back_one_record() override {
    if (!replay_ && number_ > 0) --number_;
    replay_ = true;
  }
  int line() const override { return number_; }
  std::string& open_record() override { return pending_; }
  void end_record() override { runtime_stop("Cannot write to unit 5 (standard input)"); }
  std::string describe() const override { return "unit 5"; }

 private:
  std::string line_;
  std::string pending_;
  int number_ = 0;  // line number of the record last read
  bool replay_ = false;
};

struct Registry {
  ConsoleUnit out{stdout_unit, stdout};
  ConsoleUnit err{0, stderr};
  InputUnit in;
  std::map<int, std::unique_ptr<FileUnit>> files;

  // The unit of the last statement, tested before the search: a loop reads or writes one unit.
  int cached_number = INT_MIN;
  RecordStream* cached = nullptr;

  ~Registry() { close_all(false); }

  void forget_cached() {
    cached_number = INT_MIN;
    cached = nullptr;
  }

  void close_all(bool failed) {
    forget_cached();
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
  registry().forget_cached();
  if (FileUnit* previous = find_file(unit)) {
    previous->close();
    registry().files.erase(unit);
  }
  const std::string name(file);
  int fd = -1;
  if (file_exists(name)) {
    fd = ::open(name.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0 && errno == EACCES && status == FileStatus::old) fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  } else if (status == FileStatus::old) {
    errno = ENOENT;
  } else {
    fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  }
  if (fd < 0) return errno != 0 ? errno : EIO;
  registry().files[unit] = std::make_unique<FileUnit>(unit, name, fd);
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
    registry().forget_cached();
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
  if (unit == r.cached_number) return *r.cached;
  if (unit == stdout_unit) return r.out;
  if (FileUnit* f = find_file(unit)) {
    r.cached_number = unit;
    r.cached = f;
    return *f;
  }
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
