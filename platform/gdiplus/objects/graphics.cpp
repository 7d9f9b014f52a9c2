#include "platform/gdiplus/objects/graphics.h"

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
    // Marked failed until the drawing is known to have succeeded, so that nothing going wrong
    // inside it, an exception included, lets a blank or half-drawn bitmap be saved.
    Surface& surface = context->target();
    const bool failedBefore = surface.drawingFailed;
    surface.drawingFailed = true;
    const Status status = RunWhileCallerWaits([&] {
      return source->DrawInto(surface.pixels, x, y, static_cast<std::uint32_t>(width),
                              static_cast<std::uint32_t>(height));
    });
    if (status == Ok) surface.drawingFailed = failedBefore;
    if (status == Ok) InheritIfCovered(*source, surface, x, y, width, height);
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
