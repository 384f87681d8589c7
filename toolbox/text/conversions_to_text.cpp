// Number to text (i2c, i2c0, i2csub) and the folding of French accented letters (rm_accent).
#include <algorithm>
#include <array>

#include "platform/text.hpp"
#include "toolbox/text/conversions.hpp"

namespace toolbox_abc {

namespace {

// Second bytes of the two-byte UTF-8 letters that begin with C3, and the letter each becomes.
struct Folding {
  unsigned char second;
  char letter;
};
constexpr std::array<Folding, 22> french_letters{{
    {0x80, 'A'},  // À
    {0x82, 'A'},  // Â
    {0x87, 'C'},  // Ç
    {0x88, 'E'},  // È
    {0x89, 'E'},  // É
    {0x8A, 'E'},  // Ê
    {0x8B, 'E'},  // Ë
    {0x8E, 'I'},  // Î
    {0x8F, 'I'},  // Ï
    {0x9B, 'U'},  // Û
    {0x9C, 'U'},  // Ü
    {0xA0, 'a'},  // à
    {0xA2, 'a'},  // â
    {0xA7, 'c'},  // ç
    {0xA8, 'e'},  // è
    {0xA9, 'e'},  // é
    {0xAA, 'e'},  // ê
    {0xAB, 'e'},  // ë
    {0xAE, 'i'},  // î
    {0xAF, 'i'},  // ï
    {0xBB, 'u'},  // û
    {0xBC, 'u'},  // ü
}};

char fold(unsigned char first, unsigned char second) {
  if (first != 0xC3) return '#';
  for (const Folding& f : french_letters)
    if (f.second == second) return f.letter;
  return '#';
}

}  // namespace

std::string rm_accent(std::string_view string) {
  std::string result(string.size(), ' ');
  const auto n = static_cast<std::ptrdiff_t>(platform::len_trim(string));
  std::size_t out = 0;
  for (std::ptrdiff_t i = 1; i <= n;) {
    const auto byte = static_cast<unsigned char>(string[static_cast<std::size_t>(i - 1)]);
    if (byte < 128) {
      result[out++] = static_cast<char>(byte);
      i += 1;
    } else {
      // The second byte of the pair; half a character at the very end is a bounds failure.
      const auto second = static_cast<unsigned char>(platform::char_at(string, i + 1, "string"));
      result[out++] = fold(byte, second);
      i += 2;
    }
  }
  return result;
}

// Filled from the last digit back, which gives the digits of the zero-padded form for every i of
// the domain. Outside it (negative, or 10^n or more) the whole text is asterisks, as a number too
// wide for its field is written, so that a wrong value cannot pass for a right one.
std::string i2c(int n, int i) {
  if (n <= 0) return {};
  std::string text(static_cast<std::size_t>(n), '*');
  if (i < 0) return text;
  int rest = i;
  for (std::size_t k = text.size(); k-- > 0;) {
    text[k] = static_cast<char>('0' + rest % 10);
    rest /= 10;
  }
  if (rest != 0) std::fill(text.begin(), text.end(), '*');
  return text;
}

std::string i2c0(int n, int i) {
  const std::string digits = i2c(n, i);
  platform::char_at(digits, 1, "i2c0");  // n <= 0: no first character, a bounds failure
  const std::size_t first = digits.find_first_not_of('0');
  if (first == std::string::npos) return platform::fixed("0", digits.size());
  return platform::fixed(std::string_view(digits).substr(first), digits.size());
}

void i2csub(int n, int i, std::string& num_mode) {
  platform::require_min_length(num_mode, 3, "num_mode");
  if (n <= 0) return;
  const std::string digits = i2c(n, i);
  const std::size_t count = std::min<std::size_t>(digits.size(), 3);
  num_mode.replace(0, count, digits, 0, count);
}

}  // namespace toolbox_abc
