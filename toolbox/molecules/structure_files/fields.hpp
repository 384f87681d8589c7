// Widths of the number fields that the structure writers use: a value that does not fit its
// field is written in a field just wide enough for it instead of asterisks, so that every file
// written reads back; a value that fits keeps its field. A title is cut to its field at a UTF-8
// character boundary.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace toolbox_molecules::fields {

// "fW.D" when v written with D decimals fits W columns; otherwise "fN.D", N the columns it needs.
std::string real(double v, int w, int d);
// "iW" when v fits W columns; otherwise "iN".
std::string integer(std::int64_t v, int w);
// `text` in exactly `width` bytes: cut, then padded with blanks. A UTF-8 character that the cut
// would split, or that the text leaves unfinished at the end of what is kept, gives way to blanks,
// so the field never ends inside a multi-byte character ("79 letters and é" in 80 bytes: the 79
// letters and a blank).
std::string title(std::string_view text, std::size_t width);
// The same on the first min(width, size) characters of `title` itself, in place: a character cut by
// them gives way to blanks.
void cut_title(std::string& title, std::size_t width);

}  // namespace toolbox_molecules::fields
