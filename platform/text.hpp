// Fixed-length text. A text variable is a std::string whose size is its declared length, padded
// with blanks; these helpers give it the behaviour of such a variable: assignment that pads or
// cuts, trimming of trailing blanks, comparison ignoring trailing blanks, declared-length tests and
// checked 1-based substrings.
#pragma once

#include <cstddef>
#include <source_location>
#include <string>
#include <string_view>

namespace platform {

// A text of `length` characters holding `value`, cut or padded with blanks.
std::string fixed(std::string_view value, std::size_t length);
// Assigns `value` to the fixed-length text `target`, keeping its length.
void assign(std::string& target, std::string_view value);

// The text without its trailing blanks, and that length.
std::string_view trim(std::string_view text);
std::size_t len_trim(std::string_view text);
// Leading blanks removed as well (the text of a word that may be preceded by blanks).
std::string_view trim_both(std::string_view text);

// Equality ignoring trailing blanks (the shorter text is taken as padded with blanks).
bool same_text(std::string_view a, std::string_view b);

// Length tests of text arguments: a text of the wrong declared length stops the run like an
// index out of bounds, naming the argument.
void require_length(std::string_view text, std::size_t length, std::string_view name,
                    std::source_location where = std::source_location::current());
void require_min_length(std::string_view text, std::size_t length, std::string_view name,
                        std::source_location where = std::source_location::current());

// The substring text(first:last), 1-based and inclusive; empty when last < first; otherwise both
// ends must lie within 1..len, or the run stops naming the text.
std::string_view substring(std::string_view text, std::ptrdiff_t first, std::ptrdiff_t last, std::string_view name,
                           std::source_location where = std::source_location::current());
// The character text(i), checked like a substring of length 1.
char char_at(std::string_view text, std::ptrdiff_t i, std::string_view name,
             std::source_location where = std::source_location::current());
char& char_at(std::string& text, std::ptrdiff_t i, std::string_view name,
              std::source_location where = std::source_location::current());

}  // namespace platform
