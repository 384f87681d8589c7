/*
 * Reads text records from a platform unit and turns their fields into numbers. The free functions
 * classify and trim records by one blank rule: space, tab and carriage return. Fields walks
 * blank-separated fields by shrinking its remaining view. parse_int and parse_real apply a strict
 * grammar and convert with from_chars; parse_real tries the platform's decimal scanner first.
 * LineReader wraps a unit's RecordStream, keeps the line number across back and pass_over, and
 * turns an early end of file or a bad field into a stop naming the file and line.
 */
#include "toolbox/text/line_reader.hpp"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <system_error>

#include "platform/io.hpp"
#include "platform/layout_fields.hpp"
#include "platform/stop.hpp"
#include "platform/text.hpp"
#include "platform/units.hpp"

namespace toolbox_abc {

namespace {

constexpr bool blank_char(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// A field of at most this many characters is shown whole in a failure message.
constexpr std::size_t shown_text = 200;

// A field longer than 200 characters is cut and followed by "...", which keeps a huge record from
// swamping the failure message.
std::string shown(std::string_view text) {
  if (text.size() <= shown_text) return std::string(text);
  return std::string(text.substr(0, shown_text)) + "...";
}

}  // namespace

std::string_view without_cr(std::string_view record) {
  if (!record.empty() && record.back() == '\r') record.remove_suffix(1);
  return record;
}

bool is_blank(std::string_view record) {
  for (char c : record)
    if (!blank_char(c)) return false;
  return true;
}

std::string_view after_blanks(std::string_view record) {
  std::size_t k = 0;
  while (k < record.size() && blank_char(record[k])) ++k;
  return record.substr(k);
}

bool starts_with_word(std::string_view record, std::string_view word) {
  return after_blanks(record).starts_with(word);
}

// Skips the leading blanks, then takes the run of non-blanks and removes everything up to its end
// from rest_. The blanks that follow are left for the next call to skip. If only blanks remain,
// the field is empty and rest_ becomes empty.
std::string_view Fields::next() {
  std::size_t k = 0;
  while (k < rest_.size() && blank_char(rest_[k])) ++k;
  std::size_t end = k;
  while (end < rest_.size() && !blank_char(rest_[end])) ++end;
  const std::string_view field = rest_.substr(k, end - k);
  rest_.remove_prefix(end);
  return field;
}

int Fields::count_left() const {
  // Works on a copy so the cursor stays put. A field is never empty while one remains, so the
  // first empty result marks the end.
  Fields copy = *this;
  int n = 0;
  while (!copy.next().empty()) ++n;
  return n;
}

namespace {

constexpr bool digit(char c) { return c >= '0' && c <= '9'; }

using platform::fields::exponent_cap;

// A field checked against the one grammar of reals, [sign] (digits [. [digits]] | . digits)
// [(E|e|D|d) [sign] digits], with what decides whether a value that no double holds is an
// overflow or an underflow: the power of ten of its first significant digit.
struct RealText {
  bool negative = false;
  bool nonzero = false;            // a digit other than 0 in the mantissa
  std::int64_t leading = 0;        // 10^leading <= |value| < 10^(leading + 1) when nonzero
  bool exponent_letter_d = false;  // a D or d to be read as E
  std::size_t first = 0;           // where the text for from_chars begins (after a '+')
};

// Checks the text in order: sign, integer digits, optional point and decimals, then optional
// exponent. Along the way it keeps the power of ten of the first significant digit. For
// "-0.0045e3", the 4 is the third decimal, so place is -3, the exponent is 3, and leading is 0 for
// a value of 4.5.
bool check_real_grammar(std::string_view field, RealText& t) {
  std::size_t k = 0;
  const std::size_t n = field.size();
  if (k < n && (field[k] == '+' || field[k] == '-')) {
    t.negative = field[k] == '-';
    // Only a '+' is skipped, because from_chars accepts a leading '-' but not a '+'.
    t.first = field[k] == '+' ? 1 : 0;
    ++k;
  }
  // The position of the first significant digit, counted from the point (0: units).
  std::int64_t integer_digits = 0;
  std::int64_t place = 0;
  bool any = false;
  for (; k < n && digit(field[k]); ++k) {
    any = true;
    if (t.nonzero) {
      ++integer_digits;
    } else if (field[k] != '0') {
      t.nonzero = true;
      integer_digits = 1;
    }
  }
  // For "120.5", the 1 starts three integer digits, so place is 2.
  if (t.nonzero) place = integer_digits - 1;
  if (k < n && field[k] == '.') {
    ++k;
    std::int64_t after = 0;
    for (; k < n && digit(field[k]); ++k) {
      any = true;
      ++after;
      if (!t.nonzero && field[k] != '0') {
        t.nonzero = true;
        place = -after;
      }
    }
  }
  // A text with no digit on either side of the point, such as ".", "-" or "e5", is refused.
  if (!any) return false;
  std::int64_t exponent = 0;
  if (k < n) {
    const char letter = field[k];
    if (letter == 'D' || letter == 'd')
      t.exponent_letter_d = true;
    else if (letter != 'E' && letter != 'e')
      return false;
    ++k;
    bool exponent_negative = false;
    if (k < n && (field[k] == '+' || field[k] == '-')) exponent_negative = field[k++] == '-';
    // An exponent letter or sign with no digit after it is refused.
    if (k == n) return false;
    for (; k < n; ++k) {
      if (!digit(field[k])) return false;
      // The running exponent is held at exponent_cap, so a very long run of exponent digits cannot
      // make the sum overflow.
      exponent = std::min(exponent * 10 + (field[k] - '0'), exponent_cap);
    }
    if (exponent_negative) exponent = -exponent;
  }
  t.leading = place + exponent;
  return true;
}

}  // namespace

std::optional<int> parse_int(std::string_view field) {
  // One optional sign, then digits only.
  const bool signed_field = !field.empty() && (field.front() == '+' || field.front() == '-');
  // A lone sign, or a non-digit right after the sign, is refused here. This also rejects "+-5" and
  // "--5", which from_chars could not be told apart from trailing text.
  if (field.size() <= (signed_field ? 1u : 0u) || !digit(field[signed_field ? 1 : 0])) return std::nullopt;
  // from_chars takes '-' but not '+', so the '+' is dropped only after the check.
  if (field.front() == '+') field.remove_prefix(1);
  int value = 0;
  const auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), value);
  // from_chars reports out-of-range values, and the end check refuses anything left after the
  // digits.
  if (ec != std::errc() || end != field.data() + field.size()) return std::nullopt;
  return value;
}

std::optional<double> parse_real(std::string_view field) {
  // Plain decimals ("-0.25", "1.5e-3") by the platform's direct scanner, every other form by the
  // general path, which gives the same value or refusal.
  if (!field.empty()) {
    const char* end = field.data() + field.size();
    double value = 0;
    // The fast scan counts only when it consumes the whole field. A partial scan falls through to
    // the general path, which decides acceptance or refusal.
    if (platform::fields::scan_decimal(field.data(), end, value) == end) return value;
  }
  return line_reader_detail::parse_real_plain(field);
}

std::optional<double> line_reader_detail::parse_real_plain(std::string_view field) {
  RealText t;
  if (!check_real_grammar(field, t)) return std::nullopt;
  field.remove_prefix(t.first);
  std::string copy;
  // from_chars knows only E and e, so D and d are rewritten in a local copy. field then views that
  // copy, which lives until the function returns.
  if (t.exponent_letter_d) {
    copy.assign(field);
    for (char& c : copy)
      if (c == 'D' || c == 'd') c = 'E';
    field = copy;
  }
  double value = 0;
  const auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), value);
  if (end != field.data() + field.size()) return std::nullopt;
  if (ec == std::errc::result_out_of_range) {
    // No double holds the value: below the smallest one it is zero with its sign, at 1 and beyond
    // it is refused.
    if (t.nonzero && t.leading >= 0) return std::nullopt;
    return t.negative ? -0.0 : 0.0;
  }
  if (ec != std::errc()) return std::nullopt;
  return value;
}

std::string_view open_existing_or_stop(int unit, std::string_view name) {
  const std::string_view trimmed = platform::trim(name);
  if (!platform::file_exists(trimmed)) {
    platform::write_free(platform::stdout_unit, name, " does not exist. EXIT");
    platform::program_stop();
  }
  platform::open_unit(unit, trimmed, platform::FileStatus::old);
  return trimmed;
}

LineReader::LineReader(int unit, std::string_view what)
    : stream_(&platform::unit_stream(unit)), what_(what), line_(stream_->line()) {}

bool LineReader::next_nonblank(std::string_view& record) {
  while (next(record))
    if (!is_blank(record)) return true;
  return false;
}

std::string_view LineReader::need(std::string_view expected) {
  std::string_view record;
  if (!next(record)) fail_at_end(expected);
  return record;
}

std::string_view LineReader::need_nonblank(std::string_view expected) {
  std::string_view record;
  if (!next_nonblank(record)) fail_at_end(expected);
  return record;
}

std::string_view LineReader::need(std::string_view expected, int number) {
  std::string_view record;
  if (!next(record)) fail_at_end(std::string(expected) + " " + std::to_string(number));
  return record;
}

std::string_view LineReader::need_nonblank(std::string_view expected, int number) {
  std::string_view record;
  if (!next_nonblank(record)) fail_at_end(std::string(expected) + " " + std::to_string(number));
  return record;
}

void LineReader::back() {
  stream_->back_one_record();
  // backed_ makes the next call to next leave line_ unchanged, because the record it returns again
  // was already counted.
  backed_ = true;
}

std::string LineReader::where() const {
  return what_ + " " + stream_->describe() + ", line " + std::to_string(line_);
}

void LineReader::fail(std::string_view problem, std::string_view text) const {
  platform::runtime_stop(where() + ": " + std::string(problem) + ": '" + shown(text) + "'");
}

void LineReader::fail(std::string_view problem) const {
  platform::runtime_stop(where() + ": " + std::string(problem));
}

void LineReader::fail_at_end(std::string_view problem) const {
  // A stream known to hold no record gets the "is empty" message. Otherwise the message names the
  // last line read.
  if (stream_->known_empty())
    platform::runtime_stop(what_ + " " + stream_->describe() + " is empty: expected " + std::string(problem));
  platform::runtime_stop(what_ + " " + stream_->describe() + " ends after line " + std::to_string(line_) +
                         ": expected " + std::string(problem));
}

int LineReader::int_field(std::string_view field, std::string_view what, std::string_view record) const {
  const auto value = parse_int(field);
  // fail never returns, so *value is read only after a successful parse. The message quotes both
  // the field and its whole record, each cut by shown.
  if (!value) fail("expected " + std::string(what) + " (an integer), found '" + shown(field) + "' in", record);
  return *value;
}

double LineReader::real_field(std::string_view field, std::string_view what, std::string_view record) const {
  const auto value = parse_real(field);
  if (!value) fail("expected " + std::string(what) + " (a number), found '" + shown(field) + "' in", record);
  return *value;
}

}  // namespace toolbox_abc
