// Passing over records: a unit looks at the records in its window directly; the result, the line
// numbers and what is read next must be those of next_record taken record by record (the
// RecordStream implementation), on the same file open on a second unit.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "platform/io.hpp"
#include "platform/units.hpp"
#include "support/process.hpp"

namespace {

using namespace platform;

constexpr int fast_unit = 32, plain_unit = 33;

struct PassOverTest : testing::Test {
  test_support::ScratchDir dir;
  std::string path(const char* name) const { return (dir.path() / name).string(); }
  void TearDown() override {
    for (int u : {fast_unit, plain_unit}) close_unit(u);
  }

  // Opens `text` on both units and walks it: pass over, read the record met, now and then step
  // back; every step the same on both.
  void compare(const std::string& text, std::uint32_t seed) {
    dir.write("f.txt", text);
    open_unit(fast_unit, path("f.txt"), FileStatus::old);
    open_unit(plain_unit, path("f.txt"), FileStatus::old);
    RecordStream& fast = unit_stream(fast_unit);
    RecordStream& plain = unit_stream(plain_unit);
    std::mt19937 random(seed);
    for (int step = 0;; ++step) {
      SCOPED_TRACE("step " + std::to_string(step));
      const std::string_view stops = random() % 2 == 0 ? "k#" : "b";
      const RecordStream::Passed a = fast.pass_over(stops, 'b');
      const RecordStream::Passed b = plain.RecordStream::pass_over(stops, 'b');
      ASSERT_EQ(a.records, b.records);
      ASSERT_EQ(a.counted, b.counted);
      ASSERT_EQ(a.stopped, b.stopped);
      ASSERT_EQ(fast.line(), plain.line());
      if (random() % 4 == 0) {
        backspace_unit(fast_unit);
        backspace_unit(plain_unit);
        ASSERT_EQ(fast.line(), plain.line());
      }
      std::string_view ra, rb;
      const bool more = fast.next_record(ra);
      const std::string copy(ra);
      ASSERT_EQ(more, plain.next_record(rb));
      ASSERT_EQ(copy, std::string(rb));
      ASSERT_EQ(fast.line(), plain.line());
      if (!more) break;
    }
    close_unit(fast_unit);
    close_unit(plain_unit);
  }
};

// Records of the kinds a PROCAR holds, and others: blank, tabs, carriage returns.
std::string random_text(std::mt19937& random, int records, bool final_line_end) {
  const std::vector<std::string> kinds = {
      "band   1 # energy  -1.5 # occ.  1.0",
      "  k-point    2 :    0.1 0.1 0.1",
      "# of k-points: 3",
      "  1  0.101  0.102  0.103  0.104  0.105  0.106  0.107  0.108  0.109  0.945",
      "",
      " ",
      "\t \t",
      "\r",
      " \tband 2",
      "tot  0.3",
      "ion      s     py",
      "bk",
      "#",
      "k"};
  std::string t;
  for (int r = 0; r < records; ++r) {
    t += kinds[random() % kinds.size()];
    if (r + 1 < records || final_line_end) t += '\n';
  }
  return t;
}

TEST_F(PassOverTest, SameAsRecordByRecord) {
  std::mt19937 random(20261216);
  for (int trial = 0; trial < 60; ++trial) {
    SCOPED_TRACE("trial " + std::to_string(trial));
    compare(random_text(random, 1 + static_cast<int>(random() % 200), trial % 3 != 0),
            static_cast<std::uint32_t>(random()));
  }
}

// A file of several read windows, the records that stop far apart.
TEST_F(PassOverTest, SameAcrossReadWindows) {
  std::string text;
  const std::string ion = "  1  0.101  0.102  0.103  0.104  0.105  0.106  0.107  0.108  0.109  0.945\n";
  for (int k = 1; k <= 6; ++k) {
    text += " k-point    " + std::to_string(k) + " :\n";
    for (int b = 1; b <= 40; ++b) {
      text += "band " + std::to_string(b) + "\n \n";
      for (int i = 0; i < 300; ++i) text += ion;
    }
  }
  ASSERT_GT(text.size(), std::size_t{4} << 20);
  compare(text, 7);
  compare(text + "band without a line end", 8);
}

TEST_F(PassOverTest, EmptyFileAndStopAtTheFirstRecord) {
  compare("", 1);
  compare("k-point 1\nband 1\n", 2);
  compare("\n\n\n", 3);
}

// A byte-order mark is no part of the first record, whichever walk meets it.
TEST_F(PassOverTest, ByteOrderMarkBeforeTheFirstRecord) {
  compare("\xEF\xBB\xBFk-point 1\nband 1\n", 4);
  compare("\xEF\xBB\xBF  band 1\nk\n", 5);
  compare("\xEF\xBB\xBF", 6);
}

}  // namespace
