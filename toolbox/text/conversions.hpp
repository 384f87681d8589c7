// Hand-written conversions between texts and numbers, and the folding of French accented letters.
//
// The text-to-number routines walk the characters themselves, without the formatted reading of the
// platform. They take a number with blanks before and after it: c2r and c2f a real written as
// [sign] [digits] [. [digits]] [exponent] (a blank text or a mantissa without digits is zero with
// its sign), c2i an integer written as [sign] digits [exponent]; the exponent is a letter E, e, D
// or d followed by an optionally signed integer, or, for a real as Fortran writes three-digit
// exponents, a sign right after the mantissa ("0.100-100"). A text that writes no such number, or a
// number beyond the range of the result, stops the run (status 2) with a message that quotes the
// text.
#pragma once

#include <string>
#include <string_view>

namespace toolbox_abc {

// --- text to number --------------------------------------------------------------------------

// Logical from a text of exactly 6 characters: true when the first character is T or t, or when
// the text is ".true." or ".TRUE."; false otherwise. Another length stops the run.
bool c2l(std::string_view string);

// Real: the integer part and the fraction, each summed digit by digit in real arithmetic, then
// multiplied by 10.0 raised to the exponent: "3.25", ".5", "5.", "-1.5e2" gives -150, "2.5D-3"
// 2.5 * 10.0**(-3), "+7" 7. A blank text gives 0.0; a mantissa without digits reads as zero with
// its sign, as the formatted reading does ("-" gives -0.0, "." 0.0). Where that arithmetic cannot
// carry the text (a subnormal result, "4.9406564584124654e-324", "1000e-326"; a value within range
// whose digits or power of ten are not, "0.1e309", "1" and 400 zeros then "e-300", "0e400"; more
// than 300 decimals), the result is the correctly rounded double of the text; a value below the
// smallest subnormal is 0 with its sign ("-1e-400" gives -0.0). A number beyond the range of a
// double stops the run.
double c2r(std::string_view string);
// The same routine under its second name (the two once differed in the exponents they knew).
double c2f(std::string_view string);

// 4-byte integer with an optional sign and exponent ("12E2" is 1200, "1234e-2" is 12, integer
// division toward zero, so "21474836470e-1" is 2147483647); a text without a digit (blank, "-") or
// whose value lies beyond the 4-byte range stops the run.
int c2i(std::string_view string);

// --- accents ---------------------------------------------------------------------------------

// `string` with the two-byte UTF-8 French letters À Â Ç È É Ê Ë Î Ï Û Ü (and their small forms)
// folded to their base letters; any other two-byte character becomes "#". The result keeps the
// length of `string`: one blank at the end per folded character. A byte of 128 or more in the very
// last position (half a character) stops the run with a bounds failure.
std::string rm_accent(std::string_view string);

// --- integer to text -------------------------------------------------------------------------

// The n decimal digits of i, zero-padded: i2c(3, 7) is "007". Domain 0 <= i <= 10^n - 1; outside
// it the n characters are asterisks (like a number too wide for its field). n <= 0 gives "".
std::string i2c(int n, int i);

// i2c(n, i) with the leading zeros removed and the digits moved to the left, blank-padded:
// i2c0(5, 42) is "42   ", i2c0(3, 0) is "0  ". n <= 0 stops the run with a bounds failure.
std::string i2c0(int n, int i);

// Writes i2c(n, i) into the first n characters of `num_mode` (declared 3 characters, at least 3
// given), leaving the others unchanged; n <= 0 writes nothing. Only the 3 declared characters are
// ever written: with n > 3 they receive the first 3 characters of i2c(n, i).
void i2csub(int n, int i, std::string& num_mode);

}  // namespace toolbox_abc
