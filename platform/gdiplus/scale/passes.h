// The two one-dimensional steps of the scaler, each over one row, reading tables built
// beforehand. Both round to nearest and clamp to 0..255, because the kernel's negative lobes
// overshoot near sharp edges.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/gdiplus/scale/coefficients.h"

namespace gdiplus::scale {

// Added before the shift so that it rounds to nearest.
inline constexpr std::int32_t kRoundingHalf = std::int32_t{1} << (kPrecisionBits - 1);

inline std::uint8_t ClampToByte(std::int32_t fixedPoint) {
  const std::int32_t value = fixedPoint >> kPrecisionBits;
  return static_cast<std::uint8_t>(value < 0 ? 0 : value > 255 ? 255 : value);
}

// Vertical step: out[i] = sum over k < count of weights[k] * rows[k][i], for `length` bytes,
// where rows[k] = top + k * stride. `accumulator` holds at least kVerticalBlock values.
inline constexpr std::size_t kVerticalBlock = 1024;
void VerticalPass(const std::uint8_t* top, std::size_t stride, const std::int32_t* weights,
                  std::uint32_t count, std::size_t length, std::int32_t* accumulator,
                  std::uint8_t* out);

// Horizontal step over RGB pixels: output pixel x of `out` from the pixels of `in` that
// table.first[x] and table.count[x] name, for x in [begin, end).
void HorizontalPixels(const std::uint8_t* in, const Coefficients& table, std::uint32_t begin,
                      std::uint32_t end, std::uint8_t* out);
inline void HorizontalPass(const std::uint8_t* in, const Coefficients& table, std::uint8_t* out) {
  HorizontalPixels(in, table, 0, table.size(), out);
}

}  // namespace gdiplus::scale
