// Profiles for the two HDR transfer curves (ITU-R BT.2100's PQ and HLG), which no parametric
// ICC curve can state: tabulated, with HDR's reference white (203 cd/m², BT.2408) as the
// profile's white and everything brighter clipped, which is how an SDR display can show such
// a picture at all. The curves are per channel, so HLG's system gamma (1.2 at 1000 cd/m²) is
// applied to each channel rather than to the luminance.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/gdiplus/colour/built_profile.h"

namespace gdiplus::colour {

enum class HdrCurve { kPq, kHlg };

// A display-class RGB profile of those primaries and that curve; empty as BuildRgbProfile's
// is for impossible primaries.
std::vector<std::uint8_t> BuildHdrRgbProfile(const RgbPrimaries& primaries, HdrCurve curve,
                                             std::string_view description);

}  // namespace gdiplus::colour
