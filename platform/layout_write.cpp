// Writing values through a layout.
#include <string>

#include "platform/io.hpp"
#include "platform/layout.hpp"
#include "platform/layout_fields.hpp"
#include "platform/number_format.hpp"
#include "platform/stop.hpp"

namespace platform::io_detail {

namespace {

using layout::Edit;
using layout::Op;

// Blanks of X edits are held back until something follows them on the record, so that a record
// never ends with them; a non-advancing write writes them all, at the ends of its records too.
class Writer {
 public:
  // rec_ points at the record that open_record hands back. next_record points it at each new
  // record after end_record.
  Writer(RecordStream& out, const layout::Layout& lay, std::span<const OutValue> values, bool advance,
         std::source_location where)
      : out_(out), rec_(&out.open_record()), lay_(lay), values_(values), advance_(advance), where_(where) {}

  // Blanks held back by X edits are written first, so they come before the value.
  void data(const Edit& e, std::size_t item) {
    flush_blanks();
    const OutValue& v = values_[item];
    std::string& rec = *rec_;
    switch (e.op) {
      case Op::integer:
        if (v.kind != Kind::int4 && v.kind != Kind::int8) mismatch("INTEGER", v, item);
        numfmt::put_integer(rec, v.i, e.width, e.digits);
        break;
      case Op::fixed:
        if (v.kind != Kind::real4 && v.kind != Kind::real8) mismatch("REAL", v, item);
        numfmt::put_fixed(rec, v.d, e.width, e.digits);
        break;
      case Op::exp_e:
      case Op::exp_d:
        // Ew.0 and Dw.0 stop here before the kind is checked.
        if (e.digits == 0) no_decimals(e);
        if (v.kind != Kind::real4 && v.kind != Kind::real8) mismatch("REAL", v, item);
        numfmt::put_exponent(rec, v.d, e.width, e.digits, e.exponent, e.op == Op::exp_d ? 'D' : 'E');
        break;
      case Op::logical:
        if (v.kind != Kind::logical) mismatch("LOGICAL", v, item);
        // A logical value is carried in v.i, and any nonzero value writes T.
        numfmt::put_logical(rec, v.i != 0, e.width);
        break;
      case Op::text: {
        if (v.kind != Kind::text) mismatch("CHARACTER", v, item);
        // With no width the whole text is written. With a width, a short text is right-aligned
        // ("ab" in A4 gives "  ab") and a long one keeps its first w characters ("abcdef" in A4
        // gives "abcd"). Reading keeps the last characters instead.
        if (e.width < 0) {
          rec.append(v.text);
        } else {
          const auto w = static_cast<std::size_t>(e.width);
          if (v.text.size() < w) rec.append(w - v.text.size(), ' ');
          rec.append(v.text.substr(0, w));
        }
        break;
      }
      default:
        break;
    }
  }
  // skip only counts blanks. They reach the record through flush_blanks when a value or literal
  // follows, or at a non-advancing end.
  void skip(std::int32_t n) { blanks_ += static_cast<std::size_t>(n); }
  void literal(std::string_view text) {
    flush_blanks();
    rec_->append(text);
  }
  void next_record() {
    // In an advancing write, blanks held at the end of a record are dropped, so "(I2,3X)" ends its
    // record as "42" and not "42   ".
    if (advance_) {
      blanks_ = 0;
    } else {
      flush_blanks();
    }
    out_.end_record();
    rec_ = &out_.open_record();
  }
  // Writing has no failure status: every error goes through runtime_stop, so stopped() is always
  // false.
  static constexpr bool stopped() { return false; }

  // The end of the statement: the record ends, or stays open with the held blanks written.
  void finish() {
    // An advancing write drops the held blanks and ends the record. A non-advancing write writes
    // them and uses hold_record to keep the record open for the next statement.
    if (advance_) {
      blanks_ = 0;
      out_.end_record();
    } else {
      flush_blanks();
      out_.hold_record();
    }
  }

 private:
  void flush_blanks() {
    if (blanks_ > 0) {
      rec_->append(blanks_, ' ');
      blanks_ = 0;
    }
  }
  // Ew.0 and Dw.0 read (the field's own point, or none), but cannot write a mantissa 0.ddd.
  [[noreturn]] void no_decimals(const Edit& e) const {
    runtime_stop("Bad layout \"" + lay_.source + "\": " + (e.op == Op::exp_d ? "D" : "E") +
                     " needs at least one decimal on output (" + out_.describe() + ")",
                 where_);
  }
  [[noreturn]] void mismatch(const char* wanted, const OutValue& v, std::size_t item) const {
    runtime_stop(std::string("Expected ") + wanted + " for item " + std::to_string(item + 1) +
                     " in formatted transfer, got " + fields::kind_name(v.kind) + " (layout \"" + lay_.source +
                     "\", " + out_.describe() + ")",
                 where_);
  }

  RecordStream& out_;
  std::string* rec_;
  const layout::Layout& lay_;
  std::span<const OutValue> values_;
  bool advance_;
  std::source_location where_;
  std::size_t blanks_ = 0;
};

}  // namespace

void write_layout(RecordStream& out, std::string_view layout_text, std::span<const OutValue> values, bool advance,
                  std::source_location where) {
  const layout::Layout& lay = layout::compiled(layout_text, where);
  Writer w(out, lay, values, advance, where);
  // When walk_layout reports failure (see the message), the program stops.
  if (!layout::walk_layout(lay, values.size(), w))
    runtime_stop("Insufficient data descriptors in format after reversion: " + std::to_string(values.size()) +
                     " values for the layout \"" + lay.source + "\" (" + out.describe() + ")",
                 where);
  // finish runs only after the walk, so the last record is ended or held once.
  w.finish();
}

}  // namespace platform::io_detail
