#include "platform/gdiplus/orientation.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

namespace gdiplus {
namespace {

void SwapPixels(std::uint8_t* a, std::uint8_t* b) {
  std::swap(a[0], b[0]);
  std::swap(a[1], b[1]);
  std::swap(a[2], b[2]);
}

void MirrorRows(RgbImage& image) {
  for (std::uint32_t y = 0; y < image.height; ++y) {
    std::uint8_t* row = image.row(y);
    for (std::uint32_t l = 0, r = image.width; l + 1 < r; ++l, --r) {
      SwapPixels(row + l * 3, row + (r - 1) * 3);
    }
  }
}

void FlipRows(RgbImage& image) {
  for (std::uint32_t t = 0, b = image.height; t + 1 < b; ++t, --b) {
    std::swap_ranges(image.row(t), image.row(t) + image.stride(), image.row(b - 1));
  }
}

}  // namespace

bool OrientationSwapsAxes(int orientation) { return orientation >= 5 && orientation <= 8; }

std::uint32_t OrientedWidth(std::uint32_t width, std::uint32_t height, int orientation) {
  return OrientationSwapsAxes(orientation) ? height : width;
}

std::uint32_t OrientedHeight(std::uint32_t width, std::uint32_t height, int orientation) {
  return OrientationSwapsAxes(orientation) ? width : height;
}

OrientedSize UprightSize(const ImageInfo& info) {
  return {OrientedWidth(info.width, info.height, info.orientation),
          OrientedHeight(info.width, info.height, info.orientation)};
}

Status ApplyOrientation(RgbImage& image, int orientation) {
  switch (orientation) {
    case 2:
      MirrorRows(image);
      return Ok;
    case 3:
      MirrorRows(image);
      FlipRows(image);
      return Ok;
    case 4:
      FlipRows(image);
      return Ok;
    case 5:
    case 6:
    case 7:
    case 8:
      break;
    default:
      return Ok;
  }

  // A quarter turn: each output pixel (x, y) of the W' = H, H' = W result reads the stored
  // pixel at (sx, sy).
  const std::uint32_t inW = image.width;
  const std::uint32_t inH = image.height;
  RgbImage turned;
  try {
    turned.pixels.resize(image.pixels.size());
  } catch (const std::bad_alloc&) {
    return OutOfMemory;
  }
  turned.width = inH;
  turned.height = inW;
  for (std::uint32_t y = 0; y < turned.height; ++y) {
    std::uint8_t* out = turned.row(y);
    for (std::uint32_t x = 0; x < turned.width; ++x, out += 3) {
      std::uint32_t sx = 0;
      std::uint32_t sy = 0;
      switch (orientation) {
        case 5:  // transpose
          sx = y;
          sy = x;
          break;
        case 6:  // rotate 90 clockwise
          sx = y;
          sy = inH - 1 - x;
          break;
        case 7:  // transverse
          sx = inW - 1 - y;
          sy = inH - 1 - x;
          break;
        default:  // 8: rotate 90 counter-clockwise
          sx = inW - 1 - y;
          sy = x;
          break;
      }
      std::memcpy(out, image.row(sy) + static_cast<std::size_t>(sx) * 3, 3);
    }
  }
  image = std::move(turned);
  return Ok;
}

}  // namespace gdiplus
