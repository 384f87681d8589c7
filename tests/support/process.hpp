// Running a program of the project as a user would, for the tests that pin exit statuses,
// console output and files: in a directory of its own, with standard output and standard error
// collected.
#pragma once

#include <filesystem>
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
