// What an RGB matrix profile says its primaries and white are, for a codec that can deliver
// its pixels in any RGB space given so (JPEG XL's lossy files): the same gamut as the profile,
// on a curve of the codec's choosing.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "platform/gdiplus/colour/built_profile.h"

namespace gdiplus::colour {

// The colorants and white of an RGB profile with colorant tags, taken back from the D50
// connection space to the white the profile was made for: through the inverse of its
// chromatic adaptation tag, or by Bradford from its media white where it has none (version 2
// profiles). Nothing for a profile that is damaged, not RGB, or has no colorants.
std::optional<RgbPrimaries> PrimariesOfIcc(std::span<const std::uint8_t> icc);

}  // namespace gdiplus::colour
