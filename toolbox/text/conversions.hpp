// Hand-written conversions between texts and numbers, and the folding of French accented letters.
//
// The text-to-number routines never use the formatted reading of the platform and never report a
// malformed number: each walks the characters itself and values every character by the digit rule,
// its position in "0123456789" minus one, so that "0".."9" give 0..9 and any other character (a
// blank, a sign, a letter the routine does not treat specially) counts as the digit -1. Trailing
// blanks are ignored; a leading blank is a character like any other (" 12" reads as -88).
#pragma once

#include <string>
#include <string_view>

namespace toolbox_abc {

// --- text to number --------------------------------------------------------------------------

// Logical from a text of exactly 6 characters: true when the first character is T or t, or when
// the text is ".true." or ".TRUE."; false otherwise. Another length stops the run.
bool c2l(std::string_view string);

// Real from sign, integer part and fraction (no exponent): "3.25", ".5", "5.", "-" gives -0.0,
// a blank text 0.0; "1+2" gives 92 (the plus sign counts -1 in the tens).
double c2r(std::string_view string);

// Real with a lower-case "e" exponent: "-1.5e2" gives -150, "2.5e-3" 2.5 * 10.0**(-3). An upper-case
// "E" is a digit -1 ("1E3" gives 93). A lone "-" gives -0.0, as in c2r.
double c2f(std::string_view string);

// 4-byte integer with an optional leading "-" ("-" alone gives 0); an exponent after "E" or "e"
// is applied as described at the definition. A blank text stops the run with a bounds failure.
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
