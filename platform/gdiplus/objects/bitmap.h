// A bitmap: 24-bit RGB pixels owned by the layer, a resolution, and whether a drawing into it
// failed. The pixels live in a Surface shared with the drawing contexts made on the bitmap,
// so a context outliving its bitmap draws into memory that still exists.
#pragma once

#include <memory>

#include "platform/gdiplus/objects/image_object.h"

namespace gdiplus {

struct Surface {
  RgbImage pixels;
  Resolution dpi;  // kDefaultDpi on both axes until set
  // Set by a drawing that failed, for instance because its source did not decode: such a
  // bitmap shows no picture, and saving it would pass off an empty image as a resized one.
  bool drawingFailed = false;
  // From the last image drawn over the whole bitmap; a new bitmap's pixels are sRGB.
  Inheritance inherited;
};

class Bitmap final : public GpBitmap, public ImageObject {
 public:
  explicit Bitmap(std::shared_ptr<Surface> surface) : surface_(std::move(surface)) {}

  const std::shared_ptr<Surface>& surface() const { return surface_; }

  std::uint32_t Width() const override { return surface_->pixels.width; }
  std::uint32_t Height() const override { return surface_->pixels.height; }
  Resolution Dpi() const override { return surface_->dpi; }
  Inheritance HandedOn() const override { return surface_->inherited; }
  Status DrawInto(RgbImage& target, std::int64_t left, std::int64_t top, std::uint32_t width,
                  std::uint32_t height) override;

 private:
  std::shared_ptr<Surface> surface_;
};

inline Bitmap* BitmapOf(GpImage* image) { return dynamic_cast<Bitmap*>(image); }

}  // namespace gdiplus
