#include "toolbox/molecules/structure_files/fields.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "platform/text.hpp"

namespace toolbox_molecules::fields {

namespace {

std::string descriptor(char letter, int w, int d) {
  std::string text(1, letter);
  text += std::to_string(w);
  if (d >= 0) text += "." + std::to_string(d);
  return text;
}

}  // namespace

std::string real(double v, int w, int d) {
  // Below 10^(w - d - 2) in magnitude the sign, the digits, the point and the decimals always fit.
  const double surely_fits = std::pow(10.0, w - d - 2);
  if (!std::isfinite(v) || std::abs(v) < surely_fits - 1) return descriptor('f', w, d);
  // The fixed-point text of v, rounded as the field rounds it: its length is the width it needs.
  std::vector<char> text(static_cast<std::size_t>(std::snprintf(nullptr, 0, "%.*f", d, v)) + 1);
  std::snprintf(text.data(), text.size(), "%.*f", d, v);
  int needed = static_cast<int>(text.size()) - 1;
  if (d == 0) {
    ++needed;  // the point after the digits; a zero before it is kept ("0.")
  } else if (text[0] == '0' || (text[0] == '-' && text[1] == '0')) {
    --needed;  // a field one column short drops the zero before the point
  }
  return descriptor('f', needed > w ? needed : w, d);
}

std::string integer(std::int64_t v, int w) {
  const int needed = static_cast<int>(std::to_string(v).size());
  return descriptor('i', needed > w ? needed : w, -1);
}

std::string title(std::string_view text, std::size_t width) {
  const std::string_view kept =
      platform::substring(text, 1, static_cast<std::ptrdiff_t>(std::min(width, text.size())), "title");
  // The last character kept: continuation bytes (10xxxxxx) back to the byte that leads them.
  std::ptrdiff_t lead = static_cast<std::ptrdiff_t>(kept.size());
  int continuations = 0;
  while (lead > 0 && continuations < 3 &&
         (static_cast<unsigned char>(platform::char_at(kept, lead, "title")) & 0xC0) == 0x80) {
    --lead;
    ++continuations;
  }
  std::ptrdiff_t length = static_cast<std::ptrdiff_t>(kept.size());
  if (lead > 0) {
    const auto byte = static_cast<unsigned char>(platform::char_at(kept, lead, "title"));
    // The bytes a lead byte announces: 110xxxxx two, 1110xxxx three, 11110xxx four.
    const int needed = (byte & 0xE0) == 0xC0 ? 2 : (byte & 0xF0) == 0xE0 ? 3 : (byte & 0xF8) == 0xF0 ? 4 : 0;
    if (needed > continuations + 1) length = lead - 1;
  }
  return platform::fixed(platform::substring(kept, 1, length, "title"), width);
}

void cut_title(std::string& title, std::size_t width) {
  const std::size_t read = std::min(title.size(), width);
  title.replace(0, read, fields::title(std::string_view(title).substr(0, read), read));
}

}  // namespace toolbox_molecules::fields
