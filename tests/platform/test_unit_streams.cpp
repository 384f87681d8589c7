// Units on files as users have them: Windows line ends, a byte-order mark, empty files, and files
// that are not regular files (pipes, FIFOs, character devices).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "platform/io.hpp"
#include "platform/text.hpp"
#include "platform/units.hpp"
#include "support/process.hpp"
#include "support/stops.hpp"

namespace {

using namespace platform;
using test_support::ScratchDir;

constexpr int unit = 30;
constexpr int other = 31;

struct UnitStreams : testing::Test {
  ScratchDir dir;
  std::string path(const char* name) const { return (dir.path() / name).string(); }
  void TearDown() override {
    for (int u : {unit, other}) close_unit(u);
  }
};

std::vector<std::string> records_of(int u) {
  std::vector<std::string> records;
  std::string_view record;
  while (unit_stream(u).next_record(record)) records.emplace_back(record);
  return records;
}

struct LineEndCase {
  const char* name;
  std::string content;
  std::vector<std::string> records;
};

const std::string bom = "\xEF\xBB\xBF";

// Every way of reading a unit sees the same records: no carriage return before a line feed, no
// byte-order mark at the start of the file.
TEST_F(UnitStreams, CarriageReturnsAndAByteOrderMarkAreNotPartOfTheRecords) {
  const std::vector<LineEndCase> cases = {
      {"LF", "a 1\nb 2\n", {"a 1", "b 2"}},
      {"CR LF", "a 1\r\nb 2\r\n", {"a 1", "b 2"}},
      {"BOM", bom + "a 1\nb 2\n", {"a 1", "b 2"}},
      {"BOM and CR LF", bom + "a 1\r\nb 2\r\n", {"a 1", "b 2"}},
      {"last line without its line end", "a 1\r\nb 2", {"a 1", "b 2"}},
      {"last line ending in a lone CR", "a 1\r\nb 2\r", {"a 1", "b 2"}},
      {"blank CR LF lines", "\r\n\r\n", {"", ""}},
      {"CR inside a record", "a\rb\r\n", {"a\rb"}},
      {"a BOM that does not start the file", "a\n" + bom + "b\n", {"a", bom + "b"}},
      {"CR CR LF", "a\r\r\n", {"a"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    dir.write("f.txt", c.content);
    open_unit(unit, path("f.txt"), FileStatus::old);
    EXPECT_EQ(records_of(unit), c.records);
    // Again from the start, after a rewind and after a backspace over the first record.
    rewind_unit(unit);
    std::string first(8, '#');
    read_fmt(unit, "(a)", first);
    EXPECT_EQ(first, platform::fixed(c.records[0], 8));
    backspace_unit(unit);
    EXPECT_EQ(records_of(unit), c.records);
    close_unit(unit);
  }
}

TEST_F(UnitStreams, FormattedAndFreeFormReadsOfWindowsFiles) {
  dir.write("w.txt", bom + "Title\r\n  1.5  2\r\n  7\r\n'quoted'\r\n");
  open_unit(unit, path("w.txt"), FileStatus::old);
  std::string title(10, ' ');
  read_fmt(unit, "(a)", title);
  EXPECT_EQ(title, "Title     ");
  double x = 0;
  int n = 0;
  read_free(unit, x, n);
  EXPECT_EQ(x, 1.5);
  EXPECT_EQ(n, 2);
  read_fmt(unit, "(i3)", n);
  EXPECT_EQ(n, 7);
  std::string word(8, ' ');
  read_free(unit, word);
  EXPECT_EQ(word, "quoted  ");
}

// A copy of a Windows file, record by record, is a file of LF line ends.
TEST_F(UnitStreams, RecordsCopiedFromAWindowsFileHaveNoCarriageReturn) {
  dir.write("in.txt", bom + "Cu fcc\r\n   1.0\r\n\r\n  3.6 0 0\r\n");
  open_unit(unit, path("in.txt"), FileStatus::old);
  open_unit(other, path("out.txt"), FileStatus::unknown);
  std::string_view record;
  while (unit_stream(unit).next_record(record)) write_fmt(other, "(a)", record);
  close_unit(other);
  EXPECT_EQ(dir.read("out.txt"), "Cu fcc\n   1.0\n\n  3.6 0 0\n");
}

TEST_F(UnitStreams, AnEmptyFileIsNamedEmpty) {
  for (const std::string& content : {std::string(), bom}) {
    dir.write("e.txt", content);
    const std::string file = "unit 30, file '" + path("e.txt") + "'";
    open_unit(unit, path("e.txt"), FileStatus::old);
    int n = 0;
    EXPECT_TRUE(read_free_status(unit, n).end_of_file());
    EXPECT_STOP(read_free(unit, n), 2, "End of file: the file is empty (" + file + ")");
    rewind_unit(unit);
    EXPECT_STOP(read_fmt(unit, "(i3)", n), 2, "End of file: the file is empty (" + file + ")");
    EXPECT_EQ(unit_stream(unit).describe_end(), file + ", which is empty");
    close_unit(unit);
  }
  // A file of one blank line is not empty.
  dir.write("b.txt", "\r\n");
  open_unit(unit, path("b.txt"), FileStatus::old);
  int n = 0;
  EXPECT_STOP(read_free(unit, n), 2, "End of file (unit 30, file '" + path("b.txt") + "', after line 1)");
}

// A pipe holding `text`, its writing end closed: the reading end's /dev/fd path.
struct FilledPipe {
  int fds[2] = {-1, -1};
  explicit FilledPipe(const std::string& text) {
    if (::pipe(fds) != 0) ADD_FAILURE() << "no pipe";
    EXPECT_EQ(::write(fds[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
    ::close(fds[1]);
  }
  ~FilledPipe() { ::close(fds[0]); }
  std::string path() const { return "/dev/fd/" + std::to_string(fds[0]); }
};

TEST_F(UnitStreams, APipeIsReadInSequence) {
  FilledPipe pipe(bom + "3\r\n1 2.5\r\nlast\n");
  open_unit(unit, pipe.path(), FileStatus::old);
  int n = 0, i = 0;
  double r = 0;
  read_free(unit, n);
  read_free(unit, i, r);
  EXPECT_EQ(n, 3);
  EXPECT_EQ(i, 1);
  EXPECT_EQ(r, 2.5);
  // A step back over the record just read, which is still at hand.
  backspace_unit(unit);
  read_free(unit, i, r);
  EXPECT_EQ(i, 1);
  std::string word(4, ' ');
  read_free(unit, word);
  EXPECT_EQ(word, "last");
  EXPECT_TRUE(read_free_status(unit, n).end_of_file());
  const std::string file = "unit 30, file '" + pipe.path() + "'";
  EXPECT_STOP(rewind_unit(unit), 2, "Cannot rewind " + file + ": the file is a pipe or a device");
  EXPECT_STOP(backspace_unit(unit), 2, "Cannot backspace " + file + ": the file is a pipe or a device");
}

TEST_F(UnitStreams, APipeStepsBackOverOneRecordOnly) {
  FilledPipe pipe("1\n2\n3\n");
  open_unit(unit, pipe.path(), FileStatus::old);
  rewind_unit(unit);  // nothing read yet: nothing to position
  int n = 0;
  read_free(unit, n);
  read_free(unit, n);
  backspace_unit(unit);
  EXPECT_STOP(backspace_unit(unit), 2,
              "Cannot backspace unit 30, file '" + pipe.path() +
                  "': the file is a pipe or a device, which cannot be read again before the "
                  "record last read");
  read_free(unit, n);
  EXPECT_EQ(n, 2);
}

TEST_F(UnitStreams, AFifoIsReadAndWritten) {
  ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0600), 0);
  // Read: another thread writes the FIFO and closes it, which ends the file.
  std::thread writer([&] {
    std::FILE* f = std::fopen(path("fifo").c_str(), "w");
    std::fputs("1\r\n2\r\n", f);
    std::fclose(f);
  });
  open_unit(unit, path("fifo"), FileStatus::old);
  EXPECT_EQ(records_of(unit), (std::vector<std::string>{"1", "2"}));
  close_unit(unit);
  writer.join();
  // Write: another thread reads it to its end.
  std::string received;
  std::thread reader([&] {
    std::FILE* f = std::fopen(path("fifo").c_str(), "r");
    for (int c; (c = std::fgetc(f)) != EOF;) received += static_cast<char>(c);
    std::fclose(f);
  });
  open_unit(unit, path("fifo"), FileStatus::unknown);
  for (int i = 1; i <= 20000; ++i) write_free(unit, i);
  EXPECT_STOP(backspace_unit(unit), 2, "which cannot take back what was written to it");
  close_unit(unit);
  reader.join();
  std::string expected;
  for (int i = 1; i <= 20000; ++i) {
    const std::string digits = std::to_string(i);
    expected += std::string(12 - digits.size(), ' ') + digits + "\n";
  }
  EXPECT_EQ(received, expected);
}

// A unit marked for discarding that is a FIFO is closed at a failed end of the run, not deleted.
TEST_F(UnitStreams, AFailedRunDeletesNoFifo) {
  ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0600), 0);
  open_unit(unit, path("fifo"), FileStatus::unknown);
  discard_on_failure(unit);
  units_end_of_run(true);
  struct stat info {};
  ASSERT_EQ(::stat(path("fifo").c_str(), &info), 0);
  EXPECT_TRUE(S_ISFIFO(info.st_mode));
}

TEST_F(UnitStreams, CharacterDevices) {
  open_unit(unit, "/dev/null", FileStatus::unknown);
  for (int i = 1; i <= 100000; ++i) write_free(unit, i, "record");
  close_unit(unit);  // nothing to truncate: the close is clean
  EXPECT_FALSE(unit_is_open(unit));

  open_unit(unit, "/dev/null", FileStatus::old);
  int n = 0;
  EXPECT_STOP(read_free(unit, n), 2, "End of file: the file is empty (unit 30, file '/dev/null')");
  close_unit(unit);

  // A write that fails stops the run at the close, which leaves no unit behind to fail again.
  open_unit(unit, "/dev/full", FileStatus::unknown);
  write_free(unit, 1);
  EXPECT_STOP(close_unit(unit), 2, "Cannot write to unit 30, file '/dev/full': No space left on device");
  EXPECT_FALSE(unit_is_open(unit));
}

// `Hessianpick -V <(cat SELECTCAR)`: the selection read from a pipe gives what the file gives.
TEST(PipedSelection, TheToolReadsItsSelectionFromAPipe) {
  const std::string contcar =
      "two atoms\n 1.0\n 10 0 0\n 0 10 0\n 0 0 10\n Cu H\n 1 1\nDirect\n"
      " 0.2 0.5 0.5\n 0.5 0.5 0.5\n";
  const std::string selectcar = "2 1.0\n";
  ScratchDir from_file, from_pipe;
  from_file.write("CONTCAR", contcar);
  from_file.write("SELECTCAR", selectcar);
  from_pipe.write("CONTCAR", contcar);
  const auto expected = test_support::run_process(HESSIANPICK_EXE, {}, from_file.path());
  ASSERT_EQ(expected.status, 0) << expected.err;
  FilledPipe pipe(selectcar);
  const auto result = test_support::run_process(HESSIANPICK_EXE, {"-V", pipe.path()}, from_pipe.path());
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(from_pipe.read("CONTCARv"), from_file.read("CONTCARv"));
  const std::string last = "CONTCARv file made from CONTCAR and ";
  EXPECT_NE(result.out.find(last + pipe.path() + " files."), std::string::npos) << result.out;
  EXPECT_EQ(result.out.substr(0, result.out.find(last)), expected.out.substr(0, expected.out.find(last)));
}

// Standard input as a Windows file: the same records as from a unit opened by name.
TEST(StandardInput, CarriageReturnsAndAByteOrderMarkAreNotPartOfTheRecords) {
  ScratchDir dir;
  dir.write("in.txt", bom + "4 5\r\nword\r\n");
  ASSERT_NE(std::freopen((dir.path() / "in.txt").c_str(), "r", stdin), nullptr);
  int a = 0, b = 0;
  read_free(stdin_unit, a, b);
  EXPECT_EQ(a, 4);
  EXPECT_EQ(b, 5);
  std::string_view record;
  ASSERT_TRUE(unit_stream(stdin_unit).next_record(record));
  EXPECT_EQ(record, "word");
  EXPECT_TRUE(read_free_status(stdin_unit, a).end_of_file());
}

}  // namespace
