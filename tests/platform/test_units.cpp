// Units: sequential files opened by name, records read and written, rewind and backspace.
#include <gtest/gtest.h>

#include <fcntl.h>

#include <filesystem>

#include "platform/io.hpp"
#include "platform/units.hpp"
#include "support/process.hpp"
#include "support/stops.hpp"
#include "test_layout_table.hpp"

namespace {

using namespace platform;
using test_support::ScratchDir;

struct UnitsTest : testing::Test {
  ScratchDir dir;
  std::string path(const char* name) const { return (dir.path() / name).string(); }
  void TearDown() override {
    for (int u : {30, 31}) close_unit(u);
  }
};

TEST_F(UnitsTest, OldMustExistUnknownCreates) {
  EXPECT_FALSE(file_exists(path("a.txt")));
  EXPECT_STOP(open_unit(30, path("a.txt"), FileStatus::old), 2, "No such file or directory");
  EXPECT_NE(open_unit_status(30, path("a.txt"), FileStatus::old), 0);
  open_unit(30, path("a.txt"), FileStatus::unknown);
  EXPECT_TRUE(file_exists(path("a.txt")));
  EXPECT_EQ(unit_file_name(30), path("a.txt"));
}

TEST_F(UnitsTest, WritesReplaceAnOldFileFromTheFirstRecord) {
  dir.write("b.txt", "old 1\nold 2\nold 3\n");
  open_unit(30, path("b.txt"), FileStatus::unknown);
  write_fmt(30, "(a)", "new");
  close_unit(30);
  EXPECT_EQ(dir.read("b.txt"), "new\n");
}

TEST_F(UnitsTest, RewindBackspaceAndWritingAfterReading) {
  dir.write("c.txt", "1\n2\n3\n4");  // the last record has no line end
  open_unit(30, path("c.txt"), FileStatus::old);
  std::string record(1, ' ');
  read_fmt(30, "(a)", record);
  read_fmt(30, "(a)", record);
  EXPECT_EQ(record, "2");
  backspace_unit(30);
  read_fmt(30, "(a)", record);
  EXPECT_EQ(record, "2");
  rewind_unit(30);
  read_fmt(30, "(a)", record);
  EXPECT_EQ(record, "1");
  // A write after a read makes the written record the last one.
  write_fmt(30, "(a)", "x");
  close_unit(30);
  EXPECT_EQ(dir.read("c.txt"), "1\nx\n");
}

TEST_F(UnitsTest, ReadPastTheEndHasAStatusOrStops) {
  dir.write("d.txt", "5\n");
  open_unit(30, path("d.txt"), FileStatus::old);
  int n = 0;
  EXPECT_TRUE(read_free_status(30, n).ok());
  EXPECT_EQ(n, 5);
  EXPECT_TRUE(read_free_status(30, n).end_of_file());
  rewind_unit(30);
  read_free(30);
  EXPECT_STOP(read_free(30, n), 2, "unit 30, file '" + path("d.txt") + "'");
}

TEST_F(UnitsTest, ManyRecordsRoundTrip) {
  open_unit(30, path("e.txt"), FileStatus::unknown);
  for (int i = 1; i <= 200000; ++i) write_free(30, i);
  rewind_unit(30);
  long sum = 0;
  int value = 0;
  while (read_free_status(30, value).ok()) sum += value;
  EXPECT_EQ(sum, 200000L * 200001L / 2);
}

// Files larger than the reading window: records across its edges, steps back behind it, and a
// write in the middle of a long file.
TEST_F(UnitsTest, LongFilesThroughTheReadingWindow) {
  std::string text;
  for (int i = 1; i <= 300000; ++i)
    text += "record " + std::to_string(i) + (i % 1000 == 0 ? std::string(3000, ' ') : "") + "\n";
  dir.write("f.txt", text);
  open_unit(30, path("f.txt"), FileStatus::old);
  std::string word(6, ' ');
  int n = 0;
  for (int i = 1; i <= 250000; ++i) {
    read_free(30, word, n);
    ASSERT_EQ(n, i);
  }
  backspace_unit(30);
  backspace_unit(30);
  read_free(30, word, n);
  EXPECT_EQ(n, 249999);
  for (int i = 0; i < 200000; ++i) backspace_unit(30);  // far behind the window
  read_free(30, word, n);
  EXPECT_EQ(n, 50000);
  write_free(30, "last");
  rewind_unit(30);
  int count = 0;
  while (read_free_status(30, word, n).ok()) ++count;
  EXPECT_EQ(count, 50000);  // the record "last" has no number and ends the loop
  close_unit(30);
  EXPECT_EQ(dir.read("f.txt"), text.substr(0, text.find("record 50001\n")) + " last\n");
}

// A long run of writes goes to the disk a window at a time; a step back over records already
// written, then a write, replaces the last records, whether they are still in memory or not.
TEST_F(UnitsTest, LongRunsOfWritesThenStepsBackAndAWrite) {
  for (const int steps_back : {1, 2, 30000}) {
    open_unit(30, path("w.txt"), FileStatus::unknown);
    std::string expected;
    for (int i = 1; i <= 60000; ++i) {
      write_fmt(30, "(i6)", i);
      if (i <= 60000 - steps_back)
        expected += std::string(6 - std::to_string(i).size(), ' ') + std::to_string(i) + "\n";
    }
    for (int k = 0; k < steps_back; ++k) backspace_unit(30);
    write_fmt(30, "(a)", "end");
    close_unit(30);
    EXPECT_EQ(dir.read("w.txt"), expected + "end\n") << steps_back;
  }
}

// Non-advancing writes and then a close: the record they leave open is kept, even when empty
// (the gfortran table's C rows: layout, value, [layout, value], bytes of the file).
TEST_F(UnitsTest, CloseEndsTheRecordANonAdvancingWriteLeftOpen) {
  const auto rows = layout_table::rows("C");
  EXPECT_GE(rows.size(), 5u);
  for (const auto& row : rows) {
    open_unit(30, path("g.txt"), FileStatus::unknown);
    std::vector<std::string> layouts{row.layout};
    std::vector<std::string> encoded{row.values.at(0)};
    for (std::size_t k = 1; k + 1 < row.values.size(); k += 2) {
      layouts.push_back(row.values[k]);
      encoded.push_back(row.values[k + 1]);
    }
    for (std::size_t k = 0; k < layouts.size(); ++k) {
      std::vector<std::string> storage;
      const auto values = layout_table::out_values({encoded[k]}, storage);
      io_detail::write_layout(unit_stream(30), layouts[k], values, false, std::source_location::current());
    }
    close_unit(30);
    EXPECT_EQ(dir.read("g.txt"), row.expected) << "table line " << row.line;
  }
}

// Read failures name the line of the file, counted over rewinds, steps back and writes.
TEST_F(UnitsTest, ReadFailuresNameTheLine) {
  dir.write("h.txt", "3\n1 2\n\n4 x\n");
  open_unit(30, path("h.txt"), FileStatus::old);
  const std::string file = "unit 30, file '" + path("h.txt") + "'";
  int i = 0, j = 0;
  read_free(30, i);
  read_free(30, i, j);
  EXPECT_STOP(read_free(30, i, j), 2, "Bad integer for item 2 in list input: 'x' (" + file + ", line 4)");
  rewind_unit(30);
  read_free(30);
  backspace_unit(30);
  EXPECT_STOP(read_fmt(30, "(i1,/,i1,//,i1,1x,i1)", i, i, i, j), 2,
              "field 'x' (layout \"(i1,/,i1,//,i1,1x,i1)\", " + file + ", line 4)");
  rewind_unit(30);
  for (int k = 0; k < 4; ++k) read_free(30);
  EXPECT_STOP(read_free(30, i), 2, "End of file (" + file + ", after line 4)");
  rewind_unit(30);
  read_free(30);
  write_fmt(30, "(a)", "9 y");  // the file is now "3", "9 y"
  rewind_unit(30);
  read_free(30);
  EXPECT_STOP(read_fmt(30, "(i1,i2)", i, j), 2, "field ' y' (layout \"(i1,i2)\", " + file + ", line 2)");
}

// The access mode of the descriptor that the process holds on `file` (-1 when it holds none).
int access_mode_of(const std::filesystem::path& file) {
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code error;
    if (std::filesystem::read_symlink(entry.path(), error) == std::filesystem::canonical(file))
      return fcntl(std::stoi(entry.path().filename().string()), F_GETFL) & O_ACCMODE;
  }
  return -1;
}

// A file that exists is open for reading alone until a record is written to it; the write then
// reaches the same file, wherever the working directory has gone since it was opened.
TEST_F(UnitsTest, AFileIsOpenForWritingOnlyOnceWritten) {
  for (const FileStatus status : {FileStatus::old, FileStatus::unknown}) {
    dir.write("r.txt", "1\n2\n");
    open_unit(30, path("r.txt"), status);
    int n = 0;
    read_free(30, n);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(access_mode_of(path("r.txt")), O_RDONLY);
    close_unit(30);
    const auto here = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    open_unit(31, "r.txt", status);
    std::filesystem::current_path(here);
    write_free(31, "new");
    flush_unit(31);
    EXPECT_EQ(access_mode_of(path("r.txt")), O_RDWR);
    close_unit(31);
    EXPECT_EQ(dir.read("r.txt"), " new\n");
  }
}

TEST_F(UnitsTest, UnconnectedUnitStops) {
  int n = 0;
  EXPECT_STOP(read_free(31, n), 2, "Unit 31 is not connected");
}

TEST(Console, CaptureCollectsUnitSix) {
  ConsoleCapture capture;
  write_fmt(6, "(a,i3)", "n =", 7);
  write_fmt_noadvance(6, "(a)", "open ");
  EXPECT_EQ(capture.text(), "n =  7\n");
  write_free(6);
  EXPECT_EQ(capture.text(), "n =  7\nopen \n");
}

}  // namespace
