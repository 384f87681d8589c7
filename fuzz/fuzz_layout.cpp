// The layout compiler and the layout engines on arbitrary bytes: the first line is a layout, the
// rest the records to read. A layout compiles or stops clearly; a compiled one writes values of
// the kinds its data edits want, and reads the records into such targets, or stops clearly.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.hpp"
#include "platform/io.hpp"
#include "platform/layout.hpp"
#include "platform/stop.hpp"

namespace {

using platform::io_detail::InRef;
using platform::io_detail::Kind;
using platform::io_detail::OutValue;

// Records in memory: those of `input` for reading; written records are counted and dropped.
class MemoryRecords final : public platform::RecordStream {
 public:
  explicit MemoryRecords(std::string_view input) : input_(input) {}
  bool next_record(std::string_view& record) override {
    if (pos_ > input_.size() || (pos_ == input_.size() && pos_ > 0 && input_.back() == '\n')) return false;
    if (pos_ == input_.size() && input_.empty()) return false;
    last_ = pos_;
    const std::size_t end = input_.find('\n', pos_);
    const std::size_t stop = end == std::string_view::npos ? input_.size() : end;
    record = input_.substr(pos_, stop - pos_);
    pos_ = stop + 1;
    return true;
  }
  void back_one_record() override { pos_ = last_; }
  std::string& open_record() override { return record_; }
  void end_record() override {
    bytes_ += record_.size() + 1;
    record_.clear();
  }
  std::string describe() const override { return "memory"; }

 private:
  std::string_view input_;
  std::size_t pos_ = 0;
  std::size_t last_ = 0;
  std::string record_;
  std::size_t bytes_ = 0;
};

// Layouts are program text: repeat counts and widths far beyond any real layout would only
// measure how long a huge record takes to build, so such inputs are passed over.
bool modest(const platform::layout::Layout& lay) {
  double work = 1;
  for (const auto& e : lay.edits) {
    if (e.count > 1000 || e.width > 1000) return false;
    if (e.op == platform::layout::Op::group_begin) work *= e.count;
  }
  return work <= 1e6;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz_support::setup();
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::size_t nl = bytes.find('\n');
  const std::string_view layout_text = bytes.substr(0, nl);
  const std::string_view input = nl == std::string_view::npos ? std::string_view() : bytes.substr(nl + 1);
  platform::layout::Layout lay;
  try {
    lay = platform::layout::compile(layout_text);
  } catch (const platform::RunStop&) {
    return 0;
  }
  if (!modest(lay)) return 0;

  // One item per data edit of the first pass, and a few more to run the reversion.
  std::vector<Kind> kinds;
  for (const auto& e : lay.edits) {
    if (!platform::layout::is_data(e.op)) continue;
    const Kind k = e.op == platform::layout::Op::integer   ? Kind::int4
                   : e.op == platform::layout::Op::text    ? Kind::text
                   : e.op == platform::layout::Op::logical ? Kind::logical
                                                           : Kind::real8;
    for (int r = 0; r < e.count && kinds.size() < 64; ++r) kinds.push_back(k);
  }
  const std::size_t extra = size % 4;
  for (std::size_t k = 0; k < extra && !kinds.empty(); ++k) kinds.push_back(kinds[k % kinds.size()]);

  std::vector<OutValue> values;
  const double reals[] = {0.0, -1.5, 1e300, -2.5e-310, 0.1, 123456.789};
  for (std::size_t k = 0; k < kinds.size(); ++k) {
    switch (kinds[k]) {
      case Kind::int4:
        values.push_back({Kind::int4, static_cast<std::int64_t>(k * 7919) - 30000});
        break;
      case Kind::text:
        values.push_back({Kind::text, 0, 0, std::string_view("abcdefgh").substr(0, k % 9)});
        break;
      case Kind::logical:
        values.push_back({Kind::logical, static_cast<std::int64_t>(k & 1)});
        break;
      default:
        values.push_back({Kind::real8, 0, reals[k % 6]});
        break;
    }
  }
  try {
    MemoryRecords out("");
    platform::io_detail::write_layout(out, layout_text, values, (size & 1) != 0, std::source_location::current());
  } catch (const platform::RunStop&) {
  }

  std::vector<std::int32_t> ints(kinds.size());
  std::vector<double> doubles(kinds.size());
  std::vector<char> logicals(kinds.size());
  std::vector<std::string> texts(kinds.size(), std::string(size % 13, '#'));
  std::vector<InRef> targets;
  for (std::size_t k = 0; k < kinds.size(); ++k) {
    switch (kinds[k]) {
      case Kind::int4:
        targets.push_back({Kind::int4, &ints[k]});
        break;
      case Kind::text:
        targets.push_back({Kind::text, &texts[k]});
        break;
      case Kind::logical:
        targets.push_back({Kind::logical, reinterpret_cast<bool*>(&logicals[k])});
        break;
      default:
        targets.push_back({Kind::real8, &doubles[k]});
        break;
    }
  }
  for (const bool stop : {false, true}) {
    try {
      MemoryRecords in(input);
      platform::io_detail::read_layout(in, layout_text, targets, stop, std::source_location::current());
    } catch (const platform::RunStop&) {
    }
  }
  return 0;
}
