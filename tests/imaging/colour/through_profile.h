// One pixel as a colour-managed viewer shows it: its numbers through an RGB profile into sRGB.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/gdiplus/colour/colour_profile.h"
#include "tests/imaging/fixtures/decode_test_support.h"

namespace decode_test {

// Black when the profile cannot be used.
inline Rgb ThroughProfile(const std::vector<std::uint8_t>& icc, Rgb in) {
  auto profile = gdiplus::colour::ColourProfile::FromIcc(icc, false);
  if (!profile) return {};
  gdiplus::RgbImage image;
  image.width = image.height = 1;
  image.pixels = {static_cast<std::uint8_t>(in.r), static_cast<std::uint8_t>(in.g),
                  static_cast<std::uint8_t>(in.b)};
  gdiplus::RgbImage out;
  if (profile->ToSrgb(image, out) != Ok) return {};
  return PixelAt(out, 0, 0);
}

}  // namespace decode_test
