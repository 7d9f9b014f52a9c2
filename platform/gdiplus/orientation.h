// EXIF orientation: how the stored pixels are turned to show the image upright.
#pragma once

#include <cstdint>

#include "platform/gdiplus/decode/decoder.h"
#include "platform/gdiplus/gdiplus.h"
#include "platform/gdiplus/rgb_image.h"

namespace gdiplus {

// 5-8 turn the image a quarter, so the upright width is the stored height. Values outside
// 1-8 mean "upright", as a viewer would treat them.
bool OrientationSwapsAxes(int orientation);

std::uint32_t OrientedWidth(std::uint32_t width, std::uint32_t height, int orientation);
std::uint32_t OrientedHeight(std::uint32_t width, std::uint32_t height, int orientation);

struct OrientedSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};
// The upright size of what the header describes.
OrientedSize UprightSize(const ImageInfo& info);

// Turns a stored image upright: 2 mirror horizontally, 3 rotate 180, 4 mirror vertically,
// 5 transpose, 6 rotate 90 clockwise, 7 transverse, 8 rotate 90 counter-clockwise; any other
// value leaves it as it is. OutOfMemory (image unchanged) when 5-8 cannot get their buffer.
Status ApplyOrientation(RgbImage& image, int orientation);

}  // namespace gdiplus
