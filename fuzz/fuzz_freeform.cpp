// Free-form reading on arbitrary bytes, from a file on a unit: the first byte chooses the kinds
// of the targets, the rest is the file. Every read gives values or a clear status. Each double
// read is then written free-form and read back to the same bits, and formatted through the exact
// conversions and through std::to_chars to the same bytes.
#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.hpp"
#include "platform/io.hpp"
#include "platform/layout_fields.hpp"
#include "platform/number_format.hpp"
#include "platform/stop.hpp"
#include "platform/units.hpp"

namespace {

namespace nf = platform::numfmt;

void same_bytes(const std::string& a, const std::string& b) {
  if (a != b) __builtin_trap();
}

// The exact conversions against the plain ones, and the free-form round trip.
void check_double(double v) {
  std::string fast, plain;
  nf::put_list_real8(fast, v);
  nf::reference::put_list_real8(plain, v);
  same_bytes(fast, plain);
  for (const int d : {0, 3, 10, 16}) {
    fast.clear();
    plain.clear();
    nf::put_fixed(fast, v, d + 5, d);
    nf::reference::put_fixed(plain, v, d + 5, d);
    same_bytes(fast, plain);
  }
  fast.clear();
  plain.clear();
  nf::put_exponent(fast, v, 25, 17, 3, 'E');
  nf::reference::put_exponent(plain, v, 25, 17, 3, 'E');
  same_bytes(fast, plain);
  if (std::isfinite(v)) {
    std::string record;
    nf::put_list_real8(record, v);
    double back = 0;
    const platform::IoStatus s = platform::read_free_status(record, back);
    if (!s.ok() || std::bit_cast<std::uint64_t>(back) != std::bit_cast<std::uint64_t>(v)) __builtin_trap();
  }
}

// Each word of the input that the quick decimal scan takes whole reads to the same bits through
// the general field reader.
void check_scans(const std::uint8_t* data, std::size_t size) {
  const char* const text = reinterpret_cast<const char*>(data);
  std::size_t start = 0;
  for (std::size_t k = 0; k <= size; ++k) {
    if (k < size && text[k] != ' ' && text[k] != ',' && text[k] != '\n' && text[k] != '\t' && text[k] != '/')
      continue;
    if (k > start) {
      double quick = 0;
      if (platform::fields::scan_decimal(text + start, text + k, quick) == text + k) {
        double general = 0;
        const std::string_view word(text + start, k - start);
        if (!platform::fields::reference::parse_real(word, 0, false, false, general) ||
            std::bit_cast<std::uint64_t>(quick) != std::bit_cast<std::uint64_t>(general))
          __builtin_trap();
      }
    }
    start = k + 1;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz_support::setup();
  if (size == 0) return 0;
  check_scans(data + 1, size - 1);
  const std::uint8_t choice = data[0];
  const std::string path = fuzz_support::write_input("records.txt", data + 1, size - 1);
  // Up to four targets, two bits of kind each: integer, double, single, text (or logical).
  const int count = 1 + (choice >> 6);
  std::int32_t ints[4] = {};
  double doubles[4] = {};
  float floats[4] = {};
  bool logicals[4] = {};
  std::string texts[4] = {std::string(3, '#'), std::string(5, '#'), std::string(1, '#'), std::string(8, '#')};
  std::vector<platform::io_detail::InRef> targets;
  for (int k = 0; k < count; ++k) {
    switch ((choice >> (2 * k)) & 3) {
      case 0:
        targets.push_back({platform::io_detail::Kind::int4, &ints[k]});
        break;
      case 1:
        targets.push_back({platform::io_detail::Kind::real8, &doubles[k]});
        break;
      case 2:
        targets.push_back({platform::io_detail::Kind::real4, &floats[k]});
        break;
      default:
        if (k & 1)
          targets.push_back({platform::io_detail::Kind::logical, &logicals[k]});
        else
          targets.push_back({platform::io_detail::Kind::text, &texts[k]});
        break;
    }
  }
  try {
    platform::open_unit(21, path, platform::FileStatus::old);
    platform::RecordStream& in = platform::unit_stream(21);
    // Each read takes at least one record: the loop ends at the end of the file.
    for (std::size_t reads = 0; reads <= size; ++reads) {
      const platform::IoStatus s =
          platform::io_detail::read_list(in, targets, false, std::source_location::current());
      if (s.end_of_file()) break;
      if (s.ok()) {
        for (int k = 0; k < count; ++k) {
          if (targets[static_cast<std::size_t>(k)].kind == platform::io_detail::Kind::real8)
            check_double(doubles[k]);
          if (targets[static_cast<std::size_t>(k)].kind == platform::io_detail::Kind::real4) {
            std::string fast, plain;
            nf::put_list_real4(fast, floats[k]);
            nf::reference::put_list_real4(plain, floats[k]);
            same_bytes(fast, plain);
          }
        }
      }
      if ((choice & 1) && reads == 2) platform::backspace_unit(21);
    }
    // The same file once more, stopping at the first failure.
    platform::rewind_unit(21);
    for (std::size_t reads = 0; reads <= size; ++reads)
      platform::io_detail::read_list(in, targets, true, std::source_location::current());
  } catch (const platform::RunStop&) {
  }
  fuzz_support::close_units();
  return 0;
}
