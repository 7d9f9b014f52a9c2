// Transparency is shown over white: the layer has no background of its own to show through.
#pragma once

#include <cstdint>

namespace gdiplus {

// c * a / 255 + 255 * (255 - a) / 255, rounded to nearest; exact for every c and a.
inline std::uint8_t OverWhite(std::uint8_t c, std::uint8_t a) {
  unsigned v = static_cast<unsigned>(c) * a + 255u * (255u - a);
  return static_cast<std::uint8_t>((v + 127u) / 255u);
}

}  // namespace gdiplus
