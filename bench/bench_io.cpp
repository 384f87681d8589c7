// Record I/O: one million free-form records of three reals, and the same with the layout
// "(3(f21.16,1x))", written to and read from a file on a unit, and the free-form file passed over
// record by record; the same work as bench/gfortran/io_bench.f90 does with gfortran.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/io.hpp"
#include "platform/units.hpp"

namespace {

using namespace platform;

// Every file and in-memory benchmark handles this many records per pass, and SetItemsProcessed
// reports records per second from it.
constexpr int records = 1000000;
// All the file benchmarks share one unit. Each opens and closes it within its own pass, so no two
// ever hold it at once.
constexpr int unit = 40;
// The layout has three fields of width 21 with 16 decimals, each followed by one space: 3 * (21 +
// 1) = 66 characters per record.
constexpr const char* layout = "(3(f21.16,1x))";

// The name includes the process id and a suffix, so the free-form and layout files differ and
// concurrent runs do not collide.
std::string scratch(const char* name) {
  return (std::filesystem::temp_directory_path() / (std::string("bench_io_") + std::to_string(getpid()) + name))
      .string();
}

// The values are deterministic per record, so reading and writing see the same numbers on every
// run. At i = 999 the record is 1.999, -499.5 and 0.001.
double x_of(int i) { return 1.0 + i * 1.0e-3; }
double y_of(int i) { return -0.5 * i; }
double z_of(int i) { return 1.0 / (i + 1.0); }

void write_free_file(const std::string& name) {
  open_unit(unit, name, FileStatus::unknown);
  for (int i = 0; i < records; ++i) write_free(unit, x_of(i), y_of(i), z_of(i));
  close_unit(unit);
}

void write_layout_file(const std::string& name) {
  open_unit(unit, name, FileStatus::unknown);
  // y is scaled by 1e-6 so that it fits f21.16. That leaves 21 - 16 - 1 = 4 places for the sign
  // and the integer digits. y reaches -499999.5 at the last record, which needs 7 places, but
  // scaled it is about -0.5.
  for (int i = 0; i < records; ++i) write_fmt(unit, layout, x_of(i), y_of(i) * 1e-6, z_of(i));
  close_unit(unit);
}

void BM_FreeFormWrite(benchmark::State& state) {
  const std::string name = scratch("_free.txt");
  // The whole file is rewritten on each pass, with the unit opened as FileStatus::unknown.
  for (auto _ : state) write_free_file(name);
  std::filesystem::remove(name);
  state.SetItemsProcessed(state.iterations() * records);
}

void BM_FreeFormRead(benchmark::State& state) {
  const std::string name = scratch("_free.txt");
  // The file is written once before the loop, so only the reading is timed. The sum keeps the
  // values read from being discarded.
  write_free_file(name);
  double sum = 0;
  for (auto _ : state) {
    open_unit(unit, name, FileStatus::old);
    double x = 0, y = 0, z = 0;
    for (int i = 0; i < records; ++i) {
      read_free(unit, x, y, z);
      sum += x + y + z;
    }
    close_unit(unit);
  }
  benchmark::DoNotOptimize(sum);
  std::filesystem::remove(name);
  state.SetItemsProcessed(state.iterations() * records);
}

void BM_LayoutWrite(benchmark::State& state) {
  const std::string name = scratch("_layout.txt");
  for (auto _ : state) write_layout_file(name);
  std::filesystem::remove(name);
  state.SetItemsProcessed(state.iterations() * records);
}

void BM_LayoutRead(benchmark::State& state) {
  const std::string name = scratch("_layout.txt");
  write_layout_file(name);
  double sum = 0;
  for (auto _ : state) {
    open_unit(unit, name, FileStatus::old);
    double x = 0, y = 0, z = 0;
    for (int i = 0; i < records; ++i) {
      read_fmt(unit, layout, x, y, z);
      sum += x + y + z;
    }
    close_unit(unit);
  }
  benchmark::DoNotOptimize(sum);
  std::filesystem::remove(name);
  state.SetItemsProcessed(state.iterations() * records);
}

// The formatting alone: records built in memory and dropped.
class NullRecords final : public RecordStream {
 public:
  // No input is ever offered. The stream only receives records.
  bool next_record(std::string_view&) override { return false; }
  void back_one_record() override {}
  std::string& open_record() override { return record_; }
  void end_record() override {
    // One byte is added per record for the newline a file would hold, so bytes_ matches the size
    // of the free-form file.
    bytes_ += record_.size() + 1;
    record_.clear();
  }
  std::string describe() const override { return "memory"; }
  std::size_t bytes_ = 0;

 private:
  std::string record_;
};

void BM_FreeFormFormatOnly(benchmark::State& state) {
  NullRecords out;
  for (auto _ : state) {
    for (int i = 0; i < records; ++i) {
      // Three real8 values are formatted as one free-form record into out, with no file behind it.
      const io_detail::OutValue v[3] = {{io_detail::Kind::real8, 0, x_of(i)},
                                        {io_detail::Kind::real8, 0, y_of(i)},
                                        {io_detail::Kind::real8, 0, z_of(i)}};
      io_detail::write_list(out, v, std::source_location::current());
    }
  }
  benchmark::DoNotOptimize(out.bytes_);
  state.SetItemsProcessed(state.iterations() * records);
}

// The parsing alone: records read from memory.
class MemoryRecords final : public RecordStream {
 public:
  explicit MemoryRecords(std::string text) : text_(std::move(text)) {}
  // Every record that end_record appends ends with '\n', so find always succeeds here. The view
  // excludes the newline, and pos_ moves past it.
  bool next_record(std::string_view& record) override {
    if (pos_ >= text_.size()) return false;
    const std::size_t end = text_.find('\n', pos_);
    record = std::string_view(text_).substr(pos_, end - pos_);
    pos_ = end + 1;
    return true;
  }
  void back_one_record() override {}
  std::string& open_record() override { return record_; }
  // Writing into this stream appends to the same text that next_record reads. That is how the
  // constructor's empty text becomes the million records below.
  void end_record() override {
    text_ += record_;
    text_ += '\n';
    record_.clear();
  }
  std::string describe() const override { return "memory"; }
  // Only the read cursor goes back. The text is kept, so each pass parses the same records.
  void rewind() { pos_ = 0; }

 private:
  std::string text_;
  std::string record_;
  std::size_t pos_ = 0;
};

void BM_FreeFormParseOnly(benchmark::State& state) {
  // The input is built by the free-form writer itself, before the timed loop, so the parser reads
  // exactly the text that write_list produces.
  MemoryRecords in("");
  for (int i = 0; i < records; ++i) {
    const io_detail::OutValue v[3] = {{io_detail::Kind::real8, 0, x_of(i)},
                                      {io_detail::Kind::real8, 0, y_of(i)},
                                      {io_detail::Kind::real8, 0, z_of(i)}};
    io_detail::write_list(in, v, std::source_location::current());
  }
  double sum = 0;
  for (auto _ : state) {
    in.rewind();
    double x = 0, y = 0, z = 0;
    for (int i = 0; i < records; ++i) {
      const io_detail::InRef t[3] = {{io_detail::Kind::real8, &x},
                                     {io_detail::Kind::real8, &y},
                                     {io_detail::Kind::real8, &z}};
      io_detail::read_list(in, t, true, std::source_location::current());
      sum += x + y + z;
    }
  }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(state.iterations() * records);
}

// A file read through a reused buffer of 1 MB, for comparison with the unit's sliding window.
class ChunkedFileRecords final : public RecordStream {
 public:
  // The buffer starts at 1 << 20 = 1,048,576 bytes and is reused across records.
  explicit ChunkedFileRecords(const std::string& name) : file_(std::fopen(name.c_str(), "rb")), buffer_(1 << 20) {}
  ~ChunkedFileRecords() override { std::fclose(file_); }
  ChunkedFileRecords(const ChunkedFileRecords&) = delete;
  ChunkedFileRecords& operator=(const ChunkedFileRecords&) = delete;
  // Each returned view points into buffer_, so it is valid only until the next call, which may
  // move or grow the buffer.
  bool next_record(std::string_view& record) override {
    for (;;) {
      const void* nl = std::memchr(buffer_.data() + pos_, '\n', end_ - pos_);
      if (nl) {
        const std::size_t at = static_cast<std::size_t>(static_cast<const char*>(nl) - buffer_.data());
        record = std::string_view(buffer_.data() + pos_, at - pos_);
        pos_ = at + 1;
        return true;
      }
      // At end of file, a last record without a newline is returned once. After that the stream
      // reports no more records.
      if (eof_) {
        if (pos_ == end_) return false;
        record = std::string_view(buffer_.data() + pos_, end_ - pos_);
        pos_ = end_;
        return true;
      }
      // The unread tail is moved to the front before refilling. For example, with pos_ = 1,048,500
      // and end_ = 1,048,576, the 76 bytes move to the start and up to 1,048,500 more are read
      // after them.
      std::memmove(buffer_.data(), buffer_.data() + pos_, end_ - pos_);
      end_ -= pos_;
      pos_ = 0;
      // A buffer that is full of one record with no newline doubles, so records longer than the
      // buffer can still be read.
      if (end_ == buffer_.size()) buffer_.resize(buffer_.size() * 2);
      const std::size_t got = std::fread(buffer_.data() + end_, 1, buffer_.size() - end_, file_);
      // A read that returns nothing marks the end of file. The next pass through the loop then
      // returns the remainder or false.
      if (got == 0) eof_ = true;
      end_ += got;
    }
  }
  void back_one_record() override {}
  std::string& open_record() override { return record_; }
  void end_record() override {}
  std::string describe() const override { return "chunked file"; }

 private:
  std::FILE* file_;
  std::vector<char> buffer_;
  std::size_t pos_ = 0;
  std::size_t end_ = 0;
  bool eof_ = false;
  std::string record_;
};

void BM_FreeFormReadChunkedFile(benchmark::State& state) {
  const std::string name = scratch("_free.txt");
  write_free_file(name);
  double sum = 0;
  for (auto _ : state) {
    // The stream is built on each pass, so opening the file and the first fill of the buffer are
    // timed, as opening the unit is in BM_FreeFormRead.
    ChunkedFileRecords in(name);
    double x = 0, y = 0, z = 0;
    for (int i = 0; i < records; ++i) {
      const io_detail::InRef t[3] = {{io_detail::Kind::real8, &x},
                                     {io_detail::Kind::real8, &y},
                                     {io_detail::Kind::real8, &z}};
      io_detail::read_list(in, t, true, std::source_location::current());
      sum += x + y + z;
    }
  }
  benchmark::DoNotOptimize(sum);
  std::filesystem::remove(name);
  state.SetItemsProcessed(state.iterations() * records);
}

// Passing over records: every record of the free-form file through the unit's next_record, as
// the PROCAR reader skips what it does not store, beside memchr alone over the same bytes read
// into one buffer (the floor of any skip).
void BM_SkipRecords(benchmark::State& state) {
  const std::string name = scratch("_free.txt");
  write_free_file(name);
  std::size_t bytes = 0;
  for (auto _ : state) {
    open_unit(unit, name, FileStatus::old);
    // This is the unit's own record stream. The loop ends when next_record reports no more
    // records.
    RecordStream& in = unit_stream(unit);
    std::string_view record;
    while (in.next_record(record)) bytes += record.size();
    close_unit(unit);
  }
  benchmark::DoNotOptimize(bytes);
  std::filesystem::remove(name);
  state.SetItemsProcessed(state.iterations() * records);
}

// The same through a free-form read without targets, as a program passes over a record.
void BM_SkipRecordsReadFree(benchmark::State& state) {
  const std::string name = scratch("_free.txt");
  write_free_file(name);
  for (auto _ : state) {
    open_unit(unit, name, FileStatus::old);
    // A free-form read with no targets consumes one record per call.
    for (int i = 0; i < records; ++i) read_free(unit);
    close_unit(unit);
  }
  std::filesystem::remove(name);
  state.SetItemsProcessed(state.iterations() * records);
}

void BM_SkipRecordsMemchrOnly(benchmark::State& state) {
  const std::string name = scratch("_free.txt");
  write_free_file(name);
  // The whole file is read into one buffer before the timed loop, so only the memchr scan is
  // measured.
  std::vector<char> text(std::filesystem::file_size(name));
  std::FILE* f = std::fopen(name.c_str(), "rb");
  const std::size_t got = std::fread(text.data(), 1, text.size(), f);
  std::fclose(f);
  std::size_t lines = 0;
  for (auto _ : state) {
    const char* p = text.data();
    // The end is placed after the bytes actually read (got), not after the size asked for.
    const char* end = text.data() + got;
    while (const void* nl = std::memchr(p, '\n', static_cast<std::size_t>(end - p))) {
      p = static_cast<const char*>(nl) + 1;
      ++lines;
    }
  }
  benchmark::DoNotOptimize(lines);
  std::filesystem::remove(name);
  state.SetItemsProcessed(state.iterations() * records);
}

}  // namespace

BENCHMARK(BM_SkipRecords)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SkipRecordsReadFree)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SkipRecordsMemchrOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FreeFormWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FreeFormRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LayoutWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LayoutRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FreeFormFormatOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FreeFormParseOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FreeFormReadChunkedFile)->Unit(benchmark::kMillisecond);
