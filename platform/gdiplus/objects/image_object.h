// What every image of the layer is inside: a loaded image (a decoder and its header) or a
// bitmap (pixels the layer owns). Both can be measured and drawn from.
#pragma once

#include <cstdint>

#include "platform/gdiplus/encode/encoders.h"
#include "platform/gdiplus/gdiplus.h"
#include "platform/gdiplus/objects/inheritance.h"
#include "platform/gdiplus/rgb_image.h"

namespace gdiplus {

class ImageObject {
 public:
  virtual ~ImageObject() = default;

  // The upright size: an EXIF orientation of 5-8 swaps the stored axes.
  virtual std::uint32_t Width() const = 0;
  virtual std::uint32_t Height() const = 0;
  virtual Resolution Dpi() const = 0;
  // What a bitmap drawn over whole from this image takes on (inheritance.h).
  virtual Inheritance HandedOn() const = 0;

  // Draws the image, upright, scaled to width x height with its top-left corner at
  // (left, top) of `target`, clipped to it. A loaded image decodes now, streaming its rows
  // into the scaler; a bitmap scales its own pixels (itself included). May throw
  // std::bad_alloc.
  virtual Status DrawInto(RgbImage& target, std::int64_t left, std::int64_t top,
                          std::uint32_t width, std::uint32_t height) = 0;
};

// The ImageObject behind a handle, or null for null or a foreign object.
inline ImageObject* ImageObjectOf(GpImage* image) { return dynamic_cast<ImageObject*>(image); }

}  // namespace gdiplus
