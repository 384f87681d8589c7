// The sites of fcc platinum (lattice constant a = 3.92 A) that the particle benchmarks are cut
// from.
#pragma once

#include <array>
#include <vector>

namespace bench {

inline constexpr double platinum_a = 3.92;

// The fcc sites within `radius` of a site, in the order of the lattice loops.
inline std::vector<std::array<double, 3>> fcc_sphere_sites(double radius) {
  const double a = platinum_a;
  const double basis[4][3] = {{0, 0, 0}, {0.5, 0.5, 0}, {0.5, 0, 0.5}, {0, 0.5, 0.5}};
  const int m = static_cast<int>(radius / a) + 2;
  std::vector<std::array<double, 3>> points;
  for (int i = -m; i <= m; ++i)
    for (int j = -m; j <= m; ++j)
      for (int k = -m; k <= m; ++k)
        for (const auto& b : basis) {
          const double x = (i + b[0]) * a, y = (j + b[1]) * a, z = (k + b[2]) * a;
          if (x * x + y * y + z * z <= radius * radius) points.push_back({x, y, z});
        }
  return points;
}

}  // namespace bench
