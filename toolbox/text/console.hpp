// Console lines: centred texts and rule lines, on a given unit ("f" routines) or on unit 6; and
// the case folding behind every case-insensitive comparison of the toolbox.
#pragma once

#include <string>
#include <string_view>

namespace toolbox_abc {

// Writes `s` centred on a line of `width` columns: (width - len) / 2 blanks when width - len > 1,
// then the whole of `s`, trailing blanks included; continues a line left open on the unit.
void printcenteredf(int unit, int width, std::string_view s);
void printcentered(int width, std::string_view s);

// One rule of n copies of the first character of `c`, 255 to a line; n <= 0 gives an empty line.
void printncf(int unit, int n, std::string_view c);
void printnc(int n, std::string_view c);

// `string` with the letters a to z made capitals; every other byte unchanged.
std::string upcase(std::string_view string);

}  // namespace toolbox_abc
