/*
 * Fixed-length text operations over std::string and std::string_view. Assignment and construction
 * keep the declared length by cutting or padding with blanks. Trimming removes only the blank
 * character. The length and substring checks stop the run through runtime_stop with a message that
 * names the argument.
 */
#include "platform/text.hpp"

#include "platform/stop.hpp"

namespace platform {

std::string fixed(std::string_view value, std::size_t length) {
  std::string result(length, ' ');
  // The value is cut to length before being copied: fixed("abcdef", 4) gives "abcd", and
  // fixed("ab", 4) gives "ab" and 2 blanks.
  result.replace(0, std::min(length, value.size()), value.substr(0, length));
  return result;
}

void assign(std::string& target, std::string_view value) {
  const std::size_t n = std::min(target.size(), value.size());
  target.replace(0, n, value.substr(0, n));
  // The target's size never changes: a target of 5 assigned "ab" becomes "ab" and 3 blanks, and
  // one assigned "abcdefg" becomes "abcde".
  target.replace(n, target.size() - n, target.size() - n, ' ');
}

std::string_view trim(std::string_view text) { return text.substr(0, len_trim(text)); }

std::size_t len_trim(std::string_view text) {
  std::size_t n = text.size();
  while (n > 0 && text[n - 1] == ' ') --n;
  return n;
}

std::string_view trim_both(std::string_view text) {
  // Trailing blanks go first, so an all-blank text gives an empty view.
  text = trim(text);
  std::size_t first = 0;
  while (first < text.size() && text[first] == ' ') ++first;
  return text.substr(first);
}

// Leading blanks still matter: "ab" equals "ab  ", but not " ab".
bool same_text(std::string_view a, std::string_view b) { return trim(a) == trim(b); }

namespace {
[[noreturn]] void length_stop(std::size_t actual, std::size_t declared, std::string_view name,
                              std::source_location where) {
  // A shorter text is reported as "is shorter than"; a longer one, which only require_length
  // rejects, as "does not match".
  runtime_stop(std::string("Actual string length ") + (actual < declared ? "is shorter than" : "does not match") +
                   " the declared one for dummy argument '" + std::string(name) + "' (" + std::to_string(actual) +
                   "/" + std::to_string(declared) + ")",
               where);
}
}  // namespace

void require_length(std::string_view text, std::size_t length, std::string_view name, std::source_location where) {
  if (text.size() != length) length_stop(text.size(), length, name, where);
}

void require_min_length(std::string_view text, std::size_t length, std::string_view name,
                        std::source_location where) {
  if (text.size() < length) length_stop(text.size(), length, name, where);
}

std::string_view substring(std::string_view text, std::ptrdiff_t first, std::ptrdiff_t last, std::string_view name,
                           std::source_location where) {
  // An empty range returns before the bounds checks, so text(len+1:len) and text(0:-1) are
  // accepted.
  if (last < first) return {};
  const auto len = static_cast<std::ptrdiff_t>(text.size());
  if (first < 1)
    runtime_stop("Substring out of bounds: lower bound (" + std::to_string(first) + ") of '" + std::string(name) +
                     "' is less than one",
                 where);
  if (last > len)
    runtime_stop("Substring out of bounds: upper bound (" + std::to_string(last) + ") of '" + std::string(name) +
                     "' exceeds string length (" + std::to_string(len) + ")",
                 where);
  // The 1-based inclusive ends become an offset and a count: text(2:4) is substr(1, 3).
  return text.substr(static_cast<std::size_t>(first - 1), static_cast<std::size_t>(last - first + 1));
}

char char_at(std::string_view text, std::ptrdiff_t i, std::string_view name, std::source_location where) {
  return substring(text, i, i, name, where)[0];
}

char& char_at(std::string& text, std::ptrdiff_t i, std::string_view name, std::source_location where) {
  // The substring is discarded and only checks that i lies in 1..len before the reference is
  // taken.
  substring(text, i, i, name, where);
  return text[static_cast<std::size_t>(i - 1)];
}

}  // namespace platform
