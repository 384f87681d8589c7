// The table of reference records made with gfortran (tests/data/gfortran/layouts.txt) and an
// in-memory record stream to run the engines on.
#pragma once

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/io.hpp"
#include "platform/record_stream.hpp"

namespace layout_table {

// Records in memory: reads the records of `input` (ended by '\n'), collects what is written.
class MemoryRecords final : public platform::RecordStream {
 public:
  // Splits on '\n': a final '\n' adds no empty record, but an empty line between two does, so
  // "1\n\n2" gives "1", "" and "2"; text after the last '\n' is a record of its own.
  explicit MemoryRecords(std::string_view input = {}) {
    std::size_t start = 0;
    while (start < input.size()) {
      const std::size_t end = input.find('\n', start);
      if (end == std::string_view::npos) {
        records_.emplace_back(input.substr(start));
        break;
      }
      records_.emplace_back(input.substr(start, end - start));
      start = end + 1;
    }
  }
  // The view handed out points into records_, so it stays valid as long as this object.
  bool next_record(std::string_view& record) override {
    if (next_ >= records_.size()) return false;
    record = records_[next_++];
    return true;
  }
  // Stepping back only moves the counter, so the same stored record is handed out again; at the
  // first record it does nothing.
  void back_one_record() override {
    if (next_ > 0) --next_;
  }
  // Writers add to the pending text, and end_record moves it with its '\n' into written_.
  std::string& open_record() override { return pending_; }
  void end_record() override {
    written_ += pending_;
    written_ += '\n';
    pending_.clear();
  }
  // This text is what stop messages name as the place of the transfer.
  std::string describe() const override { return "unit 99, file 'memory'"; }

  // Everything written: the ended records, each followed by '\n', then the open record.
  std::string written() const { return written_ + pending_; }
  // Counts records handed out, less those stepped back over.
  std::size_t records_read() const { return next_; }

 private:
  std::vector<std::string> records_;
  std::size_t next_ = 0;
  std::string written_;
  std::string pending_;
};

inline std::string unescape(std::string_view s) {
  std::string r;
  for (std::size_t k = 0; k < s.size(); ++k) {
    if (s[k] == '\\' && k + 1 < s.size()) {
      const char c = s[++k];
      r += c == 'n' ? '\n' : c == 't' ? '\t' : c;
    } else {
      r += s[k];
    }
  }
  return r;
}

struct Row {
  int line = 0;
  // The first character of the table line, which selects the row kind.
  char tag = ' ';
  std::string layout;
  std::string input;                // R and L rows
  int iostat = 0;                   // R and L rows
  std::vector<std::string> values;  // encoded values (W, N, F) or results (R, L)
  std::string expected;             // W, N, F rows
};

// The rows of the table with the given tags.
inline std::vector<Row> rows(std::string_view tags) {
  // TEST_DATA_DIR has to be defined when the tests are built, or this line does not compile.
  std::ifstream in(TEST_DATA_DIR "/gfortran/layouts.txt", std::ios::binary);
  EXPECT_TRUE(in.good()) << "cannot open the gfortran table";
  std::vector<Row> out;
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    // Empty lines and lines whose first character is not one of the requested tags are passed
    // over.
    if (line.empty() || tags.find(line[0]) == std::string_view::npos) continue;
    // Each row ends with '|' so trailing blanks of its last field survive; the marker is removed
    // before the split.
    if (line.back() != '|') {
      ADD_FAILURE() << "table line " << number << " does not end with '|'";
      continue;
    }
    line.pop_back();
    std::vector<std::string> f;
    std::size_t start = 0;
    // Splits on tabs; two tabs in a row give an empty field, and field 0 is the tag.
    for (;;) {
      const std::size_t tab = line.find('\t', start);
      f.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
      if (tab == std::string::npos) break;
      start = tab + 1;
    }
    Row r;
    r.line = number;
    r.tag = line[0];
    r.layout = f.at(1);
    // R and L rows: layout, input, iostat, then one result per target.
    if (r.tag == 'R' || r.tag == 'L') {
      r.input = unescape(f.at(2));
      // stoi throws on a field that is not a number, which fails the test that asked for the rows.
      r.iostat = std::stoi(f.at(3));
      for (std::size_t k = 4; k < f.size(); ++k) r.values.push_back(f[k]);
    } else {
      // W, N and F rows: the fields between the layout and the last are values; the last is the
      // expected output.
      for (std::size_t k = 2; k + 1 < f.size(); ++k) r.values.push_back(f[k]);
      r.expected = unescape(f.back());
    }
    out.push_back(std::move(r));
  }
  return out;
}

// from_chars leaves v at 0 when the text does not parse.
inline double parse_double(std::string_view s) {
  double v = 0;
  std::from_chars(s.data(), s.data() + s.size(), v);
  return v;
}
inline std::int64_t parse_int(std::string_view s) {
  std::int64_t v = 0;
  std::from_chars(s.data(), s.data() + s.size(), v);
  return v;
}

// The values of a W, N or F row as the engines take them (texts point into `storage`).
inline std::vector<platform::io_detail::OutValue> out_values(const std::vector<std::string>& encoded,
                                                             std::vector<std::string>& storage) {
  using platform::io_detail::Kind;
  std::vector<platform::io_detail::OutValue> v;
  storage.clear();
  // The reserve keeps push_back from moving the stored texts, which would leave earlier views
  // dangling.
  storage.reserve(encoded.size());
  for (const std::string& e : encoded) {
    // The first character gives the kind: i, j, d, r, l, or anything else for a text.
    const std::string_view body = std::string_view(e).substr(1);
    switch (e[0]) {
      case 'i':
        v.push_back({Kind::int4, parse_int(body)});
        break;
      case 'j':
        v.push_back({Kind::int8, parse_int(body)});
        break;
      case 'd':
        v.push_back({Kind::real8, 0, parse_double(body)});
        break;
      case 'r': {
        float f = 0;
        std::from_chars(body.data(), body.data() + body.size(), f);
        // An r value is parsed as float and widened, so the engine gets the float's own value, not
        // the nearest double.
        v.push_back({Kind::real4, 0, static_cast<double>(f)});
        break;
      }
      case 'l':
        // Only "T" is true.
        v.push_back({Kind::logical, body == "T" ? 1 : 0});
        break;
      default:
        storage.push_back(unescape(body));
        v.push_back({Kind::text, 0, 0, storage.back()});
        break;
    }
  }
  return v;
}

// Read targets made after the results of an R or L row, holding the initial values of the
// generator: -99 for numbers, F for logicals, '#' characters for texts.
struct Targets {
  // Holds one member per kind; only the one matching kind is used.
  struct Slot {
    char kind;
    std::int32_t i4 = -99;
    std::int64_t i8 = -99;
    float r4 = -99;
    double r8 = -99;
    bool l = false;
    std::string text;
  };
  std::vector<Slot> slots;
  std::vector<platform::io_detail::InRef> refs;

  explicit Targets(const std::vector<std::string>& results) {
    using platform::io_detail::Kind;
    // slots is sized before any address is taken, since refs keep pointers into it.
    slots.resize(results.size());
    for (std::size_t k = 0; k < results.size(); ++k) {
      Slot& s = slots[k];
      s.kind = results[k][0];
      // A text target gets as many '#' as its expected result has characters.
      if (s.kind == 'a') s.text.assign(unescape(std::string_view(results[k]).substr(1)).size(), '#');
    }
    for (Slot& s : slots) {
      switch (s.kind) {
        case 'i':
          refs.push_back({Kind::int4, &s.i4});
          break;
        case 'j':
          refs.push_back({Kind::int8, &s.i8});
          break;
        case 'd':
          refs.push_back({Kind::real8, &s.r8});
          break;
        case 'r':
          refs.push_back({Kind::real4, &s.r4});
          break;
        case 'l':
          refs.push_back({Kind::logical, &s.l});
          break;
        default:
          refs.push_back({Kind::text, &s.text});
          break;
      }
    }
  }

  // Two NaNs count as equal; zeros differ by sign, so -0.0 and 0.0 do not match.
  static bool same_real(double a, double b) {
    if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
    return a == b && std::signbit(a) == std::signbit(b);
  }

  // Empty when every target holds its expected result, else a description of the differences.
  std::string differences(const std::vector<std::string>& results) const {
    std::ostringstream d;
    for (std::size_t k = 0; k < results.size(); ++k) {
      const Slot& s = slots[k];
      const std::string_view body = std::string_view(results[k]).substr(1);
      bool same = true;
      std::string got;
      switch (s.kind) {
        case 'i':
          same = s.i4 == parse_int(body);
          got = std::to_string(s.i4);
          break;
        case 'j':
          same = s.i8 == parse_int(body);
          got = std::to_string(s.i8);
          break;
        case 'd': {
          same = same_real(s.r8, parse_double(body));
          char b[40];
          // to_chars gives the shortest text that reads back as the same double.
          got.assign(b, std::to_chars(b, b + sizeof b, s.r8).ptr);
          break;
        }
        case 'r': {
          float f = 0;
          std::from_chars(body.data(), body.data() + body.size(), f);
          same = same_real(static_cast<double>(s.r4), static_cast<double>(f));
          char b[40];
          got.assign(b, std::to_chars(b, b + sizeof b, s.r4).ptr);
          break;
        }
        case 'l':
          same = (s.l ? "T" : "F") == body;
          got = s.l ? "T" : "F";
          break;
        default:
          same = s.text == unescape(body);
          got = "'" + s.text + "'";
          break;
      }
      // Items are numbered from 1 in the description.
      if (!same) d << " item " << k + 1 << ": expected " << results[k] << ", got " << got << ";";
    }
    return d.str();
  }
};

// Maps a status to -1, 0 or 1.
inline int sign(int code) { return code < 0 ? -1 : code > 0 ? 1 : 0; }

}  // namespace layout_table
