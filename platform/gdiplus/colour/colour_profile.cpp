#include "platform/gdiplus/colour/colour_profile.h"

#include <new>

namespace gdiplus::colour {
namespace {

// Grey pixels reach the layer as r = g = b: the transform reads the first byte of each and
// passes over the other two.
constexpr cmsUInt32Number kGreyAsRgb8 =
    COLORSPACE_SH(PT_GRAY) | CHANNELS_SH(1) | BYTES_SH(1) | EXTRA_SH(2);

}  // namespace

std::shared_ptr<const ColourProfile> ColourProfile::FromIcc(std::vector<std::uint8_t> icc,
                                                            bool greyPixels) {
  Transform toSrgb = greyPixels ? TransformToSrgb(icc, cmsSigGrayData, kGreyAsRgb8)
                                : TransformToSrgb(icc, cmsSigRgbData, TYPE_RGB_8);
  if (!toSrgb) return nullptr;
  return std::shared_ptr<const ColourProfile>(
      new ColourProfile(std::move(icc), greyPixels, std::move(toSrgb)));
}

Status ColourProfile::ToSrgb(const RgbImage& image, RgbImage& out) const {
  out.width = image.width;
  out.height = image.height;
  try {
    out.pixels.resize(image.stride() * image.height);
  } catch (const std::bad_alloc&) {
    return OutOfMemory;
  }
  for (std::uint32_t y = 0; y < image.height; ++y) {
    cmsDoTransform(toSrgb_.get(), image.row(y), out.row(y), image.width);
  }
  return Ok;
}

}  // namespace gdiplus::colour
