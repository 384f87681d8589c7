// Free-form (list-directed) records.
//
// Writing: one blank opens the record and one blank separates values, none between two adjacent
// texts; integers take 11 columns (20 for 8-byte ones), double-precision reals 25 and single-
// precision reals 16 (see number_format), logicals T or F, texts are written unchanged.
//
// Reading: values are separated by blanks, commas or line ends, a value list continues over as
// many records as it needs and the rest of the last record is passed over; "r*value" stands for r
// copies, "r*" and an empty value between two commas for values left unchanged; "/" ends the read,
// leaving the remaining targets unchanged. A text value is one word, or a quoted text.
#include <array>
#include <bit>
#include <cstring>
#include <cstdint>
#include <string>

#include "platform/io.hpp"
#include "platform/layout_fields.hpp"
#include "platform/number_format.hpp"
#include "platform/stop.hpp"

namespace platform::io_detail {

void write_list(RecordStream& out, std::span<const OutValue> values, std::source_location /*where*/) {
  std::string& rec = out.open_record();
  bool previous_text = false;
  for (std::size_t k = 0; k < values.size(); ++k) {
    const OutValue& v = values[k];
    const bool text = v.kind == Kind::text;
    if (k == 0 || !(text && previous_text)) rec += ' ';
    switch (v.kind) {
      case Kind::int4:
        numfmt::put_list_integer(rec, v.i, 11);
        break;
      case Kind::int8:
        numfmt::put_list_integer(rec, v.i, 20);
        break;
      case Kind::real4:
        numfmt::put_list_real4(rec, static_cast<float>(v.d));
        break;
      case Kind::real8:
        numfmt::put_list_real8(rec, v.d);
        break;
      case Kind::logical:
        rec += v.i != 0 ? 'T' : 'F';
        break;
      case Kind::text:
        rec.append(v.text);
        break;
    }
    previous_text = text;
  }
  out.end_record();
}

namespace {

// Character classes of free-form input, one table look-up a character.
enum : std::uint8_t { blank = 1, comma = 2, slash = 4, digit = 8 };
constexpr std::array<std::uint8_t, 256> classes = [] {
  std::array<std::uint8_t, 256> t{};
  t[' '] = t['\t'] = t['\r'] = blank;
  t[','] = t[';'] = comma;  // gfortran takes a semicolon as a comma
  t['/'] = slash;
  for (int c = '0'; c <= '9'; ++c) t[static_cast<std::size_t>(c)] = digit;
  return t;
}();
constexpr std::uint8_t ends = blank | comma | slash;
std::uint8_t class_of(char c) { return classes[static_cast<unsigned char>(c)]; }
bool is_blank(char c) { return (class_of(c) & blank) != 0; }
bool is_digit(char c) { return (class_of(c) & digit) != 0; }
bool is_comma(char c) { return (class_of(c) & comma) != 0; }
bool ends_value(char c) { return (class_of(c) & ends) != 0; }

// The first character at or after p that is not a blank: spaces eight at a time (a word of the
// record compared at once), then one character at a time, tabs and carriage returns included.
[[gnu::always_inline]] inline const char* skip_blank_chars(const char* p, const char* end) {
  if constexpr (std::endian::native == std::endian::little) {
    while (end - p >= 8) {
      std::uint64_t word;
      std::memcpy(&word, p, 8);
      const std::uint64_t other = word ^ 0x2020202020202020;  // zero bytes are spaces
      if (other != 0) {
        p += std::countr_zero(other) / 8;
        break;
      }
      p += 8;
    }
  }
  while (p != end && is_blank(*p)) ++p;
  return p;
}

class ListReader {
 public:
  ListReader(RecordStream& in, std::span<const InRef> targets, bool stop_on_failure, std::source_location where)
      : in_(in), targets_(targets), stop_(stop_on_failure), where_(where) {}

  IoStatus run() {
    if (!fields::next_record(in_, rec_)) return end_of_file();
    for (std::size_t item = read_plain_reals(); item < targets_.size(); ++item) {
      if (repeat_left_ == 0) {
        const Next next = next_value(targets_[item]);
        if (next == Next::end_of_file) return end_of_file();
        if (next == Next::slash) return {};
      }
      --repeat_left_;
      if (null_) continue;
      if (!store(targets_[item], item)) return status_;
    }
    return {};
  }

 private:
  enum class Next { value, slash, end_of_file };

  // The usual start of a read, plain decimals into double targets on the first record, with the
  // state kept in locals: as next_value and store would take them, up to the first item that is
  // anything else (another kind, a separator, a repeat count, a value on a later record), where
  // the general reading goes on. The count of items stored.
  std::size_t read_plain_reals() {
    const char* p = rec_.data();
    const char* const end = rec_.data() + rec_.size();
    std::size_t item = 0;
    for (; item < targets_.size() && targets_[item].kind == Kind::real8; ++item) {
      p = skip_blank_chars(p, end);
      if (p == end || !(is_digit(*p) || *p == '-' || *p == '.')) break;
      double v;
      const char* const next = fields::scan_decimal(p, end, v);
      if (next == nullptr || (next != end && !ends_value(*next))) break;
      *static_cast<double*>(targets_[item].target) = v;
      p = next;
    }
    pos_ = static_cast<std::size_t>(p - rec_.data());
    after_value_ = item > 0;
    return item;
  }

  // Moves pos_ past blanks.
  void skip_blanks() {
    pos_ = static_cast<std::size_t>(skip_blank_chars(rec_.data() + pos_, rec_.data() + rec_.size()) - rec_.data());
  }

  // Finds the next value (or null value) and its repeat count; sets value_, null_, repeat_left_.
  // A plain decimal for a double target is read at once (scanned_).
  Next next_value(const InRef& target) {
    for (;;) {
      skip_blanks();
      if (pos_ >= rec_.size()) {
        if (!fields::next_record(in_, rec_)) return Next::end_of_file;
        pos_ = 0;
        continue;
      }
      break;
    }
    repeat_left_ = 1;
    null_ = false;
    const char c = rec_[pos_];
    if (c == '/') return Next::slash;
    if (is_comma(c)) {
      ++pos_;
      if (after_value_) {  // the separator after the previous value: look further
        after_value_ = false;
        return next_value(target);
      }
      null_ = true;
      return Next::value;
    }
    has_scanned_ = false;
    if (target.kind == Kind::real8 && (is_digit(c) || c == '-' || c == '.')) {
      const char* first = rec_.data() + pos_;
      const char* last = rec_.data() + rec_.size();
      const char* end = fields::scan_decimal(first, last, scanned_);
      if (end != nullptr && (end == last || ends_value(*end))) {
        value_ = std::string_view(first, static_cast<std::size_t>(end - first));
        pos_ += value_.size();
        is_quoted_ = false;
        has_scanned_ = true;
        after_value_ = true;
        return Next::value;
      }
    }
    // A repeat count "r*": digits and a star at the start of a word.
    std::size_t p = pos_;
    while (p < rec_.size() && is_digit(rec_[p])) ++p;
    if (p > pos_ && p < rec_.size() && rec_[p] == '*') {
      std::int64_t r = 0;
      if (!fields::parse_integer(rec_.substr(pos_, p - pos_), r)) r = INT64_MAX;
      if (r <= 0 || r > 0x7fffffff) {
        bad_repeat_ = r <= 0 ? "Zero repeat count in item " : "Repeat count overflow in item ";
        r = 1;
      }
      repeat_left_ = static_cast<std::size_t>(r);
      pos_ = p + 1;
      if (pos_ >= rec_.size() || ends_value(rec_[pos_])) {  // "r*": r null values
        null_ = true;
        after_value_ = true;
        return Next::value;
      }
    }
    take_value();
    after_value_ = true;
    return Next::value;
  }

  // The value at pos_: a quoted text (quotes doubled inside) or a word.
  void take_value() {
    quoted_.clear();
    is_quoted_ = false;
    const char q = rec_[pos_];
    if (q == '\'' || q == '"') {
      is_quoted_ = true;
      ++pos_;
      for (;;) {
        if (pos_ >= rec_.size()) {  // a quoted text may go on over the next record
          if (!fields::next_record(in_, rec_)) break;
          pos_ = 0;
          continue;
        }
        const char c = rec_[pos_++];
        if (c == q) {
          if (pos_ < rec_.size() && rec_[pos_] == q) {
            ++pos_;
          } else {
            break;
          }
        }
        quoted_ += c;
      }
      value_ = quoted_;
      return;
    }
    const char* const first = rec_.data() + pos_;
    const char* const last = rec_.data() + rec_.size();
    const char* p = first;
    while (p != last && !ends_value(*p)) ++p;
    value_ = std::string_view(first, static_cast<std::size_t>(p - first));
    pos_ += value_.size();
  }

  bool store(const InRef& t, std::size_t item) {
    if (bad_repeat_) return bad(bad_repeat_, " of list input", item);
    switch (t.kind) {
      case Kind::int4:
      case Kind::int8: {
        std::int64_t v = 0;
        if (is_quoted_ || value_.empty() || !fields::parse_integer(value_, v))
          return bad("Bad integer for item ", " in list input", item);
        if (!fields::store_integer(t, v)) return bad("Integer overflow while reading item ", "", item);
        return true;
      }
      case Kind::real4:
      case Kind::real8: {
        if (has_scanned_ && t.kind == Kind::real8) {
          *static_cast<double*>(t.target) = scanned_;
          return true;
        }
        double v = 0;
        if (is_quoted_ || value_.empty() || !fields::parse_real(value_, 0, t.kind == Kind::real4, false, v))
          return bad("Bad real number in item ", " of list input", item);
        fields::store_real(t, v);
        return true;
      }
      case Kind::logical: {
        bool v = false;
        if (is_quoted_ || !fields::parse_logical(value_, v))
          return bad("Bad logical value while reading item ", "", item);
        *static_cast<bool*>(t.target) = v;
        return true;
      }
      case Kind::text: {
        std::string& s = fields::text_target(t);
        const std::size_t n = std::min(s.size(), value_.size());
        s.replace(0, n, value_.substr(0, n));
        s.replace(n, s.size() - n, s.size() - n, ' ');
        return true;
      }
    }
    return true;
  }

  IoStatus end_of_file() {
    if (stop_) runtime_stop(in_.end_of_file_message(), where_);
    return {iostat_end};
  }
  bool bad(const char* before, const char* after, std::size_t item) {
    if (stop_)
      runtime_stop(std::string(before) + std::to_string(item + 1) + after + ": '" + std::string(value_) + "' (" +
                       in_.describe_at() + ")",
                   where_);
    status_.code = iostat_error;
    return false;
  }

  RecordStream& in_;
  std::span<const InRef> targets_;
  bool stop_;
  std::source_location where_;
  std::string_view rec_;
  std::size_t pos_ = 0;
  std::string_view value_;
  std::string quoted_;
  std::size_t repeat_left_ = 0;
  bool null_ = false;
  bool is_quoted_ = false;
  bool after_value_ = false;
  bool has_scanned_ = false;  // value_ is a plain decimal, already read into scanned_
  double scanned_ = 0;
  const char* bad_repeat_ = nullptr;  // the message of a bad repeat count
  IoStatus status_;
};

}  // namespace

IoStatus read_list(RecordStream& in, std::span<const InRef> targets, bool stop_on_failure,
                   std::source_location where) {
  ListReader r(in, targets, stop_on_failure, where);
  return r.run();
}

}  // namespace platform::io_detail
