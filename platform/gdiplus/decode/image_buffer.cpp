/*
 * Refuses empty or oversized pictures before memory is spent, then allocates three 0xFF bytes per
 * pixel.
 */
#include "platform/gdiplus/decode/image_buffer.h"

#include <new>

#include "platform/gdiplus/limits.h"

namespace gdiplus {

Status CheckSourceSize(std::uint64_t width, std::uint64_t height) {
  if (width == 0 || height == 0) return UnknownImageFormat;
  if (width > limits::kMaxSourceSide || height > limits::kMaxSourceSide) return OutOfMemory;
  if (width * height > limits::kMaxSourcePixels) return OutOfMemory;
  return Ok;
}

Status AllocateWhite(RgbImage& image, std::uint32_t width, std::uint32_t height) {
  Status status = CheckSourceSize(width, height);
  if (status != Ok) return status;
  try {
    image.pixels.assign(static_cast<std::size_t>(width) * height * 3, 0xFF);
  } catch (const std::bad_alloc&) {
    // Resets the sides along with the pixels, so a reused image is left empty, not half updated.
    image = RgbImage{};
    return OutOfMemory;
  }
  image.width = width;
  image.height = height;
  return Ok;
}

}  // namespace gdiplus
