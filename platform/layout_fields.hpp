// Pieces shared by the layout and free-form engines: reading numbers out of record fields (without
// locale, from views of the record), storing into read targets, and the names used in messages.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/io.hpp"

namespace platform::fields {

// Exponents of number texts beyond this are held at it: far beyond any double and beyond any count
// of digits a text can hold, so that the exponent less the count of decimals keeps its sign and
// size.
inline constexpr std::int64_t exponent_cap = std::int64_t{1} << 50;

// Blanks of a field are spaces only (a TAB in a numeric field is an error, as with gfortran).
//
// An integer field: blanks anywhere are ignored, an all-blank field is 0, an optional sign. A
// sign must be followed by something: "+" or "  -" alone is not a number, "+  " (blanks after the
// sign) is 0. False when the field holds anything else or the value does not fit in 8 bytes.
bool parse_integer(std::string_view field, std::int64_t& value);

// A real field: blanks ignored (all blank is 0), optional sign, digits with an optional point, an
// optional exponent (E, D or Q with an optional sign, or a sign alone), NaN, Inf, Infinity. Without a
// point the last `implied` digits are decimals. `single` rounds to single precision. A field of a
// layout (`in_layout`) may have no digit at all ("." and "E5" read as zero); a free-form value may
// not. False when the field is not a number.
bool parse_real(std::string_view field, int implied, bool single, bool in_layout, double& value);

namespace reference {
// parse_real without its direct path for plain fields ("  -0.25", "1.5e-3"): the general reader
// that the direct one must match (the differential tests compare them).
bool parse_real(std::string_view field, int implied, bool single, bool in_layout, double& value);
}  // namespace reference

// A plain decimal at p: [-]digits[.digits][(e|E)[+|-]digits], at most 19 significant digits and
// a decimal exponent within 27 of them, read into the correctly rounded double. The end of the
// number, or nullptr when the text is not such a decimal (the caller then reads it otherwise).
const char* scan_decimal(const char* p, const char* end, double& value);

// A logical field: optional blanks, an optional point, then T or F (any case), the rest ignored.
bool parse_logical(std::string_view field, bool& value);

// Stores an integer into an int4 or int8 target; false when it does not fit.
bool store_integer(const io_detail::InRef& target, std::int64_t value);
// Stores a real into a real4 or real8 target.
void store_real(const io_detail::InRef& target, double value);
// The fixed-length text target, its length kept.
std::string& text_target(const io_detail::InRef& target);

// The next record of `in`, without the carriage return of a CR LF line end (as gfortran reads
// such files); false at the end of the file.
inline bool next_record(RecordStream& in, std::string_view& record) {
  if (!in.next_record(record)) return false;
  if (!record.empty() && record.back() == '\r') record.remove_suffix(1);
  return true;
}

// "INTEGER", "REAL", "LOGICAL", "CHARACTER" as messages name the kinds.
const char* kind_name(io_detail::Kind kind);

}  // namespace platform::fields
