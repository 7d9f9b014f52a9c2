// The ICC profile a file embeds, as its decoder found it: checked only when the loaded image
// takes it on (colour/colour_profile.h), so that a damaged one is simply not used.
#pragma once

#include <cstdint>
#include <vector>

namespace gdiplus {

struct EmbeddedProfile {
  // Empty when the file has none, or when it does not describe the delivered pixels (a CMYK
  // source is converted by its decoder, which then hands on nothing).
  std::vector<std::uint8_t> icc;
  // The stored pixels are grey, delivered as r = g = b: only a grey profile fits them.
  bool greyPixels = false;
};

}  // namespace gdiplus
