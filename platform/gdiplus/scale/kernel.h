// The bicubic kernel: Keys' cubic convolution with a = -0.5, the one that reproduces a
// quadratic exactly and that "high-quality bicubic" names elsewhere too.
#pragma once

#include <cmath>

namespace gdiplus::scale {

inline constexpr double kCubicA = -0.5;
// The kernel is zero from |x| = 2 on.
inline constexpr double kCubicSupport = 2.0;

inline double CubicKernel(double x) {
  x = std::fabs(x);
  if (x < 1.0) return ((kCubicA + 2.0) * x - (kCubicA + 3.0)) * x * x + 1.0;
  if (x < 2.0) return (((x - 5.0) * x + 8.0) * x - 4.0) * kCubicA;
  return 0.0;
}

}  // namespace gdiplus::scale
