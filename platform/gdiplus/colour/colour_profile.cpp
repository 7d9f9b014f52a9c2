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

bool ColourProfile::BuildConversion() const {
  if (!grey_) {
    toSrgb_ = Build(icc_, false, 0);
    return toSrgb_ != nullptr;
  }
  // Little CMS's optimised grey transform samples the curves at a few points and interpolates
  // between them, which is coarse where sRGB's curve is steep: a linear-light level 1 came out
  // 6 for 13. Grey has 256 levels only, so each goes through the whole pipeline once instead.
  const Transform exact = Build(icc_, true, kCheckOnly);
  if (!exact) return false;
  std::uint8_t levels[256 * 3] = {};
  for (int v = 0; v < 256; ++v) levels[v * 3] = static_cast<std::uint8_t>(v);
  cmsDoTransform(exact.get(), levels, greyToSrgb_.data(), 256);
  return true;
}

Status ColourProfile::ToSrgb(const RgbImage& image, RgbImage& out) const {
  std::call_once(built_, [&] { converts_ = BuildConversion(); });
  if (!converts_) return OutOfMemory;
  out.width = image.width;
  out.height = image.height;
  try {
    out.pixels.resize(image.stride() * image.height);
  } catch (const std::bad_alloc&) {
    return OutOfMemory;
  }
  for (std::uint32_t y = 0; y < image.height; ++y) {
    if (!grey_) {
      cmsDoTransform(toSrgb_.get(), image.row(y), out.row(y), image.width);
      continue;
    }
    const std::uint8_t* in = image.row(y);
    std::uint8_t* to = out.row(y);
    for (std::uint32_t x = 0; x < image.width; ++x, in += 3, to += 3) {
      const std::uint8_t* srgb = greyToSrgb_.data() + std::size_t{in[0]} * 3;
      to[0] = srgb[0];
      to[1] = srgb[1];
      to[2] = srgb[2];
    }
  }
  return Ok;
}

}  // namespace gdiplus::colour
