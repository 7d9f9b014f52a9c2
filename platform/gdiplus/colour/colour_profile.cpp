#include "platform/gdiplus/colour/colour_profile.h"

#include <new>

namespace gdiplus::colour {
namespace {

// Grey pixels reach the layer as r = g = b: the transform reads the first byte of each and
// passes over the other two.
constexpr cmsUInt32Number kGreyAsRgb8 =
    COLORSPACE_SH(PT_GRAY) | CHANNELS_SH(1) | BYTES_SH(1) | EXTRA_SH(2);

Transform Build(std::span<const std::uint8_t> icc, bool grey, cmsUInt32Number flags) {
  return grey ? TransformToSrgb(icc, cmsSigGrayData, kGreyAsRgb8, flags)
              : TransformToSrgb(icc, cmsSigRgbData, TYPE_RGB_8, flags);
}

}  // namespace

std::shared_ptr<const ColourProfile> ColourProfile::FromIcc(std::vector<std::uint8_t> icc,
                                                            bool greyPixels) {
  // Every tag the conversion reads is read now, so a profile that passes here converts later.
  if (!Build(icc, greyPixels, kCheckOnly)) return nullptr;
  return std::shared_ptr<const ColourProfile>(new ColourProfile(std::move(icc), greyPixels));
}

Status ColourProfile::ToSrgb(const RgbImage& image, RgbImage& out) const {
  std::call_once(built_, [&] { toSrgb_ = Build(icc_, grey_, 0); });
  if (!toSrgb_) return OutOfMemory;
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
