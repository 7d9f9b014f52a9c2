/*
 * Computes the two resampling steps in scalar fixed point; the SIMD steps also call them for row
 * tails and for pixels whose vector load would pass the input's end, so both must round alike.
 */
#include "platform/gdiplus/scale/passes.h"

#include <algorithm>

namespace gdiplus::scale {

void VerticalPass(const std::uint8_t* top, std::size_t stride, const std::int32_t* weights,
                  std::uint32_t count, std::size_t length, std::int32_t* accumulator,
                  std::uint8_t* out) {
  // Row by row over a block that stays in the cache: each inner loop is a plain
  // multiply-add over consecutive bytes.
  for (std::size_t start = 0; start < length; start += kVerticalBlock) {
    const std::size_t n = std::min(kVerticalBlock, length - start);
    const std::uint8_t* row = top + start;
    // The first tap sets the accumulator instead of adding to it, which clears the previous
    // block's sums; count must therefore be at least 1.
    const std::int32_t w0 = weights[0];
    for (std::size_t i = 0; i < n; ++i) accumulator[i] = kRoundingHalf + w0 * row[i];
    for (std::uint32_t k = 1; k < count; ++k) {
      row += stride;
      const std::int32_t w = weights[k];
      for (std::size_t i = 0; i < n; ++i) accumulator[i] += w * row[i];
    }
    for (std::size_t i = 0; i < n; ++i) out[start + i] = ClampToByte(accumulator[i]);
  }
}

// x indexes both the table and out, so out is the start of the row even when begin is not 0; the
// SIMD step relies on this to hand over a single pixel.
void HorizontalPixels(const std::uint8_t* in, const Coefficients& table, std::uint32_t begin,
                      std::uint32_t end, std::uint8_t* out) {
  for (std::uint32_t x = begin; x < end; ++x) {
    const std::int32_t* w = table.WeightsOf(x);
    const std::uint8_t* pixel = in + static_cast<std::size_t>(table.first[x]) * 3;
    std::int32_t r = kRoundingHalf;
    std::int32_t g = kRoundingHalf;
    std::int32_t b = kRoundingHalf;
    for (std::uint32_t k = 0; k < table.count[x]; ++k, pixel += 3) {
      r += w[k] * pixel[0];
      g += w[k] * pixel[1];
      b += w[k] * pixel[2];
    }
    out[3 * x + 0] = ClampToByte(r);
    out[3 * x + 1] = ClampToByte(g);
    out[3 * x + 2] = ClampToByte(b);
  }
}

}  // namespace gdiplus::scale
