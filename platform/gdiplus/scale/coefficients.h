// For each output pixel on one axis: which input pixels it reads and with what weights.
// Built once per axis and drawing, before any pixel is touched.
#pragma once

#include <cstdint>
#include <vector>

namespace gdiplus::scale {

// Weights are fixed-point with this many fraction bits. 22 leaves room in an int32 for 255
// times the sum of a window's absolute weights (the negative lobes make it exceed 1).
inline constexpr int kPrecisionBits = 22;
inline constexpr std::int32_t kWeightOne = std::int32_t{1} << kPrecisionBits;

struct Coefficients {
  // Output pixel i reads input pixels first[i] .. first[i] + count[i] - 1 with the weights
  // weights[i * stride] onwards; those weights sum to exactly kWeightOne.
  std::vector<std::uint32_t> first;
  std::vector<std::uint32_t> count;
  std::vector<std::int32_t> weights;
  std::uint32_t stride = 0;

  std::uint32_t size() const { return static_cast<std::uint32_t>(first.size()); }
  const std::int32_t* WeightsOf(std::uint32_t i) const { return weights.data() + i * stride; }
};

// The coefficients of output pixels outBegin .. outBegin + outCount - 1 when inSize pixels
// are scaled to outSize (only the visible part of a large drawing needs a table). Input
// pixel centres sit at (x + 0.5) * inSize / outSize; when shrinking, the kernel is widened by
// the reduction factor, which is the prefilter. Taps beyond the image edge are dropped and
// the rest renormalised, so the edge pixels carry the border instead of a dark halo.
Coefficients BuildCoefficients(std::uint32_t inSize, std::uint32_t outSize, std::uint32_t outBegin,
                               std::uint32_t outCount);

// The table of the same scaling read from the other end: output pixel i of the result is
// output pixel size() - 1 - i of `table`, its window mirrored within inSize input pixels and
// its weights reversed. Scaling a mirrored image with it gives exactly the mirror of scaling
// the image with `table`; for a table of part of the output, the mirror of that part.
Coefficients Mirrored(const Coefficients& table, std::uint32_t inSize);

}  // namespace gdiplus::scale
