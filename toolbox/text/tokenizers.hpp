// Line tokenizers: a line cut into blank-separated words, comma-separated fields or two-character
// codes, stored in the caller's array of fixed-length texts.
//
//   Array<std::string> words("words", 100);
//   for (auto& w : words) w = std::string(20, ' ');
//   int nw = 0;
//   decrypt_genlong(line300, nw, words);
//
// A word longer than the elements, or more words than elements, stops the run with a bounds
// failure naming `cvar`. A blank line gives a count of 0 and all-blank elements.
#pragma once

#include <string>
#include <string_view>

#include "platform/array.hpp"

namespace toolbox_abc {

// Blank-separated words of `ligne` (up to its last non-blank character); only the blank
// separates, so a tab or a comma is part of a word. Each element of `cvar` keeps its length.
void decrypt_gen(std::string_view ligne, int& nwords, platform::ArrayView<std::string> cvar);

// The same for the first 300 characters of `ligne300` (at least 300 given) into words of exactly
// 20 characters; other lengths stop the run naming `ligne300` or `cvar`.
void decrypt_genlong(std::string_view ligne300, int& nwords, platform::ArrayView<std::string> cvar);

// Comma-separated fields: blanks belong to the fields ("a,,b, c" gives a, b and " c"),
// consecutive commas make no empty field, trailing blanks of the line are dropped.
void decrypt_gencsv(std::string_view ligne, int& nfields, platform::ArrayView<std::string> cvar);

// Two-character codes over the whole line: a non-blank followed by a non-blank is one code of
// both, a non-blank followed by a blank (or the end) the code blank + that character. "ABC D"
// gives "AB", " C", " D". `cvar` holds ncvar codes of exactly 2 characters.
void decrypt(std::string_view ligne, int& ncodes, platform::ArrayView<std::string> cvar, int ncvar);

}  // namespace toolbox_abc
