// Numbers as the edit descriptors write them: integers (Iw.m), fixed point (Fw.d), exponent form
// (Ew.dEe, Dw.d), logicals (Lw), and the fields of free-form records. Every function appends
// exactly one field to `out`; a value too wide for its field gives a field of asterisks.
// Rounding is the correctly rounded decimal of the binary value, exact ties to even.
#pragma once

#include <cstdint>
#include <string>

namespace platform::numfmt {

// Iw.m (m < 0: no minimum number of digits); w = 0 is the narrowest field that holds the value.
void put_integer(std::string& out, std::int64_t value, int w, int m);
// Fw.d; w = 0 is the narrowest field.
void put_fixed(std::string& out, double value, int w, int d);
// Ew.d, Ew.dEe (e > 0) and Dw.d (letter 'D'): the mantissa 0.ddd, the letter and a signed exponent.
void put_exponent(std::string& out, double value, int w, int d, int e, char letter);
// Lw: T or F, right-aligned.
void put_logical(std::string& out, bool value, int w);
// NaN and infinities in a field of w columns (w = 0: the narrowest).
void put_special(std::string& out, double value, int w);
// n asterisks.
void put_stars(std::string& out, int n);

// Free-form fields (without the blank that separates values).
void put_list_integer(std::string& out, std::int64_t value, int width);  // 11 or 20 columns
void put_list_real8(std::string& out, double value);                     // 25 columns
void put_list_real4(std::string& out, float value);                      // 16 columns

// The same fields through std::to_chars alone: the plain conversions that the exact integer ones
// above must match byte for byte (the differential tests and benchmarks compare them).
namespace reference {
void put_fixed(std::string& out, double value, int w, int d);
void put_exponent(std::string& out, double value, int w, int d, int e, char letter);
void put_list_real8(std::string& out, double value);
void put_list_real4(std::string& out, float value);
}  // namespace reference

}  // namespace platform::numfmt
