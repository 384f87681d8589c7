// Reading values through a layout. A record shorter than the layout reads as if padded with blanks.
#include <string>

#include "platform/io.hpp"
#include "platform/layout.hpp"
#include "platform/layout_fields.hpp"
#include "platform/stop.hpp"

namespace platform::io_detail {

namespace {

using layout::Edit;
using layout::Op;

// Reader is the visitor that walk_layout drives through data, skip, literal, next_record and
// stopped. It keeps the current record in rec_ and the column in pos_, which every edit advances.
// status_ takes iostat_end or iostat_error when stop_ is false, and stopped() then reports the
// failure.
class Reader {
 public:
  Reader(RecordStream& in, const layout::Layout& lay, std::span<const InRef> targets, bool stop_on_failure,
         std::source_location where)
      : in_(in), lay_(lay), targets_(targets), stop_(stop_on_failure), where_(where) {}

  // The first record of the statement.
  bool start() {
    // The CR of a CR LF line end is already removed here, so it never shows up as a character of
    // the last field.
    if (!fields::next_record(in_, rec_)) {
      end_of_file();
      return false;
    }
    return true;
  }

  // item indexes targets_ directly. A kind mismatch stops the program even when stop_ is false,
  // because mismatch never returns. A bad field only stops when stop_ is set; otherwise it sets
  // status_ and returns.
  void data(const Edit& e, std::size_t item) {
    const InRef& t = targets_[item];
    switch (e.op) {
      case Op::integer: {
        if (t.kind != Kind::int4 && t.kind != Kind::int8) mismatch("INTEGER", t, item);
        std::int64_t v = 0;
        const std::string_view f = numeric_field(e.width);
        if (!fields::parse_integer(f, v)) return bad("Bad value during integer read", item, f);
        // store_integer also checks the range, so a value that parses into 8 bytes can still fail
        // here, for example 3000000000 read into an int4 target.
        if (!fields::store_integer(t, v)) return bad("Value overflowed during integer read", item, f);
        break;
      }
      case Op::fixed:
      case Op::exp_e:
      case Op::exp_d: {
        if (t.kind != Kind::real4 && t.kind != Kind::real8) mismatch("REAL", t, item);
        double v = 0;
        const std::string_view f = numeric_field(e.width);
        // e.digits is the count of implied decimals for a field with no point. Passing true for
        // in_layout lets a field such as "." or "E5" read as zero. A real4 target rounds to single
        // precision.
        if (!fields::parse_real(f, e.digits, t.kind == Kind::real4, true, v))
          return bad("Bad value during floating point read", item, f);
        fields::store_real(t, v);
        break;
      }
      case Op::logical: {
        if (t.kind != Kind::logical) mismatch("LOGICAL", t, item);
        bool v = false;
        const std::string_view f = numeric_field(e.width);
        if (!fields::parse_logical(f, v)) return bad("Bad value on logical read", item, f);
        *static_cast<bool*>(t.target) = v;
        break;
      }
      case Op::text: {
        if (t.kind != Kind::text) mismatch("CHARACTER", t, item);
        std::string& s = fields::text_target(t);
        const std::size_t len = s.size();
        // A negative width (A with no width) takes the target's own length as the field width.
        const std::size_t w = e.width < 0 ? len : static_cast<std::size_t>(e.width);
        // Only the characters present count: a short record gives a shorter field.
        const std::string_view f = field(w);
        // A field shorter than the target fills it from the left and pads with blanks: "ab" into a
        // length 5 target gives "ab   ". A longer field keeps its last len characters: "abcdef"
        // into length 4 gives "cdef".
        if (len > f.size()) {
          s.replace(0, f.size(), f);
          s.replace(f.size(), len - f.size(), len - f.size(), ' ');
        } else {
          s.replace(0, len, f.substr(f.size() - len));
        }
        break;
      }
      default:
        break;
    }
  }
  // skip and literal only move the column. A column past the record end makes later fields empty,
  // which the parsers read as blanks.
  void skip(std::int32_t n) { pos_ += static_cast<std::size_t>(n); }
  void literal(std::string_view text) { pos_ += text.size(); }
  void next_record() {
    pos_ = 0;
    // pos_ is reset before the read, so the new record is read from column 0. At end of file,
    // status_ marks the failure for stopped().
    if (!fields::next_record(in_, rec_)) end_of_file();
  }
  bool stopped() const { return status_.code != 0; }
  IoStatus status() const { return status_; }

 private:
  // The next w columns of the record (fewer at its end), the position moved past them.
  std::string_view field(std::size_t w) {
    std::string_view f;
    // substr clamps w to what remains of the record. A position at or past the end gives an empty
    // view, which is how a short record reads as if padded with blanks.
    if (pos_ < rec_.size()) f = rec_.substr(pos_, w);
    pos_ += w;
    return f;
  }
  // A numeric field ends early at a comma, the position then just after the comma.
  std::string_view numeric_field(std::int32_t width) {
    // A negative width gives a zero-width field.
    const std::size_t w = width < 0 ? 0 : static_cast<std::size_t>(width);
    std::string_view f;
    if (pos_ < rec_.size()) f = rec_.substr(pos_, w);
    // With I5 on the record "12,34", the field is "12" and pos_ moves to 3, so the next field
    // starts at "34" instead of 5 columns on.
    const std::size_t comma = f.find(',');
    if (comma != std::string_view::npos) {
      f = f.substr(0, comma);
      pos_ += comma + 1;
    } else {
      pos_ += w;
    }
    return f;
  }

  void end_of_file() {
    if (stop_) runtime_stop(in_.end_of_file_message(), where_);
    status_.code = iostat_end;
  }
  void bad(const char* what, std::size_t item, std::string_view f) {
    // The item is shown 1-based, together with the field's text and the stream's position.
    if (stop_)
      runtime_stop(std::string(what) + " of item " + std::to_string(item + 1) + ", field '" + std::string(f) +
                       "' (layout \"" + lay_.source + "\", " + in_.describe_at() + ")",
                   where_);
    status_.code = iostat_error;
  }
  [[noreturn]] void mismatch(const char* wanted, const InRef& t, std::size_t item) const {
    runtime_stop(std::string("Expected ") + wanted + " for item " + std::to_string(item + 1) +
                     " in formatted transfer, got " + fields::kind_name(t.kind) + " (layout \"" + lay_.source +
                     "\", " + in_.describe_at() + ")",
                 where_);
  }

  RecordStream& in_;
  const layout::Layout& lay_;
  std::span<const InRef> targets_;
  bool stop_;
  std::source_location where_;
  std::string_view rec_;
  std::size_t pos_ = 0;
  IoStatus status_;
};

}  // namespace

IoStatus read_layout(RecordStream& in, std::string_view layout_text, std::span<const InRef> targets,
                     bool stop_on_failure, std::source_location where) {
  const layout::Layout& lay = layout::compiled(layout_text, where);
  Reader r(in, lay, targets, stop_on_failure, where);
  // When there is no first record, the status (iostat_end) is returned without walking the layout.
  if (!r.start()) return r.status();
  // When walk_layout reports failure (see the message), the program stops whatever stop_on_failure
  // says.
  if (!layout::walk_layout(lay, targets.size(), r))
    runtime_stop("Insufficient data descriptors in format after reversion: " + std::to_string(targets.size()) +
                     " targets for the layout \"" + lay.source + "\" (" + in.describe() + ")",
                 where);
  return r.status();
}

}  // namespace platform::io_detail
