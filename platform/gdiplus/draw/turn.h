// Turning stored pixels upright, as the orientation table (orientation.h) says.
#pragma once

#include <cstdint>

#include "platform/gdiplus/gdiplus.h"
#include "platform/gdiplus/orientation.h"
#include "platform/gdiplus/rgb_image.h"

namespace gdiplus {

// `stored`, turned upright as `axes` say, into `target` with its top-left corner at
// (left, top), clipped to the target; the rest of the target stays as it was. `stored` and
// `target` must be different images.
void TurnInto(const RgbImage& stored, StoredAxes axes, RgbImage& target, std::int64_t left,
              std::int64_t top);

// Turns a stored image upright: 2 mirror horizontally, 3 rotate 180, 4 mirror vertically,
// 5 transpose, 6 rotate 90 clockwise, 7 transverse, 8 rotate 90 counter-clockwise; any other
// value leaves it as it is. OutOfMemory (image unchanged) when the turned copy cannot be had.
Status ApplyOrientation(RgbImage& image, int orientation);

}  // namespace gdiplus
