// How the PNG encoder compresses its filtered rows, chosen from what the filters left.
#pragma once

#include <zlib.h>

#include <cstddef>
#include <cstdint>

#include "platform/gdiplus/encode/png/png_idat_stream.h"

namespace gdiplus::png {

// Photographs leave noisy residuals after filtering, which hardly repeat beyond a few bytes:
// zlib's run-length strategy compresses them as tightly as a full match search in a fraction
// of the time. Flat artwork filters to mostly zeros and long repeats, which the usual match
// search at level 6 finds. The mean residual magnitude tells the two apart: photographs
// measure 2.4 to 3.2, artwork and gradients under 0.2 as a whole, but a band of a screenshot
// that crosses text reaches 2.2, so the choice follows the mean of all rows so far rather than
// the band's own. The level barely matters with Z_RLE.
inline constexpr Compression kPhotographic{6, Z_RLE};
inline constexpr Compression kFlat{6, Z_DEFAULT_STRATEGY};
inline constexpr std::uint64_t kPhotoMeanResidual = 1;

// The compression for rows whose filtered residuals sum to `residual` over `bytes` bytes.
inline Compression CompressionFor(std::uint64_t residual, std::uint64_t bytes) {
  return residual >= kPhotoMeanResidual * bytes ? kPhotographic : kFlat;
}

// Rows are filtered and compressed a band at a time: large enough that zlib works on long
// runs and the strategy is judged on a fair sample, small enough to stay in the cache.
inline constexpr std::size_t kFilterBandBytes = std::size_t{64} << 10;

}  // namespace gdiplus::png
