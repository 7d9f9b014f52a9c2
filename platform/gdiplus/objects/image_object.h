// What every image of the layer is inside: a loaded image (a decoder and its header) or a
// bitmap (pixels the layer owns). Both can be measured and drawn from.
#pragma once

#include <cstdint>

#include "platform/gdiplus/encode/encoders.h"
#include "platform/gdiplus/gdiplus.h"
#include "platform/gdiplus/rgb_image.h"

namespace gdiplus {

class ImageObject {
 public:
  virtual ~ImageObject() = default;

  // The upright size: an EXIF orientation of 5-8 swaps the stored axes.
  virtual std::uint32_t Width() const = 0;
  virtual std::uint32_t Height() const = 0;
  virtual Resolution Dpi() const = 0;

  // The pixels, upright. A loaded image decodes them now into `scratch`, at least
  // minWidth x minHeight (upright) when the image is that large; a bitmap points at its own.
  virtual Status Pixels(std::uint32_t minWidth, std::uint32_t minHeight, RgbImage& scratch,
                        const RgbImage*& pixels) = 0;
};

// The ImageObject behind a handle, or null for null or a foreign object.
inline ImageObject* ImageObjectOf(GpImage* image) { return dynamic_cast<ImageObject*>(image); }

}  // namespace gdiplus
