// The meaning of a picture's numbers, as an embedded ICC profile gives it: kept with the
// loaded image and handed on to a bitmap drawn from it, so that a copy either carries the
// profile or is converted to sRGB through it.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "platform/gdiplus/colour/srgb_transform.h"
#include "platform/gdiplus/gdiplus.h"
#include "platform/gdiplus/rgb_image.h"

namespace gdiplus::colour {

class ColourProfile {
 public:
  // Null for a profile that does not fit the pixels (an RGB profile for RGB pixels, a grey one
  // for grey pixels delivered as r = g = b) or that cannot be used: damaged, truncated,
  // unsupported, beyond limits.h. Such a picture is treated as having no profile at all.
  static std::shared_ptr<const ColourProfile> FromIcc(std::vector<std::uint8_t> icc,
                                                      bool greyPixels);

  // The profile as the source stored it.
  std::span<const std::uint8_t> icc() const { return icc_; }
  // An RGB copy can carry an RGB profile; a grey one describes pixels the copy no longer has.
  bool fitsRgbCopy() const { return !grey_; }

  // `image`, whose numbers mean what this profile says, in sRGB. OutOfMemory when the copy
  // or the transform cannot be had.
  Status ToSrgb(const RgbImage& image, RgbImage& out) const;

 private:
  ColourProfile(std::vector<std::uint8_t> icc, bool grey) : icc_(std::move(icc)), grey_(grey) {}

  // The transform (RGB) or the table (grey); false when neither could be had.
  bool BuildConversion() const;

  std::vector<std::uint8_t> icc_;
  bool grey_ = false;
  // Built on the first conversion only: a copy that carries the profile needs none, and
  // building one costs about 3 % of a 24 MP JPEG's whole drop.
  mutable std::once_flag built_;
  mutable bool converts_ = false;
  mutable Transform toSrgb_;
  // Grey level v's sRGB at 3 * v.
  mutable std::array<std::uint8_t, 256 * 3> greyToSrgb_{};
};

}  // namespace gdiplus::colour
