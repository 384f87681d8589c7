// Hessianpick with its structure file coming through a pipe: a named pipe in a folder that takes
// files works as a file does (the output is written beside it), a pipe given as <(...) has no
// such folder, and the run says so.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "support/process.hpp"

namespace {

using test_support::ProcessResult;
using test_support::ScratchDir;

const std::string structure =
    "four atoms\n1.0\n10 0 0\n0 10 0\n0 0 10\nCu H\n2 2\nDirect\n"
    "0.2 0.5 0.5\n0.8 0.5 0.5\n0.5 0.5 0.5\n0.5 0.5 0.7\n";

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  text.replace(text.find(from), from.size(), to);
  return text;
}

// Writes `text` into the named pipe once the program opens it to read; gives up after some
// seconds, so that a run that never opens it does not hold the test.
void feed(const std::string& fifo, const std::string& text) {
  int fd = -1;
  for (int tries = 0; fd < 0 && tries < 2000; ++tries) {
    fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    if (fd < 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (fd < 0) return;
  ::fcntl(fd, F_SETFL, 0);  // blocking writes from here on
  for (std::size_t done = 0; done < text.size();) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  ::close(fd);
}

TEST(HessianpickPipes, NamedPipeIsReadAsAFile) {
  const struct {
    const char* what;
    std::string structure;
    int status;
    std::string message;
  } cases[] = {
      {"good structure", structure, 0, ""},
      {"faulty atom line", replaced(structure, "0.8 0.5 0.5", "0.8 x 0.5"), 2,
       "POSCAR unit 11, file 'CONTCAR', line 10: expected the y coordinate of atom 2 of 4 (a number), found 'x'"},
      {"atom line short of its coordinates", replaced(structure, "0.8 0.5 0.5", "0.8 0.5"), 2,
       "POSCAR unit 11, file 'CONTCAR', line 10: expected the three coordinates of atom 2 of 4 on its line"},
      // Naming a coordinate beyond the range of the distances needs the file read again.
      {"coordinate beyond the range", replaced(structure, "0.8 0.5 0.5", "0.8 1e40 0.5"), 2,
       "Cannot rewind unit 11, file 'CONTCAR': the file is a pipe or a device"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    const std::string fifo = (dir.path() / "CONTCAR").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0) << errno;
    dir.write("SELECTCAR", "3 0.1\n");
    std::thread writer(feed, fifo, c.structure);
    const ProcessResult r = test_support::run_process(HESSIANPICK_EXE, {}, dir.path());
    writer.join();
    EXPECT_EQ(r.status, c.status) << r.err;
    if (c.status == 0) {
      EXPECT_NE(dir.read("CONTCARv").find("0.50000000000000000          T T T\n"), std::string::npos);
    } else {
      EXPECT_NE(r.err.find("Runtime error: " + c.message), std::string::npos) << r.err;
      EXPECT_FALSE(dir.exists("CONTCARv"));
    }
  }
}

// A pipe given as <(...) names a descriptor of the process, whose folder takes no file: the run
// stops before reading, saying where the output goes and what to give instead.
TEST(HessianpickPipes, PipeOfTheShellStopsNamingTheCause) {
  ScratchDir dir;
  dir.write("SELECTCAR", "3 0.1\n");
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  ASSERT_EQ(::write(ends[1], structure.data(), structure.size()), static_cast<ssize_t>(structure.size()));
  ::close(ends[1]);
  const std::string name = "/dev/fd/" + std::to_string(ends[0]);
  const ProcessResult r = test_support::run_process(HESSIANPICK_EXE, {"-POS", name}, dir.path());
  ::close(ends[0]);
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("Runtime error: Cannot write the output '" + name +
                       "v': the output is written beside the structure file, and its folder '/dev/fd' takes no new "
                       "file (No such file or directory); a pipe such as <(cat CONTCAR) has such a folder: give the "
                       "structure file as a file, or as a named pipe, in a folder that can be written\n"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(dir.files(), std::vector<std::string>{"SELECTCAR"});
}

}  // namespace
