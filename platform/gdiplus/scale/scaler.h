// The high-quality bicubic scaler: separable, vertical step then horizontal step, one output
// row at a time, so the only memory it needs beyond source and target is one row.
#pragma once

#include <cstdint>

#include "platform/gdiplus/rgb_image.h"

namespace gdiplus::scale {

// Scales the whole of `source` to width x height and puts the result with its top-left
// corner at (left, top) of `target`; whatever falls outside `target` is neither computed nor
// drawn, and `target` outside the rectangle is left as it was. `source` and `target` must be
// different images. Throws std::bad_alloc when its tables do not fit in memory.
void DrawScaled(const RgbImage& source, RgbImage& target, std::int64_t left, std::int64_t top,
                std::uint32_t width, std::uint32_t height);

}  // namespace gdiplus::scale
