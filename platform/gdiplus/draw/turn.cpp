/*
 * Copies a picture stored turned or mirrored upright into a target, clipped to it. TurnInto walks
 * the visible target pixels and looks up where each one is stored, so no target pixel in view is
 * missed. ApplyOrientation uses it to turn a whole image through a second one of the same byte
 * count.
 */
#include "platform/gdiplus/draw/turn.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

namespace gdiplus {

void TurnInto(const RgbImage& stored, StoredAxes axes, RgbImage& target, std::int64_t left,
              std::int64_t top) {
  const std::uint32_t width = axes.transposed ? stored.height : stored.width;
  const std::uint32_t height = axes.transposed ? stored.width : stored.height;
  // For left -5, width 20 and a target 10 wide, x runs from 0 to 10 and ux0 below is 5.
  const std::int64_t x0 = std::max<std::int64_t>(0, left);
  const std::int64_t x1 = std::min<std::int64_t>(target.width, left + width);
  const std::int64_t y0 = std::max<std::int64_t>(0, top);
  const std::int64_t y1 = std::min<std::int64_t>(target.height, top + height);
  if (x0 >= x1 || y0 >= y1) return;
  // Upright pixel (x, y) is stored at (sx, sy): the transposition swaps the axes, and each
  // reversed stored axis counts from its far end.
  const auto storedAt = [&](std::uint32_t x, std::uint32_t y) {
    // With a stored 4 x 3 picture, transposed and xReversed, upright (2, 1) gives sx 1 and sy 2,
    // then sx becomes 2.
    std::uint32_t sx = axes.transposed ? y : x;
    std::uint32_t sy = axes.transposed ? x : y;
    if (axes.xReversed) sx = stored.width - 1 - sx;
    if (axes.yReversed) sy = stored.height - 1 - sy;
    return stored.row(sy) + std::size_t{sx} * 3;
  };
  for (std::int64_t y = y0; y < y1; ++y) {
    const auto uy = static_cast<std::uint32_t>(y - top);
    std::uint8_t* out = target.row(static_cast<std::uint32_t>(y)) + x0 * 3;
    const auto ux0 = static_cast<std::uint32_t>(x0 - left);
    const auto count = static_cast<std::uint32_t>(x1 - x0);
    // A reversed y only picks another row, so its pixels still lie in order.
    if (!axes.transposed && !axes.xReversed) {
      std::memcpy(out, storedAt(ux0, uy), std::size_t{count} * 3);  // a whole stored row run
      continue;
    }
    for (std::uint32_t i = 0; i < count; ++i, out += 3) std::memcpy(out, storedAt(ux0 + i, uy), 3);
  }
}

Status ApplyOrientation(RgbImage& image, int orientation) {
  const StoredAxes axes = AxesOf(orientation);
  if (axes.upright()) return Ok;
  RgbImage turned;
  try {
    turned.pixels.resize(image.pixels.size());
  } catch (const std::bad_alloc&) {
    return OutOfMemory;
  }
  turned.width = axes.transposed ? image.height : image.width;
  turned.height = axes.transposed ? image.width : image.height;
  TurnInto(image, axes, turned, 0, 0);
  // Replaced only once the turn is done, so OutOfMemory leaves the image as it was.
  image = std::move(turned);
  return Ok;
}

}  // namespace gdiplus
