#include "toolbox/molecules/structure_files/fields.hpp"

#include <cmath>
#include <cstdio>
#include <vector>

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

}  // namespace toolbox_molecules::fields
