// Small helpers that several maths routines share: a finite double taken apart as m·2^e, the
// power-of-two scaling of the eigensolvers, and the shortest text of a double for messages.
#pragma once

#include <charconv>
#include <cmath>
#include <string>

namespace toolbox_maths::detail {

// x = m·2^e with 0.5 <= |m| < 1 (m = 0, e = 0 for 0). A product formed on the mantissas and scaled
// by the sum of the exponents at the end rounds as the plain product does wherever that one
// neither overflows nor underflows, and is right where the plain one would not be.
struct Split {
  double m;
  int e;
};

inline Split split(double x) {
  int e = 0;
  const double m = std::frexp(x, &e);
  return {m, e};
}

// The eigensolvers leave a matrix whose largest element lies in [2^-256, 2^256] as it is (0 here);
// any other is scaled by 2^-e into [1, 2), solved there and scaled back: exact, and no square of an
// element overflows or underflows.
inline int scale_exponent(double size) {
  if (!std::isfinite(size) || size == 0.0 || (size >= 0x1p-256 && size <= 0x1p256)) return 0;
  return std::ilogb(size);
}

// The shortest text that reads back as v.
inline std::string shortest(double v) {
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, v).ptr;
  return std::string(text, end);
}

}  // namespace toolbox_maths::detail
