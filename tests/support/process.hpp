// Running a program of the project as a user would, for the tests that pin exit statuses,
// console output and files: in a directory of its own, with standard output and standard error
// collected.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace test_support {

struct ProcessResult {
  int status = -1;  // exit status, or -1 when the process did not exit normally
  int signal = 0;   // the signal that ended it, if any
  std::string out;  // standard output
  std::string err;  // standard error
};

ProcessResult run_process(const std::string& program, const std::vector<std::string>& args,
                          const std::filesystem::path& directory);

// A program of the project started in a directory of its own and left running, so that a test can
// signal it, feed it through a FIFO or read its standard output while it runs. Its signals start
// with their default actions, but for those named ignored; standard error goes to a file.
class Child {
 public:
  enum class Output {
    file,      // standard output into a file of the directory, read at the end
    pipe,      // into a pipe, which the test reads (read_out) or closes (close_out)
    gone,      // into a pipe whose reading end is closed before the program starts
    dev_full,  // into /dev/full
    closed,    // descriptor 1 closed
  };
  struct Options {
    Output out = Output::file;
    std::vector<int> closed;   // other descriptors (0, 2) closed at the start
    std::vector<int> ignored;  // signals that the program starts ignoring
    Options& output(Output o) {
      out = o;
      return *this;
    }
    Options& close(int fd) {
      closed.push_back(fd);
      return *this;
    }
    Options& ignore(int signal) {
      ignored.push_back(signal);
      return *this;
    }
  };
  Child(const std::string& program, const std::vector<std::string>& args, const std::filesystem::path& directory,
        const Options& options);
  // A program still running is killed (SIGKILL) and waited for.
  ~Child();
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  pid_t pid() const { return pid_; }
  // Whether the program sleeps in a system call (waiting to open a FIFO, or on a full pipe).
  bool sleeping() const;
  // The pipe of standard output, and the reading of a part of it or of the rest.
  int out_fd() const { return out_fd_; }
  std::string read_out(std::size_t bytes = std::string::npos);
  // The end of the program; `out` holds what the file or the pipe received (what read_out
  // took included).
  ProcessResult wait();

 private:
  pid_t pid_ = -1;
  int out_fd_ = -1;
  std::string out_;
  std::filesystem::path directory_;
  Output output_;
};

// Whether `condition` becomes true within 10 seconds, looked at every millisecond.
bool eventually(const std::function<bool()>& condition);

// The whole content of a file ("" when it cannot be read).
std::string read_file(const std::filesystem::path& path);

// A path in the system's temporary directory that no other test process uses at the same time
// (ctest runs the tests of one program in parallel processes).
std::string unique_temp_path(const std::string& name);

// A fresh, empty directory under the system's temporary directory, removed with the object.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  // Writes a file of the directory.
  void write(const std::string& name, const std::string& content) const;
  // Reads a file of the directory ("" when missing).
  std::string read(const std::string& name) const;
  bool exists(const std::string& name) const;
  // Names of the files in the directory, sorted.
  std::vector<std::string> files() const;

 private:
  std::filesystem::path path_;
};

// A scratch directory that is the working directory for the life of the object, for routines that
// write files of fixed names where they run; the units given are closed before it goes.
class InScratchDir {
 public:
  explicit InScratchDir(std::vector<int> units_to_close = {});
  ~InScratchDir();
  InScratchDir(const InScratchDir&) = delete;
  InScratchDir& operator=(const InScratchDir&) = delete;
  ScratchDir dir;

 private:
  std::filesystem::path previous_;
  std::vector<int> units_;
};

}  // namespace test_support
