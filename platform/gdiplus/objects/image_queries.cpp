// Size and resolution of any image, and its release.
#include "platform/gdiplus/objects/image_object.h"
#include "platform/gdiplus/objects/library.h"

using gdiplus::Guarded;
using gdiplus::ImageObject;
using gdiplus::ImageObjectOf;

namespace {

// The four getters below share this body: `read` runs only after both pointers have passed, so the
// lambdas need no checks, and on a failure `*out` keeps its old value.
template <typename Value, typename Read>
Status Query(GpImage* image, Value* out, Read read) {
  return Guarded([&] {
    const ImageObject* object = ImageObjectOf(image);
    if (object == nullptr || out == nullptr) return InvalidParameter;
    *out = read(*object);
    return Ok;
  });
}

}  // namespace

Status GdipGetImageWidth(GpImage* image, UINT* width) {
  return Query(image, width, [](const ImageObject& object) { return object.Width(); });
}

Status GdipGetImageHeight(GpImage* image, UINT* height) {
  return Query(image, height, [](const ImageObject& object) { return object.Height(); });
}

// Dpi() has already swapped the axes of a loaded image turned a quarter, so x goes with the
// upright width.
Status GdipGetImageHorizontalResolution(GpImage* image, REAL* resolution) {
  return Query(image, resolution, [](const ImageObject& object) { return object.Dpi().x; });
}

Status GdipGetImageVerticalResolution(GpImage* image, REAL* resolution) {
  return Query(image, resolution, [](const ImageObject& object) { return object.Dpi().y; });
}

Status GdipDisposeImage(GpImage* image) {
  return Guarded([&] {
    if (image == nullptr) return InvalidParameter;
    // A Graphics drawing on a bitmap holds its own share of the surface, which therefore outlives
    // this delete.
    delete image;
    return Ok;
  });
}
