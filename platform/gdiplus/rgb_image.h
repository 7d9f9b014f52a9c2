// The pixel form every decoder produces and every encoder and the scaler take.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace gdiplus {

// 8 bits each of red, green and blue, rows top-down and tightly packed (stride = width * 3).
struct RgbImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> pixels;

  std::size_t stride() const { return static_cast<std::size_t>(width) * 3; }
  std::uint8_t* row(std::uint32_t y) { return pixels.data() + y * stride(); }
  const std::uint8_t* row(std::uint32_t y) const { return pixels.data() + y * stride(); }
};

}  // namespace gdiplus
