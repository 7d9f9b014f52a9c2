#include "platform/gdiplus/objects/bitmap.h"

#include <cmath>

#include "platform/gdiplus/limits.h"
#include "platform/gdiplus/objects/library.h"
#include "platform/gdiplus/scale/scaler.h"

namespace gdiplus {
namespace {

constexpr std::uint8_t kWhite = 0xFF;

bool UsableDpi(REAL dpi) { return std::isfinite(dpi) && dpi > 0; }

}  // namespace

Status Bitmap::DrawInto(RgbImage& target, std::int64_t left, std::int64_t top, std::uint32_t width,
                        std::uint32_t height) {
  const RgbImage& pixels = surface_->pixels;
  // A bitmap drawn into itself: the scaler must not read what it is overwriting.
  if (&pixels == &target) {
    const RgbImage copy = pixels;
    scale::DrawScaled(copy, target, left, top, width, height);
  } else {
    scale::DrawScaled(pixels, target, left, top, width, height);
  }
  return Ok;
}

}  // namespace gdiplus

Status GdipCreateBitmapFromScan0(INT width, INT height, INT stride, PixelFormat format, BYTE* scan0,
                                 GpBitmap** bitmap) {
  using namespace gdiplus;
  return Guarded([&] {
    if (bitmap == nullptr || width <= 0 || height <= 0) return InvalidParameter;
    // Only what the layer's callers use: 24-bit RGB in memory the layer allocates, rows
    // packed as it lays them out.
    if (format != PixelFormat24bppRGB || scan0 != nullptr || stride != 0) return NotImplemented;
    const auto w = static_cast<std::uint32_t>(width);
    const auto h = static_cast<std::uint32_t>(height);
    if (!limits::TargetFits(w, h)) return OutOfMemory;
    auto surface = std::make_shared<Surface>();
    surface->pixels.width = w;
    surface->pixels.height = h;
    // White, so that whatever a drawing does not cover (a transparent source, a drawing
    // that did not reach the edges) looks like paper, not like a hole.
    surface->pixels.pixels.assign(surface->pixels.stride() * h, kWhite);
    *bitmap = new Bitmap(std::move(surface));
    return Ok;
  });
}

Status GdipBitmapSetResolution(GpBitmap* bitmap, REAL xdpi, REAL ydpi) {
  using namespace gdiplus;
  return Guarded([&] {
    Bitmap* target = BitmapOf(bitmap);
    if (target == nullptr || !UsableDpi(xdpi) || !UsableDpi(ydpi)) return InvalidParameter;
    target->surface()->dpi = Resolution{xdpi, ydpi};
    return Ok;
  });
}
