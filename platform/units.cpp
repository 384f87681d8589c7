#include "platform/units.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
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
// A record read ends at a line feed, the carriage returns before it being part of the line end
// (CR LF), and a UTF-8 byte-order mark at the start of the file is passed over: no record holds
// either.
// A pipe, FIFO or character device is read and written in sequence: it is opened by its first
// read (for reading) or first write (for writing), and an operation that would need to position
// it (a rewind once it is used, a backspace beyond the record just read or over written records)
// stops the run.
class FileUnit final : public RecordStream {
 public:
  // `writable` false for a file opened for reading alone, which its first write opens again for
  // writing.
  FileUnit(int number, std::string name, int fd, bool sequential = false, bool writable = true)
      : number_(number), name_(std::move(name)), fd_(fd), sequential_(sequential), writable_(writable) {}
  ~FileUnit() override {
    if (fd_ >= 0) ::close(fd_);
  }
  FileUnit(const FileUnit&) = delete;
  FileUnit& operator=(const FileUnit&) = delete;

  bool next_record(std::string_view& record) override {
    start_reading();
    const char* nl;
    if (!locate_record(nl)) return false;
    const std::size_t start = pos_;
    std::size_t end;
    if (nl == nullptr) {  // a last record without a line end
      end = size_;
      pos_ = end;
    } else {
      end = static_cast<std::size_t>(nl - buf_.get());
      pos_ = end + 1;
    }
    while (end > start && buf_[end - 1] == '\r') --end;
    last_record_ = start;
    line_ = ++lines_before_;
    at_end_ = false;
    record = std::string_view(buf_.get() + start, end - start);
    return true;
  }

  // The loop of next_record over the window, each record looked at where it lies.
  Passed pass_over(std::string_view stops, char counted) override {
    start_reading();
    Passed passed;
    for (;;) {
      const char* nl;
      if (!locate_record(nl)) return passed;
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

  std::string describe() const override { return "unit " + std::to_string(number_) + ", file '" + name_ + "'"; }
  int line() const override { return line_; }
  bool known_empty() const override { return loaded_ && at_file_end_ && base_ == 0 && content_start() >= size_; }

  void flush() {
    if (held_ || !pending_.empty()) end_record();
    flush_window();
  }

  // Writes what the window holds beyond the disk's copy.
  void flush_window() {
    if (!dirty_) return;
    if (!opened()) open_in_sequence(O_WRONLY);
    if (!writable_) open_for_writing();
    std::size_t done = synced_;
    while (done < size_) {
      const char* from = buf_.get() + done;
      const std::size_t count = size_ - done;
      const ssize_t n =
          sequential_ ? ::write(fd_, from, count) : ::pwrite(fd_, from, count, static_cast<off_t>(base_ + done));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) runtime_stop("Cannot write to " + describe() + ": " + std::strerror(n < 0 ? errno : EIO));
      done += static_cast<std::size_t>(n);
    }
    if (!sequential_ && ::ftruncate(fd_, static_cast<off_t>(base_ + size_)) != 0)
      runtime_stop("Cannot write to " + describe() + ": " + std::strerror(errno));
    written_ = true;
    synced_ = size_;
    dirty_ = false;
  }

  void rewind(std::source_location where) {
    if (sequential_ && (loaded_ || held_ || !pending_.empty()))
      cannot_position("rewind", "cannot be read or written again from its start", where);
    flush();
    loaded_ = false;
    size_ = 0;
    base_ = pos_ = synced_ = last_record_ = 0;
    line_ = lines_before_ = 0;
    at_end_ = false;
  }

  void backspace(std::source_location where) {
    if (held_ || !pending_.empty()) end_record();
    if (sequential_) return backspace_in_sequence(where);
    if (!loaded_ || base_ + pos_ <= content_start()) return;
    if (!step_back() && base_ > 0) {  // the record before lies behind the window
      load_whole_file();
      step_back();
    }
  }

  void close() {
    flush();
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    closed_ = true;
  }

  // Closes the file and deletes it; a pipe or device is only closed.
  void discard() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    closed_ = true;
    if (!sequential_) std::remove(name_.c_str());
  }

  const std::string& name() const { return name_; }
  bool discard_on_failure = false;

 private:
  // A read ends the record being written, and the first one loads the window.
  void start_reading() {
    if (held_ || !pending_.empty()) end_record();
    if (!loaded_) start_window();
  }

  // Makes the window hold the record at the position whole, a byte-order mark at the start of the
  // file passed over, and gives its line end in `nl` (nullptr for a last record without one);
  // false at the end of the file.
  bool locate_record(const char*& nl) {
    while ((nl = find_line_end(pos_)) == nullptr && !at_file_end_) read_more();
    if (base_ + pos_ == 0) pos_ = content_start();
    if (pos_ < size_) return true;
    last_record_ = pos_;
    line_ = lines_before_;
    at_end_ = true;
    return false;
  }

  // Reading goes through a window of the file that slides forward: the bytes from base_ on, read
  // a chunk at a time, keeping the record last read for a step back.
  static constexpr std::size_t chunk = std::size_t{1} << 20;
  static constexpr std::size_t write_window = std::size_t{256} << 10;
  static constexpr std::size_t short_file_window = std::size_t{32} << 10;
  static constexpr std::size_t long_file = std::size_t{128} << 10;

  bool opened() const { return fd_ >= 0 || closed_; }

  // Opens a pipe or device by its first use: for reading or for writing (a FIFO opened for both
  // would never see the end of its input).
  void open_in_sequence(int mode) {
    fd_ = ::open(name_.c_str(), mode | O_CLOEXEC);
    if (fd_ < 0)
      runtime_stop("Cannot open file '" + name_ + "' on unit " + std::to_string(number_) + " for " +
                   (mode == O_RDONLY ? "reading" : "writing") + ": " + std::strerror(errno));
  }

  // The file opened for reading alone, opened again for reading and writing: the same file
  // through its descriptor (wherever its name now leads), or by its name where the system does
  // not offer that.
  void open_for_writing() {
    const std::string self = "/proc/self/fd/" + std::to_string(fd_);
    int fd = ::open(self.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0 && errno != EACCES) fd = ::open(name_.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
      runtime_stop("Cannot open file '" + name_ + "' on unit " + std::to_string(number_) +
                   " for writing: " + std::strerror(errno));
    ::close(fd_);
    fd_ = fd;
    writable_ = true;
  }

  // Bytes before the first record: a UTF-8 byte-order mark at the start of the file.
  std::size_t content_start() const {
    if (base_ != 0 || size_ < 3) return 0;
    const auto* b = reinterpret_cast<const unsigned char*>(buf_.get());
    return b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF ? 3 : 0;
  }

  [[noreturn]] void cannot_position(const char* operation, const char* why, std::source_location where) const {
    runtime_stop(std::string("Cannot ") + operation + " " + describe() + ": the file is a pipe or a device, which " +
                     why,
                 where);
  }

  // A pipe or device steps back over the record just read, which the window still holds, and no
  // further.
  void backspace_in_sequence(std::source_location where) {
    if (dirty_ || written_) cannot_position("backspace", "cannot take back what was written to it", where);
    if (!loaded_) return;
    if (at_end_ || pos_ <= last_record_)
      cannot_position("backspace", "cannot be read again before the record last read", where);
    step_back();
  }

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
    if (!opened()) open_in_sequence(O_RDONLY);
    struct stat info {};
    const bool sized = !sequential_ && ::fstat(fd_, &info) == 0 && info.st_size > 0;
    file_bytes_ = sized ? static_cast<std::size_t>(info.st_size) : 0;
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
    // A pipe or device gives what it holds at the time; the caller asks again for the rest of a
    // line.
    const std::size_t at = base_ + size_;
    const std::size_t want =
        !sequential_ && at <= file_bytes_ && file_bytes_ - at < chunk ? file_bytes_ - at + 1 : chunk;
    reserve(size_ + want);
    std::size_t got = 0;
    bool ended = false;
    while (got < want && !ended) {
      char* into = buf_.get() + size_ + got;
      const std::size_t count = want - got;
      const ssize_t n = sequential_ ? ::read(fd_, into, count)
                                    : ::pread(fd_, into, count, static_cast<off_t>(base_ + size_ + got));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) runtime_stop("Cannot read from " + describe() + ": " + std::strerror(errno));
      ended = n == 0;
      got += static_cast<std::size_t>(n);
      if (sequential_ && n > 0) break;
    }
    size_ += got;
    synced_ = size_;
    if (ended) at_file_end_ = true;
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
  std::size_t size_ = 0;        // bytes of the window in use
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
  bool held_ = false;     // a non-advancing write left a record open
  bool sequential_;       // a pipe, FIFO or character device
  bool written_ = false;  // records have reached the file
  bool closed_ = false;
  bool writable_;  // the descriptor is open for writing
};

std::string* console_capture = nullptr;

// Where the records of standard output go. By default into C's `stdout`, in call order with
// whatever else the program writes there, and written when the program flushes it. A program
// that asks for it (use_signal_safe_console) has them held instead in static storage that the
// signal handlers write out with write(2) alone (write_pending_output): `console_written` of the
// `console_held` bytes have reached the descriptor already; each count changes only after the
// bytes it counts are in place.
volatile std::sig_atomic_t console_signal_safe = 0;
constexpr std::size_t console_room = 64 * 1024;
char console_bytes[console_room];
volatile std::sig_atomic_t console_held = 0;
volatile std::sig_atomic_t console_written = 0;

// A write of standard output failed: the run is told once, and nothing more is written there.
bool console_failed = false;

// One write(2) of the buffer from byte `from`, every signal held back meanwhile, so that a
// handler that writes out the buffer never finds a write in progress whose bytes are not
// counted yet. Safe in a signal handler.
ssize_t write_console_bytes(std::size_t from, std::size_t count) {
  sigset_t all, previous;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, &previous);
  const ssize_t n = ::write(STDOUT_FILENO, console_bytes + from, count);
  const int error = errno;
  if (n > 0) console_written = static_cast<std::sig_atomic_t>(from + static_cast<std::size_t>(n));
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  errno = error;
  return n;
}

// Writes out what the buffer holds: 0, or the error of the write that failed.
int drain_console() {
  while (console_written < console_held) {
    const auto from = static_cast<std::size_t>(console_written);
    const ssize_t n = write_console_bytes(from, static_cast<std::size_t>(console_held) - from);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return n < 0 ? errno : EIO;
  }
  // In this order: a signal between the two finds nothing left to write.
  console_held = 0;
  console_written = 0;
  return 0;
}

// A failed write of standard output. During a run it stops the run (status 2) with "write error
// on standard output: <reason>"; on the way out of a run that already failed (`report` false)
// the same words go to standard error and the run ends with its own status.
void standard_output_failed(int error, bool report) {
  console_failed = true;
  console_held = 0;
  console_written = 0;
  const std::string message = std::string("write error on standard output: ") + std::strerror(error);
  if (report) runtime_stop(message);
  std::fprintf(stderr, "%s\n", message.c_str());
}

// Standard output and standard error: records of standard error go straight to its C stream;
// those of standard output into C's `stdout` or, for a program that asked for it, the buffer
// above, which reaches the descriptor when full, at a flush and at the end of the run, and after
// every record when standard output is a terminal. A capture takes unit 6 from both.
class ConsoleUnit final : public RecordStream {
 public:
  ConsoleUnit(int number, std::FILE* stream) : number_(number), stream_(stream) {}
  bool next_record(std::string_view&) override { return false; }
  void back_one_record() override {}
  std::string& open_record() override { return pending_; }
  void end_record() override {
    pending_ += '\n';
    if (number_ != stdout_unit)
      std::fwrite(pending_.data(), 1, pending_.size(), stream_);
    else if (console_capture)
      *console_capture += pending_;
    else
      put(pending_);
    pending_.clear();
  }
  std::string describe() const override { return "unit " + std::to_string(number_); }
  // `report` false on the way out of a failed run: a failure to write is then only told.
  void flush(bool report = true) {
    if (number_ != stdout_unit) {
      std::fwrite(pending_.data(), 1, pending_.size(), stream_);
      pending_.clear();
      std::fflush(stream_);
      return;
    }
    if (!pending_.empty() && !console_capture) {
      put(pending_, report);
      pending_.clear();
    }
    if (!console_failed) write_out(report);
  }

 private:
  // Bytes of standard output, into the C stream or the buffer, which is written out whenever the
  // next record does not fit and, on a terminal, after each record.
  void put(std::string_view bytes, bool report = true) {
    if (console_failed) return;
    if (!console_signal_safe) {
      if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size()) standard_output_failed(errno, report);
      return;
    }
    // A record goes into the buffer whole when it fits (the buffer is written out first if it
    // lacks the room), so a signal that writes out the buffer never cuts the record in progress.
    while (!bytes.empty()) {
      const auto held = static_cast<std::size_t>(console_held);
      if (held == console_room || (held > 0 && bytes.size() > console_room - held)) {
        write_out(report);
        if (console_failed) return;
      }
      const auto start = static_cast<std::size_t>(console_held);
      const std::size_t n = std::min(bytes.size(), console_room - start);
      std::memcpy(console_bytes + start, bytes.data(), n);
      console_held = static_cast<std::sig_atomic_t>(start + n);
      bytes.remove_prefix(n);
    }
    if (terminal()) write_out(report);
  }
  // Writes out what the C stream holds, then the buffer.
  static void write_out(bool report) {
    if (std::fflush(stdout) != 0) return standard_output_failed(errno, report);
    if (!console_signal_safe) return;
    if (const int error = drain_console()) standard_output_failed(error, report);
  }
  bool terminal() {
    if (terminal_ < 0) terminal_ = ::isatty(STDOUT_FILENO) ? 1 : 0;
    return terminal_ == 1;
  }

  int number_;
  std::FILE* stream_;
  std::string pending_;
  int terminal_ = -1;
};

// Standard input, read line by line; carriage returns before a line feed and a byte-order mark at
// the start are passed over, as in files.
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
    if (!started_ && line_.starts_with("\xEF\xBB\xBF")) {
      line_.erase(0, 3);
      if (ch == EOF && line_.empty()) any = false;
    }
    started_ = true;
    while (!line_.empty() && line_.back() == '\r') line_.pop_back();
    if (!any) {
      at_end_ = true;
      return false;
    }
    record = line_;
    ++number_;
    read_any_ = true;
    return true;
  }
  void back_one_record() override {
    if (!replay_ && number_ > 0) --number_;
    replay_ = true;
  }
  int line() const override { return number_; }
  bool known_empty() const override { return at_end_ && !read_any_; }
  std::string& open_record() override { return pending_; }
  void end_record() override { runtime_stop("Cannot write to unit 5 (standard input)"); }
  std::string describe() const override { return "unit 5"; }

 private:
  std::string line_;
  std::string pending_;
  int number_ = 0;  // line number of the record last read
  bool replay_ = false;
  bool started_ = false;   // bytes were read
  bool read_any_ = false;  // a record was read
  bool at_end_ = false;
};

struct Registry {
  ConsoleUnit out{stdout_unit, stdout};
  ConsoleUnit err{0, stderr};
  InputUnit in;
  std::map<int, std::unique_ptr<FileUnit>> files;

  // The unit of the last statement, tested before the search: a loop reads or writes one unit.
  int cached_number = INT_MIN;
  RecordStream* cached = nullptr;

  // The process end closes the units before this; a failure to write them here, under a handler
  // that throws, has nobody left to report to.
  ~Registry() {
    try {
      close_all(false);
    } catch (const RunStop&) {
    }
  }

  void forget_cached() {
    cached_number = INT_MIN;
    cached = nullptr;
  }

  void close_all(bool failed) {
    forget_cached();
    out.flush(!failed);
    err.flush();
    // Taken out of the table first: a unit that fails to close stops the run, whose handler closes
    // what is left.
    while (!files.empty()) {
      auto node = files.extract(files.begin());
      FileUnit& unit = *node.mapped();
      if (failed && unit.discard_on_failure)
        unit.discard();
      else
        unit.close();
    }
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
  close_unit(unit);
  const std::string name(file);
  struct stat info {};
  const bool exists = !name.empty() && ::stat(name.c_str(), &info) == 0;
  if (exists && (S_ISFIFO(info.st_mode) || S_ISCHR(info.st_mode))) {
    // A pipe or device: opened by its first read or write.
    registry().files[unit] = std::make_unique<FileUnit>(unit, name, -1, true);
    return 0;
  }
  // A file that exists is opened for reading alone, and for writing by its first write: a file
  // the run only reads is never open for writing.
  int fd = -1;
  const bool existing = file_exists(name);
  if (existing)
    fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  else if (status == FileStatus::old)
    errno = ENOENT;
  else
    fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return errno != 0 ? errno : EIO;
  registry().files[unit] = std::make_unique<FileUnit>(unit, name, fd, false, !existing);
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
  registry().forget_cached();
  // Out of the table first, so that a failed close leaves no unit behind to fail again.
  auto node = registry().files.extract(unit);
  if (node) node.mapped()->close();
}

void rewind_unit(int unit, std::source_location where) {
  if (is_console(unit)) return;
  FileUnit* f = find_file(unit);
  if (!f) runtime_stop("Cannot rewind unit " + std::to_string(unit) + ": no file is open on it", where);
  f->rewind(where);
}

void backspace_unit(int unit, std::source_location where) {
  if (is_console(unit)) return;
  FileUnit* f = find_file(unit);
  if (!f) runtime_stop("Cannot backspace unit " + std::to_string(unit) + ": no file is open on it", where);
  f->backspace(where);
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

void write_pending_output() {
  // write(2) alone, on static storage: safe in a signal handler.
  if (console_signal_safe) drain_console();
}

void use_signal_safe_console() {
  registry().out.flush();
  console_signal_safe = 1;
}

void open_closed_standard_descriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free descriptor, which is `fd`: the ones below are open. An output descriptor
    // gets the reading end, so that what is written to it fails and is told, as an input one
    // gets the writing end.
    const int opened = ::open("/dev/null", fd == 0 ? O_WRONLY : O_RDONLY);
    if (opened != fd) {
      if (opened >= 0) ::close(opened);
      runtime_stop("Cannot open /dev/null on the closed descriptor " + std::to_string(fd) + ": " +
                   std::strerror(opened < 0 ? errno : EBADF));
    }
  }
}

ConsoleCapture::ConsoleCapture() : previous_(console_capture) {
  registry().out.flush();
  console_capture = &captured_;
}

ConsoleCapture::~ConsoleCapture() { console_capture = static_cast<std::string*>(previous_); }

std::string ConsoleCapture::text() const { return captured_; }

}  // namespace platform
