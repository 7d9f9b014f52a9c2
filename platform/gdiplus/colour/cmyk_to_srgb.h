// CMYK pixels through their embedded profile into sRGB. A CMYK picture cannot go through the
// three-channel scaler, so its decoder converts each row as it decodes it.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "platform/gdiplus/colour/srgb_transform.h"

namespace gdiplus::colour {

class CmykToSrgb {
 public:
  // Null when the profile is no usable CMYK profile (see TransformToSrgb): the decoder then
  // keeps its own conversion. `inverted`: 0 means full ink, as Adobe writes CMYK JPEGs.
  static std::unique_ptr<CmykToSrgb> FromIcc(std::span<const std::uint8_t> icc, bool inverted);

  // `width` pixels of 4 bytes into `width` pixels of 3.
  void Row(const std::uint8_t* cmyk, std::uint8_t* rgb, std::uint32_t width) const {
    cmsDoTransform(transform_.get(), cmyk, rgb, width);
  }

 private:
  explicit CmykToSrgb(Transform transform) : transform_(std::move(transform)) {}
  Transform transform_;
};

}  // namespace gdiplus::colour
