#include "platform/gdiplus/objects/graphics.h"

#include <new>

#include "platform/gdiplus/objects/caller_wait.h"
#include "platform/gdiplus/objects/library.h"

Status GdipGetImageGraphicsContext(GpImage* image, GpGraphics** graphics) {
  using namespace gdiplus;
  return Guarded([&] {
    if (image == nullptr || graphics == nullptr) return InvalidParameter;
    // Loaded images are read-only here; only a bitmap can be drawn on.
    Bitmap* bitmap = BitmapOf(image);
    if (bitmap == nullptr) return NotImplemented;
    *graphics = new Graphics(bitmap->surface());
    return Ok;
  });
}

Status GdipSetInterpolationMode(GpGraphics* graphics, InterpolationMode mode) {
  using namespace gdiplus;
  return Guarded([&] {
    auto* context = dynamic_cast<Graphics*>(graphics);
    if (context == nullptr || mode < InterpolationModeDefault ||
        mode > InterpolationModeHighQualityBicubic) {
      return InvalidParameter;
    }
    // Kept for the record only: every mode draws with the high-quality bicubic scaler.
    context->interpolation = mode;
    return Ok;
  });
}

Status GdipDrawImageRectI(GpGraphics* graphics, GpImage* image, INT x, INT y, INT width,
                          INT height) {
  using namespace gdiplus;
  return Guarded([&] {
    auto* context = dynamic_cast<Graphics*>(graphics);
    ImageObject* source = ImageObjectOf(image);
    if (context == nullptr || source == nullptr || width <= 0 || height <= 0) {
      return InvalidParameter;
    }
    Status status = OutOfMemory;
    try {
      RunWhileCallerWaits([&] {
        status = source->DrawInto(context->target().pixels, x, y, static_cast<std::uint32_t>(width),
                                  static_cast<std::uint32_t>(height));
      });
    } catch (const std::bad_alloc&) {
    }
    if (status != Ok) context->target().drawingFailed = true;
    if (status == Ok) InheritIfCovered(*source, context->target(), x, y, width, height);
    return status;
  });
}

Status GdipDeleteGraphics(GpGraphics* graphics) {
  using namespace gdiplus;
  return Guarded([&] {
    if (graphics == nullptr) return InvalidParameter;
    delete graphics;
    return Ok;
  });
}
