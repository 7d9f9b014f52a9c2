// An image's resolution, and what it is when its file records none, or records one that
// cannot be meant (zero, negative, not a number): the desktop's customary 96 dpi.
#pragma once

#include <cmath>

namespace gdiplus {

inline constexpr float kDefaultDpi = 96.0f;
inline constexpr double kMetresPerInch = 0.0254;
inline constexpr double kCentimetresPerInch = 2.54;

// Dots per inch, each axis recorded on its own.
struct Resolution {
  float x = kDefaultDpi;
  float y = kDefaultDpi;
};

inline float DpiOrDefault(double dpi) {
  if (!std::isfinite(dpi) || dpi <= 0.0) return kDefaultDpi;
  float f = static_cast<float>(dpi);
  return std::isfinite(f) && f > 0.0f ? f : kDefaultDpi;
}

}  // namespace gdiplus
