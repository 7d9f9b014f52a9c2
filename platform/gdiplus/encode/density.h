// Resolution as the formats record it. Every value is rounded to the nearest unit and kept
// inside what the field can hold; 0 would mean "unknown" to a reader, so the least is 1.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/gdiplus/resolution.h"

namespace gdiplus {

namespace density_detail {
inline std::uint32_t RoundInto(double value, std::uint32_t most) {
  if (!(value >= 1.0)) return 1;  // also NaN
  return static_cast<std::uint32_t>(std::min(std::round(value), static_cast<double>(most)));
}
}  // namespace density_detail

// PNG pHYs and BMP's biXPelsPerMeter: both are signed or capped at 2^31 - 1.
inline std::uint32_t PixelsPerMetre(float dpi) {
  return density_detail::RoundInto(dpi / kMetresPerInch, 0x7FFFFFFFu);
}

// JFIF's 16-bit X_density / Y_density with units = 1 (dots per inch).
inline std::uint16_t JfifDensity(float dpi) {
  return static_cast<std::uint16_t>(density_detail::RoundInto(dpi, 0xFFFFu));
}

}  // namespace gdiplus
