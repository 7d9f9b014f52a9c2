// Size checks and pixel allocation shared by the decoders. Every decoder checks the header's
// size here at open time, so an image beyond limits.h never gets a pixel buffer.
#pragma once

#include <cstdint>

#include "platform/gdiplus/gdiplus.h"
#include "platform/gdiplus/rgb_image.h"

namespace gdiplus {

// Ok for a size within limits.h; UnknownImageFormat for an empty side (no image to show);
// OutOfMemory beyond the limits.
Status CheckSourceSize(std::uint64_t width, std::uint64_t height);

// Sizes `image` to width x height, every pixel white, so that whatever a truncated file does
// not cover stays white. OutOfMemory when the allocation fails.
Status AllocateWhite(RgbImage& image, std::uint32_t width, std::uint32_t height);

}  // namespace gdiplus
