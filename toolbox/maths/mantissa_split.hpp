// A finite double taken apart as m·2^e, for products formed on the mantissas and scaled by the sum
// of the exponents at the end: such a product rounds as the plain product does wherever that one
// neither overflows nor underflows, and is right where the plain one would not be.
#pragma once

#include <cmath>

namespace toolbox_maths::detail {

// x = m·2^e with 0.5 <= |m| < 1 (m = 0, e = 0 for 0).
struct Split {
  double m;
  int e;
};

inline Split split(double x) {
  int e = 0;
  const double m = std::frexp(x, &e);
  return {m, e};
}

}  // namespace toolbox_maths::detail
